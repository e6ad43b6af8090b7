// The user's catalogues: the list file vur.ucl, the three catalogue formats (the planner's
// object list, the field export's text, the compiled file) with their bad lines, the
// chart's code-14 objects and the searches of Find and the planner.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <limits>
#include <memory>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/computeobjects_internal.h"
#include "vur/usercatalogues.h"
#include "vur/atomicfile.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"
#include "support/usercatalogueusers.h"

namespace {

// Records, chart requests and the frame work in radians, so expected values written in degrees are
// multiplied by this. Right ascension in hours takes a further factor of 15, since 1 h is 15
// degrees.
constexpr double Deg = M_PI / 180.0;

// The paths and shown vectors run in parallel and must have the same length, because the test
// walks both with the index of paths. A displayed catalogue is stored as -1 and one not displayed
// as 0, so shown holds these values and not the characters of the text.
struct ListCase {
    const char *name;
    const char *text;
    bool complete;
    std::vector<std::string> paths;
    std::vector<std::int16_t> shown;
};

class UserCatalogueList : public ::testing::TestWithParam<ListCase> {};

TEST_P(UserCatalogueList, ReadsAsTheListRulesSay)
{
    const ListCase &c = GetParam();
    vur::UserCatalogueList list;
    list.CatalogueCount = 7; // reset by every read
    EXPECT_EQ(vur::ReadUserCatalogueListText(c.text, list), c.complete);
    // This check must stop the test when it fails, because the loop below reads as many entries as
    // the case expects.
    ASSERT_EQ(list.CatalogueCount, std::int16_t(c.paths.size()));
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
        EXPECT_EQ(list.CataloguePaths[i], c.paths[i]) << "entry " << i;
        EXPECT_EQ(list.CatalogueDisplayed[i], c.shown[i]) << "entry " << i;
    }
}

// The first character of a line is the flag, the second is skipped whatever it is, and the rest is
// the path: "1x/c.qor" gives "/c.qor" with -1, and a flag of 2 counts as 0. Two characters are
// enough for an entry with an empty path, while a single character stops the reading: the entries
// before it stay, /b.qor after it is not taken and the result is false. The case names become test
// names, so they hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserCatalogueList,
    ::testing::Values(
        ListCase{"empty", "", true, {}, {}},
        ListCase{"blanksInPath", "1 /home/a b/my cat.qor\r\n", true, {"/home/a b/my cat.qor"}, {-1}},
        ListCase{"otherFlags", "0 /a.qor\r\n2 /b.qor\r\n1x/c.qor\r\n", true, {"/a.qor", "/b.qor", "/c.qor"}, {0, 0, -1}},
        ListCase{"emptyLinesTakeNoIndex", "1 /a.qor\r\n\r\n\r\n0 /b.qor\n", true, {"/a.qor", "/b.qor"}, {-1, 0}},
        ListCase{"twoCharacters", "1 \r\n", true, {""}, {-1}},
        ListCase{"oneCharacterEnds", "1 /a.qor\r\n1\r\n1 /b.qor\r\n", false, {"/a.qor"}, {-1}},
        ListCase{"lastShown", "0 /a\r\n0 /b\r\n1 /c", true, {"/a", "/b", "/c"}, {0, 0, -1}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserCatalogueListFile, MissingFileAndWrittenTextReadBack)
{
    // A list file that cannot be read gives false and a count of 0, so a caller that ignores the
    // result still finds an empty list.
    vur::UserCatalogueList list;
    EXPECT_FALSE(vur::ReadUserCatalogueList("/nonexistent/vur.ucl", list));
    EXPECT_EQ(list.CatalogueCount, 0);
    // The same path is given twice on purpose: writer and reader both keep duplicates as entries
    // of their own, since an entry's place in the list identifies it elsewhere.
    const std::string text = vur::UserCatalogueListText({"/x y/a.qor", "/b.ccc", "/x y/a.qor"}, {true, false, true});
    EXPECT_EQ(text, "1 /x y/a.qor\r\n0 /b.ccc\r\n1 /x y/a.qor\r\n");
    ASSERT_TRUE(vur::ReadUserCatalogueListText(text, list));
    EXPECT_EQ(list.CatalogueCount, 3);
}

// The planner writes "nebuleuse planetaire, 19 59 36, +22 43 16,  7.4,  8 0 -1, "M 27"".
TEST(ObjectListCatalogue, ReadsThePlannersLinesAndSkipsBadOnes)
{
    const std::string text = "# Mes nébuleuses\r\n"
                             "# second comment, not the description\r\n"
                             "nebuleuse planetaire, 19 59 36, +22 43 16,  7.4,  8 0 -1, \"M 27\"\r\n"
                             "amas globulaire, 16 41 41, +36 27 37,  5.8,  20, \"M 13, Hercule\"\r\n"
                             "galaxie, 00 42 44, -00 30 00, ?,  190 60 35, \"Test \"quoted\"\"\r\n"
                             "\r\n"
                             "planete, 01 00 00, +10 00 00, 5, 1, \"bad type\"\r\n"
                             "galaxie, 25 00 00, +10 00 00, 5, 1, \"bad ra\"\r\n"
                             "galaxie, 01 00 00, +91 00 00, 5, 1, \"bad de\"\r\n"
                             "galaxie, 01 00 00, +10 00 00, x, 1, \"bad mag\"\r\n"
                             "galaxie, 01 00 00, +10 00 00, 5, 1, no quotes\r\n"
                             "etoile, 05 55 10, +07 24 25,  .5,  0 0 -1, \"Betelgeuse\"";
    vur::UserCatalogue c;
    vur::ParseObjectListCatalogue(text, c);
    EXPECT_EQ(c.description, "Mes nébuleuses");
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.badRecords, 5);
    EXPECT_EQ(c.firstError, vur::UserCatalogueError::UnknownType);
    EXPECT_EQ(c.firstErrorLine, 7);

    const vur::UserCatalogueRecord &m27 = c.records[0];
    EXPECT_EQ(m27.kind, vur::ObjectKind::PlanetaryNebula);
    // Worked through: 19 h 59 min 36 s is 19.99333 h, and times 15 that makes 299.9 degrees.
    EXPECT_NEAR(m27.rightAscension, (19 + 59 / 60.0 + 36 / 3600.0) * 15 * Deg, 1e-12);
    EXPECT_NEAR(m27.declination, (22 + 43 / 60.0 + 16 / 3600.0) * Deg, 1e-12);
    EXPECT_FLOAT_EQ(m27.magnitude, 7.4f);
    // The size field holds up to three numbers separated by blanks: major size, minor size and
    // angle. Here "8 0 -1" gives 8, 0 and -1, where the -1 stands for no angle.
    EXPECT_FLOAT_EQ(m27.majorSize, 8.0f);
    EXPECT_FLOAT_EQ(m27.minorSize, 0.0f);
    EXPECT_FLOAT_EQ(m27.inclination, -1.0f);
    EXPECT_EQ(m27.name, "M 27");
    EXPECT_EQ(c.records[1].name, "M 13, Hercule") << "a comma inside the quotes belongs to the name";
    EXPECT_EQ(c.records[1].kind, vur::ObjectKind::GlobularCluster);
    // The degrees here are zero, and an integer zero carries no sign: the minus has to be taken
    // from the text, or -0.5 degrees would come out as +0.5.
    EXPECT_NEAR(c.records[2].declination, -0.5 * Deg, 1e-12) << "the sign of -00 30 00 is kept";
    // A question mark in place of the magnitude is accepted and stored as -1000, the value the
    // charts treat as no magnitude. The "x" of the bad line is refused instead.
    EXPECT_FLOAT_EQ(c.records[2].magnitude, -1000.0f);
    EXPECT_FLOAT_EQ(c.records[2].inclination, 35.0f);
    // The name reaches to the last quote of the line, not to the next one, so quotes inside it
    // stay part of it.
    EXPECT_EQ(c.records[2].name, "Test \"quoted\"");
    EXPECT_FLOAT_EQ(c.records[3].magnitude, 0.5f);
}

// The error is written as a plain number here, which pins the values of the codes themselves and
// not only their names.
struct ErrorCase {
    const char *name;
    const char *line;
    std::int16_t error;
};
class ObjectListErrors : public ::testing::TestWithParam<ErrorCase> {};
TEST_P(ObjectListErrors, NamesTheLinesFault)
{
    vur::UserCatalogue c;
    vur::ParseObjectListCatalogue(std::string("galaxie, 01 00 00, +10 00 00, 5, 1, \"ok\"\r\n") + GetParam().line, c);
    EXPECT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.firstError, GetParam().error);
    EXPECT_EQ(c.firstErrorLine, 2);
}
// Minutes of 60 are already out of range, so "01 60 00" is a bad right ascension. A line that has
// only its name left after the declination gives 5229, the same code as a negative size, and not
// the code for the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ObjectListErrors,
    ::testing::Values(ErrorCase{"type", "nebula, 01 00 00, +10 00 00, 5, 1, \"x\"", 5224},
                      ErrorCase{"ra", "galaxie, 01 60 00, +10 00 00, 5, 1, \"x\"", 5226},
                      ErrorCase{"de", "galaxie, 01 00 00, +10 00 x, 5, 1, \"x\"", 5228},
                      ErrorCase{"size", "galaxie, 01 00 00, +10 00 00, 5, -3, \"x\"", 5229},
                      ErrorCase{"fewFields", "galaxie, 01 00 00, +10 00 00, \"x\"", 5229},
                      ErrorCase{"name", "galaxie, 01 00 00, +10 00 00, 5, 1, x", 5231}),
    [](const auto &info) { return std::string(info.param.name); });

// The field export's lines with each of its separators and both decimal marks.
TEST(TextCatalogue, ReadsTheFieldExportWithAnySeparator)
{
    // The literals are split after the hexadecimal escapes because an escape takes in every
    // hexadecimal digit that follows: "\xB0" joined to "00" or "\xE9" joined to "b" would be read
    // as one number. The degree sign and the accented e come both as Latin-1 (one byte) and as
    // UTF-8 (two bytes), and both spellings must be understood within one text.
    const std::string text = "AD; DE; Type; Mag; Nom\r\n"
                             "05h34m31,94s; +22\xB0" "00'52,1\"; N\xE9" "buleuse diffuse; 8,4; M 1\r\n"
                             "05h35m17.30s\t-05\xC2\xB0" "23'28\"\tAmas ouvert et n\xC3\xA9" "buleuse diffuse\t4.0\tM 42\r\n"
                             "12h00m00s, +10\xB0" "00'00\", Etoile, -, HD 1, bis\r\n"
                             "01h00m00s +10\xB0" "00'00\" Galaxie 12,5 NGC 1 A\r\n"
                             "xx; yy; Etoile; 1; bad\r\n"
                             "01h00m00s; +10\xB0" "00'00\"; Planete; 1; bad type\r\n";
    vur::UserCatalogue c;
    vur::ParseTextCatalogue(text, "export.txt", c);
    // None of the lines starts with "#", so the description is the name handed to the parser.
    EXPECT_EQ(c.description, "export.txt");
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.badRecords, 2);
    EXPECT_EQ(c.firstError, vur::UserCatalogueError::BadRightAscension);
    EXPECT_EQ(c.firstErrorLine, 6);
    EXPECT_EQ(c.records[0].kind, vur::ObjectKind::DiffuseNebula);
    // The seconds "31,94" have a decimal comma in a line separated by semicolons and must be read
    // as 31.94, while in the line separated by commas the same character parts the fields.
    EXPECT_NEAR(c.records[0].rightAscension, (5 + 34 / 60.0 + 31.94 / 3600.0) * 15 * Deg, 1e-12);
    EXPECT_NEAR(c.records[0].declination, (22 + 52.1 / 3600.0) * Deg, 1e-12);
    EXPECT_FLOAT_EQ(c.records[0].magnitude, 8.4f);
    EXPECT_EQ(c.records[0].name, "M 1");
    EXPECT_EQ(c.records[1].kind, vur::ObjectKind::ClusterWithNebula);
    EXPECT_NEAR(c.records[1].declination, -(5 + 23 / 60.0 + 28 / 3600.0) * Deg, 1e-12);
    EXPECT_EQ(c.records[1].name, "M 42");
    // A dash for the magnitude is taken as none and stored as -1000, like the question mark of the
    // planner's format.
    EXPECT_FLOAT_EQ(c.records[2].magnitude, -1000.0f);
    EXPECT_EQ(c.records[2].name, "HD 1, bis") << "the name runs to the end of the line";
    // With blanks as the only separator the fields are still told apart: "12,5" is one magnitude,
    // and all that follows it is the name, blanks included.
    EXPECT_EQ(c.records[3].kind, vur::ObjectKind::Galaxy);
    EXPECT_FLOAT_EQ(c.records[3].magnitude, 12.5f);
    EXPECT_EQ(c.records[3].name, "NGC 1 A");
}

TEST(CompiledCatalogue, WriterAndReaderAgreeAndDamageIsBounded)
{
    // The second of the three records is made invalid on purpose: the writer takes it as it is and
    // the reader refuses it, so the third shows that reading goes on at the right byte after a
    // skipped record.
    std::vector<vur::UserCatalogueRecord> records(3);
    records[0].kind = vur::ObjectKind::Galaxy;
    records[0].rightAscension = 1.0;
    records[0].declination = -0.3;
    records[0].magnitude = 10.5f;
    records[0].majorSize = 3.5f;
    records[0].minorSize = 1.2f;
    records[0].inclination = 45.0f;
    records[0].name = std::string(200, 'n');
    records[0].text = "ligne 1\nligne 2";
    records[1].name = "bad";
    records[1].declination = 2.0; // beyond the pole: skipped on reading
    records[2].name = "third";
    records[2].rightAscension = 6.0;
    const std::string bytes = vur::CompiledCatalogueBytes("Mon catalogue", records);

    vur::UserCatalogue c;
    ASSERT_TRUE(vur::ParseCompiledCatalogue(bytes, c));
    EXPECT_EQ(c.kind, vur::UserCatalogueKind::Compiled);
    EXPECT_EQ(c.description, "Mon catalogue");
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.badRecords, 1);
    EXPECT_EQ(c.firstError, vur::UserCatalogueError::Damaged);
    // A compiled file has no lines, so this field holds the number of the record counted from 1:
    // records[1] is reported as 2.
    EXPECT_EQ(c.firstErrorLine, 2);
    EXPECT_EQ(c.records[0].name, std::string(104, 'n')) << "names are cut at 104 bytes";
    EXPECT_EQ(c.records[0].text, "ligne 1\nligne 2");
    EXPECT_DOUBLE_EQ(c.records[0].declination, -0.3);
    EXPECT_FLOAT_EQ(c.records[0].inclination, 45.0f);
    EXPECT_EQ(c.records[1].name, "third");

    // Cut inside the last record: the earlier ones stay.
    ASSERT_TRUE(vur::ParseCompiledCatalogue(bytes.substr(0, bytes.size() - 3), c));
    // Of the three records the first is good, the second is refused for its declination and the
    // third is cut short, which leaves one. The result is still true, because a damaged tail does
    // not make the whole catalogue unreadable.
    EXPECT_EQ(c.records.size(), 1u);
    // A count far beyond the file reserves nothing it cannot hold and reads what is there.
    std::string huge = bytes;
    const std::uint32_t many = 0xFFFFFFFFu;
    // The count of records is overwritten in place, behind the first 136 bytes of the file. The
    // records themselves stay as they were.
    std::memcpy(&huge[8 + 128], &many, 4);
    ASSERT_TRUE(vur::ParseCompiledCatalogue(huge, c));
    EXPECT_EQ(c.records.size(), 2u);
    // The count promises 4294967295 records and three are there, so 4294967292 are missing, and
    // the refused one makes 4294967293. That is beyond 2147483647, the most a signed 32-bit number
    // holds, so the tally has to stop there and not wrap to a negative number.
    EXPECT_EQ(c.badRecords, std::numeric_limits<std::int32_t>::max()) << "the records the count promises are counted lost, at most what the tally holds";
    // This count is just beyond the signed range and lands exactly on the limit: 2147483649 less
    // the three records present is 2147483646, and the refused one brings it to 2147483647.
    const std::uint32_t half = 0x80000001u;
    std::memcpy(&huge[8 + 128], &half, 4);
    ASSERT_TRUE(vur::ParseCompiledCatalogue(huge, c));
    EXPECT_EQ(c.badRecords, std::numeric_limits<std::int32_t>::max());
    // Seven bytes are too few to be known as a compiled catalogue, which is a different fault from
    // the one below: there the start of the file is intact but it ends at byte 40, before the
    // count of records, so it is reported as damaged.
    EXPECT_FALSE(vur::ParseCompiledCatalogue("QORCCC0", c));
    EXPECT_EQ(c.firstError, vur::UserCatalogueError::NotCompiled);
    EXPECT_FALSE(vur::ParseCompiledCatalogue(bytes.substr(0, 40), c));
    EXPECT_EQ(c.firstError, vur::UserCatalogueError::Damaged);
}

// Gives each test a folder of its own, which is removed with everything in it when the test ends,
// so that catalogues written under the same name in different tests never meet.
class UserCatalogueFiles : public ::testing::Test {
protected:
    std::string write(const char *name, const std::string &text)
    {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        // The stream is a temporary, so it is closed and its text is on its way to the file system
        // before the path is returned. Binary mode keeps the line ends as given, and truncation
        // lets a test write the same name again with a shorter text.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(UserCatalogueFiles, InfoSearchAndPlannerRecordsFollowTheList)
{
    // The catalogue's file name holds a blank, so the list line made from it also shows that a
    // path is not cut at the first blank.
    const std::string qor = write("deep sky.qor", "# Objets profonds\r\n"
                                                 "galaxie, 00 42 44, +41 16 09,  3.4,  190 60 35, \"M 31\"\r\n"
                                                 "galaxie, 00 40 22, +41 41 07,  8.1,  8 0 -1, \"M 110\"\r\n");
    std::vector<vur::UserCatalogueRecord> recs(1);
    recs[0].name = "m 31";
    recs[0].rightAscension = 0.2;
    const std::string ccc = write("c.ccc", vur::CompiledCatalogueBytes("Compilé", recs));
    // Holds an object of the same name as the other two catalogues but is listed with flag 0, so a
    // search that ignored the flag would find three.
    const std::string hidden = write("hidden.qor", "galaxie, 00 42 44, +41 16 09, 3.4, 1, \"M 31\"\r\n");
    const std::string list = write("vur.ucl", "1 " + qor + "\r\n1 " + ccc + "\r\n0 " + hidden + "\r\n1 /missing.qor\r\n");

    std::string description;
    // Starts at a value that is no result expected below, so that the check fails if the call
    // leaves it alone.
    std::int16_t kind = -1;
    std::int32_t count = 0;
    EXPECT_EQ(vur::GetUserCatalogueInfo(qor, description, kind, count), 0);
    EXPECT_EQ(description, "Objets profonds");
    EXPECT_EQ(kind, vur::UserCatalogueKind::ObjectList);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vur::GetUserCatalogueInfo(ccc, description, kind, count), 0);
    EXPECT_EQ(kind, vur::UserCatalogueKind::Compiled);
    EXPECT_EQ(vur::GetUserCatalogueInfo("/missing.qor", description, kind, count), 5222);

    std::vector<vur::UserCatalogueHit> hits;
    // The blanks around the name do not count, and neither does case: "M 31" finds "m 31", but not
    // "M 110". The hits come in the order of the list, and the ticked /missing.qor does not turn
    // the search into a failure.
    EXPECT_EQ(vur::SearchUserCatalogues(list, "  M 31 ", hits), 2);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].catalogueIndex, 0);
    EXPECT_EQ(hits[0].objectIndex, 0);
    EXPECT_EQ(hits[1].catalogueIndex, 1) << "case is ignored; the unticked catalogue is not searched";
    // Three is the two objects of the first catalogue plus the one of the compiled catalogue. The
    // unticked catalogue's object and the missing file add nothing.
    EXPECT_EQ(vur::PlannerRecords(list, hits), 3);
    // An unreadable list gives -1, which keeps it apart from a count of hits.
    EXPECT_EQ(vur::SearchUserCatalogues("/none/vur.ucl", "M 31", hits), -1);

    // A catalogue rewritten is read again (size or time changed).
    write("deep sky.qor", "galaxie, 00 42 44, +41 16 09, 3.4, 1, \"M 31\"\r\n");
    // The path is the one already read above, so a catalogue kept in memory would still give 2
    // objects and the old description. The new text is shorter, so its size differs even if both
    // writes fall within one tick of the file's time. It has no "#" line, hence the empty
    // description.
    EXPECT_EQ(vur::GetUserCatalogueInfo(qor, description, kind, count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(description, "");
}

// Keeps a chart request together with the arrays that the computation fills, so that the arrays
// live as long as the objects read from them. The tests change the request between construction
// and compute.
struct Chart {
    vur::ChartRequest r;
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(2000);
    std::vector<double> grid = std::vector<double>(30000), lines = std::vector<double>(30000),
                        horizon = std::vector<double>(30000), milkyWay = std::vector<double>(30000);
    Chart(double raDeg, double decDeg, double fieldDeg)
    {
        // The computation gets bare pointers and knows the lengths only from these capacities.
        // They must never exceed the vectors, so a test that resizes objects has to set
        // ObjectCapacity with it.
        r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 30000;
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(fieldDeg * Deg);
        r.StarMagnitudeLimit = 9.0f;
        r.ObjectCapacity = std::int32_t(objects.size());
        r.UserCataloguesDisplayed = 1;
    }
    // The values 1.0 and 2000.0 and the latitude of 48 degrees are repeated wherever a test sets
    // up a frame of its own for comparison. If they change here they must change there too, or the
    // expected places no longer belong to this chart.
    std::int16_t compute()
    {
        vur::ObserverSite site;
        site.Latitude = 48.0 * Deg;
        return vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(), lines.data(),
                                            horizon.data(), milkyWay.data());
    }
    // The objects array also holds what the chart draws from other sources, so the user's objects
    // are picked by their catalogue code, in the order they were placed. The pointers lead into
    // the objects vector and are good only until it is resized or the chart is destroyed, and a
    // new compute overwrites what they show.
    std::vector<const vur::ChartObject *> userObjects() const
    {
        std::vector<const vur::ChartObject *> out;
        for (std::int32_t i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == vur::CatalogueCode::UserCatalogue)
                out.push_back(&objects[std::size_t(i)]);
        return out;
    }
};

TEST_F(UserCatalogueFiles, ChartShowsTheTickedCataloguesObjects)
{
    // One object is to be drawn, one is in the field but too faint, and one lies far outside it.
    const std::string a = write("a.qor", "galaxie, 00 42 44, +41 16 09,  3.4,  190 60 35, \"M 31\"\r\n"
                                         "etoile, 00 40 00, +40 00 00,  12,  0 0 -1, \"faint\"\r\n"
                                         "galaxie, 12 00 00, -41 00 00,  3.4,  1, \"far away\"\r\n");
    std::vector<vur::UserCatalogueRecord> recs(2);
    recs[0].kind = vur::ObjectKind::OpenCluster;
    recs[0].rightAscension = (0 + 45 / 60.0) * 15 * Deg;
    recs[0].declination = 42 * Deg;
    recs[0].majorSize = 10.0f;
    recs[0].name = "compiled one";
    recs[1] = recs[0];
    // 3 radians is about 172 degrees, far from the chart's centre at 10.7 degrees, so only the
    // first record of this catalogue is drawn.
    recs[1].rightAscension = 3.0;
    const std::string c = write("c.ccc", vur::CompiledCatalogueBytes("C", recs));
    Chart chart(10.7, 41.3, 10.0);
    // The unticked first line still takes place 0, so the two catalogues drawn are at places 1 and
    // 2, as Attribute4 shows below. Its file does not exist, and that must not be reported, since
    // an unticked catalogue is not needed.
    chart.r.UserCatalogueListPath = write("vur.ucl", "0 /unticked.qor\r\n1 " + a + "\r\n1 " + c + "\r\n");
    chart.compute();
    // Without a data folder the constellation labels fail; no user-catalogue error comes.
    EXPECT_TRUE(chart.r.ErrorNumber < 5221 || chart.r.ErrorNumber > 5383) << chart.r.ErrorNumber;
    const auto objects = chart.userObjects();
    ASSERT_EQ(objects.size(), 2u) << "the 12th-magnitude star is below the 9th-magnitude limit";
    const vur::ChartObject &m31 = *objects[0];
    EXPECT_EQ(m31.Kind, vur::ObjectKind::Galaxy);
    // Sizes are carried as whole tenths of an arcminute: 190 becomes 1900 and 60 becomes 600. The
    // angle stays in whole degrees.
    EXPECT_EQ(m31.Attribute1, 1900);
    EXPECT_EQ(m31.Attribute2, 600);
    EXPECT_EQ(m31.Attribute3, 35);
    EXPECT_EQ(m31.Attribute4, 1) << "the catalogue's place in vur.ucl";
    EXPECT_EQ(m31.Number, -2) << "text catalogues' objects are found again by place";
    EXPECT_STREQ(m31.Designation, "M 31");
    EXPECT_FLOAT_EQ(m31.Magnitude, 3.4f);
    EXPECT_EQ(objects[1]->Attribute4, 2);
    EXPECT_EQ(objects[1]->Number, 0) << "compiled catalogues' objects carry their record index";
    EXPECT_EQ(objects[1]->Attribute2, -1) << "a round object";

    // The same chart is computed again with the display switched off. The objects of the first run
    // must not show through.
    chart.r.UserCataloguesDisplayed = 0;
    chart.compute();
    EXPECT_TRUE(chart.userObjects().empty());
}

// "All the objects to the observation list" asks for whole catalogues: every object of the
// catalogue is listed wherever the chart looks, also those beside the point opposite the centre,
// which the projection cannot place; those have no place on the chart (outside every view).
TEST_F(UserCatalogueFiles, WholeCataloguesListEveryObjectWhateverTheCentre)
{
    // 2,000 objects spread evenly over the sky (a Fibonacci lattice), half stars, half galaxies.
    constexpr int Count = 2000;
    std::vector<vur::UserCatalogueRecord> recs;
    for (int i = 0; i < Count; ++i) {
        vur::UserCatalogueRecord r;
        r.kind = i % 2 == 0 ? vur::ObjectKind::Star : vur::ObjectKind::Galaxy;
        r.magnitude = i % 2 == 0 ? 6.0f : -1000.0f;
        // Equal steps in the sine of the declination give equal areas of sky: the first object is
        // at asin(0.9995), about 88.2 degrees, and number 999 is about 0.03 degrees north of the
        // equator. The half step keeps the objects off the poles themselves.
        r.declination = std::asin(1.0 - 2.0 * (i + 0.5) / Count);
        // Each object is turned by the golden angle, about 137.5 degrees, from the one before,
        // which keeps neighbouring bands from lining up. The remainder brings the sum back into
        // one turn.
        r.rightAscension = std::fmod(i * M_PI * (3.0 - std::sqrt(5.0)), 2 * M_PI);
        r.name = "U" + std::to_string(i);
        recs.push_back(r);
    }
    const std::string ccc = write("sky.ccc", vur::CompiledCatalogueBytes("Ciel", recs));
    const std::string list = write("vur.ucl", "1 " + ccc + "\r\n");
    struct Case {
        const char *name;
        double ra, dec, field;
        bool refraction;
    } cases[] = {{"60 degrees on the equator", 83.75, 2, 60, false},
                 {"horizon view with refraction", 20, 30, 90, true},
                 {"1 degree near the pole", 10, 88, 1, false},
                 {"whole-sky field", 200, -30, 180, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto chart = std::make_unique<Chart>(c.ra, c.dec, c.field);
        chart->objects.resize(8000);
        chart->r.ObjectCapacity = 8000;
        chart->r.UserCatalogueListPath = list;
        chart->r.Refraction_used = c.refraction ? 1 : 0;
        chart->r.AspectX = 1.0f;
        chart->r.AspectY = 0.75f;
        // With 0 here whole catalogues are asked for, not just the objects near the view, so all
        // 2000 must come back in each case.
        chart->r.FieldOnly = 0;
        chart->compute();
        const auto placed = chart->userObjects();
        EXPECT_EQ(placed.size(), std::size_t(Count));
        // The objects beside the point opposite the centre (within 20 degrees) are listed, with
        // no place in the view.
        const double cd = std::cos(c.dec * Deg);
        // The opposite point is the unit vector of the centre with its signs reversed.
        const double anti[3] = {-cd * std::cos(c.ra * Deg), -cd * std::sin(c.ra * Deg), -std::sin(c.dec * Deg)};
        int far = 0;
        for (const vur::ChartObject *o : placed) {
            const double v[3] = {std::cos(o->Declination) * std::cos(o->RightAscension),
                                 std::cos(o->Declination) * std::sin(o->RightAscension), std::sin(o->Declination)};
            // For unit vectors the scalar product is the cosine of the angle between them, and the
            // cosine falls as the angle grows: a value below cos 15 degrees, about 0.966, means
            // the object is farther away than that and is passed over.
            if (v[0] * anti[0] + v[1] * anti[1] + v[2] * anti[2] < std::cos(15 * Deg))
                continue;
            ++far;
            // The view reaches from -AspectX to AspectX and from -AspectY to AspectY, so being
            // beyond one of the two is enough to be outside.
            EXPECT_TRUE(std::fabs(o->X) > chart->r.AspectX || std::fabs(o->Y) > chart->r.AspectY)
                << o->Designation << " at " << o->X << ", " << o->Y;
        }
        // Guards against a loop that checked nothing. A cap of 15 degrees covers about 1.7 percent
        // of the sky, so some 34 of the 2000 evenly spread objects are expected in it.
        EXPECT_GT(far, 20) << "objects within 15 degrees of the point opposite the centre";
    }
}

// A user catalogue as users have it (stars and galaxies of magnitude 13 to 16, objects without
// a magnitude) asked for whole, with the limits the chart's automatic table gives each field
// (the defaults of that table, the star catalogue SAO: 5.5 to 9 above 15 degrees, none below;
// deep sky 10 to 13 above 30 degrees, none below): every object is listed in every field, as
// the listing's "all the objects of the catalogue" says. The view's objects, the other side,
// are those of the box that pass the same limits.
struct WholeOrFieldRow {
    const char *name;
    double field;        // degrees
    float starLimit;     // the automatic table's, for SAO
    float deepSkyLimit;  // 1000: none
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// struct. Failures then show the name of the row instead of its bytes.
void PrintTo(const WholeOrFieldRow &r, std::ostream *os) { *os << r.name; }

// The file fixture is already a GoogleTest test, so only the parameter interface is added.
// TestWithParam would bring in the Test base class a second time.
class UserCatalogueLimits : public UserCatalogueFiles, public ::testing::WithParamInterface<WholeOrFieldRow> {};

TEST_P(UserCatalogueLimits, WholeCataloguesAreWholeAndTheViewFollowsItsLimits)
{
    const WholeOrFieldRow &row = GetParam();
    const std::vector<vur::UserCatalogueRecord> recs = qor::test::UsersCatalogue();
    const std::string ccc = write("users.ccc", vur::CompiledCatalogueBytes("Mes objets", recs));
    const std::string list = write("vur.ucl", "1 " + ccc + "\r\n");
    for (const auto &[ra, dec] : {std::pair{83.75, 2.0}, std::pair{200.0, -45.0}, std::pair{10.0, 80.0}}) {
        for (const int fieldOnly : {0, 1}) {
            SCOPED_TRACE(std::string(fieldOnly ? "the view" : "whole catalogues") + " centred at "
                         + std::to_string(ra) + ", " + std::to_string(dec));
            auto chart = std::make_unique<Chart>(ra, dec, row.field);
            chart->objects.resize(4000);
            chart->r.ObjectCapacity = 4000;
            chart->r.UserCatalogueListPath = list;
            chart->r.StarMagnitudeLimit = row.starLimit;
            chart->r.DeepSkyMagnitudeLimit = row.deepSkyLimit;
            chart->r.AspectX = 1.0f;
            chart->r.AspectY = 0.75f;
            chart->r.FieldOnly = std::int16_t(fieldOnly);
            chart->compute();
            // Whole catalogues ignore both magnitude limits, so every record is expected. Only the
            // view's count has to be worked out.
            std::size_t expected = recs.size();
            if (fieldOnly) {
                vur::ObserverSite site;
                site.Latitude = 48.0 * Deg;
                vur::detail::ChartFrame f;
                // Uses the chart's own request after it was computed, with the same date values
                // and site as Chart::compute, so that the test measures with the frame the chart
                // used.
                vur::detail::setUpFrame(f, chart->r, 1.0, 2000.0, site);
                expected = 0;
                for (const vur::UserCatalogueRecord &u : recs) {
                    // Relies on the star kinds standing next to each other in the numbering, from
                    // Star to MultipleStar. A star kind numbered outside that range would be held
                    // to the deep-sky limit here.
                    const bool star = u.kind >= vur::ObjectKind::Star && u.kind <= vur::ObjectKind::MultipleStar;
                    const float limit = star ? row.starLimit : row.deepSkyLimit;
                    // An object without a magnitude passes every limit, and one exactly at the
                    // limit stays: at a limit of 13 an object of 13.0 is counted and one of 13.1
                    // is not.
                    if (u.magnitude > -1000.0f && u.magnitude > limit)
                        continue;
                    const double v[3] = {std::cos(u.declination) * std::cos(u.rightAscension),
                                         std::cos(u.declination) * std::sin(u.rightAscension), std::sin(u.declination)};
                    double x = 0, y = 0;
                    // The order matters: toPlane fills in x and y, and only where it succeeds do
                    // they mean anything to nearView.
                    if (f.toPlane(v, x, y) && f.nearView(x, y))
                        ++expected;
                }
            }
            EXPECT_EQ(chart->userObjects().size(), expected) << "limits " << row.starLimit << " and " << row.deepSkyLimit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UserCatalogueLimits,
    ::testing::Values(WholeOrFieldRow{"Field1", 1, 1000.0f, 1000.0f}, WholeOrFieldRow{"Field10", 10, 1000.0f, 1000.0f},
                      WholeOrFieldRow{"Field20", 20, 9.0f, 1000.0f}, WholeOrFieldRow{"Field30", 30, 8.5f, 1000.0f},
                      WholeOrFieldRow{"Field40", 40, 8.0f, 13.0f}, WholeOrFieldRow{"Field50", 50, 7.5f, 13.0f},
                      WholeOrFieldRow{"Field60", 60, 7.5f, 13.0f}, WholeOrFieldRow{"Field90", 90, 7.0f, 12.0f},
                      WholeOrFieldRow{"Field120", 120, 6.5f, 12.0f}, WholeOrFieldRow{"Field150", 150, 6.0f, 11.0f},
                      WholeOrFieldRow{"Field180", 180, 5.5f, 10.0f}, WholeOrFieldRow{"Field360", 360, 5.5f, 10.0f}),
    [](const ::testing::TestParamInfo<WholeOrFieldRow> &i) { return std::string(i.param.name); });

// A listed catalogue that cannot be read, whatever stands in its place: only a name that leads
// nowhere is a catalogue not found (5222); anything else is one that cannot be opened (5223),
// the system's reason kept with it, for the catalogue window's Edit and the chart's box alike.
TEST_F(UserCatalogueFiles, ACatalogueThatCannotBeOpenedKeepsTheReason)
{
    const QString base = dir.path();
    // Each row builds its own obstacle at the path before the catalogue is asked for. The last
    // member marks the row that works only if the system really applies the file's permissions to
    // the test.
    struct Row {
        const char *name;
        QString path;
        std::function<void(const QString &)> make;
        std::int16_t error;
        int reason;
        bool ordinary = false;
    };
    // A link that points to itself gives ELOOP, and a path that goes on behind an ordinary file
    // gives ENOTDIR. A folder and a FIFO are refused for what they are, with the program's own
    // number as the reason instead of one from the system.
    const std::vector<Row> rows = {
        {"missing", base + QStringLiteral("/none.qor"), [](const QString &) {}, 5222, ENOENT},
        {"a folder", base + QStringLiteral("/folder.qor"), [](const QString &p) { QDir().mkpath(p); }, 5223,
         vur::files::NotRegularError},
        {"a FIFO", base + QStringLiteral("/fifo.qor"),
         [](const QString &p) { qor::test::makeSpecial(qor::test::Special::Fifo, p); }, 5223, vur::files::NotRegularError},
        {"a loop of links", base + QStringLiteral("/loop.qor"), [](const QString &p) { QFile::link(p, p); }, 5223, ELOOP},
        {"a file in its path", base + QStringLiteral("/plain/c.qor"),
         [&](const QString &) { write("plain", "x"); }, 5223, ENOTDIR},
        {"no access", base + QStringLiteral("/locked.qor"),
         [&](const QString &p) {
             write("locked.qor", "galaxie, 00 42 44, +41 16 09, 3.4, 1, \"M 31\"\r\n");
             ::chmod(QFile::encodeName(p).constData(), 0);
         },
         5223, EACCES, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.make(row.path);
        // Declared outside the condition so that it lasts to the end of the turn and covers both
        // the direct load and the chart's computation. The superuser can read a file whatever its
        // mode, so the row without access is skipped when ordinary rights cannot be had.
        std::optional<qor::test::OrdinaryRights> rights;
        if (row.ordinary) {
            rights.emplace(base);
            if (!rights->held())
                continue;
        }
        std::int16_t error = 0;
        int reason = 0;
        // Opening a FIFO for reading normally waits until somebody writes to it. The watchdog must
        // exist before the load, so that a reader that waits shows up as a failed check and does
        // not hang the whole run.
        const qor::test::FifoWatchdog watchdog(row.path, 5000);
        EXPECT_EQ(vur::LoadUserCatalogue(row.path.toStdString(), error, &reason), nullptr);
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(reason, row.reason) << std::strerror(reason);
        // The chart's computation hands the reason on with the catalogue that cannot be opened.
        Chart chart(10.7, 41.3, 10.0);
        // The list is written anew in each turn and names only this row's catalogue, so an error
        // can come from no other.
        chart.r.UserCatalogueListPath = write("vur.ucl", "1 " + row.path.toStdString() + "\r\n");
        EXPECT_LT(chart.compute(), 0);
        EXPECT_EQ(chart.r.ErrorNumber, row.error);
        // For a catalogue not found the code itself says it all and the detail stays 0. The
        // system's reason is passed on only with 5223.
        EXPECT_EQ(chart.r.ErrorDetailNumber, row.error == 5223 ? row.reason : 0);
        EXPECT_EQ(chart.r.ErrorDetailText, row.path.toStdString());
    }
}

struct ChartErrorCase {
    const char *name;
    const char *list;   // %s: the catalogue's path
    const char *catalogue;
    std::int16_t error;
    std::int16_t line;
    // When false, the detail text is not compared at all.
    bool detailIsCatalogue;
};
class UserCatalogueChartErrors : public UserCatalogueFiles, public ::testing::WithParamInterface<ChartErrorCase> {};
TEST_P(UserCatalogueChartErrors, ReportTheFirstFault)
{
    const ChartErrorCase &e = GetParam();
    const std::string cat = write("cat.qor", e.catalogue);
    std::string list = e.list;
    // Only the first mark is replaced. The path of the catalogue is not known before the test has
    // its folder, so the table cannot hold it.
    const std::size_t at = list.find("%s");
    if (at != std::string::npos)
        list.replace(at, 2, cat);
    Chart chart(10.7, 41.3, 10.0);
    chart.r.UserCatalogueListPath = write("vur.ucl", list);
    // The result is -1 even when objects were placed, so a failed return does not mean that there
    // is nothing to draw.
    EXPECT_EQ(chart.compute(), -1);
    EXPECT_EQ(chart.r.ErrorNumber, e.error);
    EXPECT_EQ(chart.r.ErrorDetailNumber, e.line);
    if (e.detailIsCatalogue) {
        EXPECT_EQ(chart.r.ErrorDetailText, cat);
    }
    // A fault in the list itself (5221) draws nothing, not even from the good line before it,
    // although the list reader keeps that entry. A bad line in a catalogue or a missing catalogue
    // leaves the other objects on the chart.
    EXPECT_EQ(chart.userObjects().size(), e.error == 5221 ? 0u : 1u) << "good objects are still drawn";
}
// In the missing case the fault comes first in the list and the good catalogue second, which shows
// that the chart goes on to the next entry and still reports the first fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, UserCatalogueChartErrors,
    ::testing::Values(
        ChartErrorCase{"badLine", "1 %s\r\n", "galaxie, 00 42 44, +41 16 09, 3.4, 1, \"M 31\"\r\nx, 1 0 0, +1 0 0, 1, 1, \"y\"\r\n", 5224, 2, true},
        ChartErrorCase{"listLineOfOneCharacter", "1 %s\r\n1\r\n", "galaxie, 00 42 44, +41 16 09, 3, 1, \"M 31\"\r\n",
                       5221, 0, false},
        ChartErrorCase{"missingCatalogue", "1 /no/such.qor\r\n1 %s\r\n", "galaxie, 00 42 44, +41 16 09, 3, 1, \"M\"\r\n",
                       5222, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The chart visits only the records the sky index puts near the field: the objects placed must
// be exactly those (and in the same order, at the same places, with the same angles, sizes and
// names) that placing every record one by one gives, at the sky's seams (0 h, the poles), for
// small and huge fields, with refraction and with whole catalogues; stars fainter than the
// limit are left out of the views, kept in whole catalogues.
TEST_F(UserCatalogueFiles, SkyIndexPlacesExactlyTheObjectsOfEveryRecordPlaced)
{
    std::vector<vur::UserCatalogueRecord> recs;
    // A fixed seed gives the same sky in every run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    const auto uniform = [&seed] {
        // The product is meant to overflow: unsigned arithmetic wraps at 64 bits. Dropping the 11
        // low bits leaves 53, as many as a double holds exactly, so the quotient runs from 0 up to
        // but not including 1.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(seed >> 11) / double(1ULL << 53);
    };
    // Sizes and angles at their roundings' halves and clamps, names of every length (a NUL inside
    // one ends the designation).
    const float sizes[] = {0.0f, 0.04f, 0.25f, 0.35f, 12.25f, 3276.7f, 5000.0f};
    const float angles[] = {-1.0f, 0.0f, 35.5f, 36.5f, 359.5f, 360.0f, 361.0f};
    // The last name needs its length given, because a string made from the bare literal would end
    // at the NUL inside it.
    const std::string names[] = {"U", "NGC 1234", "an object named at length beyond 23", std::string("nul\0after", 9)};
    for (int i = 0; i < 30000; ++i) {
        vur::UserCatalogueRecord r;
        r.kind = i % 4 == 0 ? vur::ObjectKind::Star : vur::ObjectKind::Galaxy;
        // Stars run from magnitude 5 to 11, so the chart's limit of 9 drops those of 10 and 11 in
        // the views, while those of exactly 9 stay. Galaxies carry no magnitude and are never
        // dropped for it.
        r.magnitude = i % 4 == 0 ? float(5 + i % 7) : -1000.0f;
        r.majorSize = sizes[i % 7];
        // Size and angle indices advance at different paces, so that the special values meet in
        // many combinations and not always in the same pairs.
        r.minorSize = sizes[(i / 7) % 7];
        r.inclination = angles[(i / 3) % 7];
        r.rightAscension = uniform() * 2 * M_PI;
        // The arcsine of an even value between -1 and 1 spreads the objects evenly over the
        // sphere. An even declination would crowd them at the poles.
        r.declination = std::asin(2 * uniform() - 1);
        r.name = names[i % 4] + std::to_string(i);
        recs.push_back(r);
    }
    // The seams themselves: the poles, 0 h and just below 24 h, band edges.
    for (double dec : {90.0, -90.0, 0.0, 10.0, -1e-12, 89.999})
        for (double ra : {0.0, 359.9999999, 180.0, 0.5}) {
            vur::UserCatalogueRecord r;
            r.kind = vur::ObjectKind::Galaxy;
            r.rightAscension = ra * Deg;
            r.declination = dec * Deg;
            r.name = "seam";
            recs.push_back(r);
        }
    const std::string ccc = write("sky.ccc", vur::CompiledCatalogueBytes("Ciel", recs));
    const std::string list = write("vur.ucl", "1 " + ccc + "\r\n");
    std::int16_t error = 0;
    // The comparison uses the records as read back from the file, not those written. The pointer
    // is not freed here and is still read after each chart has been computed.
    const vur::UserCatalogue *loaded = vur::LoadUserCatalogue(ccc, error);
    ASSERT_NE(loaded, nullptr);
    // No record may have been refused, or the indices of the loaded records would no longer match
    // those of the chart's objects.
    ASSERT_EQ(loaded->records.size(), recs.size());

    struct Case {
        const char *name;
        double ra, dec, field;
        bool refraction, fieldOnly;
        float aspectX, aspectY;
    } cases[] = {{"60 degrees across 0 h", 0.5, 10, 60, false, true, 1.0f, 1.0f},
                 {"20 degrees on the north pole", 30, 89, 20, false, true, 1.0f, 1.0f},
                 {"south pole, wide frame", 200, -85, 40, false, true, 1.6f, 1.0f},
                 {"1 degree", 123.4, -60, 1, false, true, 1.0f, 1.0f},
                 {"170 degrees", 180, 0, 170, false, true, 1.0f, 1.0f},
                 {"60 degrees with refraction", 300, 20, 60, true, true, 1.3f, 1.0f},
                 {"whole catalogue", 10, 10, 30, false, false, 1.0f, 1.0f}};
    for (const Case &c : cases) {
        auto chart = std::make_unique<Chart>(c.ra, c.dec, c.field);
        chart->objects.resize(40000);
        chart->r.ObjectCapacity = 40000;
        chart->r.UserCatalogueListPath = list;
        chart->r.Refraction_used = c.refraction ? 1 : 0;
        chart->r.FieldOnly = c.fieldOnly ? 1 : 0;
        chart->r.AspectX = c.aspectX;
        chart->r.AspectY = c.aspectY;
        chart->compute();
        const auto placed = chart->userObjects();

        // Every record placed one by one, as the chart places an object from its angles.
        vur::ObserverSite site;
        site.Latitude = 48.0 * Deg;
        vur::detail::ChartFrame f;
        // The frame is set up as in Chart::compute, with the same numbers and latitude. The places
        // are compared for equality below, so even a tiny difference would show.
        vur::detail::setUpFrame(f, chart->r, 1.0, 2000.0, site);
        std::vector<std::array<double, 5>> expected; // record, x, y, right ascension, declination
        for (std::size_t k = 0; k < recs.size(); ++k) {
            const vur::UserCatalogueRecord &u = loaded->records[k];
            if (c.fieldOnly && u.kind == vur::ObjectKind::Star && u.magnitude > chart->r.StarMagnitudeLimit)
                continue;
            // Looks like a multiplication by one but is not to be simplified: going to degrees and
            // back may change the last bits of the number, and the angles are compared below
            // without a tolerance.
            const double ra = u.rightAscension * 180.0 / M_PI * M_PI / 180.0;
            const double dec = u.declination * 180.0 / M_PI * M_PI / 180.0;
            const double j2000[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
            // A copy, because refract changes the vector in place and the unrefracted direction is
            // still needed for the angles.
            double v[3] = {j2000[0], j2000[1], j2000[2]};
            f.refraction.refract(v);
            double x = 0, y = 0;
            // Whole catalogues need only listedAt to accept the direction. For the view the point
            // it gives must also be near the view.
            if (!f.listedAt(v, x, y) || (f.fieldOnly && !f.nearView(x, y)))
                continue;
            // Refraction moves the plane point only: the angles are those of the J2000 direction.
            const double keptRa = std::atan2(j2000[1], j2000[0]);
            // The arc tangent gives angles from minus to plus half a turn, so negative ones are
            // moved up by a whole turn: -0.1 becomes about 6.183. The record's index fits in a
            // double without loss.
            expected.push_back({double(k), x, y, keptRa < 0.0 ? keptRa + 2 * M_PI : keptRa,
                                std::atan2(j2000[2], std::hypot(j2000[0], j2000[1]))});
        }
        ASSERT_GT(expected.size(), 0u) << c.name;
        // Must stop the test when it fails, since the loop below reads expected at every index of
        // placed.
        ASSERT_EQ(placed.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const vur::ChartObject &o = *placed[i];
            // The number is the record's index in the compiled file, and the objects must come in
            // rising order of it, whatever order the sky was searched in. After a mismatch the
            // remaining checks would compare two different objects, so the test stops here.
            ASSERT_EQ(o.Number, std::int32_t(expected[i][0])) << c.name << " object " << i;
            // The expected place is worked out in double and narrowed to float only here, as the
            // object stores it.
            EXPECT_EQ(o.X, float(expected[i][1])) << c.name;
            EXPECT_EQ(o.Y, float(expected[i][2])) << c.name;
            EXPECT_EQ(o.RightAscension, expected[i][3]) << c.name;
            EXPECT_EQ(o.Declination, expected[i][4]) << c.name;
            const vur::UserCatalogueRecord &u = loaded->records[std::size_t(o.Number)];
            EXPECT_EQ(o.Kind, u.kind);
            EXPECT_EQ(o.Magnitude, u.magnitude);
            // The name's bytes up to 23 and up to a NUL, then NULs to the 24th.
            std::string designation = u.name.substr(0, std::min<std::size_t>(23, std::strlen(u.name.c_str())));
            designation.resize(sizeof o.Designation, '\0');
            // All the bytes of the field are compared, not just the text, so anything left behind
            // the end of a short name counts as a fault. The long name is cut to "an object named
            // at leng".
            EXPECT_EQ(std::string(o.Designation, sizeof o.Designation), designation);
            if (u.kind == vur::ObjectKind::Star)
                continue;
            // Sizes in tenths of an arcminute rounded half away from zero, at most 32767; minor
            // -1 for a round object; the angle in whole degrees, -1 outside 0-360.
            const auto tenths = [](float arcmin) { return std::clamp<long>(std::lround(arcmin * 10.0), 0, 32767); };
            // Halves go up: 0.25 gives 2.5 and so 3, and 12.25 gives 123. But 0.35 as a float is
            // slightly less than 0.35, so it gives 3 and not 4. The size 5000 would be 50000 and
            // is held at 32767.
            EXPECT_EQ(o.Attribute1, tenths(u.majorSize)) << u.majorSize;
            // A tiny minor size is not the same as none: 0.04 is above zero and rounds to 0, while
            // only a size of zero gives -1.
            EXPECT_EQ(o.Attribute2, u.minorSize > 0 ? tenths(u.minorSize) : -1) << u.minorSize;
            // The range is tested before rounding: 35.5 gives 36, 359.5 gives 360, which is kept
            // and not turned into 0, and 361 gives -1.
            EXPECT_EQ(o.Attribute3, u.inclination >= 0 && u.inclination <= 360 ? std::lround(u.inclination) : -1)
                << u.inclination;
        }
    }
}

} // namespace
