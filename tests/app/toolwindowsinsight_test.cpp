// The tool windows a user has open stay in sight, offscreen on 1600 × 1000 and 1280 × 800
// (QOR_TEST_SCREEN; CTest runs both), driven with the real keys: every window the main window's
// keys open, over the planner, the image manager and the planets' window standing at that
// window's place, near it and away from it; and the picture window brought forward from the
// image manager's "Editer..." and by F11 typed in the planner, open already or not.
#include "toolwindowsinsight.h"
#include "support/screenconfig.h"

#include <QImage>
#include <algorithm>
#include <climits>
#include <iostream>

using namespace qor;
using namespace qor::test;

namespace {

const bool kScreen = ChooseTestScreen();

const Frames kOffscreen{
    [](QWidget *w) { return w->frameGeometry(); },
    [](QWidget *w) { return w->geometry().topLeft(); },
    [](QWidget *w, QPoint p) {
        w->move(p);
        QCoreApplication::processEvents();
    },
};

class ToolWindowsInSight : public RunningProgram {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        RunningProgram::SetUp();
    }
    QSize mainWindowSize() const override { return {}; }
    ModalCloser closer;
};

class EveryWindowOfTheMainWindow : public ToolWindowsInSight, public ::testing::WithParamInterface<int> {};

TEST_P(EveryWindowOfTheMainWindow, LeavesTheToolWindowInSight)
{
    const KeyEntry &tool = ToolWindowKeys()[std::size_t(GetParam())];
    const std::vector<Outcome> outcomes = CheckEveryWindowOver(*this, kOffscreen, tool);
    EXPECT_FALSE(outcomes.empty());
    for (const Outcome &o : outcomes)
        if (!o.room)
            std::cout << "[no room for both] " << o.what << ": " << o.hidden.controls.size() << " controls hidden"
                      << (o.hidden.controls.isEmpty() ? "" : " (") << o.hidden.controls.join(QStringLiteral(", ")).toStdString()
                      << (o.hidden.controls.isEmpty() ? "" : ")") << "\n";
}

INSTANTIATE_TEST_SUITE_P(ToolWindows, EveryWindowOfTheMainWindow, ::testing::Range(0, int(ToolWindowKeys().size())),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(ToolWindowKeys()[std::size_t(i.param)].name); });

// The window `from` (the one the user works in) and the window `opened` the program brought
// forward from it: its controls in sight where the screen holds both, its buttons and title bar
// where it does not.
void ExpectInSight(QWidget *from, QWidget *opened, const std::string &what)
{
    ASSERT_NE(from, nullptr) << what;
    ASSERT_NE(opened, nullptr) << what;
    // (The program looks at a window again while it takes its size, up to 800 ms after it shows.)
    QTest::qWait(850);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect f = from->frameGeometry(), o = opened->frameGeometry();
    const Hidden h = HiddenOf(from, f, from->geometry().topLeft(), o);
    const std::string where = what + QStringLiteral(": %1 at %2,%3 %4×%5 over %6 at %7,%8 %9×%10")
                                         .arg(opened->objectName()).arg(o.x()).arg(o.y()).arg(o.width()).arg(o.height())
                                         .arg(from->objectName()).arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
                                         .toStdString();
    EXPECT_TRUE(screen.contains(o)) << where;
    EXPECT_TRUE(screen.contains(f)) << where;
    if (RoomForBoth(f.size(), o.size(), screen)) {
        EXPECT_EQ(h.controls.join(QStringLiteral(", ")).toStdString(), "") << where;
        return;
    }
    // No room for both whole: no more of its push buttons hidden than the fewest any place hides.
    const long fewest = FewestButtonsHidden(from, f, from->geometry().topLeft(), o.size(), screen).first;
    long got = 0;
    for (const QString &c : h.commands)
        got += c.endsWith(QLatin1String(" QPushButton")) ? 1 : 0;
    std::cout << "[no room for both] " << where << ": " << got << " push buttons hidden (fewest possible " << fewest
              << "), " << h.controls.size() << " controls hidden (" << h.controls.join(QStringLiteral(", ")).toStdString()
              << ")\n";
    EXPECT_LE(got, fewest) << where << ": " << h.commands.join(QStringLiteral(", ")).toStdString();
}

// A window moved by the user over another, kept on the screen.
void MoveOver(QWidget *window, const QRect &over)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(std::clamp(over.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
                 std::clamp(over.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
    QCoreApplication::processEvents();
}

// The image manager's "Editer..." brings the picture window forward with the image: open
// already (where the user left it, over the manager) or not.
TEST_F(ToolWindowsInSight, ThePictureWindowFromTheManagersEditLeavesItsButtonsInSight)
{
    // An image whose source picture is there to edit.
    const QString png = dir.filePath(QStringLiteral("m42.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(90, 40, 40));
    ASSERT_TRUE(image.save(png));
    // (The source the picture window edits: a picture of the program's own format, by its name.)
    const QString source = dir.filePath(QStringLiteral("m42.pic"));
    writeFile(source, "PIC");
    app->services()->backImages().AddFromPicture(QStringLiteral("M 42"), png, source, 2.0f, 1.5f);
    for (const bool openAlready : {false, true}) {
        SCOPED_TRACE(openAlready ? "the picture window open already" : "the picture window not open yet");
        HideAll(*this);
        QWidget *picture = nullptr;
        if (openAlready)
            picture = PressInMainWindow(*this, {"F11", Qt::Key_F11, Qt::NoModifier});
        QWidget *manager = PressInMainWindow(*this, {"F12", Qt::Key_F12, Qt::NoModifier});
        ASSERT_NE(manager, nullptr);
        auto *list = manager->findChild<QListWidget *>();
        ASSERT_TRUE(list && list->count() > 0);
        if (picture)
            MoveOver(picture, manager->frameGeometry());
        activate(manager);
        const QRect row = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        auto *edit = manager->findChild<QPushButton *>(QStringLiteral("cmdEdit"));
        ASSERT_TRUE(edit && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        ExpectInSight(manager, waitForWindow("fmPicture"), "Editer...");
    }
}

// F11 typed in the planner: the picture window, open already over the planner or not.
TEST_F(ToolWindowsInSight, ThePictureWindowByF11InThePlannerLeavesItsButtonsInSight)
{
    for (const bool openAlready : {false, true}) {
        SCOPED_TRACE(openAlready ? "the picture window open already" : "the picture window not open yet");
        HideAll(*this);
        QWidget *picture = nullptr;
        if (openAlready)
            picture = PressInMainWindow(*this, {"F11", Qt::Key_F11, Qt::NoModifier});
        QWidget *planner = PressInMainWindow(*this, {"Maj+F8", Qt::Key_F8, Qt::ShiftModifier});
        ASSERT_NE(planner, nullptr);
        if (picture)
            MoveOver(picture, planner->frameGeometry());
        activate(planner);
        QWidget *focus = planner->focusWidget() ? planner->focusWidget() : planner;
        QTest::keyClick(focus, Qt::Key_F11);
        ExpectInSight(planner, waitForWindow("fmPicture"), "F11 in the planner");
    }
}

} // namespace
