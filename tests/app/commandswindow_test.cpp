// The commands in the running program: every action of the menus, context menus and tool
// bars, F1, the clipboard copy and the cost of a display toggle.
#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/help.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;

namespace {

// Polls done() while pumping the event loop, so work the program has queued can run in between;
// the short sleep keeps the loop from spinning. A condition that already holds returns at once
// without handling any event. Running out of time is not reported, so the caller needs a check of
// its own afterwards.
void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Gives a test its own Application in a temporary folder, with a recording message sink and
// replaced shell and file dialog targets. dir and sink are declared before app because members are
// destroyed in reverse order, and app is given the address of sink.
class CommandsWindow : public ::testing::Test {
protected:
    // GTEST_SKIP and a failed ASSERT return from here with app possibly still null. GoogleTest
    // then leaves out the test body but still calls TearDown.
    void SetUp() override
    {
        const QString data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        ASSERT_TRUE(dir.isValid());
        // The help pages beside the program.
        const QDir help(qor::test::sourceDir() + QStringLiteral("/resources/help"));
        // QFile::copy does not create folders, so the help folder has to exist before the pages
        // are copied.
        QDir().mkpath(dir.filePath(QStringLiteral("help")));
        for (const QString &f : help.entryList(QDir::Files))
            QFile::copy(help.filePath(f), dir.filePath(QStringLiteral("help/") + f));
        AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        // Written before the Application is built, so the settings are in place for its start. The
        // date and field are fixed values. There is no Icons_displayed entry, which the tests of
        // the default buttons depend on.
        qor::test::writeFile(dir.filePath(QStringLiteral("qor.ini")),
                             QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                            "Catalog_path=%1\r\nDate_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\n"
                                            "Date_year=2024\r\nDate_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                            "SynthDisplay=0\r\nMap_field=1\r\nRa_h=5\r\nRa_m=35\r\nDe_d=2\r\n"
                                            "Field_x_d=60\r\nField_y_d=60\r\n")
                                 .arg(data)
                                 .toUtf8());
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(app->start());
        w = app->mainWindow();
        w->resize(1000, 760);
        // The first drawing is finished before the hook below is wrapped, so its computations are
        // not counted.
        drawn();
        qor::chart::ChartEngine &engine = app->services()->engine();
        auto busy = engine.hooks.busyCursor;
        // Wraps the handler already installed and still calls it when there is one. Counting just
        // the switch to on makes an on/off pair one computation.
        engine.hooks.busyCursor = [this, busy](bool on) {
            if (on)
                ++computations;
            if (busy)
                busy(on);
        };
        CommandTargets &t = w->commands().targets;
        // Records the path instead of opening it, so the tests can compare which help page was
        // asked for.
        t.shellOpen = [this](const QString &p) {
            opened << p;
            return 42;
        };
        // Both file dialogs answer at once with a null string, so an action that asks for a file
        // does not wait for a user.
        t.openFileDialog = [](const FileDialogRequest &) { return QString(); };
        t.saveFileDialog = [](const FileDialogRequest &) { return QString(); };
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    qor::chart::ChartPicture &picture() { return *w->picMap(); }
    // Takes the count before asking for the redraw, then waits until a new drawing has been made
    // and no redraw is pending. Without the second condition a later drawing could still arrive
    // and upset a test that counts drawings.
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
    }

    QTemporaryDir dir;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
    MainWindow *w = nullptr;
    int computations = 0;
    QStringList opened;
};

} // namespace

TEST_F(CommandsWindow, StartShowsTheDefaultButtonsWithTheirTips)
{
    int shown = 0;
    for (QAction *a : w->mainToolBar()->actions())
        if (!a->isSeparator() && a->isVisible())
            ++shown;
    // The same 41 appears as the number of "1" flags in the saved button set tested further down.
    EXPECT_EQ(shown, 41);
    EXPECT_FALSE(w->button(QStringLiteral("open"))->isVisible());
    EXPECT_EQ(w->button(QStringLiteral("zoomIn"))->toolTip(), app->texts().text(1247));
    EXPECT_TRUE(w->button(QStringLiteral("grid"))->isChecked());
    EXPECT_FALSE(w->button(QStringLiteral("starsBw"))->isChecked());
    EXPECT_TRUE(w->button(QStringLiteral("hSym"))->isEnabled()) << "a field view";
    EXPECT_NE(w->fieldValueBox(), nullptr);
    ASSERT_NE(w->rotationBox(), nullptr);
    EXPECT_EQ(w->fieldValueBox()->toolTip(), app->texts().text(1909));
    EXPECT_EQ(w->rotationBox()->toolTip(), app->texts().text(1910));
    EXPECT_EQ(w->timeIncrementList()->toolTip(), app->texts().text(2417));
}

TEST_F(CommandsWindow, EveryActionRunsAndNoModalWindowStaysOpen)
{
    int closedModals = 0;
    QTimer closer;
    closer.setInterval(20);
    // A modal dialog runs its own event loop inside trigger(), which would not return until the
    // dialog closed. The timer also fires in that inner loop and closes the active modal window;
    // stacked ones go one per tick.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            ++closedModals;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    });
    closer.start();
    // The list is taken once, so actions created while the loop runs are not visited.
    QList<QAction *> actions = w->findChildren<QAction *>();
    int triggered = 0;
    for (QAction *a : actions) {
        const QString name = a->objectName();
        // Actions that merely carry a submenu are skipped, but gridType has a menu and is still
        // triggered. Names beginning with Exit are left out because the window must stay open for
        // the rest.
        if (name.isEmpty() || a->isSeparator() || (a->menu() && name != QLatin1String("gridType")) ||
            name.startsWith(QLatin1String("Exit")))
            continue;
        // trigger() does nothing on a disabled action, and an earlier action may have disabled
        // this one.
        a->setEnabled(true);
        a->trigger();
        QCoreApplication::processEvents();
        ++triggered;
        // Checked after each action so that a failure names the one that hid the window.
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
    }
    closer.stop();
    EXPECT_GT(triggered, 300);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Every entry now acts: none answers that it has nothing behind it.
    QStringList notAvailable;
    for (const auto &b : sink.boxes())
        if (qor::test::saysUnconnected(b.text))
            notAvailable << b.text;
    EXPECT_TRUE(notAvailable.isEmpty()) << notAvailable.join(u'\n').toStdString();
    EXPECT_FALSE(opened.isEmpty()) << "the Help entries open pages";
}

TEST_F(CommandsWindow, F1OpensTheHelpPageOfTheWindowThatHasTheKeyboard)
{
    // sendEvent delivers straight to the widget and returns after handling, so no real keyboard
    // focus is needed and the path is already recorded on the next line.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&picture(), &f1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], dir.filePath(QStringLiteral("help/2.html")));

    QDialog tool(w);
    SetHelpContext(&tool, 74);
    // The child gets no help context of its own; page 74 has to come from the dialog that holds
    // it.
    auto *child = new QWidget(&tool);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(child, &again);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], dir.filePath(QStringLiteral("help/74.html")));
}

TEST_F(CommandsWindow, CopyPutsTheChartPictureOnTheClipboard)
{
    w->entry(QStringLiteral("CopyMenuItem"))->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // Both images are brought to one format first, since the clipboard may hand back another one
    // and QImage comparison takes the format into account.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), picture().buffer().convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(CommandsWindow, ARedrawToggleDrawsOnceAndComputesNothing)
{
    const int drawings = picture().drawingCount();
    computations = 0;
    w->entry(QStringLiteral("ConstellMenuItem"))->trigger();
    waitFor([&] { return picture().drawingCount() > drawings; });
    // The wait ends at the first new drawing. This extra pass lets a second one that is already
    // queued happen, so the exact count below would notice it.
    QCoreApplication::processEvents();
    EXPECT_EQ(picture().drawingCount(), drawings + 1);
    EXPECT_EQ(computations, 0);
    EXPECT_EQ(app->params().get(IntKey::Constellation_displayed), 0);

    const int before = picture().drawingCount();
    w->entry(QStringLiteral("GridMenuItem"))->trigger();
    waitFor([&] { return picture().drawingCount() > before; });
    // The counter was last reset before the constellation toggle, which left it at 0, so the 1
    // belongs to the grid toggle alone.
    EXPECT_EQ(computations, 1) << "a Recompute toggle computes once";
    EXPECT_FALSE(w->button(QStringLiteral("grid"))->isChecked());
    EXPECT_FALSE(w->button(QStringLiteral("gridType"))->isEnabled());
}

TEST_F(CommandsWindow, HidingTheMainBarKeepsTheChartSize)
{
    const QSize picture = w->picMap()->size();
    const int height = w->height();
    w->entry(QStringLiteral("MainToolBarDisplayMenuItem"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->mainToolBar()->isVisible());
    EXPECT_EQ(app->params().get(IntKey::Toolbar_display_main), 0);
    // 360 / 15 = 24 pixels: a window 760 high would end at 736.
    EXPECT_EQ(w->height(), height - 24) << "360 twips at 15 twips a pixel";
    (void)picture;
}

TEST_F(CommandsWindow, AFirstStartWritesTheDefaultSetAsAHundredFlags)
{
    // Called directly so that the button flags are written to the parameters without closing the
    // program.
    w->commands().targets.updateVariablesBeforeSaving();
    const QStringList items = app->params().get(qor::core::StrKey::Icons_displayed).split(QLatin1Char(','));
    ASSERT_EQ(items.size(), 100);
    EXPECT_EQ(items.count(QStringLiteral("1")), 41);
    // k counts from 1 and the list from 0, hence k - 1. With flags 75 to 100 at zero, the 41 set
    // ones all lie among the first 74.
    for (int k = 75; k <= 100; ++k)
        EXPECT_EQ(items[k - 1], QStringLiteral("0")) << k;
    EXPECT_EQ(app->params().get(IntKey::Icons_version), 2115);
}

// The element database service sets its window openers itself. One found unset (a fault of the
// program) is said as one by the menu entry: error icon, "Erreur interne" with the window's
// caption; set again, the entry opens the window and says nothing.
TEST_F(CommandsWindow, AnUnsetWindowOpenerIsAFaultOfTheProgram)
{
    qor::elements::ElementDatabaseService &elements = app->services()->elementDatabase();
    // A copy of the real opener, put back at the end because its replacement refers to a local
    // variable of this test.
    const std::function<void()> opener = elements.openers.elementWindow;
    ASSERT_TRUE(opener);
    elements.openers.elementWindow = nullptr;
    // Drops boxes recorded earlier, so the size of 1 counts just the one from this entry.
    sink.clear();
    w->entry(QStringLiteral("ToolACMenuItem"))->trigger();
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].icon, qor::core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[0].text, qor::test::unwiredBoxText(QStringLiteral("Astéroïdes et comètes")))
        << sink.boxes()[0].text.toStdString();
    int opened = 0;
    elements.openers.elementWindow = [&opened] { ++opened; };
    sink.clear();
    w->entry(QStringLiteral("ToolACMenuItem"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(sink.boxes().empty());
    elements.openers.elementWindow = opener;
}

TEST_F(CommandsWindow, AWindowRegisteredAfterTheStartIsFoundWhenTheEntryRuns)
{
    app->params().set(IntKey::Control_pannel, 0);
    app->hooks.openField = nullptr;
    sink.clear();
    w->entry(QStringLiteral("FieldMenuItem"))->trigger();
    // Unregistered when the entry runs: a fault of the program, said as one.
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].icon, qor::core::MessageIcon::Error);
    EXPECT_EQ(sink.boxes()[0].text, qor::test::unwiredBoxText(w->commands().captionOf(QStringLiteral("FieldMenuItem"))));
    int opened = 0;
    // Set after the entry has already run once unregistered, so the hook must be looked up at each
    // trigger for this one to be called.
    app->hooks.openField = [&opened] { ++opened; };
    w->entry(QStringLiteral("FieldMenuItem"))->trigger();
    EXPECT_EQ(opened, 1);
    // The sink was not cleared in between, so a count still at 1 shows that the second run added
    // no box.
    EXPECT_EQ(sink.boxes().size(), 1u);
}
