// The image atlas's index vur.bti (a fixture written here in the documented layout):
// parsing line by line, the look-up by place and the atlas objects on the chart.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/imageatlas.h"

namespace {

// The index file gives places in degrees while the library calls take and return radians, so the
// tests multiply by this going in and divide coming out.
constexpr double Deg = M_PI / 180.0;

// Three good entries and three that must be rejected: a line without fields, a right ascension of
// 400 degrees and a 13-character name. The "#" line and the blank line count as neither, and the
// line ends mix CRLF with LF on purpose of the checks below.
const char *const kIndex =
    "# The image atlas: ra|dec|kind|major|minor|inclination|messier|mag|designation|name|other|comment|image\r\n"
    "10.6848|41.2690|8|1780|700|35|31|3.4|N224|M31|NGC224|Androm. gal.|ATL00031\r\n"
    "\r\n"
    "83.8221|-5.3911|12|850|600|-1|42|4.0|N1976|M42||Orion neb.|ATL00042\n"
    "85.2500|-2.4583|13|60|45|-1|0||I434||B33|Tete cheval|\n"
    "bad line without fields\n"
    "400|0|8|1|1|1|0|1|X|n|o|c|i\n"
    "10|0|8|1|1|1|0|1|X|name too long|o|c|i\n";

// The ASSERT inside leaves this helper, not the test that called it, so after a failed open the
// caller carries on without an index. The file is flushed and closed when f goes out of scope,
// before the caller reads it. The text ends at its first NUL.
void writeIndex(const QString &folder, const char *text)
{
    QFile f(QDir(folder).filePath(QStringLiteral("vur.bti")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(ImageAtlas, LinesReadOneByOne)
{
    vur::AtlasIndex index;
    vur::parseAtlasIndex(kIndex, index);
    ASSERT_EQ(index.objects.size(), 3u);
    EXPECT_EQ(index.rejected, 3u);
    const vur::AtlasObject &m31 = index.objects[0];
    EXPECT_NEAR(m31.ra / Deg, 10.6848, 1e-9);
    EXPECT_NEAR(m31.dec / Deg, 41.2690, 1e-9);
    EXPECT_EQ(m31.kind, 8);
    EXPECT_EQ(m31.major, 1780);
    EXPECT_EQ(m31.minor, 700);
    EXPECT_EQ(m31.inclination, 35);
    EXPECT_EQ(m31.messier, 31);
    EXPECT_FLOAT_EQ(m31.magnitude, 3.4f);
    EXPECT_EQ(m31.designation, "N224");
    EXPECT_EQ(m31.comment, "Androm. gal.");
    EXPECT_EQ(m31.image, "ATL00031");
    // The IC 434 line has an empty magnitude field, which is read as -1000 and not as 0, a real
    // magnitude.
    EXPECT_FLOAT_EQ(index.objects[2].magnitude, -1000.0f);
    EXPECT_EQ(index.objects[2].name, "");
}

TEST(ImageAtlas, LookUpByPlaceAndObjectsOnTheChart)
{
    QTemporaryDir dir;
    writeIndex(dir.path(), kIndex);
    const std::string folder = dir.path().toStdString();
    // The folder belongs to a store shared by the whole process. It is set back to an empty string
    // at the end of the test because the temporary folder disappears with dir.
    vur::catalog::libraryStore().setFolder(folder);
    // Room for 8, 9, 13 and 8 characters plus the closing NUL; "ATL00031" fills its buffer
    // exactly.
    char name[9], other[10], comment[14], image[9];
    // Starting values that neither look-up is expected to leave behind, so the checks on them show
    // that the call wrote its results.
    std::int16_t number = -1;
    std::int32_t error = -1;
    // 20" from M 31's place: found; 2' away: not.
    ASSERT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float((41.2690 + 20.0 / 3600.0) * Deg), 1, name, other, comment,
                                 image, number, error),
              0);
    EXPECT_STREQ(name, "M31");
    EXPECT_STREQ(other, "NGC224");
    EXPECT_STREQ(comment, "Androm. gal.");
    EXPECT_STREQ(image, "ATL00031");
    EXPECT_EQ(number, 31);
    EXPECT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float((41.2690 + 2.0 / 60.0) * Deg), 1, name, other, comment,
                                 image, number, error),
              -1);
    EXPECT_EQ(error, vur::AtlasError::NotFound);
    // A failed look-up clears what the successful one before it left in the same variables: the
    // name goes from "M31" to empty and the number from 31 to 0.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(number, 0);

    // The chart of the atlas (Deepsky_database 5).
    vur::ChartRequest r;
    r.ProgramFolder = r.Catalog_path = folder;
    r.CentreRA = float(84.5 * Deg);
    // M 42 and IC 434 lie within about 1.6 degrees of this centre in declination and less than a
    // degree in right ascension; M 31 is more than 70 degrees away in right ascension.
    r.CentreDE = float(-4.0 * Deg);
    r.Field = float(5.0 * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.StarMagnitudeLimit = 6.0f;
    r.DeepSkyMagnitudeLimit = 1000.0f;
    r.Dsadv_inmo = 1;
    r.ImageAtlasDisplayed = 1;
    // The capacities describe the vectors allocated below, which are handed over as bare pointers.
    // Change a capacity and its vector size together, or the call is told of room that isn't
    // there.
    r.ObjectCapacity = 100;
    r.GridCapacity = 3500;
    r.ConstellationLineCapacity = 2500;
    r.HorizonCapacity = 800;
    r.MilkyWayCapacity = 1400;
    r.FieldOnly = 1;
    std::vector<vur::ChartObject> objects(100);
    std::vector<double> grid(3500), lines(2500), horizon(800), milky(1400);
    vur::ObserverSite site;
    vur::ComputeObjectsPositions(r, 1.0, 2024.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                 milky.data());
    // Keyed by designation, so two objects with the same one would count once. The pointers refer
    // into objects, which must not be resized while the map is in use.
    std::map<std::string, const vur::ChartObject *> atlas;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (objects[std::size_t(i)].Catalogue == vur::CatalogueCode::ImageAtlas)
            atlas[objects[std::size_t(i)].Designation] = &objects[std::size_t(i)];
    ASSERT_EQ(atlas.size(), 2u) << "M 42 and IC 434 in the field, M 31 outside";
    const vur::ChartObject &m42 = *atlas.at("N1976");
    EXPECT_EQ(m42.Kind, 12);
    // The three attributes carry the major axis, minor axis and inclination of the index line, and
    // Flags carries the Messier number.
    EXPECT_EQ(m42.Attribute1, 850);
    EXPECT_EQ(m42.Attribute2, 600);
    EXPECT_EQ(m42.Attribute3, -1);
    EXPECT_EQ(m42.Flags, 42);
    EXPECT_FLOAT_EQ(m42.Magnitude, 4.0f);
    EXPECT_NEAR(m42.RightAscension / Deg, 83.8221, 1e-6);
    EXPECT_FLOAT_EQ(atlas.at("I434")->Magnitude, -1000.0f);

    // Without an index the atlas cannot be opened.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("vur.bti")));
    // The folder is still set and the same place was found earlier, so an index read before the
    // file was removed must not answer here.
    EXPECT_EQ(vur::InfoBTinField(float(10.6848 * Deg), float(41.2690 * Deg), 1, name, other, comment, image, number,
                                 error),
              -1);
    EXPECT_EQ(error, vur::AtlasError::CannotOpen);
    vur::catalog::libraryStore().setFolder(std::string());
}

// The designations of field 14 give each catalogue's list and the searches by name.
const char *const kCatalogueIndex =
    "83.8221|-5.3911|12|850|600|-1|42|4.0|N1976|M42|N1976||M42_1|M 42;NGC 1976;Sh2-281;LBN 974\n"
    "83.8800|-5.2700|12|200|150|-1|43|9.0|N1982|M43|N1982||M43_1|M 43;NGC 1982\n"
    "85.2500|-2.4583|13|60|45|-1|0||I434||B33|Tete cheval|I434_1|IC 434;B 33\n"
    "98.0000|5.0000|13|60|45|-1|0||N2237||N2237|Rosette|N2237_1|NGC 2237\n"
    "97.9000|4.9000|13|60|45|-1|0||N197||N197||N197_1|NGC 197\n"
    "10.0000|10.0000|13|60|45|-1|0||N19||N19|||NGC 19\n"
    "10|0|8|1|1|1|0|1|X|n|o|c|i|too|many\n";

// Fills the buffer with 'x' so that the NULs between names have to come from the query, not from
// zeroed memory. The list is built from count whatever the outcome, so callers must check result
// themselves.
std::vector<std::string> listOf(const std::string &catalogue, const std::string &filter, std::int16_t &result)
{
    std::vector<char> buffer(vur::kAtlasListBufferSize, 'x');
    std::int16_t count = -1;
    std::int32_t error = -1;
    result = vur::QueryBTObjectList(catalogue, 0, count, buffer.data(), error, filter);
    return vur::AtlasListNames(buffer.data(), count);
}

TEST(ImageAtlas, CatalogueListsAndSearchesByName)
{
    QTemporaryDir dir;
    writeIndex(dir.path(), kCatalogueIndex);
    vur::catalog::libraryStore().setFolder(dir.path().toStdString());
    vur::AtlasIndex index;
    ASSERT_NE(vur::LoadAtlasIndex(dir.path().toStdString()), nullptr);
    // Fourteen fields are accepted here and thirteen in kIndex; the last line has one too many.
    EXPECT_EQ(vur::LoadAtlasIndex(dir.path().toStdString())->rejected, 1u) << "15 fields";
    EXPECT_EQ(vur::AtlasCatalogues().size(), 51u);
    EXPECT_STREQ(vur::AtlasCatalogues().front().name, "Abell");
    EXPECT_STREQ(vur::AtlasCatalogues().back().name, "Vorontsov-Velyaminov");

    // A typed number selects by its leading digits: "19" gives 19, 197, 1976 and 1982, but not
    // 2237. The file holds the NGC entries as 1976, 1982, 2237, 197, 19, so the expected order
    // comes from sorting.
    struct Row {
        const char *name, *catalogue, *filter;
        std::vector<std::string> names;
    } rows[] = {
        {"messier by number", "Messier", "", {"42", "43"}},
        {"ngc all, numeric order", "New General Catalogue (NGC)", "", {"19", "197", "1976", "1982", "2237"}},
        {"ngc typed 19", "New General Catalogue (NGC)", "19", {"19", "197", "1976", "1982"}},
        {"ngc typed 197", "New General Catalogue (NGC)", "197", {"197", "1976"}},
        {"ngc typed 22", "New General Catalogue (NGC)", "22", {"2237"}},
        {"ngc typed 5", "New General Catalogue (NGC)", "5", {}},
        {"barnard", "Barnard", "", {"33"}},
        {"sharpless prefix without blank", "Sharpless", "", {"281"}},
        {"a catalogue with no object", "Gum", "", {}},
    };
    for (const Row &r : rows) {
        // Starts at 1, which is neither success (0) nor failure (-1). A known catalogue without
        // objects, such as Gum, still succeeds with an empty list; an unknown name fails.
        std::int16_t result = 1;
        EXPECT_EQ(listOf(r.catalogue, r.filter, result), r.names) << r.name;
        EXPECT_EQ(result, 0) << r.name;
    }
    std::int16_t result = 0;
    listOf("No such catalogue", "", result);
    EXPECT_EQ(result, -1);

    double ra = 0, dec = 0;
    std::int32_t error = 0;
    ASSERT_EQ(vur::SearchBTobject("", "Messier", "42", 0, ra, dec, error), 0);
    EXPECT_NEAR(ra / Deg, 83.8221, 1e-9);
    // Sh2-281 is another designation in the M 42 entry, so this search must end at the declination
    // of M 42.
    ASSERT_EQ(vur::SearchBTobject("", "Sharpless", "281", 0, ra, dec, error), 0);
    EXPECT_NEAR(dec / Deg, -5.3911, 1e-9);
    ASSERT_EQ(vur::SearchOstraobject("2237", "", "", 0, ra, dec, error), 0) << "an NGC number alone";
    EXPECT_NEAR(ra / Deg, 98.0, 1e-9);
    EXPECT_EQ(vur::SearchBTobject("", "Messier", "44", 0, ra, dec, error), -1);
    EXPECT_EQ(error, vur::AtlasError::UnknownObject);
    EXPECT_EQ(vur::SearchBTobject("", "Messier", "*", 0, ra, dec, error), -1) << "names are literal";

    // The entry at a place: the three designations and the picture.
    char a[9], b[10], c[14], img[9];
    std::int32_t unused = 0;
    ASSERT_EQ(vur::InfoBTinCatalog(float(85.25 * Deg), float(-2.4583 * Deg), a, b, c, img, unused, error), 0);
    // The Messier name is empty in this entry, and it comes back as an empty string while the
    // other texts are filled.
    EXPECT_STREQ(a, "");
    EXPECT_STREQ(b, "B33");
    EXPECT_STREQ(c, "Tete cheval");
    EXPECT_STREQ(img, "I434_1");
    EXPECT_EQ(vur::InfoBTinCatalog(float(120 * Deg), float(-2.4583 * Deg), a, b, c, img, unused, error), -1);
    EXPECT_EQ(error, vur::AtlasError::UnknownObject) << "a UI text for the browser's message";
    vur::catalog::libraryStore().setFolder(std::string());
}

TEST(ImageAtlas, ListBufferHoldsWhatFitsIn4096Bytes)
{
    QTemporaryDir dir;
    std::string text;
    // Fourteen fields with only the last designation varying. The numbers run from 10001 to 11500,
    // all five digits long, so every name takes the same space in the list.
    for (int i = 1; i <= 1500; ++i)
        text += "10|10|8|1|1|1|0||X|||||NGC " + std::to_string(10000 + i) + "\n";
    writeIndex(dir.path(), text.c_str());
    vur::catalog::libraryStore().setFolder(dir.path().toStdString());
    std::int16_t result = 1;
    const std::vector<std::string> names = listOf("New General Catalogue (NGC)", "", result);
    EXPECT_EQ(result, 0);
    // 4096 / 6 gives 682 whole names in 4092 bytes; the four bytes left can't hold another. The
    // cut is not reported as an error, and the list keeps the lowest numbers, ending at 10682.
    ASSERT_EQ(names.size(), 4096u / 6u) << "five digits and a NUL each";
    EXPECT_EQ(names.back(), std::to_string(10000 + 4096 / 6));
    vur::catalog::libraryStore().setFolder(std::string());
}

TEST(ImageAtlas, InformationTextsOutOfTheFoldersIndex)
{
    // An entry is "*name size", a line feed, then exactly size bytes, with the next entry
    // following directly. The first text is 7 + 2 + 3 = 12 bytes and includes a line break and a
    // "#", so the size and not the content marks its end.
    const std::string index = std::string("*M42_1 12\n{Orion}\r\n#1 ") + "*M42_2 5\n{two}" + "*N2237_1 0\n";
    std::string inf;
    ASSERT_TRUE(vur::FindInfInIndex(index, "M42_1", inf));
    EXPECT_EQ(inf, "{Orion}\r\n#1 ");
    ASSERT_TRUE(vur::FindInfInIndex(index, "m42_2", inf)) << "names compared without case";
    EXPECT_EQ(inf, "{two}");
    ASSERT_TRUE(vur::FindInfInIndex(index, "N2237_1", inf));
    EXPECT_EQ(inf, "");
    // The whole name must match: "M42" is just the beginning of "M42_1" and "M42_2".
    EXPECT_FALSE(vur::FindInfInIndex(index, "M42", inf));
    EXPECT_FALSE(vur::FindInfInIndex("*M42_1 99\nshort", "M42_1", inf)) << "size beyond the end";
    // Text ahead of the first entry makes the search fail, even though a well-formed entry
    // follows.
    EXPECT_FALSE(vur::FindInfInIndex("garbage\n*M42_1 1\nx", "M42_1", inf));
    EXPECT_FALSE(vur::FindInfInIndex("*M42_1 1x\nx", "M42_1", inf));

    QTemporaryDir dir;
    const std::string idx = dir.filePath(QStringLiteral("05H.IDX")).toStdString();
    {
        // The inner block closes the file, and so flushes it, before ExtractInfFile opens it by
        // name.
        QFile f(QString::fromStdString(idx));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(index.data(), qint64(index.size()));
    }
    const std::string out = dir.filePath(QStringLiteral("_Qorw_tmp.idx")).toStdString();
    ASSERT_EQ(vur::ExtractInfFile(idx, out, "M42_2"), 0);
    QFile f(QString::fromStdString(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{two}"));
    // A name absent from the index and an index that can't be opened both give -1; an output file
    // that can't be created gives -2.
    EXPECT_EQ(vur::ExtractInfFile(idx, out, "M1_1"), -1);
    EXPECT_EQ(vur::ExtractInfFile(dir.filePath(QStringLiteral("none.IDX")).toStdString(), out, "M42_1"), -1);
    EXPECT_EQ(vur::ExtractInfFile(idx, dir.filePath(QStringLiteral("no/such/folder/x")).toStdString(), "M42_1"), -2);
}

} // namespace
