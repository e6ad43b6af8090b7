/*
 * Drives the program's command dispatcher by name, as the menus and tool bars do, and checks what
 * each command does to the settings, to the ticks and buttons, and to the window callbacks it
 * calls. The fixture stands in for the main window: it lends the dispatcher a parameter store, a
 * message sink that records boxes, actions made on demand and a temporary work folder, and it
 * counts chart refreshes and redraws. A test first sets the state and replaces the callbacks it
 * needs, then runs commands and reads the outcome. Separate tests cover the exported frame line,
 * the help pages, the shortcut table and the placing of preset directions, the last of these
 * against PyEphem.
 */
#include "app/captions.h"
#include "app/commands/chartpositions.h"
#include "app/commands/fieldmarkerexport.h"
#include "app/commands/help.h"
#include "app/commands/maincommands.h"
#include "app/toolbars/toolbartable.h"
#include "chart/compute/folderchecks.h"
#include "core/messages.h"
#include "core/settings/inifile.h"
#include "support/fixedsettings.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace qor::app;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// Builds a fresh dispatcher for each test, with no real window behind it. Callbacks that a test
// installs often capture its locals by reference, so commands that reach them must be run before
// the test body ends.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A work folder that could not be created ends SetUp here, because the configuration and
        // restore-point tests write real files into it.
        ASSERT_TRUE(work.isValid());
        // The dispatcher sees its surroundings through this context alone. The folders, the
        // parameter store and the actions are handed over as functions, so they are looked up when
        // a command asks for them and not once at construction.
        CommandContext ctx;
        ctx.params = [this]() -> qor::core::ParamStore & { return params; };
        ctx.messages = &messages;
        ctx.texts = &texts;
        ctx.entry = [this](const QString &n) { return action(entries, n); };
        ctx.button = [this](const QString &n) { return action(buttons, n); };
        ctx.workFolder = [this] { return work.path(); };
        ctx.programFolder = [this] { return program; };
        ctx.statusFreeText = [this](const QString &t) { statusText = t; };
        c = std::make_unique<MainCommands>(std::move(ctx));
        // These two counters tell the two kinds of update apart: a refresh goes through
        // refreshChart, a mere redraw through requestChartRedraw. Tests that replace other targets
        // keep both counters working.
        c->targets.refreshChart = [this](std::int16_t, std::int16_t) { ++refreshes; };
        c->targets.requestChartRedraw = [this] { ++redraws; };
    }
    // Finds the action of that name or makes it on first use, so the result is never null. A
    // misspelt name therefore gives a new, unticked action and not an error. Menu entries and
    // buttons live in separate maps, so the same name in both would be two actions.
    QAction *action(std::map<QString, std::unique_ptr<QAction>> &map, const QString &name)
    {
        auto &slot = map[name];
        if (!slot) {
            slot = std::make_unique<QAction>(name);
            // The check style comes from the tool-bar table. A name with no row there gets an
            // action that cannot be ticked, which is why several tests call setCheckable on a menu
            // entry before they tick it.
            const ToolBarRow *row = toolBarRow(name);
            slot->setCheckable(row && row->style == ButtonStyle::Check);
        }
        return slot.get();
    }
    QAction *entry(const char *n) { return action(entries, QString::fromLatin1(n)); }
    QAction *button(const char *n) { return action(buttons, QString::fromLatin1(n)); }
    // Gives an empty text when no box was shown, so a comparison with an expected text fails
    // cleanly and does not read past an empty list.
    QString lastBox() const { return sink.boxes().empty() ? QString() : sink.boxes().back().text; }
    // A click as the tool bar delivers it: a check button changes state first.
    void click(const char *key)
    {
        // The state must change before the command runs, since button commands read the state the
        // click has left. setChecked does not trigger the action, so the command runs once,
        // through the call below.
        QAction *b = button(key);
        if (b->isCheckable())
            b->setChecked(!b->isChecked());
        c->run(QString::fromLatin1(key));
    }

    // The order of the members matters: messages is built from texts and sink, so both must be
    // declared before it, and the dispatcher comes after everything its context refers to, so it
    // is destroyed before them.
    QTemporaryDir work;
    QString program = qor::test::sourceDir() + QStringLiteral("/resources");
    // Fixed settings replace those of the user's own environment, so results do not depend on the
    // machine the tests run on.
    qor::core::ParamStore params{qor::test::fixedSettingsEnvironment()};
    const qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    std::map<QString, std::unique_ptr<QAction>> entries, buttons;
    std::unique_ptr<MainCommands> c;
    int refreshes = 0, redraws = 0;
    QString statusText;
};

} // namespace

// Walks the same caption and tool-bar tables that describe the interface, so a row added there
// without a command makes this test fail.
TEST_F(Commands, EveryMenuEntryAndEveryButtonHasACommand)
{
    for (const CaptionRow &row : captionRows()) {
        // Rows that only open something are left out: those without a parent, the titles on the
        // menu bar itself, and entries that have a submenu.
        if (row.parent[0] == '\0' || std::strcmp(row.parent, kMenuBar) == 0 || hasChildren(row.control))
            continue;
        EXPECT_TRUE(c->has(QString::fromLatin1(row.control))) << row.control;
    }
    for (auto rows : {mainToolBarRows(), secondaryToolBarRows()}) {
        for (const ToolBarRow &r : rows) {
            // An empty key marks a tool-bar row with no command of its own to look for.
            if (r.key[0] != '\0') {
                EXPECT_TRUE(c->has(QString::fromLatin1(r.key))) << r.key;
            }
        }
    }
    // The two choices of the grid-type drop-down are asked for by name, in addition to the table
    // rows. An unknown key makes run return false, which is how a caller can tell it from a
    // command that ran and did nothing.
    EXPECT_TRUE(c->has(QStringLiteral("gridTypeE")));
    EXPECT_TRUE(c->has(QStringLiteral("gridTypeA")));
    EXPECT_FALSE(c->run(QStringLiteral("noSuchKey")));
}

// Each row pairs a command name with the callback it should reach, held as a pointer to member so
// that one loop can clear it, set it and count its calls.
TEST_F(Commands, AWindowNotBuiltYetIsNamedInTheMessageAndABuiltOneOpens)
{
    using M = std::function<void()> CommandTargets::*;
    const struct {
        const char *name;
        M target;
    } rows[] = {
        {"UserCatalogueListMenuItem", &CommandTargets::userCatalogues},
        {"DynamicCatalogueListMenuItem", &CommandTargets::dynamicCatalogueList},
        {"ArtificialSatellitesMenuItem", &CommandTargets::artificialSatellites},
        {"ExportObjectsMenuItem", &CommandTargets::exportObjects},
        {"PageSetupMenuItem", &CommandTargets::pageSetup},
        {"PreviousFieldMenuItem", &CommandTargets::previousField},
        {"NextFieldMenuItem", &CommandTargets::nextField},
        {"FullScreenMenuItem", &CommandTargets::fullScreen},
        {"NightVisionMenuItem", &CommandTargets::toggleNightVision},
        {"TextBufferMenuItem", &CommandTargets::toggleTextBuffer},
        {"SsTrajMenuItem", &CommandTargets::solarSystemTrajectories},
        {"ToolACMenuItem", &CommandTargets::asteroidsComets},
        {"EphemerisMenuItem", &CommandTargets::ephemerides},
        {"SunRiseSetMenuItem", &CommandTargets::sunRiseSet},
        {"PposMenuItem", &CommandTargets::planetPositions},
        {"PvisibilityMenuItem", &CommandTargets::planetVisibility},
        {"EclipticViewMenuItem", &CommandTargets::eclipticView},
        {"MagnitudeHistogramMenuItem", &CommandTargets::magnitudeHistogram},
        {"VisibilityWindowMenuItem", &CommandTargets::visibilityWindow},
        {"FieldBordersMenuItem", &CommandTargets::fieldMarkers},
        {"SnaphotMenuItem", &CommandTargets::snapshot},
        {"FileAssociationMenuItem", &CommandTargets::fileAssociations},
        {"MainToolbarMenuItem", &CommandTargets::toolBarCustomisation},
        {"BrowseBTMenuItem", &CommandTargets::browseAtlas},
        {"ImaObsMenuItem", &CommandTargets::userImagesObservations},
        {"ImageProcessingMenuItem", &CommandTargets::imageProcessing},
        {"ImageAnalysisMenuItem", &CommandTargets::imageAnalysis},
        {"BackgroundImagesMenuItem", &CommandTargets::backgroundImages},
        {"TelescopeHandControllerMenuItem", &CommandTargets::handController},
        {"ManualSwingTelescopeMenuItem", &CommandTargets::flipTelescope},
        {"ObservationPlannerMenuItem", &CommandTargets::observationPlanner},
        {"ObservationSchedulerMenuItem", &CommandTargets::observationScheduler},
        {"TrackingDriftAnalysisMenuItem", &CommandTargets::trackingDriftAnalysis},
        {"PolarClockMenuItem", &CommandTargets::polarClockPdf},
        {"TelescopePrepointTrackMenuItem", &CommandTargets::prepointing},
        {"tarvMenuItem", &CommandTargets::remoteObservatory},
        {"ProductUpgradesMenuItem", &CommandTargets::productUpgrades},
        {"AboutMenuItem", &CommandTargets::about},
        // Buttons running those menu commands name the button.
        {"actool", &CommandTargets::asteroidsComets},
        {"backImages", &CommandTargets::backgroundImages},
        {"fullscreen", &CommandTargets::fullScreen},
    };
    for (const auto &r : rows) {
        const QString name = QString::fromLatin1(r.name);
        sink.clear();
        // With the callback empty the command must still count as known, so run returns true, and
        // it must report itself in exactly one error box and not call an empty std::function,
        // which would throw.
        c->targets.*r.target = nullptr;
        ASSERT_TRUE(c->run(name)) << r.name;
        ASSERT_EQ(sink.boxes().size(), 1u) << r.name;
        // The expected text is built from the caption of the name that was run. For "actool" that
        // is the button's caption, although the callback is the same one that ToolACMenuItem uses.
        const QString caption = c->captionOf(name);
        EXPECT_EQ(sink.boxes().back().icon, qor::core::MessageIcon::Error) << r.name;
        EXPECT_EQ(lastBox(), qor::test::unwiredBoxText(caption)) << r.name;
        int calls = 0;
        // Once a callback is set, the same command must call it once and show no box. The sink is
        // cleared first because the box of the empty case is still recorded there.
        c->targets.*r.target = [&calls] { ++calls; };
        sink.clear();
        c->run(name);
        EXPECT_EQ(calls, 1) << r.name;
        EXPECT_TRUE(sink.boxes().empty()) << r.name;
        // The callback refers to a counter that lives only for this turn of the loop, so it is
        // removed before the counter goes out of scope.
        c->targets.*r.target = nullptr;
    }
    // The first caption comes from the numbered texts. The second must come out with a single
    // ampersand, ready to be shown in a message.
    EXPECT_EQ(c->captionOf(QStringLiteral("fieldDef")), texts.text(1288));
    EXPECT_EQ(c->captionOf(QStringLiteral("ToolACMenuItem")), QStringLiteral("Astéroïdes & comètes..."));
}

// The codes are the contract between the context menu and executeChartAction. They do not simply
// follow the entry numbers: tracking-rate entry 2 passes 21, while entry 1 passes 24.
TEST_F(Commands, ChartActionsOfTheContextMenuPassTheirCodeAndThePoint)
{
    const struct {
        const char *entry;
        int code;
    } rows[] = {{"PopupInfosMenuItem", 1},       {"PopupImageMenuItem", 2},       {"PopupCenterMenuItem", 3},
                {"PopupCalibrateOnObjectMenuItem", 4}, {"PopupSlewToObjectMenuItem", 5}, {"PopupVisibilityMenuItem", 6},
                {"PopupTelescopeCopyMenuItem", 7}, {"PopupObservationMenuItem", 8},  {"PopupLandmarkMenuItem", 9},
                {"AddPlannerContextMenuItem", 10}, {"AddScheduleContextMenuItem", 11}, {"PopupLogbookMenuItem(0)", 16},
                {"PopupLogbookMenuItem(1)", 17}, {"PopupMovementMenuItem(0)", 18}, {"PopupMovementMenuItem(1)", 19},
                {"PopupSetTrackingRateMenuItem(0)", 20}, {"PopupSetTrackingRateMenuItem(2)", 21},
                {"PopupSetTrackingRateMenuItem(1)", 24}};
    std::vector<std::pair<int, QPointF>> calls;
    c->targets.executeChartAction = [&](int code, QPointF p) { calls.emplace_back(code, p); };
    // The point is stored before the command runs, as it is when the menu opens, and each command
    // must hand it on unchanged.
    c->ContextMenuPoint = QPointF(120, 45);
    for (const auto &r : rows) {
        // Clearing in each turn makes the size check mean exactly one call for this entry, not a
        // running total.
        calls.clear();
        c->run(QString::fromLatin1(r.entry));
        ASSERT_EQ(calls.size(), 1u) << r.entry;
        EXPECT_EQ(calls[0].first, r.code) << r.entry;
        EXPECT_EQ(calls[0].second, QPointF(120, 45)) << r.entry;
    }
    // "Rétablir la connexion" carries no command.
    sink.clear();
    // The last row of the loop left one call in the list, so it has to be emptied before its
    // absence can be checked.
    calls.clear();
    c->run(QStringLiteral("PopupRestoreMenuItem"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sink.boxes().empty());
}

// Runs each toggle of the dispatcher's own table twice, on and then off, and checks that tick,
// button and setting agree after both runs.
TEST_F(Commands, DisplayTogglesKeepTickButtonAndSettingInStep)
{
    for (const DisplayToggle &t : MainCommands::displayToggles()) {
        // All three start at off. The entry must be made checkable first, because an action that
        // is not checkable has no on or off state to compare.
        params.set(t.setting, 0);
        entry(t.entry)->setCheckable(true);
        entry(t.entry)->setChecked(false);
        button(t.button)->setChecked(false);
        refreshes = redraws = 0;
        c->run(QString::fromLatin1(t.entry));
        EXPECT_TRUE(entry(t.entry)->isChecked()) << t.entry;
        EXPECT_TRUE(button(t.button)->isChecked()) << t.entry;
        EXPECT_EQ(params.get(t.setting), 1) << t.entry;
        // The table says which update a toggle needs. Exactly one of the two counters may move, so
        // a toggle that both recomputes and redraws would fail as well.
        const bool recompute = t.after == AfterToggle::Recompute;
        EXPECT_EQ(refreshes, recompute ? 1 : 0) << t.entry;
        EXPECT_EQ(redraws, recompute ? 0 : 1) << t.entry;
        c->run(QString::fromLatin1(t.entry));
        EXPECT_FALSE(entry(t.entry)->isChecked()) << t.entry;
        EXPECT_FALSE(button(t.button)->isChecked()) << t.entry;
        EXPECT_EQ(params.get(t.setting), 0) << t.entry;
        // The counters are not reset between the two runs, so one update for switching on and one
        // for switching off give 2 in total.
        EXPECT_EQ(refreshes + redraws, 2) << t.entry;
    }
    // The grid's switch also offers or withdraws the grid-type drop-down; the meridian's
    // leaves it alone.
    c->run(QStringLiteral("GridMenuItem"));
    EXPECT_TRUE(button("gridType")->isEnabled());
    c->run(QStringLiteral("GridMenuItem"));
    EXPECT_FALSE(button("gridType")->isEnabled());
    // The drop-down is disabled at this point and the meridian is being switched on, so a meridian
    // toggle that wrongly shared the grid's rule would enable it and be caught.
    c->run(QStringLiteral("MeridianMenuItem"));
    EXPECT_FALSE(button("gridType")->isEnabled());
}

// The button starts unpressed although the setting is 1, so the click presses it. The setting
// still goes to 0, because the command switches what is in force and does not copy the button's
// state.
TEST_F(Commands, ButtonsOfMenuTogglesRunTheMenuCommand)
{
    params.set(IntKey::Constellation_displayed, 1);
    entry("ConstellMenuItem")->setCheckable(true);
    entry("ConstellMenuItem")->setChecked(true);
    click("constellations");
    EXPECT_EQ(params.get(IntKey::Constellation_displayed), 0);
    EXPECT_FALSE(entry("ConstellMenuItem")->isChecked());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(refreshes, 0);
}

// One button stands for a group of settings. Its command writes the whole group from the button's
// new state, while each entry changes its own setting and then has the button worked out again.
TEST_F(Commands, LabelsAndTagsButtonsSwitchTheWholeGroup)
{
    // Only the solar-system and frame labels are on by default.
    for (IntKey k : {IntKey::Stars_label_names, IntKey::Deepsky_label_names, IntKey::Asterisms_label_names,
                     IntKey::Artsat_label_names})
        params.set(k, 0);
    params.set(IntKey::Solsys_label_names, 1);
    params.set(IntKey::Frames_label_names, 1);
    // The button is pressed beforehand, so the click releases it and everything goes off,
    // including the two labels that were on. The next click presses it and switches on all six,
    // also those that were off at the start.
    button("labels")->setChecked(true);
    click("labels");
    EXPECT_EQ(params.get(IntKey::Solsys_label_names), 0);
    EXPECT_EQ(params.get(IntKey::Frames_label_names), 0);
    EXPECT_FALSE(button("labels")->isChecked());
    click("labels");
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(entry(QStringLiteral("LabelMenuItem(%1)").arg(i).toLatin1().constData())->isChecked()) << i;
    EXPECT_EQ(params.get(IntKey::Stars_label_names), 1);
    EXPECT_TRUE(button("labels")->isChecked());
    // One redraw for each click, not one for each of the six labels.
    EXPECT_EQ(redraws, 2);

    // A label entry recomputes the shared button from the six settings.
    entry("LabelMenuItem(0)")->setChecked(true);
    // The last click left all six labels on, so running each entry once switches them all off, and
    // the shared button has to come up with them.
    for (int i = 0; i < 6; ++i)
        c->run(QStringLiteral("LabelMenuItem(%1)").arg(i));
    EXPECT_FALSE(button("labels")->isChecked());
    // A value of 2 is written by hand, then one entry is run twice, there and back, so that the
    // button is worked out again with no label left at 1. Only a real "on" may press it.
    params.set(IntKey::Stars_label_names, 2);
    c->run(QStringLiteral("LabelMenuItem(1)"));
    c->run(QStringLiteral("LabelMenuItem(1)"));
    EXPECT_FALSE(button("labels")->isChecked()) << "a stray 2 presses nothing";

    for (const char *t : {"TagMessierMenuItem", "TagUserObjectsMenuItem"})
        c->run(QString::fromLatin1(t));
    // The tags follow the same scheme: switching on the entries presses the shared button, and the
    // click then releases it and clears both the settings and the ticks.
    EXPECT_TRUE(button("tags")->isChecked());
    click("tags");
    EXPECT_EQ(params.get(IntKey::Tag_messier), 0);
    EXPECT_FALSE(entry("TagUserObjectsMenuItem")->isChecked());
}

// A button command compares the setting with the state the click has left and acts only if they
// differ. For "stars" unpressed with the setting at 0, the click presses it and 1 is written; with
// the setting already at 1 the same click finds nothing to change and no update follows.
TEST_F(Commands, ToggleRuleOfTheButtons)
{
    // "before" and "pressBefore" are the setting and the button ahead of the click, "after" is the
    // setting once the command has run, and the last two numbers are the updates expected from
    // that single click.
    struct Case {
        const char *name;
        const char *key;
        IntKey setting;
        std::int16_t before;
        bool pressBefore;
        std::int16_t after;
        int refreshes, redraws;
    };
    // starsBw works the other way round, since pressed means monochrome and the setting means
    // coloured: going from unpressed to pressed takes Colored_SAO_stars from 1 to 0, and releasing
    // the button takes it from 0 to 1.
    const Case cases[] = {
        {"stars pressed switches them on", "stars", IntKey::Display_stars, 0, false, 1, 1, 0},
        {"an out-of-step press changes nothing", "stars", IntKey::Display_stars, 1, false, 1, 0, 0},
        {"starsBw pressed sets monochrome", "starsBw", IntKey::Colored_SAO_stars, 1, false, 0, 1, 0},
        {"starsBw released sets colour", "starsBw", IntKey::Colored_SAO_stars, 0, true, 1, 1, 0},
        {"horizon only redraws", "horizon", IntKey::Display_horizon, 0, false, 1, 0, 1},
        {"deepSky released", "deepSky", IntKey::Display_deepsky, 1, true, 0, 1, 0},
        {"solsyspaths", "solsyspaths", IntKey::Solsys_paths, 0, false, 1, 1, 0},
        {"ac", "ac", IntKey::Solsys_ac, 0, false, 1, 1, 0},
    };
    for (const Case &cs : cases) {
        params.set(cs.setting, cs.before);
        // Set directly and not through click, so the two can be put out of step on purpose.
        button(cs.key)->setChecked(cs.pressBefore);
        refreshes = redraws = 0;
        click(cs.key);
        EXPECT_EQ(params.get(cs.setting), cs.after) << cs.name;
        EXPECT_EQ(refreshes, cs.refreshes) << cs.name;
        EXPECT_EQ(redraws, cs.redraws) << cs.name;
        EXPECT_EQ(button(cs.key)->isChecked(), !cs.pressBefore) << cs.name << ": the button keeps the click's state";
    }
    // Beyond the setting, this button must also tick the matching menu entry.
    params.set(IntKey::Display_artificial_satellites, 0);
    click("artsat");
    EXPECT_TRUE(entry("ArtSatMenuItem")->isChecked());
}

// Two menu entries and one button show the same setting. Running one entry must therefore change
// the tick of the other one too, as well as the button.
TEST_F(Commands, SolarSystemEntriesAndButtonShareTheLayer)
{
    bool moonShown = true;
    int timerStops = 0;
    c->targets.setMoonPhaseVisible = [&](bool v) { moonShown = v; };
    c->targets.stopFastPlanetTimer = [&] { ++timerStops; };
    params.set(IntKey::Solsys_display, 1);
    // Both entries are ticked to match the setting of 1, so the first run is a switch-off
    // whichever of them the command reads.
    entry("SolarSystemMenuItem")->setCheckable(true);
    entry("SolarSystemMenuItem")->setChecked(true);
    entry("dbSolsysMenuItem")->setCheckable(true);
    entry("dbSolsysMenuItem")->setChecked(true);
    c->run(QStringLiteral("dbSolsysMenuItem"));
    EXPECT_EQ(params.get(IntKey::Solsys_display), 0);
    EXPECT_FALSE(entry("SolarSystemMenuItem")->isChecked());
    // Hiding the layer also hides the moon-phase display and stops the fast planet timer. Showing
    // it brings the moon phase back but does not touch the timer, so the count stays at 1.
    EXPECT_FALSE(moonShown);
    EXPECT_EQ(timerStops, 1);
    c->run(QStringLiteral("SolarSystemMenuItem"));
    EXPECT_EQ(params.get(IntKey::Solsys_display), 1);
    EXPECT_TRUE(button("solsys")->isChecked());
    EXPECT_TRUE(moonShown);
    EXPECT_EQ(timerStops, 1) << "the timer is not started again";
}

// Grid_type is 1 for gridTypeA and 0 for gridTypeE. The type in use is disabled in the drop-down
// and the other one enabled, and choosing the type already in use changes nothing.
TEST_F(Commands, GridTypeDropDownOffersTheTypeNotInUse)
{
    params.set(IntKey::Grid_displayed, 0);
    params.set(IntKey::Grid_type, 1);
    c->run(QStringLiteral("gridTypeA"));
    EXPECT_EQ(params.get(IntKey::Grid_type), 1) << "already azimuthal";
    c->run(QStringLiteral("gridTypeE"));
    EXPECT_EQ(params.get(IntKey::Grid_type), 0);
    EXPECT_FALSE(button("gridTypeE")->isEnabled());
    EXPECT_TRUE(button("gridTypeA")->isEnabled());
    // The new type is stored even while the grid is hidden; only the recomputation is left out, as
    // nothing on the chart would change.
    EXPECT_EQ(refreshes, 0) << "a hidden grid is not recomputed";
    params.set(IntKey::Grid_displayed, 1);
    c->run(QStringLiteral("gridTypeA"));
    EXPECT_EQ(params.get(IntKey::Grid_type), 1);
    EXPECT_EQ(refreshes, 1);
    refreshes = 0;
    // The button that opens the drop-down has a command of its own name, which must leave the
    // chart alone.
    c->run(QStringLiteral("gridType"));
    EXPECT_EQ(refreshes, 0);
}

// View commands are passed on as typed characters, and only when KeyboardTarget is 1. Menu entries
// respect another owner and do nothing, whereas bar buttons first set the target to 1 and then
// type.
TEST_F(Commands, ViewCharactersNeedTheChartToOwnTheKeyboard)
{
    QString typed;
    c->targets.formKeyPress = [&](QChar ch) {
        typed += ch;
        return true;
    };
    // With the target at 2 the menu entry must neither type nor take the keyboard over.
    c->KeyboardTarget = 2;
    c->run(QStringLiteral("DisplayFieldViewMenuItem"));
    EXPECT_TRUE(typed.isEmpty());
    EXPECT_EQ(c->KeyboardTarget, 2);
    c->run(QStringLiteral("field")); // a main-bar button takes the keyboard back first
    EXPECT_EQ(c->KeyboardTarget, 1);
    c->run(QStringLiteral("DisplayFieldViewMenuItem"));
    c->run(QStringLiteral("HorizonAzimutMenuItem"));
    c->KeyboardTarget = 6;
    c->run(QStringLiteral("incrPlus"));
    // Four of the five runs typed something: "C" from the field button, "C" from
    // DisplayFieldViewMenuItem, "a" from HorizonAzimutMenuItem and "+" from incrPlus. The very
    // first run, made with the target at 2, left nothing.
    EXPECT_EQ(typed, QStringLiteral("CCa+"));
    EXPECT_EQ(c->KeyboardTarget, 1);
}

// Field sizes are handed over in radians: "1m" is one arc minute, pi / 10800 = 0.00029088821, and
// "120d" is 120 degrees, 2 pi / 3 = 2.0943951.
TEST_F(Commands, SecondaryBarPresetsMirrorsAndRotation)
{
    float field = 0;
    c->targets.setFieldSize = [&](float f) { field = f; };
    // Changing a mirror validates the view and also drops the view history; clearing the rotation
    // drops the history a second time.
    int validations = 0, historyResets = 0;
    c->targets.validateView = [&] {
        ++validations;
        return true;
    };
    c->targets.resetViewHistory = [&] { ++historyResets; };
    c->run(QStringLiteral("1m"));
    EXPECT_NEAR(field, 0.00029088821f, 1e-10f);
    c->run(QStringLiteral("120d"));
    EXPECT_NEAR(field, 2.0943951f, 1e-6f);
    params.set(IntKey::Map_symmetry_H, 0);
    click("hSym");
    EXPECT_EQ(params.get(IntKey::Map_symmetry_H), 1);
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(historyResets, 1);
    params.set(SngKey::Map_field_rotation, 30.0f);
    c->run(QStringLiteral("clearRot"));
    EXPECT_EQ(params.get(SngKey::Map_field_rotation), 0.0f);
    EXPECT_EQ(historyResets, 2);

    params.set(IntKey::Map_symmetry_V, 1);
    // Switching the toggles off disables and unpresses the buttons but must not write the
    // settings, because the later call with true presses vSym again from Map_symmetry_V, which is
    // still 1.
    c->UpdateToolBarToggles(false);
    EXPECT_FALSE(button("vSym")->isEnabled());
    EXPECT_FALSE(button("vSym")->isChecked());
    EXPECT_FALSE(button("clearRot")->isEnabled());
    EXPECT_EQ(params.get(IntKey::Map_symmetry_V), 1);
    c->UpdateToolBarToggles(true);
    EXPECT_TRUE(button("vSym")->isChecked());
    EXPECT_TRUE(button("clearRot")->isEnabled());
}

// Follows a catalogue choice through the folder check: a missing folder, a folder that is there,
// picking the catalogue already in use, and the deep-sky and user catalogues beside it.
TEST_F(Commands, CatalogueChoiceChecksTheFolderAndFallsBackToSao)
{
    qor::chart::CatalogueFolderChecks checks(params, messages);
    // Only code 4 gets the real check, on the path in the settings. Other codes are answered with
    // -1, which accepts the choice, so the later step to catalogue 31 needs no files.
    c->targets.checkStarCatalogueFolder = [&](std::int16_t code) -> std::int16_t {
        return code == 4 ? checks.CheckTycho2Path(qor::chart::FolderWarning::Always) : -1;
    };
    params.set(StrKey::Tycho2_path, work.filePath(QStringLiteral("no-tycho")));
    params.set(IntKey::Star_database, 1);
    params.set(IntKey::Display_stars, 1);
    c->run(QStringLiteral("starDbMenuItem(4)"));
    // The refused choice shows one warning and leaves catalogue 1 in use with the stars displayed
    // and their button pressed. The chart is still refreshed once.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(lastBox().startsWith(texts.text(702).left(20))) << lastBox().toStdString();
    EXPECT_EQ(params.get(IntKey::Star_database), 1);
    EXPECT_EQ(params.get(IntKey::Display_stars), 1);
    EXPECT_TRUE(button("stars")->isChecked());
    EXPECT_EQ(refreshes, 1);
    // The ticks of the catalogue entries are brought up to date as the menu opens, so this call
    // must come before they are read. Entry 0 is the one ticked for catalogue 1, so the entry
    // number and the catalogue code are not the same thing.
    c->ViewMenuAboutToShow();
    EXPECT_TRUE(entry("starDbMenuItem(0)")->isChecked());
    EXPECT_FALSE(entry("starDbMenuItem(4)")->isChecked());

    // With the folder present the catalogue is kept.
    QDir().mkpath(work.filePath(QStringLiteral("tycho")));
    qor::test::writeFile(work.filePath(QStringLiteral("tycho/tyc2.dat")), "x");
    // The setting names the file itself, not the folder that holds it.
    params.set(StrKey::Tycho2_path, work.filePath(QStringLiteral("tycho/tyc2.dat")));
    // dbMenuItem is a second set of entries for the same choice, and must store the same code as
    // starDbMenuItem.
    c->run(QStringLiteral("dbMenuItem(4)"));
    EXPECT_EQ(params.get(IntKey::Star_database), 4);

    // The catalogue in use hides the stars, and shows them again.
    c->run(QStringLiteral("dbMenuItem(4)"));
    EXPECT_EQ(params.get(IntKey::Display_stars), 0);
    EXPECT_EQ(params.get(IntKey::Star_database), 4);
    c->ViewMenuAboutToShow();
    // The catalogue code is still 4, but an entry is ticked only while its stars are displayed.
    EXPECT_FALSE(entry("starDbMenuItem(4)")->isChecked());
    // The stars are hidden at this point, so choosing another catalogue has to do two things:
    // store 31 and switch the stars on again.
    c->run(QStringLiteral("GlieseMenuItem"));
    EXPECT_EQ(params.get(IntKey::Star_database), 31);
    EXPECT_EQ(params.get(IntKey::Display_stars), 1);

    params.set(IntKey::Deepsky_database, 11);
    params.set(IntKey::Display_deepsky, 1);
    c->run(QStringLiteral("SacMenuItem"));
    EXPECT_EQ(params.get(IntKey::Deepsky_database), 34);
    EXPECT_EQ(params.get(IntKey::Star_database), 31) << "a deep-sky choice leaves the stars";

    // The setting can hold more than 0 and 1. Here 2 counts as on, so the command takes it to 0
    // and unticks the entry.
    params.set(IntKey::Display_user_catalogues, 2);
    c->run(QStringLiteral("dbScMenuItem(0)"));
    EXPECT_EQ(params.get(IntKey::Display_user_catalogues), 0);
    EXPECT_FALSE(entry("UserCataloguesMenuItem")->isChecked());
}

// A restore point is a copy of the settings in the work folder. The three steps are a first point
// with no question asked, an existing point the user wants to keep, and a write that fails.
TEST_F(Commands, RestorePointIsReplacedWholeOrNotAtAll)
{
    const QString rpf = work.filePath(QStringLiteral("qor.rpf"));
    c->CreateRestorePoint();
    ASSERT_TRUE(QFileInfo::exists(rpf));
    EXPECT_EQ(sink.boxes().back().icon, qor::core::MessageIcon::Information);
    EXPECT_TRUE(qor::test::readFile(rpf).startsWith("[qor]"));

    // An existing point: No keeps it.
    qor::test::writeFile(rpf, "old point");
    sink.clear();
    // Answers are queued before the command runs, since the recording sink replies at once and no
    // dialog waits. The single box is the question itself: after No there is no further message.
    sink.presetAnswer(qor::core::No);
    c->CreateRestorePoint();
    EXPECT_EQ(qor::test::readFile(rpf), QByteArray("old point"));
    EXPECT_EQ(sink.boxes().size(), 1u);

    // A point that cannot be written keeps the old one and says so.
    QFile::remove(rpf);
    // A folder with something in it now stands under the name of the file, so the file cannot be
    // put in its place even after a Yes. The command must report the failure and leave that folder
    // as it was.
    QDir().mkpath(rpf + QStringLiteral("/kept"));
    sink.clear();
    sink.presetAnswer(qor::core::Yes);
    c->CreateRestorePoint();
    EXPECT_EQ(lastBox(), texts.text(5817));
    EXPECT_EQ(sink.boxes().back().icon, qor::core::MessageIcon::Error);
    EXPECT_TRUE(QFileInfo(rpf + QStringLiteral("/kept")).isDir());
}

// Follows the default configuration through its life: loading with none saved, saving, loading it
// back and clearing it. The orbital elements in vur.ac travel with it as qor_default.acf.
TEST_F(Commands, DefaultConfigurationFiles)
{
    QStringList saved, loaded;
    // The callback writes a small file of its own, because the later steps look for
    // qor_default.ccf on disk and the real writer is not involved.
    c->targets.saveConfiguration = [&](const QString &p) {
        saved << p;
        qor::test::writeFile(p, "ccf");
        return true;
    };
    c->targets.loadConfiguration = [&](const QString &p, bool, bool) { loaded << p; };
    const QDir w(work.path());

    // With nothing saved the command only shows a message, and loadConfiguration must not be
    // called with a path that does not exist.
    c->LoadDefaultConfiguration();
    EXPECT_EQ(lastBox(), texts.text(8835));
    EXPECT_TRUE(loaded.isEmpty());

    qor::test::writeFile(w.filePath(QStringLiteral("vur.ac")), "elements");
    sink.presetAnswer(qor::core::Yes);
    c->SaveDefaultConfiguration();
    EXPECT_EQ(saved, QStringList{w.filePath(QStringLiteral("qor_default.ccf"))});
    EXPECT_EQ(qor::test::readFile(w.filePath(QStringLiteral("qor_default.acf"))), QByteArray("elements"));
    EXPECT_EQ(statusText, texts.text(8842));

    // vur.ac is changed after the save, so finding "elements" in it again proves that loading
    // copied the saved file back.
    qor::test::writeFile(w.filePath(QStringLiteral("vur.ac")), "changed");
    c->LoadDefaultConfiguration();
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(qor::test::readFile(w.filePath(QStringLiteral("vur.ac"))), QByteArray("elements"));
    EXPECT_EQ(statusText, texts.text(8843));

    // Background images belong to the default configuration as well, so clearing must remove their
    // folder along with the two files.
    qor::test::writeFile(w.filePath(QStringLiteral("backimg/qor_default/Img1.jpg")), "img");
    params.set(IntKey::Grid_displayed, 1);
    sink.presetAnswer(qor::core::Yes);
    c->ClearDefaultConfiguration();
    EXPECT_FALSE(QFileInfo::exists(w.filePath(QStringLiteral("qor_default.ccf"))));
    EXPECT_FALSE(QFileInfo::exists(w.filePath(QStringLiteral("qor_default.acf"))));
    EXPECT_FALSE(QFileInfo::exists(w.filePath(QStringLiteral("backimg/qor_default"))));
    EXPECT_EQ(statusText, texts.text(8841));
    EXPECT_EQ(params.get(IntKey::Grid_displayed), 1) << "the settings in memory stay";

    // Clearing with nothing saved only reports.
    statusText.clear();
    sink.presetAnswer(qor::core::Yes);
    c->ClearDefaultConfiguration();
    EXPECT_EQ(statusText, texts.text(8841));
}

// The question about replacing comes from the command, after the file dialog has returned a path.
// The remembered folder moves only when a save has gone through: it stays at the work folder after
// No and becomes "sub" after Yes.
TEST_F(Commands, SaveConfigurationAsksBeforeReplacingAndRemembersTheFolder)
{
    const QString existing = work.filePath(QStringLiteral("sub/mine.ccf"));
    qor::test::writeFile(existing, "keep");
    FileDialogRequest asked;
    c->targets.saveFileDialog = [&](const FileDialogRequest &r) {
        asked = r;
        return existing;
    };
    QStringList saved;
    c->targets.saveConfiguration = [&](const QString &p) {
        saved << p;
        return true;
    };
    params.set(StrKey::Config_default_dir, work.path());
    sink.presetAnswer(qor::core::No);
    c->run(QStringLiteral("SaveConfigMenuItem"));
    EXPECT_EQ(asked.initialDir, work.path());
    EXPECT_EQ(asked.filter, QStringLiteral("Fichiers de configuration Qor (*.ccf);;Tous les fichiers (*.*)"));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(lastBox().startsWith(existing));
    EXPECT_EQ(params.get(StrKey::Config_default_dir), work.path());
    sink.presetAnswer(qor::core::Yes);
    // The tool-bar button runs the same command as the menu entry, so it asks the same question
    // and needs its own queued answer.
    c->run(QStringLiteral("save"));
    EXPECT_EQ(saved, QStringList{existing});
    EXPECT_EQ(params.get(StrKey::Config_default_dir), work.filePath(QStringLiteral("sub")));

    // Open: Cancel stops; a choice reloads with a restart.
    c->targets.openFileDialog = [](const FileDialogRequest &) { return QString(); };
    QStringList loaded;
    c->targets.loadConfiguration = [&](const QString &p, bool restart, bool ask) {
        EXPECT_TRUE(restart);
        EXPECT_FALSE(ask);
        loaded << p;
    };
    c->run(QStringLiteral("OpenConfigMenuItem"));
    EXPECT_TRUE(loaded.isEmpty());
    c->targets.openFileDialog = [&](const FileDialogRequest &) { return existing; };
    c->run(QStringLiteral("open"));
    EXPECT_EQ(loaded, QStringList{existing});
}

// Several rules of the tools menu, each with its own callbacks: the starting tab of the options,
// the moon calendar, the logbook, the display of the tool bars and the time increment.
TEST_F(Commands, ToolsMenuRules)
{
    std::vector<int> tabs;
    // The tab is passed as an argument and must also be in OptionsStartTab by the time the window
    // is called. "location" asks for tab 6 and "date" for tab 5; the plain menu entry passes -1,
    // for no particular tab.
    c->targets.options = [&](int tab) {
        tabs.push_back(tab);
        EXPECT_EQ(c->OptionsStartTab, tab);
    };
    c->run(QStringLiteral("location"));
    c->run(QStringLiteral("date"));
    c->run(QStringLiteral("OptionsMenuItem"));
    EXPECT_EQ(tabs, (std::vector<int>{6, 5, -1}));
    EXPECT_EQ(c->OptionsStartTab, -1);

    bool loaded = false;
    int shows = 0, redrawsOfCalendar = 0;
    c->targets.moonPhasesLoaded = [&] { return loaded; };
    // Showing the calendar marks it as loaded, so the command has to ask whether it was loaded
    // before it shows it. Asked afterwards, the first run would redraw a calendar that has only
    // just been drawn.
    c->targets.moonPhases = [&] {
        ++shows;
        loaded = true;
    };
    c->targets.moonPhasesRedraw = [&] { ++redrawsOfCalendar; };
    c->run(QStringLiteral("MoonPhasesMenuItem"));
    EXPECT_EQ(redrawsOfCalendar, 0);
    c->run(QStringLiteral("moonPhases"));
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(redrawsOfCalendar, 1);

    int logbookShown = 0;
    // A logbook that cannot be opened stops the command before its window is shown.
    c->targets.openLogbook = [] { return false; };
    c->targets.logbookWindow = [&] { ++logbookShown; };
    c->run(QStringLiteral("LogbookMenuItem"));
    EXPECT_EQ(logbookShown, 0);

    std::vector<std::pair<bool, bool>> positioned;
    c->targets.positionToolBars = [&](bool m, bool s) { positioned.emplace_back(m, s); };
    params.set(IntKey::Toolbar_display_main, 1);
    entry("MainToolBarDisplayMenuItem")->setCheckable(true);
    entry("MainToolBarDisplayMenuItem")->setChecked(true);
    c->run(QStringLiteral("MainToolBarDisplayMenuItem"));
    EXPECT_EQ(params.get(IntKey::Toolbar_display_main), 0);
    // The first value is true although the main bar has just been switched off, so it tells which
    // bar is concerned and not whether that bar is visible.
    EXPECT_EQ(positioned, (std::vector<std::pair<bool, bool>>{{true, false}}));

    // The increment entry stores its own number, 6 in place of 2, and must not update the chart,
    // as nothing on it depends on the step.
    params.set(IntKey::Time_increment, 2);
    refreshes = redraws = 0;
    c->run(QStringLiteral("tiMenuItem(6)"));
    EXPECT_EQ(params.get(IntKey::Time_increment), 6);
    EXPECT_EQ(refreshes + redraws, 0);
}

// A right ascension of -1000 stands for no landmark. It lies far outside any angle in radians, so
// it cannot be mistaken for a real position.
TEST_F(Commands, LandmarkAndCopy)
{
    params.set(DblKey::Target_ra, 1.0);
    params.set(DblKey::Target_de, 0.5);
    c->run(QStringLiteral("ClearLandmarkMenuItem"));
    EXPECT_EQ(params.get(DblKey::Target_ra), -1000.0);
    EXPECT_FALSE(entry("GotoLandmarkMenuItem")->isEnabled());
    int views = 0;
    c->targets.setView = [&](float, float, float, float) { ++views; };
    // run does not look at whether the entry is enabled, so the command itself has to notice the
    // missing landmark and leave the view alone.
    c->run(QStringLiteral("GotoLandmarkMenuItem"));
    EXPECT_EQ(views, 0);

    QImage back(40, 30, QImage::Format_RGB32);
    back.fill(Qt::blue);
    c->targets.chartImage = [&] { return back; };
    // The clipboard callback reports failure by returning false, and the command has to pass that
    // on to the user in a message.
    c->targets.setClipboardImage = [](const QImage &) { return false; };
    c->run(QStringLiteral("CopyMenuItem"));
    EXPECT_EQ(lastBox(), texts.text(8935));
}

// Compares whole exported lines, so the spacing, signs, rounding and units are all fixed. Cases
// start from one valid marker, most of them with a single field changed.
TEST(FieldMarkerExport, FrameLines)
{
    const double deg = 3.14159265358979323846 / 180.0;
    struct Case {
        const char *name;
        FieldMarkerExportInput in;
        const char *expected;
    };
    // The sensor sizes are in thousandths of the unit of the focal length, hence the 2e6 for a
    // focal length of 1000. The height works out likewise: 2 atan(6000 / 2e6) = 0.3438 degrees =
    // 20' 38".
    FieldMarkerExportInput base;
    base.type = 2;
    base.ccd0 = 1;
    base.focal = 1000;
    base.sensorX = 8000; // 2 atan(8000 / 2e6) = 27' 30"
    base.sensorY = 6000;
    base.rotation = 15;
    base.centreRa = (5 + 34 / 60.0 + 32 / 3600.0) * 15 * deg;
    base.centreDe = (22 + 52 / 3600.0) * deg;
    // Changes a copy, so one case cannot leak into the next.
    auto with = [&](auto change) {
        FieldMarkerExportInput in = base;
        change(in);
        return in;
    };
    // Half a degree south must read -00° 30' 00", so the sign may not be taken from the whole
    // degrees, which are 0. A right ascension of 5h 59m 59.7s rounds to 60 seconds and has to
    // carry through the minutes to 06h 00m 00s. A zero focal length, another marker type or a CCD
    // that is not set up gives an empty line.
    const Case cases[] = {
        {"Crab field", base,
         "frame, 05h 34m 32s, +22° 00' 52\", 0° 27' 30\", 0° 20' 38\", 15°, 255 0 0, 0, \"frame_name\", \"frame_comment\";"},
        {"declination just south of the equator",
         with([&](FieldMarkerExportInput &in) { in.centreDe = -(30 / 60.0) * deg; }),
         "frame, 05h 34m 32s, -00° 30' 00\", 0° 27' 30\", 0° 20' 38\", 15°, 255 0 0, 0, \"frame_name\", \"frame_comment\";"},
        {"rotation with a fraction", with([](FieldMarkerExportInput &in) { in.rotation = 12.5f; }),
         "frame, 05h 34m 32s, +22° 00' 52\", 0° 27' 30\", 0° 20' 38\", 12.5°, 255 0 0, 0, \"frame_name\", \"frame_comment\";"},
        {"seconds carried into the hour",
         with([&](FieldMarkerExportInput &in) { in.centreRa = (5 + 59 / 60.0 + 59.7 / 3600.0) * 15 * deg; }),
         "frame, 06h 00m 00s, +22° 00' 52\", 0° 27' 30\", 0° 20' 38\", 15°, 255 0 0, 0, \"frame_name\", \"frame_comment\";"},
        {"no focal length", with([](FieldMarkerExportInput &in) { in.focal = 0; }), ""},
        {"not the CCD marker", with([](FieldMarkerExportInput &in) { in.type = 1; }), ""},
        {"first CCD not set up", with([](FieldMarkerExportInput &in) { in.ccd0 = 0; }), ""},
    };
    // French writes a decimal comma. Under this locale the rotation must still come out as 12.5
    // with a point, so the line must not depend on the user's language.
    qor::test::ScopedLocale french{QLocale(QLocale::French)};
    for (const Case &cs : cases)
        EXPECT_EQ(FieldMarkerFrameLine(cs.in).toStdString(), std::string(cs.expected)) << cs.name;
}

// Pages are files named after their context number. Each one must exist and contain its title in
// HTML-escaped form, so that a page swapped with another is noticed.
TEST(Help, EveryContextHasItsPageAndAMissingOneOpensTheIndex)
{
    const QString program = qor::test::sourceDir() + QStringLiteral("/resources");
    for (const HelpTopic &t : helpTopics()) {
        const QString page = HelpPagePath(program, t.context);
        EXPECT_TRUE(page.endsWith(QStringLiteral("/%1.html").arg(t.context))) << t.context;
        EXPECT_TRUE(QString::fromUtf8(qor::test::readFile(page)).contains(QString::fromUtf8(t.title).toHtmlEscaped()))
            << t.context;
    }
    for (int context : {2, 14, 30})
        EXPECT_TRUE(HelpPagePath(program, context).endsWith(QStringLiteral("/%1.html").arg(context)));
    // Context 0 and a number without a page both lead to the index.
    EXPECT_TRUE(HelpPagePath(program, 0).endsWith(QStringLiteral("/index.html")));
    EXPECT_TRUE(HelpPagePath(program, 999).endsWith(QStringLiteral("/index.html")));

    const qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(texts, sink);
    QStringList opened;
    // Records the path instead of starting a browser. The 42 it returns is taken by OpenHelp as
    // success.
    const auto opener = [&](const QString &p) {
        opened << p;
        return 42;
    };
    EXPECT_TRUE(OpenHelp(999, program, opener, messages));
    EXPECT_TRUE(opened.back().endsWith(QStringLiteral("help/index.html")));
    // This program folder has no help at all, not even the index to fall back on. OpenHelp must
    // then return false, show one box and not call the opener, so the list of opened pages stays
    // at one.
    QTemporaryDir empty;
    EXPECT_FALSE(OpenHelp(2, empty.path(), opener, messages));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("help")));
    EXPECT_EQ(opened.size(), 1);
}

// Guards the shortcut table: an entry name that is not among the captions would leave a key
// without effect, and Qt treats a key shared by two entries as ambiguous and triggers neither.
TEST(EntryShortcuts, EachKeyBelongsToOneExistingEntry)
{
    QSet<int> keys;
    QSet<QString> controls;
    for (const CaptionRow &row : captionRows())
        controls.insert(QString::fromLatin1(row.control));
    for (const EntryShortcut &sc : entryShortcuts()) {
        EXPECT_TRUE(controls.contains(QString::fromLatin1(sc.entry))) << sc.entry;
        EXPECT_FALSE(keys.contains(sc.keys)) << sc.entry << " shares its key";
        keys.insert(sc.keys);
        EXPECT_NE(sc.keys, int(Qt::Key_F1)) << "F1 is the help key";
    }
}

namespace {

// J2000 RA and DE (radians) of a horizontal direction, from PyEphem (no refraction):
// an independent implementation of the horizontal-to-equatorial chain.
std::optional<std::pair<double, double>> ephemRadecOf(double azDeg, double altDeg, double latDeg, double lonDeg,
                                                      const char *utc)
{
    // Runs a short script in a Python child process and reads two numbers back. A missing
    // interpreter or module, a timeout or unexpected output gives an empty result, so that the
    // caller can skip and not fail.
    QProcess p;
    // Latitude and longitude are passed as strings because PyEphem reads strings as degrees but
    // plain numbers as radians. The pressure of 0 switches its refraction off, and the J2000 epoch
    // sets the frame of the result.
    const QString script = QStringLiteral(
        "import ephem,math\n"
        "o=ephem.Observer();o.lat=str(%1);o.lon=str(%2);o.pressure=0;o.date='%3';o.epoch=ephem.J2000\n"
        "ra,de=o.radec_of(math.radians(%4),math.radians(%5))\n"
        "print(float(ra),float(de))\n")
                               .arg(latDeg, 0, 'f', 6)
                               .arg(lonDeg, 0, 'f', 6)
                               .arg(QString::fromLatin1(utc))
                               .arg(azDeg, 0, 'f', 6)
                               .arg(altDeg, 0, 'f', 6);
    // Debian's interpreter holds python3-ephem; another one first in the path may not.
    p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"), script});
    // An interpreter without the ephem module ends with a non-zero exit code, so that case is
    // caught here too.
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return std::nullopt;
    const QStringList parts = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    // The line break that print adds is still on the second number and is trimmed before the
    // conversion.
    return std::pair{parts[0].toDouble(), parts[1].trimmed().toDouble()};
}

} // namespace

// Places three horizontal directions through the program's own calculation and compares their
// right ascension and declination with PyEphem, then projects the chart points back to the sky.
TEST(PresetPlacement, AgreesWithPyEphem)
{
    // Refraction is switched off to match the zero pressure on the PyEphem side; otherwise the
    // altitudes would differ by more than the tolerance allows at low heights.
    vur::UpdateRefractionInDLL(0);
    const double deg = 3.14159265358979323846 / 180.0;
    vur::ObserverSite site;
    site.Latitude = 48.8566 * deg;
    // The two libraries count longitude in opposite directions: the same place east of Greenwich
    // is -2.3522 here and +2.3522 in the call to PyEphem.
    site.Longitude = -2.3522 * deg; // west positive
    vur::ChartInstant instant;
    instant.Date.Year = 2024;
    instant.Date.Month = 1;
    instant.Date.Day = 15;
    instant.Date.Hour = 21;
    const double jd = vur::Date2JulianDay(instant.Date);
    // The sidereal time is for the site and not for Greenwich, so the longitude has to be set
    // before this line.
    instant.SiderealTime = vur::SideralTime2(jd, site.Longitude);
    qor::chart::ChartView view;
    view.CentreRA = float(5.5 * 15 * deg);
    view.CentreDE = float(10 * deg);
    view.LargerField = float(120 * deg);
    view.Scale = 400;
    view.ScreenCentreX = 500;
    view.ScreenCentreY = 380;
    // Azimuth as the library counts it: from the north, through the east.
    const struct {
        double az, alt;
    } rows[] = {{180, 45}, {90, 30}, {300, 70}};
    for (const auto &r : rows) {
        const auto placed = PlacePreset(r.az, r.alt, instant, site, view, vur::SkyRefraction{});
        ASSERT_TRUE(placed.has_value());
        const auto ref = ephemRadecOf(r.az, r.alt, 48.8566, 2.3522, "2024/1/15 21:00:00");
        // The skip ends the whole test, so without PyEphem the checks further down are not reached
        // either.
        if (!ref)
            GTEST_SKIP() << "python3-ephem not available";
        // PyEphem also removes the annual aberration (up to 20.5"): 30" covers it.
        const double tol = 30.0 / 3600.0 * deg;
        // The remainder brings the difference into the range from -pi to pi, so 359.99 and 0.01
        // degrees count as close. The cosine of the declination turns a difference in right
        // ascension into a distance on the sky, which keeps the tolerance equal near the pole.
        EXPECT_NEAR(std::remainder(placed->ra - ref->first, 2 * M_PI) * std::cos(ref->second), 0, tol) << r.az;
        EXPECT_NEAR(placed->de, ref->second, tol) << r.az;
        // Its chart point is the projection of the target.
        const auto back = ChartPlaneToSky(view, (view.ScreenCentreX - placed->point.x()) / view.Scale,
                                          (placed->point.y() - view.ScreenCentreY) / view.Scale);
        // A target may fall outside the part of the plane that can be turned back into a sky
        // position; the round trip is checked only where there is one.
        if (back) {
            EXPECT_NEAR(back->first, placed->ra, 1e-5);
            EXPECT_NEAR(back->second, placed->de, 1e-5);
        }
    }
    // The limit of 1 holds for each axis on its own: 1.0001 on one axis is refused, while the
    // corner (1, -1) is accepted although it lies about 1.41 from the centre.
    EXPECT_FALSE(ChartPlaneToSky(view, 1.0001, 0).has_value()) << "just beyond the edge";
    EXPECT_TRUE(ChartPlaneToSky(view, 1.0, -1.0).has_value()) << "the edge itself";
}

// A preset command can ask two questions. When the date does not follow the computer's clock it
// first asks about that, and then it asks to confirm the move; a refusal at the confirmation, or
// Cancel at the date question, means no action.
TEST_F(Commands, PresetEntriesAskThenSlewOrCalibrate)
{
    std::vector<int> actions;
    c->targets.executeChartAction = [&](int code, QPointF) { actions.push_back(code); };
    c->targets.presetTarget = [](double, double) {
        return std::optional<std::pair<QPointF, std::pair<float, float>>>{{QPointF(10, 20), {1.0f, 0.5f}}};
    };
    // Fills in the values for whatever preset is asked for, with k counted from 0 and the name
    // from 1, so the name in the message shows which preset was used.
    c->targets.presetPosition = [](int k, int &defined, QString &name, double &az, double &alt) {
        defined = 1;
        name = QStringLiteral("Parc %1").arg(k + 1);
        az = 180;
        alt = 45;
    };
    params.set(IntKey::Date_PC_time, 0);
    sink.presetAnswer(qor::core::Cancel);
    c->run(QStringLiteral("PopupPresetCmd(0)"));
    EXPECT_TRUE(actions.empty()) << "Cancel of the date question stops";
    // The answers are used in the order they are queued: No settles the date question and lets the
    // command go on, Yes confirms the move.
    sink.presetAnswer(qor::core::No);
    sink.presetAnswer(qor::core::Yes);
    c->run(QStringLiteral("PopupPresetCmd(2)"));
    // Entry 2 names "Parc 2", so it asked for the preset with k = 1: the entry number is not the
    // preset number.
    EXPECT_EQ(lastBox(), texts.text(8780) + QStringLiteral("Parc 2"));
    sink.presetAnswer(qor::core::No);
    sink.presetAnswer(qor::core::Yes);
    c->run(QStringLiteral("PopupPresetCmd(3)"));
    // Entry 2 raised code 23 and entry 3 code 22. The cancelled entry 0 added nothing.
    EXPECT_EQ(actions, (std::vector<int>{23, 22}));
    // With the setting at 1 the date question is left out, so the single No that is queued answers
    // the confirmation.
    params.set(IntKey::Date_PC_time, 1);
    sink.presetAnswer(qor::core::No);
    c->run(QStringLiteral("PopupPresetCmd(4)"));
    EXPECT_EQ(actions.size(), 2u) << "No to the confirmation";
    std::vector<int> tabs;
    c->targets.telescopeOptions = [&](int tab) { tabs.push_back(tab); };
    // Entry 10 is no preset: it opens the telescope options at tab 6, with no question.
    c->run(QStringLiteral("PopupPresetCmd(10)"));
    EXPECT_EQ(tabs, std::vector<int>{6});
}

// The clicked constellation arrives as a code, is turned into a name and then into an index in the
// list of boundaries, where -1 means that none are shown.
TEST_F(Commands, BoundariesOfTheClickedConstellation)
{
    c->targets.constellationName = [](int code) { return code == 51 ? QStringLiteral("Orion") : QStringLiteral("?"); };
    c->targets.constellationIndex = [](const QString &n) { return n == QLatin1String("Orion") ? 51 : -1; };
    params.set(IntKey::Constellation_boundaries_name_index, -1);
    c->run(QStringLiteral("PopupClearBoundariesMenuItem"));
    EXPECT_EQ(refreshes, 0) << "nothing shown, nothing done";
    // Code 7 gives the name "?", which has no index, so the setting stays at -1.
    c->ContextMenuConstellation = 7;
    c->run(QStringLiteral("PopupBoundariesMenuItem"));
    EXPECT_EQ(params.get(IntKey::Constellation_boundaries_name_index), -1);
    EXPECT_EQ(refreshes, 1) << "an unmatched name still refreshes";
    c->ContextMenuConstellation = 51;
    c->run(QStringLiteral("PopupBoundariesMenuItem"));
    EXPECT_EQ(params.get(IntKey::Constellation_boundaries_name_index), 51);
    c->run(QStringLiteral("PopupClearBoundariesMenuItem"));
    EXPECT_EQ(params.get(IntKey::Constellation_boundaries_name_index), -1);
    // One refresh each from the unmatched name, from Orion and from the final clearing. The first
    // clearing, with nothing shown, added none.
    EXPECT_EQ(refreshes, 3);
}

// A window can state its help context or be recognised by its object name. A context set with
// SetHelpContext is what HelpContextOf then returns, even for a window whose name is unknown.
TEST(Help, WindowsBuiltElsewhereFindTheirContextByName)
{
    QWidget markers;
    markers.setObjectName(QStringLiteral("fmFieldMarkers"));
    // The inner widget has no name of its own, so the search has to climb to its parent, which is
    // recognised as context 21. The parent owns and deletes it.
    auto *box = new QWidget(&markers);
    EXPECT_EQ(HelpContextOf(box), 21);
    QWidget unknown;
    unknown.setObjectName(QStringLiteral("fmSomethingNew"));
    EXPECT_EQ(HelpContextOf(&unknown), 0) << "the index";
    SetHelpContext(&unknown, 92);
    EXPECT_EQ(HelpContextOf(&unknown), 92);
}
