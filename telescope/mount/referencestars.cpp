#include "telescope/mount/referencestars.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "libraries/vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qor::telescope {

QString ReferenceStarFilePath(bool polar, const QString &documents, const QString &work, const QString &catalog)
{
    const QString name = polar ? QStringLiteral("vur.prs") : QStringLiteral("vur.vrs");
    for (const QString &folder : {documents, work}) {
        const QString path = QDir(folder).filePath(name);
        if (!folder.isEmpty() && QFileInfo::exists(path))
            return path;
    }
    return QDir(catalog).filePath(name);
}

ReferenceStarLoad LoadReferenceStars(const QString &path, bool polar, bool dataFileMessages, core::Messages &messages)
{
    ReferenceStarLoad out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (dataFileMessages)
            messages.MsgRes2Text(polar ? 6586 : 5672, path, 429, -1);
        return out;
    }
    const QString text = core::decodeAnsiText(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (static_cast<int>(out.stars.size()) >= kReferenceStarMax) {
            messages.MsgRes(5673, -1);
            break;
        }
        ReferenceStar star;
        star.text = line;
        std::int32_t sao = 0;
        const QByteArray ansi = core::encodeWindows1252(line);
        std::int16_t status = vur::SearchSaoName(ansi.constData(), star.ra, star.dec, sao);
        if (status < 0 && core::IsSignedInteger(line))
            status = vur::SearchSaoNum(line.toInt(), star.ra, star.dec);
        if (status < 0) {
            messages.MsgResText(5674, line, 0);
            continue;
        }
        out.stars.push_back(star);
    }
    out.fileRead = true;
    return out;
}

} // namespace qor::telescope
