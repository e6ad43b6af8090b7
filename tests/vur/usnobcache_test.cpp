// The USNO-B1.0 cache of the remote query: VizieR's plain-text page read by its column
// block, the stars merged into the zone files (deduplicated by number), and the chart
// reading them back as USNO-B1.0 stars named by their own numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "vur/acczones.h"
#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/usnobcache.h"

namespace {

// The plain-text layout VizieR documents for -out.form=ascii: the "#" block, the names,
// the units, the dashes, fixed-width rows (a blank cell is a value not given).
const char *kPage = "#\n#   VizieR Astronomical Server vizier.cds.unistra.fr\n"
                    "#Title: The USNO-B1.0 Catalog (Monet+ 2003)\n"
                    "#Column\tUSNO-B1.0\t(a12)\tDesignation of the object\n"
                    "#Column\tRAJ2000\t(F10.6)\tRight ascension\n"
                    "\n"
                    "USNO-B1.0    RAJ2000    DEJ2000    R1mag B1mag Epoch  e_RAJ2000 e_DEJ2000 pmRA   pmDE\n"
                    "             deg        deg        mag   mag   yr     mas       mas       mas/yr mas/yr\n"
                    "------------ ---------- ---------- ----- ----- ------ --------- --------- ------ ------\n"
                    "0899-0066085 083.633060 -00.035430 12.34 13.50 1983.5       120       130    -12     24\n"
                    "0899-0066090 083.640000 -00.030000       14.00              999       999\n"
                    "0899-00660XX 083.650000 -00.030000 10.00 10.00 1983.5       120       130      0      0\n"
                    "0900-0001001 083.700000 +00.010000 11.00 11.50 1990.0        90        90      2      4\n"
                    "\n#END\n";

// Overwrites any file of the same name and returns its full path, so a second call with the same
// name swaps the page under a path already held. The stream is a temporary that closes at the end
// of its statement, so the text is on disk before a reader opens the file.
std::string write(const QTemporaryDir &dir, const char *name, const std::string &text)
{
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

// Parses the page text directly, with no file involved: first a full page whose rows differ in
// what they leave blank, then short pages that must give a particular error code.
TEST(VizierPage, ReadsTheColumnsByTheirDashes)
{
    std::vector<vur::RemoteUsnoBStar> stars;
    // Counts rows that are rejected without failing the page. Of the four rows in kPage the third
    // has the number "00660XX", which is not numeric, so three stars are kept and one is bad while
    // the result stays 0.
    std::int32_t bad = 0;
    ASSERT_EQ(vur::ParseVizierUsnoBPage(kPage, stars, bad), 0);
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(stars[0].zone, 899);
    EXPECT_EQ(stars[0].number, 66085);
    EXPECT_DOUBLE_EQ(stars[0].ra, 83.63306);
    EXPECT_DOUBLE_EQ(stars[0].dec, -0.03543);
    EXPECT_FLOAT_EQ(stars[0].r1, 12.34f);
    EXPECT_FLOAT_EQ(stars[0].pmRa, -12.0f);
    // -1000 marks a magnitude that is not given. The row for 0899-0066090 is blank under R1mag and
    // has 14.00 under B1mag, so a reader that split on spaces would put 14.00 into the wrong
    // field.
    EXPECT_FLOAT_EQ(stars[1].r1, -1000.0f) << "a blank cell is no value";
    EXPECT_FLOAT_EQ(stars[1].b1, 14.0f);
    EXPECT_EQ(stars[2].zone, 900);

    struct Case {
        const char *name;
        const char *page;
        std::int16_t result;
    } cases[] = {
        {"emptyResult", "#INFO\tQUERY=...\n#INFO\tWarning=No object found\n\n", -4},
        {"noDashes", "USNO-B1.0 RAJ2000 DEJ2000\ndeg deg\nxxxx yyy\n0001-0000001 1 1\n", -5},
        {"missingColumn", "USNO-B1.0    R1mag\n             mag\n------------ -----\n0001-0000001 12.0\n", -5},
        {"headerOnly", "USNO-B1.0    RAJ2000    DEJ2000\n  deg deg\n------------ ---------- ----------\n", -4},
    };
    // Code -4 means a page with no stars, whether it has no table at all or a table head without
    // rows. Code -5 means rows whose columns cannot be located, because the dashes line or a
    // needed column such as RAJ2000 is absent.
    for (const Case &c : cases)
        EXPECT_EQ(vur::ParseVizierUsnoBPage(c.page, stars, bad), c.result) << c.name;
}

// Works through one cache folder in sequence: each call adds to the zone files left by the one
// before, and the counts, the file size and the chart's names all depend on that order.
TEST(UsnoBCache, MergesPagesIntoZoneFilesTheChartReads)
{
    QTemporaryDir dir;
    const std::string cache = dir.filePath(QStringLiteral("usnob")).toStdString();
    // The folder has to exist before the first call, as a path whose folder is missing gives -6 at
    // the end of this test.
    QDir().mkpath(QString::fromStdString(cache));
    const std::string page = write(dir, "_Qorw_tmp_rc.htm", kPage);
    std::int32_t transferred = 0, added = 0;
    ASSERT_EQ(vur::ProcessUsnoBfile(page, cache, transferred, added), 0);
    EXPECT_EQ(transferred, 3);
    EXPECT_EQ(added, 3);
    // The same page again adds nothing; a page with one new star of zone 899 adds it.
    ASSERT_EQ(vur::ProcessUsnoBfile(page, cache, transferred, added), 0);
    // Stars already in the zone files are recognised by zone and number, so repeating the page
    // must leave the files as they were.
    EXPECT_EQ(added, 0);
    // Replaces the page under the same path. This one has only the name and position columns, so
    // magnitudes and motions are optional for a page to be accepted.
    write(dir, "_Qorw_tmp_rc.htm",
          "USNO-B1.0    RAJ2000    DEJ2000\n             deg        deg\n------------ ---------- ----------\n"
          "0899-0000007 083.600000 -00.045000\n0899-0066085 083.633060 -00.035430\n");
    ASSERT_EQ(vur::ProcessUsnoBfile(page, cache, transferred, added), 0);
    // Both rows count as transferred, but 0899-0066085 is already cached, so only 0899-0000007 is
    // added.
    EXPECT_EQ(transferred, 2);
    EXPECT_EQ(added, 1);

    // Opened at its end, so tellg gives the file's size. Zone 899 holds numbers 7, 66085 and 66090
    // at 80 bytes each, 240 in all; the star of zone 900 does not count here.
    std::ifstream zone(cache + "/b0899.cat", std::ios::binary | std::ios::ate);
    EXPECT_EQ(std::size_t(zone.tellg()), 3u * 80u) << "deduplicated by USNO-B1.0 number";

    // The chart over the cache: USNO-B stars named by their own numbers.
    vur::ChartRequest r;
    r.UsnobPath = cache;
    r.UsnobDisplayed = 1;
    // The request takes radians. All four cached stars lie within about 0.13 degrees of this
    // centre, well inside the field of 1 degree.
    r.CentreRA = float(83.64 * M_PI / 180.0);
    r.CentreDE = float(-0.1 * M_PI / 180.0);
    r.Field = float(1.0 * M_PI / 180.0);
    r.StarMagnitudeLimit = 30.0f;
    r.Staradv_usnoinms = 1;
    std::vector<vur::ChartObject> objects(100);
    std::vector<double> points(30000);
    // The output arrays are passed as bare pointers, so these capacities must not exceed the sizes
    // of the vectors behind them: 100 objects, and 7000 doubles for each line array.
    r.ObjectCapacity = 100;
    r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 7000;
    std::vector<double> grid(7000), lines(7000), horizon(7000), milky(7000);
    vur::ObserverSite site;
    vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                 milky.data());
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < r.ObjectCount; ++i)
        if (objects[std::size_t(i)].Catalogue == vur::CatalogueCode::UsnoB)
            names.push_back(objects[std::size_t(i)].Designation);
    // Sorted so that the comparison does not depend on the order in which the chart lists its
    // objects.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"0899-0000007", "0899-0066085", "0899-0066090", "0900-0001001"};
    EXPECT_EQ(names, expected);

    // Failures: no page, an HTML page, a cache folder that cannot be written.
    EXPECT_EQ(vur::ProcessUsnoBfile(dir.filePath(QStringLiteral("none")).toStdString(), cache, transferred, added), -1);
    write(dir, "_Qorw_tmp_rc.htm", "<html><body>500 Internal Server Error</body></html>");
    EXPECT_EQ(vur::ProcessUsnoBfile(page, cache, transferred, added), -3);
    // Puts a good page back, so that the -6 below can come only from the cache folder and not from
    // the HTML text.
    write(dir, "_Qorw_tmp_rc.htm", kPage);
    EXPECT_EQ(vur::ProcessUsnoBfile(page, dir.filePath(QStringLiteral("missing/folder")).toStdString(), transferred,
                                    added),
              -6);
}

} // namespace
