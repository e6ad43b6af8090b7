// The Sun, Moon and planets drawn into a QImage: exclusive-OR symbols with the pixel
// cache, the picture's edge, the true-size limit, the Moon's phase, Saturn's picture at
// twice the disc, natural satellites, the picture angle and the Moon-phase tip.
#include "../vur/pyephem.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

using namespace qor;
using namespace qor::chart;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr QRgb kBackground = 0xFF000000u;

class FixedClock : public core::Clock {
public:
    vur::DateRecord read() const override { return {}; }
};

// A 400 x 400 pixel picture (15 twips a pixel) whose chart centre is its middle; the
// field's half side spans 200 pixels.
struct Fixture {
    core::UiTexts texts = core::UiTexts::fromTsv(QStringLiteral("3\tQor\n"));
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    vur::ChartInstant instant;
    vur::ObserverSite site;
    FixedClock clock;
    Solsys solsys{{params, messages, instant, site, clock, nullptr}};
    SolarSystemDrawer drawer{solsys, messages};
    QImage image{400, 400, QImage::Format_RGB32};
    ChartView view;
    SolarSystemDrawSettings settings;

    explicit Fixture(double field = 30.0 * kPi / 180.0)
    {
        image.fill(kBackground);
        view.CentreRA = 1.0f;
        view.CentreDE = 0.2f;
        setField(field);
        view.Scale = 3000.0f;
        view.ScreenCentreX = view.ScreenCentreY = 3000.0f;
        settings.labelNames = false;
        instant.Date.Year = 2024;
        // Every body far away behind the view, except those a test places.
        SolarSystemPositions &p = solsys.positions();
        for (int i = 0; i < SolarBodyCount; ++i) {
            p.RightAscension[std::size_t(i)] = 1.0 + kPi;
            p.Declination[std::size_t(i)] = -0.2;
        }
    }
    void setField(double field)
    {
        view.FieldWidth = view.FieldHeight = view.LargerField = float(field);
    }
    // Puts a body at a picture pixel (twips = 15 x pixel) by the inverse projection.
    void place(int body, double pixelX, double pixelY, double diameter = 0.0)
    {
        const double x = (pixelX * 15.0 - view.ScreenCentreX) / view.Scale;
        const double y = (view.ScreenCentreY - pixelY * 15.0) / view.Scale;
        const SkyPoint s = ViewProjection(view, vur::SkyRefraction{}).toSky(x, y);
        SolarSystemPositions &p = solsys.positions();
        const double ra = s.first, de = s.second;
        p.RightAscension[std::size_t(body)] = ra;
        p.Declination[std::size_t(body)] = de;
        p.ApparentDiameter[std::size_t(body)] = diameter;
    }
    void draw(std::int16_t remember)
    {
        DrawSurface surface(image, 15.0f, 15.0f);
        const ChartColourTable &colours = defaultChartColours();
        LayerContext ctx{surface, view, ViewProjection(view, vur::SkyRefraction{}), colours, nullptr};
        drawer.DrawSolarSystem(ctx, remember, settings);
    }
    QRgb at(int x, int y) const { return image.pixel(x, y) | 0xFF000000u; }
    int nonBackground() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += at(x, y) != kBackground;
        return n;
    }
};

} // namespace

TEST(SolarSystemDrawing, SymbolsAreDrawnOnceMovedByXorAndRedrawnAfterAReset)
{
    Fixture f;
    f.place(4, 100, 120);
    f.draw(-1);
    EXPECT_EQ(f.at(100, 120), qRgb(128, 0, 0)) << "Jupiter's symbol fill at its place";
    const QImage first = f.image;

    // Same pixel: nothing is drawn again (a second XOR would erase the symbol).
    f.draw(-1);
    EXPECT_EQ(f.image, first);

    // Moved by a few pixels: the old symbol is erased by painting it again.
    f.place(4, 140, 160);
    f.draw(-1);
    EXPECT_EQ(f.at(100, 120), kBackground) << "old place erased";
    EXPECT_EQ(f.at(140, 160), qRgb(128, 0, 0));
    EXPECT_EQ(f.nonBackground(), [] {
        QImage s = SolarSystemSymbol(4);
        int n = 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                n += (s.pixel(x, y) | 0xFF000000u) != kBackground;
        return n;
    }()) << "exactly one symbol left";

    // After a full repaint (picture cleared, cache reset) the next call draws it anew.
    f.image.fill(kBackground);
    f.solsys.ResetPlanetPositionCache();
    f.draw(-1);
    EXPECT_EQ(f.at(140, 160), qRgb(128, 0, 0));

    // Remember 0 (full-screen and snapshot pictures) draws whatever the cache holds.
    QImage other(400, 400, QImage::Format_RGB32);
    other.fill(kBackground);
    std::swap(f.image, other);
    f.draw(0);
    EXPECT_EQ(f.at(140, 160), qRgb(128, 0, 0));
}

TEST(SolarSystemDrawing, ABodyOnThePictureEdgeIsDrawnOnePixelOutsideIsOnlyRemembered)
{
    Fixture f;
    // Picture 400 pixels wide: the chart plane reaches 3000/3000 = 1 at x = 6000 twips.
    // A narrower picture puts its edge inside the chart square.
    f.image = QImage(300, 300, QImage::Format_RGB32);
    f.image.fill(kBackground);
    f.place(5, 299.99, 150);
    f.draw(-1);
    EXPECT_NE(f.at(298, 150), kBackground) << "left half of Saturn's symbol at the edge";

    Fixture g;
    g.image = QImage(300, 300, QImage::Format_RGB32);
    g.image.fill(kBackground);
    g.place(5, 301, 150);
    g.draw(-1);
    EXPECT_EQ(g.nonBackground(), 0);
    EXPECT_EQ(g.solsys.drawCache().PixelX[5], 301) << "its pixel is still remembered";
}

TEST(SolarSystemDrawing, TrueSizeFromTheFieldLimitOn)
{
    const float limit = defaultSolarBodyStyle().DiscFieldLimit[0];
    struct Row {
        const char *name;
        float field;
        QRgb centre;
    } rows[] = {
        {"field equal to the limit: disc", limit, qRgb(255, 255, 100)},
        {"field just above: symbol", std::nextafter(limit, 1.0f), qRgb(255, 255, 0)},
    };
    for (const Row &r : rows) {
        Fixture f(r.field);
        f.place(0, 200, 200, 2.0 * kPi / 180.0);
        f.draw(-1);
        EXPECT_EQ(f.at(200, 200), r.centre) << r.name;
    }
}

TEST(SolarSystemDrawing, MoonPhaseLitSideAndFraction)
{
    // The lit side faces the Sun, whatever the site's hemisphere and the sense of change.
    struct Row {
        const char *name;
        double k;
        int sunX, sunY;   // the Sun's pixel
        QPoint a, b;      // pixels r/4 from the centre, toward and away from the Sun's side
        QRgb atA, atB;
    } rows[] = {
        {"new Moon", 0.0, 390, 200, {210, 200}, {190, 200}, qRgb(0, 0, 255), qRgb(0, 0, 255)},
        {"full Moon", 1.0, 390, 200, {210, 200}, {190, 200}, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"quarter, Sun on the right: lit on the right", 0.5, 390, 200, {210, 200}, {190, 200},
         qRgb(255, 255, 255), qRgb(0, 0, 255)},
        {"quarter, Sun on the left: lit on the left", 0.5, 10, 200, {190, 200}, {210, 200},
         qRgb(255, 255, 255), qRgb(0, 0, 255)},
        {"quarter, Sun above: lit on top", 0.5, 200, 10, {200, 190}, {200, 210}, qRgb(255, 255, 255),
         qRgb(0, 0, 255)},
        {"gibbous: lit beyond the terminator", 0.75, 390, 200, {210, 200}, {190, 200}, qRgb(255, 255, 255),
         qRgb(255, 255, 255)},
        {"crescent: dark inside the terminator", 0.25, 390, 200, {210, 200}, {190, 200}, qRgb(0, 0, 255),
         qRgb(0, 0, 255)},
    };
    for (const Row &r : rows) {
        Fixture f(10.0 * kPi / 180.0);
        // 2 degrees on a 10-degree field of 400 pixels: radius about 40 pixels.
        f.place(9, 200, 200, 2.0 * kPi / 180.0);
        f.place(0, r.sunX, r.sunY);
        f.solsys.positions().Phase[9] = r.k;
        f.draw(-1);
        EXPECT_EQ(f.at(r.a.x(), r.a.y()), r.atA) << r.name;
        EXPECT_EQ(f.at(r.b.x(), r.b.y()), r.atB) << r.name;
    }
    // A thin crescent is lit at the limb toward the Sun only.
    Fixture f(10.0 * kPi / 180.0);
    f.place(9, 200, 200, 2.0 * kPi / 180.0);
    f.place(0, 390, 200);
    f.solsys.positions().Phase[9] = 0.25;
    f.draw(-1);
    EXPECT_EQ(f.at(230, 200), qRgb(255, 255, 255));
    EXPECT_EQ(f.at(215, 200), qRgb(0, 0, 255));
}

// The Moon's lit side on the chart faces the Sun at a southern and a northern site, on
// charts mirrored either way: the topocentric Sun and Moon of PyEphem and the position
// angle of the Sun seen from the Moon by ERFA's eraPas (python3-erfa), both at test time.
// An unmirrored chart has the north up and the east on the left at its centre; the
// left-right mirror puts the east on the right, the top-bottom one the north down. The
// direction of the lit pixels' centroid from the disc's centre is compared.
TEST(SolarSystemDrawing, MoonLitSideFacesTheSunAtEverySiteAndInMirroredCharts)
{
    const char *python = test::pythonWithEphem();
    if (!python || std::system((std::string(python) + " -c 'import erfa' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-ephem or python3-erfa is not installed";
    const std::string script = R"(import ephem, erfa, sys
sites = []
for lat, lon in (('-33.8688', '151.2093'), ('48.8566', '2.3522')):
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = lat, lon, 0, 0
    sites.append(o)
sun, moon = ephem.Sun(), ephem.Moon()
for line in sys.stdin:
    out = []
    for o in sites:
        o.date = ephem.Date(float(line) - 2415020.0)
        sun.compute(o)
        moon.compute(o)
        m = [float(moon.ra), float(moon.dec), float(sun.ra), float(sun.dec)]
        out += [repr(v) for v in m] + [repr(float(moon.moon_phase)), repr(float(erfa.pas(*m)))]
    print(' '.join(out))
)";
    // One lunation from 2024-01-12, every 1.9 days.
    std::vector<double> dates;
    bool ok = false;
    std::istringstream lines = test::runPyEphemOverDates(script, 2460321.5, 2460351.0, 1.9, dates, ok);
    ASSERT_TRUE(ok);
    int compared = 0;
    for (double jd : dates)
        for (const char *site : {"Sydney", "Paris"}) {
            double moonRa = 0, moonDe = 0, sunRa = 0, sunDe = 0, k = 0, chi = 0;
            lines >> moonRa >> moonDe >> sunRa >> sunDe >> k >> chi;
            ASSERT_TRUE(lines) << "PyEphem's answer at JD " << jd;
            if (k < 0.1 || k > 0.9)
                continue; // a near-new or near-full Moon has no side to speak of
            for (std::int16_t mirror : {0, 1, 2, 3}) {
                Fixture f(2.0 * kPi / 180.0);
                f.view.CentreRA = float(moonRa);
                f.view.CentreDE = float(moonDe);
                f.view.MirrorBits = mirror;
                SolarSystemPositions &p = f.solsys.positions();
                p.RightAscension[9] = moonRa;
                p.Declination[9] = moonDe;
                p.ApparentDiameter[9] = 0.5 * kPi / 180.0; // radius 50 pixels
                p.Phase[9] = k;
                p.RightAscension[0] = sunRa;
                p.Declination[0] = sunDe;
                f.draw(0);
                const PlanePoint c = ViewProjection(f.view, vur::SkyRefraction{}).toPlane(moonRa, moonDe);
                const double cx = f.view.pictureX(c.x) / 15.0, cy = f.view.pictureY(c.y) / 15.0;
                double sx = 0, sy = 0;
                int lit = 0;
                for (int y = int(cy) - 55; y <= int(cy) + 55; ++y)
                    for (int x = int(cx) - 55; x <= int(cx) + 55; ++x)
                        if (f.at(x, y) == qRgb(255, 255, 255)) {
                            sx += x + 0.5 - cx;
                            sy += y + 0.5 - cy;
                            ++lit;
                        }
                ASSERT_GT(lit, 100) << site << " JD " << jd;
                const double east = (mirror & 1) ? 1.0 : -1.0, north = (mirror & 2) ? 1.0 : -1.0;
                const double expected = std::atan2(north * std::cos(chi), east * std::sin(chi));
                const double got = std::atan2(sy, sx);
                EXPECT_NEAR(std::remainder(got - expected, 2 * kPi) * 180.0 / kPi, 0.0, 3.0)
                    << site << " JD " << jd << " k " << k << " mirror " << mirror << ": lit toward "
                    << got * 180.0 / kPi << " deg on the picture, the Sun's side " << expected * 180.0 / kPi;
                ++compared;
            }
        }
    EXPECT_GT(compared, 40);
}

TEST(SolarSystemDrawing, SaturnsPictureSpansTwiceTheDiscJupitersOnce)
{
    QTemporaryDir dir;
    // A 40 x 40 picture: key colour (0,0) black border, a red planet inside. Qt reads the
    // picture by its content whatever the name says.
    QImage planet(40, 40, QImage::Format_RGB32);
    planet.fill(qRgb(0, 0, 0));
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 39; ++x)
            planet.setPixel(x, y, qRgb(200, 30, 30));
    ASSERT_TRUE(planet.save(dir.filePath(QStringLiteral("saturn.gif")), "PNG"));
    ASSERT_TRUE(planet.save(dir.filePath(QStringLiteral("jupiter.gif")), "PNG"));
    for (int body : {4, 5}) {
        Fixture f(20.0 / 60.0 * kPi / 180.0);
        f.settings.dataFolder = dir.path();
        f.settings.instant.Year = 2300; // no satellites drawn: beyond the library's years, no script
        // 1' of diameter on a 20' field of 400 pixels: r = 10 pixels.
        f.place(body, 200, 200, 1.0 / 60.0 * kPi / 180.0);
        f.draw(-1);
        int left = 400, right = -1;
        for (int x = 0; x < 400; ++x)
            if (f.at(x, 200) == qRgb(200, 30, 30)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        const int expected = body == 5 ? 40 : 20;
        EXPECT_NEAR(right - left + 1, expected, 2) << "body " << body;
    }
}

TEST(SolarSystemDrawing, NaturalSatellitesAreMarkedAndRecordedEachDrawing)
{
    Fixture f(1.0 * kPi / 180.0);
    DrawSurface surface(f.image, 15.0f, 15.0f);
    LayerContext ctx{surface, f.view, ViewProjection(f.view, vur::SkyRefraction{}), defaultChartColours(), nullptr};
    const double ra[4] = {0, 0, 0, 0}, de[4] = {3600, -60, 0, 0};
    f.drawer.DrawNaturalSatellites(ctx, 4, 1.0, 0.2, 4, ra, de, f.settings);
    f.drawer.DrawNaturalSatellites(ctx, 4, 1.0, 0.2, 4, ra, de, f.settings);
    const NaturalSatellitePointTable &t = f.drawer.naturalSatellites();
    ASSERT_EQ(t.count(), 8) << "drawn twice between two computations: both kept";
    EXPECT_NEAR(t.entries[0].Declination, 0.2 + kPi / 180.0, 1e-6) << "3600\" is one degree north";
    EXPECT_EQ(t.entries[2].Name, QStringLiteral("Ganymède"));
    EXPECT_EQ(t.entries[1].DeOffset, -60.0f);
}

TEST(SolarSystemDrawing, PictureAngleFollowsNorthTheTiltAndTheMirror)
{
    struct Row {
        const char *name;
        std::int16_t mirror;
        double expected;
    } rows[] = {
        {"north up", 0, 6.28318530718 - 0.408988821384},
        {"mirrored left-right", 1, 0.408988821384},
    };
    for (const Row &r : rows) {
        Fixture f(1.0 * kPi / 180.0);
        f.view.CentreDE = 0.0f;
        f.view.MirrorBits = r.mirror;
        EXPECT_NEAR(PlanetPictureRotation(f.view), r.expected, 1e-3) << r.name;
    }
}

TEST(SolarSystemDrawing, RotatedPictureTurnsClockwiseAndMirrors)
{
    // 10 x 10 pixels turned about the point (5, 5); a mark in the pixel above the centre.
    QImage src(10, 10, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 0));
    src.setPixel(5, 1, qRgb(255, 0, 0));
    const QImage turned = BlitRotatedPicture(src, false, false, kPi / 2);
    EXPECT_EQ(qAlpha(turned.pixel(0, 0)), 0) << "the key colour is transparent";
    EXPECT_EQ(turned.pixel(8, 5) | 0xFF000000u, qRgb(255, 0, 0)) << "a quarter turn clockwise puts it right";
    const QImage flipped = BlitRotatedPicture(src, false, true, 0.0);
    EXPECT_EQ(flipped.pixel(5, 8) | 0xFF000000u, qRgb(255, 0, 0)) << "mirrored top to bottom";
    EXPECT_EQ(RotatePointAbout(4, 4, QPoint(4, 1), kPi / 2), QPoint(7, 4));
}

TEST(SolarSystemDrawing, MoonPictureNumbersAndTip)
{
    struct Row {
        double k;
        bool south, waxing;
        std::int16_t expected;
    } rows[] = {{0.5, false, true, 5},     {0.5, false, false, 13}, {0.0625, false, true, 2},
                {0.0625, false, false, 16}, {0.9375, false, true, 8}, {0.9375, false, false, 10},
                {0.3, true, true, 15},     {0.01, true, false, 1},  {0.99, false, false, 9}};
    for (const Row &r : rows)
        EXPECT_EQ(MoonPictureIndexFor(r.k, r.south, r.waxing), r.expected) << "k " << r.k << " south " << r.south
                                                                           << " waxing " << r.waxing;

    Fixture f;
    f.solsys.positions().Phase[9] = 0.45;
    f.solsys.positions().MoonAgeDays = 12.22;
    EXPECT_EQ(f.drawer.moonToolTip(f.settings), QStringLiteral("Phase: 45% / Age: 12 jours et 5,3 heures"));
    f.solsys.positions().MoonAgeDays = 1.5;
    EXPECT_EQ(f.drawer.moonToolTip(f.settings), QStringLiteral("Phase: 45% / Age: 1 jour et 12,0 heures"));
}

TEST(SolarSystemDrawing, SatellitesOutsideTheLibraryYearsComeFromTheScript)
{
    struct Row {
        const char *name;
        int body;
        std::int16_t year;
        QString answer;
        int drawn;       // entries added to the table
        double firstDe;  // first satellite's declination offset, arcseconds
    } rows[] = {
        {"Jupiter in 2201: four satellites", 4, 2201,
         QStringLiteral("Io;1.0;0.2010#Europa;1.0;0.2#Ganymede;1.0;0.2#Callisto;1.0;0.2#"), 4,
         0.001 * 180 / kPi * 3600},
        {"a part without three fields keeps its offsets at 0", 4, 2250,
         QStringLiteral("Io;1.0#Europa;1.0;0.2#Ganymede;1.0;0.2#Callisto;1.0;0.2#"), 4, 0.0},
        {"a count that does not match: nothing", 4, 1799, QStringLiteral("Io;1.0;0.2#Europa;1.0;0.2#"), 0, 0.0},
        {"an error line: nothing", 5, 2201, QStringLiteral("Error: no ephem"), 0, 0.0},
        {"Mars outside the library's years: no script, nothing", 3, 1799,
         QStringLiteral("Phobos;1.0;0.2#Deimos;1.0;0.2#"), 0, 0.0},
    };
    for (const Row &r : rows) {
        Fixture f(0.3 * kPi / 180.0); // below Saturn's 22' limit: every planet at true size
        f.instant.Date.Year = r.year;
        f.settings.instant.Year = r.year;
        int calls = 0;
        f.drawer.hooks.naturalSatelliteScript = [&](int body, const QString &) {
            ++calls;
            EXPECT_EQ(body, r.body) << r.name;
            return r.answer;
        };
        f.place(r.body, 200, 200, 40.0 / 3600.0 * kPi / 180.0);
        f.solsys.positions().RightAscension[std::size_t(r.body)] = 1.0;
        f.solsys.positions().Declination[std::size_t(r.body)] = 0.2;
        f.draw(0);
        EXPECT_EQ(f.drawer.naturalSatellites().count(), r.drawn) << r.name;
        EXPECT_EQ(calls, r.body == 3 ? 0 : 1) << r.name;
        if (r.drawn > 0) {
            EXPECT_NEAR(f.drawer.naturalSatellites().entries[0].DeOffset, r.firstDe, 0.01) << r.name;
        }
    }
}

// The satellites the chart draws around Mars, Jupiter, Saturn and Uranus, in the years the
// script used to answer for Jupiter and Saturn (and none for Mars and Uranus), against
// PyEphem run at test time, whose places for 1999-2039 come from the IMCCE's theories.
// PyEphem puts a satellite at its planet's right ascension plus its offset on the sky, so
// its right-ascension difference is our offset times cos delta; its Uranian satellites
// stand 7% too far out (the factor the library's own test fits). Both frames: J2000, and
// the equator and equinox of date (PyEphem gives the same offsets in both, which the
// tolerances cover at these dates; the turn of the offsets is checked against ERFA below).
TEST(SolarSystemDrawing, SatellitesOfTheFourPlanetsAfter2020ComeFromTheLibraryAsPyEphemPlacesThem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Planet {
        int body;
        const char *name;
        std::vector<const char *> moons;
        double scale;
        std::vector<double> tolerance; // arcseconds on the sky
    };
    // PyEphem's tables past 2020 are the IMCCE's theories taken beyond their data:
    // Hyperion drifts by 5", Iapetus by 2.5" (the largest differences over 2021-2039).
    const std::vector<Planet> planets = {
        {3, "Mars", {"Phobos", "Deimos"}, 1.0, {1.0, 1.0}},
        {4, "Jupiter", {"Io", "Europa", "Ganymede", "Callisto"}, 1.0, {1.0, 1.2, 1.5, 1.8}},
        {5,
         "Saturn",
         {"Mimas", "Enceladus", "Tethys", "Dione", "Rhea", "Titan", "Hyperion", "Iapetus"},
         1.0,
         {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 5.5, 2.6}},
        {6, "Uranus", {"Miranda", "Ariel", "Umbriel", "Titania", "Oberon"}, 0.935, {1.0, 1.0, 1.0, 1.0, 1.0}},
    };
    std::ostringstream script;
    script << "import ephem, sys\n"
              "groups = [";
    for (const Planet &p : planets) {
        script << "(ephem." << p.name << "(), [";
        for (const char *m : p.moons)
            script << "ephem." << m << "(), ";
        script << "]), ";
    }
    script << "]\n"
              "for line in sys.stdin:\n"
              "  d = ephem.Date(float(line) - 2415020.0)\n"
              "  out = []\n"
              "  for planet, moons in groups:\n"
              "    planet.compute(d)\n"
              "    out += [repr(float(planet.a_ra)), repr(float(planet.a_dec)), repr(float(planet.g_ra)), "
              "repr(float(planet.g_dec))]\n"
              "    for m in moons:\n"
              "      m.compute(d)\n"
              "      out += [repr(float(m.a_ra)), repr(float(m.a_dec)), repr(float(m.g_ra)), repr(float(m.g_dec))]\n"
              "  print(' '.join(out))\n";
    // 2021-06-01 03:00, 2026-09-10 22:00 and 2033-02-20 12:00 UT.
    const std::vector<vur::DateRecord> dates = {{1, 6, 2021, 3, 0, 0, 0.0}, {10, 9, 2026, 22, 0, 0, 0.0},
                                                {20, 2, 2033, 12, 0, 0, 0.0}};
    std::ostringstream input;
    input.precision(12);
    for (const vur::DateRecord &d : dates)
        input << vur::Date2JulianDay(d) << '\n';
    bool ok = false;
    std::istringstream answer(test::runPyEphem(script.str(), input.str(), ok));
    ASSERT_TRUE(ok);
    constexpr double toArcsec = 180.0 * 3600.0 / kPi;
    for (const vur::DateRecord &date : dates) {
        struct Place {
            double ra[2], de[2]; // J2000 (astrometric), of date (apparent)
        };
        std::vector<std::pair<Place, std::vector<Place>>> read;
        for (const Planet &p : planets) {
            Place planet;
            answer >> planet.ra[0] >> planet.de[0] >> planet.ra[1] >> planet.de[1];
            std::vector<Place> moons(p.moons.size());
            for (Place &m : moons)
                answer >> m.ra[0] >> m.de[0] >> m.ra[1] >> m.de[1];
            read.emplace_back(planet, moons);
        }
        ASSERT_TRUE(answer) << "PyEphem's answer for " << date.Year;
        for (int frame : {0, 1}) {
            for (std::size_t k = 0; k < planets.size(); ++k) {
                const Planet &p = planets[k];
                const Place &planet = read[k].first;
                Fixture f(5.0 / 60.0 * kPi / 180.0); // below Mars' and Uranus' 7' limit
                f.params.set(core::IntKey::Solsys_equinox_date, std::int16_t(frame == 1 ? 1 : 0));
                f.settings.instant = date;
                f.view.CentreRA = float(planet.ra[frame]);
                f.view.CentreDE = float(planet.de[frame]);
                int scriptCalls = 0;
                f.drawer.hooks.naturalSatelliteScript = [&scriptCalls](int, const QString &) {
                    ++scriptCalls;
                    return QString();
                };
                SolarSystemPositions &pos = f.solsys.positions();
                pos.RightAscension[std::size_t(p.body)] = planet.ra[frame];
                pos.Declination[std::size_t(p.body)] = planet.de[frame];
                pos.ApparentDiameter[std::size_t(p.body)] = 10.0 / 3600.0 * kPi / 180.0;
                f.draw(0);
                const char *frameName = frame == 0 ? "J2000" : "of date";
                EXPECT_EQ(scriptCalls, 0) << p.name << " " << date.Year;
                const NaturalSatellitePointTable &t = f.drawer.naturalSatellites();
                ASSERT_EQ(t.count(), int(p.moons.size())) << p.name << " " << date.Year << " " << frameName;
                for (std::size_t m = 0; m < p.moons.size(); ++m) {
                    const Place &moon = read[k].second[m];
                    const double theirs[2] = {
                        std::remainder(moon.ra[frame] - planet.ra[frame], 2 * kPi) * toArcsec * p.scale,
                        (moon.de[frame] - planet.de[frame]) * toArcsec * p.scale};
                    const NaturalSatellitePoint &e = t.entries[m];
                    const double ours[2] = {e.RaOffset * std::cos(planet.de[frame]), e.DeOffset};
                    EXPECT_LT(std::hypot(ours[0] - theirs[0], ours[1] - theirs[1]), p.tolerance[m])
                        << p.moons[m] << " " << date.Year << "-" << date.Month << " " << frameName << ": ours ("
                        << ours[0] << ", " << ours[1] << ")\", PyEphem (" << theirs[0] << ", " << theirs[1] << ")\"";
                }
            }
        }
    }
}

// Offsets turned from J2000 to the equator and equinox of date, against python3-erfa run at
// test time: both places (planet of date taken back, satellite = planet + offsets in J2000)
// through IAU 2006/2000A precession-nutation. In 2150 the frames differ by about 2 degrees,
// so a 600" offset turns by several arcseconds.
TEST(SolarSystemDrawing, SatelliteOffsetsTurnedToTheFrameOfDateAsErfaTurnsThem)
{
    const char *python = test::pythonWithEphem();
    if (!python || std::system((std::string(python) + " -c 'import erfa' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-erfa is not installed";
    const vur::DateRecord date{1, 3, 2150, 0, 0, 0, 0.0};
    const double jd = vur::Date2JulianDay(date);
    const double planetRa = 4.0, planetDe = -0.3;
    double ra[3] = {600.0, -450.0, 30.0}, de[3] = {-200.0, 35.0, 900.0};
    const std::string script = R"(import erfa, math, sys
jd, ra, de = [float(x) for x in sys.stdin.readline().split()]
offsets = [float(x) for x in sys.stdin.readline().split()]
arcsec = math.pi / 180 / 3600
m = erfa.pnm06a(jd, 0.0)
ra0, de0 = erfa.c2s(m.T @ erfa.s2c(ra, de))
out = []
for i in range(0, len(offsets), 2):
    r, d = erfa.c2s(m @ erfa.s2c(ra0 + offsets[i] * arcsec, de0 + offsets[i + 1] * arcsec))
    out += [repr(math.remainder(r - ra, 2 * math.pi) / arcsec), repr((d - de) / arcsec)]
print(' '.join(out))
)";
    std::ostringstream input;
    input.precision(17);
    input << jd << ' ' << planetRa << ' ' << planetDe << '\n';
    for (int i = 0; i < 3; ++i)
        input << ra[i] << ' ' << de[i] << ' ';
    input << '\n';
    bool ok = false;
    std::istringstream answer(test::runPyEphem(script, input.str(), ok));
    ASSERT_TRUE(ok);
    const double raBefore[3] = {ra[0], ra[1], ra[2]}, deBefore[3] = {de[0], de[1], de[2]};
    SatelliteOffsetsToDate(jd, planetRa, planetDe, 3, ra, de);
    for (int i = 0; i < 3; ++i) {
        double eRa = 0, eDe = 0;
        answer >> eRa >> eDe;
        // ERFA's own TT-UT difference is not ours: a few milliarcseconds at most.
        EXPECT_NEAR(ra[i], eRa, 0.02) << "satellite " << i;
        EXPECT_NEAR(de[i], eDe, 0.02) << "satellite " << i;
        EXPECT_GT(std::hypot((ra[i] - raBefore[i]) * std::cos(planetDe), de[i] - deBefore[i]), 1.0)
            << "satellite " << i << ": the frames differ by more than the tolerance";
    }
}
