// The SAC and PGC information builders on records the test fills: missing-value bounds,
// the size and inclination cases, the magnitude box, other names and the failures.
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/uitexts.h"
#include "builderfixture.h"
#include "info/catalogues/catalogueinfo.h"

namespace {

using namespace qor::info;
using namespace builder_fixture;

// Runs the SAC builder on an object designated M 31, with stub services in place of the catalogue.
// The defaults are a successful read and the C locale, so numbers print with a decimal point
// unless a test passes another locale.
CatalogueInfo buildSac(const vur::SacRecord &record, std::int16_t status = 0, const QLocale &locale = QLocale::c())
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    // The lambda holds record and status by reference. That works because the builder is called
    // before buildSac returns; keeping sv beyond this call would leave the references dangling.
    sv.infoSac = [&](float, float, vur::SacRecord &r, std::int32_t &e) {
        r = record;
        // A failing read shows up in two places, the returned status and the error code 255, so a
        // test can tell which of them reaches the messages.
        e = status ? 255 : 0;
        return status;
    };
    // Answers for M 31 alone, so the French name in a result shows that the builder passed on the
    // designation set below.
    sv.deepSkyName = [](const QString &designation) {
        return designation == QStringLiteral("M 31") ? QStringLiteral("Galaxie d'Andromède") : QString();
    };
    // Code 0 is a real constellation here, which lets ValuesAndBounds check that the builder does
    // not take zero for a missing value.
    sv.constellationText = [](std::int16_t code) { return code == 0 ? QStringLiteral("Andromeda") : QString(); };
    InfoObject o;
    // Copies the four characters without a terminating null; where the name ends depends on what
    // InfoObject holds in the rest of the field.
    std::memcpy(o.designation, "M 31", 4);
    return BuildSacInformation(o, sv);
}

// A record without values: the common name alone; atlas pages the source does not give
// (0) write neither line nor cell.
TEST(SacInfo, OnlyTheCommonNameWithoutValues)
{
    const CatalogueInfo r = buildSac(vur::SacRecord{});
    EXPECT_EQ(cellText(r, 1), QStringLiteral("SAC"));
    EXPECT_EQ(r.detailLines, QStringList({QStringLiteral("Galaxie d'Andromède")})) << dump(r);
    EXPECT_EQ(cell(r, 16), nullptr);
    EXPECT_EQ(cell(r, 17), nullptr);
    // Comparing the whole vector also rules out further style entries. The failure test expects
    // this one to vanish together with the common name.
    EXPECT_EQ(r.textStyles, (std::vector<std::pair<int, std::int16_t>>{{15, 3}}));
    EXPECT_TRUE(r.magnitudeBox.isEmpty());
    EXPECT_TRUE(r.otherItems.isEmpty());
}

TEST(SacInfo, AtlasPagesThatAreGiven)
{
    const struct {
        const char *name;
        std::int16_t uranometria, tirion;
        const char *uLine, *tLine; // nullptr: no line, no cell
    } rows[] = {
        {"both", 60, 4, "Uranometria 2000.0 : 60", "Tirion Sky Atlas 2000.0 : 4"},
        {"Uranometria only", 1, 0, "Uranometria 2000.0 : 1", nullptr},
        {"Tirion only", 0, 26, nullptr, "Tirion Sky Atlas 2000.0 : 26"},
    };
    for (const auto &row : rows) {
        // A fresh record for each row keeps the pages of one row from leaking into the next.
        vur::SacRecord s;
        s.uranometria = row.uranometria;
        s.tirion = row.tirion;
        const CatalogueInfo r = buildSac(s);
        // Checks both atlases with the same code. The two tuples must deduce to the same type,
        // here text, int, text, or the braced list would not compile.
        for (const auto &[line, cellRow, caption] : {std::tuple{row.uLine, 16, "Uranometria"},
                                                      std::tuple{row.tLine, 17, "Tirion Sky Atlas"}}) {
            // Skips to the other atlas, not to the next row, and keeps the null pointer away from
            // the string conversions below.
            if (!line) {
                EXPECT_EQ(cell(r, cellRow), nullptr) << row.name;
                continue;
            }
            EXPECT_TRUE(r.detailLines.contains(QString::fromUtf8(line))) << row.name << "\n" << dump(r);
            // An assertion, since the next lines dereference the cell; a failure here ends the
            // test and leaves the remaining rows unchecked.
            ASSERT_NE(cell(r, cellRow), nullptr) << row.name;
            EXPECT_EQ(cell(r, cellRow)->caption, QString::fromUtf8(caption)) << row.name;
            EXPECT_EQ(cell(r, cellRow)->tip, QString::fromUtf8(line)) << row.name;
        }
    }
}

TEST(SacInfo, ValuesAndBounds)
{
    vur::SacRecord s;
    s.otherDesignation = "NGC 224";
    s.constellation = 0;
    s.objectClass = "SA(s)b";
    s.magnitude = 3.4f;
    // A negative brightness that must still be shown. Together with the -100 set further down it
    // brackets the missing-value limit without fixing its exact place.
    s.surfaceBrightness = -50.0f;
    s.stars = 12;
    s.brightestStar = 9.5f;
    s.catalogues = "BH";
    s.description = "eB,vvL,vmE";
    s.notes = "A note";
    s.uranometria = 60;
    // The French locale turns 3.4 into "3,4". It affects the numbers only: the labels are French
    // under the C locale too, as the other tests show.
    const CatalogueInfo r = buildSac(s, 0, QLocale(QLocale::French, QLocale::France));
    EXPECT_TRUE(r.detailLines.contains(QStringLiteral("Autre désignation : NGC 224")));
    const InfoCell *other = cell(r, 19);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->setCaption);
    EXPECT_TRUE(r.detailLines.contains(QStringLiteral("Constellation : Andromeda")));
    EXPECT_EQ(cell(r, 18)->caption, QStringLiteral("Classe"));
    EXPECT_EQ(r.magnitudeBox, QStringLiteral("3,4"));
    EXPECT_EQ(cellText(r, 8), QStringLiteral("3,4"));
    // The magnitude goes to the box and to cell 8 but gets no detail line. Searching for "3,4" is
    // enough because no other value in this record prints that way; the brightest star, for
    // instance, is 9.5.
    EXPECT_FALSE(std::any_of(r.detailLines.begin(), r.detailLines.end(),
                             [](const QString &l) { return l.contains(QStringLiteral("3,4")); }))
        << "no magnitude line";
    EXPECT_EQ(cell(r, 26)->tip, QStringLiteral("Luminosité de surface : -50"));
    EXPECT_EQ(cellText(r, 22), QStringLiteral("12"));
    EXPECT_EQ(cell(r, 23)->caption, QStringLiteral("BRSTR"));
    EXPECT_EQ(cell(r, 20)->tip, QStringLiteral("Catalogues incluant l'objet : BH"));
    // Equality of the whole list fixes the order and shows that the other designation and the
    // included catalogues do not appear here.
    EXPECT_EQ(r.otherItems, QStringList({QStringLiteral("Description : eB,vvL,vmE"),
                                         QStringLiteral("Notes : A note")}));
    // Reuses the filled record and changes two values, so the missing cell and the empty box can
    // only come from these.
    s.surfaceBrightness = -100.0f;
    s.magnitude = -1000.0f;
    const CatalogueInfo bounds = buildSac(s);
    EXPECT_EQ(cell(bounds, 26), nullptr);
    EXPECT_TRUE(bounds.magnitudeBox.isEmpty());
}

TEST(SacInfo, SizeCases)
{
    // Cell 14 joins the size and the inclination. An axis of 0 is left out and the other stands
    // alone, while -1 means no inclination. A negative minor axis also suppresses a given
    // inclination: 3.5, -1 and 40 yield just "3.5'". Without a size the separator stays, hence the
    // leading space in " / 30°".
    const struct {
        const char *name;
        float a, b;
        std::int16_t inclination;
        const char *cell14;  // "<none>" = no cell
        bool inclinationLine;
    } rows[] = {{"major, negative minor: no inclination", 3.5f, -1.0f, 40, "3.5'", false},
                {"both axes", 3.5f, 1.2f, 40, "3.5' x 1.2' / 40°", true},
                {"major only", 3.5f, 0.0f, -1, "3.5'", false},
                {"minor only", 0.0f, 1.2f, -1, "1.2'", false},
                {"no size, inclination", 0.0f, 0.0f, 30, " / 30°", true},
                {"nothing", 0.0f, 0.0f, -1, "<none>", false}};
    for (const auto &row : rows) {
        vur::SacRecord s;
        s.major = row.a;
        s.minor = row.b;
        s.inclination = row.inclination;
        const CatalogueInfo r = buildSac(s);
        EXPECT_EQ(cellText(r, 14), QString::fromUtf8(row.cell14)) << row.name << "\n" << dump(r);
        // Looks for the label only; the number itself is checked through the text of cell 14.
        EXPECT_EQ(std::any_of(r.detailLines.begin(), r.detailLines.end(),
                              [](const QString &l) { return l.startsWith(QStringLiteral("Inclinaison : ")); }),
                  row.inclinationLine)
            << row.name;
    }
}

// The name stub would still answer for M 31, so the empty detail lines show that a failed read
// stops the builder from adding the name.
TEST(SacInfo, FailureShowsNoCommonName)
{
    const CatalogueInfo r = buildSac(vur::SacRecord{}, -1);
    EXPECT_EQ(r.messageFirst, 8541);
    // The error code from the stub, passed through as the second message value.
    EXPECT_EQ(r.messageSecond, 255);
    EXPECT_TRUE(r.detailLines.isEmpty());
    ASSERT_EQ(r.cells.size(), 1u);
    EXPECT_TRUE(r.textStyles.empty());
}

// The PGC counterpart of buildSac, with no name or constellation callbacks set and a default
// object. A temporary record is fine as argument, since it lives until the call has finished.
CatalogueInfo buildPgc(const vur::PgcRecord &record, std::int16_t status = 0)
{
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = QLocale::c();
    sv.infoPgc = [&](float, float, vur::PgcRecord &r, std::int32_t &e) {
        r = record;
        e = status ? 255 : 0;
        return status;
    };
    return BuildPgcInformation(InfoObject{}, sv);
}

TEST(PgcInfo, TypesSizesAndInclination)
{
    // The rules differ from SAC: if either axis is 0 the whole size is dropped, and a negative
    // minor axis leaves the major one and keeps the inclination. The cell writes "3.5'x1.2'"
    // without spaces when an inclination follows, but "3.5' x 1.2'" without one.
    const struct {
        const char *name;
        std::int16_t type;
        float a, b;
        std::int16_t inclination;
        const char *typeText, *sizeLine, *cell14;
    } rows[] = {
        {"type 0", 0, 0.0f, 0.0f, -1, "Galaxie dans système multiple", "", "<none>"},
        {"type 2", 2, 0.0f, 0.0f, -1, "Système multiple", "", "<none>"},
        {"axes 3.5 and 0: no size", 1, 3.5f, 0.0f, -1, "Galaxie", "", "<none>"},
        {"axes 0 and 1.2: no size", 1, 0.0f, 1.2f, -1, "Galaxie", "", "<none>"},
        {"axes and inclination", 1, 3.5f, 1.2f, 40, "Galaxie", "Taille : 3.5' x 1.2'", "3.5'x1.2' / 40°"},
        {"axes without inclination", 1, 3.5f, 1.2f, -1, "Galaxie", "Taille : 3.5' x 1.2'", "3.5' x 1.2'"},
        {"negative minor keeps inclination", 1, 3.5f, -1.0f, 20, "Galaxie", "Taille : 3.5'", "3.5' / 20°"},
    };
    for (const auto &row : rows) {
        vur::PgcRecord p;
        p.type = row.type;
        p.major = row.a;
        p.minor = row.b;
        p.inclination = row.inclination;
        const CatalogueInfo r = buildPgc(p);
        // The type has to be the first line. value(0) gives an empty string for an empty list, so
        // a missing line fails the comparison instead of reading out of range.
        EXPECT_EQ(r.detailLines.value(0), QStringLiteral("Type objet : ") + QString::fromUtf8(row.typeText))
            << row.name;
        EXPECT_EQ(cellText(r, 17), QString::fromUtf8(row.typeText)) << row.name;
        // The size line is looked up only where the row gives one; in the other rows cell 14 shows
        // that there is no size.
        if (*row.sizeLine) {
            EXPECT_TRUE(r.detailLines.contains(QString::fromUtf8(row.sizeLine))) << row.name << "\n" << dump(r);
        }
        EXPECT_EQ(cellText(r, 14), QString::fromUtf8(row.cell14)) << row.name;
        // For 40 the line "Inclinaison : 40°" must be present; for -1 the text "Inclinaison : -1°"
        // must be absent.
        EXPECT_EQ(r.detailLines.contains(QStringLiteral("Inclinaison : ") + QString::number(row.inclination) +
                                         QStringLiteral("°")),
                  row.inclination >= 0)
            << row.name;
    }
}

TEST(PgcInfo, ErrorsAndOtherNames)
{
    vur::PgcRecord p;
    p.morphology = "Sb";
    p.diameterError = 0.25f;
    p.ratioError = 0.05f;
    // The index of the last used name, inclusive: names[4] is listed and names[5] is not.
    p.lastName = 4;
    // Trailing blanks are trimmed, and the all-blank entry after it is skipped, as is names[3],
    // which the test leaves unset.
    p.names[0] = "UGC 454   ";
    p.names[1] = "    ";
    p.names[2] = "MCG 7-2-16";
    p.names[4] = "CGCG 535-17";
    p.names[5] = "beyond the last slot";
    const CatalogueInfo r = buildPgc(p);
    EXPECT_EQ(cell(r, 18)->caption, QStringLiteral("Type morph."));
    EXPECT_TRUE(r.detailLines.contains(QStringLiteral("Erreur diamètre : 0.25'")));
    EXPECT_EQ(cellText(r, 16), QStringLiteral("0.05"));
    const int at = int(r.detailLines.indexOf(QStringLiteral("Autres noms :")));
    // indexOf gives -1 when the heading is missing, and mid(0) would then compare the whole list,
    // so the test stops here.
    ASSERT_GE(at, 0) << dump(r);
    // Takes everything after the heading, so the names must also be the last detail lines.
    EXPECT_EQ(r.detailLines.mid(at + 1), QStringList({QStringLiteral("  UGC 454"), QStringLiteral("  MCG 7-2-16"),
                                                       QStringLiteral("  CGCG 535-17")}));
    EXPECT_EQ(cellText(r, 19), QStringLiteral("UGC 454;  MCG 7-2-16;  CGCG 535-17"));
    EXPECT_EQ(r.otherItems, QStringList({QStringLiteral("Autres noms :  UGC 454;  MCG 7-2-16;  CGCG 535-17")}));
}

// Unlike SAC, a failed read leaves the first message at 0 although the stub reports 255; what
// remains is a single cell with the catalogue name.
TEST(PgcInfo, FailureIsSilent)
{
    const CatalogueInfo r = buildPgc(vur::PgcRecord{}, -1);
    EXPECT_EQ(r.messageFirst, 0);
    EXPECT_TRUE(r.detailLines.isEmpty());
    ASSERT_EQ(r.cells.size(), 1u);
    EXPECT_EQ(r.cells[0].text, QStringLiteral("PGC 2003"));
}

} // namespace
