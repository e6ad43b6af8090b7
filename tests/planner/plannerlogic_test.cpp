// The planner's logic: the search zone built from the settings, the grid's cell texts, the
// comb sort, the object-list lines and their reading back.
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "planner/plannercompute.h"
#include "planner/plannerfiles.h"
#include "planner/plannergrid.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QTemporaryDir>

#include <cerrno>
#include <gtest/gtest.h>
#include <cmath>

using namespace qor;
using namespace qor::planner;
using core::IntKey;
using core::SngKey;

namespace {

// An entry with the two values the tests vary most. The default magnitude 1000 is the mark for
// unknown, and kind 8 is a galaxy. The name is read as Latin-1, so a byte such as \xc9 becomes the
// accented letter of that code.
vur::PlannerEntry entry(const char *name, float mag = 1000, int kind = 8)
{
    vur::PlannerEntry e;
    SetEntryText(e.Name, sizeof e.Name, QString::fromLatin1(name));
    e.Magnitude = mag;
    e.Kind = std::int16_t(kind);
    return e;
}

// Display settings that do not depend on the machine: a fixed French locale for the decimal comma,
// and captions made of K and the kind's number, so a cell shows which kind it was asked for.
PlannerDisplay display(int source = 1)
{
    PlannerDisplay d;
    d.source = source;
    d.kindCaption = [](int k) { return QStringLiteral("K%1").arg(k); };
    d.locale = QLocale(QLocale::French, QLocale::France);
    return d;
}

} // namespace

TEST(PlannerRecords, NameOfSixtyFourCharactersFillsTheField)
{
    vur::PlannerEntry e;
    // Sixty-four characters leave no room for a closing NUL, so reading must stop at the end of
    // the field by itself. The longer name below loses its last three characters and nothing next
    // to the field is touched.
    const QString n64(64, QLatin1Char('a'));
    SetEntryText(e.Name, sizeof e.Name, n64);
    EXPECT_EQ(EntryName(e), n64);
    SetEntryText(e.Name, sizeof e.Name, n64 + QStringLiteral("bcd"));
    EXPECT_EQ(EntryName(e), n64);
    SetEntryText(e.Name2, sizeof e.Name2, QStringLiteral("Nébuleuse"));
    EXPECT_EQ(EntryName2(e), QStringLiteral("Nébuleuse"));
}

// Settings laid over the defaults of a fresh store, and the number of the message that stops the
// search; 0 means the zone is accepted.
struct ZoneRow {
    const char *name;
    std::vector<std::pair<IntKey, int>> settings;
    int stop;
};

// The limits are tested in pairs, the last value that passes and the first that does not: 90
// degrees 0' 0" of declination is accepted and one second more stops with 5496. A diameter must be
// above 0 and at most 180 degrees, and a rectangle at most 12 hours wide with some extent in
// declination. Searching the whole sky comes before these checks, so even an unknown telescope
// position does not stop it.
TEST(PlannerCriteriaZone, TypedValuesAreCheckedAtTheirLimits)
{
    const std::vector<ZoneRow> rows = {
        {"declination 90 0 0 accepted", {{IntKey::Plnr_search_center, 2}, {IntKey::Plnr_search_de_d, 90}}, 0},
        {"declination 90 0 1 refused",
         {{IntKey::Plnr_search_center, 2}, {IntKey::Plnr_search_de_d, 90}, {IntKey::Plnr_search_de_s, 1}},
         5496},
        {"hours 24 refused", {{IntKey::Plnr_search_center, 2}, {IntKey::Plnr_search_ra_h, 24}}, 5495},
        {"diameter 180 accepted", {{IntKey::Plnr_search_diam, 2}, {IntKey::Plnr_search_diam_de_d, 180}}, 0},
        {"diameter 180 0 1 refused",
         {{IntKey::Plnr_search_diam, 2}, {IntKey::Plnr_search_diam_de_d, 180}, {IntKey::Plnr_search_diam_de_s, 1}},
         5498},
        {"diameter 0 refused", {{IntKey::Plnr_search_diam, 2}}, 5498},
        {"rectangle 12 h accepted",
         {{IntKey::Plnr_search_diam, 3}, {IntKey::Plnr_search_diam_de_d, 10}, {IntKey::Plnr_search_diam_ra_h, 12}},
         0},
        {"rectangle 12 h 0 m 1 s refused",
         {{IntKey::Plnr_search_diam, 3},
          {IntKey::Plnr_search_diam_de_d, 10},
          {IntKey::Plnr_search_diam_ra_h, 12},
          {IntKey::Plnr_search_diam_ra_s, 1}},
         7217},
        {"rectangle without declination extent", {{IntKey::Plnr_search_diam, 3}, {IntKey::Plnr_search_diam_ra_h, 1}},
         7216},
        {"field markers none", {{IntKey::Plnr_search_diam, 1}}, 5497},
        {"telescope unknown", {{IntKey::Plnr_search_center, 1}}, 5494},
        {"whole sky skips every check",
         {{IntKey::Plnr_search_everywhere, 1}, {IntKey::Plnr_search_center, 1}, {IntKey::Plnr_search_diam, 2}},
         0},
    };
    for (const ZoneRow &row : rows) {
        core::ParamStore p;
        for (const auto &[k, v] : row.settings)
            p.set(k, std::int16_t(v));
        PlannerChartContext ctx;
        // The context gets a field width and nothing else. The rows that centre on the telescope
        // or take the field markers depend on this: they find none and stop.
        ctx.fieldWidth = 0.5f;
        const CriteriaResult r = BuildPlannerCriteria(p, ctx);
        EXPECT_EQ(r.stopMessage, row.stop) << row.name;
    }
    core::ParamStore p;
    p.set(IntKey::Plnr_search_everywhere, 1);
    const CriteriaResult r = BuildPlannerCriteria(p, {});
    // With the whole sky there is neither centre nor size, and -1000 says so in the criteria
    // handed to the search.
    EXPECT_EQ(r.criteria.CentreRA, -1000.0f);
    EXPECT_EQ(r.criteria.ZoneDiameter, -1000.0f);
    EXPECT_EQ(r.criteria.ZoneWidthRA, -1000.0f);
}

TEST(PlannerCriteriaZone, MinusZeroHourAngleIsTwentyThreeAndAHalfHoursBeforeTheMeridian)
{
    core::ParamStore p;
    p.set(IntKey::Plnr_search_center, 2);
    p.set(IntKey::Plnr_search_center_ra_ha, 1);
    p.set(IntKey::Horar_angle_12, 1);
    // An hour field of 0 cannot hold a minus sign, so the sign of -0 h 30 m comes in a setting of
    // its own. On the scale of 12 hours either way that angle is 23 h 30 m, and 6 h - 23 h 30 m =
    // -17 h 30 m, which a full turn brings to 6 h 30 m.
    p.set(IntKey::Plnr_search_center_neg_zero_ha, 1);
    p.set(IntKey::Plnr_search_ra_m, 30);
    PlannerChartContext ctx;
    ctx.sky.SiderealTime = vur::Hms2R(6, 0, 0);
    const CriteriaResult r = BuildPlannerCriteria(p, ctx);
    ASSERT_EQ(r.stopMessage, 0);
    // RA = LST - HA = 6 h - 23 h 30 m = 6 h 30 m.
    EXPECT_NEAR(r.criteria.CentreRA, vur::Hms2R(6, 30, 0), 1e-6);
    // The source fields: RNGC/IC gets the folder, kinds and classes; others none.
    vur::PlannerCriteria c = r.criteria;
    AddSourceCriteria(p, 1, QStringLiteral("/data"), c);
    EXPECT_EQ(c.Kinds[8], 1);
    EXPECT_EQ(c.Kinds[9], 0);
    EXPECT_EQ(c.GalaxyClasses[0], 1);
    // The folder field has a fixed length: the five characters, a NUL at index 5, then blanks up
    // to the last byte. It is read with an explicit length here, and its first NUL ends the path.
    EXPECT_EQ(std::string(c.CatalogueFolder, 5), "/data");
    EXPECT_EQ(c.CatalogueFolder[5], '\0');
    EXPECT_EQ(c.CatalogueFolder[127], ' ');
    // Taken from the untouched result and not from c, so that what source 1 filled in cannot pass
    // for the work of source 2.
    vur::PlannerCriteria s = r.criteria;
    AddSourceCriteria(p, 2, QStringLiteral("/data"), s);
    EXPECT_EQ(s.Kinds[8], 0);
    EXPECT_EQ(s.CatalogueFolder[0], '\0');
}

// A magnitude shows as few decimals as its stored value needs. In single precision 12.5 is exact
// and gives 12,5, whereas 12.3 is stored as about 12.3000002 and gives 12,30. The unknown mark
// 1000 becomes a question mark, but a size of 0 is a real value and is printed.
TEST(PlannerGrid, CellTextsUnderAFrenchLocale)
{
    const PlannerDisplay d = display();
    struct Row {
        float mag;
        const char *text;
    };
    for (const Row &r : {Row{12, "12"}, Row{12.5f, "12,5"}, Row{12.25f, "12,25"}, Row{12.3f, "12,30"},
                         Row{-1, "-1"}, Row{1000, "?"}}) {
        vur::PlannerEntry e = entry("x", r.mag);
        EXPECT_EQ(PlannerCellOf(e, CellContent::Magnitude, d).text, QString::fromUtf8(r.text)) << r.mag;
    }
    vur::PlannerEntry e = entry("x");
    e.Size = -1000;
    EXPECT_EQ(PlannerCellOf(e, CellContent::Size, d).text, QStringLiteral("?"));
    EXPECT_EQ(PlannerCellOf(e, CellContent::Size, d).align, CellAlign::Centre);
    e.Size = 0;
    EXPECT_EQ(PlannerCellOf(e, CellContent::Size, d).text, QStringLiteral("0,0'"));
    // Angles are stored in radians: 0.5 is 28.648 degrees, shown with one decimal as 28,6.
    e.Altitude = 0.5f;
    EXPECT_EQ(PlannerCellOf(e, CellContent::Altitude, d).text, QStringLiteral("28,6°"));
    e.Distance = 23.45f;
    EXPECT_EQ(PlannerCellOf(e, CellContent::Distance, d).text, QStringLiteral("23,45"));
    PlannerDisplay dms = d;
    dms.altitudeDms = true;
    // The leading 1 makes the angle negative. It is -0 degrees 30' 0.2", so the sign has to
    // survive although the degrees are 0 and the seconds round away.
    e.Altitude = float(vur::Dms2R(1, 0, 30, 0.2));
    EXPECT_EQ(PlannerCellOf(e, CellContent::Altitude, dms).text, QStringLiteral("-00° 30' 00\""));
    // Only the caption for source 5 adds the spectral type; the same entry shown for source 1
    // gives the kind alone.
    e.Kind = 0;
    SetEntryText(e.SpectralType, sizeof e.SpectralType, QStringLiteral("G2V"));
    EXPECT_EQ(PlannerCellOf(e, CellContent::KindCaption, display(5)).text, QStringLiteral("K0 / G2V"));
    EXPECT_EQ(PlannerCellOf(e, CellContent::KindCaption, display(1)).text, QStringLiteral("K0"));
}

// Degrees, minutes and seconds of the azimuth and altitude columns (which the planner's text
// file and printed listing show too): seconds that round to 60 carry into the minutes and
// the degrees, and a full turn of azimuth is 0.
TEST(PlannerGrid, DmsAnglesCarryRoundedSeconds)
{
    PlannerDisplay d = display();
    d.azimuthDms = true;
    d.altitudeDms = true;
    struct Row {
        const char *name;
        CellContent column;
        double degrees; // signed, decimal
        const char *text;
    };
    // One arc second in degrees, so that the rows can spell out their seconds.
    const double s = 1.0 / 3600.0;
    for (const Row &r : {
             Row{"altitude plain", CellContent::Altitude, 12 + 34 / 60.0 + 56.4 * s, "+12° 34' 56\""},
             Row{"altitude into the minute", CellContent::Altitude, 12 + 34 / 60.0 + 59.8 * s, "+12° 35' 00\""},
             Row{"altitude into the degree", CellContent::Altitude, 12 + 59 / 60.0 + 59.8 * s, "+13° 00' 00\""},
             Row{"negative altitude into the degree", CellContent::Altitude, -(5 + 59 / 60.0 + 59.8 * s),
                 "-06° 00' 00\""},
             Row{"azimuth into the degree", CellContent::Azimuth, 123 + 59 / 60.0 + 59.7 * s, "+124° 00' 00\""},
             Row{"azimuth into the full turn", CellContent::Azimuth, 359 + 59 / 60.0 + 59.8 * s, "+00° 00' 00\""},
         }) {
        vur::PlannerEntry e = entry("x");
        // Both columns get the same angle and the row picks the one to read. Near a full turn,
        // single precision moves in steps of about 4.8e-7 radian, a tenth of an arc second, so the
        // 59.8 seconds of the last row stay well above the 59.5 at which rounding carries.
        e.Altitude = e.Azimuth = float(r.degrees * M_PI / 180.0);
        EXPECT_EQ(PlannerCellOf(e, r.column, d).text, QString::fromUtf8(r.text)) << r.name;
    }
}

namespace {

// Reads the first count entries; the array behind the list is larger than what is in use.
QStringList names(const PlannerList &l)
{
    QStringList n;
    for (int i = 0; i < l.count; ++i)
        n << EntryName(l.at(i));
    return n;
}

} // namespace

TEST(PlannerSort, UnknownValuesEndLastAndEqualKeysNeverExchange)
{
    struct Row {
        const char *name;
        int key, direction;
        QStringList expected;
    };
    // Builds the same unsorted list for each row: a has magnitude 5 and size 2, c has 3 and 7, and
    // b has neither value nor a spectral type.
    const auto make = [] {
        PlannerList l;
        l.count = 3;
        l.at(0) = entry("a", 5);
        l.at(1) = entry("b", 1000);
        l.at(2) = entry("c", 3);
        l.at(0).Size = 2;
        l.at(1).Size = -1000;
        l.at(2).Size = 7;
        SetEntryText(l.at(0).SpectralType, 24, QStringLiteral("K0"));
        SetEntryText(l.at(2).SpectralType, 24, QStringLiteral("A2"));
        return l;
    };
    // Keys 2, 4 and 7 sort by magnitude, size and spectral type, and direction 1 reverses.
    // Magnitude up gives c (3), a (5), b, and down gives a, c, b: the known values change places
    // while b stays last. A plain reversal would have put the unknown one first. A key without a
    // column leaves the order as it was.
    const std::vector<Row> rows = {
        {"magnitude up", 2, 0, {"c", "a", "b"}},   {"magnitude down", 2, 1, {"a", "c", "b"}},
        {"size up", 4, 0, {"a", "c", "b"}},        {"size down", 4, 1, {"c", "a", "b"}},
        {"spectral up", 7, 0, {"c", "a", "b"}},    {"spectral down", 7, 1, {"a", "c", "b"}},
        {"unknown key 11", 11, 0, {"a", "b", "c"}},
    };
    for (const Row &r : rows) {
        PlannerList l = make();
        SortPlannerList(l, r.key, r.direction, display());
        EXPECT_EQ(names(l), r.expected) << r.name;
    }
    PlannerList l;
    l.count = 2;
    // These names differ only in case and count as equal. Neither direction may exchange them, or
    // sorting the same column twice would shuffle equal rows.
    l.at(0) = entry("ngc 7000");
    l.at(1) = entry("NGC 7000");
    SortPlannerList(l, 0, 0, display());
    EXPECT_EQ(names(l), (QStringList{"ngc 7000", "NGC 7000"}));
    SortPlannerList(l, 0, 1, display());
    EXPECT_EQ(names(l), (QStringList{"ngc 7000", "NGC 7000"}));
    // French collation: accents do not send a name behind "z".
    l.count = 3;
    l.at(0) = entry("zeta");
    l.at(1) = entry("\xc9toile"); // "Étoile" in Windows-1252
    l.at(2) = entry("alpha");
    SortPlannerList(l, 0, 0, display());
    EXPECT_EQ(names(l), (QStringList{"alpha", QStringLiteral("Étoile"), "zeta"}));
}

TEST(PlannerSort, TwoThousandEntriesEndInOrder)
{
    PlannerList l;
    l.count = 2000;
    // 7919 has no factor in common with 2000, so the remainders run through 0 to 1999 once each,
    // well mixed: magnitudes from 0 to 19.99 without duplicates.
    for (int i = 0; i < 2000; ++i)
        l.at(i) = entry("x", float((i * 7919) % 2000) / 100.0f);
    SortPlannerList(l, 2, 0, display());
    // Compares neighbours, which is enough to prove the whole order and would show a sort that
    // stops before its last pass with a gap of 1.
    for (int i = 1; i < 2000; ++i)
        ASSERT_LE(l.at(i - 1).Magnitude, l.at(i).Magnitude) << i;
}

TEST(PlannerFiles, LinesOfTheObjectList)
{
    vur::PlannerEntry m27 = entry("M 27", 7.4f, 14);
    // The written line rounds right ascension and declination to whole seconds. The first argument
    // of Dms2R is the sign, 0 for north and 1 for south.
    m27.RA = float(vur::Hms2R(19, 59, 36));
    m27.DE = float(vur::Dms2R(0, 22, 43, 16));
    m27.Size = 8;
    EXPECT_EQ(PlannerFileLine(m27), QStringLiteral("nebuleuse planetaire, 19 59 36, +22 43 16,  7.4,  8 0 -1, \"M 27\""));
    struct Row {
        const char *name;
        float ra, de, mag, size;
        int kind;
        const char *line;
    };
    // 59.6 seconds round to 60, which carries through the minutes and hours to 24 h and has to
    // come out as 00 00 00, because an hour of 24 is out of range.
    const double ra2359 = vur::Hms2R(23, 59, 59.6);
    // Where a value is unknown the line keeps its shape: a question mark for the magnitude and 0
    // for the size. A globular cluster has a single size number, while the other kinds listed here
    // have three. The sign is chosen after rounding: -0.50001 degrees gives -00 30 00, but 0.3
    // seconds south rounds to nothing and gets a plus.
    const std::vector<Row> rows = {
        {"unknown magnitude and size", 0, 0, 1000, -1000, 8, "galaxie, 00 00 00, +00 00 00, ?, 0 0 -1, \"g\""},
        {"globular cluster of unknown size", 0, 0, 5.5f, -1000, 11, "amas globulaire, 00 00 00, +00 00 00,  5.5, 0, \"g\""},
        {"seconds carry to 24 h", float(ra2359), 0, 10, 0.26f, 8, "galaxie, 00 00 00, +00 00 00,  10,  .3 0 -1, \"g\""},
        {"declination -0.5", 0, float(vur::D2R(-0.50001)), -1.46f, 1, 10, "amas ouvert, 00 00 00, -00 30 00, -1.5,  1 0 -1, \"g\""},
        {"declination seconds carried into the minute", 0, float(vur::Dms2R(0, 10, 0, 59.7)), 1, 1, 12,
         "nebuleuse diffuse, 00 00 00, +10 01 00,  1,  1 0 -1, \"g\""},
        {"declination seconds carried into the degree", 0, float(vur::Dms2R(0, 10, 59, 59.7)), 1, 1, 12,
         "nebuleuse diffuse, 00 00 00, +11 00 00,  1,  1 0 -1, \"g\""},
        {"south declination carried into the degree", 0, float(vur::Dms2R(1, 0, 59, 59.7)), 1, 1, 12,
         "nebuleuse diffuse, 00 00 00, -01 00 00,  1,  1 0 -1, \"g\""},
        {"south declination that rounds to 0", 0, float(vur::Dms2R(1, 0, 0, 0.3)), 1, 1, 12,
         "nebuleuse diffuse, 00 00 00, +00 00 00,  1,  1 0 -1, \"g\""},
    };
    for (const Row &r : rows) {
        vur::PlannerEntry e = entry("g", r.mag, r.kind);
        e.RA = r.ra;
        e.DE = r.de;
        e.Size = r.size;
        EXPECT_EQ(PlannerFileLine(e), QString::fromLatin1(r.line)) << r.name;
    }
    // A single-precision -0.5 degree is within a hundredth of a second of -00 30 00.
    vur::PlannerEntry close = entry("g", 1, 8);
    // If the seconds were cut instead of rounded, a stored value a hair short of half a degree
    // would print as 29 59.
    close.DE = float(vur::D2R(-0.5));
    EXPECT_TRUE(PlannerFileLine(close).contains(QStringLiteral("-00 30 00"))) << PlannerFileLine(close).toStdString();
    // Kind 0, a star, is not written to the object list. The empty line is how the writer says so.
    vur::PlannerEntry star = entry("SAO 1", 3, 0);
    EXPECT_TRUE(PlannerFileLine(star).isEmpty());
}

// Four names times six kinds give 24 entries whose values all follow from n. With n = 5: magnitude
// 1.5, right ascension 5 h 35 m 5 s, declination -15 degrees 55' 25" and size 6.5. Every third
// magnitude and every fourth size is unknown. The names bring quotation marks, a comma, accents
// and an empty string into the quoted field.
TEST(PlannerFiles, EveryWrittenLineReadsBack)
{
    const char *names[] = {"M 27", "NGC \"7000\" nord", "IC 434, tête de cheval", ""};
    int kinds[] = {8, 10, 11, 12, 14, 16};
    int n = 0;
    for (const char *name : names)
        for (int kind : kinds) {
            vur::PlannerEntry e = entry("", float(n % 3 == 0 ? 1000 : n * 0.7 - 2), kind);
            SetEntryText(e.Name, sizeof e.Name, QString::fromUtf8(name));
            e.RA = float(vur::Hms2R(std::int16_t(n % 24), std::int16_t(n * 7 % 60), n * 13 % 60));
            e.DE = float(vur::Dms2R(n % 2, std::int16_t(n * 3 % 90), std::int16_t(n * 11 % 60), n * 17 % 60));
            e.Size = n % 4 == 0 ? -1000.0f : float(n) * 1.3f;
            const QString line = PlannerFileLine(e);
            vur::PlannerEntry back;
            ASSERT_TRUE(vur::ParsePlannerLine(line.toLatin1().toStdString(), back)) << line.toStdString();
            // The comparison is between written lines, not stored numbers: writing rounds the
            // seconds, the magnitude and the size, so the entry read back may differ slightly from
            // e and must still write the same text.
            EXPECT_EQ(PlannerFileLine(back), line);
            ++n;
        }
}

// A line of a damaged list whose name holds a NUL: the entry keeps the name up to it, which
// is what the list writes, and the written line reads back to the same entry.
TEST(PlannerFiles, ANameWithANulReadsBackAsWritten)
{
    // The length is given by hand because the text holds a NUL, at which a plain C string would
    // end. The 56 bytes run up to and including the closing quotation mark.
    const std::string line("galaxie, 00 42 44, +41 16 09,  3.4,  178 0 -1, \"M 31\0\x80x\"", 56);
    vur::PlannerEntry read;
    ASSERT_TRUE(vur::ParsePlannerLine(line, read));
    EXPECT_EQ(EntryName(read), QStringLiteral("M 31"));
    const QString written = PlannerFileLine(read);
    vur::PlannerEntry back;
    ASSERT_TRUE(vur::ParsePlannerLine(core::encodeWindows1252(written).toStdString(), back));
    EXPECT_EQ(PlannerFileLine(back), written);
    // Compares the whole field with the bytes behind the name. The two agree only if the reader
    // dropped what followed the NUL, since the written line no longer has it.
    EXPECT_EQ(QByteArray(back.Name, sizeof back.Name), QByteArray(read.Name, sizeof read.Name));
}

TEST(PlannerFiles, ReaderReportsTheBadLineAndTooManyObjects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.qor"));
    // The first line is good and the second has an hour of 25, so the reported line number shows
    // that counting starts at 1.
    test::writeFile(path, "galaxie, 00 42 44, +41 16 09,  3.4,  178 0 -1, \"M 31\"\r\n"
                          "galaxie, 25 42 44, +41 16 09,  3.4,  178 0 -1, \"bad\"\r\n");
    PlannerList l;
    std::int16_t error = 0, line = 0;
    const vur::PlannerSky sky;
    // The reader returns -1 and gives the reason in error: 5641 for a line it cannot use, 5638 for
    // a file that is not there, and 5642 for more objects than the limit passed in.
    EXPECT_EQ(vur::ParsePlannerFile(path.toStdString(), l.entries.data(), 0, l.count, 2000, error, line, sky), -1);
    EXPECT_EQ(error, 5641);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(vur::ParsePlannerFile(path.toStdString() + "x", l.entries.data(), 0, l.count, 2000, error, line, sky), -1);
    EXPECT_EQ(error, 5638);
    QStringList many;
    for (int i = 0; i < 3; ++i)
        many << QStringLiteral("galaxie, 00 42 44, +41 16 09,  3.4,  178 0 -1, \"M 31\"");
    ASSERT_TRUE(WritePlannerLines(path, many));
    // The limit here is 2 for a file of three objects. The next call reads the same file with room
    // for 2000 and counts 3, whatever the failed calls left in the count.
    EXPECT_EQ(vur::ParsePlannerFile(path.toStdString(), l.entries.data(), 0, l.count, 2, error, line, sky), -1);
    EXPECT_EQ(error, 5642);
    EXPECT_EQ(vur::ParsePlannerFile(path.toStdString(), l.entries.data(), 0, l.count, 2000, error, line, sky), 0);
    EXPECT_EQ(l.count, 3);
}

// Names of every alphabet go through the object list and the text file: written, then read
// back by the list's reader (name by name) and as a whole text. A list of Windows-1252 names
// keeps that code page, as older installations read it.
TEST(PlannerFiles, NamesOfEveryAlphabetReadBackFromTheFiles)
{
    // Some names are chosen because their bytes mislead. In Windows-1252 the pair Ã© is C3 A9,
    // which is also the UTF-8 form of é, and ÿþ is FF FE, a UTF-16 byte order mark. A reader that
    // guesses the encoding from the bytes would turn them into something else.
    const QStringList names = {
        QStringLiteral("M 27"),
        QStringLiteral("Nébuleuse de l'Œil de chat"),
        QStringLiteral("ω Centauri"),
        QStringLiteral("★ amas de Noël"),
        QStringLiteral("Ἀνδρομέδα"),
        QStringLiteral("Туманность Ориона"),
        QStringLiteral("Ã© (octets ambigus)"),
        QStringLiteral("€ 5 – “cité”"),
        QStringLiteral("NGC 7000 ≈ Amérique"),
        QStringLiteral("ÿþ en tête"),
        QStringLiteral("α¹ Librae"),
    };
    QTemporaryDir dir;
    const vur::PlannerSky sky;
    // Two passes over the same names: first those that a Windows-1252 file can hold and give back,
    // then the full set, which forces UTF-8.
    for (const bool latinOnly : {true, false}) {
        PlannerList l;
        for (const QString &n : names) {
            // The Windows-1252 list leaves out the names that code page cannot give back.
            if (latinOnly && core::encodeCatalogueText(n) != core::encodeWindows1252(n))
                continue;
            vur::PlannerEntry e = entry("", 8, 8);
            SetEntryText(e.Name, sizeof e.Name, n);
            ASSERT_EQ(EntryName(e), n) << "the entry's field keeps the name";
            l.at(l.count++) = e;
        }
        const QString path = dir.filePath(latinOnly ? QStringLiteral("latin.qor") : QStringLiteral("all.qor"));
        ASSERT_TRUE(WritePlannerLines(path, PlannerFileLines(l)));
        const QByteArray bytes = test::readFile(path);
        // Œ is the single byte 8C in Windows-1252. That code page could hold this name, yet in the
        // second pass it is found as UTF-8: the encoding is decided for the whole file, not line
        // by line.
        EXPECT_EQ(bytes.contains("\x8Cil de chat"), latinOnly) << "Windows-1252 bytes";
        EXPECT_EQ(bytes.contains("Œil de chat"), !latinOnly) << "UTF-8 bytes";
        PlannerList back;
        std::int16_t error = 0, line = 0;
        ASSERT_EQ(vur::ParsePlannerFile(path.toStdString(), back.entries.data(), 0, back.count, 2000, error, line, sky),
                  0)
            << error << " line " << line;
        ASSERT_EQ(back.count, l.count);
        for (int i = 0; i < l.count; ++i)
            EXPECT_EQ(EntryName(back.at(i)), EntryName(l.at(i))) << i;
        // The text file, read back as the whole text it is.
        const QString text = dir.filePath(QStringLiteral("grid.txt"));
        core::UiTexts texts;
        const QStringList lines = PlannerTextLines(l, display(1), texts);
        ASSERT_TRUE(WritePlannerLines(text, lines));
        // Each line ends in CR LF, the last one too, hence the extra pair after the joined text.
        EXPECT_EQ(core::decodeAnsiText(test::readFile(text)), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

TEST(PlannerFiles, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.qor"));
    // Writes the short file that must survive: six letters and CR LF, eight bytes.
    ASSERT_TRUE(WritePlannerLines(path, {QStringLiteral("ancien")}));
    int error = 0;
    {
        // No file may grow beyond four bytes while this object lives, so the longer write breaks
        // off. The inner block lifts the limit before the checks. Writing straight over the old
        // file would already have destroyed it by then.
        test::ScopedFileSizeLimit full(4);
        EXPECT_FALSE(WritePlannerLines(path, {QStringLiteral("un contenu bien plus long")}, &error));
    }
    EXPECT_EQ(error, EFBIG) << "the file may not grow: the system's reason";
    EXPECT_EQ(test::readFile(path), QByteArray("ancien\r\n"));
}

// The title line and a rule of dashes come before the three entries. The rule's length depends on
// the source: 89 for source 1 and 67 for source 0.
TEST(PlannerFiles, TextListingOfThreeEntriesHasFiveLines)
{
    core::UiTexts texts;
    PlannerList l;
    l.count = 3;
    for (int i = 0; i < 3; ++i)
        l.at(i) = entry("NGC 1", 5);
    const QStringList lines = PlannerTextLines(l, display(1), texts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], QString(89, QLatin1Char('-')));
    EXPECT_EQ(PlannerTextLines(l, display(0), texts)[1].size(), 67);
}

TEST(PlannerEdits, DeleteRangesAndAppendToAFullList)
{
    PlannerList l;
    l.count = 5;
    for (int i = 0; i < 5; ++i)
        l.at(i) = entry(QByteArray::number(i + 1).constData());
    // The range counts from 1 and includes both ends: removing 2 to 4 of five leaves the first and
    // the last, which moves up.
    DeletePlannerEntries(l, 2, 4);
    EXPECT_EQ(names(l), (QStringList{"1", "5"}));
    // Setting the count is enough to make the list full. Appending must then refuse and leave the
    // count alone, for one more entry would lie beyond the array.
    l.count = kPlannerCapacity;
    NewPlannerEntry n;
    EXPECT_FALSE(AppendPlannerEntry(l, n, {}, 0));
    EXPECT_EQ(l.count, kPlannerCapacity);
    for (int k : {8, 10, 11, 12, 14, 16})
        EXPECT_TRUE(IsDeepSkyType(k)) << k;
    for (int k : {9, 13, 15, 0, 7, 17})
        EXPECT_FALSE(IsDeepSkyType(k)) << k;
}

namespace {

// What a planner run needs, without a window. The order of the members matters: messages refers to
// texts and sink and must be built after them. The host keeps a pointer to messages, so the
// fixture must not be copied.
struct ComputeFixture {
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    PlannerList list;
    PlannerHost host;
    ComputeFixture()
    {
        host.messages = &messages;
        // Gives a chart field and a latitude of 0.85 radian, about 48.7 degrees. Searching the
        // whole sky by default keeps the zone checks out of tests that are about something else.
        host.context = [] {
            PlannerChartContext c;
            c.fieldWidth = c.fieldHeight = 1;
            c.sky.Site.Latitude = 0.85;
            return c;
        };
        params.set(IntKey::Plnr_search_everywhere, 1);
    }
};

} // namespace

// Each block uses a fixture of its own, so answers and boxes do not carry over. A result of -1
// goes with a run that stopped. A result of 0 can still come with a message, when one wanted part
// was unavailable and the rest was done.
TEST(PlannerCompute, QuestionsStopsAndMissingServices)
{
    {
        // Cancel at the display question: -1, the list as it was, no search.
        ComputeFixture f;
        f.params.set(IntKey::Display_deepsky, 0);
        // A count no search would produce here; finding it again shows that the cancelled run did
        // not touch the list.
        f.list.count = 7;
        // The answer has to be waiting before the run, because the question comes up inside it.
        f.sink.presetAnswer(core::Cancel);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), -1);
        EXPECT_EQ(f.list.count, 7);
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        EXPECT_EQ(f.sink.boxes()[0].title, f.texts.text(5480));
        EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(5513));
    }
    {
        // A typed zone refused: its message, -1, list unchanged.
        ComputeFixture f;
        f.params.set(IntKey::Plnr_search_everywhere, 0);
        // A typed diameter left at 0, the same refusal as in the zone table, now seen through the
        // message box.
        f.params.set(IntKey::Plnr_search_diam, 2);
        f.list.count = 3;
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), -1);
        EXPECT_EQ(f.list.count, 3);
        EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(5498));
    }
    {
        // User catalogues absent from the program: said, never an empty success.
        ComputeFixture f;
        f.params.set(IntKey::Plnr_object_type, 5);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), -1);
        EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(9851));
    }
    {
        // Solar system: the Sun (-26) is left out by a minimum of -20; asteroids wanted without
        // their computation in the program are said and the planets still searched.
        ComputeFixture f;
        f.params.set(IntKey::Plnr_object_type, 0);
        f.params.set(IntKey::Plnr_solsys_planets, 1);
        f.params.set(IntKey::Plnr_solsys_asteroids, 1);
        f.params.set(SngKey::Plnr_mag_prim_min, -20);
        // The bodies carry an index, a name, right ascension and declination in radians, and a
        // magnitude. At -26.7 the Sun is brighter than the bound of -20 and falls out; Mars at 1.2
        // stays.
        f.host.solarSystemBodies = [] {
            return std::vector<PlannerBody>{{0, QStringLiteral("Soleil"), 1.0, 0.3, -26.7f},
                                            {4, QStringLiteral("Mars"), 2.0, 0.2, 1.2f}};
        };
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
        ASSERT_EQ(f.list.count, 1);
        EXPECT_EQ(EntryName(f.list.at(0)), QStringLiteral("Mars"));
        EXPECT_EQ(f.list.at(0).Kind, 22);
        EXPECT_EQ(f.list.at(0).Catalogue, 7);
        EXPECT_EQ(f.list.at(0).BodyIndex, 4);
        EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(9859));
    }
    {
        // The logbook filter without a logbook in the program: said, the objects kept.
        ComputeFixture f;
        f.params.set(IntKey::Plnr_object_type, 0);
        f.params.set(IntKey::Plnr_solsys_planets, 1);
        f.params.set(IntKey::Plnr_ignore_logbook, 1);
        f.host.solarSystemBodies = [] { return std::vector<PlannerBody>{{4, QStringLiteral("Mars"), 2.0, 0.2, 1.2f}}; };
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
        EXPECT_EQ(f.list.count, 1);
        EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(9852));
        // With a logbook that holds Mars, the entry goes.
        f.host.openLogbook = [] { return true; };
        f.host.logbookHasName = [](const QString &n) { return n == QLatin1String("Mars"); };
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
        EXPECT_EQ(f.list.count, 0);
    }
}

namespace {

// A small element table: a numbered asteroid, a comet without number, a record not in use,
// and (when asked) an asteroid whose elements give no orbit.
core::OrbitalElementTable smallElementTable(bool withBadRecord)
{
    core::OrbitalElementTable t;
    core::OrbitalElementRecord ceres;
    ceres.InUse = 1;
    ceres.IsAsteroid = 1;
    ceres.Name = QStringLiteral("Ceres");
    ceres.Number = 1;
    ceres.Elements.SemiMajorAxis = 2.766;
    ceres.Elements.Eccentricity = 0.0794;
    ceres.Elements.Inclination = 10.588;
    ceres.Elements.ArgumentOfPerihelion = 73.27;
    ceres.Elements.AscendingNode = 80.25;
    ceres.Elements.MeanAnomaly = 188.7;
    ceres.Elements.Epoch = 2460000.5;
    ceres.H = 3.34f;
    ceres.G = 0.12f;
    t.append(ceres);
    core::OrbitalElementRecord encke;
    encke.InUse = 1;
    encke.IsAsteroid = 0;
    encke.Name = QStringLiteral("2P/Encke");
    encke.Elements.SemiMajorAxis = 2.2091404;
    encke.Elements.Eccentricity = 0.8502196;
    // The perihelion distance has to agree with the other two elements: a (1 - e) = 2.2091404 *
    // 0.1497804, about 0.331 astronomical units.
    encke.Elements.PerihelionDistance = 2.2091404 * (1 - 0.8502196);
    encke.Elements.Inclination = 11.94524;
    encke.Elements.AscendingNode = 334.75006;
    encke.Elements.ArgumentOfPerihelion = 186.23352;
    encke.Elements.PerihelionTime = 2460239.5;
    encke.Elements.Epoch = 2460239.5;
    encke.RA = 1.5f; // an older place, kept when comets are not wanted
    encke.ShowPosition = 1;
    t.append(encke);
    core::OrbitalElementRecord unused = ceres;
    unused.InUse = 0;
    unused.Name = QStringLiteral("Deleted");
    // Marked although it is not in use, so that a test can see the mark being cleared.
    unused.ShowPosition = 1;
    t.append(unused);
    if (withBadRecord) {
        core::OrbitalElementRecord bad = ceres;
        bad.Name = QStringLiteral("Bad");
        bad.Number = 99;
        // A negative eccentricity belongs to no orbit, so the position computation fails at this
        // record.
        bad.Elements.Eccentricity = -1;
        t.append(bad);
        // Copied from the good record and marked beforehand. If the run went on past the bad one,
        // this mark would change.
        core::OrbitalElementRecord behind = ceres;
        behind.Name = QStringLiteral("Behind");
        behind.ShowPosition = 1;
        t.append(behind);
    }
    return t;
}

// Connects the planner's host to a real element table. The callbacks work on the table and context
// held here through this, so a test may replace the table's contents but must not move the
// fixture.
struct MinorBodyFixture : ComputeFixture {
    core::OrbitalElementTable table;
    vur::ACPositionContext context;
    int saves = 0;
    explicit MinorBodyFixture(bool withBadRecord) : table(smallElementTable(withBadRecord))
    {
        vur::ObserverSite site;
        site.Latitude = 0.85;
        // No theory file: the Earth from the full series.
        vur::PrepareACPositionContext(0, 1, 2460400.5, site, 0, 0, 1, 0, 0, "", context);
        params.set(IntKey::Plnr_object_type, 0);
        params.set(IntKey::Plnr_solsys_planets, 0);
        host.elementRecordCount = [this] { return int(table.count()); };
        // The wanted kinds come in as two flags, a for asteroids and c for comets, and the
        // computed bodies go into out.
        host.minorBodyPositions = [this](bool a, bool c, std::vector<PlannerMinorBody> &out) {
            return PlannerMinorBodies(table, context, a, c, out);
        };
        // Clears the position marks of a range of records that the run has examined. The callback
        // below marks the bodies that entered the list, so examined records that were not listed
        // end up without a mark.
        host.minorBodiesReached = [this](std::int32_t first, std::int32_t last) {
            ClearPlannerMarks(table, first, last);
        };
        host.minorBodyAdded = [this](const PlannerMinorBody &b) { MarkPlannerMinorBody(table, b); };
        // Counts the saves instead of writing a file, which lets the tests tell a completed run
        // from one that broke off or ran out of room.
        host.saveElementTable = [this] { ++saves; };
    }
};

} // namespace

TEST(PlannerCompute, AsteroidsAndCometsFromTheElementTable)
{
    {
        // Both kinds, the display switched on at question 5515: one entry per record in use,
        // placed as the single-object computation places it, kept in the record, table saved.
        MinorBodyFixture f(false);
        f.params.set(IntKey::Plnr_solsys_asteroids, 1);
        f.params.set(IntKey::Plnr_solsys_comets, 1);
        // With the display off, the planner has to ask before it lists such objects. Yes turns the
        // setting on, which the check after the run confirms.
        f.params.set(IntKey::Solsys_ac, 0);
        f.sink.presetAnswer(core::Yes);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
        EXPECT_EQ(f.params.get(IntKey::Solsys_ac), 1);
        ASSERT_FALSE(f.sink.boxes().empty());
        EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(5515));
        ASSERT_EQ(f.list.count, 2);
        // Kind 5 is an asteroid and 6 a comet. A numbered asteroid carries its number in brackets
        // before the name.
        struct Want {
            const char *name;
            int kind, record;
        } want[] = {{"(1) Ceres", 5, 1}, {"2P/Encke", 6, 2}};
        for (int i = 0; i < 2; ++i) {
            const vur::PlannerEntry &e = f.list.at(i);
            EXPECT_EQ(EntryName(e), QString::fromLatin1(want[i].name));
            EXPECT_EQ(e.Kind, want[i].kind);
            EXPECT_EQ(e.Catalogue, 8);
            EXPECT_EQ(e.ElementIndex, want[i].record);
            EXPECT_EQ(e.Size, -1000);
            const core::OrbitalElementRecord &r = f.table.record(want[i].record);
            float ra, de, x, y, m, d;
            // Computes the place once more, one object at a time, from the same context and
            // elements. The planner's entry and the record itself must agree with it to 1e-6
            // radian, about 0.2 arc second.
            ASSERT_EQ(vur::ComputeACObjectPositionAt(f.context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, ra,
                                                     de, x, y, m, d),
                      0);
            EXPECT_NEAR(e.RA, ra, 1e-6) << want[i].name;
            EXPECT_NEAR(e.DE, de, 1e-6) << want[i].name;
            EXPECT_NEAR(r.RA, ra, 1e-6) << want[i].name;
            EXPECT_EQ(r.ShowPosition, 1) << want[i].name;
        }
        EXPECT_EQ(f.table.record(3).ShowPosition, 0); // not in use: flag cleared, not listed
        EXPECT_EQ(f.saves, 1);
    }
    {
        // Asteroids only: the comet is not computed, keeps its old place, loses its flag.
        MinorBodyFixture f(false);
        f.params.set(IntKey::Plnr_solsys_asteroids, 1);
        f.params.set(IntKey::Solsys_ac, 1);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
        ASSERT_EQ(f.list.count, 1);
        EXPECT_EQ(f.list.at(0).Kind, 5);
        // The place stored beforehand is still there, since a kind that was not asked for is not
        // computed. Its mark goes all the same, because the record was passed over in the run.
        EXPECT_EQ(f.table.record(2).RA, 1.5f);
        EXPECT_EQ(f.table.record(2).ShowPosition, 0);
    }
    {
        // Cancel at 5515: -1, nothing computed.
        MinorBodyFixture f(false);
        f.params.set(IntKey::Plnr_solsys_asteroids, 1);
        f.params.set(IntKey::Solsys_ac, 0);
        // Cancelling here comes before any computation, so the list stays empty and nothing is
        // saved.
        f.sink.presetAnswer(core::Cancel);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), -1);
        EXPECT_EQ(f.list.count, 0);
        EXPECT_EQ(f.saves, 0);
    }
    {
        // A record without an orbit: 891 under title 573, -1, the table not saved, the record
        // behind it keeps its flag.
        MinorBodyFixture f(true);
        f.params.set(IntKey::Plnr_solsys_asteroids, 1);
        f.params.set(IntKey::Solsys_ac, 1);
        EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), -1);
        ASSERT_FALSE(f.sink.boxes().empty());
        EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(891));
        EXPECT_EQ(f.sink.boxes().back().title, f.texts.text(573));
        // A run that breaks off leaves the stored table alone, even though marks in memory have
        // already changed.
        EXPECT_EQ(f.saves, 0);
        EXPECT_EQ(f.table.record(5).ShowPosition, 1);
        // The asteroid examined before it entered the list and shows its place.
        ASSERT_EQ(f.list.count, 1);
        EXPECT_EQ(EntryName(f.list.at(0)), QStringLiteral("(1) Ceres"));
        EXPECT_EQ(f.table.record(1).ShowPosition, 1);
    }
}

TEST(PlannerCompute, AFullListKeepsTheMarksOfTheRecordsNotReached)
{
    // More asteroids than the list holds, every one marked by the user, and a marked comet
    // behind them: the list fills at the first asteroid beyond its room; the records behind
    // that one were never examined and keep their marks, the table is not saved.
    MinorBodyFixture f(false);
    // Built apart and then assigned to the fixture, whose callbacks find the new contents because
    // they reach the table through the fixture.
    core::OrbitalElementTable table;
    // A copy, so changing its number and mark for each new record leaves the fixture's own table
    // as it was.
    core::OrbitalElementRecord asteroid = f.table.record(1);
    asteroid.ShowPosition = 1;
    const int room = int(f.list.entries.size());
    // Two asteroids more than fit: one to be examined when the list is full, and one behind it
    // that the run must not reach.
    for (int i = 0; i < room + 2; ++i) {
        asteroid.Number = i + 1;
        table.append(asteroid);
    }
    core::OrbitalElementRecord comet = f.table.record(2);
    comet.ShowPosition = 1;
    table.append(comet);
    f.table = table;
    f.params.set(IntKey::Plnr_solsys_asteroids, 1);
    f.params.set(IntKey::Plnr_solsys_comets, 1);
    f.params.set(IntKey::Solsys_ac, 1);
    // A full list is not a failure: the result is 0 and message 5499 tells the user.
    EXPECT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
    EXPECT_EQ(f.list.count, room);
    ASSERT_FALSE(f.sink.boxes().empty());
    EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(5499));
    EXPECT_EQ(f.saves, 0);
    struct Want {
        const char *what;
        int record, shown;
    } const want[] = {
        {"first in the list", 1, 1},
        {"last in the list", room, 1},
        {"examined, no room left", room + 1, 0},
        {"asteroid not reached", room + 2, 1},
        {"comet not reached", room + 3, 1},
    };
    for (const Want &w : want)
        EXPECT_EQ(f.table.record(w.record).ShowPosition, w.shown) << w.what;
}

namespace {

// Five objects of a user catalogue near 10 h, +27 degrees, seen from latitude 48 degrees at
// the sidereal time 10 h of J2000.0: they stand on the meridian, 90 - (48 - 27) = 69 degrees
// up (refraction adds less than a minute of arc there).
struct UserCatalogueFixture : ComputeFixture {
    // Holds the catalogue files and removes them when the fixture goes. They are read during the
    // run, so the directory has to live that long.
    QTemporaryDir dir;
    UserCatalogueFixture()
    {
        const QString catalogue = dir.filePath(QStringLiteral("mes objets.qor"));
        test::writeFile(catalogue, "# Mes objets\r\n"
                                   "galaxie, 10 00 00, +27 00 00, 11.0, 6 3 40, \"G1\"\r\n"
                                   "amas ouvert, 10 01 00, +27 20 00, 7.5, 12, \"A1\"\r\n"
                                   "nebuleuse planetaire, 09 59 00, +26 40 00, 12.2, 1, \"P1\"\r\n"
                                   "etoile, 10 00 30, +27 10 00, 6.1, 0, \"S1\"\r\n"
                                   "objet, 10 00 10, +26 50 00, ?, 0, \"U1\"\r\n");
        const QString list = dir.filePath(QStringLiteral("vur.ucl"));
        // One line per catalogue: the leading 1 means ticked, the rest is the path. The file name
        // contains a blank, so the path has to be taken up to the end of the line.
        test::writeFile(list, "1 " + QFile::encodeName(catalogue) + "\r\n");
        host.anyUserCatalogueChecked = [] { return true; };
        // The list's path is captured by value, as it is a local of this constructor and the
        // search runs later. The lambda passes the planner's criteria on to the library unchanged
        // and lets it fill the entries and the count.
        host.searchUserCatalogues = [list](const vur::PlannerCriteria &c, PlannerList &l, std::int16_t south,
                                           std::int32_t &error, const vur::PlannerSky &sky) -> std::int16_t {
            return vur::ComputePlannerUserCatalogues(QFile::encodeName(list).toStdString(), c, l.entries.data(), south,
                                                     l.count, error, sky);
        };
        // Replaces the context of the base fixture, because the heights expected in the tests
        // depend on this latitude and sidereal time.
        host.context = [] {
            PlannerChartContext c;
            c.fieldWidth = c.fieldHeight = 1;
            c.sky.Site.Latitude = vur::D2R(48.0);
            c.sky.JulianDay = 2451545.0;
            c.sky.SiderealTime = vur::Hms2R(10, 0, 0);
            return c;
        };
        params.set(IntKey::Plnr_object_type, 5);
        params.set(IntKey::Display_user_catalogues, 1);
        // No bound: objects without a magnitude or a size are taken too.
        params.set(IntKey::Plnr_mag_wo, 0);
        params.set(IntKey::Plnr_size_wo, 0);
    }
    QStringList names() const
    {
        QStringList n;
        for (std::int32_t i = 0; i < list.count; ++i)
            n << QString::fromLatin1(list.at(i).Name);
        return n;
    }
};

// One row of the table below. A null function leaves the fixture's settings as they are.
struct UserCatalogueCase {
    const char *name;
    std::function<void(core::ParamStore &)> criteria;
    QStringList found;
};

class PlannerUserCatalogues : public ::testing::TestWithParam<UserCatalogueCase> {};

} // namespace

// The planner's "Objets utilisateurs" under the settings' criteria: the library's search of
// the ticked catalogues of vur.ucl, with the bounds the planner gives that source.
TEST_P(PlannerUserCatalogues, FindsTheObjectsTheCriteriaKeep)
{
    const UserCatalogueCase &c = GetParam();
    UserCatalogueFixture f;
    // An empty std::function throws when it is called, hence the test for the row without changes.
    if (c.criteria)
        c.criteria(f.params);
    ASSERT_EQ(ComputePlannerList(f.params, f.list, f.host), 0);
    EXPECT_EQ(f.names(), c.found);
    for (std::int32_t i = 0; i < f.list.count; ++i) {
        // The declinations run from 26 degrees 40' to 27 degrees 20', so the objects stand between
        // about 68.7 and 69.3 degrees; half a degree of tolerance covers them and the refraction.
        EXPECT_NEAR(vur::R2D(f.list.at(i).Altitude), 69.0, 0.5) << f.list.at(i).Name;
        EXPECT_EQ(f.list.at(i).Catalogue, 14);
    }
    // A message box here would mean that the planner found a service missing or refused a setting,
    // so one is enough to fail the row, and its text goes into the report.
    for (const auto &box : f.sink.boxes())
        ADD_FAILURE() << "box: " << box.text.toStdString();
}

// The expected names follow from the five catalogue lines. A size of at least 5' keeps G1 (6) and
// A1 (12). Magnitudes up to 11.5 drop P1 at 12.2 and, with unknown ones ignored, U1. The highest
// object, A1, reaches about 69.3 degrees, so a minimum of 70 leaves nothing. The row names become
// part of the test names, which is why they are unique and made of letters alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlannerUserCatalogues,
    ::testing::Values(
        UserCatalogueCase{"NoBoundSet", nullptr, {"G1", "A1", "P1", "S1", "U1"}},
        // A star of a user catalogue has no spectral type: "Ignorer" leaves it out; the
        // other kinds have none to test.
        UserCatalogueCase{"StarsWithoutSpectralTypeLeftOut",
                          [](core::ParamStore &p) { p.set(IntKey::Plnr_stars_spec_wo, 1); },
                          {"G1", "A1", "P1", "U1"}},
        UserCatalogueCase{"AnySpectralTypeKeepsThemWhenUntypedAreTaken",
                          [](core::ParamStore &p) { p.set(IntKey::Plnr_stars_spec_type, 7); },
                          {"G1", "A1", "P1", "S1", "U1"}},
        UserCatalogueCase{"SizeFromFiveArcminutes",
                          [](core::ParamStore &p) {
                              // The bound and the switch for objects without a size go together:
                              // the minimum drops P1 at 1', the switch S1 and U1, whose size is 0.
                              p.set(SngKey::Plnr_size_min, 5.0f);
                              p.set(IntKey::Plnr_size_wo, 1);
                          },
                          {"G1", "A1"}},
        UserCatalogueCase{"MagnitudeBoundsAndUnknownMagnitudesLeftOut",
                          [](core::ParamStore &p) {
                              p.set(SngKey::Plnr_mag_prim_max, 11.5f);
                              p.set(IntKey::Plnr_mag_wo, 1);
                          },
                          {"G1", "A1", "S1"}},
        UserCatalogueCase{"AboveSeventyDegreesNothing",
                          [](core::ParamStore &p) { p.set(SngKey::Plnr_pos_alt_min, 70.0f); }, {}}),
    [](const ::testing::TestParamInfo<UserCatalogueCase> &info) { return std::string(info.param.name); });
