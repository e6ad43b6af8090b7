/*
 * Steps through blocks of legend text and paints them with shadows. The first request for a block
 * finds state 0 and triggers the file read; once the state is 1 or -1, further requests do not
 * read again. The position is kept between calls and rests on the separator that ended the block
 * just returned. Drawing works on the returned lines alone.
 */
#include "chart/layers/legends.h"
#include "core/fileio.h"

#include "chart/painter/drawsurface.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace qor::chart {

void ReadLegendFile(LegendList &list, const QString &programFolder)
{
    list.lines.clear();
    // At most MaxLines - 1 lines of a chart legend each: a file far larger is no legend file,
    // refused unread (it is read at the first drawing, on the window's thread).
    constexpr qint64 kMaxLegendFileBytes = qint64(LegendList::MaxLines) * 4096;
    QByteArray bytes;
    if (core::ReadRegularFile(programFolder + QStringLiteral("/legends.txt"), bytes, kMaxLegendFileBytes)
        != core::FileReadStatus::Read) {
        list.state = -1;
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are taken as Latin-1, where every byte maps to a character.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(u'\n');
    // A final newline leaves an empty last piece, which must not count towards the line limit.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (lines.size() + 1 > LegendList::MaxLines) {
        list.state = -1;
        return;
    }
    list.lines = lines;
    list.lines << QStringLiteral("#");
    list.position = 0;
    list.state = 1;
}

QStringList ShowNextLegend(LegendList &list, const QString &programFolder)
{
    if (list.state == 0)
        ReadLegendFile(list, programFolder);
    if (list.state != 1)
        return {};
    QStringList block;
    // Steps off the separator of the previous block. With lines A, #, B, # the calls return A
    // (position 2), B (position 4), then nothing, because 5 exceeds 4 and the position goes back
    // to 0; the next call returns A again.
    ++list.position;
    // Positions count the list's lines from 1.
    while (list.position <= list.lines.size() && list.lines[list.position - 1] != u"#") {
        block << list.lines[list.position - 1];
        ++list.position;
    }
    if (list.position > list.lines.size())
        list.position = 0;
    return block;
}

void DrawLegendBlock(DrawSurface &surface, const QStringList &lines)
{
    const float tx = surface.twipsPerPixelX();
    float y = 40 * surface.twipsPerPixelY();
    for (const QString &line : lines) {
        surface.setFont(QStringLiteral("Arial"), 14, true, false);
        struct Pass {
            float x;
            float dy;
            QRgb colour;
        } passes[] = {{12 * tx, 2, qRgb(0, 0, 0)},
                      {8 * tx, -2, qRgb(0, 0, 0)},
                      {9 * tx, -1, qRgb(128, 128, 128)},
                      {10 * tx, 0, qRgb(255, 255, 100)}};
        // The passes run in array order, so the yellow text lands on top of its shadows.
        for (const Pass &p : passes) {
            surface.setForeColour(p.colour);
            surface.setCurrentPosition(p.x, y + p.dy);
            surface.print(line);
        }
        y += surface.textHeight();
    }
}

} // namespace qor::chart
