/*
 * Draws the Sun, the Moon, the planets and their satellites on the chart from the positions held
 * by Solsys, which must already be computed for the instant shown. DrawSolarSystem projects each
 * body and tries DrawBodyDisc first; when the field is too wide for a true-size disc,
 * DrawBodySymbol paints a small fixed symbol instead. Symbols are painted by exclusive-or, and the
 * draw cache in Solsys remembers where, so that a timer can move one without redrawing the chart.
 * Satellites go from offsets to places to circles, and are recorded for later identification. The
 * free functions supply the Moon's shape, the turned planet pictures and the chart projection.
 */
#include "chart/solarsystem/solsysdrawing.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr QRgb kLit = qRgb(255, 255, 255);
constexpr QRgb kOutline = qRgb(192, 192, 192);

// Fill colours of the symbols, body 0..9.
constexpr std::array<QRgb, SolarBodyCount> kSymbolColours = {
    qRgb(255, 255, 0), qRgb(192, 192, 192), qRgb(0, 128, 0), qRgb(255, 0, 0),   qRgb(128, 0, 0),
    qRgb(255, 0, 255), qRgb(0, 255, 0),     qRgb(0, 0, 255), qRgb(128, 128, 0), qRgb(255, 255, 255)};

// Planet pictures in the data folder, bodies 1..7.
const char *const kPictureFiles[8] = {nullptr,       "mercury.gif", "venus.gif",  "mars.gif",
                                      "jupiter.gif", "saturn.gif",  "uranus.gif", "neptune.gif"};

// Library planet code of the bodies with satellites (Mars 0, Jupiter 1, Saturn 2, Uranus 3).
int satellitePlanetCode(int body) { return body >= vur::Mars && body <= vur::Uranus ? body - vur::Mars : -1; }

// Drawing one of these as a disc books a timed redraw through the hooks, and falling back to its
// symbol cancels it.
bool fastBody(int body) { return body == vur::Moon || body == vur::Mercury || body == vur::Venus; }

// A satellite's place from its planet's (radians) and its offsets (arcseconds). The
// right-ascension offset is added as it comes (not divided by cos dec): the library gives
// differences of right ascension.
SkyPoint satellitePlace(double planetRa, double planetDe, double raOffset, double deOffset)
{
    // Offsets are divided by 3600 to give degrees first: an offset of 3600 moves the place by one
    // degree, about 0.01745 radian.
    return {planetRa + vur::D2R(raOffset / 3600.0), planetDe + vur::D2R(deOffset / 3600.0)};
}

} // namespace

QImage SolarSystemSymbol(int body)
{
    // The centre is pixel (5, 5). The corners stay black because the symbol is painted by
    // exclusive-or, where black leaves the chart unchanged.
    QImage img(11, 11, QImage::Format_RGB32);
    const QRgb fill = kSymbolColours[std::size_t(std::clamp(body, 0, 9))];
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            // Along the middle row, x = 8 is 3 from the centre and takes the fill, x = 9 the grey
            // ring and x = 10 the cyan rim.
            const double d = std::hypot(x - 5, y - 5);
            QRgb c = qRgb(0, 0, 0);
            if (d <= 3.5)
                c = fill;
            else if (d <= 4.5)
                c = qRgb(128, 128, 128);
            else if (d <= 5.5)
                c = qRgb(0, 255, 255);
            img.setPixel(x, y, c);
        }
    return img;
}

void DrawMoonPhase(QPainter &p, double cx, double cy, double r, double k, double litAngle, QRgb dark)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(cx, cy);
    // Qt turns in degrees, clockwise on the screen for positive values, so litAngle is measured
    // from the right towards the bottom.
    p.rotate(litAngle * 180.0 / kPi);
    // In the turned frame the lit limb is on the right (+x): the lit part lies between
    // that limb and the terminator, a half ellipse of semi-axes r |1 - 2k| and r, on the
    // lit side for a crescent (k < 0.5) and beyond the centre for a gibbous Moon.
    const QRectF disc(-r, -r, 2 * r, 2 * r);
    // The whole disc is drawn dark first and the lit part goes on top, so at k = 0 this is all
    // that is seen.
    p.setPen(QPen(QColor::fromRgb(kOutline)));
    p.setBrush(QBrush(QColor::fromRgb(dark)));
    p.drawEllipse(disc);
    k = std::clamp(k, 0.0, 1.0);
    // The sign picks the terminator's side: k = 0.25 gives e = r/2, a crescent, and k = 0.75 gives
    // -r/2, a gibbous Moon.
    const double e = r * (1.0 - 2.0 * k);
    if (k > 0.0) {
        // The path runs from the top down the right limb to the bottom, then back up along the
        // terminator: through the right half for e > 0, through the left for e < 0. At exactly
        // half phase that ellipse has no width, so a straight line closes the shape.
        QPainterPath lit(QPointF(0, -r));
        // Qt's arc angles are in degrees, counter-clockwise on the screen from 3 o'clock.
        lit.arcTo(disc, 90, -180);
        if (e == 0.0)
            lit.lineTo(0, -r);
        else
            lit.arcTo(QRectF(-std::fabs(e), -r, 2 * std::fabs(e), 2 * r), 270, e > 0 ? 180 : -180);
        lit.closeSubpath();
        // The lit part normally has a white edge; at full Moon it would hide the whole grey
        // outline, so the outline colour is used instead.
        p.setPen(QPen(QColor::fromRgb(k >= 1.0 ? kOutline : kLit)));
        p.setBrush(QBrush(QColor::fromRgb(kLit)));
        p.drawPath(lit);
    }
    p.restore();
}

QImage MoonPhasePicture(int index)
{
    index = std::clamp(index, 1, 16);
    // 1..9: lit fraction 0, 1/8 .. 1 on the right; 10..16: 7/8 .. 1/8 on the left.
    const bool right = index <= 9;
    // Pictures 5 and 13 are both half lit, on the right and on the left. This must agree with the
    // numbering of MoonPictureIndexFor.
    const double k = right ? (index - 1) / 8.0 : (17 - index) / 8.0;
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // A radius of 7 about 7.5 keeps the disc inside the 16 pixels, and a half turn moves the light
    // to the left.
    DrawMoonPhase(p, 7.5, 7.5, 7.0, k, right ? 0.0 : kPi, qRgb(64, 64, 64));
    return img;
}

double MoonLitAngle(const LayerProjection &projection, double pixelsPerUnitX, double pixelsPerUnitY, double moonRa,
                    double moonDe, double sunRa, double sunDe, double distance)
{
    const double chi = vur::BrightLimbPositionAngle(moonRa, moonDe, sunRa, sunDe);
    double ra = 0, de = 0;
    // A second point is taken from the Moon towards its bright limb and both are projected, so the
    // chart's rotation and mirroring enter the angle by themselves. The minimum of 1e-5 radian,
    // about 2 arcseconds, keeps the two from coinciding, which would leave no direction to
    // measure.
    vur::PointAtPositionAngle(moonRa, moonDe, chi, std::max(distance, 1e-5), ra, de);
    const PlanePoint centre = projection.toPlane(moonRa, moonDe);
    const PlanePoint limb = projection.toPlane(ra, de);
    // The chart plane's y goes up, the picture's down.
    return std::atan2(-(limb.y - centre.y) * pixelsPerUnitY, (limb.x - centre.x) * pixelsPerUnitX);
}

QPoint RotatePointAbout(int cx, int cy, QPoint point, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = point.x() - cx, y = point.y() - cy;
    // With y going down, a positive angle turns clockwise on the screen: a point 10 to the right
    // of the centre, turned by pi/2, ends up 10 below it. The offset is rounded before the centre
    // is added back.
    return {int(std::lround(c * x - s * y)) + cx, int(std::lround(s * x + c * y)) + cy};
}

QImage BlitRotatedPicture(const QImage &source, bool mirrorH, bool mirrorV, double angle)
{
    if (source.isNull())
        return {};
    QImage src = source.convertToFormat(QImage::Format_ARGB32);
    // The top left pixel gives the background colour. It is read before the loop, which clears
    // that pixel too, and alpha is forced to opaque on both sides so that only the colours are
    // compared.
    const QRgb key = src.pixel(0, 0) | 0xFF000000u;
    for (int y = 0; y < src.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(src.scanLine(y));
        // Each pixel of that colour becomes transparent, inside the planet as well, so a picture's
        // background colour must not occur in its globe.
        for (int x = 0; x < src.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    const int w = src.width(), h = src.height();
    // The result keeps the source's size, so whatever the turn carries past the edges is cut off;
    // pictures need an empty margin.
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Mirror first, then turn about the centre; the painter composes right to left.
    const double cx = std::round(w / 2.0), cy = std::round(h / 2.0);
    QTransform t;
    t.translate(cx, cy);
    t.rotateRadians(angle);
    t.scale(mirrorH ? -1 : 1, mirrorV ? -1 : 1);
    t.translate(-cx, -cy);
    p.setTransform(t);
    p.drawImage(0, 0, src);
    return out;
}

LayerProjection ViewProjection(const ChartView &view, const vur::SkyRefraction &refraction)
{
    // View and refraction are captured by value, so the projection stays valid after the arguments
    // are gone, but does not follow later changes to them.
    return {[view, refraction](double ra, double de) {
                // Refraction alters ra and de in place and must come before the projection; they
                // are the lambda's own copies, so the caller's values are untouched.
                refraction.refract(ra, de);
                double x = 0, y = 0;
                vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField, view.Rotation, view.MirrorBits, x,
                             y);
                return PlanePoint{x, y};
            },
            [view](double x, double y) {
                vur::ChartPointRecord r;
                // X and Y go in with the opposite sign to the one Equa2XY gives, and narrowed to
                // float.
                r.X = float(-x);
                r.Y = float(-y);
                r.CentreRA = view.CentreRA;
                r.CentreDE = view.CentreDE;
                r.Field = view.LargerField;
                r.Rotation = view.Rotation;
                r.Mirror = view.MirrorBits;
                vur::ComputeObjectCoordinates(r);
                return SkyPoint{r.RightAscension, r.Declination};
            }};
}

PlanePoint NorthOfChartCentre(const ChartView &v, double offset)
{
    vur::ChartPointRecord r;
    r.CentreRA = v.CentreRA;
    r.CentreDE = v.CentreDE;
    r.Field = v.LargerField;
    vur::ComputeObjectCoordinates(r);
    PlanePoint p;
    // Rotation and mirroring are passed as 0, so the point is where north lies on an unturned
    // chart; PlanetPictureRotation accounts for both itself.
    vur::Equa2XY(r.RightAscension, double(r.Declination) + offset, v.CentreRA, v.CentreDE, v.LargerField, 0, 0, p.x,
                 p.y);
    return p;
}

double PlanetPictureRotation(const ChartView &v)
{
    // The offset is in radians, about one arcminute of declination.
    const auto [x, y] = NorthOfChartCentre(v, 0.000290888);
    const double dx = v.pictureX(x) - v.ScreenCentreX;
    const double dy = v.pictureY(y) - v.ScreenCentreY;
    // When the two points are nearly level, a quarter turn is taken directly, as the quotient
    // would be huge or divide by zero.
    double a = std::fabs(dy) < 1.0 ? kPi / 2 : std::atan(dx / dy);
    a = a - 0.408988821384 - v.Rotation;
    // Mirror value 3 goes through both steps: a becomes 2 pi - a, then a - 2 pi, which is the same
    // direction as a, since two mirrorings cancel out.
    if (v.MirrorBits == 1 || v.MirrorBits == 3)
        a = kTwoPi - a;
    if (v.MirrorBits == 2 || v.MirrorBits == 3)
        a = -a;
    // The angle is brought into 0 up to 2 pi: -0.5 becomes about 5.78.
    while (a >= kTwoPi)
        a -= kTwoPi;
    while (a < 0)
        a += kTwoPi;
    return a;
}

NaturalSatelliteNames NaturalSatelliteNames::builtIn()
{
    // The lists follow the satellite planet code, Mars first, and within a list the position is
    // the satellite's index in the offset arrays. Reordering a list would put names on the wrong
    // moons.
    NaturalSatelliteNames n;
    n.names[0] = {QStringLiteral("Phobos"), QStringLiteral("Déimos")};
    n.names[1] = {QStringLiteral("Io"), QStringLiteral("Europe"), QStringLiteral("Ganymède"),
                  QStringLiteral("Callisto")};
    n.names[2] = {QStringLiteral("Mimas"), QStringLiteral("Encelade"), QStringLiteral("Téhtys"),
                  QStringLiteral("Dioné"),  QStringLiteral("Rhéa"),     QStringLiteral("Titan"),
                  QStringLiteral("Hypérion"), QStringLiteral("Iapetus")};
    n.names[3] = {QStringLiteral("Miranda"), QStringLiteral("Ariel"), QStringLiteral("Umbriel"),
                  QStringLiteral("Titania"), QStringLiteral("Obéron")};
    return n;
}

SolarSystemDrawer::SolarSystemDrawer(Solsys &solsys, core::Messages &messages)
    : m_solsys(solsys), m_messages(messages)
{
}

const QImage &SolarSystemDrawer::symbol(int body)
{
    // Built at first use and kept. The number is not checked here, so callers must pass a body
    // from 0 to 9.
    QImage &img = m_symbols[std::size_t(body)];
    if (img.isNull())
        img = SolarSystemSymbol(body);
    return img;
}

void SolarSystemDrawer::DrawSolarSystem(LayerContext &c, std::int16_t remember, const SolarSystemDrawSettings &s)
{
    if (!c.picture())
        return; // the printed chart has its own pass
    const SolarSystemPositions &pos = m_solsys.positions();
    PlanetDrawCache &cache = m_solsys.drawCache();
    ChartSurface &surface = c.surface;
    const ChartView &v = c.view;
    if (s.labelNames)
        surface.setFont(s.font.name, s.font.size, s.font.bold, s.font.italic);
    for (int i = 0; i < SolarBodyCount; ++i) {
        const PlanePoint p = c.projection.toPlane(pos.RightAscension[std::size_t(i)], pos.Declination[std::size_t(i)]);
        // Written as a negated test so that a place that is not a number fails it and is skipped
        // too.
        if (!(std::fabs(p.x) <= v.AspectX && std::fabs(p.y) <= v.AspectY))
            continue;
        const float x = v.pictureX(p.x), y = v.pictureY(p.y);
        const int px = int(std::lround(double(x) / surface.twipsPerPixelX()));
        const int py = int(std::lround(double(y) / surface.twipsPerPixelY()));
        // With remember at 0 every body is drawn; otherwise only one that has moved by at least a
        // pixel since it was last recorded, which keeps timer calls cheap and avoids painting an
        // exclusive-or symbol twice in one place.
        if (remember == 0 || px != cache.PixelX[std::size_t(i)] || py != cache.PixelY[std::size_t(i)]) {
            if (x >= 0 && x <= surface.width() && y >= 0 && y <= surface.height()) {
                if (DrawBodyDisc(c, i, x, y, s)) {
                    if (hooks.drawHorizonFrame)
                        hooks.drawHorizonFrame(c);
                } else {
                    DrawBodySymbol(c, i, x, y, remember, s);
                }
            }
            // Only -1 records the pixel; other values draw without touching the cache.
            if (remember == -1) {
                cache.PixelX[std::size_t(i)] = px;
                cache.PixelY[std::size_t(i)] = py;
            }
        }
    }
    // The picture changes a few times a week at most, so its hook is called only for a new number,
    // while the tool tip, whose age keeps growing, is renewed at each pass.
    if (pos.MoonPictureIndex != m_solsys.MoonPhaseImageIndex) {
        m_solsys.MoonPhaseImageIndex = pos.MoonPictureIndex;
        if (hooks.moonPhasePicture)
            hooks.moonPhasePicture(pos.MoonPictureIndex);
    }
    if (hooks.moonPhaseToolTip)
        hooks.moonPhaseToolTip(moonToolTip(s));
}

QString SolarSystemDrawer::moonToolTip(const SolarSystemDrawSettings &s) const
{
    const SolarSystemPositions &pos = m_solsys.positions();
    const double age = pos.MoonAgeDays;
    // An age of 3.75 shows as 3 days and 18.0 hours. The number is formatted with a point, which
    // is then replaced by the chosen separator.
    const int days = int(std::floor(age));
    QString hours = QString::number((age - days) * 24.0, 'f', 1);
    hours.replace(QLatin1Char('.'), s.decimalSeparator);
    // The plural text starts at 2 days, so both 0 and 1 take the singular one.
    return QStringLiteral("Phase: ") + QString::number(std::lround(pos.Phase[vur::Moon] * 100.0))
           + QStringLiteral("% / Age: ") + QString::number(days) + (days > 1 ? ageTexts[1] : ageTexts[0]) + hours
           + ageTexts[2];
}

void SolarSystemDrawer::DrawBodySymbol(LayerContext &c, int body, float x, float y, std::int16_t remember,
                                       const SolarSystemDrawSettings &s)
{
    DrawSurface &surface = *c.picture();
    PlanetDrawCache &cache = m_solsys.drawCache();
    const QImage &img = symbol(body);
    // Half the symbol's size in twips, as x and y give its centre while painting starts at the
    // corner.
    const float hw = img.width() * surface.twipsPerPixelX() / 2.0f;
    const float hh = img.height() * surface.twipsPerPixelY() / 2.0f;
    const std::size_t b = std::size_t(body);
    // Painting the same image again at the same spot by exclusive-or restores what was under it.
    // The erasing therefore needs the exact stored position, and -1000 means there is nothing to
    // erase.
    if (remember == -1 && cache.SymbolX[b] != -1000.0f && (x != cache.SymbolX[b] || y != cache.SymbolY[b]))
        surface.paintImage(img, cache.SymbolX[b] - hw, cache.SymbolY[b] - hh, RasterOp::Xor);
    surface.paintImage(img, x - hw, y - hh, RasterOp::Xor);
    if (s.labelNames && c.labels && c.labels->rows() > 0) {
        const int px = surface.toPixelX(x), py = surface.toPixelY(y);
        // The symbol's own area is marked before a place is sought for the name. Without a label
        // table, or with one of no rows, no name is drawn.
        c.labels->mark(px, py, int(std::lround(img.width() / 2.0)), int(std::lround(img.height() / 2.0)));
        c.labels->placeAndDraw(surface, px, py, img.width() - 2, -int(std::lround(img.height() / 2.0)),
                               m_solsys.positions().BodyName[b], s.labelColour, 0);
    }
    if (remember == -1) {
        cache.SymbolX[b] = x;
        cache.SymbolY[b] = y;
    }
}

bool SolarSystemDrawer::DrawBodyDisc(LayerContext &c, int body, float x, float y, const SolarSystemDrawSettings &s)
{
    const SolarBodyStyle &style = m_solsys.style();
    const SolarSystemPositions &pos = m_solsys.positions();
    const ChartView &v = c.view;
    const std::size_t b = std::size_t(body);
    // With a limit of 20 degrees the Moon is a symbol in a 25 degree field and a disc in a 15
    // degree one. Returning false tells DrawSolarSystem to paint the symbol.
    if (style.DiscFieldLimit[b] < v.FieldWidth) {
        if (fastBody(body) && hooks.cancelFastPlanet)
            hooks.cancelFastPlanet();
        return false;
    }
    DrawSurface &surface = *c.picture();
    // The radius is measured on the chart: a point half a diameter further in declination is
    // projected, and its distance from the centre, in twips, already includes the scale.
    const PlanePoint edge = c.projection.toPlane(pos.RightAscension[b], pos.Declination[b] + pos.ApparentDiameter[b] / 2);
    const double r = std::hypot(double(v.pictureX(edge.x)) - x, double(v.pictureY(edge.y)) - y);
    const double tx = surface.twipsPerPixelX(), ty = surface.twipsPerPixelY();
    QPainter &painter = surface.painter();

    if (body == vur::Moon) {
        const double angle = MoonLitAngle(c.projection, v.Scale / tx, v.Scale / ty, pos.RightAscension[b],
                                          pos.Declination[b], pos.RightAscension[vur::Sun], pos.Declination[vur::Sun],
                                          pos.ApparentDiameter[b] / 2);
        // The painter works in pixels, so the twip values are divided here and below.
        DrawMoonPhase(painter, x / tx, y / ty, r / tx, pos.Phase[b], angle, style.BodyColour[b]);
    } else {
        // Only bodies 1 to 7 have a picture; the test also keeps the Sun's null entry and the
        // numbers past the table's end from being used.
        const QString file = body >= 1 && body <= 7
            ? QDir(s.dataFolder).filePath(QString::fromLatin1(kPictureFiles[body]))
            : QString();
        QImage picture;
        if (!file.isEmpty() && s.planetImages)
            picture = core::ReadRegularImage(file);
        // A plain coloured disc stands in when pictures are turned off, the body has none or the
        // file cannot be read.
        if (picture.isNull()) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(QPen(QColor::fromRgb(kOutline)));
            painter.setBrush(QBrush(QColor::fromRgb(style.BodyColour[b])));
            painter.drawEllipse(QRectF((x - r) / tx, (y - r) / ty, 2 * r / tx, 2 * r / ty));
            painter.restore();
        } else {
            const double angle =
                body == vur::Jupiter || body == vur::Saturn ? PlanetPictureRotation(v) : 0.0;
            const QImage turned = BlitRotatedPicture(picture, s.mirrorH, s.mirrorV, angle);
            // Saturn's picture is drawn 4 r wide instead of 2 r, so its globe comes out at true
            // size when it fills half the picture's width.
            const double h = body == vur::Saturn ? 2 * r : r;
            const QRect target(int(std::lround((x - h) / tx)), int(std::lround((y - h) / ty)),
                               int(std::lround(2 * h / tx)), int(std::lround(2 * h / ty)));
            painter.drawImage(target, turned);
        }
        // Drawn after the planet, so that a satellite in front of the disc stays visible.
        drawSatellitesOf(c, body, s);
    }
    if (fastBody(body) && hooks.scheduleFastPlanet)
        hooks.scheduleFastPlanet(surface.width() / 4.0 >= r ? 30000 : 10000);
    return true;
}

void SolarSystemDrawer::drawSatellitesOf(LayerContext &c, int body, const SolarSystemDrawSettings &s)
{
    std::array<double, 8> ra = {}, de = {};
    // A count of 0 covers both a planet without satellites here and a failed computation.
    const int count = NaturalSatelliteOffsets(body, s.instant, ra, de);
    if (count == 0)
        return;
    const SolarSystemPositions &pos = m_solsys.positions();
    const std::size_t b = std::size_t(body);
    DrawNaturalSatellites(c, body, pos.RightAscension[b], pos.Declination[b], count, ra.data(), de.data(), s);
}

int SolarSystemDrawer::NaturalSatelliteOffsets(int body, const vur::DateRecord &instant, std::array<double, 8> &ra,
                                               std::array<double, 8> &de)
{
    const int code = satellitePlanetCode(body);
    if (code < 0)
        return 0;
    const SolarSystemPositions &pos = m_solsys.positions();
    const std::size_t b = std::size_t(body);
    const int count = vur::SatelliteCount[code];
    // Both arrays are cleared first, so an entry that is not filled in below leaves its satellite
    // at the planet's own place.
    ra.fill(0.0);
    de.fill(0.0);
    if (vur::SatelliteTheoryCovers(instant.Year)) {
        std::int16_t error = 0;
        if (vur::SatellitePositionsIMCCE(instant, std::int16_t(code), ra.data(), de.data(), error) == 1) {
            // The library's offsets are for J2000 and have to be turned when the chart uses the
            // equinox of date.
            if (m_solsys.frameFlag() == 0)
                SatelliteOffsetsToDate(vur::Date2JulianDay(instant), pos.RightAscension[b], pos.Declination[b],
                                       count, ra.data(), de.data());
            return count;
        }
        if (std::find(m_satelliteErrorsShown.begin(), m_satelliteErrorsShown.end(), error)
            == m_satelliteErrorsShown.end()) {
            // Drawn every second: the warning is shown once per run and error.
            m_satelliteErrorsShown.push_back(error);
            m_messages.MsgRes(error, 0);
        }
        // A library failure ends here; the script below is asked only for years the theory does
        // not cover.
        return 0;
    }
    // Outside those years only Jupiter and Saturn have a source, and only if the hook is set.
    if ((body != vur::Jupiter && body != vur::Saturn) || !hooks.naturalSatelliteScript)
        return 0;
    const vur::DateRecord &d = instant;
    // Fields are padded with zeros, as in 2035/03/07 04:05:09, and the seconds are cut rather than
    // rounded, so 59.9 stays 59 and cannot become 60.
    const QString dateText = QStringLiteral("%1/%2/%3 %4:%5:%6")
                                 .arg(d.Year, 4, 10, QLatin1Char('0'))
                                 .arg(d.Month, 2, 10, QLatin1Char('0'))
                                 .arg(d.Day, 2, 10, QLatin1Char('0'))
                                 .arg(d.Hour, 2, 10, QLatin1Char('0'))
                                 .arg(d.Minute, 2, 10, QLatin1Char('0'))
                                 .arg(int(d.Second), 2, 10, QLatin1Char('0'));
    const QStringList parts = hooks.naturalSatelliteScript(body, dateText).split(QLatin1Char('#'));
    // Each satellite's record ends with #, so splitting leaves one extra piece: four moons give
    // five. Any other number rejects the whole answer.
    if (parts.size() - 1 != count)
        return 0;
    for (int i = 0; i < count; ++i) {
        const QStringList f = parts[i].split(QLatin1Char(';'));
        // A record has three fields, of which the first is not read.
        if (f.size() != 3)
            continue;
        // Radians in the chart's frame, turned into offsets in arcseconds.
        ra[std::size_t(i)] = (f[1].trimmed().toDouble() - pos.RightAscension[b]) * 180.0 / kPi * 3600.0;
        de[std::size_t(i)] = (f[2].trimmed().toDouble() - pos.Declination[b]) * 180.0 / kPi * 3600.0;
    }
    return count;
}

bool SolarSystemDrawer::PlaceNaturalSatellite(const vur::DateRecord &instant, NaturalSatellitePoint &point)
{
    std::array<double, 8> ra = {}, de = {};
    const int count = NaturalSatelliteOffsets(point.Planet, instant, ra, de);
    // Planets without satellites give a count of 0 and leave here, so the name lookup below has a
    // valid planet code. The point is unchanged on failure.
    if (point.Moon < 0 || point.Moon >= count)
        return false;
    const SolarSystemPositions &pos = m_solsys.positions();
    const std::size_t m = std::size_t(point.Moon);
    // The planet's place comes from the shared positions, so these must belong to the same instant
    // as the offsets.
    const SkyPoint place = satellitePlace(pos.RightAscension[std::size_t(point.Planet)],
                                          pos.Declination[std::size_t(point.Planet)], ra[m], de[m]);
    point.RightAscension = float(place.first);
    point.Declination = float(place.second);
    point.RaOffset = float(ra[m]);
    point.DeOffset = float(de[m]);
    const std::vector<QString> &names = satelliteNames.names[std::size_t(satellitePlanetCode(point.Planet))];
    point.Name = m < names.size() ? names[m] : QString();
    return true;
}

void SatelliteOffsetsToDate(double julianDay, double planetRa, double planetDe, int count, double *raOffsets,
                            double *deOffsets)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double arcsec = pi / 180.0 / 3600.0;
    double ra0 = 0, de0 = 0;
    // The planet is first taken from the date back to J2000, the frame in which the offsets can be
    // added. Each sum is then brought forward to the date and the planet's place of date
    // subtracted, because precession also turns the direction of north between the two.
    vur::Precession(julianDay, -1, planetRa, planetDe, ra0, de0);
    for (int i = 0; i < count; ++i) {
        double ra = 0, de = 0;
        vur::Precession(julianDay, 1, ra0 + raOffsets[i] * arcsec, de0 + deOffsets[i] * arcsec, ra, de);
        // The remainder handles a pair on either side of 0 h: 0.001 less 6.282 is -6.281, which
        // becomes about +0.0022 radian. Declination has no such jump.
        raOffsets[i] = std::remainder(ra - planetRa, 2.0 * pi) / arcsec;
        deOffsets[i] = (de - planetDe) / arcsec;
    }
}

void SolarSystemDrawer::DrawNaturalSatellites(LayerContext &c, int planet, double ra, double de, int count,
                                              const double *raOffsets, const double *deOffsets,
                                              const SolarSystemDrawSettings &s)
{
    const int code = satellitePlanetCode(planet);
    if (code < 0)
        return;
    ChartSurface &surface = c.surface;
    const ChartView &v = c.view;
    // On paper (DrawNaturalSatellitesOnPrinter) the colours follow the print mode and the
    // satellites are not recorded for the identification.
    QRgb nameColour = s.labelColour, circleColour = s.satelliteColour;
    if (c.paper) {
        const PaperStyle &paper = *c.paper;
        // Colour printing without automatic colours keeps the screen's colours; without colour
        // printing, names and circles share black or light grey depending on the contrast setting.
        if (paper.colourPrinting && paper.autoColour) {
            nameColour = qRgb(72, 72, 72);
            circleColour = qRgb(0, 0, 0);
        } else if (!paper.colourPrinting) {
            nameColour = circleColour = paper.maxContrast ? qRgb(0, 0, 0) : qRgb(192, 192, 192);
        }
    }
    if (s.labelNames) {
        surface.setFont(s.font.name, s.font.size, s.font.bold, s.font.italic);
        surface.setForeColour(nameColour);
    }
    const std::vector<QString> &names = satelliteNames.names[std::size_t(code)];
    const float tx = surface.twipsPerPixelX();
    for (int i = 0; i < count; ++i) {
        const SkyPoint place = satellitePlace(ra, de, raOffsets[i], deOffsets[i]);
        const PlanePoint p = c.projection.toPlane(place.first, place.second);
        const float x = v.pictureX(p.x), y = v.pictureY(p.y);
        // The circle has a fixed radius of 1.5 pixels, whatever the satellite or the field.
        surface.circle(x, y, 1.5f * tx, circleColour);
        const QString name = i < int(names.size()) ? names[std::size_t(i)] : QString();
        // Beyond the table's capacity satellites are still drawn but not recorded. Nothing is
        // removed here, so entries add up from one planet to the next.
        if (!c.paper && m_satellites.count() < NaturalSatellitePointTable::Capacity)
            m_satellites.entries.push_back({float(place.first), float(place.second), float(p.x), float(p.y), name,
                                            float(raOffsets[i]), float(deOffsets[i]), std::int16_t(planet),
                                            std::int16_t(i)});
        if (s.labelNames) {
            // The name starts three pixels to the right of the centre, clear of the circle.
            surface.setCurrentPosition(x + 3 * tx, y);
            surface.print(name);
        }
    }
}

} // namespace qor::chart
