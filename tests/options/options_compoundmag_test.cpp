// Band priorities and compound magnitudes of the five multi-band catalogues: the strings'
// forms, the re-ranking that keeps a permutation, and the dialog driven with real keys.
#include "optionsfixture.h"

#include "options/magnitudebands.h"
#include "options/windows/compoundmagdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::StrKey;

namespace {

// Checks the functions that turn comma-separated preference strings into band ranks and table
// cells, then drives the compound magnitude dialog through fill, show, typing or clicking, and OK,
// and reads the stored string back. The second argument of the fill call selects the view: 1 for
// priorities, 2 for the table. Boxes are numbered with 16 places per row whatever the catalogue,
// while the stored string has one value per band plus a constant per row, so the two indexes
// differ.
TEST(MagnitudeBands, PriorityStrings)
{
    // ranks[i] is the rank of band i, both counted from 0.
    struct Case {
        const char *name;
        QString text;
        int bands;
        std::vector<int> ranks;
    };
    // Entries past the number of bands are ignored, so the tenth one does no harm. One bad entry
    // among the others discards the whole string: in "0,5,1" the 5 is outside 0 to 2, and the
    // bands get their natural order.
    const Case cases[] = {
        {"URAT1 default has ten entries for nine bands", QStringLiteral("0,1,2,3,4,5,6,7,8,9"), 9,
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"permutation kept", QStringLiteral("2,0,1"), 3, {2, 0, 1}},
        {"rank out of range", QStringLiteral("0,5,1"), 3, {0, 1, 2}},
        {"repeated rank", QStringLiteral("0,0,1"), 3, {0, 1, 2}},
        {"not a number", QStringLiteral("0,x,1"), 3, {0, 1, 2}},
        {"empty", QString(), 5, {0, 1, 2, 3, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PriorityRanks(c.text, c.bands), c.ranks) << c.name;
    EXPECT_EQ(PriorityRanksText({0, 1, 2, 3, 4, 5, 6, 7, 8}), QStringLiteral("0,1,2,3,4,5,6,7,8"));
}

// The band that held the wanted rank takes the old one, so no rank is ever repeated or lost. The
// arguments count from 0, whereas the comments below count bands from 1.
TEST(MagnitudeBands, RerankExchangesTwoBands)
{
    std::vector<int> ranks{0, 1, 2, 3, 4};
    Rerank(ranks, 2, 0); // band 3 takes the rank of band 1
    EXPECT_EQ(ranks, (std::vector<int>{2, 1, 0, 3, 4}));
    Rerank(ranks, 4, 4); // its own rank: nothing else moves
    EXPECT_EQ(ranks, (std::vector<int>{2, 1, 0, 3, 4}));
}

TEST(MagnitudeBands, CompoundCellsReadLeniently)
{
    QStringList parts;
    // 16 rows of five bands and a constant make 96 values, so index 6 is the first cell of the
    // second row.
    for (int i = 0; i < 16 * 6; ++i)
        parts << QStringLiteral("0");
    parts[0] = QStringLiteral(" 1.25");
    // The leading number is read and the rest ignored; text with no number at its start, such as
    // the x below, reads as 0.
    parts[1] = QStringLiteral("-0.5abc");
    parts[6] = QStringLiteral("x");
    const std::vector<double> cells = CompoundCells(parts.join(QLatin1Char(',')), 5);
    ASSERT_EQ(cells.size(), 96u);
    EXPECT_EQ(cells[0], 1.25);
    EXPECT_EQ(cells[1], -0.5);
    EXPECT_EQ(cells[6], 0.0);
    // An empty string gives no cells at all, not 96 zeros.
    EXPECT_TRUE(CompoundCells(QString(), 5).empty());
    // Output uses a decimal point whatever the locale, with a space in place of a plus sign. A
    // typed 0 becomes " 0", while an empty or unreadable cell becomes "0" without the space.
    EXPECT_EQ(CompoundCellsText({QStringLiteral("1,5"), QStringLiteral("-2"), QString(), QStringLiteral("abc"),
                                 QStringLiteral("0")},
                                QLocale(QLocale::French, QLocale::France)),
              QStringLiteral(" 1.5,-2,0,0, 0"));
}

QLineEdit *box(CompoundMagDialog &d, const QString &name)
{
    // Reports a missing box but still returns null, so the name must exist.
    auto *b = d.findChild<QLineEdit *>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

TEST(CompoundMag, EmptyTableStoresSixteenRowsOfZeros)
{
    // 16 × (bands + 1) for each catalogue: 5 bands give 96, 10 give 176, 6 give 112, 8 give 144
    // and 9 give 160.
    const int counts[5] = {96, 176, 112, 144, 160};
    for (int catalogue = 1; catalogue <= 5; ++catalogue) {
        // A new fixture for each catalogue, so nothing stored by the previous pass is read.
        test::OptionsFixture f;
        CompoundMagDialog d(f.params, f.texts, f.context.locale);
        ASSERT_TRUE(d.FillCompoundMagDialog(catalogue, 2));
        d.show();
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        const QString stored = f.params.get(MagnitudeCatalogueByNumber(catalogue)->compound);
        EXPECT_EQ(stored.split(QLatin1Char(',')).size(), counts[catalogue - 1]) << catalogue;
        // Counting zeros as well as entries catches a cell that was stored as empty text.
        EXPECT_EQ(stored.count(QStringLiteral("0")), counts[catalogue - 1]) << catalogue;
    }
}

TEST(CompoundMag, TypedCellsColoursSwapClearAndReopen)
{
    test::OptionsFixture f;
    CompoundMagDialog d(f.params, f.texts, f.context.locale);
    ASSERT_TRUE(d.FillCompoundMagDialog(3, 2)); // NOMAD, 6 bands
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("7842"));
    // Six bands use columns 0 to 5; the boxes beyond them exist but are hidden.
    EXPECT_TRUE(box(d, QStringLiteral("txtInstMag(5)"))->isVisible());
    EXPECT_FALSE(box(d, QStringLiteral("txtInstMag(6)"))->isVisible());
    const QColor base = d.palette().color(QPalette::Base);
    QLineEdit *zero = box(d, QStringLiteral("txtInstMag(0)"));
    QLineEdit *constant = box(d, QStringLiteral("txtCste(0)"));
    // An empty magnitude box keeps the normal background and an empty constant is orange. Both
    // turn green once they hold a number, and 0 counts as one.
    EXPECT_EQ(zero->palette().color(QPalette::Base), base);
    EXPECT_EQ(constant->palette().color(QPalette::Base), QColor(255, 224, 192));
    QTest::keyClicks(zero, QStringLiteral("0"));
    EXPECT_EQ(zero->palette().color(QPalette::Base), QColor(192, 255, 192));
    QTest::keyClicks(constant, QStringLiteral("-1,5"));
    EXPECT_EQ(constant->palette().color(QPalette::Base), QColor(192, 255, 192));
    // The last pair: rows 15 and 16.
    QTest::keyClicks(box(d, QStringLiteral("txtInstMag(%1)").arg(16 * 15 + 1)), QStringLiteral("2,25"));
    // Button 14 exchanges rows 14 and 15 counted from 0, so the text moves from box 241 to box
    // 225.
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdSwitch(14)")), Qt::LeftButton);
    EXPECT_EQ(box(d, QStringLiteral("txtInstMag(%1)").arg(16 * 14 + 1))->text(), QStringLiteral("2,25"));
    EXPECT_TRUE(box(d, QStringLiteral("txtInstMag(%1)").arg(16 * 15 + 1))->text().isEmpty());
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    const QStringList stored = f.params.get(StrKey::Compoundmag_i_nomad).split(QLatin1Char(','));
    // Seven values per row here: index 6 is the constant of the first row, and 14 × 7 + 1 = 99 is
    // the cell moved by the exchange.
    ASSERT_EQ(stored.size(), 112);
    EXPECT_EQ(stored[0], QStringLiteral(" 0"));
    EXPECT_EQ(stored[6], QStringLiteral("-1.5"));
    EXPECT_EQ(stored[14 * 7 + 1], QStringLiteral(" 2.25"));
    EXPECT_EQ(stored[15 * 7 + 1], QStringLiteral("0"));

    // Reopened: the 0 shows empty, the others in the regional form.
    ASSERT_TRUE(d.FillCompoundMagDialog(3, 2));
    d.show();
    // The box pointers are still valid because the same dialog is filled again.
    EXPECT_TRUE(zero->text().isEmpty());
    EXPECT_EQ(constant->text(), QStringLiteral("-1,5"));
    // Clear empties the used columns only.
    box(d, QStringLiteral("txtInstMag(7)"))->setText(QStringLiteral("hidden"));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdClear")), Qt::LeftButton);
    EXPECT_TRUE(constant->text().isEmpty());
    EXPECT_TRUE(box(d, QStringLiteral("txtInstMag(%1)").arg(16 * 14 + 1))->text().isEmpty());
    EXPECT_EQ(box(d, QStringLiteral("txtInstMag(7)"))->text(), QStringLiteral("hidden"));
    // Escape closes without storing, so the cleared table is dropped and the constant stays at
    // -1.5.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(StrKey::Compoundmag_i_nomad).split(QLatin1Char(','))[6], QStringLiteral("-1.5"));
}

TEST(CompoundMag, PickingARankExchangesItAndOkStoresThePermutation)
{
    test::OptionsFixture f;
    CompoundMagDialog d(f.params, f.texts, f.context.locale);
    ASSERT_TRUE(d.FillCompoundMagDialog(5, 1)); // URAT1 with its ten-entry default
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("7841"));
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblInstMag(3)"))->text(), QStringLiteral("2MASS K"));
    // The stored default has ten entries but the catalogue nine bands, so the tenth list must stay
    // hidden.
    EXPECT_FALSE(d.findChild<QComboBox *>(QStringLiteral("cmbPriority(9)"))->isVisible());
    EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("cmdClear"))->isVisible());
    auto *band3 = d.findChild<QComboBox *>(QStringLiteral("cmbPriority(2)"));
    band3->setFocus();
    // Two steps up: rank 0, held by band 1, which then takes band 3's old rank.
    QTest::keyClick(band3, Qt::Key_Up);
    QTest::keyClick(band3, Qt::Key_Up);
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Each key press is an exchange of its own. The first gives 0,2,1 for the first three bands
    // and the second 1,2,0, not the 2,1,0 of a single jump to rank 0. The tenth entry is gone from
    // the stored string.
    EXPECT_EQ(f.params.get(StrKey::Compoundmag_p_urat1), QStringLiteral("1,2,0,3,4,5,6,7,8"));
}

} // namespace
