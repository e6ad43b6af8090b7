#include "chart/elements/acprinting.h"

#include "chart/elements/actrajectory.h"
#include "core/fonts.h"

#include <QFontMetricsF>
#include <QPen>

#include <cmath>

namespace qor::chart {

namespace {

constexpr int SymbolSize = 11; // pixels of the screen's solar-system pictures (w and h)
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Green = 0xFF008000u;
constexpr QRgb DarkRed = 0xFF800000u;
constexpr QRgb Orange = 0xFFFF8000u;
constexpr QRgb DarkGrey = 0xFF484848u;

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

void setPenColour(QPainter &p, QRgb c)
{
    QPen pen = p.pen(); // the width the caller left
    pen.setColor(QColor::fromRgb(c));
    pen.setStyle(Qt::SolidLine);
    p.setPen(pen);
}

void circle(PrintPage &page, double x, double y, double r, QRgb outline, const QRgb *fill)
{
    QPainter &p = page.painter;
    setPenColour(p, outline);
    p.setBrush(fill ? QBrush(QColor::fromRgb(*fill)) : QBrush(Qt::NoBrush));
    const double rd = r * page.deviceUnitsPerTwip;
    p.drawEllipse(page.toDevice(x, y), rd, rd);
}

// Text with its top-left corner at (x, y) page twips.
void textAt(PrintPage &page, double x, double y, const QString &text, QRgb colour)
{
    QPainter &p = page.painter;
    setPenColour(p, colour);
    const QFontMetricsF fm(p.font(), p.device());
    const QPointF at = page.toDevice(x, y);
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
}

double textWidth(PrintPage &page, const QString &text)
{
    return QFontMetricsF(page.painter.font(), page.painter.device()).horizontalAdvance(text) / page.deviceUnitsPerTwip;
}

double textHeight(PrintPage &page)
{
    return QFontMetricsF(page.painter.font(), page.painter.device()).height() / page.deviceUnitsPerTwip;
}

QRgb paper(const PrintPage &page, int entry) { return page.colourPrinting ? (page.colours[entry] | Black) : Black; }

void printTrajectory(PrintPage &page, const ChartView &view, const core::OrbitalElementRecord &r,
                     const ACDrawSettings &s, ACInstantCache &instants)
{
    ACTrajectory path;
    if (!SampleACTrajectory(r, s, view, path, &instants))
        return;
    const bool isAsteroid = r.IsAsteroid == 1;
    const QRgb labelColour = paper(page, isAsteroid ? 27 : 28);
    const QRgb lineColour = paper(page, isAsteroid ? 28 : 27);
    const QRgb dateColour = paper(page, 29);
    const double tx = page.screenTwipsPerPixelX, ty = page.screenTwipsPerPixelY;
    constexpr int w = SymbolSize, h = SymbolSize;
    const double dateWidth = s.labelDates ? textWidth(page, QStringLiteral("xx/xx/xxxx")) : 0.0;
    const double dateHeight = s.labelDates ? textHeight(page) : 0.0;
    ACDateLabelRule dateRule(s.dateSteps, path.Step, r.TrajectoryTo, float(dateWidth), float(dateHeight));
    std::vector<QPointF> kept;
    bool previousVisible = false;
    QPointF previous;
    for (const ACTrajectorySample &p : path.Samples) {
        if (!p.Visible) {
            previousVisible = false;
            continue;
        }
        const QPointF at(page.printedX(p.X), page.printedY(p.Y));
        if (previousVisible) {
            setPenColour(page.painter, lineColour);
            page.painter.drawLine(page.toDevice(previous.x(), previous.y()), page.toDevice(at.x(), at.y()));
        }
        previous = at;
        previousVisible = true;
        kept.push_back(at);
        if (s.labelDates && dateRule.take(at, p.JulianDay)) {
            QString dateText, timeText;
            ACDateTexts(p.JulianDay, s.dateFormat, dateText, timeText);
            const double lx = at.x() + w * tx / 2, ly = at.y() - h * ty;
            textAt(page, lx, ly, dateText, dateColour);
            if (!timeText.isEmpty())
                textAt(page, lx, ly + textHeight(page), timeText, dateColour);
        }
        if (s.labelNames && kept.size() == 1) {
            const QString text = ACLabelText(r);
            if (!text.isEmpty()) {
                const double lx = s.labelDates ? at.x() - w * tx - textWidth(page, text) : at.x() + w * tx;
                textAt(page, lx, at.y() - h * ty / 2, text, labelColour);
            }
        }
    }
    for (const QPointF &at : kept)
        PrintSolarSystemSymbol(page, 1, 1, isAsteroid ? 13 : 14, at.x(), at.y());
}

} // namespace

void PrintSolarSystemSymbol(PrintPage &page, int mode, int size, int code, double x, double y)
{
    (void)size; // codes 11 to 14 have one form whatever the size class
    if (mode != 1 || code < 11 || code > 14)
        return;
    QPainter &p = page.painter;
    const double unit = page.screenTwipsPerPixelX; // one screen pixel, in twips, both ways
    const bool asteroid = code == 11 || code == 13;
    const QRgb ring = page.colourPrinting ? (asteroid ? Green : DarkRed) : Black;
    if (code == 11 || code == 12) {
        QFont f = core::ProgramFont(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPointSizeF(page.highResolution ? 9.0 : 7.0);
        p.setFont(f);
        const QString letter = asteroid ? QStringLiteral("a") : QStringLiteral("c");
        textAt(page, x - textWidth(page, letter) / 2, y - textHeight(page) / 2, letter, Black);
        circle(page, x, y, 6 * unit, ring, nullptr);
    } else {
        const QRgb inner = page.colourPrinting ? Orange : (page.maxContrast ? Black : DarkGrey);
        circle(page, x, y, 4 * unit, ring, &White);
        circle(page, x, y, 2 * unit, inner, &White);
    }
}

void PrintAsteroidsAndComets(PrintPage &page, const ChartView &view, const core::OrbitalElementTable &table,
                             const ACDrawSettings &s)
{
    QFont labelFont = core::ProgramFont(s.font.name);
    labelFont.setPointSizeF(s.font.size > 0 ? s.font.size : 7.0);
    labelFont.setBold(s.font.bold);
    labelFont.setItalic(s.font.italic);
    if (s.labelNames)
        page.painter.setFont(labelFont);
    constexpr int w = SymbolSize, h = SymbolSize;
    ACInstantCache instants(view, s); // sample dates shared by every trajectory of the page
    for (std::int32_t i = 1; i <= table.count(); ++i) {
        const core::OrbitalElementRecord &r = table.record(i);
        if (r.ShowPosition == 1 && s.positions && !(std::fabs(r.X) > view.AspectX || std::fabs(r.Y) > view.AspectY)) {
            const double x = page.printedX(r.X), y = page.printedY(r.Y);
            const bool isAsteroid = r.IsAsteroid == 1;
            // The symbol sets its own font: the labels' font comes back afterwards.
            PrintSolarSystemSymbol(page, 1, 1, isAsteroid ? 11 : 12, x, y);
            if (s.labelNames) {
                page.painter.setFont(labelFont);
                const QString text = ACLabelText(r);
                if (!text.isEmpty() && page.queueLabel)
                    page.queueLabel(float(x), float(y), w - 2, -roundHalfEven(h / 2.0), text,
                                    paper(page, isAsteroid ? 27 : 28));
            }
        }
        if (r.ShowTrajectory == 1 && s.paths) {
            if (s.labelNames)
                page.painter.setFont(labelFont);
            printTrajectory(page, view, r, s, instants);
        }
    }
}

} // namespace qor::chart
