// The PPMXL reader on small files in the published layout (quarter-degree text files):
// decoding, fields at 0h, the pole and band edges, damaged and truncated files, the
// accelerator and its rebuild, the information look-up and the stars on a chart.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <set>

#include "publishedfixture.h"
#include "vur/ppmxl.h"
#include "vur/publishedstars.h"

namespace {

using namespace vur::catalog;
using namespace published_fixture;

// Places are in degrees. Only these values vary between test stars; line() writes the same
// constants for all other columns. The id is text, set flush right in 19 characters.
struct Star {
    std::string id;
    double ra, dec;
    double r1 = 12.0;
    bool blankJ = false;
};

// One line in the catalogue's columns.
std::string line(const Star &s)
{
    char b[200];
    std::snprintf(b, sizeof b, "%19s%11.7f%11.7f%8.1f%8.1f%7.2f%7.2f%3d%3d%5.1f%5.1f", s.id.c_str(), s.ra, s.dec,
                  -12.3, 4.5, 1987.65, 1990.12, 120, 95, 3.4, 2.1);
    std::string l = b;
    // J takes 6 characters and its error 5, with nothing between them: 10.123 and 0.021. A missing
    // J is 11 blanks, which keeps H and the later columns in their places.
    l += s.blankJ ? std::string(11, ' ') : std::string("10.1230.021");
    l += " 9.8760.030 9.5000.025";
    std::snprintf(b, sizeof b, "%5.2f%5.2f%5.2f%5.2f%5.2f", 13.1, 13.2, s.r1, 12.5, 11.9);
    l += b;
    l += "12345 5 3";
    return l + "\n";
}

// The bands count away from the equator in both hemispheres, hence the absolute value. For
// -12.3456789 the degree is 12 and the quarter int(0.3456789 x 4) = 1, giving s12b.dat; a
// declination of exactly 0.25 opens n00b.dat. Exactly 90 would give a band 90, which the catalogue
// does not have, so test stars stay short of the poles.
std::string fileOf(double dec)
{
    const double a = std::fabs(dec);
    const int band = int(a), part = int((a - band) * 4);
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%c.dat", dec >= 0 ? 'n' : 's', band, 'a' + part);
    return name;
}

std::string writeCatalogue(const QTemporaryDir &dir, std::vector<Star> stars)
{
    // The lines of a zone file must rise in right ascension, because the reader bisects on it.
    // Sorting all stars first keeps each file in order as its lines are appended.
    std::sort(stars.begin(), stars.end(), [](const Star &a, const Star &b) { return a.ra < b.ra; });
    std::map<std::string, std::string> files;
    for (const Star &s : stars)
        files[fileOf(s.dec)] += line(s);
    // Only bands that hold a star get a file. The tests thus also cover a folder where most of the
    // 720 files are absent, which is no error as long as one is there.
    for (const auto &f : files)
        writeBytes(dir.filePath(QString::fromStdString(f.first)).toStdString(), f.second);
    return dir.path().toStdString();
}

std::vector<std::string> idsOf(TextZoneCatalogue &c, double decMin, double decMax, double raMin, double raMax,
                               std::int16_t *error = nullptr)
{
    std::vector<std::string> out;
    // readLines picks whole files by declination, so it may hand over lines of a touched band that
    // lie outside the limits, and these are dropped here. Right ascension is deliberately not
    // filtered, so a star wrongly let through by the reader would show up in the result.
    const std::int16_t e = c.readLines(decMin, decMax, raMin, raMax, [&](std::string_view l, int) {
        PpmxlStar s;
        if (decodePpmxl(l, s) && s.dec >= decMin && s.dec <= decMax)
            out.push_back(s.id);
    });
    if (error)
        *error = e;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(PpmxlReader, DecodesEveryColumn)
{
    const std::string l = line({"4321987654321", 123.4567891, -12.3456789});
    PpmxlStar s;
    ASSERT_TRUE(decodePpmxl(l, s));
    EXPECT_EQ(s.id, "4321987654321");
    EXPECT_NEAR(s.ra, 123.4567891, 1e-9);
    EXPECT_NEAR(s.dec, -12.3456789, 1e-9);
    EXPECT_FLOAT_EQ(s.pmRa, -12.3f);
    EXPECT_FLOAT_EQ(s.pmDec, 4.5f);
    EXPECT_FLOAT_EQ(s.epochRa, 1987.65f);
    EXPECT_FLOAT_EQ(s.epochDec, 1990.12f);
    EXPECT_EQ(s.raError, 120);
    EXPECT_EQ(s.decError, 95);
    EXPECT_FLOAT_EQ(s.pmRaError, 3.4f);
    EXPECT_FLOAT_EQ(s.j, 10.123f);
    EXPECT_FLOAT_EQ(s.jError, 0.021f);
    EXPECT_FLOAT_EQ(s.h, 9.876f);
    EXPECT_FLOAT_EQ(s.kError, 0.025f);
    EXPECT_FLOAT_EQ(s.b1, 13.1f);
    EXPECT_FLOAT_EQ(s.r1, 12.0f);
    EXPECT_FLOAT_EQ(s.i, 11.9f);
    // The survey flags are compared by their length of 5, without relying on a closing null in the
    // array.
    EXPECT_STREQ(std::string(s.surveys, 5).c_str(), "12345");
    EXPECT_EQ(s.observations, 5);
    EXPECT_EQ(s.flags, 3);
    EXPECT_EQ(s.recordKind, 1);

    // The same star is decoded into again, so J still holds 10.123 from the line above; the blank
    // field must overwrite it.
    ASSERT_TRUE(decodePpmxl(line({"7", 1.0, 1.0, 12.0, true}), s));
    EXPECT_EQ(s.j, -1000.0f) << "a blank field is a missing value";
    EXPECT_EQ(s.jError, -1000.0f);
    EXPECT_FALSE(decodePpmxl("garbage", s));
    EXPECT_FALSE(decodePpmxl(std::string(19, ' ') + "400.0000000  1.0000000", s)) << "RA out of range";
}

TEST(PpmxlReader, FilesAreQuarterDegreeBands)
{
    const auto bands = ppmxlBands();
    // Two hemispheres of 90 degrees with four quarters each. The index takes hemisphere (0 north,
    // 1 south), degree and quarter.
    ASSERT_EQ(bands.size(), 720u);
    EXPECT_EQ(bands[std::size_t(ppmxlBandIndex(0, 7, 2))].name, "n07c.dat");
    // Quarter 2 of degree 7 begins at 7 + 2 x 0.25 = 7.5. In the south the same file runs from
    // -7.75 to -7.5, so there 7.5 is the upper limit.
    EXPECT_DOUBLE_EQ(bands[std::size_t(ppmxlBandIndex(0, 7, 2))].decMin, 7.5);
    EXPECT_EQ(bands[std::size_t(ppmxlBandIndex(1, 7, 2))].name, "s07c.dat");
    EXPECT_DOUBLE_EQ(bands[std::size_t(ppmxlBandIndex(1, 7, 2))].decMax, -7.5);
    EXPECT_EQ(bands.back().name, "s89d.dat");
    // Each argument in turn is one past its range. The -1 must be caught before it is used as a
    // position in the bands.
    EXPECT_EQ(ppmxlBandIndex(2, 0, 0), -1);
    EXPECT_EQ(ppmxlBandIndex(0, 90, 0), -1);
    EXPECT_EQ(ppmxlBandIndex(0, 0, 4), -1);
}

TEST(PpmxlReader, FieldsAtZeroHoursPoleAndBandEdges)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {"1", 359.95, 0.05}, {"2", 0.02, 0.05}, {"3", 180.0, 0.05},  // n00a, both sides of 0h
        {"4", 10.0, -0.05},                                          // s00a
        {"5", 10.0, 0.25},                                           // first of n00b (edge)
        {"6", 45.0, 89.95}, {"7", 250.0, 89.99},                     // n89d
        {"8", 100.0, -89.99},                                        // s89d
    });
    // The order matters: in the first pass the accelerator file does not exist yet, so the reader
    // must manage by bisection, and the second pass builds it. Both must find the same stars.
    for (const bool withAccelerator : {false, true}) {
        SCOPED_TRACE(withAccelerator ? "accelerator" : "bisection");
        const std::string accel = folder + "/vur.ppi";
        if (withAccelerator) {
            vur::UsePpmxlFolders(folder, accel);
            std::int32_t error = -1;
            // The accelerator is built by one call per band, in the order of the files. The first
            // argument is true only for the last band and completes the index, so the file is
            // looked for only after the loops.
            for (int h = 0; h < 2; ++h)
                for (int b = 0; b < 90; ++b)
                    for (int p = 0; p < 4; ++p)
                        ASSERT_EQ(vur::ComputePpmxlAccelerator(h == 1 && b == 89 && p == 3, h, b, p, error), 0)
                            << error;
            ASSERT_TRUE(QFile::exists(QString::fromStdString(accel)));
        }
        CountingLayer files;
        TextZoneCatalogue cat(files, ppmxlBands(), ppmxlRa, PpmxlErrors);
        ASSERT_TRUE(cat.open(folder, accel));
        const struct {
            const char *name;
            double decMin, decMax, raMin, raMax;
            std::vector<std::string> ids;
        } rows[] = {
            {"through 0h", -0.1, 0.1, 359.9, 0.1, {"1", "2"}},
            {"either side of the equator", -0.1, 0.1, 9.0, 11.0, {"4"}},
            {"band edge", 0.24, 0.26, 9.0, 11.0, {"5"}},
            {"north pole", 89.9, 90.0, 0.0, 360.0, {"6", "7"}},
            {"south pole", -90.0, -89.9, 0.0, 360.0, {"8"}},
            {"empty", 30.0, 31.0, 0.0, 360.0, {}},
        };
        for (const auto &r : rows) {
            // Starting from -1 shows that the reader really reported success, also for the field
            // whose bands have no files.
            std::int16_t e = -1;
            EXPECT_EQ(idsOf(cat, r.decMin, r.decMax, r.raMin, r.raMax, &e), r.ids) << r.name;
            EXPECT_EQ(e, 0) << r.name;
        }
    }
}

TEST(PpmxlReader, ReadsOnlyTheFilesAndBytesTheFieldTouches)
{
    QTemporaryDir dir;
    std::vector<Star> stars;
    // Eight files, n00a to n01d, each with 2000 stars 0.18 degrees apart, which goes once round
    // the sky from 0 to 359.82.
    for (int band = 0; band < 8; ++band)
        for (int i = 0; i < 2000; ++i)
            stars.push_back({std::to_string(band * 10000 + i), i * 0.18, band * 0.25 + 0.1});
    const std::string folder = writeCatalogue(dir, stars);
    // All lines are equally long, so any one of them gives the size of a file.
    const std::size_t fileBytes = 2000 * line(stars[0]).size();
    for (const bool withAccelerator : {false, true}) {
        SCOPED_TRACE(withAccelerator ? "accelerator" : "bisection");
        const std::string accel = folder + "/vur.ppi";
        if (withAccelerator) {
            vur::UsePpmxlFolders(folder, accel);
            std::int32_t error = -1;
            // The stars are all northern, so the index is completed after the last northern band,
            // without any calls for the south.
            for (int b = 0; b < 90; ++b)
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ(vur::ComputePpmxlAccelerator(b == 89 && p == 3, 0, b, p, error), 0) << error;
        }
        CountingLayer files;
        TextZoneCatalogue cat(files, ppmxlBands(), ppmxlRa, PpmxlErrors);
        ASSERT_TRUE(cat.open(folder, accel));
        // Whatever open() read is forgotten here, so that the counts belong to the field alone.
        files.clear();
        // The stars of these three files lie at 0.35, 0.60 and 0.85 degrees. From 100 to 101
        // degrees come numbers 556 (100.08) to 561 (100.98), six in each file.
        EXPECT_EQ(idsOf(cat, 0.3, 0.9, 100.0, 101.0).size(), 3u * 6u);  // n00b, n00c, n00d
        std::set<std::string> touched;
        std::size_t total = 0;
        for (const auto &b : files.bytes) {
            if (b.first == "vur.ppi")
                continue;
            touched.insert(b.first);
            total += b.second;
        }
        EXPECT_EQ(touched, (std::set<std::string>{"n00b.dat", "n00c.dat", "n00d.dat"}));
        // The limit is a fifth of the three files together. Reading even one of them whole would
        // exceed it.
        EXPECT_LT(total, 3 * fileBytes / 5);
    }
}

TEST(PpmxlReader, DamagedTruncatedAndStaleFiles)
{
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {{"1", 10.0, 0.05}, {"2", 11.0, 0.05}, {"3", 12.0, 0.05}});
    const QString path = dir.filePath(QStringLiteral("n00a.dat"));
    QByteArray bytes = qor::test::readFile(path);
    const std::string accel = folder + "/vur.ppi";
    vur::UsePpmxlFolders(folder, accel);
    std::int32_t error = 0;
    // No call of this northern half completes the index; that is left to the last southern band
    // below. The index describes the three-star file, before the rows change it.
    for (int b = 0; b < 90; ++b)
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(vur::ComputePpmxlAccelerator(0, 0, b, p, error), 0);
    for (int b = 0; b < 90; ++b)
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(vur::ComputePpmxlAccelerator(b == 89 && p == 3, 1, b, p, error), 0);

    SystemFileLayer files;
    struct Row {
        const char *name;
        QByteArray content;
        std::vector<std::string> ids;
        std::int16_t error;
    };
    QByteArray garbled = bytes;
    // The three lines are equally long, so a third of the size is the start of the second. Offset
    // 25 falls in the RA, which takes offsets 19 to 29 of a line.
    garbled[int(bytes.size() / 3) + 25] = 'x';  // the second line's RA
    // An index that no longer fits its file is passed over without an error, and the added star is
    // found. Damage in the catalogue itself does give an error, yet the good stars are still
    // handed over, so a caller can get both stars and an error from one field.
    const Row rows[] = {
        {"stale accelerator, bisection", bytes + line({"4", 13.0, 0.05}).c_str(), {"1", "2", "3", "4"}, 0},
        {"truncated last line", bytes.left(bytes.size() - 40), {"1", "2"}, PpmxlError::CannotAccess},
        {"a garbled line is skipped", garbled, {"1", "3"}, PpmxlError::CannotAccess},
    };
    for (const Row &r : rows) {
        qor::test::writeFile(path, r.content);
        TextZoneCatalogue cat(files, ppmxlBands(), ppmxlRa, PpmxlErrors);
        // Only the stale row is given the accelerator. The damaged files are opened without one,
        // so their errors come from the text alone.
        ASSERT_TRUE(cat.open(folder, r.error == 0 ? accel : std::string()));
        std::int16_t e = -1;
        EXPECT_EQ(idsOf(cat, 0.0, 0.2, 0.0, 360.0, &e), r.ids) << r.name;
        EXPECT_EQ(e, r.error) << r.name;
    }
    // An accelerator whose offsets run past the end of the file it describes.
    qor::test::writeFile(path, bytes);
    QByteArray a = qor::test::readFile(QString::fromStdString(accel));
    ASSERT_GT(a.size(), 16 + 8 * 100);
    // Overwrites the eight bytes from 416 on; the size check above makes sure they lie inside the
    // index. The length is given to QByteArray because the zero bytes would otherwise end the
    // string early.
    a.replace(16 + 8 * 50, 8, QByteArray("\xff\xff\xff\x7f\0\0\0\0", 8));
    qor::test::writeFile(QString::fromStdString(accel), a);
    TextZoneCatalogue cat(files, ppmxlBands(), ppmxlRa, PpmxlErrors);
    ASSERT_TRUE(cat.open(folder, accel));
    std::int16_t e = 0;
    idsOf(cat, 0.0, 0.2, 0.0, 360.0, &e);
    EXPECT_EQ(e, PpmxlError::Accelerator);
    EXPECT_EQ(vur::ComputePpmxlAccelerator(0, 2, 0, 0, error), -1);
    EXPECT_EQ(error, PpmxlError::Zones);
}

// A rebuild over a folder holding no PPMXL file (set to nothing, missing, empty, or
// holding only other files) is refused on its first file with the catalogue's "cannot
// access" text and leaves the index in use as it was; a folder with one file builds.
TEST(PpmxlReader, RebuildWithoutTheCatalogueKeepsTheOldIndex)
{
    // The index has a folder of its own, so that it is never itself a file in one of the catalogue
    // folders tried.
    QTemporaryDir dir, index, empty, other;
    writeCatalogue(dir, {{"1", 10.0, 0.05}});
    writeBytes(other.filePath(QStringLiteral("readme.txt")).toStdString(), "not a zone\n");
    const std::string accel = index.filePath(QStringLiteral("vur.ppi")).toStdString();
    const struct {
        const char *name;
        std::string folder;
        std::int32_t error;
    } rows[] = {
        {"no folder set", std::string(), PpmxlError::CannotAccess},
        {"missing folder", dir.filePath(QStringLiteral("none")).toStdString(), PpmxlError::CannotAccess},
        {"empty folder", empty.path().toStdString(), PpmxlError::CannotAccess},
        {"other files only", other.path().toStdString(), PpmxlError::CannotAccess},
        {"one file", dir.path().toStdString(), 0},
    };
    for (const auto &r : rows) {
        // Not a real index, only bytes to recognise: a refused rebuild must leave them exactly as
        // they are, and a good one must replace them.
        const QByteArray old("the index of a good catalogue");
        qor::test::writeFile(QString::fromStdString(accel), old);
        vur::UsePpmxlFolders(r.folder, accel);
        std::int32_t error = -1;
        std::int16_t result = 0;
        int pieces = 0;
        // Every loop stops at the first result other than 0. The count goes up after the call, the
        // refused one included, so a refusal on the first file leaves it at 1.
        for (int h = 0; h < 2 && result == 0; ++h)
            for (int b = 0; b < 90 && result == 0; ++b)
                for (int p = 0; p < 4 && result == 0; ++p, ++pieces)
                    result = vur::ComputePpmxlAccelerator(h == 1 && b == 89 && p == 3, h, b, p, error);
        if (r.error != 0) {
            EXPECT_EQ(result, -1) << r.name;
            EXPECT_EQ(pieces, 1) << r.name << ": refused on the first file";
            EXPECT_EQ(error, r.error) << r.name;
            EXPECT_EQ(qor::test::readFile(QString::fromStdString(accel)), old) << r.name;
            // A refused rebuild must not leave its working file beside the index either.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(accel + ".part"))) << r.name;
        } else {
            EXPECT_EQ(result, 0) << r.name << ": error " << error;
            EXPECT_NE(qor::test::readFile(QString::fromStdString(accel)), old) << r.name;
        }
    }
}

TEST(PpmxlChart, StarsOnASmallFieldAndTheirInformation)
{
    const std::string data = dataFolder();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    const std::string folder = writeCatalogue(dir, {
        {"111", 83.80, -5.45, 11.0}, {"222", 83.82, -5.43, 13.0},
        {"333", 83.84, -5.44, 17.0},  // fainter than the limit
        {"444", 90.0, -5.40},         // outside the field
    });
    vur::ChartRequest r = smallField(data, 83.82, -5.44, 0.5);
    r.PpmxlDisplayed = 1;
    r.Ppmxl_path = folder;
    // No index is built at this path, so the chart has to find its stars without one.
    r.PpmxlIndexPath = folder + "/vur.ppi";
    ChartRun c;
    ASSERT_EQ(c.run(r), 0) << r.ErrorNumber;
    const auto seen = c.of(r, vur::CatalogueCode::Ppmxl);
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen.count("111") && seen.count("222"));
    // The fourth value of a test star is its r1, and the other magnitudes on the line differ from
    // 11.0, so this shows that the chart takes its magnitude from r1.
    EXPECT_NEAR(seen.at("111")->Magnitude, 11.0f, 1e-4);

    const vur::ChartObject &o = *seen.at("222");
    PpmxlStar s;
    std::int32_t error = -1;
    ASSERT_EQ(vur::InfoPpmxl("222", float(o.RightAscension), float(o.Declination), s, error), 0) << error;
    EXPECT_NEAR(s.dec, -5.43, 1e-7);
    // The place is that of a real star and only the id is unknown, so the look-up must not settle
    // for whatever star lies there.
    EXPECT_EQ(vur::InfoPpmxl("999", float(o.RightAscension), float(o.Declination), s, error), -1);
    EXPECT_EQ(error, PpmxlError::NotFound);

    // The same request ran well a moment ago. Changing its folder must take effect on the next
    // run, not be hidden by the catalogue already open.
    r.Ppmxl_path = folder + "/none";
    EXPECT_EQ(c.run(r), -1);
    EXPECT_EQ(r.ErrorNumber, PpmxlError::CannotAccess);
}

} // namespace
