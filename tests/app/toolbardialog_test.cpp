// Tool-bar customisation: the picture buttons and frames of the main bar's slots, toggles,
// all/none/default, OK applying to the bar, Cancel and Escape leaving no trace, and the
// legend and tool tips, driven with real events over the real main bar.
#include "app/toolbars/helptooltips.h"
#include "app/toolbars/toolbardialog.h"
#include "app/toolbars/toolbars.h"
#include "support/fixedsettings.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::app;

namespace {

struct ToolBarDialogTest : ::testing::Test {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    QMainWindow window;
    QToolBar *bar = window.addToolBar(QStringLiteral("tbMain"));
    QToolBar *secondary = window.addToolBar(QStringLiteral("tbSecondary"));
    ToolBarIconFlagArray flags{};
    std::vector<std::int16_t> edit;
    std::unique_ptr<ToolBarDialog> dialog;

    void SetUp() override
    {
        BuildToolBarButtons(bar, secondary, [](const QString &) {});
        ApplyHelpToolTips(1, texts, {bar, secondary, {}});
        SetDefaultToolBarIcons(edit, flags, true);
        ApplyToolBarVisibility(bar, flags);
        dialog = std::make_unique<ToolBarDialog>(bar, flags, edit, params, texts);
    }
    void open()
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QToolButton *picture(int i) { return dialog->findChild<QToolButton *>(QStringLiteral("cmdTb(%1)").arg(i)); }
    QFrame *frame(int i) { return dialog->findChild<QFrame *>(QStringLiteral("shpTb(%1)").arg(i)); }
    void click(const char *name)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }
    // The bar's buttons that are not separators, in order.
    QList<QAction *> slots_()
    {
        QList<QAction *> out;
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                out << a;
        return out;
    }
};

TEST_F(ToolBarDialogTest, SlotsShowTheBarsPicturesAndFrames)
{
    open();
    ASSERT_EQ(dialog->usedSlotCount(), kMainToolBarRanks);
    const QList<QAction *> s = slots_();
    for (int i = 0; i < kToolBarDialogButtons; ++i) {
        const bool used = i < kMainToolBarRanks;
        EXPECT_EQ(picture(i)->isVisible(), used) << i;
        if (!used) {
            EXPECT_FALSE(frame(i)->isVisible()) << i;
            continue;
        }
        EXPECT_EQ(picture(i)->icon().cacheKey(), s[i]->icon().cacheKey()) << i;
        EXPECT_EQ(frame(i)->isVisible(), flags[std::size_t(i) + 1] == 1) << i;
        EXPECT_EQ(picture(i)->toolTip(), s[i]->toolTip()) << i;
    }
}

TEST_F(ToolBarDialogTest, ToggleThenCancelOrEscapeLeavesNoTrace)
{
    const ToolBarIconFlagArray before = flags;
    for (bool escape : {false, true}) {
        open();
        const bool shown = frame(0)->isVisible();
        QTest::mouseClick(picture(0), Qt::LeftButton);
        EXPECT_NE(frame(0)->isVisible(), shown);
        QTest::mouseClick(picture(1), Qt::LeftButton);
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            click("cmdCancel");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(flags, before);
        open();
        EXPECT_EQ(frame(0)->isVisible(), shown);
        dialog->hide();
    }
}

TEST_F(ToolBarDialogTest, SecondClickShowsTheFrameAgain)
{
    open();
    const int shownSlot = flags[1] == 1 ? 0 : [&] {
        for (int n = 1; n <= kMainToolBarRanks; ++n)
            if (flags[std::size_t(n)] == 1)
                return n - 1;
        return -1;
    }();
    ASSERT_GE(shownSlot, 0);
    ASSERT_TRUE(frame(shownSlot)->isVisible());
    QTest::mouseClick(picture(shownSlot), Qt::LeftButton);
    EXPECT_FALSE(frame(shownSlot)->isVisible());
    QTest::mouseClick(picture(shownSlot), Qt::LeftButton);
    EXPECT_TRUE(frame(shownSlot)->isVisible());
}

TEST_F(ToolBarDialogTest, NoneThenOkHidesEveryButtonAndSeparator)
{
    open();
    click("cmdDisplayNone");
    for (int i = 0; i < kMainToolBarRanks; ++i)
        EXPECT_FALSE(frame(i)->isVisible());
    click("cmdOk");
    EXPECT_FALSE(dialog->isVisible());
    for (int n = 1; n <= kMainToolBarRanks; ++n)
        EXPECT_EQ(flags[std::size_t(n)], 0);
    for (QAction *a : bar->actions())
        EXPECT_FALSE(a->isVisible());
}

TEST_F(ToolBarDialogTest, DefaultThenOkShowsTheDefaultSet)
{
    ToolBarIconFlagArray expected{};
    std::vector<std::int16_t> work;
    SetDefaultToolBarIcons(work, expected, true);
    open();
    click("cmdDisplayAll");
    click("cmdOk");
    for (QAction *a : slots_())
        EXPECT_TRUE(a->isVisible());
    open();
    click("cmdDefault");
    // Default alone changes nothing of the bar's flags.
    for (int n = 1; n <= kMainToolBarRanks; ++n)
        EXPECT_EQ(flags[std::size_t(n)], 1);
    click("cmdOk");
    EXPECT_EQ(flags, expected);
    const QList<QAction *> s = slots_();
    for (int i = 0; i < kMainToolBarRanks; ++i)
        EXPECT_EQ(s[i]->isVisible(), expected[std::size_t(i) + 1] == 1) << i;
}

TEST_F(ToolBarDialogTest, LegendAndToolTipsFollowTheSetting)
{
    open();
    QTest::mouseClick(picture(3), Qt::LeftButton);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("txtButtonLegend"))->text(), slots_()[3]->toolTip());
    EXPECT_FALSE(slots_()[3]->toolTip().isEmpty());
    dialog->hide();
    params.set(core::IntKey::Display_tooltips_help, 0);
    ApplyHelpToolTips(0, texts, {bar, secondary, {}});
    open();
    for (QWidget *w : dialog->findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    QTest::mouseClick(picture(5), Qt::LeftButton);
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("txtButtonLegend"))->text().isEmpty());
}

} // namespace
