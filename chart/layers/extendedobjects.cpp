/*
 * Loads the positions and names of large nebulae and the Magellanic Clouds from a library reached
 * through function objects, and draws their outlines as closed smooth curves, hatched where asked.
 * LoadExtendedObjects fills the table that DrawExtendedObjects walks, and each entry within the
 * bounds goes to ProjectExtendedObject, which asks the library again for the outline on the
 * current chart. The outline buffer and the set of names already reported belong to the drawer and
 * are shared by its calls.
 */
#include "chart/layers/extendedobjects.h"

#include "core/colourhelpers.h"
#include "core/messages.h"

#include <cmath>
#include <cstring>

namespace qor::chart {

namespace {

// UI text 5846, the library's error text and, when the library names it, the file and why
// it could not be read.
void reportLibraryError(const ExtendedObjectSource &source, int error, qor::core::Messages &messages)
{
    const QString detail = source.failureDetail ? source.failureDetail() : QString();
    if (detail.isEmpty())
        messages.MsgRes2(5846, error, -1);
    else
        messages.MsgRes2TextLast(5846, error, detail, -1);
}

struct Row {
    const char *id;
    const char *name;
};

// The first string is the key sent to the library and must keep its spelling; the second is the
// label. The accented names are read as UTF-8, so the source must stay in that encoding.
const Row kRows[37] = {
    {"Rosette", "Nébuleuse de la Rosette"},
    {"Ced214", "Ced214"},
    {"Cone", "Nébuleuse du Cône"},
    {"Carenae", "Nébuleuse de la Carène"},
    {"vdB14", "vdB14"},
    {"vdB15", "vdB15"},
    {"Sh2-205", "Sh2-205"},
    {"Sh2-132", "Sh2-132"},
    {"Sh2-157", "Sh2-157"},
    {"Sh2-155", "Sh2-155"},
    {"vdB140", "vdB140"},
    {"Sh2-129", "Sh2-129"},
    {"Sh2-240", "Sh2-240"},
    {"Sh2-101", "Sh2-101"},
    {"Sh2-115", "Sh2-115"},
    {"Sh2-88", "Sh2-88"},
    {"Barnard Loop", "Boucle de Barnard"},
    {"vdB38", "vdB38"},
    {"Sh2-282", "Sh2-282"},
    {"Gum1", "Gum1"},
    {"LBN1036", "LBN1036"},
    {"Sh2-261", "Sh2-261"},
    {"Sh2-46", "Sh2-46"},
    {"Sh2-64", "Sh2-64"},
    {"Vela", "Vela"},
    {"Gum15", "Gum15"},
    {"Gum23", "Gum23"},
    {"Sh2-1", "Sh2-1"},
    {"vdB107", "vdB107"},
    {"Sh2-9", "Sh2-9"},
    {"Sh2-13", "Sh2-13"},
    {"Sh2-16", "Sh2-16"},
    {"Sh2-3", "Sh2-3"},
    {"Gum39", "Gum39"},
    {"Ced122", "Ced122"},
    {"LMC", "Grand Nuage de Magellan"},
    {"SMC", "Petit Nuage de Magellan"},
};

// The designation as the library takes it: Windows-1252 bytes, blank-padded to 64.
QByteArray paddedName(const QString &name)
{
    // Cutting to 64 characters first keeps the blank count from going negative, as Latin-1 has one
    // byte per character. "Cone" becomes 4 letters and 60 blanks.
    QByteArray bytes = name.left(64).toLatin1();
    bytes.append(QByteArray(64 - bytes.size(), ' '));
    return bytes;
}

} // namespace

// The rows are entered with zero positions before the library is asked, so the names are there
// even without a library or after a failure. The first failure ends the loop, and the entries
// after it keep their zeros. The message depends on dataFolderValid, the return value does not.
bool LoadExtendedObjects(ExtendedObjectTable &table, const ExtendedObjectSource &source,
                         std::int16_t dataFolderValid, qor::core::Messages &messages)
{
    table.entries.clear();
    for (const Row &r : kRows)
        table.entries.push_back({QString::fromUtf8(r.id), QString::fromUtf8(r.name), 0.0f, 0.0f});
    if (!source.getExtendedObject)
        return true;
    // Scratch space that the call requires; only the position is kept from each answer.
    std::vector<double> outline(ExtendedObjectDrawer::OutlineCapacity);
    for (ExtendedObjectEntry &e : table.entries) {
        std::int16_t count = 0;
        float ra = 0, de = 0;
        double lx = 0, ly = 0;
        std::int32_t error = 0;
        const std::int16_t result = source.getExtendedObject(e.Id.toLatin1(), ExtendedObjectDrawer::OutlineCapacity,
                                                             outline.data(), count, ra, de, lx, ly, error);
        e.RightAscension = ra;
        e.Declination = de;
        if (result < 0) {
            e.RightAscension = 0;
            e.Declination = 0;
            if (dataFolderValid == -1)
                reportLibraryError(source, int(error), messages);
            return false;
        }
    }
    return true;
}

// The list is cleared first and filled only at the end, so every failure leaves it empty rather
// than partly filled.
void LoadExtendedObjectNames(ExtendedObjectNameList &list, const ExtendedObjectSource &source,
                             std::int16_t dataFolderValid, qor::core::Messages &messages)
{
    list.Names.clear();
    if (!source.buildExtendedObjectList)
        return;
    char buffer[1024] = {};
    std::int16_t count = 0;
    std::int32_t error = 0;
    if (source.buildExtendedObjectList(1024, count, buffer, error) < 0) {
        if (dataFolderValid == -1)
            reportLibraryError(source, int(error), messages);
        return;
    }
    // The length is bounded by the buffer, so a text that fills all 1024 bytes without a NUL is
    // not read past its end.
    const QString text = QString::fromLatin1(buffer, qsizetype(strnlen(buffer, sizeof buffer)));
    const QStringList names = text.split(u'#');
    // "A#B#C" must come with a count of 3. A trailing separator would add an empty name and fail
    // this test.
    if (names.size() != count) {
        if (dataFolderValid == -1)
            messages.MsgRes(5847, -1);
        return;
    }
    list.Names = names;
}

// Number of straight pieces per curve: the narrower the field, the larger the curves appear and
// the more pieces they need. The limits are 60, 30, 10, 5, 1 and half a degree, so a 20 degree
// field gives 10. They are rounded to float like the argument, so that a field exactly at a limit
// passes its test.
int ExtendedObjectStepCount(float fieldMax)
{
    constexpr double pi = 3.14159265359;
    if (fieldMax >= float(pi / 3))
        return 5;
    if (fieldMax >= float(pi / 6))
        return 7;
    if (fieldMax >= float(pi / 18))
        return 10;
    if (fieldMax >= float(pi / 36))
        return 20;
    if (fieldMax >= float(pi / 180))
        return 30;
    if (fieldMax >= float(pi / 360))
        return 40;
    return 50;
}

// Steps one pixel in x and in y from the curve's middle to one side of the direction from a to b,
// with y growing downwards. For a (0,0), b (100,50), m (50,25) and pixels of 15 twips, the right
// side gives (35,40) and the left (65,10). A zero difference counts as positive, so the step is
// always diagonal.
QPointF SeedCandidate(QPointF a, QPointF b, QPointF m, bool rightSide, double px, double py)
{
    const double sx = b.x() >= a.x() ? 1.0 : -1.0;
    const double sy = b.y() >= a.y() ? 1.0 : -1.0;
    if (rightSide)
        return {m.x() - sy * px, m.y() + sx * py};
    return {m.x() + sy * px, m.y() - sx * py};
}

// Keeps a redraw from repeating a message. The name alone is remembered, so after one error a
// different one for the same object stays silent too. A second value of 0 selects the message with
// a single text.
void ExtendedObjectDrawer::reportOnce(const QString &name, int first, int second, qor::core::Messages &messages)
{
    if (m_reported.contains(name))
        return;
    m_reported.insert(name);
    if (second == 0)
        messages.MsgRes(first, -1);
    else
        messages.MsgRes2(first, second, -1);
}

bool ExtendedObjectDrawer::ProjectExtendedObject(const LayerContext &ctx, const QString &name, QRgb outlineColour,
                                                 QRgb fillColour, QRgb backgroundColour, const QString &label,
                                                 bool mark, const ExtendedObjectOptions &options,
                                                 const ExtendedObjectSource &source, qor::core::Messages &messages)
{
    if (!source.getExtendedObject || !ctx.picture())
        return false; // the printed chart draws its outlines itself
    std::int16_t count = 0;
    float ra = 0, de = 0;
    // Starting values that mean no label position; they hold unless the library sets both.
    double lx = -1000, ly = -1000;
    std::int32_t error = 0;
    const std::int16_t result =
        source.getExtendedObject(paddedName(name), OutlineCapacity, m_outline.data(), count, ra, de, lx, ly, error);
    if (result == 1)
        return false; // wholly outside the chart: nothing to draw
    if (result < 0) {
        reportOnce(name, 5846, int(error), messages);
        return false;
    }
    // Limits the walk below to the buffer's size, whatever count the library reports.
    count = std::int16_t(std::min<int>(count, OutlineCapacity));

    DrawSurface &s = *ctx.picture();
    const ChartView &v = ctx.view;
    const double px = s.twipsPerPixelX(), py = s.twipsPerPixelY();
    const double W = s.width(), H = s.height();
    const int steps = ExtendedObjectStepCount(v.LargerField);
    const bool wide = v.LargerField >= float(3.14159265359 / 3);
    // One mirror exchanges the left and right of a contour, and the seed must then be sought on
    // the other side. Two mirrors amount to a half turn and exchange nothing.
    const bool swapSides = options.mapField == 1 && ((options.symmetryH != 0) != (options.symmetryV != 0));
    const QRgb milkyWay = ctx.colours[39];
    const auto toPicture = [&](double x, double y) { return QPointF(v.pictureX(x), v.pictureY(y)); };

    int pos = 0;
    // The buffer is a run of contours, each a code from -1004 to -1000 followed by x, y pairs; a
    // value of -1000 or less ends the pairs and is read as the next code. A malformed contour ends
    // the drawing with false, but the contours before it stay on the chart.
    while (pos < count) {
        const double code = m_outline[std::size_t(pos)];
        if (!(code >= -1004 && code <= -1000)) {
            reportOnce(name, 5848, 0, messages);
            return false;
        }
        // -1002 hatches the right side of the direction of travel and -1003 the left; the other
        // codes draw the outline only.
        const bool filled = code == -1002 || code == -1003;
        bool rightSide = code == -1002;
        if (swapSides)
            rightSide = !rightSide;
        ++pos;
        std::vector<QPointF> pts;
        while (pos < count && m_outline[std::size_t(pos)] > -1000) {
            // An x without its y would shift all later pairs by one value, so the walk stops here.
            if (pos + 1 >= count || m_outline[std::size_t(pos + 1)] <= -1000) {
                reportOnce(name, 5848, 0, messages);
                return false;
            }
            pts.push_back(toPicture(m_outline[std::size_t(pos)], m_outline[std::size_t(pos + 1)]));
            pos += 2;
        }
        const int n = int(pts.size());
        if (n < 4) {
            reportOnce(name, 5849, 0, messages);
            return false;
        }
        double bestLength = -100000;
        double minX = 1e6, minY = 1e6, maxX = -1e6, maxY = -1e6;
        bool haveSeed = false;
        QPointF seed;
        // Wraps the index at both ends, which closes the contour: with 5 points, -1 gives point 4
        // and 6 gives point 1. The double modulo is needed because % keeps the sign of a negative
        // k.
        const auto at = [&](int k) { return pts[std::size_t(((k % n) + n) % n)]; };
        for (int k = 0; k < n; ++k) {
            // The curve runs from p1 to p2; the outer two points only shape its control points, so
            // that neighbouring curves join smoothly.
            const QPointF p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
            float c1x, c1y, c2x, c2y;
            qor::core::BezierControlPoints(float(p0.x()), float(p0.y()), float(p1.x()), float(p1.y()), float(p2.x()),
                                           float(p2.y()), float(p3.x()), float(p3.y()), c1x, c1y, c2x, c2y, 0.8f);
            QPointF current = p1, mid = p1;
            bool midSet = false;
            for (int i = 1; i <= steps; ++i) {
                const float t = float(i) / float(steps);
                float bx, by;
                qor::core::BezierPoint(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), c1x, c1y, c2x, c2y,
                                       t, bx, by);
                s.line(float(current.x()), float(current.y()), bx, by, outlineColour);
                current = QPointF(bx, by);
                // Takes the first point past the middle: with 5 steps that is i = 3, at t = 0.6.
                // The seed has to start from a point on the drawn curve, since the straight chord
                // may lie well away from it.
                if (!midSet && i > steps / 2.0) {
                    mid = current;
                    midSet = true;
                }
            }
            // Only curves whose middle is on the picture count, so the box measures the visible
            // part of the contour. Wide fields skip all of this, as they are never hatched.
            if (filled && !wide && mid.x() >= 0 && mid.x() <= W && mid.y() >= 0 && mid.y() <= H) {
                minX = std::min(minX, p1.x());
                minY = std::min(minY, p1.y());
                maxX = std::max(maxX, p1.x());
                maxY = std::max(maxY, p1.y());
                const QPointF c = SeedCandidate(p1, p2, mid, rightSide, px, py);
                const double length = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
                // The seed must lie more than 10 pixels inside the picture, and the longest chord
                // wins.
                if (c.x() > 10 * px && c.x() < W - 10 * px && c.y() > 10 * py && c.y() < H - 10 * py &&
                    length > bestLength) {
                    // The pixel must still show the background or the Milky Way colour; on any
                    // other colour the seed could sit on a line or another object. Alpha is forced
                    // on both sides so that only the colours are compared.
                    const QRgb under = s.pixel(s.toPixelX(c.x()), s.toPixelY(c.y())) | 0xFF000000u;
                    if (under == (milkyWay | 0xFF000000u) || under == (backgroundColour | 0xFF000000u)) {
                        seed = c;
                        bestLength = length;
                        haveSeed = true;
                    }
                }
            }
        }
        // The fill stops at the outline colour, so it has to wait until the whole contour is
        // drawn, or it would run out through the gap. Visible parts of 20 pixels or less in either
        // direction stay unhatched.
        if (filled && !wide && haveSeed && maxX - minX > 20 * px && maxY - minY > 20 * py) {
            s.setFillStyle(FillStyle::DiagonalCross);
            s.setFillColour(fillColour);
            s.floodFillBorder(s.toPixelX(seed.x()), s.toPixelY(seed.y()), outlineColour);
            // Back to transparent so that shapes drawn later are not hatched.
            s.setFillStyle(FillStyle::Transparent);
        }
    }

    // Without a label position the outline alone counts as success, and the cross is left out as
    // well.
    if (lx <= -1000 || ly <= -1000)
        return true;
    const QPointF l = toPicture(lx, ly);
    const QRgb c34 = ctx.colours[34];
    if (options.deepskyLabelNames)
        ctx.queueLabel(float(l.x()), float(l.y()), 8, -6, label, c34, 0);
    if (mark) {
        // The cross reaches 4 pixels to each side of the label position, converted to twips so
        // that it keeps its size on screen.
        s.setDrawStyle(DrawStyle::Solid);
        s.line(float(l.x() - 4 * px), float(l.y()), float(l.x() + 4 * px), float(l.y()), c34);
        s.line(float(l.x()), float(l.y() - 4 * py), float(l.x()), float(l.y() + 4 * py), c34);
    }
    return true;
}

// The bounds are inclusive and test the projected position alone, not the extent of the outline.
// The result of each drawing is ignored, so one object that fails does not stop the others.
void ExtendedObjectDrawer::DrawExtendedObjects(const LayerContext &ctx, const ExtendedObjectTable &table,
                                               float minX, float maxX, float minY, float maxY, QRgb outlineColour,
                                               QRgb fillColour, QRgb backgroundColour,
                                               const ExtendedObjectOptions &options,
                                               const ExtendedObjectSource &source, qor::core::Messages &messages)
{
    for (const ExtendedObjectEntry &e : table.entries) {
        const QPointF p = ctx.project(e.RightAscension, e.Declination);
        if (p.x() < minX || p.x() > maxX || p.y() < minY || p.y() > maxY)
            continue;
        ProjectExtendedObject(ctx, e.Id, outlineColour, fillColour, backgroundColour, e.DisplayName, true, options,
                              source, messages);
    }
}

} // namespace qor::chart
