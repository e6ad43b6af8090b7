// The console's alarm silence on a desktop (Xvfb with openbox), where the window manager gives
// the focus as a user's desktop does: "Arrêter" silences the alarm until the console is
// activated from another window of the program (or one of its own dialogs); a box of the
// console closing, or the user coming back to the console from another program, ends nothing.
#include "support/desktopdisplay.h"
#include "support/desktopframes.h"

#include "observatory/console/alarms.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/tarvwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;

namespace {

const bool kDesktop = test::StartDesktopDisplay();

// Shows each box for real over the active window and closes it once it has the focus.
class ShowingSink : public core::MessageSink {
public:
    void show(core::MessageIcon, const QString &title, const QString &text) override { run(title, text); }
    core::MessageButton ask(core::MessageIcon, const QString &title, const QString &text, int, core::MessageButton answer) override
    {
        run(title, text);
        return answer;
    }
    int shown = 0;

private:
    void run(const QString &title, const QString &text)
    {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, QApplication::activeWindow());
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &box, [&box] {
            if (box.isActiveWindow())
                box.accept();
        });
        closer.start(50);
        ++shown;
        box.exec();
    }
};

class ConsoleActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kDesktop)
            GTEST_SKIP() << "no desktop: " << test::DesktopDisplay::instance().unavailable.toStdString();
        services.workFolder = [this] { return work.path(); };
        w = std::make_unique<TarvWindow>(params, texts, sink, services);
        w->resize(900, 700);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 20000));
    }
    // The console has the focus (its own window, not a box or dialog over it that shares its
    // activation).
    bool consoleActive()
    {
        return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w->windowHandle(); }, 20000);
    }
    ConsoleController &console() { return ConsoleOf(*w); }

    QTemporaryDir work;
    core::ParamStore params;
    core::UiTexts texts;
    ShowingSink sink;
    LinkServices services;
    std::unique_ptr<TarvWindow> w;
};

} // namespace

TEST_F(ConsoleActivation, TheSilenceLastsUntilAnotherWindowOfTheProgramActivatesTheConsole)
{
    // "Arrêter": four silent minutes.
    console().alarmStop();
    ASSERT_EQ(console().alarmSilenceCount(), 4);

    // A box of the console opens and closes: the console is active again, still silent.
    console().asker().message(QStringLiteral("Une boîte de la console"), false);
    EXPECT_EQ(sink.shown, 1);
    ASSERT_TRUE(consoleActive());
    EXPECT_EQ(console().alarmSilenceCount(), 4) << "a box closing ended the silence";

    // Another program takes the focus, then closes: the window manager gives it back to the
    // console, still silent.
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-center"), QStringLiteral("Autre programme")});
    ASSERT_TRUE(other.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == nullptr; }, 20000))
        << "the other program never took the focus";
    other.kill();
    other.waitForFinished(5000);
    if (!QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w->windowHandle(); }, 5000))
        w->activateWindow(); // a window manager that leaves the focus nowhere: the user clicks
    ASSERT_TRUE(consoleActive());
    EXPECT_EQ(console().alarmSilenceCount(), 4) << "coming back from another program ended the silence";

    // Another window of the program (the main window, say), then the console: the silence ends.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Fenêtre principale"));
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main, 20000));
    EXPECT_EQ(console().alarmSilenceCount(), 4);
    w->activateWindow();
    ASSERT_TRUE(consoleActive());
    EXPECT_EQ(console().alarmSilenceCount(), 0);
    main.close();

    // One of the console's own dialogs, closed: the console's activation ends the silence too.
    console().alarmStop();

    MaintenanceTargetDialog dialog(texts, w.get());
    bool dialogHadTheFocus = false;
    QTimer::singleShot(0, &dialog, [&dialog, &dialogHadTheFocus] {
        // The user clicks into the dialog, then on its Cancel button.
        dialog.activateWindow();
        dialogHadTheFocus =
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }, 20000);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    });
    dialog.exec();
    ASSERT_TRUE(dialogHadTheFocus);
    ASSERT_TRUE(consoleActive());
    EXPECT_EQ(console().alarmSilenceCount(), 0);
}

// The console and its maintenance window as the window manager frames them: both wholly on the
// screen, the maintenance window owned by the console and wide enough for its whole caption
// (the picture of the screen is kept to be looked at).
TEST_F(ConsoleActivation, TheMaintenanceWindowIsFramedWholeOverTheConsole)
{
    MaintenanceTargetDialog dialog(texts, w.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    const QRect frame = test::SettledFrame(&dialog), consoleFrame = test::SettledFrame(w.get());
    ASSERT_TRUE(frame.isValid() && consoleFrame.isValid()) << "not framed by the window manager";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
    EXPECT_TRUE(screen.contains(consoleFrame));
    const QByteArray owner = test::DesktopDisplay::command(QStringLiteral("xprop -id %1 WM_TRANSIENT_FOR").arg(dialog.winId()));
    EXPECT_TRUE(owner.contains(QByteArray::number(qulonglong(w->winId()), 16))) << owner.constData();
    // The caption in the window manager's bold title font, with the bar's buttons beside it.
    QFont title = dialog.font();
    title.setBold(true);
    EXPECT_GT(dialog.width(), QFontMetrics(title).horizontalAdvance(dialog.windowTitle()) + 80);
    test::DesktopDisplay::command(QStringLiteral("import -window root /tmp/qor-tarv-maintenance-openbox.png"));
    dialog.reject();
}
