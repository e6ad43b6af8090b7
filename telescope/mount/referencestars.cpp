/*
 * Finds, reads and resolves the mount's alignment star lists and works out the chart view to show
 * with each. The path function picks one file, the loader turns each usable line into a position
 * through the vur look-ups, and the view function works apart from both, from the chart instant
 * and the site. Nothing is kept between calls. The loader tells a successful read by fileRead, so
 * an empty star vector alone does not mean that the read failed.
 */
#include "telescope/mount/referencestars.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "libraries/vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace qor::telescope {

QString ReferenceStarFilePath(bool polar, const QString &documents, const QString &work, const QString &catalog)
{
    const QString name = polar ? QStringLiteral("vur.prs") : QStringLiteral("vur.vrs");
    for (const QString &folder : {documents, work}) {
        const QString path = QDir(folder).filePath(name);
        // QDir with an empty name stands for the current directory, so without the folder test an
        // unset folder could pick up a list from wherever the program was started.
        if (!folder.isEmpty() && QFileInfo::exists(path))
            return path;
    }
    return QDir(catalog).filePath(name);
}

ReferenceStarLoad LoadReferenceStars(const QString &path, bool polar, bool dataFileMessages, core::Messages &messages,
                                     const std::function<void(bool)> &busy)
{
    auto pointer = [&busy](bool hourglass) {
        if (busy)
            busy(hourglass);
    };
    pointer(true);
    ReferenceStarLoad out;
    QByteArray bytes;
    if (core::ReadRegularFile(path, bytes) != core::FileReadStatus::Read) {
        pointer(false);
        if (dataFileMessages)
            messages.MsgRes2Text(polar ? 6586 : 5672, path, 429, -1);
        return out;
    }
    const QString text = core::decodeAnsiText(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Tested before the look-up and counted on the stars kept, so lines that were not found
        // use up no place. With 512 stars held, the next line that is neither empty nor a comment
        // brings the message, whether or not it would resolve.
        if (static_cast<int>(out.stars.size()) >= kReferenceStarMax) {
            pointer(false);
            messages.MsgRes(5673, -1);
            pointer(true);
            break;
        }
        ReferenceStar star;
        star.text = line;
        std::int32_t sao = 0;
        const QByteArray ansi = core::encodeWindows1252(line);
        std::int16_t status = vur::SearchSaoName(ansi.constData(), star.ra, star.dec, sao);
        // The number is tried only after the name has failed, so a line of digits that the name
        // look-up accepts keeps that result.
        if (status < 0 && core::IsSignedInteger(line))
            status = vur::SearchSaoNum(line.toInt(), star.ra, star.dec);
        if (status < 0) {
            pointer(false);
            messages.MsgResText(5674, line, 0);
            pointer(true);
            continue;
        }
        out.stars.push_back(star);
    }
    out.fileRead = true;
    pointer(false);
    return out;
}

ReferenceStarView ReferenceStarViewFor(bool polar, bool mirrorH, bool mirrorV, bool southLatitude,
                                       const vur::ChartInstant &instant, const vur::ObserverSite &site)
{
    ReferenceStarView v;
    if (polar) {
        // 1.570696326795 rad: the pole less 0.0001 rad, where the field view stays defined.
        constexpr double kNearPole = 1.570696326795;
        v.mapField = 1;
        v.horizonDirection = -1;
        v.symmetryH = mirrorH ? 1 : 0;
        v.symmetryV = mirrorV ? 1 : 0;
        v.rotationDeg = static_cast<float>(vur::R2D(instant.SiderealTime));
        v.ra = static_cast<float>(M_PI);
        v.de = static_cast<float>(southLatitude ? -kNearPole : kNearPole);
        v.width = v.height = static_cast<float>(vur::D2R(10.0));
        return v;
    }
    double raDate = 0, deDate = 0;
    vur::Horiz2Equa(M_PI, vur::D2R(80.0), instant.SiderealTime, site, raDate, deDate);
    double ra = 0, de = 0;
    vur::Precession(vur::Date2JulianDay(instant.Date), -1, raDate, deDate, ra, de);
    v.ra = static_cast<float>(ra);
    v.de = static_cast<float>(de);
    v.width = v.height = static_cast<float>(vur::D2R(200.0));
    return v;
}

} // namespace qor::telescope
