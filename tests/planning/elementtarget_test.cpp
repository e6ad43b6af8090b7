// Asteroid and comet targets of the graph over months: the places the graph asks for each
// night against PyEphem (python3-ephem, run at test time), the curve drawn through them, and
// the titles of element records and image-atlas objects.
#include "pyephem.h"
#include "theoryfixture.h"

#include "chart/painter/drawsurface.h"
#include "planning/visibility/elementtarget.h"
#include "planning/visibility/visibilitygraphs.h"
#include "vur/catalogstore.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

using namespace qor::planning;
constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

// Julian days from 2023-12-22 to 2025-05-05. The 182 days drawn from 2024-07-01 lie well inside,
// with room to spare at both ends.
struct Range2024 {
    static constexpr double First = 2460300.5, Last = 2460800.5;
};
class ElementTarget : public qor::test::TheoryFileTest<Range2024> {};

// One question from the graph: the instant it asked for and the place it was given.
struct Call {
    double jd, ra, dec;
};

TEST_F(ElementTarget, AsteroidOverMonthsFollowsItsComputedPlaces)
{
    if (qor::test::pythonWithEphem() == nullptr)
        GTEST_SKIP() << "python3-ephem is not installed";
    // A main-belt orbit (Ceres-like) that moves about 30 degrees over the six months drawn.
    const double a = 2.766, e = 0.0794, i = 10.588, w = 73.27, node = 80.25, m = 188.7, epoch = 2460000.5;
    ElementOrbit orbit;
    // An asteroid is placed from its semi-major axis and its mean anomaly at Epoch; a comet would
    // need perihelion distance and time.
    orbit.isAsteroid = 1;
    orbit.elements.SemiMajorAxis = a;
    orbit.elements.Eccentricity = e;
    orbit.elements.Inclination = i;
    orbit.elements.ArgumentOfPerihelion = w;
    orbit.elements.AscendingNode = node;
    orbit.elements.MeanAnomaly = m;
    orbit.elements.Epoch = epoch;

    QImage image(500, 260, QImage::Format_RGB32);
    // The surface counts 15 units to a pixel in both directions, which is why the curve check
    // below works in units of 15.
    qor::chart::DrawSurface s(image, 15, 15);
    VisibilityGraphInput in;
    in.instant.Year = 2024;
    in.instant.Month = 7;
    in.instant.Day = 1;
    in.instant.Hour = 7;
    in.site.Latitude = 48.85 * Deg;
    in.site.Longitude = -2.35 * Deg; // east of Greenwich
    in.site.TimeZone = 1;
    in.ephemeris = TheoryFileEphemeris(file());
    in.solarSystem = QStringLiteral("0,0,0,0,0,0,0,0,0,0");
    in.options.months = 1; // 182 days
    in.target.Catalogue = 8;
    in.target.Kind = 21;
    in.target.SourceIndex = 1;
    in.target.RightAscension = 0.0f; // the stored place, which must not be used
    in.target.Declination = 0.0f;
    std::vector<Call> calls;
    const std::string theory = file();
    // The lambda stands between the graph and the library and notes each request, failed ones
    // included. It captures by reference, so the orbit, site and list must outlive the drawing.
    in.targetAt = [&](double jd, double &ra, double &dec) {
        const bool ok = ElementPlaceAt(orbit, jd, in.site, theory, ra, dec);
        calls.push_back({jd, ra, dec});
        return ok;
    };
    DrawMonthsVisibilityGraph(s, in);
    ASSERT_EQ(calls.size(), 183u); // one moment for each of the 182 + 1 nights
    for (std::size_t n = 1; n < calls.size(); ++n)
        EXPECT_NEAR(calls[n].jd - calls[n - 1].jd, 1.0, 0.01) << n;

    std::ostringstream script, input;
    // PyEphem counts days from Julian day 2415020.0. Zero pressure turns its refraction off, and
    // its longitude is east positive. The elements go out with the stream's default six digits,
    // which is enough for each of them, 44980.5 included; a longer value would be rounded.
    script << "import ephem, sys\n"
              "b = ephem.EllipticalBody()\n"
              "b._a, b._e, b._inc, b._om, b._Om, b._M = "
           << a << ", " << e << ", " << i << ", " << w << ", " << node << ", " << m
           << "\n"
              "b._epoch_M = "
           << epoch - 2415020.0
           << "\n"
              "b._epoch = '2000/1/1.5'\n"
              "o = ephem.Observer(); o.lat = '48.85'; o.lon = '2.35'; o.elevation = 0; o.pressure = 0\n"
              "for line in sys.stdin:\n"
              "    o.date = float(line) - 2415020.0\n"
              "    b.compute(o)\n"
              "    print('%.12f %.12f %.12f' % (float(b.a_ra), float(b.a_dec), float(b.alt)))\n";
    // Fifteen digits leave eight decimals of a day, about a millisecond. The default six would
    // lose the date itself.
    input.precision(15);
    for (const Call &c : calls)
        input << c.jd << '\n';
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script.str(), input.str(), ok));
    ASSERT_TRUE(ok);
    // The plot is 7425 units wide and 3900 high. One night is 7425 / 182 = 40.8 units, or 2.7
    // pixels; altitude 0 falls at 90 x 3900 / 180 / 15 = pixel 130.
    const float W = 500 * 15 - 75, H = 260 * 15;
    const QRgb curve = qRgb(255, 100, 100);
    double travelled = 0;
    int onCurve = 0;
    for (std::size_t n = 0; n < calls.size(); ++n) {
        double ra = 0, dec = 0, alt = 0;
        ASSERT_TRUE(out >> ra >> dec >> alt);
        // 2": PyEphem's truncated Earth theory is good to about 1".
        EXPECT_LT(vur::AngularDistance(calls[n].ra, calls[n].dec, ra, dec) / Deg * 3600, 2.0) << "night " << n;
        if (n > 0)
            travelled += vur::AngularDistance(calls[n].ra, calls[n].dec, calls[n - 1].ra, calls[n - 1].dec);
        // The curve passes through the night's point (one pixel is 0.7 degree of altitude).
        const int px = int(std::lround(W / 182 * double(n) / 15)), py = int(std::lround((90 - alt / Deg) * H / 180 / 15));
        bool found = false;
        // A pixel either way allows for the rounding of the line's end points. The valid() test
        // keeps the search inside the image for the first and last nights.
        for (int dx = -1; dx <= 1 && !found; ++dx)
            for (int dy = -1; dy <= 1 && !found; ++dy)
                found = image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == curve;
        onCurve += found ? 1 : 0;
        EXPECT_TRUE(found) << "night " << n << " altitude " << alt / Deg;
    }
    // Shows that the target really moved; on a nearly fixed object a graph that used one place for
    // all nights could pass.
    EXPECT_GT(travelled / Deg, 10.0);
    EXPECT_EQ(onCurve, int(calls.size()));
}

TEST(ElementTargetTitles, RecordsAndAtlasObjects)
{
    EXPECT_EQ(ElementRecordTitle(1, QStringLiteral("Cérès")), QStringLiteral("(1) Cérès"));
    EXPECT_EQ(ElementRecordTitle(0, QStringLiteral("C/2020 F3 (NEOWISE)")), QStringLiteral("C/2020 F3 (NEOWISE)"));
    // A positive number is put in brackets even with an empty name, so the space after it stays.
    // Numbers 0 and -1 add nothing.
    EXPECT_EQ(ElementRecordTitle(433, QString()), QStringLiteral("(433) "));
    EXPECT_EQ(ElementRecordTitle(-1, QString()), QString());

    QTemporaryDir dir;
    {
        // The inner block destroys the QFile, which closes it and writes out its buffer before the
        // library reads the folder.
        QFile f(QDir(dir.path()).filePath(QStringLiteral("vur.bti")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first two fields are right ascension and declination in degrees. The literal is
        // split after \xe9 because the b that follows would otherwise be read as another
        // hexadecimal digit.
        f.write("10.6848|41.2690|8|1780|700|35|31|3.4|N224|M31|NGC224|Androm. gal.|ATL00031\n"
                "85.2500|-2.4583|13|60|45|-1|0||I434||B33|Tete cheval|\n"
                "90.0000|10.0000|13|60|45|-1|0||X1|||N\xe9" "buleuse|\n");
    }
    vur::catalog::libraryStore().setFolder(dir.path().toStdString());
    // The places are moved on purpose: 20" from the record still finds M31, 2 arcminutes away
    // finds nothing. The other rows show B33 chosen over I434, and the name used where the record
    // has just X1.
    struct Row {
        double ra, dec;
        QString title;
    } rows[] = {{10.6848, 41.2690 + 20.0 / 3600, QStringLiteral("M31")},
                {85.25, -2.4583, QStringLiteral("B33")},
                {90.0, 10.0, QStringLiteral("Nébuleuse")},
                {10.6848, 41.2690 + 2.0 / 60, QString()}};
    for (const Row &r : rows)
        EXPECT_EQ(AtlasObjectTitle(float(r.ra * Deg), float(r.dec * Deg), 0), r.title) << r.ra << ' ' << r.dec;
}

} // namespace
