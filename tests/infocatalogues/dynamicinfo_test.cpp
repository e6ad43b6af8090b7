// The meteor-shower, Be-star and exoplanet-transit information builders on chart
// objects and list records the test fills, under the C and French locales.
#include <gtest/gtest.h>

#include <QLocale>

#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

// 14 August 2024 at 6 h UT, exact in single precision.
constexpr float kPeakJd = 2460536.75f;

// A valid shower that the edge cases alter one value at a time. The general fields have special
// meanings here: attribute3 is the activity, attribute4 the rate, number the status, flags the
// class and thirdValue the longitude of the Sun.
InfoObject shower()
{
    InfoObject o;
    o.attribute1 = 7;
    o.attribute2 = 2;
    o.attribute3 = 0;
    o.attribute4 = 100;
    o.number = 1;
    // The peak date travels in the float magnitude field. Near 2460536 neighbouring floats are
    // 0.25 day apart, so only quarter days survive; .75 is a quarter day after midnight (.5),
    // hence 06:00.
    o.magnitude = kPeakJd;
    o.thirdValue = 140.0;
    o.flags = 1;
    return o;
}

// Runs the builder with a look-up that hands back the given record, and checks on the way that the
// object's first two attributes are passed as the keys, in that order.
CatalogueInfo buildShower(const InfoObject &o, const MeteorShowerRecord &m, const QLocale &locale = QLocale::c(),
                          std::int16_t dateFormat = 0)
{
    CatalogueInfoServices sv;
    sv.locale = locale;
    sv.dateFormat = dateFormat;
    // Both are copied into the lambda, so it doesn't rely on the arguments' lifetime.
    sv.infoMeteorShower = [m, o](int a, int b, MeteorShowerRecord &out) {
        EXPECT_EQ(a, o.attribute1);
        EXPECT_EQ(b, o.attribute2);
        out = m;
    };
    return BuildMeteorShowerInformation(o, sv);
}

// An untouched record must not shorten the list: unknown values still get their line.
TEST(MeteorShowerInfo, ElevenLinesAlwaysWritten)
{
    const CatalogueInfo r = buildShower(shower(), MeteorShowerRecord{});
    EXPECT_EQ(r.detailLines.size(), 11);
    EXPECT_EQ(cell(r, 1)->text, QStringLiteral("IAU Meteor Shower"));
    // The position is checked too: the peak date is the fifth line. Date format 0 puts the day
    // first.
    EXPECT_EQ(r.detailLines[4], QStringLiteral("Date du pic d'activité : 14/08 06:00 TU"));
}

// Each row changes one input and checks the same value in three places: the full line, the cell
// and the cell's tip.
TEST(MeteorShowerInfo, EdgeCases)
{
    struct Row {
        const char *name;
        // Gets the object, the record and the date format, since the special values are spread
        // over all three. Without captures, the lambdas fit this plain pointer.
        void (*change)(InfoObject &, MeteorShowerRecord &, std::int16_t &dateFormat);
        const char *locale;
        // Prefix used to find the line before the whole of it is compared. It must be long enough
        // to single one out: the two daily motions differ only in their last letters, AD and DE.
        const char *lineStart;
        const char *line;
        // Number of the information row whose cell is checked, not a position in this table.
        int row;
        const char *cellText;
    };
    // Activity reads 0 as annual, -1 as empty, a positive year as an outburst and a negative one
    // as that year only. A motion or velocity of -1000 is unknown, yet -999.5 is a real value. For
    // the rate, -1 is "var" and -100 or below is "?", while -99 and 0 are printed as numbers.
    // Classes 0 and 5 both give "Aucune".
    const Row rows[] = {
        {"activity -1 empty", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute3 = -1; }, "C",
         "Activité", "Activité : ", 13, ""},
        {"activity annual", [](InfoObject &, MeteorShowerRecord &, std::int16_t &) {}, "C", "Activité",
         "Activité : Annuelle", 13, "Annuelle"},
        {"outburst 1998", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute3 = 1998; }, "C",
         "Activité", "Activité :  1998 erruption", 13, " 1998 erruption"},
        {"only 2011", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute3 = -2011; }, "C",
         "Activité", "Activité :  2011 seulement", 13, " 2011 seulement"},
        {"motion -1000 unknown", [](InfoObject &, MeteorShowerRecord &m, std::int16_t &) { m.raMotion = -1000; }, "C",
         "Mouvement journalier AD", "Mouvement journalier AD : Inconnu", 29, "Inconnu"},
        {"motion -999.5 shown", [](InfoObject &, MeteorShowerRecord &m, std::int16_t &) { m.deMotion = -999.5; },
         "fr_FR", "Mouvement journalier DE", "Mouvement journalier DE : -999,5", 30, "-999,5"},
        {"velocity 59.1", [](InfoObject &, MeteorShowerRecord &m, std::int16_t &) { m.velocity = 59.1; }, "C",
         "Vitesse", "Vitesse géocentrique : 59.1 km/s", 17, "59.1 km/s"},
        {"velocity -1000", [](InfoObject &, MeteorShowerRecord &m, std::int16_t &) { m.velocity = -1000; }, "C",
         "Vitesse", "Vitesse géocentrique : Inconnu", 17, "Inconnu"},
        {"rate -100", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute4 = -100; }, "C", "ZHR",
         "ZHR : ?", 20, "?"},
        {"rate -150", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute4 = -150; }, "C", "ZHR",
         "ZHR : ?", 20, "?"},
        {"rate -99", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute4 = -99; }, "C", "ZHR",
         "ZHR : -99", 20, "-99"},
        {"rate 0", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute4 = 0; }, "C", "ZHR",
         "ZHR : 0", 20, "0"},
        {"rate var", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.attribute4 = -1; }, "C", "ZHR",
         "ZHR : var", 20, "var"},
        {"class 0", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.flags = 0; }, "C", "Classe",
         "Classe : Aucune", 21, "Aucune"},
        {"class 5", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.flags = 5; }, "C", "Classe",
         "Classe : Aucune", 21, "Aucune"},
        {"status 3", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.number = 3; }, "C", "Statut",
         "Statut : Inconnu", 14, "Inconnu"},
        {"status -2", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.number = -2; }, "C", "Statut",
         "Statut : Enlevée", 14, "Enlevée"},
        {"date format 2 month first", [](InfoObject &, MeteorShowerRecord &, std::int16_t &f) { f = 2; }, "C",
         "Date du pic", "Date du pic d'activité : 08/14 06:00 TU", 16, "08/14 06:00 TU"},
        {"sun longitude French", [](InfoObject &o, MeteorShowerRecord &, std::int16_t &) { o.thirdValue = 139.5; },
         "fr_FR", "Longitude", "Longitude éclitique du Soleil : 139,5", 15, "139,5"},
        {"41-character name whole",
         [](InfoObject &, MeteorShowerRecord &m, std::int16_t &) { m.name = QString(41, QLatin1Char('N')); }, "C",
         "Nom", "Nom de la pluie de météores : NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 19,
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
    };
    for (const Row &row : rows) {
        // Object, record and format are made anew for each row, so changes don't add up.
        InfoObject o = shower();
        MeteorShowerRecord m;
        std::int16_t format = 0;
        row.change(o, m, format);
        // The locale decides the decimal sign: 139.5 is written "139,5" under fr_FR, while 59.1
        // keeps its point under C.
        const CatalogueInfo r = buildShower(o, m, QLocale(QString::fromLatin1(row.locale)), format);
        EXPECT_EQ(lineStarting(r, QString::fromUtf8(row.lineStart)), QString::fromUtf8(row.line)) << row.name;
        // The cell is dereferenced below, so a missing one has to stop the test here.
        ASSERT_NE(cell(r, row.row), nullptr) << row.name;
        EXPECT_EQ(cell(r, row.row)->text, QString::fromUtf8(row.cellText)) << row.name;
        EXPECT_EQ(cell(r, row.row)->tip, QString::fromUtf8(row.cellText)) << row.name;
    }
}

// First a star with nothing known, then one with a number, a category and a date, then a date
// close to the "never observed" mark.
TEST(BeStarInfo, EdgeCases)
{
    InfoObject o;
    o.number = 0;
    o.attribute2 = 0;
    o.attribute3 = 0;
    o.attribute4 = 0;
    // Exactly -1 means never observed, and both the date and the time become dashes.
    o.thirdValue = -1.0;
    CatalogueInfoServices sv;
    CatalogueInfo r = BuildBeStarInformation(o, sv);
    // The whole list is compared, so an extra line fails as well. With number and attribute4 at 0,
    // the HD and category lines are left out, not printed with a zero.
    EXPECT_EQ(r.detailLines, (QStringList{QStringLiteral("Etoile Be ArasBeam"), QStringLiteral("Catalogue: ArasBeAM"),
                                          QStringLiteral("Priorité : 0"), QStringLiteral("Dernière observation : ------"),
                                          QStringLiteral("Heure : ------"), QStringLiteral("Période observation : 0")}));
    EXPECT_EQ(cell(r, 29), nullptr);
    EXPECT_EQ(cell(r, 16), nullptr);
    EXPECT_EQ(cell(r, 13)->text, QStringLiteral("------"));
    EXPECT_EQ(cell(r, 14)->text, QStringLiteral("------"));

    o.number = 12345;
    o.attribute4 = 2;
    // The added part is 0.5 * 1.2 = 0.6 s, enough to round up to 00:00:01; cutting off the
    // fraction would give 00:00:00.
    o.thirdValue = 2455000.5 + 0.5 / 86400.0 * 1.2; // 18 June 2009 at 0 h 0 min 0.6 s
    sv.dateFormat = 0;
    r = BuildBeStarInformation(o, sv);
    EXPECT_EQ(lineStarting(r, QStringLiteral("HD")), QStringLiteral("HD 12345"));
    EXPECT_EQ(cell(r, 29)->tip, QStringLiteral("HD 12345"));
    EXPECT_EQ(cell(r, 13)->text, QStringLiteral("18/06/2009"));
    EXPECT_EQ(cell(r, 14)->text, QStringLiteral("00:00:01"));
    EXPECT_EQ(lineStarting(r, QStringLiteral("Catégorie")), QStringLiteral("Catégorie : 2"));
    // -1.5 is a date like any other, only exactly -1 means never observed.
    o.thirdValue = -1.5;
    r = BuildBeStarInformation(o, sv);
    EXPECT_NE(cell(r, 13)->text, QStringLiteral("------"));
}

// An object missing from the list is not an error: the values the chart object holds are shown,
// and no message is set.
TEST(ExoplanetTransitInfo, NotFoundStopsAfterTheObjectsValues)
{
    InfoObject o;
    o.attribute2 = 42;
    o.attribute3 = 17;
    // Depth in thousandths of a magnitude: 12 is shown as 0,012.
    o.number = 12;
    o.thirdValue = 3.5;
    CatalogueInfoServices sv;
    sv.locale = QLocale(QStringLiteral("fr_FR"));
    // Reports "not found" and leaves the record untouched.
    sv.searchEtd = [](int, EtdRecord &) { return std::int16_t(-1); };
    const CatalogueInfo r = BuildExoplanetTransitInformation(o, sv);
    EXPECT_EQ(r.detailLines.size(), 6);
    EXPECT_EQ(lineStarting(r, QStringLiteral("Profondeur")), QStringLiteral("Profondeur en magnitude : 0,012"));
    EXPECT_EQ(lineStarting(r, QStringLiteral("Période")), QStringLiteral("Période (jours) : 3,5"));
    std::vector<int> rows;
    for (const InfoCell &c : r.cells)
        rows.push_back(c.row);
    // The order of writing is compared as well as the set of rows, and it is not ascending.
    EXPECT_EQ(rows, (std::vector<int>{1, 15, 14, 17, 16}));
    EXPECT_EQ(r.messageFirst, 0);
}

// A found entry with some fields left empty must still give complete lines.
TEST(ExoplanetTransitInfo, FoundEntryWithEmptyMeasuresAndEpoch)
{
    InfoObject o;
    o.attribute2 = 42;
    CatalogueInfoServices sv;
    int asked = 0;
    // Captures by reference to bring the requested number out; the builder calls it while asked is
    // still in scope. The number must be the object's attribute2.
    sv.searchEtd = [&](int n, EtdRecord &e) {
        asked = n;
        e.constellation = QStringLiteral("Peg");
        e.epoch = 2455000.5;
        e.duration = 90.5;
        return std::int16_t(0);
    };
    const CatalogueInfo r = BuildExoplanetTransitInformation(o, sv);
    EXPECT_EQ(asked, 42);
    // The separators stay in place even when all three measure texts are empty.
    EXPECT_EQ(lineStarting(r, QStringLiteral("Mesures")), QStringLiteral("Mesures de / à / dernier changement:  /  / "));
    // The epoch appears twice: as the raw Julian day in this cell, and as a calendar date in the
    // lines and in otherItems.
    EXPECT_EQ(cell(r, 21)->text, QStringLiteral("2455000.5"));
    EXPECT_EQ(cell(r, 13)->text, QStringLiteral("Peg"));
    EXPECT_FALSE(cell(r, 13)->setCaption);
    EXPECT_TRUE(r.detailLines.contains(QStringLiteral("Epoque : 2009-06-18 00:00:00")));
    EXPECT_TRUE(r.otherItems.contains(QStringLiteral("Epoque : 2009-06-18 00:00:00")));
}


// Dates whose seconds round up to the next minute, hour or day: the date and the clock
// written from them carry together (the last observation of a Be star, a transit's epoch).
TEST(DynamicInfo, ObservationDateAndClockCarryTogether)
{
    // 2460676.5 is 1 January 2025 at 0 h. Taking off 0.6 s leaves 23:59:59.4, which rounds down
    // and stays in 2024; taking off 0.4 s leaves 23:59:59.6, which must move the seconds, the day
    // and the year together. Rounding the clock alone would pair 00:00:00 with the old date.
    const struct {
        const char *name;
        double julianDay;
        // One instant in two layouts: separate date and clock cells for the star, a single
        // year-first text for the transit.
        const char *date, *clock, *epoch;
    } rows[] = {
        {"59.4 s stays", 2460676.5 - 0.6 / 86400.0, "31/12/2024", "23:59:59", "2024-12-31 23:59:59"},
        {"59.6 s carries into the next year", 2460676.5 - 0.4 / 86400.0, "01/01/2025", "00:00:00",
         "2025-01-01 00:00:00"},
        {"10:59:59.7 carries into the hour", 2460676.5 + (11 * 3600 - 0.3) / 86400.0, "01/01/2025", "11:00:00",
         "2025-01-01 11:00:00"},
    };
    for (const auto &row : rows) {
        InfoObject o;
        o.number = 1;
        o.thirdValue = row.julianDay;
        CatalogueInfoServices sv;
        sv.dateFormat = 0;
        const CatalogueInfo be = BuildBeStarInformation(o, sv);
        // Converted to std::string so that the characters are compared with the expected text.
        EXPECT_EQ(cell(be, 13)->text.toStdString(), row.date) << row.name;
        EXPECT_EQ(cell(be, 14)->text.toStdString(), row.clock) << row.name;
        InfoObject t;
        // The same day now comes from the found record, not from the object, so the second
        // builder's rounding is tested on equal input.
        sv.searchEtd = [&row](int, EtdRecord &e) {
            e.epoch = row.julianDay;
            return std::int16_t(0);
        };
        const CatalogueInfo transit = BuildExoplanetTransitInformation(t, sv);
        EXPECT_TRUE(transit.detailLines.contains(QStringLiteral("Epoque : ") + QString::fromLatin1(row.epoch)))
            << row.name << ": " << transit.detailLines.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
