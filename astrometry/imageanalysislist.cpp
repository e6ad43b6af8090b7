/*
 * Keeps a list of images and turns it into table cells, export text and file copies. Entries come
 * in through ImageAnalysisList::add, which reads each new file's header by way of EntryFor; the
 * star width and background keep their "not measured" defaults until a caller fills them. Star
 * widths are stored in pixels and scaled by EffectiveSampling whenever they are shown or sorted,
 * so a changed sampling setting takes effect without touching the entries.
 */
#include "astrometry/imageanalysislist.h"

#include "core/fileio.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace qor::astrometry {

using core::IntKey;
using core::SngKey;

namespace {
// Both arrays are indexed by column, so a column moved in one must move in the other, in CellOf,
// in sort and in the export. The fractions add up to 0.973, a little less than the full width.
const int kHeaders[kAnalysisColumns] = {7490, 7491, 7492, 7493, 7494, 7500, 7495, 7499, 7501, 7496, 7497};
const double kFractions[kAnalysisColumns] = {0.21, 0.25, 0.05, 0.05, 0.04, 0.04, 0.07, 0.05, 0.08, 0.06, 0.073};
} // namespace

QString ImageAnalysisEntry::fullPath() const { return QDir(folder).filePath(fileName); }

double HeaderSampling(const images::FitsImageInfo &i)
{
    // Both scales must be present, though only the horizontal one is returned.
    if (i.ScaleX > -1 && i.ScaleY > -1)
        return i.ScaleX;
    // The focal length is in millimetres here, so there is no factor of 1000: 9 micrometres at
    // 1000 mm give 9 * 206 / 1000 = 1.854.
    if (i.FocalLength > 0 && i.PixelSizeX > -1000 && i.PixelSizeY > -1000)
        return i.PixelSizeX * 206 / i.FocalLength;
    return -1;
}

double EffectiveSampling(double headerSampling, const core::ParamStore &p, bool &known)
{
    known = false;
    switch (p.get(IntKey::Imaa_sampling)) {
    case 0:
        if (headerSampling > -1) {
            known = true;
            return headerSampling;
        }
        return 1.0;
    case 1: {
        const double f = p.get(SngKey::Fm_ccd_foc), px = p.get(SngKey::Fm_ccd_pix_x), py = p.get(SngKey::Fm_ccd_pix_y);
        if (f > 0 && px > 0 && py > 0) {
            known = true;
            return px * 206 / (f * 1000);
        }
        return 1.0;
    }
    // The typed value is taken as it stands and counts as known, whatever it is.
    default:
        known = true;
        return p.get(SngKey::Imaa_value_sampling);
    }
}

ImageAnalysisEntry EntryFor(const QString &path, const images::FitsImageInfo &i)
{
    const QFileInfo fi(path);
    ImageAnalysisEntry e;
    // The folder must be cleaned exactly as in add, or indexOf would miss a file that is already
    // listed.
    e.folder = QDir::cleanPath(fi.absolutePath());
    e.fileName = fi.fileName();
    e.width = i.Naxis1;
    e.height = i.Naxis2;
    e.binX = i.XBinning;
    e.binY = i.YBinning;
    e.exposure = i.Exposure;
    e.temperature = i.CcdTemperature;
    e.filter = i.Filter;
    e.object = i.TargetName;
    e.headerSampling = HeaderSampling(i);
    return e;
}

int ImageAnalysisList::indexOf(const QString &folder, const QString &fileName) const
{
    // The comparison is exact, including case.
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].folder == folder && entries[k].fileName == fileName)
            return int(k);
    return -1;
}

bool ImageAnalysisList::add(const QStringList &paths,
                            const std::function<images::FitsImageInfo(const QString &)> &readHeader)
{
    for (const QString &path : paths) {
        const QFileInfo fi(path);
        // Duplicates are skipped before the test for a full list. With 1,000 entries, a path
        // already listed still passes, and the first new one ends the call with false. Headers are
        // read only for files that are really appended.
        if (indexOf(QDir::cleanPath(fi.absolutePath()), fi.fileName()) >= 0)
            continue;
        if (int(entries.size()) >= kMaxAnalysedImages)
            return false;
        entries.push_back(EntryFor(path, readHeader(path)));
    }
    return true;
}

void ImageAnalysisList::sort(int column, int direction, const core::ParamStore &params)
{
    if (column < 0 || column > 10)
        return;
    auto key = [&](const ImageAnalysisEntry &e) -> double {
        switch (column) {
        case 2: return e.width;
        case 3: return e.height;
        case 4: return e.binX;
        case 5: return e.binY;
        case 6: return e.exposure;
        case 7: return e.temperature;
        case 9: {
            bool known = false;
            // Sorts by the width in arc seconds, as the table shows it: 3 pixels at 1.5 count as
            // 4.5. An unmeasured width of -1 turns negative under a positive sampling and so comes
            // before the measured ones when sorting up.
            return e.fwhm * EffectiveSampling(e.headerSampling, params, known);
        }
        default: return e.background;
        }
    };
    // Called only for the three text columns, so the last branch stands for column 8.
    auto text = [&](const ImageAnalysisEntry &e) -> const QString & {
        return column == 0 ? e.folder : column == 1 ? e.fileName : e.filter;
    };
    const bool isText = column == 0 || column == 1 || column == 8;
    const bool up = direction == 0;
    // Only a strict inequality puts an entry before another: equal entries keep their order.
    std::stable_sort(entries.begin(), entries.end(), [&](const ImageAnalysisEntry &a, const ImageAnalysisEntry &b) {
        if (isText) {
            const int c = QString::compare(text(a), text(b), Qt::CaseInsensitive);
            return up ? c < 0 : c > 0;
        }
        // The descending order swaps the comparison instead of reversing the result, which would
        // also reverse equal entries.
        return up ? key(a) < key(b) : key(a) > key(b);
    });
}

int ImageAnalysisList::removeMarked()
{
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const ImageAnalysisEntry &e) { return e.marked; }),
                  entries.end());
    return int(before - entries.size());
}

AnalysisCell CellOf(const ImageAnalysisEntry &e, int column, const core::ParamStore &params)
{
    AnalysisCell c;
    c.colour = e.marked ? QColor(0, 0, 255) : QColor(0, 0, 0);
    c.alignment = column == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
    auto whole = [](int v) { return v < 1 ? QStringLiteral("?") : core::NumberText(std::int64_t(v)); };
    switch (column) {
    // The folder is aligned right, and the added space keeps it off the cell's edge.
    case 0: c.text = e.folder + QLatin1Char(' '); break;
    case 1: c.text = e.fileName; break;
    case 2: c.text = whole(e.width); break;
    case 3: c.text = whole(e.height); break;
    case 4: c.text = whole(e.binX); break;
    case 5: c.text = whole(e.binY); break;
    case 6: c.text = e.exposure < 0 ? QStringLiteral("?") : core::NumberText(e.exposure); break;
    case 7: c.text = e.temperature <= -1000 ? QStringLiteral("?") : core::FormatNumber(e.temperature, QStringLiteral("0.0")); break;
    case 8: c.text = e.filter; break;
    case 9: {
        // An unmeasured width leaves the cell empty and in the row's usual colour.
        if (e.fwhm < 0)
            break;
        bool known = false;
        const double s = EffectiveSampling(e.headerSampling, params, known);
        c.text = core::FormatNumber(e.fwhm * s, QStringLiteral("0.00"));
        // Set after the row colour, so red also replaces the blue of a marked row. The number
        // shown is then the width in pixels, since the sampling is 1.0.
        if (!known)
            c.colour = QColor(255, 0, 0);
        break;
    }
    default:
        if (e.background >= 0)
            c.text = core::FormatNumber(e.background, QStringLiteral("0.00"));
        break;
    }
    return c;
}

QString AnalysisHeader(int column, const core::UiTexts &texts)
{
    return column >= 0 && column < kAnalysisColumns ? texts.text(kHeaders[column]) : QString();
}

double DefaultColumnFraction(int column) { return column >= 0 && column < kAnalysisColumns ? kFractions[column] : 0; }

QString AnalysisExportText(const ImageAnalysisList &list, const core::UiTexts &texts)
{
    QStringList header;
    for (int c = 0; c < kAnalysisColumns; ++c)
        header << AnalysisHeader(c, texts);
    QStringList lines{header.join(QLatin1Char('\t'))};
    for (const ImageAnalysisEntry &e : list.entries) {
        QStringList f;
        // The export writes the stored values: an unknown width appears as -1 and an unknown
        // temperature as -1000, where the table shows a question mark. The star width is not
        // scaled.
        f << e.folder << e.fileName << core::NumberText(std::int64_t(e.width)) << core::NumberText(std::int64_t(e.height))
          << core::NumberText(std::int64_t(e.binX)) << core::NumberText(std::int64_t(e.binY)) << core::NumberText(e.exposure)
          << core::NumberText(e.temperature) << e.filter
          << (e.fwhm <= -1 ? QStringLiteral("--") : core::FormatNumber(e.fwhm, QStringLiteral("0.00")))
          << (e.background <= -1000 ? QStringLiteral("--") : core::FormatNumber(e.background, QStringLiteral("0.00")));
        lines << f.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool CopyAnalysedFiles(const ImageAnalysisList &list, const QString &folder, bool move)
{
    bool ok = true;
    const QDir dest(folder);
    for (const ImageAnalysisEntry &e : list.entries) {
        const QString source = e.fullPath();
        const QString target = dest.filePath(e.fileName);
        const QString sourceCanonical = QFileInfo(source).canonicalFilePath();
        // A canonical path is empty when the file does not exist. One failed file makes the result
        // false, but the remaining ones are still handled.
        if (sourceCanonical.isEmpty()) {
            ok = false;
            continue;
        }
        // The file is already where it should go: nothing to copy, and never deleted.
        if (QFileInfo(target).canonicalFilePath() == sourceCanonical)
            continue;
        // Through a temporary file renamed over the target: the target is never half copied.
        if (!core::CopyRegularFile(source, target, core::Durability::Kept)) {
            ok = false;
            continue;
        }
        // If the delete fails, the file exists in both places and the call reports false.
        if (move && !QFile::remove(source))
            ok = false;
    }
    return ok;
}

} // namespace qor::astrometry
