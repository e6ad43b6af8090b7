// The solved stars named from the reference catalogue the solve chose: Tycho-2, UCAC2,
// USNO-B1.0 and UCAC3 from small files in their published layouts, USNO-B1.0 and NOMAD
// from a loopback server answering as VizieR does.
#include "astrometry/pinpointprocess.h"
#include "astrometry/referencecatalogues.h"
#include "support/testsupport.h"

#include "../vur/publishedrecords.h"
#include "vizierserver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

using namespace qor;
using namespace qor::astrometry;
using namespace published_fixture;

namespace {

// Two catalogue stars near M 42 and a third outside the field; degrees.
constexpr double kRaA = 83.80, kDecA = -5.43;
constexpr double kRaB = 83.81, kDecB = -5.44;
constexpr double kRaFar = 85.0, kDecFar = -5.43;

std::string padded(const std::string &s, std::size_t width)
{
    return s + std::string(width > s.size() ? width - s.size() : 0, ' ') + "\n";
}

// A tyc2.dat line in the catalogue's layout (the fields the reader uses; the rest as in a
// real line).
std::string tycho2Line(int t1, int t2, int t3, double ra, double dec, double bt, double vt)
{
    char buf[260];
    std::snprintf(buf, sizeof buf,
                  "%04d %05d %d| |%12.8f|%12.8f|  -16.3|   -9.0| 68| 73| 1.7| 1.8|"
                  "1958.89|1951.94| 4|1.0|1.0|0.9|1.0|%6.3f|0.158|%6.3f|0.223|999| |         |"
                  "%12.8f|%12.8f|1.67|1.54| 88.0|100.8| | -0.2",
                  t1, t2, t3, ra, dec, bt, vt, ra, dec);
    return padded(buf, 206);
}

// Region 1: the two stars of the field (box 83..84, -6..-5); region 2: the far star.
void writeTycho2(const QString &dir)
{
    writeBytes((dir + "/tyc2.dat").toStdString(),
               tycho2Line(4766, 1234, 1, kRaA, kDecA, 9.5, 9.0) + tycho2Line(4766, 99, 2, kRaB, kDecB, 11.25, 10.75) +
                   tycho2Line(4767, 5, 1, kRaFar, kDecFar, 8.0, 7.5));
    auto index = [](int main, int supp, double ra0, double ra1, double de0, double de1) {
        char b[64];
        std::snprintf(b, sizeof b, "%7d|%6d|%6.2f|%6.2f|%6.2f|%6.2f", main, supp, ra0, ra1, de0, de1);
        return padded(b, 42);
    };
    writeBytes((dir + "/index.dat").toStdString(),
               index(1, 1, 83.0, 84.0, -6.0, -5.0) + index(3, 1, 84.5, 85.5, -6.0, -5.0) + index(4, 1, 0, 0, 0, 0));
}

int ucacZone(double dec) { return int(std::floor((dec + 90.0) / 0.5)) + 1; }

void writeUcac(const QTemporaryDir &dir, bool ucac3)
{
    // Sorted by right ascension within the zone; the far star in the same zone.
    std::string bytes;
    for (auto [ra, dec] : {std::pair{kRaA, kDecA}, std::pair{kRaB, kDecB}, std::pair{kRaFar, kDecFar}})
        bytes += ucac3 ? ucac3Record(ra, dec) : ucac2Record(ra, dec);
    writeZone(dir, ucacZone(kDecA), bytes);
}

// A VizieR plain-text reply of I/284 or I/297.
std::string vizierPage(bool nomad)
{
    std::string p = "#\n#   VizieR Astronomical Server\n#RESOURCE=yCat_284\n#Table\tI_284_out:\n\n";
    if (nomad) {
        p += "NOMAD1       RAJ2000     DEJ2000    Bmag   Vmag   Rmag\n"
             "             deg         deg        mag    mag    mag \n"
             "------------ ----------- ---------- ------ ------ ------\n";
        char row[200];
        std::snprintf(row, sizeof row, "0845-0000001 %11.6f %10.6f 13.100 12.000       \n", kRaA, kDecA);
        p += row;
        std::snprintf(row, sizeof row, "0845-0000007 %11.6f %10.6f 14.000 13.500 13.000\n", kRaB, kDecB);
        p += row;
    } else {
        p += "USNO-B1.0    RAJ2000     DEJ2000    B1mag R1mag B2mag R2mag Imag \n"
             "             deg         deg        mag   mag   mag   mag   mag  \n"
             "------------ ----------- ---------- ----- ----- ----- ----- -----\n";
        char row[200];
        std::snprintf(row, sizeof row, "0845-0000001 %11.6f %10.6f 13.45 12.45 13.30 12.20 11.90\n", kRaA, kDecA);
        p += row;
        std::snprintf(row, sizeof row, "0845-0000009 %11.6f %10.6f 15.00 14.00                  \n", kRaB, kDecB);
        p += row;
    }
    return p + "\n#END#\n";
}

// A solved field over the two stars: one star 1" from A, one on B, one 6" from A (no
// catalogue star within 2").
SolvedField fieldOverTheStars()
{
    SolvedField f;
    f.centreRa = (kRaA + 0.005) / 15.0;
    f.centreDec = kDecA - 0.005;
    const double cosDec = std::cos(kDecA * M_PI / 180.0);
    auto star = [&](double ra, double dec, double flux) {
        SolvedField::Star s;
        s.ra = ra / 15.0;
        s.dec = dec;
        s.flux = flux;
        f.stars.push_back(s);
    };
    star(kRaA + 1.0 / 3600.0 / cosDec, kDecA, 1000);
    star(kRaB, kDecB, 400);
    star(kRaA, kDecA + 6.0 / 3600.0, 100);
    return f;
}

} // namespace

TEST(ReferenceCatalogues, EachCodeNamesTheSolvedStarsWithItsBandMagnitudes)
{
    QTemporaryDir tycho, ucac2, ucac3, usnob;
    writeTycho2(tycho.path());
    writeUcac(ucac2, false);
    writeUcac(ucac3, true);
    writeCatalogue(usnob, 'b', {{kRaA, kDecA}, {kRaB, kDecB}, {kRaFar, kDecFar}});
    qor::test::VizierPeer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir work;
    ReferenceSources sources;
    sources.tycho2 = tycho.path();
    sources.ucac2 = ucac2.path();
    sources.ucac3 = ucac3.path();
    sources.usnoB = usnob.path();
    sources.vizierServer = server.url();
    sources.workFolder = work.path();

    const int zone = ucacZone(kDecA);
    struct Case {
        int code;
        QString nameA, nameB;
        // Star A in U, B, V, R, I and the catalogue's own magnitude.
        std::array<float, 6> bands;
    } cases[] = {
        {4, "TYC 4766-1234-1", "TYC 4766-99-2", {9.5f, 9.5f, 9.0f, 9.0f, 9.0f, 9.0f}},
        {6, "2UCAC 00000001", "2UCAC 00000002", {12.34f, 12.34f, 12.34f, 12.34f, 12.34f, 12.34f}},
        {7, "USNO-B1.0 0845-0000001", "USNO-B1.0 0845-0000002", {13.45f, 13.45f, 12.45f, 12.45f, 12.45f, 12.45f}},
        {8, "USNO-B1.0 0845-0000001", "USNO-B1.0 0845-0000009", {13.30f, 13.30f, 12.20f, 12.20f, 11.90f, 12.20f}},
        {9, "NOMAD1 0845-0000001", "NOMAD1 0845-0000007", {13.1f, 13.1f, 12.0f, 12.0f, 12.0f, 12.0f}},
        {10, QStringLiteral("3UC%1-000001").arg(zone, 3, 10, QLatin1Char('0')),
         QStringLiteral("3UC%1-000002").arg(zone, 3, 10, QLatin1Char('0')),
         {14.1f, 14.1f, 12.345f, 13.2f, 12.3f, 12.345f}},
    };
    const SolvedField field = fieldOverTheStars();
    const double radius = SolvedFieldRadius(field);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        if (c.code == 8 || c.code == 9)
            server.answer(vizierPage(c.code == 9));
        auto stars = std::make_shared<ReferenceStars>();
        QString detail;
        ASSERT_EQ(ReadReferenceStars(c.code, sources, field.centreRa * 15.0, field.centreDec, radius, *stars, detail),
                  ReferenceStatus::Read)
            << detail.toStdString();
        // Only the cone's stars are kept.
        EXPECT_EQ(stars->stars.size(), 2u);
        for (int band = 0; band <= 5; ++band) {
            const images::SolvedStarList list =
                BuildSolvedStars(field, QStringLiteral("/nonexistent.fit"), band, 0, ReferenceStarsLookup(stars));
            ASSERT_EQ(list.size(), 3u);
            EXPECT_EQ(list[0].CatalogueStar, -1);
            EXPECT_EQ(list[0].Name, c.nameA);
            EXPECT_NEAR(list[0].Magnitude, c.bands[std::size_t(band)], 1e-3) << "band " << band;
            EXPECT_EQ(list[1].CatalogueStar, -1);
            EXPECT_EQ(list[1].Name, c.nameB);
            // 6" from the nearest: not named.
            EXPECT_EQ(list[2].CatalogueStar, 0);
            EXPECT_TRUE(list[2].Name.isEmpty());
        }
    }
    // One cone query a solve: the field's centre and radius, the catalogue's table.
    const QStringList asked = server.requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("/viz-bin/VizieR?-c=83.805000-5.435000&-c.r=")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("-source=I/284/out")));
    EXPECT_TRUE(asked[1].contains(QStringLiteral("-source=I/297/out")));
    const int r = asked[0].section(QStringLiteral("-c.r="), 1).section(QLatin1Char('&'), 0, 0).toInt();
    EXPECT_NEAR(r, radius * 3600.0, 1.0);
}

TEST(ReferenceCatalogues, MissingFilesAndBadRepliesAreSaid)
{
    qor::test::VizierPeer server;
    ASSERT_GT(server.port, 0);
    QTemporaryDir empty, work;
    ReferenceSources sources;
    sources.tycho2 = sources.ucac2 = sources.ucac3 = sources.usnoB = empty.path();
    sources.vizierServer = server.url();
    sources.workFolder = work.path();
    const SolvedField field = fieldOverTheStars();
    auto read = [&](int code, QString &detail) {
        ReferenceStars stars;
        return ReadReferenceStars(code, sources, field.centreRa * 15, field.centreDec, 0.01, stars, detail);
    };
    QString detail;
    for (int code : {4, 6, 7, 10}) {
        EXPECT_EQ(read(code, detail), ReferenceStatus::Unreadable) << code;
        EXPECT_EQ(detail, QDir::toNativeSeparators(empty.path())) << code;
    }
    struct Reply {
        const char *name;
        std::string body;
        int status;
        ReferenceStatus expected;
    } replies[] = {
        {"not found", "missing", 404, ReferenceStatus::NotReceived},
        {"an HTML error page", "<html><body>Error</body></html>", 200, ReferenceStatus::Unreadable},
        {"no star in the cone", "#RESOURCE=yCat_284\n#INFO\tno rows\n", 200, ReferenceStatus::Read},
    };
    for (const Reply &r : replies) {
        server.answer(r.body, r.status);
        EXPECT_EQ(read(8, detail), r.expected) << r.name;
    }
    EXPECT_EQ(detail, QString());
    server.answer("x", 404);
    read(9, detail);
    // The code with its reason, as the server gave it.
    EXPECT_EQ(detail, QStringLiteral("HTTP 404 Not Found"));
    // The page is not left in the work folder.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
}

TEST(ReferenceCatalogues, VizierRowsThatDoNotReadAreSkipped)
{
    std::string page = vizierPage(false);
    // A row without a place and a row outside the sky.
    const std::string bad = "0845-0000003                        13.00 12.00                  \n"
                            "0845-0000004  400.000000 -5.400000 13.00 12.00                  \n";
    page.insert(page.find('\n', page.find("0845-0000001")) + 1, bad);
    std::vector<ReferenceStar> stars;
    ASSERT_EQ(ParseReferencePage(page, 8, stars), 0);
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars[1].name, QStringLiteral("USNO-B1.0 0845-0000009"));
    // Only B1 and R1: B and R from the first epoch; I from R.
    EXPECT_FLOAT_EQ(stars[1].bands[1], 15.0f);
    EXPECT_FLOAT_EQ(stars[1].bands[4], 14.0f);
    // The NOMAD table lacks its name column in a USNO-B page.
    EXPECT_EQ(ParseReferencePage(page, 9, stars), -5);
    EXPECT_EQ(ParseReferencePage("<html></html>", 8, stars), -4);
}
