#include "chart/solarsystem/artificialsatellites.h"

#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "chart/painter/printsymbols.h"
#include "core/anglehelpers.h"
#include "core/messages.h"
#include "vur/vur.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace qor::chart {

namespace {

constexpr float kListTimeoutSeconds = 10.0f;
constexpr float kSingleTimeoutSeconds = 5.0f;
constexpr int kTextPositionError = 8832;

// Latitude, east-positive longitude and whole metres as the script reads them.
QStringList siteArguments(const vur::ObserverSite &site)
{
    return {core::FormatDmsColon(site.Latitude), core::FormatNegatedDmsColon(site.Longitude),
            QString::number(site.Altitude)};
}

} // namespace

std::int16_t ReadSatelliteFileList(const QString &path, SatelliteFileList &list)
{
    list = {};
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return 0;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            continue;
        if (bytes.size() < 2)
            return 0;
        list.paths.append(QString::fromUtf8(bytes.mid(2)));
        list.flags.push_back(bytes[0] == '1' ? std::int16_t(-1) : std::int16_t(0));
        ++list.count;
    }
    return -1;
}

bool WriteSatelliteFileList(const QString &path, const QStringList &paths, const std::vector<bool> &displayed)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const bool on = std::size_t(i) < displayed.size() && displayed[std::size_t(i)];
        file.write((on ? "1 " : "0 ") + paths[i].toUtf8() + "\r\n");
    }
    return file.commit();
}

void AppendSatelliteRecords(const QString &line, const QString &fileName, std::int16_t fileIndex,
                            SatellitePositionTable &table)
{
    const QStringList parts = line.split(QLatin1Char('#'));
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QStringList f = parts[i].split(QLatin1Char(';'));
        if (f.size() != 3)
            continue;
        table.entries.push_back({f[0], LeadingNumberValue(f[1]), LeadingNumberValue(f[2]), fileName, fileIndex});
    }
}

bool ParseSingleSatelliteRecord(const QString &line, double &ra, double &de)
{
    const QStringList parts = line.split(QLatin1Char('#'));
    if (line.isEmpty() || parts.size() != 2)
        return false;
    const QStringList f = parts[0].split(QLatin1Char(';'));
    if (f.size() != 3)
        return false;
    ra = LeadingNumberValue(f[1]);
    de = LeadingNumberValue(f[2]);
    return true;
}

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

ArtificialSatellites::ArtificialSatellites(QString satFilePath, core::Messages &messages, ScriptCall script)
    : m_path(std::move(satFilePath)), m_messages(messages), m_script(std::move(script)),
      m_symbol(ArtificialSatelliteSymbol())
{
}

std::int16_t ArtificialSatellites::ReadSatelliteFileList()
{
    return chart::ReadSatelliteFileList(m_path, m_files);
}

QStringList ArtificialSatellites::inputsKey(const vur::DateRecord &instantUt, const vur::ObserverSite &site) const
{
    QStringList key{core::FormatDateTimeText(instantUt)};
    key += siteArguments(site);
    QFile sat(m_path);
    key << (sat.open(QIODevice::ReadOnly) ? QString::fromUtf8(sat.readAll().toBase64()) : QString());
    for (int i = 0; i < m_files.count; ++i) {
        if (m_files.flags[std::size_t(i)] != -1)
            continue;
        const QFileInfo info(m_files.paths[i]);
        key << info.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('|') + QString::number(info.size());
    }
    return key;
}

void ArtificialSatellites::ComputeSatellitePositions(const vur::DateRecord &instantUt, const vur::ObserverSite &site)
{
    const bool read = ReadSatelliteFileList() == -1;
    const QStringList inputs = read ? inputsKey(instantUt, site) : QStringList();
    if (read && inputs == m_lastInputs)
        return;
    m_table = {};
    m_lastInputs = inputs;
    if (!read || !m_script)
        return;
    const QString date = core::FormatDateTimeText(instantUt);
    for (int i = 0; i < m_files.count; ++i) {
        if (m_files.flags[std::size_t(i)] != -1)
            continue;
        const QString &path = m_files.paths[i];
        ++m_scriptRuns;
        const QString line = m_script(QStringList{QStringLiteral("tle1"), path, date} + siteArguments(site),
                                      kListTimeoutSeconds);
        if (line.isEmpty())
            return;
        AppendSatelliteRecords(line, QFileInfo(path).fileName(), std::int16_t(i), m_table);
    }
}

std::int16_t ArtificialSatellites::ComputeSatellitePositionAt(int entry, double julianDay,
                                                              const vur::ObserverSite &site, double &ra, double &de)
{
    if (entry >= 1 && entry <= m_table.count() && m_script) {
        const SatellitePosition &p = m_table.entries[std::size_t(entry - 1)];
        if (p.FileIndex >= 0 && p.FileIndex < m_files.paths.size()) {
            // With its time of day: the tracking rate takes two places one minute apart.
            vur::DateRecord d;
            vur::JulianDay2Date(julianDay, 1, d);
            ++m_scriptRuns;
            const QString line =
                m_script(QStringList{QStringLiteral("tle2"), m_files.paths[p.FileIndex], p.Name,
                                     core::FormatDateTimeText(d)}
                             + siteArguments(site),
                         kSingleTimeoutSeconds);
            if (ParseSingleSatelliteRecord(line, ra, de))
                return 1;
        }
    }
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
        if (std::fabs(p.x) > v.AspectX || std::fabs(p.y) > v.AspectY)
            continue;
        const float x = v.pictureX(float(p.x)), y = v.pictureY(float(p.y));
        if (DrawSurface *picture = c.picture())
            picture->paintImage(m_symbol, x - w * tx / 2.0f, y - h * ty / 2.0f, RasterOp::Or);
        else
            PrintSolarSystemSymbol(surface, c.paper ? *c.paper : PaperStyle(), 1, 1, 25, x, y);
        if (s.labelNames)
            c.queueLabel(x, y, w - 2, -int(std::lround(h / 2.0)), e.Name, s.labelColour, 0);
    }
    return -1;
}

} // namespace qor::chart
