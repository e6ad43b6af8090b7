#include "app/toolbars/helptooltips.h"
#include "app/toolbars/toolbarlayout.h"
#include "app/toolbars/toolbars.h"
#include "app/toolbars/toolbartable.h"
#include "core/uitexts.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QToolBar>
#include <QSet>
#include <QWidget>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace qor::app;

namespace {

ToolBarIconFlagArray firstStartFlags()
{
    ToolBarIconFlagArray flags{};
    std::vector<std::int16_t> work;
    SetDefaultToolBarIcons(work, flags, true);
    return flags;
}

int rankOf(const char *key)
{
    int k = 0;
    for (const ToolBarRow &r : mainToolBarRows()) {
        if (r.style == ButtonStyle::Separator)
            continue;
        ++k;
        if (std::strcmp(r.key, key) == 0)
            return k;
    }
    return -1;
}

} // namespace

TEST(ToolBarTable, MainBarRanksShowTheirPictureAndTheSecondaryPlaceholdersSitWhereTheLayoutLooks)
{
    ASSERT_EQ(mainToolBarRows().size(), 83u);
    ASSERT_EQ(secondaryToolBarRows().size(), 29u);
    int k = 0, separators = 0;
    for (const ToolBarRow &r : mainToolBarRows()) {
        if (r.style == ButtonStyle::Separator) {
            ++separators;
            continue;
        }
        ++k;
        EXPECT_EQ(r.picture, k) << r.key;
        EXPECT_NE(r.tip, 0) << r.key;
    }
    EXPECT_EQ(k, kMainToolBarRanks);
    EXPECT_EQ(separators, 9);
    const auto sec = secondaryToolBarRows();
    EXPECT_EQ(sec[kFieldValuePlaceholder - 1].style, ButtonStyle::Placeholder);
    EXPECT_EQ(sec[kFieldValuePlaceholder - 1].width, 715);
    EXPECT_EQ(sec[kFieldValuePlaceholder - 2].style, ButtonStyle::Separator);
    EXPECT_STREQ(sec[kFieldValuePlaceholder - 3].key, "M3");
    EXPECT_EQ(sec[kRotationPlaceholder - 1].style, ButtonStyle::Placeholder);
    EXPECT_EQ(sec[kRotationPlaceholder - 1].width, 800);
    EXPECT_STREQ(sec[kRotationPlaceholder].key, "clearRot");
}

TEST(ToolBarTable, EveryKeyHasAPictureDrawnForIt)
{
    int keys = 0;
    for (auto rows : {mainToolBarRows(), secondaryToolBarRows()}) {
        for (const ToolBarRow &r : rows) {
            if (r.key[0] == '\0')
                continue;
            ++keys;
            const QIcon icon(toolBarIconPath(QString::fromLatin1(r.key)));
            const QImage normal = icon.pixmap(16, 16).toImage();
            ASSERT_FALSE(normal.isNull()) << r.key;
            EXPECT_EQ(normal.size(), QSize(16, 16)) << r.key;
            bool painted = false;
            for (int y = 0; y < 16 && !painted; ++y)
                for (int x = 0; x < 16 && !painted; ++x)
                    painted = qAlpha(normal.pixel(x, y)) > 0;
            EXPECT_TRUE(painted) << r.key << " is blank";
            // The unavailable look is Qt's greyed twin of the same picture.
            EXPECT_NE(icon.pixmap(16, 16, QIcon::Disabled).toImage(), normal) << r.key;
        }
    }
    EXPECT_EQ(keys, 96);
}

TEST(ToolBarVisibility, FirstStartShowsTheDefaultSetAndHidesTheEmptyGroupsSeparators)
{
    const ToolBarIconFlagArray flags = firstStartFlags();
    int shown = 0;
    for (int k = 1; k <= 100; ++k)
        shown += flags[std::size_t(k)];
    EXPECT_EQ(shown, 41);
    EXPECT_EQ(flags[std::size_t(rankOf("zoomIn"))], 1);
    EXPECT_EQ(flags[std::size_t(rankOf("open"))], 0);
    EXPECT_EQ(flags[std::size_t(rankOf("telescope"))], 1);
    const std::vector<bool> visible = ToolBarRowVisibility(flags);
    // Positions 3 and 15 close the groups open/save and fieldDef/find.
    for (int pos = 1; pos <= 83; ++pos) {
        if (mainToolBarRows()[std::size_t(pos - 1)].style != ButtonStyle::Separator)
            continue;
        EXPECT_EQ(visible[std::size_t(pos - 1)], pos != 3 && pos != 15) << "separator at " << pos;
    }
}

TEST(ToolBarVisibility, FlagRules)
{
    struct Case {
        const char *name;
        std::function<void(ToolBarIconFlagArray &)> set;
        int position; // 1-based row
        bool visible;
    };
    const Case cases[] = {
        {"nothing shown hides a separator", [](ToolBarIconFlagArray &f) { f.fill(0); }, 32, false},
        {"nothing shown hides a button", [](ToolBarIconFlagArray &f) { f.fill(0); }, 4, false},
        {"one button of the group shows its separator",
         [](ToolBarIconFlagArray &f) {
             f.fill(0);
             f[std::size_t(rankOf("save"))] = 1;
         },
         3, true},
        {"a flag of 2 shows the button", [](ToolBarIconFlagArray &f) {
             f.fill(0);
             f[std::size_t(rankOf("open"))] = 2;
         }, 1, true},
        {"but does not count for the separator", [](ToolBarIconFlagArray &f) {
             f.fill(0);
             f[std::size_t(rankOf("open"))] = 2;
         }, 3, false},
    };
    for (const Case &c : cases) {
        ToolBarIconFlagArray flags{};
        c.set(flags);
        EXPECT_EQ(ToolBarRowVisibility(flags)[std::size_t(c.position - 1)], c.visible) << c.name;
    }
}

TEST(ToolBarVisibility, DefaultsWithoutApplyLeaveTheFlagsAndKeepTheSlotsPastTheBar)
{
    ToolBarIconFlagArray flags{};
    flags.fill(7);
    std::vector<std::int16_t> work;
    SetDefaultToolBarIcons(work, flags, false);
    EXPECT_EQ(flags[1], 7) << "\"Par défaut\" changes nothing until OK";
    EXPECT_EQ(work[std::size_t(rankOf("zoomIn"))], 1);
    SetDefaultToolBarIcons(work, flags, true);
    EXPECT_EQ(flags[std::size_t(rankOf("open"))], 0);
    EXPECT_EQ(flags[75], 7);
    EXPECT_EQ(flags[100], 7);
}

TEST(ToolBarWidgets, BarsWalkTheTableAndApplyTheFlags)
{
    QMainWindow window;
    auto *main = window.addToolBar(QStringLiteral("tbMain"));
    auto *secondary = window.addToolBar(QStringLiteral("tbSecondary"));
    QStringList clicked;
    const BuiltToolBars built = BuildToolBarButtons(main, secondary, [&](const QString &k) { clicked << k; });
    ASSERT_EQ(main->actions().size(), 83);
    ASSERT_EQ(secondary->actions().size(), 29);
    EXPECT_EQ(built.buttons.size(), 74 + 22 + 2);
    ASSERT_NE(built.txtFieldVal, nullptr);
    ASSERT_NE(built.txtRot, nullptr);
    EXPECT_EQ(secondary->actions()[kFieldValuePlaceholder - 1], secondary->actions()[19]);
    EXPECT_EQ(secondary->widgetForAction(secondary->actions()[kRotationPlaceholder - 1]), built.txtRot);
    EXPECT_TRUE(built.buttons.value(QStringLiteral("grid"))->isCheckable());
    EXPECT_FALSE(built.buttons.value(QStringLiteral("zoomIn"))->isCheckable());
    built.buttons.value(QStringLiteral("gridTypeA"))->trigger();
    built.buttons.value(QStringLiteral("1m"))->trigger();
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("gridTypeA"), QStringLiteral("1m")}));

    ApplyToolBarVisibility(main, firstStartFlags());
    EXPECT_FALSE(main->actions()[0]->isVisible());
    EXPECT_FALSE(main->actions()[2]->isVisible());
    EXPECT_TRUE(main->actions()[3]->isVisible());
    ToolBarIconFlagArray none{};
    ApplyToolBarVisibility(main, none);
    for (QAction *a : main->actions())
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
}

TEST(ToolBarLayout, Table)
{
    struct Case {
        const char *name;
        int main, secondary;
        bool changeMain, changeSecondary;
        WindowSizeState state;
        float pictureTop, windowHeight, pictureHeight;
        bool mainVisible, secondaryVisible;
    };
    const Case cases[] = {
        {"hiding the main bar in a normal window", 0, 1, true, false, WindowSizeState::Normal, 360, 9640, 5000, false, true},
        {"the same maximised", 0, 1, true, false, WindowSizeState::Maximized, 360, 10000, 5360, false, true},
        {"showing a bar in a maximised window", 1, 1, false, true, WindowSizeState::Maximized, 720, 10000, 4640, true, true},
        {"both hidden", 0, 0, false, false, WindowSizeState::Normal, 0, 10000, 5000, false, false},
        {"start-up changes no height", 1, 1, false, false, WindowSizeState::Normal, 720, 10000, 5000, true, true},
        {"minimised keeps the heights", 1, 0, false, true, WindowSizeState::Minimized, 360, 10000, 5000, true, false},
        {"showing the secondary bar", 1, 1, false, true, WindowSizeState::Normal, 720, 10360, 5000, true, true},
    };
    for (const Case &c : cases) {
        ToolBarLayoutInput in;
        in.displayMain = c.main;
        in.displaySecondary = c.secondary;
        in.changeMain = c.changeMain;
        in.changeSecondary = c.changeSecondary;
        in.state = c.state;
        in.windowHeight = 10000;
        in.pictureHeight = 5000;
        const ToolBarLayout out = PositionToolBars(in);
        EXPECT_EQ(out.pictureTop, c.pictureTop) << c.name;
        EXPECT_EQ(out.windowHeight, c.windowHeight) << c.name;
        EXPECT_EQ(out.pictureHeight, c.pictureHeight) << c.name;
        EXPECT_EQ(out.mainVisible, c.mainVisible) << c.name;
        EXPECT_EQ(out.secondaryVisible, c.secondaryVisible) << c.name;
    }
}

TEST(ToolBarLayout, AMaximisedPictureLowerThanABarStopsAtZero)
{
    ToolBarLayoutInput in;
    in.changeMain = true;
    in.state = WindowSizeState::Maximized;
    in.pictureHeight = 200;
    EXPECT_EQ(PositionToolBars(in).pictureHeight, 0.0f);
}

TEST(ToolBarLayout, SidePanelStacksItsSections)
{
    const auto heights = [](const QString &name) -> float {
        if (name.startsWith(QLatin1String("lbl")))
            return 195;
        if (name.startsWith(QLatin1String("cmd")))
            return 255;
        return 285;
    };
    ToolBarLayoutInput in;
    in.heightOf = heights;
    ToolBarLayout all = PositionToolBars(in);
    EXPECT_EQ(cellTop(all, QStringLiteral("lbl_2I_search")), 735);
    EXPECT_EQ(cellTop(all, QStringLiteral("txt_2I_search")), 735 + 195);
    EXPECT_EQ(cellTop(all, QStringLiteral("cmd2I(6)")), 735 + 195 + 15);
    const float fieldTop = 735 + 195 + 285 + 120;
    EXPECT_EQ(cellTop(all, QStringLiteral("linSeparator(0)")), fieldTop - 60);
    EXPECT_EQ(cellTop(all, QStringLiteral("txt_2I_field(5)")), fieldTop);
    EXPECT_EQ(cellTop(all, QStringLiteral("lbl_2I_field(3)")), fieldTop + 285 + 30 + 45);
    const float infoTop = fieldTop + 285 + 30 + 285 + 120;
    EXPECT_EQ(cellTop(all, QStringLiteral("txt_2I(0)")), infoTop);
    // Each caption overlaps the box above; each box its caption.
    const float label1 = infoTop + 285 - 7.5f;
    EXPECT_EQ(cellTop(all, QStringLiteral("lbl_2I(1)")), label1);
    EXPECT_EQ(cellTop(all, QStringLiteral("txt_2I(1)")), label1 + 195 - 37.5f);
    EXPECT_EQ(cellTop(all, QStringLiteral("txt_2I(33)")) > cellTop(all, QStringLiteral("txt_2I(29)")), true);

    in.findIntegrate = 0;
    EXPECT_EQ(cellTop(PositionToolBars(in), QStringLiteral("txt_2I_field(0)")), 735);
    in.controlPanel = 0;
    EXPECT_TRUE(PositionToolBars(in).cells.empty());
}

TEST(HelpToolTips, OnAndOffOverTheBarsAndTheWindowsThatExist)
{
    const qor::core::UiTexts texts;
    QMainWindow window;
    auto *main = window.addToolBar(QStringLiteral("tbMain"));
    auto *secondary = window.addToolBar(QStringLiteral("tbSecondary"));
    const BuiltToolBars built = BuildToolBarButtons(main, secondary, [](const QString &) {});
    QWidget system;
    system.setObjectName(QStringLiteral("fmOptionsSystem"));
    auto *proxy = new QCheckBox(&system);
    proxy->setObjectName(QStringLiteral("chkProxy"));
    HelpTipTargets targets{main, secondary, [&](const QString &name) -> QWidget * {
                               return name == QLatin1String("fmOptionsSystem") ? &system : nullptr;
                           }};
    EXPECT_EQ(ApplyHelpToolTips(1, texts, targets), 96 + 1);
    EXPECT_EQ(built.buttons.value(QStringLiteral("90d"))->toolTip(), texts.text(2225));
    EXPECT_EQ(built.buttons.value(QStringLiteral("fieldDef"))->toolTip(), texts.text(1288));
    EXPECT_EQ(proxy->toolTip(), texts.text(1181));
    ApplyHelpToolTips(0, texts, targets);
    EXPECT_TRUE(built.buttons.value(QStringLiteral("90d"))->toolTip().isEmpty());
    EXPECT_TRUE(built.buttons.value(QStringLiteral("zoomIn"))->toolTip().isEmpty());
    EXPECT_TRUE(proxy->toolTip().isEmpty());
}

TEST(HelpToolTips, ListsNameEveryOptionControlOnce)
{
    int options = 0;
    QSet<QString> seen;
    for (const HelpTipRow &r : helpToolTipRows()) {
        const QString id = QString::fromLatin1(r.window) + QLatin1Char('/') + QString::fromLatin1(r.control);
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        if (std::strcmp(r.window, "fmOptions") == 0)
            ++options;
    }
    EXPECT_EQ(options, 205);
    EXPECT_TRUE(seen.contains(QStringLiteral("fmOptions/opOptionsStarsDatabasesCMC15")));
    EXPECT_FALSE(seen.contains(QStringLiteral("fmOptions/opOptionsStarsDatabasesGaia")));
}
