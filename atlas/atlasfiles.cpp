/*
 * Finds an object's atlas pictures on disk, reads their descriptions and hot spots, and renders
 * them into a work file for display. DisplayAtlasObjectAtHour picks the hour folder, gathers the
 * numbered pictures and then hands over to the caller's show function. ReadAtlasImageInfo,
 * ReadCurrentPic and RenderAtlasImage work on the picture that CurrentImage names in the shared
 * state. SetAtlasImageFormat has to run before a search, since every picture path is built with
 * the extension it sets.
 */
#include "atlas/atlasfiles.h"
#include "core/fileio.h"
#include "core/picturefiles.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "voz/voz.h"
#include "vur/imageatlas.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace qor::atlas {

using core::IntKey;
using core::StrKey;

namespace {

QString twoDigits(int h) { return QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')); }

} // namespace

// Wraps a fixed scale in a function, so that the rest of the class knows only one way to ask for
// it.
AtlasFiles::AtlasFiles(core::ParamStore &params, core::Messages &messages, const QString &workFolder, double tx,
                       double ty)
    : AtlasFiles(params, messages, workFolder, [point = QPointF(tx, ty)] { return point; })
{
}

// The scale is asked for at each use rather than stored, so a change of screen takes effect at the
// next reading of hot spots.
AtlasFiles::AtlasFiles(core::ParamStore &params, core::Messages &messages, const QString &workFolder,
                       std::function<QPointF()> twipsPerPixel)
    : m_params(params), m_messages(messages), m_workFolder(workFolder), m_twipsPerPixel(std::move(twipsPerPixel))
{
    m_state.InfScratchPath = QDir(workFolder).filePath(QStringLiteral("_Qorw_tmp.idx"));
    m_state.DisplayedFile = QDir(workFolder).filePath(QStringLiteral("_Qorw_tmp.img"));
}

// A missing function and a zero or negative scale both give 15, so the hot spot parser never gets
// a scale that is not positive.
double AtlasFiles::twipsX() const
{
    const double x = m_twipsPerPixel ? m_twipsPerPixel().x() : 0.0;
    return x > 0 ? x : 15;
}

double AtlasFiles::twipsY() const
{
    const double y = m_twipsPerPixel ? m_twipsPerPixel().y() : 0.0;
    return y > 0 ? y : 15;
}

// An empty setting falls back to "atlas" below the catalogue folder. Trailing separators are cut
// because hourFolder adds its own: "/data/atlas/" and hour 5 give "/data/atlas/05H/". A lone "/"
// is kept.
QString AtlasFiles::imagesFolder() const
{
    QString folder = m_params.get(StrKey::BT_images_path).trimmed();
    if (folder.isEmpty())
        folder = QDir(m_params.get(StrKey::Catalog_path)).filePath(QStringLiteral("atlas"));
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString AtlasFiles::hourFolder(int hour) const
{
    return imagesFolder() + QLatin1Char('/') + twoDigits(hour) + QStringLiteral("H/");
}

// The callback, when set, replaces the disk test entirely. Otherwise only a regular file counts,
// so a folder or a FIFO with the right name is treated as absent.
bool AtlasFiles::exists(const QString &path) const
{
    if (fileExists)
        return fileExists(path);
    const QFileInfo f(path);
    return f.exists() && f.isFile();
}

// The format decides more than the extension: for code 1 ReadAtlasImageInfo reads an INF file
// beside the picture, for code 2 it extracts the text from the hour's index file.
void AtlasFiles::SetAtlasImageFormat()
{
    if (m_params.get(IntKey::Bt_format) != 0) {
        m_state.FormatCode = 1;
        m_state.Extension = QStringLiteral(".PIC");
    } else {
        m_state.FormatCode = 2;
        m_state.Extension = QStringLiteral(".GIF");
    }
}

// Returns 0 only when the images folder is missing. A return of -1 does not mean that the picture
// was found, so the caller still has to test MainImagePath.
std::int16_t AtlasFiles::LocateAtlasIndexFile(std::int16_t &hour)
{
    AtlasState &s = m_state;
    // The remainder of a negative number is negative in C++, hence the added 24: -1 becomes 23,
    // and 24 becomes 0.
    const int own = ((hour % 24) + 24) % 24;
    if (!QFileInfo(imagesFolder()).isDir()) {
        // The atlas's medium (a removable disc, a network folder) is not there.
        m_messages.MsgRes(158, -1);
        s.HourFolder = hourFolder(own);
        s.MainImagePath = s.HourFolder + s.ImageBaseName + s.Extension;
        return 0;
    }
    // The object's own hour comes first, then the next and the previous one, around midnight too:
    // hour 0 tries 0, 1 and 23. If none has the picture, the own hour stays chosen, and the error
    // message names that path.
    const int candidates[3] = {own, (own + 1) % 24, (own + 23) % 24};
    int chosen = own;
    for (int c : candidates)
        if (exists(hourFolder(c) + s.ImageBaseName + s.Extension)) {
            chosen = c;
            break;
        }
    s.HourFolder = hourFolder(chosen);
    s.MainImagePath = s.HourFolder + s.ImageBaseName + s.Extension;
    s.IndexPath = s.HourFolder + twoDigits(own) + QStringLiteral("H.IDX");
    return -1;
}

// Entries count from 1, and the requested picture always takes the first place. For "M31_2" with
// files 1 to 3 present, the list is M31_2, M31_1, M31_3. The numbering must have no gap, as the
// search ends at the first missing number. A name without an underscore stands alone.
bool AtlasFiles::BuildAtlasImageList()
{
    AtlasState &s = m_state;
    s.CurrentImage = 1;
    s.ImageCount = 1;
    s.ImagePaths[1] = s.HourFolder + s.ImageBaseName + s.Extension;
    s.ImageNames[1] = s.ImageBaseName + s.Extension;
    const int underscore = s.ImageBaseName.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return true;
    const QString head = s.ImageBaseName.left(underscore + 1);
    for (int n = 1;; ++n) {
        const QString name = head + QString::number(n) + s.Extension;
        const QString path = s.HourFolder + name;
        if (!exists(path))
            break;
        if (path == s.ImagePaths[1])
            continue;
        // False means that one more picture exists than the list can hold; the entries gathered so
        // far stay in the state.
        if (s.ImageCount == kMaxAtlasImages)
            return false;
        ++s.ImageCount;
        s.ImagePaths[s.ImageCount] = path;
        s.ImageNames[s.ImageCount] = name;
    }
    return true;
}

void AtlasFiles::ReadAtlasImageInfo()
{
    AtlasState &s = m_state;
    s.Description.clear();
    // The clamp keeps the index inside the array whatever CurrentImage holds.
    const QString imagePath = s.ImagePaths[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))];
    QString infPath;
    if (s.FormatCode == 1) {
        const int p = imagePath.indexOf(s.Extension);
        if (p < 0) {
            m_messages.MsgRes(105, -1);
            return;
        }
        // One character past the match keeps the dot: "M31.PIC" becomes "M31." and then "M31.INF".
        infPath = imagePath.left(p + 1) + QStringLiteral("INF");
    } else {
        const QString name = s.ImageNames[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))];
        const QString base = name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
        // The entry is looked up by the picture's name up to its first dot and written to the
        // scratch file, which each call uses again.
        if (vur::ExtractInfFile(QFile::encodeName(s.IndexPath).toStdString(),
                                QFile::encodeName(s.InfScratchPath).toStdString(), base.toStdString()) < 0) {
            m_messages.MsgResText(225, s.IndexPath, -1);
            return;
        }
        infPath = s.InfScratchPath;
    }
    // A text of a few kilobytes; a regular file only (a FIFO would hold the window).
    QByteArray text;
    const core::FileReadStatus read = core::ReadRegularFile(infPath, text, 4 << 20);
    if (read == core::FileReadStatus::Missing || read == core::FileReadStatus::NotRegular) {
        m_messages.MsgResText(106, infPath, -1);
        return;
    }
    s.HotSpots.clear();
    s.HotSpotCount = 0;
    // The remaining read failures, such as a text over the 4 MiB limit, end in the same message as
    // a parse error, with the hot spots already cleared.
    const bool ok = read == core::FileReadStatus::Read && ParseAtlasInf(text, twipsX(), twipsY(), s.Description, s.HotSpots);
    // The count is a 16-bit number, so it is capped: 40000 hot spots would be counted as 32767.
    s.HotSpotCount = std::int16_t(std::min<qsizetype>(s.HotSpots.size(), 32767));
    if (!ok)
        m_messages.MsgResText(107, infPath, -1);
}

// A picture refused for its size and one that could not be decoded get different messages. For an
// unreadable file no extra reason is added to the text. The decoded image is returned in either
// case, after the message.
QImage AtlasFiles::ReadAtlasPicture(const QString &path, int failureText)
{
    const core::DecodedPicture d = core::ReadRegularPicture(path);
    if (d.fit != core::PictureFit::Fits) {
        m_messages.MsgText(core::PictureRefusalText(m_messages.texts(), d, m_messages.texts().text(failureText), path), -1);
    } else if (d.image.isNull()) {
        const core::FileReadStatus why = d.file;
        const QString reason = why == core::FileReadStatus::Unreadable ? QString() : core::FileReadStatusText(m_messages.texts(), why);
        m_messages.MsgText(m_messages.texts().text(failureText) + core::kCrLf + QDir::toNativeSeparators(path)
                               + (reason.isEmpty() ? QString() : core::kCrLf + reason),
                           -1);
    }
    return d.image;
}

bool AtlasFiles::ReadCurrentPic()
{
    AtlasState &s = m_state;
    const QString path = s.ImagePaths[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))];
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(path).toStdString();
    const int variant = voz::GetPicImageInfo(info);
    // Values 0 to 3 name a readable variant, and anything else is an error. For a read error a
    // more exact explanation is tried first; the general texts serve when it comes back empty.
    if (variant < 0 || variant > 3) {
        const QString refusal = variant == voz::kReadError
                                    ? core::LibraryRefusalText(m_messages.texts(), 1, path, path, false)
                                    : QString();
        const int text = variant == voz::kEmpty ? 94 : variant == voz::kUnsupported ? 95 : 93;
        if (!refusal.isEmpty())
            m_messages.MsgText(refusal, -1);
        else
            m_messages.MsgResText(text, path, -1);
        return false;
    }
    // This variant has a fixed size, which must be set before the pixels are read.
    if (variant == 3) {
        info.Width = 146;
        info.Height = 221;
    }
    s.Palette = 1;
    s.DefaultLowThreshold = info.LowThreshold;
    s.DefaultHighThreshold = info.HighThreshold;
    // A failed read leaves the shown picture's pixels as they were.
    const int r = voz::ReadPicPixels(info, variant, m_spare);
    if (r == voz::kNoMemory || r == voz::kReadError) {
        const QString cut = r == voz::kReadError ? core::PictureCutReason(m_messages.texts(), 1, path) : QString();
        const QString refusal =
            r == voz::kNoMemory ? core::LibraryRefusalText(m_messages.texts(), 1, path, path, true)
            : cut.isEmpty()     ? QString()
                                : core::CutPictureText(m_messages.texts().text(96), path, cut);
        if (!refusal.isEmpty())
            m_messages.MsgText(refusal, -1);
        else
            m_messages.MsgResText(r == voz::kNoMemory ? 97 : 96, path, -1);
        return false;
    }
    // Size and pixels change together and only after a successful read. The swap hands the old
    // buffer to m_spare for the next read, which saves a copy. pixelsChanged has to follow the
    // swap and precede the rendering.
    m_image.Width = info.Width;
    m_image.Height = info.Height;
    std::swap(m_image.Pixels, m_spare);
    m_image.pixelsChanged();
    return RenderAtlasImage(s.DefaultLowThreshold, s.DefaultHighThreshold, 1, QString()) == 0;
}

// Renders the pixels already in memory, so new thresholds or another palette need no second
// reading of the file. An empty target means the display work file. Returns 0 on success and -1
// after a message.
std::int16_t AtlasFiles::RenderAtlasImage(std::int16_t low, std::int16_t high, std::int16_t palette,
                                          const QString &target)
{
    AtlasState &s = m_state;
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(target.isEmpty() ? s.DisplayedFile : target).toStdString();
    info.Width = m_image.Width;
    info.Height = m_image.Height;
    info.HighThreshold = high;
    info.LowThreshold = low;
    info.Palette = palette;
    // savebmp reports equal thresholds as an error, so they are moved apart by one: 100 and 100
    // become 100 and 101. At the top of the 16-bit range the lower one gives way: 32766 and 32767.
    if (info.LowThreshold == info.HighThreshold) {
        if (info.HighThreshold < 32767)
            info.HighThreshold = std::int16_t(info.LowThreshold + 1);
        else
            info.LowThreshold = std::int16_t(info.HighThreshold - 1);
    }
    // Checks that the buffer covers the whole picture before savebmp reads it: 146 by 221 needs
    // 32266 pixels. A negative side counts as 0 and is refused, as is a picture not yet loaded.
    const std::size_t need = std::size_t(std::max<int>(0, info.Width)) * std::size_t(std::max<int>(0, info.Height));
    const QString imagePath = s.ImagePaths[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))];
    if (need == 0 || m_image.Pixels.size() < need) {
        m_messages.MsgResText(100, imagePath, -1);
        return -1;
    }
    // The rendered picture is a work file, rendered again at each threshold change.
    const int r = voz::savebmp(info, m_image.data(), voz::Durability::Scratch);
    switch (r) {
    case voz::kEqualThresholds:
        m_messages.MsgResText(98, imagePath, -1);
        return -1;
    case voz::kWriteError:
        m_messages.MsgRes(99, -1);
        return -1;
    case voz::kNoMemory:
        m_messages.MsgResText(100, imagePath, -1);
        return -1;
    default:
        return 0;
    }
}

bool AtlasFiles::DisplayAtlasObject(const QString &objectName, const QString &imageBase, double raRadians,
                                    const std::function<void()> &show)
{
    vur::RADetails d;
    d.Angle = raRadians;
    vur::ComputeRADetailsLp(d);
    return DisplayAtlasObjectAtHour(objectName, imageBase, d.Hours, show);
}

// The steps depend on each other: the hour folder must be known before the list can be built, and
// the list must be complete before show runs. Each failure sets a status code and returns false
// without calling show.
bool AtlasFiles::DisplayAtlasObjectAtHour(const QString &objectName, const QString &imageBase, std::int16_t raHour,
                                          const std::function<void()> &show)
{
    auto say = [this](int code) {
        if (status)
            status(code);
    };
    AtlasState &s = m_state;
    s.ObjectName = objectName;
    // File names have at most eight characters before the extension, so a longer name is cut:
    // "ABCDEFGHIJ" looks for "ABCDEFGH".
    s.ImageBaseName = imageBase.left(8);
    if (s.ImageBaseName.isEmpty()) {
        say(9);
        return false;
    }
    s.RaHour = raHour;
    std::int16_t hour = s.RaHour;
    if (LocateAtlasIndexFile(hour) == 0) {
        say(1);
        return false;
    }
    if (!exists(s.MainImagePath)) {
        // A FIFO, a device or a folder under the picture's name is named for what it is.
        const core::FileReadStatus found = core::RegularFileStatus(s.MainImagePath);
        m_messages.MsgResText(58, found == core::FileReadStatus::NotRegular
                                      ? s.MainImagePath + core::kCrLf + core::FileReadStatusText(m_messages.texts(), found)
                                      : s.MainImagePath,
                              -1);
        say(1);
        return false;
    }
    if (!BuildAtlasImageList()) {
        m_messages.MsgResText(59, s.MainImagePath, -1);
        say(1);
        return false;
    }
    // The status is 7 only while show runs, and the call returns to 1 afterwards. show is
    // optional; without it the state is still filled and the result is true.
    say(7);
    if (show)
        show();
    say(1);
    return true;
}

} // namespace qor::atlas
