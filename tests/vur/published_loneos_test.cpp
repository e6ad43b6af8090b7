// The LONEOS file reader: its fixed columns line by line, fields through 0h and at the
// pole, look-ups by name near the chart's place, damaged lines and files, the file read
// once, and the chart, the information record and Find through the library.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <set>

#include "publishedfixture.h"
#include "vur/loneos.h"
#include "vur/publishedstars.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

// The defaults make up a whole, valid line, so a row in the tables below names only what it
// changes: `{"SA 98-978"}` sets the name alone, and `{.name = "L1", .bv = ""}` also blanks one
// colour.
struct Line {
    std::string name, ra = "05 35 17.30", dec = "-05 23 28.0", source = "GSC", v = "12.50", bv = "0.650",
                      ub = "0.120", vr = "0.380", vi = "0.740", gsc = "4774 00123", publication = "Skiff 2007",
                      comment = "check star";
};

// The columns of the file: name 1-20, RA 22-32, Dec 34-44, source 46-49, V 51-55, B-V
// 57-62, U-B 64-69, V-R 71-76, V-I 78-83, GSC 85-100, publication 102-125, comment 127-150.
std::string loneosLine(const Line &l)
{
    // The line starts as 150 blanks and each text replaces as many blanks as it is long, so no
    // later column moves. The declination of 11 characters put at column 34 ends exactly at column
    // 44. A text wider than its column would run into the next one.
    std::string s(150, ' ');
    auto put = [&](std::size_t column, const std::string &text) { s.replace(column - 1, text.size(), text); };
    put(1, l.name);
    put(22, l.ra);
    put(34, l.dec);
    put(46, l.source);
    put(51, l.v);
    put(57, l.bv);
    put(64, l.ub);
    put(71, l.vr);
    put(78, l.vi);
    put(85, l.gsc);
    put(102, l.publication);
    put(127, l.comment);
    // Trailing blanks go, so the line ends with its last character of text, at column 136 for the
    // default comment. The reader therefore has to cope with lines shorter than 150 characters.
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

TEST(LoneosReader, LinesByTheirColumns)
{
    // The places expected are in degrees. The default RA gives 5 x 15 + 35 / 4 + 17.30 / 240 =
    // 83.822083, and the declination -(5 + 23 / 60 + 28 / 3600) = -5.391111. A magnitude or colour
    // of -1000 stands for a missing value, which keeps it apart from a true colour of 0. Rows that
    // must be refused carry zeros that are not compared.
    const struct {
        const char *name;
        std::string line;
        bool reads;
        double ra, dec;
        float v, bv;
        const char *gsc, *comment;
    } rows[] = {
        {"whole line", loneosLine({"SA 98-978"}), true, 83.822083, -5.391111, 12.5f, 0.65f, "4774 00123",
         "check star"},
        {"blank colour is missing", loneosLine({.name = "L1", .bv = ""}), true, 83.822083, -5.391111, 12.5f,
         -1000.0f, "4774 00123", "check star"},
        {"line ends after the place", loneosLine({"L2"}).substr(0, 44), true, 83.822083, -5.391111, -1000.0f,
         -1000.0f, "", ""},
        {"north, no sign", loneosLine({.name = "L3", .dec = " 05 00 00.0"}), true, 83.822083, 5.0, 12.5f, 0.65f,
         "4774 00123", "check star"},
        {"colour of zero", loneosLine({.name = "L4", .bv = "0.000"}), true, 83.822083, -5.391111, 12.5f, 0.0f,
         "4774 00123", "check star"},
        {"CR LF", loneosLine({"L5"}) + "\r", true, 83.822083, -5.391111, 12.5f, 0.65f, "4774 00123",
         "check star"},
        {"hours of 24", loneosLine({.name = "L6", .ra = "24 00 00.00"}), false, 0, 0, 0, 0, "", ""},
        {"declination past the pole", loneosLine({.name = "L7", .dec = "+90 00 00.1"}), false, 0, 0, 0, 0, "", ""},
        {"letters in the seconds", loneosLine({.name = "L8", .ra = "05 35 1x.30"}), false, 0, 0, 0, 0, "", ""},
        {"no name", loneosLine({""}), false, 0, 0, 0, 0, "", ""},
        {"comment line", "# LONEOS photometry", false, 0, 0, 0, 0, "", ""},
        {"cut in the place", loneosLine({"L9"}).substr(0, 30), false, 0, 0, 0, 0, "", ""},
    };
    for (const auto &row : rows) {
        // A fresh star for each row, so that a field the parser leaves alone cannot pass with the
        // value of the row before.
        LoneosStar s;
        ASSERT_EQ(parseLoneosLine(row.line, s), row.reads) << row.name;
        if (!row.reads)
            continue;
        // The expected places are written to six decimals, so the tolerance has to cover their
        // rounding: 83.8220833 against 83.822083.
        EXPECT_NEAR(s.ra, row.ra, 1e-6) << row.name;
        EXPECT_NEAR(s.dec, row.dec, 1e-6) << row.name;
        EXPECT_FLOAT_EQ(s.v, row.v) << row.name;
        EXPECT_FLOAT_EQ(s.bv, row.bv) << row.name;
        EXPECT_EQ(s.gsc, row.gsc) << row.name;
        EXPECT_EQ(s.comment, row.comment) << row.name;
    }
    LoneosStar s;
    ASSERT_TRUE(parseLoneosLine(loneosLine({"SA 98-978"}), s));
    EXPECT_EQ(s.name, "SA 98-978") << "the blanks that pad the name are not part of it";
    EXPECT_EQ(s.coordinateSource, "GSC");
    EXPECT_EQ(s.publication, "Skiff 2007");
    EXPECT_FLOAT_EQ(s.ub, 0.12f);
    EXPECT_FLOAT_EQ(s.vr, 0.38f);
    EXPECT_FLOAT_EQ(s.vi, 0.74f);
}

// Seven good stars, one broken line, a heading and an empty line. The tests below count on the
// order and number of these lines, because "Last" is looked up by its line number, 10. A line
// added above it changes that number, and a star added anywhere changes the size expected.
std::string testFile()
{
    std::string f = "# name               RA          Dec\n";
    // Half a second of time before and after 0h, that is 359.9979 and 0.0021 degrees, so a field
    // from 359.9 to 0.1 must take in both this star and the next.
    f += loneosLine({.name = "Z West", .ra = "23 59 59.50", .dec = "+10 00 00.0"}) + "\n";
    f += loneosLine({.name = "Z East", .ra = "00 00 00.50", .dec = "+10 00 00.0"}) + "\r\n";
    // The two polar stars stand at RA 45 and 225 degrees, opposite each other, and only a field
    // over all right ascensions close to the pole holds both.
    f += loneosLine({.name = "Pole A", .ra = "03 00 00.00", .dec = "-89 59 00.0"}) + "\n";
    f += loneosLine({.name = "Pole B", .ra = "15 00 00.00", .dec = "-89 58 00.0"}) + "\n";
    f += loneosLine({.name = "Twin", .ra = "05 35 17.30", .dec = "-05 23 28.0", .v = "11.00"}) + "\n";
    f += loneosLine({.name = "Twin", .ra = "12 00 00.00", .dec = "+20 00 00.0", .v = "13.00"}) + "\n";
    f += loneosLine({.name = "Broken", .ra = "5h 35m"}) + "\n";
    f += "\n";
    f += loneosLine({.name = "Last", .ra = "12 00 01.00", .dec = "+20 00 00.0"});  // no final line end
    return f;
}

// Names are gathered in a set, so the order in which the reader hands over the stars does not
// matter, and stars of one name count once.
std::set<std::string> namesIn(const LoneosCatalogue &cat, double decMin, double decMax, double raMin, double raMax)
{
    std::set<std::string> seen;
    cat.readField(decMin, decMax, raMin, raMax, [&](const LoneosStar &s) { seen.insert(s.name); });
    return seen;
}

TEST(LoneosReader, FieldsLookUpsAndDamage)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("loneos.phot")).toStdString();
    writeBytes(path, testFile());
    CountingLayer files;
    LoneosCatalogue cat(files);
    ASSERT_EQ(cat.open(path), 0);
    EXPECT_EQ(cat.size(), 7u);
    // The heading and the empty line are passed over without being counted as rejected.
    EXPECT_EQ(cat.rejected(), 1) << "the broken line only";
    // A raMin greater than raMax means a field through 0h. The band edge row has a height of zero,
    // from 20.0 to 20.0, so it finds its stars at exactly +20 only if both limits are inclusive.
    const struct {
        const char *name;
        double decMin, decMax, raMin, raMax;
        std::set<std::string> expected;
    } rows[] = {
        {"through 0h", 9.9, 10.1, 359.9, 0.1, {"Z West", "Z East"}},
        {"west of 0h only", 9.9, 10.1, 359.9, 360.0, {"Z West"}},
        {"south cap", -90.0, -89.9, 0.0, 360.0, {"Pole A", "Pole B"}},
        {"band edge is inside", 20.0, 20.0, 179.0, 181.0, {"Twin", "Last"}},
        {"empty band", 30.0, 40.0, 0.0, 360.0, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(namesIn(cat, row.decMin, row.decMax, row.raMin, row.raMax), row.expected) << row.name;
    // Of two stars of one name, the one near the place.
    const LoneosStar *near = cat.find("Twin", 83.8, -5.4);
    ASSERT_TRUE(near);
    EXPECT_FLOAT_EQ(near->v, 11.0f);
    near = cat.find("Twin", 180.0, 20.0);
    ASSERT_TRUE(near);
    EXPECT_FLOAT_EQ(near->v, 13.0f);
    EXPECT_EQ(cat.find("Twin ", 180.0, 20.0), nullptr) << "a designation is taken exactly";
    EXPECT_EQ(cat.find("Nowhere", 0.0, 0.0), nullptr);
    // The loose look-up takes no place, and ignores case and the blanks around the name, where
    // find() above refuses even one trailing blank.
    ASSERT_TRUE(cat.findLoose("  pole a "));
    EXPECT_EQ(cat.findLoose("  pole a ")->name, "Pole A");
    EXPECT_EQ(cat.findLoose("   "), nullptr);
    EXPECT_EQ(cat.find("Last", 180.0, 20.0)->line, 10) << "the 1-based line of the file";

    // Missing, empty and oversized files.
    LoneosCatalogue other(files);
    EXPECT_EQ(other.open(dir.filePath(QStringLiteral("none")).toStdString()), LoneosError::CannotOpen);
    const std::string empty = dir.filePath(QStringLiteral("empty")).toStdString();
    writeBytes(empty, "");
    EXPECT_EQ(other.open(empty), LoneosError::CannotOpen);
    // Only the reported size is false. The path opened below is the small good file, so the error
    // can come from nothing but the size check, which must happen before the first read.
    struct Huge : CountingLayer {
        std::int64_t size(const std::string &) override { return LoneosCatalogue::MaxBytes + 1; }
    } huge;
    LoneosCatalogue big(huge);
    EXPECT_EQ(big.open(path), LoneosError::Read);
    EXPECT_TRUE(huge.reads.empty()) << "an oversized file is never read";
}

// A data folder for the chart: the default data, linked, with a LONEOS file beside it.
void linkData(const QTemporaryDir &dir, const std::string &data)
{
    const QDir source(QString::fromStdString(data));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::link(source.filePath(name), dir.filePath(name));
}

TEST(LoneosChart, StarsReachTheChartTheInformationAndFind)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    linkData(dir, data);
    const std::string folder = dir.path().toStdString();
    writeBytes(folder + "/loneos.phot", testFile());
    vur::ChartRequest r = smallField(folder, 83.82, -5.39, 1.0);
    r.LoneosDisplayed = 1;
    CountingLayer files;
    // The counting layer has to be in place before the first chart, or the single read checked
    // below would not be counted.
    vur::SetPublishedFileLayer(&files);
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto stars = c.of(r, vur::CatalogueCode::Loneos);
    // The other "Twin" lies at 12h, +20, far outside the field, so the magnitude of 11 also shows
    // that the right one was drawn.
    ASSERT_EQ(stars.size(), 1u);
    const vur::ChartObject *twin = stars.at("Twin");
    EXPECT_FLOAT_EQ(twin->Magnitude, 11.0f);
    EXPECT_TRUE(vur::PublishedCatalogueReadable(vur::CatalogueCode::Loneos, r));
    // The file is read once; the next chart is served from memory.
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    EXPECT_EQ(files.reads["loneos.phot"], 1);

    LoneosStar s;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoLoneos("Twin", float(twin->RightAscension), float(twin->Declination), s, error), 0);
    EXPECT_FLOAT_EQ(s.v, 11.0f);
    EXPECT_EQ(s.gsc, "4774 00123");
    EXPECT_EQ(vur::InfoLoneos("Nobody", 0.0f, 0.0f, s, error), -1);
    EXPECT_EQ(error, 6434);
    double ra = 0, dec = 0;
    ASSERT_EQ(vur::SearchLoneos("pole b", ra, dec, error), 0);
    // The search returns radians: 15h is 225 degrees, and -89 58 00 is -(89 + 58 / 60) degrees.
    EXPECT_NEAR(ra, 225.0 * Deg, 1e-9);
    EXPECT_NEAR(dec, -(89.0 + 58.0 / 60.0) * Deg, 1e-9);

    // Without the file: "cannot open", and the chart reports it.
    QFile::remove(QString::fromStdString(folder + "/loneos.phot"));
    // The charts above were served from memory. With the file gone and the default layer back, the
    // next request has to notice that the catalogue is missing instead of using the stars held
    // before.
    vur::SetPublishedFileLayer(nullptr);
    EXPECT_FALSE(vur::PublishedCatalogueReadable(vur::CatalogueCode::Loneos, r));
    ChartRun again;
    EXPECT_LT(again.run(r), 0);
    EXPECT_EQ(r.ErrorNumber, 6429);
    EXPECT_EQ(vur::SearchLoneos("Twin", ra, dec, error), -1);
    EXPECT_EQ(error, 6429);
}

} // namespace
