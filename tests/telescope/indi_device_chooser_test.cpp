// The INDI device chooser and the INDI options' opener offscreen against a real indiserver
// with the telescope and focuser simulators: the devices listed per interface, a click and OK
// storing "host:port/device" (also reached through the telescope options' button), a silent
// server, a refused port and a killed server reported without freezing the window thread.
#include "telescope/windows/indidevicechooser.h"
#include "telescope/windows/indioptionsopener.h"
#include "telescope/windows/indioptionswindow.h"
#include "telescope/windows/telescopeoptions.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/waitfor.h"
#include "support/fixedsettings.h"
#include "support/indiserverprocess.h"
#include "support/refusingport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;
using core::StrKey;

namespace {

using qor::test::waitFor;

// A box that says `text` of the server `server` ("host:port") and what happened (`what`,
// none: nothing more), its lines as the box shows them.
void expectServerBox(const core::RecordingMessageSink::Box &box, const core::UiTexts &texts, int text,
                     const QString &server, const QString &what = {})
{
    const QStringList lines = box.text.split(core::kCrLf);
    ASSERT_GE(lines.size(), 2) << box.text.toStdString();
    EXPECT_EQ(lines[0], texts.text(text)) << box.text.toStdString();
    EXPECT_EQ(lines.back() == what ? lines[lines.size() - 2] : lines.back(), texts.text(9651) + u' ' + server)
        << box.text.toStdString();
    if (!what.isEmpty()) {
        EXPECT_EQ(lines.back(), what) << box.text.toStdString();
    }
}

QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The longest gap between the ticks of a 5 ms timer on the window thread.
class LagMeter {
public:
    LagMeter()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
        m_timer.start(5);
    }
    qint64 worst() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    QString server(int port) const { return QStringLiteral("127.0.0.1:%1").arg(port); }
};

void clickRow(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const QRect r = list->visualItemRect(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

class IndiChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.installed)
            GTEST_SKIP() << "indiserver not installed";
        ASSERT_TRUE(server.running) << "indiserver did not start";
    }
    test::IndiServerProcess server;
    Rig r;
};

TEST_F(IndiChooser, ListsTheDevicesOfEachInterfaceAndStoresTheChoice)
{
    struct Row {
        const char *name;
        IndiDeviceChooser::Kind kind;
        StrKey key;
        const char *device;
    } table[] = {{"mount", IndiDeviceChooser::Kind::Mount, StrKey::Ascom_scope_driver_id, "Telescope Simulator"},
                 {"focuser", IndiDeviceChooser::Kind::Focuser, StrKey::Ascom_focuser_driver_id, "Focuser Simulator"}};
    // The server of the mount's setting is the one asked, for the focuser too.
    r.params.set(StrKey::Ascom_scope_driver_id, r.server(server.port) + QStringLiteral("/Old"));
    for (const Row &row : table) {
        IndiDeviceChooser chooser(r.params, r.messages, r.texts, row.kind);
        EXPECT_EQ(chooser.serverBox()->text(), r.server(server.port)) << row.name;
        LagMeter lag;
        chooser.show();
        ASSERT_TRUE(waitFor([&] { return chooser.list()->count() > 0; }, 10000)) << row.name;
        // A moment more: every device has described itself by then.
        QTest::qWait(300);
        EXPECT_EQ(rows(chooser.list()), QStringList{QLatin1String(row.device)}) << row.name;
        // A picture for a look by eye, when asked for.
        const QString shots = qEnvironmentVariable("QOR_INDI_CHOOSER_SHOTS");
        if (!shots.isEmpty())
            chooser.grab().save(QStringLiteral("%1/indi-chooser-%2.png").arg(shots, QLatin1String(row.name)));
        QPushButton *ok = chooser.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        clickRow(chooser.list(), QLatin1String(row.device));
        ASSERT_TRUE(ok->isEnabled()) << row.name;
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(chooser.result(), QDialog::Accepted) << row.name;
        EXPECT_EQ(r.params.get(row.key), r.server(server.port) + QLatin1Char('/') + QLatin1String(row.device))
            << row.name;
        EXPECT_TRUE(r.sink.boxes().empty()) << row.name;
        std::printf("%s chooser: worst window-thread timer gap %lld ms\n", row.name,
                    static_cast<long long>(lag.worst()));
        EXPECT_LT(lag.worst(), 500) << row.name;
    }
    // Cancel leaves the setting alone.
    const QString before = r.params.get(StrKey::Ascom_scope_driver_id);
    IndiDeviceChooser chooser(r.params, r.messages, r.texts, IndiDeviceChooser::Kind::Mount);
    chooser.show();
    ASSERT_TRUE(waitFor([&] { return chooser.list()->count() > 0; }, 10000));
    // The stored device is selected on arrival.
    ASSERT_NE(chooser.list()->currentItem(), nullptr);
    EXPECT_EQ(chooser.list()->currentItem()->text(), QStringLiteral("Telescope Simulator"));
    QTest::mouseClick(chooser.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
    EXPECT_EQ(r.params.get(StrKey::Ascom_scope_driver_id), before);
}

TEST_F(IndiChooser, KilledServerIsReportedWithoutFreezing)
{
    r.params.set(StrKey::Ascom_scope_driver_id, r.server(server.port) + QStringLiteral("/x"));
    IndiDeviceChooser chooser(r.params, r.messages, r.texts, IndiDeviceChooser::Kind::Mount);
    chooser.show();
    ASSERT_TRUE(waitFor([&] { return chooser.list()->count() > 0; }, 10000));
    LagMeter lag;
    server.stop();
    ASSERT_TRUE(waitFor([&] { return !r.sink.boxes().empty(); }, 10000));
    expectServerBox(r.sink.boxes()[0], r.texts, 9655, r.server(server.port));
    EXPECT_EQ(chooser.list()->count(), 0);
    EXPECT_FALSE(chooser.findChild<QPushButton *>(QStringLiteral("cmdOK"))->isEnabled());
    EXPECT_EQ(chooser.status()->text(), r.texts.text(9655));
    std::printf("killed server: worst window-thread timer gap %lld ms\n", static_cast<long long>(lag.worst()));
    EXPECT_LT(lag.worst(), 500);
    // Asking again: the port now refuses.
    r.sink.clear();
    QTest::mouseClick(chooser.findChild<QPushButton *>(QStringLiteral("cmdUpdate")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !r.sink.boxes().empty(); }, 5000));
    // The refused port: the box says so of that server.
    expectServerBox(r.sink.boxes()[0], r.texts, 5775, r.server(server.port), r.texts.text(9656));
    EXPECT_EQ(r.sink.boxes()[0].icon, core::MessageIcon::Error);
}

TEST_F(IndiChooser, ReachedThroughTheTelescopeOptionsButton)
{
    r.params.set(StrKey::Ascom_focuser_driver_id, r.server(server.port) + QStringLiteral("/x"));
    TelescopeOptionsHooks mh;
    mh.connected = [] { return false; };
    mh.indiAvailable = [](QObject *context, std::function<void(bool)> answer) {
        QMetaObject::invokeMethod(context, [answer] { answer(true); }, Qt::QueuedConnection);
    };
    TelescopeOptionsDialogHooks dh;
    dh.chooseFocuser = [&] {
        IndiDeviceChooser c(r.params, r.messages, r.texts, IndiDeviceChooser::Kind::Focuser);
        c.exec();
    };
    TelescopeOptionsDialog options(r.params, r.messages, r.texts, mh, dh, QStringList{});
    options.openOn(0);
    options.findChild<QRadioButton *>(QStringLiteral("optTelescopeInterface1"))->click();
    // The chooser opens once the server has answered, and is modal: the user's clicks come
    // from a timer that runs inside its own loop.
    bool picked = false;
    QElapsedTimer since;
    since.start();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *c = qobject_cast<IndiDeviceChooser *>(QApplication::activeModalWidget());
        if (!c)
            return;
        if (c->list()->count() == 0) {
            if (since.elapsed() > 15000)
                c->reject();
            return;
        }
        user.stop();
        clickRow(c->list(), QStringLiteral("Focuser Simulator"));
        QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        picked = true;
    });
    user.start(20);
    QTest::mouseClick(options.findChild<QPushButton *>(QStringLiteral("cmdASCOMFocuserDriver")), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return picked; }, 20000));
    EXPECT_EQ(r.params.get(StrKey::Ascom_focuser_driver_id), r.server(server.port) + QStringLiteral("/Focuser Simulator"));
}

TEST(IndiChooserPeers, SilentServerMeetsTheDeadline)
{
    Rig r;
    // Accepts connections and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> kept;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            kept << s;
    });
    r.params.set(StrKey::Ascom_scope_driver_id, QStringLiteral("127.0.0.1:%1/x").arg(silent.serverPort()));
    IndiDeviceChooser chooser(r.params, r.messages, r.texts, IndiDeviceChooser::Kind::Mount);
    chooser.setDeadlineMs(400);
    LagMeter lag;
    QElapsedTimer t;
    t.start();
    chooser.show();
    EXPECT_EQ(chooser.status()->text(), r.texts.text(9654));
    ASSERT_TRUE(waitFor([&] { return !r.sink.boxes().empty(); }, 5000));
    const qint64 took = t.elapsed();
    EXPECT_GE(took, 300); // a coarse timer may fire 5 % early
    EXPECT_LT(took, 3000);
    // A server that took the connection and said nothing.
    expectServerBox(r.sink.boxes()[0], r.texts, 5775, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()),
                    r.texts.text(9659).arg(1));
    EXPECT_FALSE(chooser.searching());
    EXPECT_LT(lag.worst(), 500);
    std::printf("silent server reported after %lld ms; worst timer gap %lld ms\n", static_cast<long long>(took),
                static_cast<long long>(lag.worst()));
}

TEST(IndiChooserPeers, ServerTextWithoutPortUsesTheIndiPort)
{
    core::ParamStore params{test::fixedSettingsEnvironment()};
    EXPECT_EQ(IndiDeviceChooser::InitialServer(params, IndiDeviceChooser::Kind::Focuser), QStringLiteral("localhost:7624"));
    params.set(StrKey::Ascom_scope_driver_id, QStringLiteral("scope.local/Mount"));
    EXPECT_EQ(IndiDeviceChooser::InitialServer(params, IndiDeviceChooser::Kind::Focuser),
              QStringLiteral("scope.local:7624"));
    params.set(StrKey::Ascom_focuser_driver_id, QStringLiteral("10.0.0.2:7000/Focuser"));
    EXPECT_EQ(IndiDeviceChooser::InitialServer(params, IndiDeviceChooser::Kind::Focuser), QStringLiteral("10.0.0.2:7000"));
}

// The options' opener: the questions, then the window with what the device offers.
TEST_F(IndiChooser, OptionsOpenerConnectsItsOwnClient)
{
    r.params.set(StrKey::Ascom_scope_driver_id, r.server(server.port) + QStringLiteral("/Telescope Simulator"));
    r.params.set(IntKey::Telescope_type, 1);
    bool sessionConnected = true;
    int disconnects = 0;
    std::optional<IndiMountDescription> shown;
    IndiOptionsOpener::Hooks h;
    h.connected = [&] { return sessionConnected; };
    h.disconnect = [&] {
        ++disconnects;
        sessionConnected = false;
    };
    h.showOptions = [&](const IndiMountDescription &d) { shown = d; };
    IndiOptionsOpener opener(r.params, r.messages, r.texts, h);

    // "No" to ending the connection: nothing happens.
    r.sink.presetAnswer(core::No);
    opener.open();
    EXPECT_FALSE(opener.running());
    EXPECT_EQ(disconnects, 0);
    // "Yes" then "No" to INDI as the interface: disconnected, type kept.
    r.sink.presetAnswer(core::Yes);
    r.sink.presetAnswer(core::No);
    opener.open();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(r.params.get(IntKey::Telescope_type), 1);
    EXPECT_FALSE(opener.running());
    // "Yes": INDI becomes the interface and the window shows the simulator's offer.
    r.sink.clear();
    r.sink.presetAnswer(core::Yes);
    LagMeter lag;
    opener.open();
    EXPECT_EQ(r.params.get(IntKey::Telescope_type), 2);
    ASSERT_TRUE(waitFor([&] { return shown.has_value(); }, 20000));
    EXPECT_GE(shown->slewRates.size(), 2);
    EXPECT_TRUE(shown->hasDateCoordinates);
    EXPECT_EQ(EquatorialSystemText(*shown), 5777);
    EXPECT_FALSE(opener.running());
    EXPECT_LT(lag.worst(), 500);
    ASSERT_EQ(r.sink.boxes().size(), 1u); // the question only
}

TEST(IndiOptionsOpenerPeers, NoDeviceOrNoServer)
{
    Rig r;
    std::optional<IndiMountDescription> shown;
    IndiOptionsOpener::Hooks h;
    h.showOptions = [&](const IndiMountDescription &d) { shown = d; };
    IndiOptionsOpener opener(r.params, r.messages, r.texts, h);
    r.params.set(IntKey::Telescope_type, 2);
    opener.open();
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_EQ(r.sink.boxes()[0].text, r.texts.text(5744));
    EXPECT_FALSE(shown);
    // A device on a port where nothing listens: one box, 5731 with the server and the refusal,
    // and the window opens all the same.
    r.sink.clear();
    const test::RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    const int port = refusing.port;
    r.params.set(StrKey::Ascom_scope_driver_id, QStringLiteral("127.0.0.1:%1/Telescope Simulator").arg(port));
    opener.open();
    ASSERT_TRUE(waitFor([&] { return shown.has_value(); }, 5000));
    EXPECT_TRUE(shown->slewRates.isEmpty());
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    expectServerBox(r.sink.boxes()[0], r.texts, 5731, QStringLiteral("127.0.0.1:%1").arg(port), r.texts.text(9656));
}

} // namespace
