// The IP power-switch client against a loopback HTTP switch (tests/support/power_switch_sim.py)
// speaking both dialects: outlets read and shown per role, outlets written, bad pages, the
// challenge login's MD5 digest, and user names and passwords percent-encoded in the requests.
#include "observatory/link/controllerlink.h"

#include "core/http.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "recordingview.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

namespace {

// Members are destroyed in reverse order, so the process goes before the temporary folder that
// holds its request log.
struct Switch {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    Switch(int, const QStringList &args)
    {
        process.start(QStringLiteral("python3"), QStringList{test::sourceDir() + QStringLiteral("/tests/support/power_switch_sim.py"),
                                                             QStringLiteral("--log"), log()} + args);
        // The simulator prints its port as the first line of its output. If Python does not start,
        // no line comes in time or the line is no number, port stays 0, which open() takes as
        // failure.
        if (process.waitForStarted(10000) && QTest::qWaitFor([this] { return process.canReadLine(); }, 90000))
            port = process.readLine().trimmed().toInt();
    }
    ~Switch()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QString log() const { return dir.filePath(QStringLiteral("requests.log")); }
    // The log is read again at each call, so the list grows with the requests made so far.
    // Skipping empty parts drops the piece after the last line feed; an empty list then means that
    // nothing was requested.
    QStringList requests() const { return QString::fromUtf8(test::readFile(log())).split(u'\n', Qt::SkipEmptyParts); }
};

class PowerSwitch : public ::testing::Test {
protected:
    // May be called several times in one test: each call replaces the switch and the link, while
    // params and view keep what earlier calls left in them. Outlet settings made before open()
    // therefore still hold after it.
    void open(int type, const QStringList &args, const QString &user = QStringLiteral("admin"),
              const QString &password = QStringLiteral("pw"))
    {
        sw = std::make_unique<Switch>(type, args);
        ASSERT_NE(sw->port, 0);
        params.set(IntKey::Tarv_ipps_type, std::int16_t(type));
        params.set(IntKey::Tarv_local_network, 1);
        params.set(LngKey::Tarv_ipps_port, sw->port);
        params.set(IntKey::Tarv_ipps_time_out, 10);
        LinkServices s;
        s.httpGet = [this](const QString &url, int timeout) { return rest.RestGet(2, url, timeout); };
        // User and password are captured by value, since the default arguments are temporaries
        // that end with this call while the link keeps the callbacks.
        s.ippsUser = [user] { return user; };
        s.ippsPassword = [password] { return password; };
        link = std::make_unique<ControllerLink>(params, texts, view, s);
    }
    std::array<std::int16_t, 4> roles() const { return link->state().IppsRoleState; }

    core::ParamStore params;
    core::UiTexts texts;
    core::RestClient rest;
    test::RecordingConsoleView view;
    std::unique_ptr<Switch> sw;
    // Declared last so that it is destroyed first, before the settings, texts, view and HTTP
    // client it was built on.
    std::unique_ptr<ControllerLink> link;
};

} // namespace

TEST_F(PowerSwitch, BothDialectsReadAndWrite)
{
    for (int type : {0, 1}) {
        open(type, {QStringLiteral("--outlets"), QStringLiteral("1010")});
        link->ReadIppsOutlets();
        EXPECT_EQ(roles(), (std::array<std::int16_t, 4>{1, 0, 1, 0})) << "type " << type;
        EXPECT_EQ(link->state().lamps[5], LampDarkGreen);
        EXPECT_EQ(link->state().cell(QStringLiteral("lblInfoIPPS")).caption, QStringLiteral("OK"));
        EXPECT_EQ(link->state().cell(QStringLiteral("lblInfoVideo")).caption, QStringLiteral("Sous tension"));
        EXPECT_EQ(link->state().cell(QStringLiteral("lblInfoRoof")).caption, QStringLiteral("Non alimenté"));
        EXPECT_EQ(link->state().lamps[1], LampRed);
        EXPECT_EQ(link->state().cell(QStringLiteral("shpIPPSStatus(1)")).back, qRgb(255, 0, 0));

        // Only the fourth role changes here, 0 to 1. In the request of type 0 the new state is the
        // fourth character of "uuu1", the u places standing for outlets this write leaves alone;
        // type 1 names one outlet instead. Exactly one such request must be logged, so a repeated
        // write fails too.
        link->SwitchRoofMotorOutlet(true);
        EXPECT_EQ(roles()[3], 1) << "type " << type;
        EXPECT_TRUE(view.boxes.isEmpty()) << view.boxes.join('|').toStdString();
        if (type == 1)
            EXPECT_TRUE(sw->requests().filter(QStringLiteral("cmd=setpower+p64=1")).size() == 1) << sw->requests().join('\n').toStdString();
        else
            EXPECT_TRUE(sw->requests().filter(QStringLiteral("&p=uuu1")).size() == 1) << sw->requests().join('\n').toStdString();
        view.clear();
    }
}

TEST_F(PowerSwitch, ExchangedRolesAndCredentialsWithReservedCharacters)
{
    // Outlets 1 and 2 exchanged: the controllers' state comes from part 1.
    params.set(IntKey::Tarv_ipps_outlet_1, 1);
    // The settings count outlets from 0. With 1 and 0 exchanged, "0111" gives role 0 the second
    // digit (1) and role 1 the first (0), hence {1, 0, 1, 1}; without the exchange it would be {0,
    // 1, 1, 1}.
    params.set(IntKey::Tarv_ipps_outlet_2, 0);
    const QString user = QStringLiteral("ad+min&x"), password = QStringLiteral("p w=é;1");
    open(1, {QStringLiteral("--outlets"), QStringLiteral("0111"), QStringLiteral("--user"), user, QStringLiteral("--password"), password},
         user, password);
    link->ReadIppsOutlets();
    EXPECT_EQ(roles(), (std::array<std::int16_t, 4>{1, 0, 1, 1}));
    // Must run before the next open(), which replaces the switch and with it the log.
    for (const QString &r : sw->requests())
        EXPECT_FALSE(r.contains(u' ') || r.contains(QStringLiteral("ad+min"))) << r.toStdString();
    // Challenge dialect with the same credentials.
    open(0, {QStringLiteral("--outlets"), QStringLiteral("0111"), QStringLiteral("--user"), user, QStringLiteral("--password"), password},
         user, password);
    link->ReadIppsOutlets();
    EXPECT_EQ(roles(), (std::array<std::int16_t, 4>{1, 0, 1, 1}));
}

TEST_F(PowerSwitch, BadPagesAndMissingSettingsGiveTheUnknownState)
{
    struct Row {
        const char *name;
        int type;
        QStringList args;
    } rows[] = {
        {"tags in capitals", 1, {QStringLiteral("--fault"), QStringLiteral("upper")}},
        {"six-character part", 1, {QStringLiteral("--fault"), QStringLiteral("six")}},
        {"three states", 0, {QStringLiteral("--fault"), QStringLiteral("three")}},
        {"wrong password", 0, {QStringLiteral("--password"), QStringLiteral("other")}},
    };
    for (const Row &r : rows) {
        open(r.type, r.args);
        link->ReadIppsOutlets();
        // One bad part makes all four roles unknown (-1); no partly read state is kept.
        EXPECT_EQ(roles(), (std::array<std::int16_t, 4>{-1, -1, -1, -1})) << r.name;
        EXPECT_EQ(link->state().lamps[5], LampGrey) << r.name;
        EXPECT_EQ(link->state().cell(QStringLiteral("lblInfoIPPS")).caption, QStringLiteral("---")) << r.name;
    }
    // No port: no request at all, and a write says what is missing.
    open(1, {});
    // Set after open(), which writes the simulator's own port into the settings.
    params.set(LngKey::Tarv_ipps_port, 0);
    link->ReadIppsOutlets();
    EXPECT_TRUE(sw->requests().isEmpty());
    link->WriteIppsOutlets(QStringLiteral("1uuu"));
    // The view is not cleared in this test, so a count of one also shows that the four failed
    // reads and the read without a port raised no box.
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_TRUE(view.boxes[0].startsWith(QStringLiteral("Toutes les informations pour accéder")));
}
