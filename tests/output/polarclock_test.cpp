// The polar clock: the list with a recording catalogue, the model, the page geometry and
// heading by hand, then the whole document on the real catalogue read back by poppler
// (pdfinfo, pdftotext, pdftoppm) with Polaris where PyEphem puts it.
#include "core/messages.h"
#include "core/settings/locationlist.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/polarclock/polarclock.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/nighttimes.h"
#include "vur/vur.h"
#include "../vur/pyephem.h"

#include <erfa.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

using namespace qor;
using output::PolarClockCatalogue;
using output::PolarClockStar;

constexpr double Deg = M_PI / 180.0;

// Names and numbers the list may hold; records every look-up.
class FakeCatalogue : public PolarClockCatalogue {
public:
    struct Star {
        std::int32_t sao;
        double ra, de;
        float mag;
    };
    std::map<QByteArray, Star> names;
    std::map<std::int32_t, Star> numbers;
    std::vector<QString> calls;
    std::int16_t failure = 0; // -2: the catalogue cannot be read

    std::int16_t searchName(const QByteArray &name, double &ra, double &de, std::int32_t &sao) override
    {
        calls.push_back(QStringLiteral("name ") + QString::fromLatin1(name));
        if (failure)
            return failure;
        const auto it = names.find(name);
        if (it == names.end())
            return -1;
        ra = it->second.ra;
        de = it->second.de;
        sao = it->second.sao;
        return 0;
    }
    std::int16_t searchNumber(std::int32_t sao, double &ra, double &de) override
    {
        calls.push_back(QStringLiteral("number %1").arg(sao));
        const auto it = numbers.find(sao);
        if (it == numbers.end())
            return -1;
        ra = it->second.ra;
        de = it->second.de;
        return 0;
    }
    float magnitude(std::int32_t sao) override
    {
        for (const auto &n : names)
            if (n.second.sao == sao)
                return n.second.mag;
        const auto it = numbers.find(sao);
        return it == numbers.end() ? 0.0f : it->second.mag;
    }
};

FakeCatalogue polarCatalogue()
{
    FakeCatalogue c;
    c.names["Polaris"] = {308, 37.95 * Deg, 89.26 * Deg, 2.0f};
    c.names["sigma Oct"] = {258857, 317.2 * Deg, -88.96 * Deg, 5.4f};
    c.numbers[2937] = {2937, 263.0 * Deg, 86.6 * Deg, 4.4f};
    c.numbers[1168] = {1168, 250.0 * Deg, 87.0 * Deg, 6.4f};
    return c;
}

struct Boxes {
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
};

TEST(PolarClockList, NamesNumbersCommentsAndHemispheres)
{
    Boxes b;
    FakeCatalogue c = polarCatalogue();
    const QByteArray list = "# Pôle nord\r\n\r\nPolaris\r\n2937\r\n+2937\r\nNo such star\r\n1168\r\nsigma Oct\r\n";
    const output::PolarClockList north = output::ReadPolarClockList(list, 48.0 * Deg, c, b.messages);
    EXPECT_EQ(north.outcome, output::PolarClockListOutcome::Read);
    ASSERT_EQ(north.stars.size(), 4u);
    EXPECT_EQ(north.stars[0].text, QStringLiteral("Polaris"));
    EXPECT_EQ(north.stars[0].sao, 308);
    EXPECT_FLOAT_EQ(north.stars[0].mag, 2.0f);
    EXPECT_EQ(north.stars[1].text, QStringLiteral("2937"));
    EXPECT_EQ(north.stars[1].sao, 2937);
    // "+2937" is the same star, labelled as written.
    EXPECT_EQ(north.stars[2].text, QStringLiteral("+2937"));
    EXPECT_EQ(north.stars[2].sao, 2937);
    EXPECT_EQ(north.stars[3].text, QStringLiteral("1168"));
    // The name look-up first, the number only for a signed integer.
    EXPECT_EQ(c.calls, (std::vector<QString>{QStringLiteral("name Polaris"), QStringLiteral("name 2937"),
                                             QStringLiteral("number 2937"), QStringLiteral("name +2937"),
                                             QStringLiteral("number 2937"), QStringLiteral("name No such star"),
                                             QStringLiteral("name 1168"), QStringLiteral("number 1168"),
                                             QStringLiteral("name sigma Oct")}));
    // One box: the star not found; the southern star is left out silently.
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_EQ(b.sink.boxes()[0].text, b.texts(5674) + QStringLiteral("\r\nNo such star"));
    EXPECT_EQ(b.sink.boxes()[0].icon, core::MessageIcon::Warning);

    b.sink.clear();
    const output::PolarClockList south = output::ReadPolarClockList(list, -30.0 * Deg, c, b.messages);
    ASSERT_EQ(south.stars.size(), 1u);
    EXPECT_EQ(south.stars[0].text, QStringLiteral("sigma Oct"));
}

TEST(PolarClockList, TheLimitTheCatalogueFailureAndAMissingFile)
{
    Boxes b;
    FakeCatalogue c = polarCatalogue();
    QByteArray many;
    for (int i = 0; i < 600; ++i)
        many += "Polaris\n";
    const output::PolarClockList list = output::ReadPolarClockList(many, 1.0, c, b.messages);
    EXPECT_EQ(list.stars.size(), 512u);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_EQ(b.sink.boxes()[0].text, b.texts(6625));
    EXPECT_EQ(b.sink.boxes()[0].icon, core::MessageIcon::Error);

    b.sink.clear();
    c.failure = -2;
    const output::PolarClockList failed =
        output::ReadPolarClockList(QByteArray("# one\n\nPolaris\n"), 1.0, c, b.messages);
    EXPECT_EQ(failed.outcome, output::PolarClockListOutcome::ReadError);
    EXPECT_TRUE(failed.stars.empty());
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_EQ(b.sink.boxes()[0].text, b.texts(5675) + QStringLiteral("\r\n3"));

    b.sink.clear();
    const output::PolarClockList missing =
        output::ReadPolarClockList(QStringLiteral("/no/such/vur.prs"), 1.0, c, b.messages);
    EXPECT_EQ(missing.outcome, output::PolarClockListOutcome::CannotOpen);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_TRUE(b.sink.boxes()[0].text.startsWith(b.texts(6586)));
    EXPECT_TRUE(b.sink.boxes()[0].text.contains(QStringLiteral("/no/such/vur.prs")));
    EXPECT_TRUE(b.sink.boxes()[0].text.endsWith(b.texts(429)));
}

vur::ChartInstant instantAt(int y, int mo, int d, int h, int mi)
{
    vur::ChartInstant i;
    i.Date.Year = std::int16_t(y);
    i.Date.Month = std::int16_t(mo);
    i.Date.Day = std::int16_t(d);
    i.Date.Hour = std::int16_t(h);
    i.Date.Minute = std::int16_t(mi);
    return i;
}

vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = (48 + 50 / 60.0 + 24 / 3600.0) * Deg;
    s.Longitude = -(2 + 23 / 60.0) * Deg;
    s.TimeZone = 2.0;
    return s;
}

std::vector<PolarClockStar> stars(std::initializer_list<std::tuple<const char *, double, double, float>> rows)
{
    std::vector<PolarClockStar> out;
    for (const auto &[text, ra, de, mag] : rows) {
        PolarClockStar s;
        s.text = QString::fromLatin1(text);
        s.ra = ra;
        s.de = de;
        s.mag = mag;
        out.push_back(s);
    }
    return out;
}

TEST(PolarClockModel, FirstHourFieldWeightsAndMirror)
{
    // Sunset at 20:47 local time: the views start at 20:00 local (18:00 UT with +2 h).
    output::PolarClockNight night;
    night.status = 0;
    night.set = (20 + 47 / 60.0) / 24.0 * 2 * M_PI;
    const auto list = stars({{"Polaris", 37.95 * Deg, 89.26 * Deg, 2.0f},
                             {"a", 263.0 * Deg, 86.0 * Deg, 6.0f},
                             {"b", 10.0 * Deg, 88.0 * Deg, 4.0f}});
    const output::PolarClockModel m = output::ComputePolarClock(list, instantAt(2024, 6, 1, 19, 0), paris(), night, 1, 1);
    EXPECT_EQ(m.firstHour, 20);
    vur::DateRecord first;
    vur::JulianDay2Date(m.firstJulianDay, 1, first);
    EXPECT_EQ(first.Day, 1);
    EXPECT_EQ(first.Hour, 18);
    EXPECT_EQ(first.Minute, 0);
    EXPECT_EQ(m.localDate.Day, 1);
    EXPECT_EQ(m.localDate.Hour, 21);
    EXPECT_EQ(m.mirrorBits, 3);
    // R: 1.05 times the polar distance of star "a" (about 4 degrees at the night's date).
    EXPECT_NEAR(m.field / Deg, 1.05 * 4.0, 0.05);
    EXPECT_FLOAT_EQ(m.stars[0].weight, 1.0f);
    EXPECT_FLOAT_EQ(m.stars[1].weight, 0.0f);
    EXPECT_FLOAT_EQ(m.stars[2].weight, 0.5f);
    // The views are an hour apart: each star turns by about 15 degrees of sidereal time.
    const double a0 = std::atan2(m.stars[1].y[0], m.stars[1].x[0]), a1 = std::atan2(m.stars[1].y[1], m.stars[1].x[1]);
    EXPECT_NEAR(std::abs(std::remainder(a1 - a0, 2 * M_PI)) / Deg, 15.04, 0.05);

    // No sunset: the local hour of the chart instant; equal magnitudes weigh 1.
    night.status = 1;
    const output::PolarClockModel polar =
        output::ComputePolarClock(stars({{"a", 1.0, 1.5, 3.0f}, {"b", 2.0, 1.4, 3.0f}}), instantAt(2024, 6, 1, 23, 30),
                                  paris(), night, 0, 1);
    EXPECT_EQ(polar.firstHour, 1);
    EXPECT_EQ(polar.localDate.Day, 2);
    EXPECT_EQ(polar.mirrorBits, 2);
    for (const PolarClockStar &s : polar.stars)
        EXPECT_FLOAT_EQ(s.weight, 1.0f);
}

TEST(PolarClockModel, SouthernSitesTurnAboutTheSouthPole)
{
    vur::ObserverSite site = paris();
    site.Latitude = -33.9 * Deg;
    output::PolarClockNight night;
    const output::PolarClockModel m = output::ComputePolarClock(
        stars({{"sigma Oct", 317.2 * Deg, -88.96 * Deg, 5.4f}, {"chi Oct", 283.7 * Deg, -87.6 * Deg, 5.3f}}),
        instantAt(2024, 6, 1, 12, 0), site, night, 0, 0);
    EXPECT_TRUE(m.southern);
    EXPECT_NEAR(m.field / Deg, 1.05 * 2.4, 0.1);
    // Both stars lie inside the view's cross (0.4 of the view, 0.2 of its width a unit).
    for (const PolarClockStar &s : m.stars)
        for (int k = 0; k < 12; ++k)
            EXPECT_LT(std::hypot(s.x[std::size_t(k)], s.y[std::size_t(k)]), 2.0) << s.text.toStdString();
}

// Every star of every view against ERFA's hour angle at the view's instant (the J2000 place
// carried to the true equator and equinox of the date by the IAU 2006/2000A matrix, the
// Greenwich apparent sidereal time, TT from the leap seconds). Seen facing the pole with the
// eye, zenith up: about the north pole a star stands above the pole at its upper culmination
// and turns counter-clockwise as its hour angle H grows (angle 90 + H from the page's right),
// about the south pole it turns clockwise (90 - H); both symmetries turn the view by 180.
TEST(PolarClockModel, EachViewTurnsByTheHourAngleNorthAndSouth)
{
    struct Row {
        const char *name;
        double latitude, eastLongitude, zone; // degrees, degrees, hours
        std::int16_t alignH, alignV;
        std::vector<PolarClockStar> list;
    };
    const std::vector<PolarClockStar> north = stars({{"Polaris", 37.9546 * Deg, 89.2641 * Deg, 2.0f},
                                                     {"delta UMi", 263.0541 * Deg, 86.5865 * Deg, 4.4f},
                                                     {"lambda UMi", 259.2353 * Deg, 89.0377 * Deg, 6.4f}});
    const std::vector<PolarClockStar> south = stars({{"sigma Oct", 317.1954 * Deg, -88.9565 * Deg, 5.4f},
                                                     {"chi Oct", 283.6963 * Deg, -87.6058 * Deg, 5.3f},
                                                     {"tau Oct", 352.0158 * Deg, -87.4820 * Deg, 5.5f}});
    const Row rows[] = {{"Paris 48 50 N", 48.84, 2.3833, 2, 0, 0, north},
                        {"Sydney 33 52 S", -33.8667, 151.2083, 10, 0, 0, south},
                        {"Sydney 33 52 S, both symmetries", -33.8667, 151.2083, 10, 1, 1, south},
                        {"Quito 0 13 S, southern list", -0.22, -78.5, -5, 0, 0, south}};
    for (const Row &r : rows) {
        vur::ObserverSite site;
        site.Latitude = r.latitude * Deg;
        site.Longitude = -r.eastLongitude * Deg; // west positive
        site.TimeZone = r.zone;
        output::PolarClockNight night;
        night.status = 0;
        night.set = 18.5 / 24.0 * 2 * M_PI;
        const output::PolarClockModel m =
            output::ComputePolarClock(r.list, instantAt(2024, 6, 1, 9, 0), site, night, r.alignH, r.alignV);
        ASSERT_EQ(m.stars.size(), r.list.size()) << r.name;
        ASSERT_EQ(m.firstHour, 18) << r.name;
        for (int k = 0; k < output::kPolarClockViews; ++k) {
            const double ut = m.firstJulianDay + k / 24.0;
            // TT from the UTC of the view (UT1 taken as UTC: under a second of time).
            int y = 0, mo = 0, d = 0, iy = 0;
            double fd = 0, taiUtc = 0;
            ASSERT_EQ(eraJd2cal(ut, 0, &y, &mo, &d, &fd), 0);
            iy = eraDat(y, mo, d, fd, &taiUtc);
            ASSERT_GE(iy, 0);
            const double tt = ut + (taiUtc + 32.184) / 86400.0;
            double rnpb[3][3];
            eraPnm06a(2400000.5, tt - 2400000.5, rnpb);
            const double gast = eraGst06a(2400000.5, ut - 2400000.5, 2400000.5, tt - 2400000.5);
            for (std::size_t i = 0; i < r.list.size(); ++i) {
                double p[3], q[3], ra = 0, de = 0;
                eraS2c(r.list[i].ra, r.list[i].de, p);
                eraRxp(rnpb, p, q);
                eraC2s(q, &ra, &de);
                const double hourAngle = eraAnpm(gast + r.eastLongitude * Deg - ra) / Deg;
                double expected = (r.latitude >= 0 ? 90.0 + hourAngle : 90.0 - hourAngle);
                if (r.alignH == 1 && r.alignV == 1)
                    expected += 180.0;
                const PolarClockStar &s = m.stars[i];
                const double angle = std::atan2(s.y[std::size_t(k)], s.x[std::size_t(k)]) / Deg;
                EXPECT_LT(std::abs(std::remainder(angle - expected, 360.0)), 0.005)
                    << r.name << ", " << s.text.toStdString() << ", view " << k + 1 << " ("
                    << (m.firstHour + k) % 24 << ":00): dot at " << angle << " deg, ERFA's hour angle " << hourAngle
                    << " deg gives " << std::remainder(expected, 360.0) << " deg";
            }
        }
    }
}

TEST(PolarClockPage, GeometryOnA4AndLetter)
{
    struct Row {
        const char *name;
        float w, h, m, cw, ch;
    } rows[] = {{"A4", 595.276f, 841.89f, 29.764f, 252.992f, 231.024f}, {"Letter", 612.0f, 792.0f, 30.6f, 260.1f, 213.0f}};
    for (const Row &r : rows) {
        EXPECT_NEAR(output::PolarClockMargin(r.w), r.m, 0.001) << r.name;
        const output::PolarClockViewBox first = output::PolarClockView(r.w, r.h, 0);
        EXPECT_NEAR(first.width, r.cw, 0.001) << r.name;
        EXPECT_NEAR(first.height, r.ch, 0.001) << r.name;
        EXPECT_NEAR(first.x, r.m, 0.001) << r.name;
        EXPECT_NEAR(first.y, r.h - 2 * r.m - r.ch, 0.001) << r.name;
        const output::PolarClockViewBox last = output::PolarClockView(r.w, r.h, 5);
        EXPECT_NEAR(last.x, r.m + r.m + r.cw, 0.001) << r.name;
        EXPECT_NEAR(last.y, r.h - 2 * r.m - 2 * (r.m + r.ch) - r.ch, 0.01) << r.name;
    }
}

TEST(PolarClockPage, HeadingTexts)
{
    EXPECT_EQ(output::ProgramVersionText(2115), QStringLiteral("2.1.15"));
    EXPECT_EQ(output::ProgramVersionText(215), QStringLiteral("2.1.5"));
    core::ParamStore p;
    core::UiTexts texts;
    auto t = [&texts](int n) { return texts(n); };
    core::LocationList locations;
    core::LocationEntry e;
    e.name = QStringLiteral("Paris");
    e.country = QStringLiteral("France");
    locations.entries.push_back(e);
    output::PolarClockModel m;
    m.localDate.Day = 7;
    m.localDate.Month = 3;
    m.localDate.Year = 2024;
    struct Row {
        int h, v, predefined;
        const char *symmetry, *place;
    } rows[] = {
        {1, 1, 0, "Symétries : horizontale et verticale", "Lieu : -2°23'0\" / +48°50'24,5\""},
        {1, 0, 1, "Symétrie : horizontale", "Lieu : Paris (France)"},
        {0, 1, 2, "Symétrie : verticale", ""},
        {0, 0, -3, "", ""},
    };
    for (const Row &r : rows) {
        p.set(core::IntKey::Thc_polar_align_h, std::int16_t(r.h));
        p.set(core::IntKey::Thc_polar_align_v, std::int16_t(r.v));
        p.set(core::IntKey::Predef_loc, std::int16_t(r.predefined));
        p.set(core::IntKey::Longitude_east, 1);
        p.set(core::IntKey::Longitude_d, 2);
        p.set(core::IntKey::Longitude_m, 23);
        p.set(core::DblKey::Longitude_s, 0.0);
        p.set(core::IntKey::Latitude_south, 0);
        p.set(core::IntKey::Latitude_d, 48);
        p.set(core::IntKey::Latitude_m, 50);
        p.set(core::DblKey::Latitude_s, 24.5);
        const output::PolarClockHeading h = output::MakePolarClockHeading(m, p, locations, 2115, t, QLatin1Char(','));
        EXPECT_EQ(h.title, QStringLiteral("Horloge Polaire"));
        EXPECT_EQ(h.version, QStringLiteral("Produit par Qor version 2.1.15"));
        EXPECT_EQ(h.symmetry, QString::fromUtf8(r.symmetry));
        EXPECT_EQ(h.date, QStringLiteral("Date: 7/3/2024"));
        EXPECT_EQ(h.place, QString::fromUtf8(r.place));
    }
}

// The standard output of a poppler command; `ok` false when it failed.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    const bool done = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? p.readAllStandardOutput() : QByteArray();
}


// The dots as drawn: a star of weight w is a disc of radius 4 + 2 w points in its colour with
// a black outline 0.8 point wide, centred on its place (rendered by Poppler at 4 pixels a point,
// both with the pages compressed and not).
TEST(PolarClockDots, RadiusOutlineAndPlaceOnThePage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    output::PolarClockModel model;
    PolarClockStar polaris, red;
    polaris.text = QStringLiteral("Polaris");
    polaris.weight = 1.0f; // radius 6 pt
    red.text = QStringLiteral("1168");
    red.weight = 0.25f; // radius 4.5 pt
    red.x.fill(0.5f);   // a tenth of the view's width to the right of the pole
    model.stars = {polaris, red};
    output::PolarClockHeading heading;
    for (const bool compress : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dots.pdf"));
        output::PolarClockPdfErrors errors;
        ASSERT_TRUE(output::WritePolarClockPdf(model, heading, output::PdfPaper::A4, path, compress, errors));
        constexpr double scale = 4.0;
        const output::PolarClockViewBox box = output::PolarClockView(595.276f, 841.89f, 0);
        // The part of the first view about its centre.
        const int left = int(box.centreX() * scale) - 100, top = int((841.89 - box.centreY()) * scale) - 100;
        bool rendered = false;
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("288"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), QStringLiteral("-x"), QString::number(left), QStringLiteral("-y"), QString::number(top),
             QStringLiteral("-W"), QStringLiteral("320"), QStringLiteral("-H"), QStringLiteral("200"),
             QStringLiteral("-png"), path, dir.filePath(QStringLiteral("p"))},
            &rendered);
        ASSERT_TRUE(rendered);
        const QImage image(dir.filePath(QStringLiteral("p-1.png")));
        ASSERT_EQ(image.size(), QSize(320, 200));
        struct Dot {
            const char *name;
            double x, y, radius; // points
            bool (*inside)(QRgb);
        } const dots[] = {
            {"Polaris", box.centreX(), box.centreY(), 6.0,
             [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80; }},
            {"1168", box.centreX() + 0.1 * box.width, box.centreY(), 4.5,
             [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }},
        };
        for (const Dot &d : dots) {
            const double px = d.x * scale - left, py = (841.89 - d.y) * scale - top;
            // Along the row through the centre: the coloured run inside the outline, then the
            // dark run of the outline on each side.
            const int row = int(py);
            int firstInside = -1, lastInside = -1, firstDark = -1, lastDark = -1;
            for (int x = int(px - 12 * scale); x <= int(px + 12 * scale); ++x) {
                const QRgb p = image.pixel(x, row);
                if (d.inside(p)) {
                    if (firstInside < 0)
                        firstInside = x;
                    lastInside = x;
                }
                if (qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90) {
                    if (firstDark < 0)
                        firstDark = x;
                    lastDark = x;
                }
            }
            SCOPED_TRACE(std::string(d.name) + (compress ? " compressed" : " plain"));
            ASSERT_GE(firstInside, 0) << "no dot";
            ASSERT_GE(firstDark, 0) << "no outline";
            // Inner edge of the outline at radius - 0.4 pt, outer edge at radius + 0.4 pt.
            EXPECT_NEAR((lastInside - firstInside + 1) / scale, 2 * (d.radius - 0.4), 0.75);
            EXPECT_NEAR((lastDark - firstDark + 1) / scale, 2 * (d.radius + 0.4), 0.75);
            EXPECT_NEAR((firstInside + lastInside + 1 + 2 * left) / 2.0 / scale, d.x, 0.3);
        }
    }
}

// Page 1 of `pdf` rendered by pdftoppm at `dpi` into `prefix`-1.png; a null image when
// pdftoppm failed.
QImage renderFirstPage(const QString &pdf, int dpi, const QString &prefix)
{
    bool rendered = false;
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, prefix},
        &rendered);
    return rendered ? QImage(prefix + QStringLiteral("-1.png")) : QImage();
}

// A copy of `path` under QOR_TEST_SCREENSHOTS, when set, as `name` (replacing an older one).
void keepForLooking(const QString &path, const char *name)
{
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS")) {
        const QString copy = QDir(QString::fromLocal8Bit(out)).filePath(QLatin1String(name));
        QFile::remove(copy);
        QFile::copy(path, copy);
    }
}


// The yellow pixels of view `box` on a page rendered at `scale` pixels a point (A4): their
// count and the centre of their pixels (x, y).
int yellowDot(const QImage &image, const output::PolarClockViewBox &box, double scale, double &x, double &y)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int py = int((841.89 - box.y - box.height) * scale); py < int((841.89 - box.y) * scale); ++py)
        for (int px = int(box.x * scale); px < int((box.x + box.width) * scale); ++px) {
            const QRgb p = image.pixel(px, py);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 80) {
                sx += px + 0.5;
                sy += py + 0.5;
                ++n;
            }
        }
    x = n ? sx / n : 0;
    y = n ? sy / n : 0;
    return n;
}

// The polar clock on the real catalogue of the data folder.
class PolarClockDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_data = test::dataDir();
        if (!QFile::exists(QDir(m_data).filePath(QStringLiteral("vur.hip"))))
            GTEST_SKIP() << "no data folder";
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils are not installed";
        vur::catalog::libraryStore().setFolder(m_data.toStdString());
        m_params.set(core::StrKey::Catalog_path, m_data);
        // The list of the documents folder is taken before the data folder's.
        test::writeFile(m_docs.filePath(QStringLiteral("vur.prs")),
                        "# test list\r\nPolaris\r\ndelta UMi\r\n1168\r\n2937\r\n+2937\r\nsigma Oct\r\n");
    }

    output::PolarClockContext context(const QString &path)
    {
        output::PolarClockContext c{m_params, m_boxes.messages, m_instant, m_site, m_locations,
                                    m_docs.path(), m_work.path(), 2115, QLatin1Char(','), m_catalogue};
        c.nightTimes = [this](double jd) {
            output::PolarClockNight n;
            double rise = 0, transit = 0;
            vur::ComputeNightTimes(-1, jd, m_site, (m_data + QStringLiteral("/vur.b98")).toLocal8Bit().constData(),
                                   n.status, rise, transit, n.set);
            return n;
        };
        c.saveFileName = [this, path](const QString &filter, const QString &folder) {
            m_filter = filter;
            m_folder = folder;
            return path;
        };
        c.compress = false;
        return c;
    }

    QString m_data;
    QTemporaryDir m_docs, m_work, m_out;
    core::ParamStore m_params;
    Boxes m_boxes;
    vur::ChartInstant m_instant = instantAt(2024, 6, 1, 19, 0);
    vur::ObserverSite m_site = paris();
    core::LocationList m_locations;
    output::LibraryPolarClockCatalogue m_catalogue;
    QString m_filter, m_folder;
};

TEST_F(PolarClockDocument, TwoPagesOfTextsReadBackByPoppler)
{
    m_params.set(core::IntKey::Thc_polar_align_h, 1);
    m_params.set(core::IntKey::Thc_polar_align_v, 1);
    m_params.set(core::StrKey::Thc_polar_pdf_path, m_out.path());
    const QString path = m_out.filePath(QStringLiteral("horloge.pdf"));
    output::PolarClockContext c = context(path);
    EXPECT_EQ(output::CreatePolarClockPdf(c), path);
    EXPECT_TRUE(m_boxes.sink.boxes().empty()) << m_boxes.sink.boxes()[0].text.toStdString();
    EXPECT_EQ(m_filter, QStringLiteral("Fichiers PDF (*.pdf)"));
    EXPECT_EQ(m_folder, m_out.path());
    EXPECT_EQ(m_params.get(core::StrKey::Thc_polar_pdf_path), m_out.path());

    keepForLooking(path, "polar-clock.pdf");
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595.276 x 841.89 pts (A4)"))) << info.toStdString();

    const QString page1 = QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                 QStringLiteral("1"), QStringLiteral("-raw"), path, QStringLiteral("-")}));
    const QString page2 = QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                 QStringLiteral("2"), QStringLiteral("-raw"), path, QStringLiteral("-")}));
    for (const QString &page : {page1, page2}) {
        for (const char *expected : {"Horloge Polaire", "Produit par Qor version 2.1.15",
                                     "Symétries : horizontale et verticale", "Date: 1/6/2024",
                                     "Lieu : -2°23'0\" / +48°50'24\""})
            EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected << "\n" << page.toStdString();
    }
    // Sunset at Paris on 2 June 2024 is at 21:49 (legal time): the hours run from 21:00.
    int from = 0;
    for (int k = 0; k < 12; ++k) {
        const QString hour = QStringLiteral("%1:00").arg((21 + k) % 24, 2, 10, QLatin1Char('0'));
        const QString &page = k < 6 ? page1 : page2;
        if (k == 6)
            from = 0;
        const int at = page.indexOf(hour, from);
        EXPECT_GE(at, 0) << hour.toStdString();
        from = at;
    }
    // Only the first view of each page carries the labels; "sigma Oct" is left out.
    EXPECT_EQ(page1.count(QStringLiteral("Polaris")), 1);
    EXPECT_EQ(page2.count(QStringLiteral("+2937")), 1);
    EXPECT_FALSE(page1.contains(QStringLiteral("sigma Oct")));

    // Letter paper.
    m_params.set(core::IntKey::Paper_size, 1);
    const QString letter = m_out.filePath(QStringLiteral("letter.pdf"));
    output::PolarClockContext c2 = context(letter);
    c2.compress = true;
    EXPECT_EQ(output::CreatePolarClockPdf(c2), letter);
    EXPECT_TRUE(QString::fromUtf8(run(QStringLiteral("pdfinfo"), {letter})).contains(QStringLiteral("612 x 792 pts (letter)")));
    EXPECT_LT(QFileInfo(letter).size(), QFileInfo(path).size());
}

TEST_F(PolarClockDocument, PolarisStandsAtItsHourAngle)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const QString path = m_out.filePath(QStringLiteral("horloge.pdf"));
    output::PolarClockContext c = context(path);
    ASSERT_EQ(output::CreatePolarClockPdf(c), path);
    // The first view at 200 dpi.
    const QImage image = renderFirstPage(path, 200, m_out.filePath(QStringLiteral("p")));
    ASSERT_FALSE(image.isNull());
    const double scale = 200.0 / 72.0;
    const output::PolarClockViewBox box = output::PolarClockView(595.276f, 841.89f, 0);
    const double cx = box.centreX() * scale, cy = (841.89 - box.centreY()) * scale;
    double sx = 0, sy = 0;
    ASSERT_GT(yellowDot(image, box, scale, sx, sy), 20) << "no yellow dot";
    // Angle of the dot about the pole, counter-clockwise from the right (y up).
    const double angle = std::atan2(-(sy - cy), sx - cx) / Deg;

    // PyEphem's apparent hour angle of Polaris at the first view (21:00 legal, 19:00 UT).
    bool ok = false;
    const std::string out = test::runPyEphem(
        "import ephem, math\n"
        "o = ephem.Observer(); o.lat = '48:50:24'; o.lon = '2:23:00'; o.elevation = 0; o.pressure = 0\n"
        "o.date = '2024/6/1 19:00:00'\n"
        "s = ephem.star('Polaris'); s.compute(o)\n"
        "print(math.degrees(float(o.sidereal_time()) - float(s.g_ra)))\n",
        "", ok);
    ASSERT_TRUE(ok);
    const double hourAngle = std::stod(out);
    // Seen facing the pole with the eye: above it at the upper culmination (hour angle 0),
    // then turning counter-clockwise as the hour angle grows.
    const double expected = 90.0 + hourAngle;
    std::printf("Polaris' dot %.2f deg from PyEphem's hour angle\n", std::remainder(angle - expected, 360.0));
    EXPECT_LT(std::abs(std::remainder(angle - expected, 360.0)), 1.0)
        << "dot at " << angle << " deg, hour angle " << hourAngle << " deg";
}

// The list shipped with the program (tools/data/vur.prs) makes a readable clock on the
// default page (A4): at Paris "Polaris" is drawn yellow, at least 12 points (two of its dots'
// radii) from the pole in every view, and every dot stays inside its view's frame; at
// 33 52' S the star nearest the south pole stands as far from it. Places from the catalogue
// of the data folder.
TEST_F(PolarClockDocument, TheShippedListMakesAReadableClock)
{
    const QString shipped = test::sourceDir() + QStringLiteral("/tools/data/vur.prs");
    ASSERT_TRUE(QFile::exists(shipped));
    QFile::remove(m_docs.filePath(QStringLiteral("vur.prs")));
    ASSERT_TRUE(QFile::copy(shipped, m_docs.filePath(QStringLiteral("vur.prs"))));
    const output::PolarClockViewBox box = output::PolarClockView(595.276f, 841.89f, 0);
    const double unit = 0.2 * box.width; // points per chart-plane unit
    struct Site {
        const char *name;
        double latitude, eastLongitude, zone;
    } sites[] = {{"Paris", 48.84, 2.3833, 2}, {"33 52 S", -33.8667, 151.2083, 10}};
    for (const Site &site : sites) {
        vur::ObserverSite s;
        s.Latitude = site.latitude * Deg;
        s.Longitude = -site.eastLongitude * Deg;
        s.TimeZone = site.zone;
        const output::PolarClockList list =
            output::ReadPolarClockList(shipped, s.Latitude, m_catalogue, m_boxes.messages);
        ASSERT_EQ(list.outcome, output::PolarClockListOutcome::Read) << site.name;
        EXPECT_TRUE(m_boxes.sink.boxes().empty()) << site.name << ": every star of the list is found";
        ASSERT_GE(list.stars.size(), 3u) << site.name;
        output::PolarClockNight night;
        night.status = 0;
        night.set = 19.0 / 24.0 * 2 * M_PI;
        const output::PolarClockModel m = output::ComputePolarClock(list.stars, instantAt(2025, 3, 20, 12, 0), s, night, 0, 0);
        std::size_t nearest = 0;
        for (std::size_t i = 0; i < m.stars.size(); ++i)
            if (std::hypot(m.stars[i].x[0], m.stars[i].y[0]) < std::hypot(m.stars[nearest].x[0], m.stars[nearest].y[0]))
                nearest = i;
        if (site.latitude > 0) {
            EXPECT_EQ(m.stars[nearest].text.toStdString(), "Polaris") << "named as the page colours it";
        }
        for (int k = 0; k < output::kPolarClockViews; ++k) {
            for (const PolarClockStar &star : m.stars) {
                const double offset = std::hypot(star.x[std::size_t(k)], star.y[std::size_t(k)]) * unit;
                EXPECT_LT(offset + 6, 0.5 * std::min(box.width, box.height)) << site.name << ", " << star.text.toStdString();
            }
            const PolarClockStar &near = m.stars[nearest];
            EXPECT_GE(std::hypot(near.x[std::size_t(k)], near.y[std::size_t(k)]) * unit, 12.0)
                << site.name << ", " << near.text.toStdString() << " in view " << k + 1;
        }
    }

    // On the page: Polaris' yellow dot, off the view's centre.
    const QString path = m_out.filePath(QStringLiteral("horloge.pdf"));
    output::PolarClockContext c = context(path);
    ASSERT_EQ(output::CreatePolarClockPdf(c), path);
    keepForLooking(path, "polar-clock-shipped.pdf");
    const QImage image = renderFirstPage(path, 144, m_out.filePath(QStringLiteral("s")));
    ASSERT_FALSE(image.isNull());
    const double scale = 144.0 / 72.0;
    double sx = 0, sy = 0;
    ASSERT_GT(yellowDot(image, box, scale, sx, sy), 20) << "Polaris' yellow dot";
    const double cx = box.centreX() * scale, cy = (841.89 - box.centreY()) * scale;
    EXPECT_GE(std::hypot(sx - cx, sy - cy) / scale, 12.0) << "points from the pole";

    // The southern clock of the same list: the four stars of Octans on both pages.
    m_site.Latitude = -33.8667 * Deg;
    m_site.Longitude = -151.2083 * Deg;
    m_site.TimeZone = 10;
    // The settings' place, which the heading names: 151 12' 30" E, 33 52' S.
    m_params.set(core::IntKey::Longitude_east, std::int16_t(1));
    m_params.set(core::IntKey::Longitude_d, std::int16_t(151));
    m_params.set(core::IntKey::Longitude_m, std::int16_t(12));
    m_params.set(core::DblKey::Longitude_s, 30.0);
    m_params.set(core::IntKey::Latitude_south, std::int16_t(1));
    m_params.set(core::IntKey::Latitude_d, std::int16_t(33));
    m_params.set(core::IntKey::Latitude_m, std::int16_t(52));
    m_params.set(core::DblKey::Latitude_s, 0.0);
    const QString south = m_out.filePath(QStringLiteral("horloge-sud.pdf"));
    output::PolarClockContext cs = context(south);
    ASSERT_EQ(output::CreatePolarClockPdf(cs), south);
    keepForLooking(south, "polar-clock-south.pdf");
    for (const char *page : {"1", "2"}) {
        const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                                   {QStringLiteral("-f"), QLatin1String(page), QStringLiteral("-l"),
                                                    QLatin1String(page), QStringLiteral("-raw"), south, QStringLiteral("-")}));
        for (const char *star : {"sigma Oct", "chi Oct", "tau Oct", "upsilon Oct"})
            EXPECT_TRUE(text.contains(QLatin1String(star))) << star << " on page " << page;
        EXPECT_FALSE(text.contains(QStringLiteral("Polaris"))) << "no northern star in the south";
        if (QLatin1String(page) == QLatin1String("1")) {
            EXPECT_TRUE(text.contains(QStringLiteral("-151°12'30\" / -33°52'0\""))) << text.toStdString();
        }
    }
}

// The clock shows the coming night of the place: its first view is the full hour of local
// time at which PyEphem's Sun sets on the chart instant's local date, whatever that date is in
// UT. At Sydney (+11 h) 15/1/2024 21:00 UT is 16/1 at 08:00: the views start on the evening of
// 16/1 (the evening of 15/1 was over before the chart's morning); at Los Angeles (-8 h)
// 16/1/2024 03:00 UT is 15/1 at 19:00: they start on the evening of 15/1, the night that is
// beginning (that of 16/1 would skip it). The heading's date is that local date.
TEST_F(PolarClockDocument, TheViewsStartAtTheLocalSunsetOfTheChartInstantsLocalDate)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    struct Row {
        const char *name;
        double latitude, eastLongitude, zone;
        int year, month, day, hour; // the chart instant, UT
        int localDay;
    } rows[] = {
        {"Sydney, the morning after a UT evening", -33.8667, 151.2083, 11, 2024, 1, 15, 21, 16},
        {"Los Angeles, the evening before a UT morning", 34.05, -118.25, -8, 2024, 1, 16, 3, 15},
        {"Paris, the same date in both", 48.84, 2.3833, 1, 2024, 1, 15, 21, 15},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        m_site.Latitude = r.latitude * Deg;
        m_site.Longitude = -r.eastLongitude * Deg;
        m_site.TimeZone = r.zone;
        m_instant = instantAt(r.year, r.month, r.day, r.hour, 0);
        const output::PolarClockNight night = context(QString()).nightTimes(vur::Date2JulianDay(m_instant.Date));
        ASSERT_EQ(night.status, 0);
        const output::PolarClockModel m = output::ComputePolarClock(
            stars({{"Polaris", 37.95 * Deg, 89.26 * Deg, 2.0f}, {"sigma Oct", 317.2 * Deg, -88.96 * Deg, 5.4f}}),
            m_instant, m_site, night, 0, 0);
        EXPECT_EQ(m.localDate.Day, r.localDay);

        // PyEphem: the sunset that follows local noon of that date (the Sun's upper limb on a
        // horizon with 34' of refraction, as the almanacs give it).
        bool ok = false;
        const std::string script =
            "import ephem\n"
            "o = ephem.Observer(); o.lat = '" + std::to_string(r.latitude) + "'; o.lon = '" +
            std::to_string(r.eastLongitude) + "'; o.elevation = 0\n"
            "noon = ephem.Date('" + std::to_string(r.year) + "/" + std::to_string(r.month) + "/" +
            std::to_string(r.localDay) + " 12:00:00') - " + std::to_string(r.zone) + " * ephem.hour\n"
            "o.date = noon\n"
            "print(float(o.next_setting(ephem.Sun())) + 2415020.0)\n";
        const std::string out = test::runPyEphem(script, "", ok);
        ASSERT_TRUE(ok) << out;
        const double sunset = std::stod(out);
        // The first view is the full local hour of the sunset: at most an hour before it.
        EXPECT_LE(m.firstJulianDay, sunset + 1.0 / 1440);
        EXPECT_GT(m.firstJulianDay, sunset - 1.0 / 24);
        const double local = m.firstJulianDay + r.zone / 24.0 + 0.5;
        EXPECT_NEAR((local - std::floor(local)) * 24.0, std::round((local - std::floor(local)) * 24.0), 1e-6)
            << "a full hour of local time";
    }
}

TEST_F(PolarClockDocument, CancelReplaceAndFailures)
{
    const QString path = m_out.filePath(QStringLiteral("horloge.pdf"));
    // Cancel: nothing, no box.
    output::PolarClockContext cancel = context(QString());
    EXPECT_TRUE(output::CreatePolarClockPdf(cancel).isEmpty());
    EXPECT_TRUE(m_boxes.sink.boxes().empty());

    // An existing file: the question; No keeps it whole.
    test::writeFile(path, "old");
    output::PolarClockContext c = context(path);
    m_boxes.sink.presetAnswer(core::No);
    EXPECT_TRUE(output::CreatePolarClockPdf(c).isEmpty());
    ASSERT_EQ(m_boxes.sink.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.sink.boxes()[0].title, QStringLiteral("Fichier PDF horloge polaire"));
    EXPECT_EQ(m_boxes.sink.boxes()[0].text, path + m_boxes.texts(679));
    EXPECT_EQ(test::readFile(path), QByteArray("old"));

    // A full disk: 6629 with the file and the reason, the old file kept, no temporary file
    // left.
    m_boxes.sink.clear();
    m_boxes.sink.presetAnswer(core::Yes);
    {
        test::ScopedFileSizeLimit full(500);
        EXPECT_TRUE(output::CreatePolarClockPdf(c).isEmpty());
    }
    ASSERT_EQ(m_boxes.sink.boxes().size(), 2u);
    EXPECT_EQ(m_boxes.sink.boxes()[1].text,
              m_boxes.texts(6629) + core::kCrLf + path + core::kCrLf + m_boxes.texts(9307));
    EXPECT_EQ(m_boxes.sink.boxes()[1].icon, core::MessageIcon::Error);
    EXPECT_EQ(test::readFile(path), QByteArray("old"));
    EXPECT_EQ(QDir(m_out.path()).entryList(QDir::Files), QStringList{QStringLiteral("horloge.pdf")});

    // A folder that does not exist: 6629 once, said so.
    m_boxes.sink.clear();
    output::PolarClockContext nowhere = context(m_out.filePath(QStringLiteral("none/h.pdf")));
    EXPECT_TRUE(output::CreatePolarClockPdf(nowhere).isEmpty());
    ASSERT_EQ(m_boxes.sink.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.sink.boxes()[0].text, m_boxes.texts(6629) + core::kCrLf + m_out.filePath(QStringLiteral("none/h.pdf"))
                                                + core::kCrLf + m_boxes.texts(9305));

    // A list of comments only: 6628, no save box.
    m_boxes.sink.clear();
    test::writeFile(m_docs.filePath(QStringLiteral("vur.prs")), "# nothing\n\n# at all\n");
    bool asked = false;
    output::PolarClockContext empty = context(path);
    empty.saveFileName = [&asked](const QString &, const QString &) {
        asked = true;
        return QString();
    };
    EXPECT_TRUE(output::CreatePolarClockPdf(empty).isEmpty());
    EXPECT_FALSE(asked);
    ASSERT_EQ(m_boxes.sink.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.sink.boxes()[0].text, m_boxes.texts(6628));
    EXPECT_EQ(m_boxes.sink.boxes()[0].icon, core::MessageIcon::Warning);
}

} // namespace
