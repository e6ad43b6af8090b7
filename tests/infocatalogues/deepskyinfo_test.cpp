// The RNGC/IC information (catalogue 11) and the image-atlas information (catalogue 5):
// the builders' rules on records the test fills, then the default data through the
// library's look-ups: M 31, M 42, NGC 7000.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <cmath>

#include "builderfixture.h"
#include "core/textcodec.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/objectinfo.h"

namespace {

using namespace builder_fixture;
using qor::info::CatalogueInfo;
using qor::info::CatalogueInfoServices;
using qor::info::InfoObject;

// Degrees to radians: the chart request and the observer site are filled in radians, so 48.85 *
// Deg gives about 0.8526.
constexpr double Deg = M_PI / 180.0;

// Builds look-ups that answer from the given record and a two-entry name list, so a builder's
// output depends on nothing but what the test filled in. A nonzero status makes the record look-up
// fail.
CatalogueInfoServices services(const vur::RngcIcRecord &record, std::int16_t status = 0)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    sv.designationCell = QStringLiteral("NGC 224");
    // The record and the status are captured by value because the returned services are used after
    // this function's arguments have gone out of scope.
    sv.infoRngcic = [record, status](float, float, vur::RngcIcRecord &r, std::int32_t &e) {
        r = record;
        // The error number is set together with a nonzero status. The failure test expects this
        // same 255 back in messageSecond.
        e = status ? 255 : 0;
        return status;
    };
    sv.deepSkyName = [](const QString &d) {
        return d == QStringLiteral("NGC 224") ? QStringLiteral("Galaxie d'Andromède") : QString();
    };
    // Index 0 is a real constellation here, so a builder that took 0 for "not set" would lose
    // Andromède.
    sv.constellationText = [](std::int16_t c) { return c == 0 ? QStringLiteral("Andromède") : QString(); };
    return sv;
}

// The defaults describe a chart object that adds nothing of its own: 0 light-years means no
// distance, and -1000 means no magnitude on the chart.
InfoObject ngc224(std::int32_t lightYears = 0, float magnitude = -1000.0f)
{
    InfoObject o = objectOf("NGC 224");
    o.number = lightYears;
    o.magnitude = magnitude;
    return o;
}

// Each row starts from a default record and changes just the fields under test, so the record's
// own defaults stand for "not known". An inclination of 0 is a value and gives " / 0°", whereas an
// untouched inclination gives no suffix at all.
TEST(RngcIcInfo, RulesOfTheBuilder)
{
    struct Row {
        const char *name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(vur::RngcIcRecord &);
        // Distance of the chart object, and the number that picks the unit. Up to 9998 it is
        // written as it stands in al; from 9999 it is divided by a thousand, giving "9,999 kal";
        // 2500000 is divided by a million, giving "2,5 mal".
        std::int32_t lightYears;
        // Decides whether row 8 is filled from the record. With -1000 the record's magnitude goes
        // there; with 3.44 the builder leaves the row unwritten.
        float objectMagnitude;
        std::vector<std::pair<int, const char *>> cells; // row, text ("<none>" = not written)
        std::vector<const char *> lines;
    };
    const Row rows[] = {
        {"only a description", [](vur::RngcIcRecord &r) { r.description = "cB,vL"; }, 0, -1000.0f,
         {{1, "Revised NGC/IC"}, {18, "cB,vL"}, {15, "Galaxie d'Andromède"}},
         {"Galaxie d'Andromède", "Description : cB,vL"}},
        {"empty description", [](vur::RngcIcRecord &) {}, 0, -1000.0f, {{18, ""}}, {"Description : "}},
        {"Messier number", [](vur::RngcIcRecord &r) { r.messier = 31; }, 0, -1000.0f,
         {{2, "NGC 224 / Messier 31"}}, {}},
        {"both magnitudes, none on the chart", [](vur::RngcIcRecord &r) {
             // Row 8 takes the visual magnitude when there is one, although the blue one is set as
             // well; a later row shows that blue alone fills it. The bv value agrees with the
             // pair, 4.36 - 3.4 = 0.96.
             r.vMagnitude = 3.4f;
             r.bMagnitude = 4.36f;
             r.bv = 0.96f;
         }, 0, -1000.0f, {{8, "3,4"}, {24, "3,4"}, {25, "4,36"}, {27, "0,96"}},
         {"Magnitude visuelle : 3,4", "Magnitude photographique (bleu) : 4,36",
          "Différence entre les magnitudes visuelle et bleu : 0,96"}},
        {"blue magnitude only", [](vur::RngcIcRecord &r) { r.bMagnitude = 4.36f; }, 0, -1000.0f, {{8, "4,36"}}, {}},
        {"the chart's own magnitude stays", [](vur::RngcIcRecord &r) { r.vMagnitude = 3.4f; }, 0, 3.44f,
         {{8, "<none>"}}, {}},
        {"sizes and no inclination after a negative minor axis", [](vur::RngcIcRecord &r) {
             // A minor axis of -1 removes both the second axis and the inclination of 40 from row
             // 14. The next row leaves the minor axis at its default, and there the inclination is
             // shown.
             r.major = 3.5f;
             r.minor = -1.0f;
             r.inclination = 40;
         }, 0, -1000.0f, {{14, "3,5'"}}, {"Taille : 3,5'"}},
        {"major axis alone with an inclination", [](vur::RngcIcRecord &r) {
             r.major = 3.5f;
             r.inclination = 40;
         }, 0, -1000.0f, {{14, "3,5' / 40°"}}, {"Taille : 3,5'", "Inclinaison : 40°"}},
        {"both axes", [](vur::RngcIcRecord &r) {
             // With the inclination untouched, the text ends after the second axis.
             r.major = 3.5f;
             r.minor = 1.2f;
         }, 0, -1000.0f, {{14, "3,5' x 1,2'"}}, {}},
        {"inclination 0 without size", [](vur::RngcIcRecord &r) { r.inclination = 0; }, 0, -1000.0f,
         {{14, " / 0°"}}, {"Inclinaison : 0°"}},
        {"distance below 9999", [](vur::RngcIcRecord &) {}, 9998, -1000.0f, {{21, "9998 al"}}, {"9998 al"}},
        {"distance of 9999 in thousands", [](vur::RngcIcRecord &) {}, 9999, -1000.0f, {{21, "9,999 kal"}}, {}},
        {"distance below a million", [](vur::RngcIcRecord &) {}, 999999, -1000.0f, {{21, "999,999 kal"}}, {}},
        {"distance in millions", [](vur::RngcIcRecord &) {}, 2500000, -1000.0f, {{21, "2,5 mal"}},
         {"2,5 mal"}},
        {"other designations in order", [](vur::RngcIcRecord &r) {
             // Row 19 joins the PGC number, the other designation and the identifications in that
             // order, with a semicolon and two spaces between them.
             r.pgc = 2557;
             r.otherDesignation = "IC 9";
             r.identifications[0] = "UGC 454";
             // An empty slot in the middle is skipped, without leaving a doubled separator or
             // ending the list.
             r.identifications[1] = "";
             r.identifications[2] = "C 14";
             // Index of the last slot to read, not a count: with 2, identifications[2] still
             // appears.
             r.lastSlot = 2;
         }, 0, -1000.0f, {{19, "PGC 2557;  Même objet que : IC 9;  UGC 454;  C 14"}},
         {"N° PGC : 2557", "Identifications :", "  UGC 454", "  C 14"}},
        {"discovery", [](vur::RngcIcRecord &r) {
             // The month is padded and put before the year, "03/1786". The aperture is held in
             // tenths, so 186 is shown as 18,6, while the instrument and observation codes become
             // short words.
             r.discoverer = "W. Herschel";
             r.year = 1786;
             r.month = 3;
             r.aperture = 186;
             r.instrument = 1;
             r.observation = 2;
         }, 0, -1000.0f, {{16, "W. Herschel"}, {17, "03/1786"}, {30, "18,6\""}, {29, "Réflec."}, {31, "Photo"}},
         {"Date de découverte : 03/1786"}},
        {"constellation and redshift", [](vur::RngcIcRecord &r) {
             r.constellation = 0;
             // A small negative redshift is a measurement and is written with its sign, not
             // treated as a missing value.
             r.redshift = -0.001f;
         }, 0, -1000.0f, {{13, "Andromède"}, {20, "-0,001"}}, {"Constellation : Andromède", "Redshift : -0,001"}},
    };
    for (const Row &row : rows) {
        // A new record for each row keeps one row's changes from reaching the next.
        vur::RngcIcRecord rec;
        row.change(rec);
        const CatalogueInfo info =
            qor::info::BuildRngcIcInformation(ngc224(row.lightYears, row.objectMagnitude), services(rec));
        EXPECT_EQ(info.messageFirst, 0) << row.name;
        for (const auto &[r, text] : row.cells)
            EXPECT_EQ(cellText(info, r), QString::fromUtf8(text)) << row.name << " row " << r << "\n" << dump(info);
        // Whole lines are compared, including the two leading spaces of the identifications.
        for (const char *l : row.lines)
            EXPECT_TRUE(info.detailLines.contains(QString::fromUtf8(l))) << row.name << ": " << l << "\n" << dump(info);
    }
}

// The button needs both the record's flag and a distance on the chart object. A failed look-up
// must leave a message and a single cell.
TEST(RngcIcInfo, DistanceButtonAndFailure)
{
    vur::RngcIcRecord rec;
    rec.moreDistances = 1;
    EXPECT_TRUE(qor::info::BuildRngcIcInformation(ngc224(2500000), services(rec)).moreDistanceButton);
    // The flag without a distance leaves the button hidden.
    EXPECT_FALSE(qor::info::BuildRngcIcInformation(ngc224(0), services(rec)).moreDistanceButton);
    // The object has a distance of 100 here, so the missing lines come from the failed look-up and
    // not from an empty object.
    const CatalogueInfo failed = qor::info::BuildRngcIcInformation(ngc224(100), services(rec, -1));
    EXPECT_EQ(failed.messageFirst, 242);
    EXPECT_EQ(failed.messageSecond, 255);
    ASSERT_EQ(failed.cells.size(), 1u);
    EXPECT_TRUE(failed.detailLines.isEmpty()) << "the common name is not shown after a failure";
}

// The name list knows "NGC 224" while the atlas object is called "N224", so a name can be found
// only if the builder expands the short form before asking.
CatalogueInfoServices atlasServices(qor::info::AtlasEntryView entry)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    sv.designationCell = QStringLiteral("N224");
    sv.atlasEntry = entry;
    sv.deepSkyName = [](const QString &d) {
        return d == QStringLiteral("NGC 224") ? QStringLiteral("Galaxie d'Andromède") : QString();
    };
    return sv;
}

// Covers how the entry's texts are combined in row 19 and in the lines. When the first text is
// empty, the second ("B33") is left out, while the comment and the image are still shown.
TEST(ImageAtlasInfo, RulesOfTheBuilder)
{
    struct Row {
        const char *name;
        const char *designation;
        qor::info::AtlasEntryView entry;
        // The axes are in tenths of an arc minute, so 1780 becomes 178' and 35 becomes 3,5'; the
        // inclination is in whole degrees, with -1 for none. A minor axis of -1 hides the
        // inclination here too: 35, -1, 20 gives just "3,5'".
        std::int16_t major, minor, inclination;
        std::vector<std::pair<int, const char *>> cells;
        std::vector<const char *> lines;
    };
    const Row rows[] = {
        {"all four texts", "N224", {31, "M31", "NGC224", "Androm. gal.", "ATL00031"}, 1780, 700, 35,
         {{1, "DE-Zuziv"}, {2, "N224 (Galaxie d'Andromède)"}, {15, "Messier 31"},
          {19, "NGC224;  Androm. gal.;  Image: ATL00031"}, {14, "178' x 70' / 35°"}},
         {"Objet DE-Zuziv", "Messier 31", "Autre:\tNGC224", "Commentaire:\tAndrom. gal.", "Image:\tATL00031",
          "Taille : 178' x 70'", "Inclinaison : 35°"}},
        {"no name: the comment alone", "I434", {0, "", "B33", "Tete cheval", ""}, 35, 12, -1,
         {{19, "Tete cheval"}, {14, "3,5' x 1,2'"}, {2, "<none>"}}, {"Commentaire:\tTete cheval"}},
        {"no name, one text: nothing", "X1", {0, "", "B33", "", "IMG1"}, 35, -1, 20,
         {{19, "Image: IMG1"}, {14, "3,5'"}}, {"Image:\tIMG1"}},
        {"lower-case first letter: no look-up", "n224", {}, 0, 0, -1, {{2, "<none>"}, {14, "<none>"}}, {}},
    };
    for (const Row &row : rows) {
        InfoObject o = objectOf(row.designation);
        o.attribute1 = row.major;
        o.attribute2 = row.minor;
        o.attribute3 = row.inclination;
        qor::info::CatalogueInfoServices sv = atlasServices(row.entry);
        // Replaces the "N224" set by atlasServices, so that the cell and the object carry the same
        // designation.
        sv.designationCell = QString::fromLatin1(row.designation);
        const CatalogueInfo info = qor::info::BuildDEZuzivObjectInformation(o, sv);
        for (const auto &[r, text] : row.cells)
            EXPECT_EQ(cellText(info, r), QString::fromUtf8(text)) << row.name << " row " << r << "\n" << dump(info);
        for (const char *l : row.lines)
            EXPECT_TRUE(info.detailLines.contains(QString::fromUtf8(l))) << row.name << ": " << l << "\n" << dump(info);
    }
}

// ---------------------------------------------------------------- the default data

// A chart of the default data, 2 degrees wide, of catalogue `code` (Deepsky_database).
struct DataChart {
    // The buffer sizes must match the capacities put in the request below, because the library is
    // handed bare pointers; change both together.
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(20000);
    std::vector<double> grid = std::vector<double>(3500), lines = std::vector<double>(2500),
                        horizon = std::vector<double>(800), milky = std::vector<double>(1400);
    vur::ChartRequest r;
    // Fills the request with common settings, lets the caller adjust it, then computes the chart
    // at once. The caller has to check status before using the objects.
    DataChart(double raDeg, double decDeg, void (*set)(vur::ChartRequest &))
    {
        const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
        r.ProgramFolder = r.Catalog_path = data;
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(2.0 * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 0.75f;
        r.StarMagnitudeLimit = 6.0f;
        // Far above any real magnitude, so brightness doesn't keep an object off the chart.
        r.DeepSkyMagnitudeLimit = 1000.0f;
        r.Dsadv_inmo = 1;
        r.ObjectCapacity = 20000;
        r.GridCapacity = 3500;
        r.ConstellationLineCapacity = 2500;
        r.HorizonCapacity = 800;
        r.MilkyWayCapacity = 1400;
        r.FieldOnly = 1;
        set(r);
        // Of the site, only the latitude is set here, in radians.
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        // The call also writes into the request: ObjectCount and ErrorNumber are read from it
        // afterwards.
        status = vur::ComputeObjectsPositions(r, 1.0, 2024.0, site, objects.data(), grid.data(), lines.data(),
                                              horizon.data(), milky.data());
    }
    // Declared after the constructor but still initialised before its body runs, so the result
    // stored there is kept.
    std::int16_t status = 0;
    // Searches the computed objects for an exact catalogue and designation, and returns null when
    // there is none. The pointer leads into this chart's own buffer and is valid only while the
    // chart exists.
    const vur::ChartObject *find(std::int16_t catalogue, const char *designation) const
    {
        for (int i = 0; i < r.ObjectCount; ++i)
            if (objects[std::size_t(i)].Catalogue == catalogue &&
                std::string(objects[std::size_t(i)].Designation) == designation)
                return &objects[std::size_t(i)];
        return nullptr;
    }
};

// One file of the data folder stands for the whole set.
bool defaultData()
{
    return QFile::exists(qor::test::dataDir() + QStringLiteral("/vur.ngx"));
}

// Sets no record or name look-up, unlike services(), so what the builder shows comes from the
// defaults of CatalogueInfoServices and the library data.
CatalogueInfoServices libraryServices()
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale(QLocale::French, QLocale::France);
    return sv;
}

TEST(DeepSkyDefaultData, RngcIcObjectsShowTheirRecord)
{
    // Missing data fails the test instead of skipping it.
    ASSERT_TRUE(defaultData()) << "no data folder with the deep-sky texts";
    const struct {
        const char *designation;
        // In degrees, right ascension included: 10.6848 is about 0 h 42.7 min. DataChart converts
        // them to radians.
        double ra, dec;
        std::vector<std::pair<int, const char *>> cells;
        std::vector<const char *> lines;
        bool distanceButton;
    } rows[] = {
        {"NGC 224", 10.6848, 41.2690,
         {{1, "Revised NGC/IC"}, {2, "NGC 224 / Messier 31"}, {13, "Andromède"}},
         {"N° PGC : 2557", "Present dans la cat. Dreyer original", "Identifications :", "  UGC 454"}, true},
        {"NGC 1976", 83.8221, -5.3911, {{2, "NGC 1976 / Messier 42"}, {13, "Orion"}}, {}, true},
        {"NGC 7000", 314.6833, 44.5333, {{13, "Cygne"}}, {"Present dans la cat. Dreyer original"}, true},
    };
    for (const auto &row : rows) {
        const DataChart chart(row.ra, row.dec, [](vur::ChartRequest &q) { q.RngcIcDisplayed = 1; });
        // A failed ASSERT leaves the whole test, so the remaining objects are not tried either.
        ASSERT_EQ(chart.status, 0) << chart.r.ErrorNumber;
        const vur::ChartObject *o = chart.find(vur::CatalogueCode::RngcIc, row.designation);
        ASSERT_NE(o, nullptr) << row.designation;
        CatalogueInfoServices sv = libraryServices();
        sv.designationCell = QString::fromLatin1(row.designation);
        // The library fills plain character buffers with Windows-1252 text, which must be decoded
        // or accented names would not match. A nonzero status gives an empty name.
        sv.constellationText = [](std::int16_t c) {
            char latin[32], genitive[32], common[32], abbreviation[32];
            if (vur::ConstellationName(c, 0, latin, genitive, common, abbreviation) != 0)
                return QString();
            return qor::core::decodeWindows1252(QByteArray(common));
        };
        const CatalogueInfo info = qor::info::BuildRngcIcInformation(InfoObject::from(*o), sv);
        EXPECT_EQ(info.messageFirst, 0) << row.designation << " " << info.messageSecond;
        for (const auto &[r, text] : row.cells)
            EXPECT_EQ(cellText(info, r), QString::fromUtf8(text)) << row.designation << " row " << r << "\n"
                                                                   << dump(info);
        for (const char *l : row.lines)
            EXPECT_TRUE(info.detailLines.contains(QString::fromUtf8(l))) << row.designation << ": " << l << "\n"
                                                                          << dump(info);
        EXPECT_EQ(info.moreDistanceButton, row.distanceButton) << row.designation;
        // The button depends on the distance, so where it is expected the distance cell must be
        // written and the chart object must carry a positive number.
        if (row.distanceButton) {
            EXPECT_NE(cellText(info, 21), QStringLiteral("<none>")) << row.designation;
            EXPECT_GT(o->Number, 0) << "the chart object carries the distance in light-years";
        }
    }
}

} // namespace
