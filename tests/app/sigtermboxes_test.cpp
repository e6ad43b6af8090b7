// SIGTERM, as the system sends it at a shut-down, ends the program whatever waits for the user:
// the welcome window of a new user's first start, a box of the start-up before the main window
// is shown (the catalogue folder not found), a box or a dialog of the running program. The
// program ends within a bound, with its settings written; with an unsaved edit the question of
// the exit is shown first. No program runs on without a window.
//
// The program runs in a child process (this test program under a filter, which runs the start-up
// and the event loop as the program's main does, on Qt's own boxes), on the offscreen platform
// and on an X server with the openbox window manager. The child says on its standard output
// when the case's window waits for the user; the test then sends the real signal.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "elements/acrepository.h"
#include "elements/wiring/elementdatabase.h"
#include "core/messages.h"
#include "support/childsteps.h"
#include "support/clickable.h"
#include "support/desktopdisplay.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace qor;

namespace {

constexpr const char *kCaseVariable = "QOR_SIGTERM_CASE";
constexpr const char *kFolderVariable = "QOR_SIGTERM_FOLDER";

struct Case {
    const char *name;
    // More lines of the settings file.
    const char *settings;
    // The window that waits when the signal comes.
    const char *waiting;
    // The question of the exit that is answered No (none: nothing is asked).
    bool asks = false;
};

const Case kCases[] = {
    {"WelcomeOfANewUser", "", "fmWelcome"},
    {"StartUpBox", "Display_welcome_window=0\r\nCatalog_path=/nonexistent/qor-catalogues\r\n", "QMessageBox"},
    // The box of settings from an older version, shown once the file was read.
    {"StartUpBoxAfterTheSettings", "Display_welcome_window=0\r\nVersion_product=2000\r\n", "QMessageBox"},
    {"BoxOfTheRunningProgram", "Display_welcome_window=0\r\n", "QMessageBox"},
    {"DialogOfTheRunningProgram", "Display_welcome_window=0\r\n", "fmAbout"},
    {"BoxWithAnUnsavedEdit", "Display_welcome_window=0\r\n", "QMessageBox", true},
};

const Case *caseNamed(const QString &name)
{
    for (const Case &c : kCases)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

bool isWaiting(const Case &c, QWidget *modal)
{
    if (!modal || !modal->isVisible())
        return false;
    const QLatin1String waiting(c.waiting);
    return waiting == QLatin1String("QMessageBox") ? qobject_cast<QMessageBox *>(modal) != nullptr
                                                   : modal->objectName() == waiting;
}

void say(const QString &line) { test::SayStep(line); }

} // namespace

// The child: the program as its main runs it, the case's window opened, the lines the parent
// reads on standard output.
TEST(SigtermChild, RunsTheProgram)
{
    const Case *c = caseNamed(qEnvironmentVariable(kCaseVariable));
    if (!c)
        GTEST_SKIP() << "runs only as the child of SigtermEndsTheProgram";
    app::AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = qEnvironmentVariable(kFolderVariable);
    app::Application qor({QStringLiteral("qor")}, nullptr, env);
    qor.onUnload = [] { QCoreApplication::quit(); };
    bool ready = false, opened = false, answered = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The running program's own loop, no window waiting: the case's window opens.
        const bool running = QThread::currentThread()->loopLevel() == 1 && !modal && qor.mainWindow()
                             && qor.mainWindow()->isVisible() && !qor.exiting();
        const QString name = QLatin1String(c->name);
        if (!opened && running && name != QLatin1String("WelcomeOfANewUser") && name != QLatin1String("StartUpBox")) {
            opened = true;
            QTimer::singleShot(0, [&qor, name] {
                if (name == QLatin1String("DialogOfTheRunningProgram")) {
                    qor.showAbout();
                    return;
                }
                if (name == QLatin1String("BoxWithAnUnsavedEdit"))
                    qor.services()->elementDatabase().repository().HasChanged = true;
                qor.messages().MsgInfoRes(5457);
            });
        }
        if (!ready && isWaiting(*c, modal)) {
            ready = true;
            say(QStringLiteral("READY ") + modal->objectName());
            return;
        }
        // The exit's question: answered No, as a user who does not keep the edit.
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (ready && c->asks && !answered && box && test::Clickable(box->button(QMessageBox::No))) {
            answered = true;
            say(QStringLiteral("QUESTION ") + box->text().simplified());
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        }
    });
    watch.start(20);
    const int code = qor.run();
    say(QStringLiteral("ENDED %1").arg(code));
}

namespace {

enum class Platform { Offscreen, Openbox };

class SigtermEndsTheProgram : public ::testing::TestWithParam<std::tuple<Platform, Case>> {};

} // namespace

TEST_P(SigtermEndsTheProgram, WhateverWaitsForTheUser)
{
    const auto &[platform, c] = GetParam();
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (platform == Platform::Openbox) {
        test::DesktopDisplay &desktop = test::DesktopDisplay::instance();
        if (desktop.display.isEmpty() && desktop.unavailable == QStringLiteral("the desktop was not started"))
            desktop.start();
        if (!desktop.unavailable.isEmpty())
            GTEST_SKIP() << desktop.unavailable.toStdString();
        env.insert(QStringLiteral("DISPLAY"), desktop.display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("qor.ini"));
    // A new user's settings: the data folder and a socket of its own, nothing else.
    QString settings = QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=0\r\n").arg(test::dataDir());
    test::writeFile(ini, (settings + QLatin1String(c.settings)).toUtf8());
    const QByteArray before = test::readFile(ini);
    env.insert(QLatin1String(kCaseVariable), QLatin1String(c.name));
    env.insert(QLatin1String(kFolderVariable), dir.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SigtermChild.RunsTheProgram")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString output;
    const auto readUntil = [&](const QString &line, int ms) { return test::ReadStepsUntil(child, output, line, ms); };
    // A bound for a start-up on a loaded machine, not a measure of its speed.
    ASSERT_TRUE(readUntil(QStringLiteral("READY"), 120000))
        << "the case's window never waited:\n" << output.toStdString() << "\nstandard error:\n"
        << child.readAllStandardError().right(2000).toStdString();
    ::kill(pid_t(child.processId()), SIGTERM);
    QElapsedTimer sent;
    sent.start();
    // A bound for a loaded machine, where the settings' durable write may wait on the disk,
    // not a measure of the exit's speed (it takes under a second); past it the program lives on.
    const bool ended = child.waitForFinished(60000);
    const std::string after = " (" + std::to_string(sent.elapsed()) + " ms after SIGTERM)";
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    output += QString::fromUtf8(child.readAllStandardOutput());
    const std::string said =
        output.toStdString() + "\nstandard error:\n" + child.readAllStandardError().right(2000).toStdString();
    EXPECT_TRUE(ended) << "the program still runs after SIGTERM:\n" << said;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by the signal itself, nothing written" << after << "\n" << said;
    EXPECT_TRUE(output.contains(QStringLiteral("ENDED 0"))) << after << "\n" << said;
    EXPECT_EQ(output.contains(QStringLiteral("QUESTION ")), c.asks) << after << "\n" << said;
    const QByteArray written = test::readFile(ini);
    EXPECT_NE(written, before) << "the settings were not written";
    EXPECT_TRUE(written.contains("Version_product=")) << written.left(300).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWait, SigtermEndsTheProgram,
    ::testing::Combine(::testing::Values(Platform::Offscreen, Platform::Openbox), ::testing::ValuesIn(kCases)),
    [](const ::testing::TestParamInfo<std::tuple<Platform, Case>> &i) {
        return std::string(std::get<0>(i.param) == Platform::Offscreen ? "Offscreen" : "Openbox") + "_"
               + std::get<1>(i.param).name;
    });

// SIGTERM before the settings file was read (the start-up's first window lets the events run):
// the program ends without writing the defaults over the user's settings.
TEST(SigtermBeforeTheSettings, EndsWithoutWritingOverThem)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("qor.ini"));
    const QByteArray settings = QStringLiteral("[qor]\r\nCatalog_path=%1\r\nCommand_socket_port=0\r\n"
                                               "Display_welcome_window=0\r\nLatitude_d=12\r\n")
                                    .arg(test::dataDir())
                                    .toUtf8();
    test::writeFile(ini, settings);
    core::RecordingMessageSink sink;
    app::AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    app::Application qor({QStringLiteral("qor")}, &sink, env);
    bool quit = false;
    qor.onUnload = [&quit] { quit = true; };
    qor.hooks.trace = [](const char *step) {
        if (QLatin1String(step) == QLatin1String("LoadingWindow"))
            std::raise(SIGTERM);
    };
    EXPECT_FALSE(qor.start());
    EXPECT_TRUE(quit) << "the program's exit did not run";
    EXPECT_EQ(test::readFile(ini), settings) << "the settings were written over";
}
