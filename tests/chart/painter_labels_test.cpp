// The label placement engine: candidate order, occupancy, clipping and the queue.
#include "chart/painter/drawsurface.h"
#include "chart/painter/labelengine.h"

#include <gtest/gtest.h>

using namespace qor::chart;

TEST(PainterLabels, EmptyGridTakesFirstCandidateLeftLower)
{
    // The box starts at column 100 - 10 - 30 + 2 = 62 and row 53, so the leader ends at (91, 55).
    LabelEngine e;
    e.init(100, 200);
    const LabelPlacement p = e.place(100, 50, 10, -6, 30, 12);
    EXPECT_EQ(p.candidate, 1);
    EXPECT_EQ(p.left, 100 - 10 - 30 + 2);
    EXPECT_EQ(p.top, 53); // nearest(50 - 6 + 8 + 1)
    EXPECT_EQ(p.leaderFrom, QPoint(98, 50));
    EXPECT_EQ(p.leaderTo, QPoint(p.left + 29, p.top + 2));
    // The chosen box is marked.
    EXPECT_EQ(e.cell(p.top, p.left), 1);
    // The marked box includes both its ends: height 12 covers rows 53 to 65 and width 30 covers
    // columns 62 to 92, which leaves row 66 free. Note the argument order: cell() takes the row
    // first, place() and mark() take x first.
    EXPECT_EQ(e.cell(p.top + 12, p.left + 30), 1);
    EXPECT_EQ(e.cell(p.top + 13, p.left), 0);
}

TEST(PainterLabels, LeastOccupiedCandidateWinsAndTiesKeepTheEarlier)
{
    struct Row {
        const char *name;
        std::vector<QPoint> marks; // (x, y) of one-cell marks
        int expected;
    } rows[] = {
        {"one cell on candidate 1 sends it to 2", {{75, 60}}, 2},
        {"candidates 1 and 2 busy: 3", {{75, 60}, {75, 40}}, 3},
        {"1..4 busy once: 5", {{75, 60}, {75, 40}, {115, 60}, {115, 40}}, 5},
        {"1 busy twice, the others once: 2", {{75, 60}, {75, 60}, {75, 40}, {115, 60}, {115, 40}, {65, 50}, {130, 50}}, 2},
    };
    for (const Row &r : rows) {
        LabelEngine e;
        e.init(100, 200);
        // Repeated marks on a cell must add up. In the last row candidate 1 counts 2 and loses to
        // candidate 2 with 1; if a mark were a mere flag, they would tie and candidate 1 would win
        // as the earlier.
        for (const QPoint &m : r.marks)
            e.mark(m.x(), m.y(), 0, 0);
        EXPECT_EQ(e.place(100, 50, 10, -6, 30, 12).candidate, r.expected) << r.name;
    }
}

TEST(PainterLabels, MarksClipAboveToFirstRowAndBelowToNothing)
{
    LabelEngine e;
    e.init(20, 20);
    e.mark(10, 10, 0, 0);
    EXPECT_EQ(e.occupancy(1, 1, 20, 20), 1) << "half size 0 marks one cell";
    e.init(20, 20);
    e.mark(10, 10, 5, 5);
    EXPECT_EQ(e.occupancy(1, 1, 20, 20), 121) << "half size 5 marks 11 x 11 cells";
    e.init(20, 20);
    // The mark spans rows -32 to -28, all clipped to row 1, where columns 8 to 12 give the five
    // cells.
    e.mark(10, -30, 2, 2);
    EXPECT_EQ(e.occupancy(1, 1, 20, 20), 5) << "wholly above: the first row";
    EXPECT_EQ(e.cell(1, 10), 1);
    e.init(20, 20);
    e.mark(10, 60, 2, 2);
    e.mark(60, 10, 2, 2);
    EXPECT_EQ(e.occupancy(1, 1, 20, 20), 0) << "wholly below or right: nothing";
}

TEST(PainterLabels, AnchorOnBottomRowPlacesBelowTheGrid)
{
    LabelEngine e;
    e.init(100, 100);
    // Rows 90 to 100 are marked in every column, so a box inside the grid near the anchor meets
    // busy cells, while one that starts under row 100 meets none.
    for (int x = 1; x <= 100; ++x)
        e.mark(x, 95, 0, 5); // everything near the bottom is busy
    const LabelPlacement p = e.place(50, 100, 10, -5, 20, 13);
    EXPECT_EQ(p.candidate, 1);
    EXPECT_GT(p.top, 100) << "written below the visible picture";
}

TEST(PainterLabels, QueueKeepsTheFirstThousand)
{
    LabelEngine e;
    e.init(10, 10);
    // Positions are queued in picture units and stored as pixels: entry 3 has x = 3 * 15 / 15 = 3
    // and y = 30 / 15 = 2. Entries 1000 to 1199 find the queue full and are dropped.
    for (int i = 0; i < 1200; ++i)
        e.queue(float(i) * 15, 30, 15, 15, 10, -6, QString::number(i), 0, 0);
    ASSERT_EQ(e.queueCount(), 1000);
    EXPECT_EQ(e.queued().front().text, QStringLiteral("0"));
    EXPECT_EQ(e.queued().back().text, QStringLiteral("999"));
    EXPECT_EQ(e.queued()[3].x, 3);
    EXPECT_EQ(e.queued()[3].y, 2);
    e.init(10, 10);
    EXPECT_EQ(e.queueCount(), 0) << "a new drawing starts from an empty queue";
}

TEST(PainterLabels, QueuedLabelsAreWrittenInOrderWithLeadersOnlyForMinusOne)
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::black);
    LabelEngine e;
    // A fixed measure of 6 pixels per character and 10 in height makes each label 24 x 10,
    // whatever fonts are installed.
    e.setMeasure([](const QString &t) { return QSize(int(t.size()) * 6, 10); });
    {
        DrawSurface s(img, 15, 15);
        e.init(s);
        EXPECT_EQ(e.rows(), 100);
        EXPECT_EQ(e.columns(), 200);
        e.queue(100 * 15, 50 * 15, 15, 15, 10, -5, QStringLiteral("AAAA"), qRgb(0, 255, 0), -1);
        // Same anchor as the first label, whose box is marked by the time this one is placed.
        e.queue(100 * 15, 50 * 15, 15, 15, 10, -5, QStringLiteral("BBBB"), qRgb(255, 0, 0), 1);
        e.drawQueued(s);
    }
    EXPECT_EQ(e.queueCount(), 2) << "the flush leaves the queue";
    // The first label went left-lower with its leader from (98, 50); the second had to move.
    EXPECT_EQ(img.pixel(98, 50) | 0xFF000000u, qRgb(0, 255, 0)) << "leader drawn";
    int red = 0, green = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = img.pixel(x, y) | 0xFF000000u;
            // The loose thresholds also count text pixels blended with the black background.
            red += qRed(c) > 100 && qGreen(c) < 100;
            green += qGreen(c) > 100 && qRed(c) < 100;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
    // No leader for the flag 1: nothing red on the anchor's right-side leader start (102, 48).
    EXPECT_NE(img.pixel(102, 48) | 0xFF000000u, qRgb(255, 0, 0));
}
