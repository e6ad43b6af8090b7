// The WDS information builder on records the test fills, under the C and French locales.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstring>

#include "info/catalogues/catalogueinfo.h"
#include "infotestsupport.h"

namespace {

using namespace qor::info;
using namespace qor::info::test;

// Runs BuildWdsInformation on a double star record and checks which of its fields lead to lines,
// cells and tips. The designation is fixed; the lookup lambda answers with the given record and
// status and, when id is not null, stores the designation it received there. Most tests start from
// an empty WdsRecord and set one field, so whatever appears beyond the catalogue's own cell comes
// from that field. The table in EdgeCases holds the value that means "not given" for several kinds
// of field.
CatalogueInfo build(const WdsRecord &w, const QLocale &locale = QLocale::c(), std::int16_t status = 0,
                    QString *id = nullptr)
{
    InfoObject o;
    std::strcpy(o.designation, "00014+3937");
    CatalogueInfoServices sv;
    sv.texts = &texts();
    sv.locale = locale;
    sv.infoWds = [&](const QString &designation, float, float, WdsRecord &out, std::int32_t &e) {
        if (id)
            *id = designation;
        out = w;
        e = status ? 6835 : 0;
        return status;
    };
    return BuildWdsInformation(o, sv);
}

// A record that holds nothing (a count of measures of 0 is one the source does not give)
// writes no line and no cell but the catalogue's.
TEST(WdsInfo, NothingWrittenForAPairWithoutValues)
{
    QString id;
    const CatalogueInfo r = build(WdsRecord{}, QLocale::c(), 0, &id);
    // The designation goes to the lookup whole, as text, and is not split into numbers.
    EXPECT_EQ(id, QStringLiteral("00014+3937"));
    EXPECT_TRUE(r.detailLines.isEmpty()) << r.detailLines.join('|').toStdString();
    EXPECT_EQ(cell(r, 24), nullptr);
    EXPECT_EQ(r.cells.size(), 1u);
}

TEST(WdsInfo, NumberOfMeasures)
{
    WdsRecord w;
    w.measures = 1;
    const CatalogueInfo r = build(w);
    // Comparing the whole list also proves that the fields left unset add no line.
    EXPECT_EQ(r.detailLines, QStringList{QStringLiteral("Nombre de mesures : 1")});
    ASSERT_NE(cell(r, 24), nullptr);
    EXPECT_EQ(cell(r, 24)->text, QStringLiteral("1"));
    EXPECT_EQ(cell(r, 24)->caption, QStringLiteral("# M."));
    EXPECT_EQ(cell(r, 24)->tip, QStringLiteral("Nombre de mesures : 1"));
}

TEST(WdsInfo, EdgeCases)
{
    struct Row {
        const char *name;
        // The lambdas must capture nothing, or they would not convert to this pointer.
        void (*change)(WdsRecord &);
        const char *locale;
        int row;
        const char *text; // nullptr = no cell
        const char *tip;  // nullptr = not checked
    };
    // The value for "not given" depends on the field: -1 for angles and separations, -10 for
    // magnitudes, -1000 for proper motions and 0 for years. The neighbours 0, -9.5 and -999 are
    // therefore shown. A Durchmusterung number gets a blank after its third character, so
    // "BD+123456" becomes "BD+ 123456"; one that already has the blank, or is as short as "BD",
    // stays as it is.
    const Row rows[] = {
        {"angle 0 shown", [](WdsRecord &w) { w.firstAngle = 0; }, "C", 25, "0", "Angle de position P. O. : 0"},
        {"angle -1 not", [](WdsRecord &w) { w.lastAngle = -1; }, "C", 26, nullptr, nullptr},
        {"separation 0 shown", [](WdsRecord &w) { w.firstSeparation = 0; }, "C", 27, "0", nullptr},
        {"separation French", [](WdsRecord &w) { w.lastSeparation = 1.5f; }, "fr_FR", 28, "1,5",
         "Séparation D. O. : 1,5"},
        {"separation -1 not", [](WdsRecord &w) { w.lastSeparation = -1; }, "C", 28, nullptr, nullptr},
        {"magnitude -9.5 shown", [](WdsRecord &w) { w.secondaryMagnitude = -9.5f; }, "C", 9, "-9.5", nullptr},
        {"magnitude -10 not", [](WdsRecord &w) { w.secondaryMagnitude = -10; }, "C", 9, nullptr, nullptr},
        {"motion -999 shown", [](WdsRecord &w) { w.pmDecSecondary = -999; }, "C", 32, "-999",
         "MP secondaire DE : -999 mas/an"},
        {"motion -1000 not", [](WdsRecord &w) { w.pmRaPrimary = -1000; }, "C", 29, nullptr, nullptr},
        {"DM gains a blank", [](WdsRecord &w) { w.durchmusterung = "BD+123456"; }, "C", 18, "BD+ 123456",
         "Durchmusterung : BD+ 123456"},
        {"DM with a blank unchanged", [](WdsRecord &w) { w.durchmusterung = "BD+ 12345"; }, "C", 18, "BD+ 12345",
         nullptr},
        {"short DM unchanged", [](WdsRecord &w) { w.durchmusterung = "BD"; }, "C", 18, "BD", nullptr},
        {"spectral type tip alone", [](WdsRecord &w) { w.spectralType = "G5V"; }, "C", 19, "G5V", "G5V"},
        {"first year", [](WdsRecord &w) { w.firstYear = 1830; }, "C", 13, "1830", "Première observation : 1830"},
        {"year 0 not", [](WdsRecord &w) { w.lastYear = 0; }, "C", 14, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        WdsRecord w;
        row.change(w);
        // The locale's name is plain Latin-1; under fr_FR the separation 1.5 must read "1,5".
        const CatalogueInfo r = build(w, QLocale(QString::fromLatin1(row.locale)));
        const InfoCell *c = cell(r, row.row);
        if (!row.text) {
            EXPECT_EQ(c, nullptr) << row.name;
            // Without an expected cell there is nothing more to compare, and c is null.
            continue;
        }
        ASSERT_NE(c, nullptr) << row.name;
        EXPECT_EQ(c->text, QString::fromUtf8(row.text)) << row.name;
        if (row.tip) {
            EXPECT_EQ(c->tip, QString::fromUtf8(row.tip)) << row.name;
        }
    }
}

TEST(WdsInfo, PairsLineAndFailure)
{
    WdsRecord w;
    // The sentence starts at two pairs and goes to both lists; a single pair adds no other item.
    w.pairs = 2;
    CatalogueInfo r = build(w);
    const QString pairs = QStringLiteral("2 paires pour la même étoile primaire");
    EXPECT_TRUE(r.detailLines.contains(pairs));
    EXPECT_EQ(r.otherItems, QStringList{pairs});
    w.pairs = 1;
    EXPECT_TRUE(build(w).otherItems.isEmpty());
    // The lambda fills the record even when it fails, so the empty lines show that the builder
    // drops it. The second message is the lookup's error code.
    r = build(w, QLocale::c(), 1);
    EXPECT_EQ(r.messageFirst, 6833);
    EXPECT_EQ(r.messageSecond, 6835);
    EXPECT_EQ(r.cells.size(), 1u);
    EXPECT_TRUE(r.detailLines.isEmpty());
}

} // namespace
