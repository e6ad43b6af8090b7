// Every window that keeps settings keeps them across a restart of the program, run twice on
// one work folder. First run: each tool window an entry opens is moved to a place of its own
// and its check boxes and lists are changed as a user changes them, then closed; the program
// ends and writes qor.ini. Second run: each window opened again shows the place it was left
// at (when it keeps its place) and the values it stored; the program ends again and the
// second qor.ini holds the same values as the first: nothing was written over with what a
// window showed before the settings were read.
#include "support/screenconfig.h"
#include "support/windowrestart.h"

using namespace qor;
using namespace qor::test;

namespace {

// A 1600 × 1000 screen holds every window whole at the places the first run gives them.
const bool kScreenChosen = qor::test::ChooseTestScreen();

using Values = SettingValues;

// What the first run left in a window.
struct WindowRecord {
    QString entry;
    QPoint place;
    std::map<QString, QString> controls; // the stored ones: name → state
};

class SettingsRestart : public WindowRestartProgram {};

} // namespace

TEST_F(SettingsRestart, EveryWindowShowsItsStoredValuesAfterARestartAndTheNextExitKeepsThem)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    const QString iniPath = dir.filePath(QStringLiteral("qor.ini"));

    // First run: open each window once, through the first entry that shows it.
    std::map<QString, WindowRecord> windows;
    int n = 0;
    openEachWindowOnce(closer, {}, [&](QWidget *top, const QString &entry, bool) {
        WindowRecord &r = windows[top->objectName()];
        r.entry = entry;
        ++n;
        // A place of its own, well inside the screen.
        r.place = QPoint(20 + 13 * n, 30 + 11 * n);
        top->move(r.place);
        for (QWidget *c : changeable(top, ControlKinds::ClickAndList)) {
            if (!c->isVisibleTo(top) || !c->isEnabled())
                continue;
            const Values before = settingsOf(app->params());
            change(c);
            // A control whose change the program keeps in its settings.
            if (!differences(before, settingsOf(app->params())).isEmpty())
                r.controls[controlName(top, c)] = stateOf(c);
        }
        top->close();
        QCoreApplication::processEvents();
        if (top->isVisible())
            top->hide();
    });
    ASSERT_GE(windows.size(), 20u) << "the entries opened too few windows";
    if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE"))
        for (const auto &[window, r] : windows)
            qWarning() << window << r.entry << r.controls.size() << "stored controls";
    restart();
    const Values first = fileValues(iniPath);
    contextEntries = contextEntryNames();

    // Second run: each window as the first run left it.
    for (const auto &[window, r] : windows) {
        sink.clear();
        QWidget *top = openAgain(window, r.entry, closer);
        if (!top)
            continue;
        // The window keeps its place when it has place settings, or when one of the "…_left"
        // settings holds it.
        const QString left = QString::number(r.place.x() * 15);
        bool keepsPlace = placeKeysOf(window) != nullptr;
        for (const auto &[key, value] : first)
            keepsPlace = keepsPlace || (key.endsWith(QLatin1String("_left")) && value == left);
        if (keepsPlace) {
            EXPECT_EQ(top->pos(), r.place) << window.toStdString() << " (" << r.entry.toStdString() << ")";
        }
        for (const auto &[control, state] : r.controls) {
            QWidget *c = controlOf(top, control);
            ASSERT_TRUE(c) << window.toStdString() << " " << control.toStdString();
            EXPECT_EQ(stateOf(c), state) << window.toStdString() << ": " << control.toStdString()
                                         << " does not show its stored value";
        }
        top->close();
        QCoreApplication::processEvents();
        if (top->isVisible())
            top->hide();
    }
    restart();
    const QStringList overwritten = differences(first, fileValues(iniPath));
    EXPECT_TRUE(overwritten.isEmpty()) << "the second exit wrote over the first one's settings:\n"
                                       << overwritten.join(QLatin1Char('\n')).toStdString();
}

// Every window left open when the program ends keeps its place, whichever way it ends: each
// window moved to a place of its own and left open, then the program ended by the main
// window's close box, by Fichier › Quitter, or by "quit;" on the command socket. qor.ini then
// holds each window's place: every window stored it before the settings were written.
struct ExitPath {
    const char *name;
};

class WindowsLeftOpen : public WindowRestartProgram, public ::testing::WithParamInterface<ExitPath> {};

TEST_P(WindowsLeftOpen, EachStoresItsPlaceBeforeTheSettingsAreWritten)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    std::map<QString, QPoint> places;
    QStringList names = w->commands().names();
    names.sort();
    for (const QString &entry : names) {
        if (entry.startsWith(QLatin1String("Exit")) || entry.startsWith(QLatin1String("PopupPreset")))
            continue;
        openThrough(entry, closer);
        for (QWidget *top : toolWindowsShown()) {
            const QString window = top->objectName();
            if (!placeKeysOf(window) || places.count(window))
                continue;
            const int n = int(places.size()) + 1;
            places[window] = QPoint(20 + 13 * n, 30 + 11 * n);
            top->move(places[window]);
        }
    }
    ASSERT_GE(places.size(), 20u) << "the entries opened too few windows";
    // A window an entry brought forward again may have stepped off the controls of the others
    // since it was moved: its place is where it stands now.
    for (QWidget *top : toolWindowsShown())
        if (places.count(top->objectName()))
            places[top->objectName()] = top->pos();
    const std::string path = GetParam().name;
    if (path == "MainWindowCloseBox") {
        w->close();
    } else if (path == "ExitMenu") {
        QAction *exit = action(QStringLiteral("ExitMenuItem"));
        ASSERT_TRUE(exit && findable(exit));
        exit->trigger();
    } else {
        quitThroughTheSocket();
    }
    QCoreApplication::processEvents();
    const SettingValues stored = fileValues(dir.filePath(QStringLiteral("qor.ini")));
    for (const auto &[window, place] : places) {
        const PlaceKeys *keys = placeKeysOf(window);
        const auto value = [&](const char *key) {
            const auto it = stored.find(QLatin1String(key));
            return it == stored.end() ? QStringLiteral("(none)") : it->second;
        };
        EXPECT_EQ(value(keys->left), QString::number(place.x() * 15)) << window.toStdString() << ": " << keys->left;
        EXPECT_EQ(value(keys->top), QString::number(place.y() * 15)) << window.toStdString() << ": " << keys->top;
    }
}

INSTANTIATE_TEST_SUITE_P(ExitPaths, WindowsLeftOpen,
                         ::testing::Values(ExitPath{"MainWindowCloseBox"}, ExitPath{"ExitMenu"},
                                           ExitPath{"QuitOnTheCommandSocket"}),
                         [](const ::testing::TestParamInfo<ExitPath> &info) { return std::string(info.param.name); });
