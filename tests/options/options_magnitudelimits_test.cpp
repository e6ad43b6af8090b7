// The automatic magnitude limits by field size: boxes from the setting or the defaults, the
// step buttons within -1..30, OK storing the list, and a bad box keeping the dialog open.
#include "optionsfixture.h"

#include "options/windows/magnitudelimitsdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::StrKey;

namespace {

const QLocale kFrench(QLocale::French, QLocale::France);

TEST(MagnitudeLimits, DefaultStarListShownAndStoredBack)
{
    test::OptionsFixture f;
    const QStringList boxes = LoadMagnitudeBoxes(f.params, MagnitudeList::Stars, false, kFrench);
    EXPECT_EQ(boxes, QStringList({"5,5", "6", "6,5", "7", "7,5", "8", "8,5", "9", "10", "11", "12", "13", "10", "11"}));
    EXPECT_EQ(MagnitudeListText(boxes, kFrench),
              QStringLiteral(" 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 10, 11, 12, 13, 10, 11"));
}

TEST(MagnitudeLimits, WrongLengthShowsTheBuiltInListAndDefaultsTheKeyDefault)
{
    test::OptionsFixture f;
    f.params.set(StrKey::Automag_deepsky, QStringLiteral("9,10,11"));
    EXPECT_EQ(LoadMagnitudeBoxes(f.params, MagnitudeList::DeepSky, false, kFrench), QStringList({"12", "13", "14", "15"}));
    EXPECT_EQ(LoadMagnitudeBoxes(f.params, MagnitudeList::DeepSky, true, kFrench), QStringList({"10", "11", "12", "13"}));
}

TEST(MagnitudeLimits, StepsStayWithinMinusOneToThirty)
{
    QStringList boxes{"29,5", "30", "5", "-1"};
    StepMagnitudeBoxes(boxes, 0, 2, 0.5, kFrench);
    EXPECT_EQ(boxes, QStringList({"30", "30", "5,5", "-1"}));
    StepMagnitudeBoxes(boxes, 2, 3, -0.5, kFrench);
    EXPECT_EQ(boxes, QStringList({"30", "30", "5", "-1"}));
}

TEST(MagnitudeLimits, BadBoxKeepsTheDialogOpenWithItsEdits)
{
    test::OptionsFixture f;
    MagnitudeLimitsDialog dialog(MagnitudeList::DeepSky, f.params, f.messages, f.state.flags, kFrench);
    dialog.show(); // fills the boxes from the setting
    const QString before = f.params.get(StrKey::Automag_deepsky);
    dialog.setBoxes({"9", "lettres", "11,5", "12"});
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("430"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.boxes()[0], QStringLiteral("9"));
    EXPECT_EQ(f.params.get(StrKey::Automag_deepsky), before);
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, 0);

    dialog.findChild<QLineEdit *>(QStringLiteral("txtAutoMag(1)"))->setText(QStringLiteral("10"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOk")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(StrKey::Automag_deepsky), QStringLiteral(" 9, 10, 11.5, 12"));
    EXPECT_EQ(f.state.flags.OptionsRecomputePending, -1);
}

// Each showing sets the help tips of its list while the option asks for them, none otherwise.
TEST(MagnitudeLimits, HelpTipsOfEachListFollowTheOption)
{
    struct Row {
        const char *name;
        MagnitudeList list;
        int box, defaults, ok, cancel; // UI texts
    } rows[] = {{"stars", MagnitudeList::Stars, 1196, 1197, 1198, 1199},
                {"deep sky", MagnitudeList::DeepSky, 1192, 1193, 1194, 1195}};
    for (const Row &row : rows) {
        test::OptionsFixture f;
        const core::UiTexts &t = f.messages.texts();
        f.params.set(core::IntKey::Display_tooltips_help, 1);
        MagnitudeLimitsDialog dialog(row.list, f.params, f.messages, f.state.flags, kFrench);
        dialog.show();
        const auto tip = [&](const char *name) { return dialog.findChild<QWidget *>(QLatin1String(name))->toolTip(); };
        EXPECT_EQ(tip("txtAutoMag(0)"), t.text(row.box)) << row.name;
        EXPECT_EQ(tip("txtAutoMag(3)"), t.text(row.box)) << row.name;
        EXPECT_EQ(tip("cmdDefaultValues"), t.text(row.defaults)) << row.name;
        EXPECT_EQ(tip("cmdOk"), t.text(row.ok)) << row.name;
        EXPECT_EQ(tip("cmdCancel"), t.text(row.cancel)) << row.name;
        dialog.hide();
        f.params.set(core::IntKey::Display_tooltips_help, 0);
        dialog.show();
        for (QWidget *c : dialog.findChildren<QWidget *>())
            EXPECT_TRUE(c->toolTip().isEmpty()) << row.name << " " << c->objectName().toStdString();
        dialog.hide();
    }
}

} // namespace
