// Every hook the program's wiring fills (the wiring list app/wiring.cpp, app/commands/defaulttargets.cpp
// and the mount and options wiring) is the real one in the running program: one row per hook,
// each driving the program through its windows (clicks, keys, menu entries, the command
// socket) and checking what the real service did. A hook left at a constructor's default, or
// never filled, fails its row.
#include "automation/wiring/automationservice.h"
#include "chart/wiring/chartcommands.h"
#include "find/wiring/findservice.h"
#include "info/wiring/objectinformation.h"
#include "options/wiring/optionsservice.h"
#include "chart/windows/sidepanel.h"
#include "chart/windows/textbuffer.h"
#include "support/runningprogram.h"
#include "vur/vur.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <cmath>

using namespace qor;
using core::IntKey;
using test::RunningProgram;
using test::waitFor;

namespace {

// The row table, the fixture and the parameterised test below form one loop: hookCases() supplies
// the rows, each row becomes its own test, and the test body hands its fixture back to the row's
// check. The check then acts through the fixture's helpers (clicks, menu entries, socket commands)
// and reads the effect from the settings, the visible windows, the message boxes in sink or the
// names gathered in modals. SetUp must start the program first and the modal watcher second,
// because many rows open windows that would otherwise wait for a user. The class is declared ahead
// because HookCase takes a HookWiring reference while HookWiring itself derives from a template
// over HookCase.
class HookWiring;

// One row of the table. A new row needs a hook text that stays unique once its punctuation is
// dropped, since the test's name is made from it.
struct HookCase {
    const char *hook;
    // Returns nothing, so a failed ASSERT inside a row leaves that lambda alone; the test body
    // still goes on to look through the message boxes.
    std::function<void(HookWiring &)> check;
};

// WithParamInterface is mixed in beside the RunningProgram base, which already is the test
// fixture; it is what gives the test body GetParam().
class HookWiring : public RunningProgram, public ::testing::WithParamInterface<HookCase> {
public:
    // Looks the star up by its SAO number. ASSERT cannot be used in a function that returns a
    // value, so a missing star records a failure and yields a zeroed object, letting the caller go
    // on without a null pointer. The result is a reference; a row that compares values after the
    // chart has moved takes a copy first.
    const vur::ChartObject &betelgeuse()
    {
        const vur::ChartObject *o = find("SAO 113271");
        EXPECT_NE(o, nullptr);
        static vur::ChartObject none{};
        return o ? *o : none;
    }
    void SetUp() override
    {
        // The program is started before the watcher, so modals lists only windows met from here
        // on.
        RunningProgram::SetUp();
        watchModals();
    }
    void doubleClick(const vur::ChartObject &o)
    {
        // The press gives the double-click its place, as a real double-click does.
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(o));
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, pixelOf(o));
        // Lets work queued by the double-click run before the caller looks for its result.
        QCoreApplication::processEvents();
    }
    // The click may open a popup menu that waits for a choice; the watcher closes it, and what the
    // click recorded stays for the menu entry a row triggers next.
    void rightClick(const vur::ChartObject &o)
    {
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, pixelOf(o));
    }
    // Runs a menu entry by its object name. An entry that opens a modal window comes back only
    // after the watcher has dismissed it, so the row finds the window's name in modals and not on
    // the screen. An unknown name fails the test but returns from this helper only.
    void trigger(const char *name)
    {
        QAction *a = action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        // QAction::trigger does nothing on a disabled action, so the entry is enabled whatever
        // state the program has put it in.
        a->setEnabled(true);
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Looks at top-level windows only, and a hidden one counts as absent. Rows therefore use a
    // null result as proof that a window did not open; a panel inside the main window has to be
    // found through its parent instead.
    QWidget *shown(const char *objectName)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(objectName) && top->isVisible())
                return top;
        return nullptr;
    }
    app::ProgramServices &services() { return *app->services(); }
    chart::SidePanel &panel() { return *services().sidePanel(); }
    chart::ChartInteraction &interaction() { return mouse().interaction(); }
    // Modal windows and popup menus are closed shortly after they open; the name of each
    // modal window met is kept.
    QStringList modals;
    // Declared after modals, so it is destroyed before the list its callback writes to. It still
    // ticks while the fixture's TearDown runs.
    std::unique_ptr<QTimer> modalWatch;
    // A modal window's exec() holds up the test's code in an event loop of its own. A timer still
    // fires inside that loop, so it can close the window and let the blocked call return.
    void watchModals()
    {
        modalWatch = std::make_unique<QTimer>();
        modalWatch->setInterval(10);
        // The callback captures this without a context object; the connection ends when the timer,
        // its sender, is destroyed.
        QObject::connect(modalWatch.get(), &QTimer::timeout, [this] {
            // One popup is closed per tick, so nested menus go one after another, 10 ms apart.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget *m = QApplication::activeModalWidget()) {
                // A window may be seen on more than one tick, so its name is kept once. The list
                // tells which windows were met, not how often.
                if (!modals.contains(m->objectName()))
                    modals << m->objectName();
                // reject() ends a dialog as Cancel does, so a row sees that the window opened
                // without its choices being accepted.
                if (auto *d = qobject_cast<QDialog *>(m))
                    d->reject();
                else
                    m->close();
            }
        });
        modalWatch->start();
    }
};

// Built at the first call and kept for the whole run, so the returned reference stays valid. The
// row lambdas capture nothing and reach the program only through their argument, which keeps one
// row's state out of the next.
const std::vector<HookCase> &hookCases()
{
    static const std::vector<HookCase> cases = {
        // the services wired together (app/wiring.cpp)
        {"mouse.showObjectInformation",
         [](HookWiring &t) {
             // With 0 the information opens in its own window, fmInfo; the info.renderSidePanel
             // row sets 1 and finds it in the side panel.
             t.app->params().set(IntKey::Info_integrate, 0);
             t.doubleClick(t.betelgeuse());
             QWidget *info = t.shown("fmInfo");
             ASSERT_NE(info, nullptr);
             EXPECT_EQ(info->findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text(), QStringLiteral("SAO 113271"));
         }},
        {"automation.selectedObject",
         [](HookWiring &t) {
             // Asked before anything is selected, so the coordinates read further down can only
             // come from the double-click.
             EXPECT_EQ(t.socket(QStringLiteral("getselectedra;")), QStringLiteral("Error;No object selected."));
             const vur::ChartObject star = t.betelgeuse();
             t.doubleClick(star);
             const QStringList reply = t.socket(QStringLiteral("getselectedra;getselectedde;")).split(QLatin1Char(';'));
             // Each of the two answers ends with a semicolon, so splitting "a;b;" gives "a", "b"
             // and an empty tail: three parts.
             ASSERT_EQ(reply.size(), 3) << reply.join(QLatin1Char(';')).toStdString();
             // The chart keeps radians and the socket answers in hours: a right ascension of pi/2
             // times 12/pi is 6 hours. The declination below is turned into degrees in the same
             // way.
             EXPECT_NEAR(reply[0].toDouble(), star.RightAscension * 12.0 / M_PI, 1e-5);
             EXPECT_NEAR(reply[1].toDouble(), star.Declination * 180.0 / M_PI, 1e-5);
         }},
        {"panel.showDistanceInformation",
         [](HookWiring &t) {
             QTest::mouseClick(t.panel().moreDistanceInfo(), Qt::LeftButton);
             EXPECT_NE(t.shown("fmTextInformation"), nullptr);
         }},
        {"info.renderSidePanel",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Info_integrate, 1);
             t.app->params().set(IntKey::Control_pannel, 1);
             t.doubleClick(t.betelgeuse());
             // The panel cell shows the star's common name, where the information window's name
             // box in the first row shows the SAO number.
             EXPECT_EQ(t.panel().cell(15)->text(), QStringLiteral("B\u00e9telgeuse"));
         }},
        {"panel.quickSearch",
         [](HookWiring &t) {
             QLineEdit *search = t.panel().searchBox();
             search->setText(QStringLiteral("Rigel"));
             QTest::keyClick(search, Qt::Key_Return);
             // The search is judged by the object it selects, so the common name typed has to
             // resolve to the catalogue designation.
             const vur::ChartObject &o = t.interaction().picker.CurrentObject;
             EXPECT_EQ(QString::fromLatin1(o.Designation), QStringLiteral("SAO 131907"));
         }},
        {"panel.buttonCommand",
         [](HookWiring &t) {
             // Qt does not deliver clicks to a disabled button, so each button is enabled first.
             t.panel().button(3)->setEnabled(true);
             QTest::mouseClick(t.panel().button(3), Qt::LeftButton);
             EXPECT_NE(t.shown("fmInfo"), nullptr);
             t.panel().button(6)->setEnabled(true);
             QTest::mouseClick(t.panel().button(6), Qt::LeftButton);
             EXPECT_NE(t.shown("fmFind"), nullptr);
             // The telescope button on a shown object asks first (Thc_confirm_cs).
             t.doubleClick(t.betelgeuse());
             // Drops the boxes met so far, so that front() is the question raised by the telescope
             // button.
             t.sink.clear();
             t.panel().button(0)->setEnabled(true);
             QTest::mouseClick(t.panel().button(0), Qt::LeftButton);
             ASSERT_FALSE(t.sink.boxes().empty());
             EXPECT_EQ(t.sink.boxes().front().text, t.app->texts().text(7804));
         }},
        {"info.appendToTextBuffer",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Info_integrate, 0);
             t.doubleClick(t.betelgeuse());
             QWidget *info = t.shown("fmInfo");
             ASSERT_NE(info, nullptr);
             // A click on the name's label, not on the name box, is what sends the name to the
             // text buffer.
             QTest::mouseClick(info->findChild<QLabel *>(QStringLiteral("lblInfoName")), Qt::LeftButton);
             auto *buffer = t.picture().findChild<QPlainTextEdit *>(QStringLiteral("txtBuffer"));
             ASSERT_NE(buffer, nullptr);
             EXPECT_TRUE(buffer->toPlainText().contains(QStringLiteral("SAO 113271")));
         }},
        {"commands.refreshTrackedObjectInfo",
         [](HookWiring &t) {
             // Mars shown in the information window, then three days later: the window shows
             // its new place.
             t.app->params().set(IntKey::Info_integrate, 0);
             chart::ObjectPicker &picker = t.interaction().picker;
             picker.SelectSolarSystemBody(vur::Mars, t.engine().view(), t.services().solarSystem().solsys().positions());
             t.services().objectInformation().ShowObjectInformation(picker.CurrentObject);
             // A copy, because the picker's CurrentObject is expected to change when the time
             // steps.
             const vur::ChartObject before = picker.CurrentObject;
             // Stops the row here if the selection did not give a solar-system object, since a
             // star would make the later comparisons meaningless.
             ASSERT_EQ(before.Kind, 22);
             QWidget *info = t.shown("fmInfo");
             ASSERT_NE(info, nullptr);
             const QString shownBefore = info->findChild<QLineEdit *>(QStringLiteral("txtInfoRA"))->text();
             t.app->params().set(IntKey::Time_increment, 3);
             t.app->params().set(IntKey::Time_increment_val, 3);
             t.trigger("incrPlus");
             const vur::ChartObject after = t.interaction().picker.CurrentObject;
             EXPECT_NE(after.RightAscension, before.RightAscension);
             const chart::SolarSystemPositions &p = t.services().solarSystem().solsys().positions();
             // Compared exactly: the object has to carry the very value of the position table, not
             // one recomputed or rounded on the way.
             EXPECT_EQ(after.RightAscension, p.RightAscension[vur::Mars]);
             EXPECT_NE(info->findChild<QLineEdit *>(QStringLiteral("txtInfoRA"))->text(), shownBefore);
         }},
        {"targets.options",
         [](HookWiring &t) {
             t.trigger("OptionsMenuItem");
             // The window is already closed when trigger() returns, so the kept name is the
             // evidence. On failure the message lists the modal windows that were met instead.
             EXPECT_TRUE(t.modals.contains(QStringLiteral("fmOptions"))) << t.modals.join(QLatin1Char(' ')).toStdString();
         }},
        {"targets.fullScreen",
         [](HookWiring &t) {
             t.trigger("FullScreenMenuItem");
             EXPECT_TRUE(t.modals.contains(QStringLiteral("fmFullScreen")));
         }},
        {"targets.loadReferenceStars",
         [](HookWiring &t) {
             t.trigger("RefPointsMenuItem");
             EXPECT_EQ(t.app->params().get(IntKey::Ref_points), 1);
             // The setting alone would not show that stars were loaded, so the count is checked
             // too.
             EXPECT_GT(t.app->state().ReferenceStarCount, 0);
         }},
        {"targets.fileAssociations",
         [](HookWiring &t) {
             t.trigger("FileAssociationMenuItem");
             EXPECT_TRUE(t.modals.contains(QStringLiteral("fmFileAssociations")));
         }},
        {"targets.asteroidsComets",
         [](HookWiring &t) {
             t.trigger("ToolACMenuItem");
             EXPECT_NE(t.shown("fmToolAC"), nullptr);
         }},
        {"targets.toggleTextBuffer",
         [](HookWiring &t) {
             t.trigger("TextBufferMenuItem");
             // The buffer's panel lives inside the chart picture and is no top-level window, so
             // shown() could not find it.
             auto *panel = t.picture().findChild<QWidget *>(QStringLiteral("txtBufferPanel"));
             ASSERT_NE(panel, nullptr);
             EXPECT_TRUE(panel->isVisible());
         }},
        {"mouse.execMenu",
         [](HookWiring &t) {
             // Off the centre on purpose, so that a recorded point fixed at the centre does not
             // pass. At 96 dpi a pixel is 15 twips: the offsets are 105 and 75 twips, and the
             // tolerance of 15 is one pixel.
             const QPoint at = t.picture().rect().center() + QPoint(7, -5);
             QTest::mouseClick(&t.picture(), Qt::RightButton, Qt::NoModifier, at);
             const QPointF recorded = t.w->commands().ContextMenuPoint;
             EXPECT_NEAR(recorded.x(), at.x() * t.app->constants().ScreenTwipsPerPixelX, 15.0);
             EXPECT_NEAR(recorded.y(), at.y() * t.app->constants().ScreenTwipsPerPixelY, 15.0);
         }},
        {"targets.executeChartAction",
         [](HookWiring &t) {
             const vur::ChartObject star = t.betelgeuse();
             t.rightClick(star);
             t.trigger("PopupCenterMenuItem");
             // The view's centre is kept in whole seconds of the field settings.
             EXPECT_NEAR(t.engine().view().CentreRA, star.RightAscension, 1e-4);
             // Both tolerances are in radians. 1e-4 is about 20.6 arcseconds, more than one second
             // of right ascension (15 arcseconds, about 7.3e-5), so the rounding to whole seconds
             // fits within it.
             EXPECT_NEAR(t.engine().view().CentreDE, star.Declination, 1e-4);
         }},
        {"targets.setChartActionTarget",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Thc_auto_connect, 0);
             t.rightClick(t.betelgeuse());
             t.trigger("PopupSlewToPositionMenuItem");
             // The position under the pointer: next to the star.
             const chart::ChartActionTargets &a = t.interaction().targets;
             // 0.01 radian is about 0.57 degree, which leaves room for a click that lands on a
             // whole pixel and not exactly on the star.
             EXPECT_NEAR(a.SlewPositionRA, t.betelgeuse().RightAscension, 0.01);
             EXPECT_NEAR(a.SlewPositionDE, t.betelgeuse().Declination, 0.01);
         }},
        {"targets.setSamplingTarget",
         [](HookWiring &t) {
             // Calls the target directly instead of going through a menu entry. 1.25 and 2.5 are
             // exact in binary, so the equality holds even if the values pass through a float.
             t.w->commands().targets.setSamplingTarget(1.25, 2.5);
             EXPECT_EQ(t.interaction().targets.AstrometricSamplingX, 1.25);
             EXPECT_EQ(t.interaction().targets.AstrometricSamplingY, 2.5);
         }},
        {"interaction.setTrackingRate",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Telescope_type, 2);
             t.rightClick(t.betelgeuse());
             t.sink.clear();
             t.trigger("PopupSetTrackingRateMenuItem(2)");
             ASSERT_FALSE(t.sink.boxes().empty());
             // Any message will do except the one for an unconnected command: the row needs proof
             // that the real service answered, not that a mount obeyed.
             EXPECT_FALSE(qor::test::saysUnconnected(t.sink.boxes().front().text));
         }},
        {"targets.formKeyDown",
         [](HookWiring &t) {
             const float before = t.engine().view().CentreRA;
             t.trigger("right");
             EXPECT_NE(t.engine().view().CentreRA, before);
         }},
        {"targets.formKeyPress",
         [](HookWiring &t) {
             const int hour = t.app->params().get(IntKey::Date_hours);
             t.trigger("incrPlus");
             // One step is one hour with the increment in force at the start, so 21 becomes 22.
             // The row needs a starting hour below 23, as the sum is not wrapped at midnight.
             EXPECT_EQ(t.app->params().get(IntKey::Date_hours), hour + 1);
         }},
        {"targets.focusQuickSearch",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Find_integrate, 1);
             t.app->params().set(IntKey::Control_pannel, 1);
             // QApplication::focusWidget() reports only a widget of the active window, so the main
             // window is activated before the focus is checked.
             t.w->activateWindow();
             t.trigger("FindMenuItem");
             EXPECT_EQ(QApplication::focusWidget(), t.panel().searchBox());
             // The same entry must not open the separate window as well; the
             // targets.showFindWindow row turns the side panel off and expects the opposite.
             EXPECT_EQ(t.shown("fmFind"), nullptr);
         }},
        {"targets.focusSidePanelField",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Field_integrate, 1);
             t.app->params().set(IntKey::Control_pannel, 1);
             t.w->activateWindow();
             t.trigger("FieldMenuItem");
             EXPECT_EQ(QApplication::focusWidget(), t.panel().fieldBox(0));
             EXPECT_EQ(t.shown("fmField"), nullptr);
         }},
        {"targets.productUpgrades",
         [](HookWiring &t) {
             t.trigger("ProductUpgradesMenuItem");
             // Compares the whole list, so opening anything besides text 913 fails as well.
             EXPECT_EQ(t.opened, QStringList{t.app->texts().text(913)});
         }},
        // app/commands/defaulttargets.cpp
        {"targets.zoom",
         [](HookWiring &t) {
             const float field = t.engine().view().FieldWidth;
             t.trigger("ZoomInMenuItem");
             EXPECT_LT(t.engine().view().FieldWidth, field);
         }},
        {"targets.previousField/nextField",
         [](HookWiring &t) {
             const float field = t.engine().view().FieldWidth;
             // The zoom puts a second field in the history; without it there would be nothing to
             // step back from or forward to.
             t.trigger("ZoomInMenuItem");
             t.trigger("PreviousFieldMenuItem");
             EXPECT_FLOAT_EQ(t.engine().view().FieldWidth, field);
             t.trigger("NextFieldMenuItem");
             EXPECT_LT(t.engine().view().FieldWidth, field);
         }},
        {"targets.setFieldSize",
         [](HookWiring &t) {
             t.trigger("10d");
             // 10 degrees is about 0.17453 radian; the tolerance of 1e-4 is roughly 0.006 degree.
             EXPECT_NEAR(t.engine().view().FieldWidth, vur::D2R(10.0), 1e-4);
         }},
        {"targets.chartImage/setClipboardImage",
         [](HookWiring &t) {
             // The clipboard outlives a single test, so it is emptied first; an image found
             // afterwards comes from the Copy entry.
             QGuiApplication::clipboard()->clear();
             t.trigger("CopyMenuItem");
             EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
         }},
        {"targets.setClipboardText",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Fm_type, 2);
             t.app->params().set(IntKey::Fm_ccd_0, 1);
             t.app->params().set(core::SngKey::Fm_ccd_foc, 1000.0f);
             t.app->params().set(core::SngKey::Fm_ccd_x, 20.0f);
             t.app->params().set(core::SngKey::Fm_ccd_y, 15.0f);
             t.trigger("ExportFieldMarkerMenuItem");
             EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("frame, ")));
         }},
        {"targets.usePcClockDate",
         [](HookWiring &t) {
             // The preset's question: "Oui" goes back to the PC clock.
             t.app->params().set(core::StrKey::Thc_scope_predef_pos, QStringLiteral("1;Sud;180;30;-1000;-1000"));
             // The preset is written both as the stored text and as the parsed list entry, with
             // the same name and numbers, so the two agree when entry 0 is chosen.
             t.app->lists().TelescopePresetPositions[0] = {1, QStringLiteral("Sud"), 180.0, 30.0};
             t.sink.presetAnswer(core::Yes);
             // Answers are laid out in the order the boxes are expected: Yes for the clock
             // question, then No for a following one.
             t.sink.presetAnswer(core::No);
             t.trigger("PopupPresetCmd(0)");
             EXPECT_EQ(t.app->params().get(IntKey::Date_PC_time), 1);
         }},
        {"targets.prepareSidePanel/positionToolBars",
         [](HookWiring &t) {
             // Set to 1 so that the switch has a known start: the entry must bring it to 0 and
             // take the panel off the screen.
             t.app->params().set(IntKey::Control_pannel, 1);
             t.trigger("control");
             EXPECT_EQ(t.app->params().get(IntKey::Control_pannel), 0);
             EXPECT_FALSE(t.panel().isVisible());
         }},
        {"targets.setMoonPhaseVisible",
         [](HookWiring &t) {
             QAction *entry = t.w->entry(QStringLiteral("SolarSystemMenuItem"));
             // Triggering a checkable action flips its check mark before the handler runs, so the
             // mark is first brought in line with the setting. The final check compares the
             // picture with the resulting setting, so the row works from either starting state.
             entry->setCheckable(true);
             entry->setChecked(t.app->params().get(IntKey::Solsys_display) == 1);
             t.trigger("SolarSystemMenuItem");
             EXPECT_EQ(t.w->label(QStringLiteral("picMoonPhase"))->isVisible(),
                       t.app->params().get(IntKey::Solsys_display) == 1);
         }},
        {"targets.saveConfiguration/updateVariablesBeforeSaving",
         [](HookWiring &t) {
             const QString path = t.dir.filePath(QStringLiteral("saved.ccf"));
             // Stands in for the file dialog, so nothing waits for a user. The path is captured by
             // value because the target can outlive this row's local variables.
             t.w->commands().targets.saveFileDialog = [path](const app::FileDialogRequest &) { return path; };
             t.trigger("SaveConfigMenuItem");
             EXPECT_TRUE(QFileInfo::exists(path));
         }},
        {"targets.loadConfiguration",
         [](HookWiring &t) {
             const QString path = t.dir.filePath(QStringLiteral("loaded.ccf"));
             t.w->commands().targets.saveFileDialog = [path](const app::FileDialogRequest &) { return path; };
             t.app->params().set(IntKey::Grid_displayed, 0);
             t.trigger("SaveConfigMenuItem");
             // Changed after saving, so that the 0 read at the end can only have come from the
             // loaded file.
             t.app->params().set(IntKey::Grid_displayed, 1);
             t.w->commands().targets.openFileDialog = [path](const app::FileDialogRequest &) { return path; };
             t.trigger("OpenConfigMenuItem");
             EXPECT_EQ(t.app->params().get(IntKey::Grid_displayed), 0);
         }},
        {"targets.shellOpen",
         [](HookWiring &t) {
             t.trigger("HelpMenuItem");
             // Checks only that something was opened, not which help document it was.
             EXPECT_FALSE(t.opened.isEmpty());
         }},
        {"targets.artificialSatellites",
         [](HookWiring &t) {
             t.trigger("ArtificialSatellitesMenuItem");
             // The window's name is not pinned down: some modal window must have appeared, and no
             // box may have said that the feature is not available.
             EXPECT_FALSE(t.modals.isEmpty());
             EXPECT_TRUE(t.notAvailableBoxes().isEmpty());
         }},
        {"targets.about",
         [](HookWiring &t) {
             t.trigger("AboutMenuItem");
             EXPECT_TRUE(t.modals.contains(QStringLiteral("fmAbout")));
         }},
        {"targets.toggleNightVision",
         [](HookWiring &t) {
             t.trigger("NightVisionMenuItem");
             EXPECT_TRUE(t.app->nightVision().isOn());
             // Triggered a second time to prove that the entry toggles, which also leaves night
             // vision off again.
             t.trigger("NightVisionMenuItem");
             EXPECT_FALSE(t.app->nightVision().isOn());
         }},
        {"targets.eclipticView",
         [](HookWiring &t) {
             t.trigger("EclipticViewMenuItem");
             EXPECT_NE(t.shown("fmEcliptic"), nullptr);
         }},
        {"targets.fieldMarkers",
         [](HookWiring &t) {
             t.trigger("FieldBordersMenuItem");
             EXPECT_FALSE(t.modals.isEmpty());
         }},
        {"targets.showFieldWindow",
         [](HookWiring &t) {
             // With the side panel off the entry has to open its own window;
             // targets.focusSidePanelField covers the case with the panel on.
             t.app->params().set(IntKey::Control_pannel, 0);
             t.trigger("FieldMenuItem");
             EXPECT_NE(t.shown("fmField"), nullptr);
         }},
        {"targets.showFindWindow",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Control_pannel, 0);
             t.trigger("FindMenuItem");
             EXPECT_NE(t.shown("fmFind"), nullptr);
         }},
        {"targets.handController",
         [](HookWiring &t) {
             t.app->params().set(IntKey::Thc_auto_connect, 0);
             t.trigger("TelescopeHandControllerMenuItem");
             EXPECT_NE(t.shown("fmThc"), nullptr);
         }},
        {"targets.telescopeOptions",
         [](HookWiring &t) {
             t.trigger("TelescopeOptionsMenuItem");
             EXPECT_TRUE(t.modals.contains(QStringLiteral("fmThcOptions"))) << t.modals.join(QLatin1Char(' ')).toStdString();
         }},
        {"targets.constellationName/constellationIndex",
         [](HookWiring &t) {
             // The chart's name table, both ways; the boundaries entry then stores the index.
             app::CommandTargets &targets = t.w->commands().targets;
             const QString name = targets.constellationName(57);
             EXPECT_EQ(name, t.engine().constellationNames().LatinNames[57]);
             EXPECT_FALSE(name.isEmpty());
             // A round trip: index 57 gives a name, and that name must lead back to 57. The check
             // for an empty name above keeps two blank lookups from passing as a match.
             EXPECT_EQ(targets.constellationIndex(name), 57);
             // Set by hand in place of a right-click on the chart, so the boundaries entry has a
             // known constellation to store.
             t.w->commands().ContextMenuConstellation = 57;
             t.trigger("PopupBoundariesMenuItem");
             EXPECT_EQ(t.app->params().get(IntKey::Constellation_boundaries_name_index), 57);
         }},
        {"targets.toolBarCustomisation",
         [](HookWiring &t) {
             t.trigger("MainToolbarMenuItem");
             EXPECT_FALSE(t.modals.isEmpty());
         }},
        {"targets.exitProgram",
         [](HookWiring &t) {
             t.trigger("ExitWoSavingMenuItem");
             // Exit is judged by the main window being gone; the process itself goes on, as the
             // fixture still has to be torn down.
             EXPECT_FALSE(t.w->isVisible());
         }},
        // The options dialog's wiring (Apply's part in the main window).
        {"options.theoryYears",
         [](HookWiring &t) {
             const auto years = t.services().options().context().theoryYears();
             const chart::PlanetaryTheoryRange &r = t.services().solarSystem().solsys().range();
             EXPECT_EQ(years.first, r.FirstYear);
             EXPECT_EQ(years.second, r.LastYear);
             // Two ranges left at zero would agree with each other, so the years must also span
             // something.
             EXPECT_GT(years.second, years.first);
         }},
    };
    return cases;
}

// GoogleTest finds this function through the type's namespace, so it has to stay beside HookCase.
// It makes a failing row print its hook instead of the bytes of the struct.
void PrintTo(const HookCase &c, std::ostream *os)
{
    *os << c.hook;
}

} // namespace

TEST_P(HookWiring, TheRunningProgramsHookIsTheRealOne)
{
    GetParam().check(*this);
    // Looks through the boxes still in the sink once the row is done, which gives every row this
    // check without writing it out. Boxes from before a row's own sink.clear() are no longer seen
    // here.
    for (const auto &b : sink.boxes())
        EXPECT_FALSE(qor::test::saysUnconnected(b.text)) << b.text.toStdString();
}

// GoogleTest allows only letters, digits and underscores in a test name and refuses duplicates.
// The dots and slashes are therefore dropped: "targets.previousField/nextField" becomes
// "targetspreviousFieldnextField".
INSTANTIATE_TEST_SUITE_P(Program, HookWiring, ::testing::ValuesIn(hookCases()), [](const auto &info) {
    std::string name;
    // The cast inside the loop matters because std::isalnum is undefined for negative values,
    // which a plain char may hold.
    for (const char c : std::string(info.param.hook))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
});
