// The console's two pop-up menus with real clicks (the exposure button's menu with the delayed
// exposure, the Actions menu), and the enabling of the telescope frame's sky-calibration
// controls from the status replies: the mode buttons PP and A.n follow their button.
#include "observatory/windows/tarvwindow.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/console/consoledialogs.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/consoledialogs.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {

constexpr const char *kCameraReady = "camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0";
constexpr const char *kMountConnected = "mount_state=3/6/1/0/5.5/-20.25/180/45/2461023.5";

struct Console {
    Console()
    {
        services.workFolder = [this] { return work.path(); };
        w = std::make_unique<TarvWindow>(params, texts, sink, services);
        w->resize(1200, 760);
        w->show();
    }
    QWidget *control(const char *name) const { return w->findChild<QWidget *>(QString::fromLatin1(name)); }
    // Pops the menu up from its button and clicks the entry.
    static void choose(QPushButton *button, QMenu *menu, QAction *entry)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
        ASSERT_TRUE(menu->actions().contains(entry));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        EXPECT_FALSE(menu->isVisible());
    }

    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    std::unique_ptr<TarvWindow> w;
};

} // namespace

TEST(ConsoleMenus, DelayedExposureFromTheExposureButtonsMenu)
{
    Console c;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.w.get()));
    ConsoleCommandsPanel *commands = CommandsOf(*c.w);
    auto *more = qobject_cast<QPushButton *>(commands->control(QStringLiteral("cmdCameraExposure(3)")));
    ASSERT_NE(more, nullptr);
    for (int i = 0; i < commands->count(); ++i)
        if (commands->widget(i)->isAncestorOf(more))
            commands->setCurrentIndex(i);
    QMenu *menu = commands->exposureMenu();
    ASSERT_EQ(menu->objectName(), QStringLiteral("MenuExposureContext"));
    QAction *entry = commands->menuEntry(QStringLiteral("MenuItemDelayedExposure"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), c.texts.text(8330));
    // Disconnected: the entry is disabled; a connected camera that is not exposing enables it,
    // an exposure under way disables it again.
    EXPECT_FALSE(entry->isEnabled());
    c.w->link().ApplyStatusPairs(QStringLiteral("power_camera_state=1;") + QString::fromLatin1(kCameraReady));
    EXPECT_TRUE(entry->isEnabled());
    c.w->link().ApplyStatusPairs(QStringLiteral("camera_state=1/1/0/0/2/1/1/-20/-19.5/0/50/x/x/0"));
    EXPECT_FALSE(entry->isEnabled());
    c.w->link().ApplyStatusPairs(QString::fromLatin1(kCameraReady));
    ASSERT_TRUE(entry->isEnabled());

    ASSERT_EQ(c.w->findChild<DelayedExposureDialog *>(), nullptr);
    Console::choose(more, menu, entry);
    auto *dialog = c.w->findChild<DelayedExposureDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 5000));
    EXPECT_EQ(dialog->windowTitle(), c.texts.text(8211));
    dialog->grab().save(QStringLiteral("/tmp/qor-tarv-delayed-from-menu.png"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST(ConsoleMenus, ActionsMenuEntriesAndTheirEnabling)
{
    Console c;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.w.get()));
    QMenu *menu = c.w->actionsMenu();
    ASSERT_EQ(menu->objectName(), QStringLiteral("MenuActionsContext"));
    QStringList names;
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("MenuItemAutomaticStart"), QStringLiteral("MenuItemAutomaticStop"),
                                  QStringLiteral("-"), QStringLiteral("MenuItemAllSkyManagement"),
                                  QStringLiteral("MenuItemSendForecastReport"), QStringLiteral("MenuItemSetTarvSerGps")}));
    QAction *start = c.w->menuEntry(QStringLiteral("MenuItemAutomaticStart"));
    QAction *stop = c.w->menuEntry(QStringLiteral("MenuItemAutomaticStop"));
    QAction *allSky = c.w->menuEntry(QStringLiteral("MenuItemAllSkyManagement"));
    EXPECT_EQ(start->text(), c.texts.text(8169));
    EXPECT_EQ(stop->text(), c.texts.text(8170));
    EXPECT_EQ(allSky->text(), c.texts.text(8637));
    // The sequences need the connection; the management window opens at any time.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(allSky->isEnabled());
    ConsoleController &console = ConsoleOf(*c.w);
    emit console.controlEnabled(QStringLiteral("MenuItemAutomaticStart"), true);
    EXPECT_TRUE(start->isEnabled());
    emit console.controlEnabled(QStringLiteral("MenuItemAutomaticStart"), false);
    EXPECT_FALSE(start->isEnabled());

    AllSkyPanel *controls = AllSkyPanelOf(*c.w);
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->management(), nullptr);
    Console::choose(c.w->actionsButton(), menu, allSky);
    ASSERT_NE(controls->management(), nullptr);
    EXPECT_TRUE(controls->management()->isVisible());
    EXPECT_EQ(controls->management()->parentWidget(), c.w.get());
    controls->management()->hide();
}

// The sky-calibration button and its two mode buttons follow the camera's and the mount's
// reported states; the focusing buttons also need the focuser's power.
TEST(ConsoleSkyCalibration, ModeButtonsFollowTheCameraAndMountStates)
{
    Console c;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.w.get()));
    struct Row {
        const char *pairs;
        bool sky, focus;
    } rows[] = {
        {"power_camera_state=1;power_mount_state=1;power_robofocus_state=1", false, false},
        {kCameraReady, false, false}, // the mount is not connected
        {kMountConnected, false, false}, // each camera reply decides: none yet since the mount
        {kCameraReady, true, true},
        {"power_robofocus_state=0", true, true}, // the focuser's power counts at the next camera reply
        {kCameraReady, true, false},
        {"mount_state=2/6/1/0/5.5/-20.25/180/45/2461023.5", true, false},
        {kCameraReady, false, false}, // initialised, not connected
        {kMountConnected, false, false},
        {kCameraReady, true, false},
        {"camera_state=0/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0", false, false}, // camera disconnected
        {kCameraReady, true, false},
        {"camera_state=2/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0", false, false}, // camera in error
        {kCameraReady, true, false},
        {"power_camera_state=0", true, false},
        {kCameraReady, false, false}, // no power: the camera's state is unknown
        {"power_camera_state=1", false, false},
        {kCameraReady, true, false},
        {"camera_state=?", false, false},
    };
    int n = 0;
    for (const Row &r : rows) {
        c.w->link().ApplyStatusPairs(QString::fromLatin1(r.pairs));
        for (const char *name : {"optSkyCalibrationMode(0)", "optSkyCalibrationMode(1)", "cmdSkyCalibration"})
            EXPECT_EQ(c.control(name)->isEnabled(), r.sky) << n << ' ' << r.pairs << ' ' << name;
        for (const char *name : {"cmdPerformFocus(0)", "cmdPerformFocus(1)", "cmdPerformFocus(2)"})
            EXPECT_EQ(c.control(name)->isEnabled(), r.focus) << n << ' ' << r.pairs << ' ' << name;
        ++n;
    }
    // One pair of mode buttons, beside the calibration button.
    ASSERT_EQ(c.w->findChildren<QRadioButton *>(QStringLiteral("optSkyCalibrationMode(0)")).size(), 1);
    EXPECT_EQ(c.control("optSkyCalibrationMode(0)")->parentWidget(), c.control("cmdSkyCalibration")->parentWidget());

    // A click is the setting; the console's activation selects the setting's button.
    c.w->link().ApplyStatusPairs(QString::fromLatin1(kCameraReady));
    ConsoleCommandsPanel *commands = CommandsOf(*c.w);
    for (int i = 0; i < commands->count(); ++i)
        if (commands->widget(i)->isAncestorOf(c.control("cmdSkyCalibration")))
            commands->setCurrentIndex(i);
    // On the button's round mark, inside what the button takes as a click.
    const QPoint mark(6, c.control("optSkyCalibrationMode(0)")->height() / 2);
    QTest::mouseClick(c.control("optSkyCalibrationMode(1)"), Qt::LeftButton, {}, mark);
    EXPECT_EQ(c.params.get(IntKey::Tarv_skycalibr_mode), 2);
    QTest::mouseClick(c.control("optSkyCalibrationMode(0)"), Qt::LeftButton, {}, mark);
    EXPECT_EQ(c.params.get(IntKey::Tarv_skycalibr_mode), 1);
    c.params.set(IntKey::Tarv_skycalibr_mode, 2);
    c.w->hide();
    c.w->show();
    EXPECT_TRUE(qobject_cast<QRadioButton *>(c.control("optSkyCalibrationMode(1)"))->isChecked());
}

// The console is taller than many screens: it opens within the screen's free area, its frames
// scroll, and the Options, Actions and Close row stays in view.
TEST(ConsoleLayout, FitsTheScreenAndKeepsTheBottomRowInView)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    TarvWindow w(params, texts, sink, services);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize screen = w.screen()->availableGeometry().size();
    EXPECT_LE(w.width(), screen.width());
    EXPECT_LE(w.height(), screen.height());
    auto *scroll = w.findChild<QScrollArea *>(QStringLiteral("scrConsole"));
    ASSERT_NE(scroll, nullptr);
    QWidget *body = scroll->widget();
    ASSERT_NE(body, nullptr);
    if (body->minimumSizeHint().height() > screen.height()) {
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    }
    for (QWidget *button : {static_cast<QWidget *>(w.actionsButton()), w.findChild<QWidget *>(QStringLiteral("cmdOptions"))}) {
        ASSERT_NE(button, nullptr);
        const QRect inWindow(button->mapTo(&w, QPoint(0, 0)), button->size());
        EXPECT_TRUE(w.rect().contains(inWindow)) << button->objectName().toStdString();
        EXPECT_FALSE(body->isAncestorOf(button)) << "the bottom row does not scroll away";
    }
    // The log at the bottom of the frames is reached by scrolling.
    auto *log = w.findChild<QWidget *>(QStringLiteral("txtMessages"));
    ASSERT_NE(log, nullptr);
    scroll->ensureWidgetVisible(log);
    const QRect logInViewport(log->mapTo(scroll->viewport(), QPoint(0, 0)), QSize(1, 1));
    EXPECT_TRUE(scroll->viewport()->rect().contains(logInViewport.topLeft()));
    w.grab().save(QStringLiteral("/tmp/qor-tarv-small-screen.png"));
}
