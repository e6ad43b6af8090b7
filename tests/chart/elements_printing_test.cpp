// Asteroids and comets on the printed chart: symbols at the printed places of a small table,
// colours on paper, queued labels, trajectories, and a real PDF page.
#include "chart/elements/acprinting.h"
#include "chart/elements/actrajectory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>

#include <cmath>

namespace {

using namespace qor::chart;
using qor::core::OrbitalElementRecord;
using qor::core::OrbitalElementTable;

// A white page of 600 x 600 pixels at 96 dots per inch: 15 twips a pixel.
struct Paper {
    QImage image{600, 600, QImage::Format_RGB32};
    QPainter painter;
    ChartView view;
    ChartColourTable colours = defaultChartColours();
    struct Label {
        float x, y;
        int dx, dy;
        QString text;
        QRgb colour;
    };
    std::vector<Label> labels;
    std::unique_ptr<PrintPage> page;
    Paper()
    {
        image.setDotsPerMeterX(3780); // 96 dots per inch
        image.setDotsPerMeterY(3780);
        image.fill(0xFFFFFFFFu);
        painter.begin(&image);
        view.AspectX = view.AspectY = 1.0f;
        view.LargerField = 0.5f;
        page = std::make_unique<PrintPage>(PrintPage{painter, PrintPage::unitsPerTwipOf(image), {}, 15.0F, 15.0F,
                                                     false, false, false, colours, {}});
        page->projection = {3000.0, 4500.0, 4500.0}; // page centre at pixel (300, 300), 200 px per unit
        page->queueLabel = [this](float x, float y, int dx, int dy, const QString &t, QRgb c) {
            labels.push_back({x, y, dx, dy, t, c});
        };
    }
    void finish() { painter.end(); }
    // Pixels that are not white inside a square of half size r (pixels) about a page point (twips).
    int marked(double xTwips, double yTwips, int r, QRgb colour = 0) const
    {
        const int cx = int(std::lround(xTwips / 15.0)), cy = int(std::lround(yTwips / 15.0));
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                    continue;
                const QRgb p = image.pixel(x, y) | 0xFF000000u;
                n += colour ? p == (colour | 0xFF000000u) : p != 0xFFFFFFFFu;
            }
        return n;
    }
    int nonWhite() const { return marked(4500, 4500, 400); }
};

OrbitalElementRecord shown(bool asteroid, float x, float y, const char *name, int number = 0)
{
    OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.ShowPosition = 1;
    r.X = x;
    r.Y = y;
    r.Number = number;
    r.Name = QString::fromLatin1(name);
    return r;
}

TEST(ACPrinting, SymbolsAtTheirPrintedPlacesWithLabels)
{
    Paper p;
    OrbitalElementTable table;
    table.append(shown(true, 0.5F, 0.25F, "Ceres"));
    table.append(shown(false, -0.5F, -0.5F, "", 29)); // no name: the number labels it
    table.append(shown(true, 1.2F, 0.0F, "Loin"));     // off the chart's aspect: nothing
    table.append(shown(true, -1.0F, 0.5F, ""));        // on the edge, no name nor number: no label
    ACDrawSettings s;
    s.cometTail = true; // never on paper
    PrintAsteroidsAndComets(*p.page, p.view, table, s);
    p.finish();
    // Printed places: X = 3000 x + 4500, Y = 4500 - 3000 y (twips).
    EXPECT_GT(p.marked(6000, 3750, 7), 20);
    EXPECT_GT(p.marked(3000, 6000, 7), 20);
    EXPECT_GT(p.marked(1500, 3000, 7), 20);
    EXPECT_EQ(p.marked(8100, 4500, 7), 0);
    // Nothing but the three symbols: each fits in its 6-pixel ring (no tail, no XOR trace).
    EXPECT_EQ(p.nonWhite(), p.marked(6000, 3750, 7) + p.marked(3000, 6000, 7) + p.marked(1500, 3000, 7));
    // Black and white: every mark is black or grey.
    for (int y = 0; y < p.image.height(); ++y)
        for (int x = 0; x < p.image.width(); ++x) {
            const QColor c(p.image.pixel(x, y));
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
        }
    ASSERT_EQ(p.labels.size(), 2u);
    EXPECT_EQ(p.labels[0].text, QStringLiteral("Ceres"));
    EXPECT_FLOAT_EQ(p.labels[0].x, 6000.0F);
    EXPECT_FLOAT_EQ(p.labels[0].y, 3750.0F);
    EXPECT_EQ(p.labels[0].dx, 9);
    EXPECT_EQ(p.labels[0].dy, -6); // -5.5 to the even number
    EXPECT_EQ(p.labels[0].colour, 0xFF000000u);
    EXPECT_EQ(p.labels[1].text, QStringLiteral("29"));
}

TEST(ACPrinting, ColourPrintingUsesRingsAndLabelColours)
{
    struct Case {
        const char *name;
        bool colour;
        QRgb asteroidRing, cometRing, asteroidLabel;
    };
    const ChartColourTable &c = defaultChartColours();
    for (const Case &k : {Case{"black", false, 0xFF000000u, 0xFF000000u, 0xFF000000u},
                          Case{"colour", true, 0xFF008000u, 0xFF800000u, c[27] | 0xFF000000u}}) {
        SCOPED_TRACE(k.name);
        Paper p;
        p.page->colourPrinting = k.colour;
        OrbitalElementTable table;
        table.append(shown(true, 0.0F, 0.0F, "A"));
        table.append(shown(false, 0.5F, 0.0F, "C"));
        ACDrawSettings s;
        PrintAsteroidsAndComets(*p.page, p.view, table, s);
        p.finish();
        EXPECT_GT(p.marked(4500, 4500, 7, k.asteroidRing), 8);
        EXPECT_GT(p.marked(6000, 4500, 7, k.cometRing), 8);
        ASSERT_EQ(p.labels.size(), 2u);
        EXPECT_EQ(p.labels[0].colour, k.asteroidLabel);
    }
}

TEST(ACPrinting, SwitchesAndTrajectoryLeavesThePointTableAlone)
{
    Paper p;
    p.view.CentreRA = 0.0f;
    p.view.LargerField = 6.0f;
    p.page->projection = {150.0, 4500.0, 4500.0};
    OrbitalElementTable table;
    OrbitalElementRecord r = shown(true, 0.0F, 0.0F, "Chemin");
    r.ShowPosition = 1;
    r.ShowTrajectory = 1;
    r.Elements.SemiMajorAxis = 2.7;
    r.Elements.Eccentricity = 0.1;
    r.Elements.Inclination = 10;
    r.Elements.Epoch = 2460000.5;
    r.TrajectoryFrom = 2460000.5;
    r.TrajectoryTo = 2460000.5 + 60;
    r.TrajectorySteps = 10;
    r.TrajectoryStepUnit = 3;
    table.append(r);
    ACDrawSettings s;
    s.topocentric = 0;
    s.positions = false; // Solsys_ac 0: no position symbol nor label, the trajectory stays
    s.labelDates = false;
    // The screen's table of picked points from an earlier drawing is not touched by printing.
    ACTrajectoryPointTable screen;
    screen.Count = 3;
    PrintAsteroidsAndComets(*p.page, p.view, table, s);
    p.finish();
    EXPECT_EQ(screen.Count, 3);
    EXPECT_TRUE(p.labels.empty());
    // Each sample of the trajectory carries its printed point symbol at its printed place.
    ACTrajectory path;
    ASSERT_TRUE(SampleACTrajectory(r, s, p.view, path));
    ASSERT_EQ(path.Samples.size(), 6u);
    for (const ACTrajectorySample &q : path.Samples) {
        ASSERT_TRUE(q.Visible);
        // The point's outer ring (4 pixels) and inner ring (2 pixels), white inside.
        EXPECT_GT(p.marked(p.page->printedX(q.X), p.page->printedY(q.Y), 5), 20) << q.JulianDay;
        EXPECT_EQ(p.marked(p.page->printedX(q.X), p.page->printedY(q.Y), 0), 0) << q.JulianDay;
    }
    // Without trajectories the shown position alone would print; with Solsys_ac 0 the page stays blank.
    Paper blank;
    s.paths = false;
    PrintAsteroidsAndComets(*blank.page, blank.view, table, s);
    blank.finish();
    EXPECT_EQ(blank.nonWhite(), 0);
}

TEST(ACPrinting, DateLabelsSitHalfASymbolRightAndASymbolUp)
{
    Paper p;
    p.page->colourPrinting = true; // dates in colour entry 29
    p.view.CentreRA = 0.0f;
    p.view.LargerField = 6.0f;
    p.page->projection = {150.0, 4500.0, 4500.0};
    OrbitalElementRecord r = shown(true, 0.0F, 0.0F, "");
    r.ShowPosition = 0;
    r.ShowTrajectory = 1;
    r.Elements.SemiMajorAxis = 2.7;
    r.Elements.Eccentricity = 0.1;
    r.Elements.Inclination = 10;
    r.Elements.Epoch = 2460000.5;
    r.TrajectoryFrom = 2460000.5;
    r.TrajectoryTo = 2460000.5 + 1;
    r.TrajectorySteps = 1;
    r.TrajectoryStepUnit = 3;
    OrbitalElementTable table;
    table.append(r);
    ACDrawSettings s;
    s.topocentric = 0;
    s.labelNames = false;
    s.font.size = 7.0F;
    ACTrajectory path;
    ASSERT_TRUE(SampleACTrajectory(r, s, p.view, path));
    ASSERT_EQ(path.Samples.size(), 1u); // one sample at midnight: a date and no time
    PrintAsteroidsAndComets(*p.page, p.view, table, s);
    const double h = QFontMetricsF(p.painter.font(), &p.image).height();
    p.finish();
    const QRgb olive = p.colours[29] | 0xFF000000u;
    const int x = int(std::lround(p.page->printedX(path.Samples[0].X) / 15.0));
    const int y = int(std::lround(p.page->printedY(path.Samples[0].Y) / 15.0));
    // The date's box starts 5.5 pixels right of the point and 11 pixels above it.
    int inside = 0, outside = 0;
    for (int py = 0; py < p.image.height(); ++py)
        for (int px = 0; px < p.image.width(); ++px)
            if ((p.image.pixel(px, py) | 0xFF000000u) == olive) {
                const bool in = px >= x + 5 && px <= x + 90 && py >= y - 12 && py <= y - 11 + int(std::ceil(h));
                (in ? inside : outside) += 1;
            }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(ACPrinting, PdfPageHoldsTheMarks)
{
    QBuffer empty, full;
    for (QBuffer *b : {&empty, &full}) {
        b->open(QIODevice::WriteOnly);
        QPdfWriter pdf(b);
        pdf.setResolution(1440); // one device unit a twip
        QPainter painter(&pdf);
        ChartView view;
        view.AspectX = view.AspectY = 1.0f;
        const ChartColourTable colours = defaultChartColours();
        PrintPage page{painter, PrintPage::unitsPerTwipOf(pdf), {2000.0, 5000.0, 5000.0}, 15.0F, 15.0F, true, false,
                       true, colours, {}};
        EXPECT_DOUBLE_EQ(page.deviceUnitsPerTwip, 1.0);
        OrbitalElementTable table;
        if (b == &full)
            for (int i = 0; i < 50; ++i)
                table.append(shown(i % 2 == 0, -0.9F + 0.036F * float(i), 0.3F, "P"));
        ACDrawSettings s;
        PrintAsteroidsAndComets(page, view, table, s);
        painter.end();
    }
    EXPECT_TRUE(full.data().startsWith("%PDF-"));
    EXPECT_TRUE(full.data().trimmed().endsWith("%%EOF"));
    EXPECT_GT(full.data().size(), empty.data().size() + 500);
}

} // namespace
