#pragma once
// Legend blocks: short texts of "legends.txt" in the program folder, grouped in blocks
// separated by lines "#". Each press of the "²" key shows the next block over the top left
// of the chart in large shadowed letters; after the last block one press clears it.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qor::chart {

class DrawSurface;

struct LegendList {
    static constexpr int MaxLines = 100; // the file's lines plus the closing "#"
    QStringList lines;
    std::int16_t position = 0;
    std::int16_t state = 0; // 0 not read, 1 read, -1 unavailable for the rest of the run
};

// Reads the file once; a missing or unreadable file, or one of more than 99 lines, makes the
// list unavailable for the run (no message).
void ReadLegendFile(LegendList &list, const QString &programFolder);

// Moves to the next block and returns its lines (empty: nothing to show, the previous block
// is cleared). The caller repaints the chart and then draws the block with DrawLegendBlock.
QStringList ShowNextLegend(LegendList &list, const QString &programFolder);

// Writes the lines from 40 pixels down at the left: Arial 14 bold, two black shadows, a grey
// one and the light-yellow text.
void DrawLegendBlock(DrawSurface &surface, const QStringList &lines);

} // namespace qor::chart
