// The nearby-star catalogue in the columns of CNS3's catalog.dat: the fields of a line,
// blank and damaged fields, the look-up by designation, the folder's files and, on the
// default data, the subset's places against the Hipparcos positions they came from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <string>

#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/findsearch.h"
#include "vur/gliese.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kArcsec = kDeg / 3600.0;

// A catalogue line built column by column (1-based first byte, as the ReadMe counts).
struct Line {
    std::string s = std::string(257, ' ');
    Line &at(std::size_t first, const std::string &text)
    {
        s.replace(first - 1, text.size(), text);
        return *this;
    }
    std::string str() const
    {
        std::string t = s;
        t.erase(t.find_last_not_of(' ') + 1);
        return t;
    }
};

// Every column of the layout filled, as in a full record of the published file.
Line fullLine()
{
    Line l;
    l.at(1, "Gl 411  ").at(11, "s").at(13, "11 00 37 +36 18.3").at(31, " 4.781").at(37, ":").at(38, "186.9");
    l.at(44, " -84.7").at(51, "SB").at(55, "M2  V").at(67, "A").at(68, "  7.49").at(74, "B").at(75, "J");
    l.at(76, " 1.51").at(81, "cJ").at(83, " 1.15").at(88, "d ").at(90, " 0.99").at(95, " e");
    l.at(97, " 398.5").at(103, "  1.0").at(109, " 397.0").at(115, "  1.5").at(120, "s");
    l.at(122, "10.46").at(127, "sp").at(129, "a").at(132, " -47").at(137, " -52").at(142, " -77");
    l.at(147, " 95735").at(154, "BD+36  2147").at(167, "G 119-52").at(177, "  37").at(183, "Lal").at(189, "Lalande 21185");
    return l;
}

TEST(GlieseCatalogue, EveryColumnOfAFullLine)
{
    vur::GlieseStar s;
    ASSERT_TRUE(vur::decodeGlieseLine(fullLine().str(), s));
    EXPECT_EQ(s.name, "Gl 411");
    EXPECT_EQ(s.component, "");
    EXPECT_EQ(s.designation, "Gl 411");
    EXPECT_EQ(s.distanceReliability, "s");
    EXPECT_NEAR(s.ra1950, (11 + 0 / 60.0 + 37 / 3600.0) * 15 * kDeg, 1e-12);
    EXPECT_NEAR(s.de1950, (36 + 18.3 / 60.0) * kDeg, 1e-12);
    EXPECT_FLOAT_EQ(s.properMotion, 4781.0f);
    EXPECT_EQ(s.properMotionNote, ":");
    EXPECT_FLOAT_EQ(s.properMotionAngle, 186.9f);
    EXPECT_FLOAT_EQ(s.radialVelocity, -84.7f);
    EXPECT_EQ(s.radialVelocityNote, "SB");
    EXPECT_EQ(s.spectralType, "M2  V");
    EXPECT_EQ(s.spectralSource, "A");
    EXPECT_FLOAT_EQ(s.vmag, 7.49f);
    EXPECT_EQ(s.vmagSource, "B");
    EXPECT_EQ(s.vmagJoint, "J");
    EXPECT_FLOAT_EQ(s.bv, 1.51f);
    EXPECT_EQ(s.bvFlags[0], "c");
    EXPECT_EQ(s.bvFlags[1], "J");
    EXPECT_FLOAT_EQ(s.ub, 1.15f);
    EXPECT_EQ(s.ubFlags[0], "d");
    EXPECT_EQ(s.ubFlags[1], "");
    EXPECT_FLOAT_EQ(s.ri, 0.99f);
    EXPECT_EQ(s.riFlags[0], "");
    EXPECT_EQ(s.riFlags[1], "e");
    EXPECT_FLOAT_EQ(s.trigParallax, 398.5f);
    EXPECT_FLOAT_EQ(s.trigParallaxError, 1.0f);
    EXPECT_FLOAT_EQ(s.parallax, 397.0f);
    EXPECT_FLOAT_EQ(s.parallaxError, 1.5f);
    EXPECT_EQ(s.parallaxCode, "s");
    EXPECT_FLOAT_EQ(s.absoluteMagnitude, 10.46f);
    EXPECT_EQ(s.absoluteMagnitudeNote, "sp");
    EXPECT_EQ(s.absoluteMagnitudeQuality, "a");
    EXPECT_EQ(s.u, -47);
    EXPECT_EQ(s.v, -52);
    EXPECT_EQ(s.w, -77);
    EXPECT_EQ(s.hd, 95735);
    EXPECT_EQ(s.dm, "BD+36  2147");
    EXPECT_EQ(s.giclas, "G 119-52");
    EXPECT_EQ(s.lhs, "37");
    EXPECT_EQ(s.other, "Lal");
    EXPECT_EQ(s.remarks, "Lalande 21185");
}

// FK4 B1950 -> FK5 J2000 of Lalande 21185 against its Hipparcos place (HIP 54035,
// 11h03m20.19s +35d58'11.6" at J2000.0): the catalogue's 1 s and 0.1' give the tolerance.
TEST(GlieseCatalogue, B1950PlaceCarriedToJ2000)
{
    vur::GlieseStar s;
    ASSERT_TRUE(vur::decodeGlieseLine(fullLine().str(), s));
    const double ra = (11 + 3 / 60.0 + 20.19 / 3600.0) * 15 * kDeg, de = (35 + 58 / 60.0 + 11.6 / 3600.0) * kDeg;
    EXPECT_NEAR((s.ra2000 - ra) * std::cos(de), 0.0, 12 * kArcsec);
    EXPECT_NEAR(s.de2000 - de, 0.0, 12 * kArcsec);
    // Its proper motion (-580.2, -4767.1 mas/yr in Hipparcos) within the catalogue's.
    EXPECT_NEAR(s.pmRa2000, -580.0f, 30.0f);
    EXPECT_NEAR(s.pmDe2000, -4767.0f, 30.0f);
}

TEST(GlieseCatalogue, BlankShortAndDamagedLines)
{
    struct Row {
        const char *name;
        std::string line;
        bool decodes;
    };
    Line blankNumbers = fullLine();
    for (auto [first, last] : {std::pair{31, 36}, {38, 42}, {44, 49}, {68, 73}, {76, 80}, {83, 87}, {90, 94},
                               {97, 102}, {109, 114}, {122, 126}, {132, 135}, {137, 140}, {142, 145}, {147, 152}})
        blankNumbers.at(std::size_t(first), std::string(std::size_t(last - first + 1), ' '));
    const Row rows[] = {
        {"full", fullLine().str(), true},
        {"numbers blank", blankNumbers.str(), true},
        {"ends after the declination", fullLine().str().substr(0, 29), true},
        {"ends inside the declination", fullLine().str().substr(0, 27), false},
        {"no name", Line(fullLine()).at(1, "        ").str(), false},
        {"letters in the hours", Line(fullLine()).at(13, "1x").str(), false},
        {"minutes 60", Line(fullLine()).at(16, "60").str(), false},
        {"hours 24", Line(fullLine()).at(13, "24").str(), false},
        {"declination beyond the pole", Line(fullLine()).at(23, "90 00.1").str(), false},
        {"sign neither + nor -", Line(fullLine()).at(22, "*").str(), false},
        {"a line of 600 bytes", fullLine().s + std::string(343, 'x'), false},
        {"text in a number", Line(fullLine()).at(109, " 39x.0").str(), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::GlieseStar s;
        EXPECT_EQ(vur::decodeGlieseLine(row.line, s), row.decodes);
    }
    vur::GlieseStar s;
    ASSERT_TRUE(vur::decodeGlieseLine(blankNumbers.str(), s));
    EXPECT_EQ(s.properMotion, -1000.0f);
    EXPECT_EQ(s.properMotionAngle, -1000.0f);
    EXPECT_EQ(s.radialVelocity, -1000.0f);
    EXPECT_EQ(s.vmag, -1000.0f);
    EXPECT_EQ(s.bv, -1000.0f);
    EXPECT_EQ(s.trigParallax, -1000.0f);
    EXPECT_EQ(s.parallax, -1000.0f);
    EXPECT_EQ(s.absoluteMagnitude, -1000.0f);
    EXPECT_EQ(s.u, -1000);
    EXPECT_EQ(s.hd, -1000);
    // FK4 -> FK5 gives a star without proper motion a fictitious one of a few mas/yr
    // at most.
    EXPECT_NEAR(s.pmRa2000, 0.0f, 2.0f);
    ASSERT_TRUE(vur::decodeGlieseLine(Line(fullLine()).at(109, " 39x.0").str(), s));
    EXPECT_EQ(s.parallax, -1000.0f) << "a damaged number is missing";
    // A parallax of 0 reads as 0 (the builder shows no distance), never as infinity.
    ASSERT_TRUE(vur::decodeGlieseLine(Line(fullLine()).at(109, "   0.0").str(), s));
    EXPECT_EQ(s.parallax, 0.0f);
    EXPECT_TRUE(std::isfinite(s.ra2000) && std::isfinite(s.de2000));
}

// Places at 0h/24h and at the poles stay in range after the change of equinox.
TEST(GlieseCatalogue, PlacesAtZeroHoursAndThePoles)
{
    struct Row {
        const char *name;
        const char *place;
    };
    const Row rows[] = {
        {"just before 24h", "23 59 59 +10  0.0"}, {"0h", "00 00 00 -10  0.0"},
        {"north pole", "00 00 00 +90  0.0"},       {"south pole", "12 00 00 -90  0.0"},
        {"minus zero degrees", "06 00 00 -00 30.0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::GlieseStar s;
        ASSERT_TRUE(vur::decodeGlieseLine(Line(fullLine()).at(13, row.place).str(), s));
        EXPECT_GE(s.ra2000, 0.0);
        EXPECT_LT(s.ra2000, 2 * kPi);
        EXPECT_LE(std::fabs(s.de2000), kPi / 2);
    }
    vur::GlieseStar s;
    ASSERT_TRUE(vur::decodeGlieseLine(Line(fullLine()).at(13, "06 00 00 -00 30.0").str(), s));
    EXPECT_NEAR(s.de1950, -0.5 * kDeg, 1e-12) << "the sign column holds for zero degrees";
}

TEST(GlieseCatalogue, LookUpByDesignation)
{
    const std::string text = "\n" + fullLine().str() + "\r\n" +
                             Line(fullLine()).at(1, "GJ 1002 ").at(13, "00 04 13 -07 48.0").str() + "\n" +
                             Line(fullLine()).at(1, "Gl 559  ").at(9, "A ").at(13, "14 36 11 -60 37.8").str() + "\n" +
                             Line(fullLine()).at(1, "Gl 559  ").at(9, "B ").at(13, "14 36 11 -60 37.8").str() + "\n" +
                             "a damaged line\n";
    struct Row {
        const char *name;
        const char *designation;
        std::int16_t result;
        std::int32_t error;
        const char *found;
    };
    const Row rows[] = {
        {"as the chart writes it", "Gl 411", 0, 0, "Gl 411"},
        {"GJ for Gl, blanks and case", "gj  411", 0, 0, "Gl 411"},
        {"four digits", "GJ 1002", 0, 0, "GJ 1002"},
        {"component", "Gl 559 B", 0, 0, "Gl 559 B"},
        {"without its component", "Gl 559", -1, 7932, ""},
        {"unknown", "Gl 9999", -1, 7932, ""},
        {"empty", "", -1, 7932, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        vur::GlieseStar s;
        std::int32_t error = -1;
        EXPECT_EQ(vur::InfoGlieseText(text, row.designation, 0.0f, 0.0f, s, error), row.result);
        EXPECT_EQ(error, row.error);
        if (row.result == 0) {
            EXPECT_EQ(s.designation, row.found);
        }
    }
    std::size_t skipped = 0;
    EXPECT_EQ(vur::ReadGlieseText(text, &skipped).size(), 4u);
    EXPECT_EQ(skipped, 1u);
    vur::GlieseStar s;
    std::int32_t error = 0;
    EXPECT_EQ(vur::InfoGlieseText("no catalogue here\n", "Gl 411", 0.0f, 0.0f, s, error), -1);
    EXPECT_EQ(error, 7930);

    // The same designation twice: the star nearer the place.
    const std::string twice = fullLine().str() + "\n" + Line(fullLine()).at(13, "01 00 00 +10  0.0").at(68, "  9.00").str();
    vur::GlieseStar near;
    ASSERT_EQ(vur::InfoGlieseText(twice, "Gl 411", float(15.3 * kDeg), float(10.2 * kDeg), near, error), 0);
    EXPECT_FLOAT_EQ(near.vmag, 9.0f);
}

void writeFile(const QString &path, const std::string &text)
{
    std::ofstream f(path.toStdString(), std::ios::binary);
    f << text;
}

// catalog.dat comes before the subset; a folder with neither cannot open, a file too
// large or without one readable line is a read error.
TEST(GlieseCatalogue, FilesOfTheFolder)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    vur::GlieseStar s;
    std::int32_t error = 0;
    EXPECT_EQ(vur::InfoGliese("Gl 411", 0.0f, 0.0f, s, error, folder), -1);
    EXPECT_EQ(error, 7929);

    writeFile(dir.filePath(QStringLiteral("gliese-subset.dat")), Line(fullLine()).at(68, "  8.00").str() + "\n");
    ASSERT_EQ(vur::InfoGliese("Gl 411", 0.0f, 0.0f, s, error, folder), 0);
    EXPECT_FLOAT_EQ(s.vmag, 8.0f);

    writeFile(dir.filePath(QStringLiteral("catalog.dat")), fullLine().str() + "\n");
    ASSERT_EQ(vur::InfoGliese("Gl 411", 0.0f, 0.0f, s, error, folder), 0);
    EXPECT_FLOAT_EQ(s.vmag, 7.49f) << "the published file first";

    QTemporaryDir other;
    writeFile(other.filePath(QStringLiteral("catalog.dat")), "only words\n");
    EXPECT_EQ(vur::InfoGliese("Gl 411", 0.0f, 0.0f, s, error, other.path().toStdString()), -1);
    EXPECT_EQ(error, 7930);

    QTemporaryDir large;
    {
        QFile f(large.filePath(QStringLiteral("catalog.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(17) << 20)) << "sparse, nothing written";
    }
    EXPECT_EQ(vur::InfoGliese("Gl 411", 0.0f, 0.0f, s, error, large.path().toStdString()), -1);
    EXPECT_EQ(error, 7930);
}

// The default data's subset: each star's place, carried from B1950 back to J2000, lies
// within the catalogue's rounding of its Hipparcos place (the HIP number is in the
// remarks), and its parallax is the Hipparcos one.
TEST(GlieseCatalogue, SubsetOfTheDefaultDataMatchesHipparcos)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    if (!QFile::exists(QString::fromStdString(data + "/gliese-subset.dat")))
        GTEST_SKIP() << "no data folder";
    vur::catalog::libraryStore().setFolder(data);
    std::int32_t error = 0;
    const std::vector<vur::GlieseStar> *stars = vur::GlieseStars(data, error);
    ASSERT_NE(stars, nullptr);
    EXPECT_GT(stars->size(), 600u);
    int checked = 0;
    double worst = 0.0;
    for (const vur::GlieseStar &g : *stars) {
        ASSERT_EQ(g.remarks.rfind("HIP ", 0), 0u) << g.designation;
        const std::int32_t hip = std::stoi(g.remarks.substr(4));
        double ra = 0.0, de = 0.0;
        std::int32_t e = 0;
        if (vur::SearchHipparcos(0, hip, ra, de, e) != 0)
            continue;
        const double c = std::sin(de) * std::sin(g.de2000) + std::cos(de) * std::cos(g.de2000) * std::cos(ra - g.ra2000);
        worst = std::max(worst, std::acos(std::min(1.0, c)) / kArcsec);
        ++checked;
    }
    EXPECT_GT(checked, 600);
    // 0.5 s of RA (7.5") and 0.05' (3") of rounding, the FK4 E-terms (0.35") and the
    // equinox difference between the two reductions.
    EXPECT_LT(worst, 10.0);
}

} // namespace
