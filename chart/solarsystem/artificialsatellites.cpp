/*
 * Turns a list of orbital-element files into satellite places from an external script and draws
 * them on the chart. Each request reads the list again, gathers the usable files and builds a text
 * fingerprint of everything the answer depends on; an unchanged fingerprint ends the request
 * there. Otherwise a run starts, or waits in a single slot while another is under way. The answer
 * arrives later in a callback, which replaces the position table and then starts the waiting run.
 * Drawing uses the table alone, while the place of one satellite at another date needs both the
 * table and the list and waits for its own script call.
 */
#include "chart/solarsystem/artificialsatellites.h"

#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "chart/painter/printsymbols.h"
#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "vur/vur.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::chart {

namespace {

// Ten seconds a displayed file, as many files as a run takes at most.
constexpr float kSecondsPerFile = 10.0f;
// Reached with six files: three files get 30 seconds, six or more get 60.
constexpr float kLongestRunSeconds = 60.0f;
constexpr float kSingleTimeoutSeconds = 5.0f;
constexpr int kTextPositionError = 8832;
constexpr int kTextNotARegularFile = 9316;
// A list is a few lines; a file of megabytes is no list of the user's.
constexpr qint64 kListLimit = 16 * 1024 * 1024;
// Distinct displayed files in one run (each is one argument of the script).
constexpr int kMaxFilesPerRun = 256;
// Paths named in one message.
constexpr int kNamedPerMessage = 5;

// Latitude, east-positive longitude and whole metres as the script reads them.
QStringList siteArguments(const vur::ObserverSite &site)
{
    // The stored longitude counts west as positive, so its sign is turned for the script.
    return {core::FormatDmsColon(site.Latitude), core::FormatNegatedDmsColon(site.Longitude),
            QString::number(site.Altitude)};
}

} // namespace

// Cuts the bytes at line feeds; a last line without one still counts. The line "1 /tle/a.tle"
// gives the path "/tle/a.tle" and the flag -1. A flag byte other than "1" means not displayed, and
// the second byte is skipped without a look at it.
std::int16_t ParseSatelliteFileList(const QByteArray &bytes, SatelliteFileList &list)
{
    list = {};
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArray line = bytes.mid(start, end - start);
        start = end + 1;
        // Removing the carriage returns first makes a line that holds nothing else count as empty,
        // not as one that is too short.
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.size() < 2)
            return 0;
        // The count is 16 bits wide, so reading stops at 32767 entries; the result is still -1 and
        // the remaining lines are ignored.
        if (list.count == std::numeric_limits<std::int16_t>::max())
            break;
        list.paths.append(QString::fromUtf8(line.mid(2)));
        list.flags.push_back(line[0] == '1' ? std::int16_t(-1) : std::int16_t(0));
        ++list.count;
    }
    return -1;
}

std::int16_t ReadSatelliteFileList(const QString &path, SatelliteFileList &list)
{
    list = {};
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes, kListLimit) != core::FileReadStatus::Read)
        return 0;
    return ParseSatelliteFileList(bytes, list);
}

bool WriteSatelliteFileList(const QString &path, const QStringList &paths, const std::vector<bool> &displayed)
{
    core::SaveFile file(path, core::Durability::Kept);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // A path without a matching entry in the flags is written as not displayed.
        const bool on = std::size_t(i) < displayed.size() && displayed[std::size_t(i)];
        file.write((on ? "1 " : "0 ") + paths[i].toUtf8() + "\r\n");
    }
    return file.commit();
}

void AppendSatelliteRecords(const QString &line, const QString &fileName, std::int16_t fileIndex,
                            SatellitePositionTable &table)
{
    const QStringList parts = line.split(QLatin1Char('#'));
    // The part after the last "#" is left out: "A;1;2#B;3;4#" splits into three parts and gives
    // two records. An empty line is a single part and gives none.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QStringList f = parts[i].split(QLatin1Char(';'));
        if (f.size() != 3)
            continue;
        table.entries.push_back({f[0], LeadingNumberValue(f[1]), LeadingNumberValue(f[2]), fileName, fileIndex});
    }
}

void AppendSatelliteFileRecords(const QString &line, const QStringList &fileNames,
                                const std::vector<std::int16_t> &fileIndexes, SatellitePositionTable &table)
{
    const QStringList parts = line.split(QLatin1Char('|'));
    // The shortest of the three lengths bounds the loop, so a short answer leaves the later files
    // without records. The empty answer of a failed run is one empty part and adds nothing.
    const qsizetype n = std::min<qsizetype>(parts.size(), std::min<qsizetype>(fileNames.size(), qsizetype(fileIndexes.size())));
    for (qsizetype k = 0; k < n; ++k)
        AppendSatelliteRecords(parts[k], fileNames[k], fileIndexes[std::size_t(k)], table);
}

bool ParseSingleSatelliteRecord(const QString &line, double &ra, double &de)
{
    const QStringList parts = line.split(QLatin1Char('#'));
    // Two parts mean exactly one "#". The outputs are written only after both checks, so a refused
    // line leaves the caller's values as they were.
    if (line.isEmpty() || parts.size() != 2)
        return false;
    const QStringList f = parts[0].split(QLatin1Char(';'));
    if (f.size() != 3)
        return false;
    ra = LeadingNumberValue(f[1]);
    de = LeadingNumberValue(f[2]);
    return true;
}

// In the 11 by 11 image the panels fill columns 0 to 2 and 8 to 10 and the body columns 4 to 6.
// The line along row 5 bridges the empty columns 3 and 7.
QImage ArtificialSatelliteSymbol()
{
    QImage img(11, 11, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 160, 255));
    p.drawRect(0, 4, 3, 3); // panels
    p.drawRect(8, 4, 3, 3);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(4, 3, 3, 5); // body
    p.setPen(QColor(230, 230, 230));
    p.drawLine(3, 5, 7, 5);
    return img;
}

ArtificialSatellites::ArtificialSatellites(QString satFilePath, core::Messages &messages, AsyncScriptCall listScript,
                                           ScriptCall singleScript)
    : m_path(std::move(satFilePath)), m_messages(messages), m_listScript(std::move(listScript)),
      m_singleScript(std::move(singleScript)), m_symbol(ArtificialSatelliteSymbol())
{
}

ArtificialSatellites::~ArtificialSatellites()
{
    // An answer that comes after the layer is gone finds nothing to fill.
    *m_alive = false;
}

std::int16_t ArtificialSatellites::ReadSatelliteFileList()
{
    // Both are emptied before reading, so a failed read can't leave the old list or its bytes
    // behind. The bytes are kept because the request's fingerprint hashes them.
    m_listBytes.clear();
    m_files = {};
    if (core::ReadRegularFile(m_path, m_listBytes, kListLimit) != core::FileReadStatus::Read)
        return 0;
    return ParseSatelliteFileList(m_listBytes, m_files);
}

void ArtificialSatellites::ComputeSatellitePositions(const vur::DateRecord &instantUt, const vur::ObserverSite &site)
{
    if (ReadSatelliteFileList() != -1) {
        // No list: nothing to show, and a run under way answers for nothing.
        m_table = {};
        // With no wanted inputs the callback discards the answer still to come. The running flag
        // stays set until then, so a new request in the meantime waits its turn.
        m_wanted.clear();
        m_next.reset();
        return;
    }
    const QString date = core::FormatDateTimeText(instantUt);
    Run run;
    // The hash covers the order and the flags as well as the paths, so moving an entry changes the
    // fingerprint and the file indexes are worked out afresh.
    run.inputs << date << siteArguments(site)
               << QString::fromLatin1(QCryptographicHash::hash(m_listBytes, QCryptographicHash::Sha1).toHex());
    QStringList paths;
    QStringList unusable;
    QSet<QString> seen;
    // The limit counts accepted files only; entries that are switched off, repeated or unusable
    // don't use it up.
    for (int i = 0; i < m_files.count && paths.size() < kMaxFilesPerRun; ++i) {
        if (m_files.flags[std::size_t(i)] != -1)
            continue;
        const QString &path = m_files.paths[i];
        if (seen.contains(path))
            continue;
        seen.insert(path);
        // A FIFO would hold the script, a device such as /dev/zero would never end.
        const QFileInfo info(path);
        if (!core::IsRegularFile(path)) {
            // The set lasts as long as the object, so repeated requests don't raise the message
            // again for the same path.
            if (!m_named.contains(path)) {
                m_named.insert(path);
                unusable << QDir::toNativeSeparators(path);
            }
            continue;
        }
        paths << path;
        run.fileNames << info.fileName();
        run.fileIndexes.push_back(std::int16_t(i));
        // Time and size are part of the fingerprint, so an element file replaced under the same
        // name starts a new run although the list itself is unchanged.
        run.inputs << info.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('|') + QString::number(info.size());
    }
    if (!unusable.isEmpty()) {
        // Seven unusable paths give five names and an ellipsis.
        QString names = unusable.mid(0, kNamedPerMessage).join(core::kCrLf);
        if (unusable.size() > kNamedPerMessage)
            names += core::kCrLf + QStringLiteral("…");
        m_messages.MsgResText(kTextNotARegularFile, names, 0);
    }
    if (run.inputs == m_wanted)
        return; // under way, or the table answers these inputs already
    m_wanted = run.inputs;
    if (paths.isEmpty() || !m_listScript) {
        m_table = {};
        m_next.reset();
        return;
    }
    run.arguments = QStringList{QStringLiteral("tle_files"), date} + siteArguments(site) + paths;
    if (m_running) {
        // There is one waiting slot: a newer request overwrites an older one that hasn't started,
        // so quick changes of the instant don't pile up runs.
        m_next = std::move(run); // started when the run under way has answered
        return;
    }
    start(std::move(run));
}

// Must be called only when no run is under way. The flag set here is cleared by the callback,
// which keeps script runs one after another.
void ArtificialSatellites::start(Run run)
{
    m_running = true;
    ++m_scriptRuns;
    const float timeout = std::min(kLongestRunSeconds, kSecondsPerFile * float(run.fileNames.size()));
    // The copy is needed because the run is moved into the callback within the same call; a
    // reference to its own arguments would then show a list already moved away.
    const QStringList arguments = run.arguments;
    // The callback shares ownership of this flag, so it can still read it after the object is
    // destroyed. The test has to come before any use of a member.
    auto alive = m_alive;
    m_listScript(arguments, timeout, [this, alive, run = std::move(run)](const QString &line) {
        if (!*alive)
            return;
        m_running = false;
        // An answer for inputs that are no longer wanted (the list was emptied meanwhile)
        // is dropped; one for older inputs still shows until the newer run answers.
        if (!m_wanted.isEmpty()) {
            SatellitePositionTable table;
            AppendSatelliteFileRecords(line, run.fileNames, run.fileIndexes, table);
            // The table is filled aside and swapped in whole before the notification, so the
            // redraw sees the complete answer.
            m_table = std::move(table);
            if (updated)
                updated();
        }
        if (m_next) {
            Run next = std::move(*m_next);
            // Moving the value out leaves the optional still holding an emptied run; without the
            // reset the next answer would start that one.
            m_next.reset();
            start(std::move(next));
        }
    });
}

// Blocks until the script answers or the five seconds pass. The outputs are set only when 1 is
// returned.
std::int16_t ArtificialSatellites::ComputeSatellitePositionAt(int entry, double julianDay,
                                                              const vur::ObserverSite &site, double &ra, double &de)
{
    if (entry >= 1 && entry <= m_table.count() && m_singleScript) {
        const SatellitePosition &p = m_table.entries[std::size_t(entry - 1)];
        // The list may have been read again since the table was made, so the stored index is
        // checked against its present length.
        if (p.FileIndex >= 0 && p.FileIndex < m_files.paths.size()) {
            // With its time of day: the tracking rate takes two places one minute apart.
            vur::DateRecord d;
            vur::JulianDay2Date(julianDay, 1, d);
            ++m_scriptRuns;
            const QString line =
                m_singleScript(QStringList{QStringLiteral("tle2"), m_files.paths[p.FileIndex], p.Name,
                                     core::FormatDateTimeText(d)}
                             + siteArguments(site),
                         kSingleTimeoutSeconds);
            if (ParseSingleSatelliteRecord(line, ra, de))
                return 1;
        }
    }
    // Every failure ends here: an entry out of range, no script, an index outside the list or an
    // answer that can't be parsed.
    m_messages.MsgRes(kTextPositionError, -1);
    return 0;
}

std::int16_t ArtificialSatellites::DrawSatellites(LayerContext &c, const SatelliteDrawSettings &s)
{
    if (m_table.entries.empty())
        return 0;
    ChartSurface &surface = c.surface;
    if (s.labelNames)
        surface.setFont(s.font.name, s.font.size, s.font.bold, s.font.italic);
    surface.setDrawStyle(DrawStyle::Solid);
    surface.setDrawWidth(1);
    const ChartView &v = c.view;
    const float tx = surface.twipsPerPixelX(), ty = surface.twipsPerPixelY();
    const int w = m_symbol.width(), h = m_symbol.height();
    for (const SatellitePosition &e : m_table.entries) {
        const PlanePoint p = c.projection.toPlane(e.RA, e.DE);
        // The test is on the symbol's centre, so a symbol just inside the edge may reach beyond
        // it.
        if (std::fabs(p.x) > v.AspectX || std::fabs(p.y) > v.AspectY)
            continue;
        const float x = v.pictureX(float(p.x)), y = v.pictureY(float(p.y));
        // The image is placed by its top left corner, so half its size in twips is taken off: 11
        // pixels at 15 twips each give 82.5. Without a picture the page is a printed one and gets
        // the print symbol.
        if (DrawSurface *picture = c.picture())
            picture->paintImage(m_symbol, x - w * tx / 2.0f, y - h * ty / 2.0f, RasterOp::Or);
        else
            PrintSolarSystemSymbol(surface, c.paper ? *c.paper : PaperStyle(), 1, 1, 25, x, y);
        // For the 11 pixel symbol the label offsets are 9 and -6, since lround takes 5.5 away from
        // zero to 6.
        if (s.labelNames)
            c.queueLabel(x, y, w - 2, -int(std::lround(h / 2.0)), e.Name, s.labelColour, 0);
    }
    // Also returned when every satellite lies outside the field.
    return -1;
}

} // namespace qor::chart
