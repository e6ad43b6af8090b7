// The tool windows a user has open stay in sight on a desktop (Xvfb with openbox, which frames,
// places and stacks the windows as a user's desktop does; 1600 × 1000, and 1280 × 800 through
// QOR_TEST_SCREEN, which CTest runs too): every window the main window's keys open over the
// planner, the image manager and the planets' window at that window's place, near it and away
// from it, read from the X server with the frames' title bars; and the picture window brought
// forward by the image manager's "Editer..." and by F11 typed in the planner, open already over
// that window or not; a window opened from the image manager with a third window standing where
// it goes; and each of these ways in again with the program busy once the window is asked for
// (its events held back while the window manager frames the window, as on a loaded machine).
// QOR_SCREENSHOT_DIR keeps a picture of the screen after each case.
#include "toolwindowsinsight.h"
#include "support/desktopdisplay.h"
#include "support/desktopframes.h"

#include "core/windowplacement.h"

#include <string_view>

using namespace qor;
using namespace qor::test;

namespace {

const bool kDesktop = StartDesktopDisplay();

int shots = 0;

const Frames kDesktopFrames{
    [](QWidget *w) { return SettledFrame(w); },
    [](QWidget *w) { return ClientOnDesktop(w); },
    [](QWidget *w, QPoint p) {
        // As the user drags it: the window manager moves the frame.
        SettledFrame(w);
        core::MoveFrameTo(*w, p);
        waitFor([&] { return FrameOnDesktop(w).topLeft() == p; }, 3000);
        SettledFrame(w);
    },
    [](const std::string &what) {
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        const QString name = QStringLiteral("%1/%2x%3-%4.png")
                                 .arg(dir)
                                 .arg(DesktopDisplay::instance().size.width())
                                 .arg(DesktopDisplay::instance().size.height())
                                 .arg(++shots, 4, 10, QLatin1Char('0'));
        QGuiApplication::primaryScreen()->grabWindow(0).save(name);
        std::cout << "[screenshot] " << name.toStdString() << ": " << what << "\n";
    },
    // As the window manager stacks them (_NET_CLIENT_LIST_STACKING, bottom first).
    [](const std::vector<QWidget *> &windows) {
        const QString list = QString::fromLatin1(DesktopDisplay::command(QStringLiteral("xprop -root _NET_CLIENT_LIST_STACKING")));
        std::vector<qulonglong> ids;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("0x([0-9a-f]+)")).globalMatch(list))
            ids.push_back(m.captured(1).toULongLong(nullptr, 16));
        const auto rank = [&](QWidget *w) { return std::find(ids.begin(), ids.end(), qulonglong(w->winId())) - ids.begin(); };
        std::vector<QWidget *> out = windows;
        std::stable_sort(out.begin(), out.end(), [&](QWidget *a, QWidget *b) { return rank(a) < rank(b); });
        return out;
    },
};

// The running program on the desktop, its main window at the size the window manager gives it.
class OnTheDesktop : public RunningProgram {
public:
    void SetUp() override
    {
        if (!kDesktop)
            GTEST_SKIP() << "no desktop for the windows: " << DesktopDisplay::instance().unavailable.toStdString();
        RunningProgram::SetUp();
    }
    QSize mainWindowSize() const override { return {}; }
    ModalCloser closer;
};

class DesktopToolWindowsInSight : public OnTheDesktop, public ::testing::WithParamInterface<int> {};

TEST_P(DesktopToolWindowsInSight, EveryWindowOfTheMainWindowLeavesTheToolWindowInSight)
{
    const KeyEntry &tool = ToolWindowKeys()[std::size_t(GetParam())];
    // About two minutes a tool window under a window manager: a CI machine of two cores (CI=true)
    // runs each window at its place and at one other offset in turn (a third of the cases, every
    // offset still among them); any other run, the whole matrix.
    const std::vector<Outcome> outcomes = CheckEveryWindowOver(*this, kDesktopFrames, tool, MainWindowKeys(), SampledOnCi());
    EXPECT_FALSE(outcomes.empty());
    for (const Outcome &o : outcomes)
        if (!o.room)
            std::cout << "[no room for both] " << o.what << ": " << o.hidden.controls.size() << " controls hidden"
                      << (o.hidden.controls.isEmpty() ? "" : " (") << o.hidden.controls.join(QStringLiteral(", ")).toStdString()
                      << (o.hidden.controls.isEmpty() ? "" : ")") << "\n";
}

// A busy program (a loaded machine, a long redraw) hears of a window's frame only after the
// window manager has framed it, and after the looks the program takes at the window as it opens:
// the window stays where the last look put it. The ways a window is opened or brought forward,
// the program busy for a little and for long once the key is typed or the button clicked.
class DesktopWindowsInSightWhileBusy : public DesktopToolWindowsInSight {};

TEST_P(DesktopWindowsInSightWhileBusy, AWindowOfTheMainWindowLeavesTheToolWindowInSight)
{
    // The survey window and the atlas over the planets' window (the tallest tool window, which
    // leaves the least room), at, near and away from their places: the window manager frames
    // them taller than the windows the program has seen framed, so that the program's look
    // once they are framed moves them.
    std::vector<KeyEntry> entries;
    for (const KeyEntry &k : MainWindowKeys())
        if (std::string_view(k.name).starts_with("F8 (") || std::string_view(k.name).starts_with("F9 ("))
            entries.push_back(k);
    ASSERT_EQ(entries.size(), 2u);
    const std::vector<Outcome> outcomes =
        CheckEveryWindowOver(*this, kDesktopFrames, ToolWindowKeys()[2], entries, false, GetParam());
    EXPECT_FALSE(outcomes.empty());
}

TEST_P(DesktopWindowsInSightWhileBusy, AWindowOpenedFromAToolWindowLeavesAThirdWindowInSight)
{
    CheckAThirdWindowWhereAWindowOfAToolWindowGoes(*this, kDesktopFrames, GetParam());
}

TEST_P(DesktopWindowsInSightWhileBusy, TheThreeToolWindowsOpenedFromEachOtherLeaveEachOtherInSight)
{
    // (About eight seconds a case under a window manager. The program held busy a little in the
    // orders of even number, for long in the others, for the ways in the program not held busy
    // leaves out and the third window in the way; on a CI machine of two cores, the third window
    // in the way of the planner, the manager and the planets' window and of the manager, the
    // planets' window and the planner, a little and for long. The offscreen test runs every case.)
    const bool little = GetParam() < 300, sampled = SampledOnCi();
    CheckEveryThreeWindows(
        *this, kDesktopFrames,
        [little, sampled](std::size_t order, std::size_t way) {
            if (sampled)
                return way == 1 && (order == 0 || order == 3);
            return (order % 2 == 0) == little && (way == 0 || way == 1 || way == 3 || way == 5);
        },
        GetParam());
}

TEST_P(DesktopWindowsInSightWhileBusy, ThePictureWindowFromTheManagersEditLeavesTheManagersButtonsInSight)
{
    CheckPictureFromTheManagersEdit(*this, kDesktopFrames, GetParam());
}

TEST_P(DesktopWindowsInSightWhileBusy, ThePictureWindowByF11InThePlannerLeavesThePlannersButtonsInSight)
{
    CheckPictureByF11InThePlanner(*this, kDesktopFrames, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Busy, DesktopWindowsInSightWhileBusy, ::testing::Values(150, 600),
                         [](const ::testing::TestParamInfo<int> &i) { return std::to_string(i.param) + "ms"; });

class DesktopWindowsInSight : public OnTheDesktop {};

TEST_F(DesktopWindowsInSight, FromTheManagersEditItLeavesTheManagersButtonsInSight)
{
    CheckPictureFromTheManagersEdit(*this, kDesktopFrames);
}

TEST_F(DesktopWindowsInSight, ByF11InThePlannerItLeavesThePlannersButtonsInSight)
{
    CheckPictureByF11InThePlanner(*this, kDesktopFrames);
}

TEST_F(DesktopWindowsInSight, AWindowOpenedFromAToolWindowLeavesAThirdWindowInSight)
{
    CheckAThirdWindowWhereAWindowOfAToolWindowGoes(*this, kDesktopFrames);
}

// The planner, the image manager and the planets' window opened one after the other, in every
// order, each by its key typed in the main window or in a tool window opened before.
TEST_F(DesktopWindowsInSight, TheThreeToolWindowsOpenedFromEachOtherLeaveEachOtherInSight)
{
    // (About eight seconds a case: the ways in the busy program leaves out, and the third window in
    // the way; on a CI machine of two cores, the third window in the way.)
    const bool sampled = SampledOnCi();
    CheckEveryThreeWindows(*this, kDesktopFrames, [sampled](std::size_t, std::size_t way) {
        return way == 1 || (!sampled && (way == 2 || way == 4 || way == 6));
    });
}

INSTANTIATE_TEST_SUITE_P(ToolWindows, DesktopToolWindowsInSight, ::testing::Range(0, int(ToolWindowKeys().size())),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(ToolWindowKeys()[std::size_t(i.param)].name); });

} // namespace
