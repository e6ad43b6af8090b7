// Boxes raised while a socket request is served: they reach standard error and questions
// take their default answer, never a person; afterwards boxes take their normal road again.
#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messagequeue.h"
#include "app/wiring.h"
#include "automation/wiring/automationservice.h"
#include "support/socketrequest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <future>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;
using qor::core::MessageIcon;

TEST(HeadlessMessages, TheQueueDivertsEveryBoxWhileAsked)
{
    qor::core::RecordingMessageSink screen;
    qor::core::RecordingMessageSink served;
    qor::core::MessageQueue queue(screen);
    queue.setDivert(&served);
    queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("during"));
    EXPECT_EQ(queue.ask(MessageIcon::Question, QStringLiteral("Qor"), QStringLiteral("?"),
                        qor::core::Yes | qor::core::No, qor::core::Yes),
              qor::core::Yes);
    {
        qor::core::MessageQueue::Hold hold(&queue); // a hold does not keep a served box waiting either
        queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("held"));
    }
    queue.setDivert(nullptr);
    queue.show(MessageIcon::Error, QStringLiteral("Qor"), QStringLiteral("after"));
    ASSERT_EQ(served.boxes().size(), 3u);
    ASSERT_EQ(screen.boxes().size(), 1u);
    EXPECT_EQ(screen.boxes()[0].text, QStringLiteral("after"));
    EXPECT_EQ(queue.pendingCount(), 0);
}

// The program's start-up with the socket, the command line's /ow and Ctrl+Shift+D.

namespace {

class AutomationStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.programFolder = dir.path();
        env.workFolder = dir.path();
        env.documentsFolder = dir.path();
        env.interactive = false;
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCommand_socket_port=%1\r\n"
                                 "Ra_h=1\r\nRa_m=0\r\nRa_s=0\r\n")
                      .arg(port)
                      .toUtf8());
    }
    std::unique_ptr<Application> makeApp()
    {
        auto app = std::make_unique<Application>(QStringList{QStringLiteral("qor")} + arguments, &sink, env);
        app->hooks.trace = [this](const char *s) { steps << QString::fromLatin1(s); };
        // No catalogue folder in these runs: the chart computation stays out of them.
        app->hooks.checkDataFolder = [] {};
        app->hooks.loadLocations = [] {};
        app->hooks.computeChart = [](std::int16_t, std::int16_t) {};
        app->hooks.initSolarSystem = [] {};
        app->hooks.refreshChart = [](std::int16_t, std::int16_t) {};
        app->hooks.loadExtendedObjects = [] {};
        app->hooks.loadExtendedObjectNames = [] {};
        return app;
    }

    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    QStringList steps;
    QStringList arguments;
    std::uint16_t port = 0;
};

TEST_F(AutomationStart, TheSocketOpensLastAndARepeatedStartKeepsIt)
{
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), QStringLiteral("OpenCommandSocket"));
    EXPECT_GT(steps.indexOf(QStringLiteral("OpenCommandSocket")), steps.indexOf(QStringLiteral("ProcessStartArguments")));
    qor::automation::CommandServer *server = app->wiring()->automation().server();
    ASSERT_TRUE(server->isListening());
    EXPECT_EQ(server->port(), port);
    ASSERT_TRUE(app->start());
    EXPECT_TRUE(server->isListening());
    app->mainWindow()->hide();
}

TEST_F(AutomationStart, TheCommandLinesOwAndCtrlShiftD)
{
    arguments = {QStringLiteral("/ow"), QStringLiteral("ra=9,5;de=3;fieldX=1;fieldY=1;starName=SAO 1;")};
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    qor::core::ParamStore &p = app->params();
    EXPECT_EQ(p.get(IntKey::Ra_h), 9);
    EXPECT_EQ(p.get(IntKey::Ra_m), 30);
    EXPECT_EQ(p.get(IntKey::De_d), 3);
    QAction *testEvent = nullptr;
    for (QAction *a : app->mainWindow()->actions())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D))
            testEvent = a;
    ASSERT_NE(testEvent, nullptr);
    testEvent->trigger();
    EXPECT_EQ(p.get(IntKey::Ra_h), 9);
    EXPECT_EQ(p.get(IntKey::Ra_m), 20);
    EXPECT_EQ(p.get(IntKey::Latitude_d), 48);
    EXPECT_EQ(p.get(IntKey::Latitude_m), 50);
    EXPECT_EQ(p.get(IntKey::Date_year), 2020);
    EXPECT_EQ(p.get(IntKey::Prepoint_set), 1);
    app->mainWindow()->hide();
}

} // namespace

TEST_F(AutomationStart, AZeroPortSwitchesTheSocketOffAndAWrongOneIsRefusedWithAMessage)
{
    struct Row {
        const char *value;
        bool message;
        const char *said; // the value as the message shows it
    };
    const Row rows[] = {{"0", false, ""}, {"-1", true, "-1"}, {"70000", true, "70000"}, {"abc", true, "-1"}};
    for (const Row &row : rows) {
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCommand_socket_port=")
                  + row.value + "\r\n");
        ini.close();
        sink.clear();
        auto app = makeApp();
        ASSERT_TRUE(app->start()) << row.value;
        qor::automation::CommandServer *server = app->wiring()->automation().server();
        EXPECT_FALSE(server->isListening()) << row.value;
        EXPECT_NE(server->port(), 5876) << row.value << ": the default port stands in for it";
        QStringList said;
        for (const auto &b : sink.boxes())
            if (b.text.startsWith(app->texts().text(9300)))
                said << b.text;
        if (row.message) {
            ASSERT_EQ(said.size(), 1) << row.value;
            EXPECT_TRUE(said[0].endsWith(QString::fromLatin1(row.said))) << said[0].toStdString();
        } else {
            EXPECT_TRUE(said.isEmpty()) << row.value;
        }
        // A configuration reload runs the start-up again: said once per run.
        ASSERT_TRUE(app->start());
        int again = 0;
        for (const auto &b : sink.boxes())
            again += b.text.startsWith(app->texts().text(9300)) ? 1 : 0;
        EXPECT_EQ(again, row.message ? 1 : 0) << row.value;
        app->mainWindow()->hide();
    }
}

namespace {

// The boxes of the real program as a person sees them: a question runs its own event loop
// (the socket and the timers go on meanwhile) while `whileOpen` plays the other program's
// part, then gets the answer given.
class ModalSink : public qor::core::MessageSink {
public:
    std::function<void()> whileOpen;
    qor::core::MessageButton answer = qor::core::Cancel;
    QStringList questions;
    void show(MessageIcon, const QString &, const QString &) override {}
    qor::core::MessageButton ask(MessageIcon, const QString &, const QString &text, int,
                                 qor::core::MessageButton) override
    {
        questions << text;
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

QByteArray request(std::uint16_t port, const QByteArray &text)
{
    return qor::test::SocketRequest(port, text);
}

} // namespace

TEST_F(AutomationStart, WhileTheFailedSaveQuestionIsOpenTheSocketIsBusyAndQuitWaitsForTheAnswer)
{
    ModalSink modal;
    auto app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &modal, env);
    app->hooks.checkDataFolder = [] {};
    app->hooks.loadLocations = [] {};
    app->hooks.computeChart = [](std::int16_t, std::int16_t) {};
    app->hooks.initSolarSystem = [] {};
    app->hooks.refreshChart = [](std::int16_t, std::int16_t) {};
    app->hooks.loadExtendedObjects = [] {};
    app->hooks.loadExtendedObjectNames = [] {};
    bool unloaded = false;
    app->onUnload = [&unloaded] { unloaded = true; };
    ASSERT_TRUE(app->start());
    // The settings cannot be written: the work folder's qor.ini is a folder now.
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("qor.ini"));
    ASSERT_TRUE(QFile::remove(ini));
    ASSERT_TRUE(QDir().mkpath(QDir(ini).filePath(QStringLiteral("x"))));

    QByteArrayList whileOpen;
    bool closedDuringQuestion = false;
    modal.whileOpen = [&] {
        // Another program sends a second quit, and a get, while the question waits.
        auto client = std::async(std::launch::async, [this] {
            return QByteArrayList{request(port, "quit;"), request(port, "getra;")};
        });
        while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        whileOpen = client.get();
        closedDuringQuestion = unloaded;
    };
    auto first = std::async(std::launch::async, [this] { return request(port, "quit;"); });
    while (first.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready || modal.questions.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(first.get(), QByteArray("OK\r\n"));
    QElapsedTimer t;
    t.start();
    while (!unloaded && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(modal.questions.size(), 1) << "asked once; the answer (Cancel) ends the program";
    EXPECT_TRUE(modal.questions[0].startsWith(app->texts().text(9531)));
    EXPECT_EQ(whileOpen, (QByteArrayList{qor::automation::kBusyReply, qor::automation::kBusyReply}));
    EXPECT_FALSE(closedDuringQuestion) << "the second quit ended the program behind the question";
    EXPECT_TRUE(unloaded);
}
