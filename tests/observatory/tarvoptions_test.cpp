// The observatory options: fill from the settings, the rules between the controls, Close's
// checks in their order with their messages, credentials kept out of the settings, the
// temperature-server reset on a real UDP socket, and the dialog driven by real key and mouse
// events offscreen.
#include "observatory/windows/tarvoptionsdialog.h"
#include "observatory/windows/tarvoptionsmodel.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/link/controllerlink.h"
#include "observatory/link/credentials.h"
#include "recordingview.h"
#include "support/currentfolder.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

// Runs the options model on stores held in memory: settings in params, credentials in secrets,
// message boxes in sink. The host callbacks add a label to events, so a test can check what
// happened and in which order.
class Options : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list. messages needs texts
    // and sink, and model needs params, messages and the members the host callbacks reach, so
    // model has to stay the last one declared.
    Options() : messages(texts, sink), model(params, messages, host()) {}

    TarvOptionsHost host()
    {
        TarvOptionsHost h;
        // Indexing the map creates an empty entry for a key not yet there, so a credential that
        // was never stored reads as an empty string.
        h.readCredential = [this](StrKey k) { return secrets[k]; };
        // Besides storing the value, the write leaves "secret" and the key's name in events. That
        // shows which credentials were written at all, which the final values alone could not
        // tell.
        h.writeCredential = [this](StrKey k, const QString &v) {
            secrets[k] = v;
            events << QStringLiteral("secret %1").arg(QString::fromLatin1(core::paramKey(k)));
        };
        h.hideDialog = [this] { events << QStringLiteral("hide"); };
        // The lambdas that return connected and publicReply read the members when called, so a
        // test can change them after the model has been built.
        h.consoleConnected = [this] { return connected; };
        h.disconnectConsole = [this] { events << QStringLiteral("disconnect"); };
        h.resetPollSchedule = [this] { events << QStringLiteral("poll schedule"); };
        h.filterListsChanged = [this] { events << QStringLiteral("filter lists"); };
        h.powerSwitchTick = [this] { events << QStringLiteral("power switch"); };
        h.publicAddress = [this] { return publicReply; };
        return h;
    }

    // The UI-text numbers of the boxes shown, in order.
    std::vector<int> shownNumbers() const
    {
        std::vector<int> n;
        // Works back from the text of a box to its number. A text outside the candidate list gives
        // -1, so an unexpected box makes the comparison with the expected numbers fail instead of
        // passing unnoticed.
        for (const auto &box : sink.boxes()) {
            int found = -1;
            // The search does not stop at the first match: if two candidates had the same text,
            // the later one in this list would be reported. Both line-end forms are tried because
            // a box may hold the text with CR LF where the table has a bare LF.
            for (int candidate : {7673, 7674, 7696, 7697, 7698, 7699, 8001, 8040, 7877, 7878, 7879, 7880, 8149, 8150,
                                  8363, 8364, 8365, 8613, 8614, 8189, 8194, 8649, 7707})
                if (box.text == texts.text(candidate).replace(QStringLiteral("\n"), core::kCrLf) ||
                    box.text == texts.text(candidate))
                    found = candidate;
            n.push_back(found);
        }
        return n;
    }

    // Declared first so that the French locale is in force while the other members are built. The
    // expected texts depend on it: numbers are shown and typed with a decimal comma, as in 0,5.
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages;
    std::map<StrKey, QString> secrets;
    QStringList events;
    bool connected = false;
    QString publicReply;
    // Must stay below the members its host callbacks use; see the constructor.
    TarvOptionsModel model;
};

// Turns the chosen indexes into the texts the lists would show. value() gives an empty string for
// an index outside the list, so a bad index shows up as a mismatch rather than as an access out of
// bounds.
QStringList itemsOf(const std::array<int, 8> &indexes, const QStringList &items)
{
    QStringList l;
    for (int i : indexes)
        l << items.value(i);
    return l;
}

TEST_F(Options, DefaultsShowAsTheDialogShowsThem)
{
    const TarvOptionsFields f = model.Fill();
    // The choice index is not the stored number: 0 is the local network and 1 the Internet. With
    // the Internet choice the address boxes are locked and the DNS name box is open.
    EXPECT_EQ(f.networkType, 1);
    for (int i = 0; i < kAddressBoxes; ++i) {
        EXPECT_EQ(f.address[std::size_t(i)], QString()) << i;
        EXPECT_FALSE(f.addressEnabled[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(f.dnsEnabled);
    EXPECT_EQ(f.port[0], u"0");
    // The fields hold list indexes, so they are compared by the texts they select. The magnitudes
    // step by a half: index 5 is 3,5 and index 8 is 5.
    EXPECT_EQ(itemsOf(f.focusMag, FocusMagnitudeChoices()),
              (QStringList{"4,5", "3,5", "3,5", "5", "3", "3", "3", "5"}));
    QStringList exposures;
    for (const char *e : kFocusExposureChoices)
        exposures << QString::fromLatin1(e);
    EXPECT_EQ(itemsOf(f.focusExp, exposures), (QStringList{"1", "1", "1", "0,5", "2", "2", "2", "0,5"}));
    // The stored list uses the comma as separator and the point as decimal mark, while the boxes
    // use the decimal comma: 0.25 in the setting is 0,25 on screen.
    EXPECT_EQ(QStringList(f.flatExposure.begin(), f.flatExposure.end()),
              (QStringList{"1", "0,3", "0,25", "0,1", "20", "4", "30", "0,1"}));
    EXPECT_EQ(QString::fromLatin1(kGuidingExposureChoices[std::size_t(f.guidingExposure)]), u"Auto");
    EXPECT_EQ(DitheringBoxChoices().value(f.ditheringBox), u"10 pixels");
    // The field counts from zero, so index 3 is the fourth filter.
    EXPECT_EQ(f.skyCalibrationFilter + 1, 4);
    EXPECT_EQ(f.outlet, (std::array<int, 4>{0, 1, 2, 3}));
    // Eleven stored alarm values, not twelve: all twelve boxes show ticked.
    for (bool on : f.alarms)
        EXPECT_TRUE(on);
    EXPECT_EQ(f.tempProcLimit1, u"50");
    EXPECT_EQ(f.focusMagTolerance, u"0,5");
    EXPECT_FALSE(f.clientIpEnabled);
}

// Covers the mapping from a stored number to a control, which is seldom the identity: network 1
// selects choice 0, all-sky type 5 selects index 2, temperatures 9 selects index 2, and power
// switch types 0 and 2 both select index 0.
TEST_F(Options, StoredValuesSelectTheirControls)
{
    struct Row {
        const char *name;
        std::function<void(core::ParamStore &)> set;
        std::function<bool(const TarvOptionsFields &)> shows;
    };
    // The last rows feed in damaged lists. Three focus exposures instead of eight put all the
    // boxes on index 3, the text 1. A flat part keeps its leading number, so 2.5x shows 2,5, while
    // y shows 0. Magnitude indexes 99 and -1 both fall back to index 6, the text 4, and the valid
    // 0 between them is kept.
    const std::vector<Row> rows = {
        {"network 2 is Internet", [](auto &p) { p.set(IntKey::Tarv_local_network, 2); },
         [](const auto &f) { return f.networkType == 1; }},
        {"network 1 is local", [](auto &p) { p.set(IntKey::Tarv_local_network, 1); },
         [](const auto &f) { return f.networkType == 0 && f.address[0] == u"127.0.0.1" && f.addressEnabled[0]; }},
        {"all-sky 5 is the third camera", [](auto &p) { p.set(IntKey::Tarv_allsky_type, 5); },
         [](const auto &f) { return f.allSkyCamera == 2; }},
        {"temperatures 9 is TARV_HWG", [](auto &p) { p.set(IntKey::Tarv_temps_from_server, 9); },
         [](const auto &f) { return f.temperatures == 2; }},
        {"power switch 0 is Netio", [](auto &p) { p.set(IntKey::Tarv_ipps_type, 0); },
         [](const auto &f) { return f.ippsType == 0; }},
        {"power switch 2 is Netio", [](auto &p) { p.set(IntKey::Tarv_ipps_type, 2); },
         [](const auto &f) { return f.ippsType == 0; }},
        {"client 2 is detection", [](auto &p) { p.set(IntKey::Tarv_client_get_ip, 2); },
         [](const auto &f) { return f.clientIp == 0 && !f.clientIpEnabled; }},
        {"twelve alarms at 0 are clear", [](auto &p) { p.set(StrKey::Tarv_alarms_active, QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0")); },
         [](const auto &f) { return std::none_of(f.alarms.begin(), f.alarms.end(), [](bool b) { return b; }); }},
        {"three focus exposures show 1 everywhere", [](auto &p) { p.set(StrKey::Tarv_focus_exp, QStringLiteral("1,2,3")); },
         [](const auto &f) { return std::all_of(f.focusExp.begin(), f.focusExp.end(), [](int i) { return i == 3; }); }},
        {"flat part with a letter after it, and one starting with a letter",
         [](auto &p) { p.set(StrKey::Tarv_flat_exp, QStringLiteral("2.5x,y,1,1,1,1,1,1")); },
         [](const auto &f) { return f.flatExposure[0] == u"2,5" && f.flatExposure[1] == u"0"; }},
        {"focus magnitude index out of its list shows 4",
         [](auto &p) { p.set(StrKey::Tarv_focus_mag, QStringLiteral("99,0,0,0,0,0,0,-1")); },
         [](const auto &f) { return f.focusMag[0] == 6 && f.focusMag[1] == 0 && f.focusMag[7] == 6; }},
    };
    for (const Row &r : rows) {
        core::ParamStore fresh;
        // The store is overwritten in place rather than replaced by another object, because the
        // model goes on reading this one. Without it a row would inherit the settings of the rows
        // before.
        params = fresh;
        r.set(params);
        EXPECT_TRUE(r.shows(model.Fill())) << r.name;
    }
}

// Two separate conditions are at work here: the network choice governs the address boxes, and a
// controller's enable box governs its port. An address opens for typing only when the network
// choice allows it.
TEST_F(Options, NetworkChoiceAndEnableBoxesDriveTheAddressBoxes)
{
    // These have to be stored before Fill, and they differ from each other so that a later swap
    // between the boxes would be noticed.
    params.set(StrKey::Tarv_ip_address2, QStringLiteral("10.0.0.2"));
    params.set(StrKey::Tarv_ipps_ip_address, QStringLiteral("10.0.0.9"));
    params.set(IntKey::Tarv_controller2_enabled, 0);
    TarvOptionsFields f = model.Fill();
    f.dnsName = QStringLiteral("obs.example.org");
    TarvOptionsModel::DnsNameChanged(f);
    EXPECT_EQ(f.address[Address2], u"obs.example.org");
    EXPECT_EQ(f.address[AddressTempServer], u"obs.example.org");
    EXPECT_FALSE(f.addressEnabled[Address2]);
    // The port and enable arrays count from zero, so index 1 belongs to controller 2, which was
    // switched off above.
    EXPECT_FALSE(f.portEnabled[1]);

    f.controllerEnabled[1] = true;
    // The function reads the new state from the fields, so the tick is set before the call. The
    // port opens, but the address stays locked because the Internet choice is still on.
    TarvOptionsModel::ControllerEnabledChanged(f, 1);
    EXPECT_TRUE(f.portEnabled[1]);
    EXPECT_FALSE(f.addressEnabled[Address2]);

    f.address[Address2] = QStringLiteral("typed");
    // Going to the local choice reloads the addresses from the settings and drops what was typed.
    // It needs the model for that store, while the DNS and enable handlers work on the fields
    // alone.
    model.ApplyNetworkType(f, 0);
    EXPECT_EQ(f.address[Address2], u"10.0.0.2");
    EXPECT_EQ(f.address[AddressIpps], u"10.0.0.9");
    EXPECT_TRUE(f.addressEnabled[Address2]);
    EXPECT_FALSE(f.dnsEnabled);
    // With the local choice the DNS name reaches no address box.
    f.dnsName = QStringLiteral("other");
    TarvOptionsModel::DnsNameChanged(f);
    EXPECT_EQ(f.address[Address2], u"10.0.0.2");
}

// Whatever role an outlet is given, the four outlets must keep four different roles. The outlet
// that held the chosen role receives the one just given up.
TEST_F(Options, OutletRolesStayAPermutation)
{
    struct Row {
        std::array<int, 4> before;
        int changed, role;
        std::array<int, 4> after;
    };
    // In the last row outlet 2 goes from role 1 to role 0, which gives 3, 2, 0, 0 for a moment.
    // Role 1 is now missing, so outlet 3, the earlier holder of 0, takes it: 3, 2, 0, 1. The third
    // row picks the role already held and must change nothing.
    const Row rows[] = {
        {{0, 1, 2, 3}, 3, 0, {3, 1, 2, 0}},
        {{0, 1, 2, 3}, 0, 2, {2, 1, 0, 3}},
        {{0, 1, 2, 3}, 1, 1, {0, 1, 2, 3}},
        {{3, 2, 1, 0}, 2, 0, {3, 2, 0, 1}},
    };
    for (const Row &r : rows) {
        std::array<int, 4> o = r.before;
        // The new role is written first, as a combo box would have done by the time it reports the
        // change. The index passed next tells which of the two equal entries is the user's choice
        // and must be left alone.
        o[std::size_t(r.changed)] = r.role;
        TarvOptionsModel::OutletChanged(o, r.changed);
        EXPECT_EQ(o, r.after) << "outlet " << r.changed << " to role " << r.role;
    }
}

// One field is edited per row, and the row tells which boxes Close must show and what must be in
// the settings afterwards. A refused value leaves the stored one in place: a time-out of 40000 is
// answered with 7697 and the setting stays at 10.
TEST_F(Options, CloseChecksEachFieldWithItsMessage)
{
    struct Row {
        const char *name;
        std::function<void(TarvOptionsFields &)> edit;
        std::vector<int> shown;
        std::function<bool(const core::ParamStore &)> stored;
    };
    // Limits are tested on both sides: poll takes 60 and refuses 0 and 61, the plot poll takes
    // 3600 and refuses 3601, the sky exposure takes 300 and refuses 300,01. Empty, unreadable and
    // out-of-range input can have separate messages, as with 7698, 7699 and 8001 for poll. Flat
    // exposures and the resolution show no box at all: letters become 1.
    const std::vector<Row> rows = {
        {"empty port", [](auto &f) { f.port[0].clear(); }, {7674}, [](auto &p) { return p.get(LngKey::Tarv_port_1) == 7000; }},
        {"port beyond 65535", [](auto &f) { f.port[0] = QStringLiteral("65536"); }, {7674},
         [](auto &p) { return p.get(LngKey::Tarv_port_1) == 7000; }},
        {"port 65535", [](auto &f) { f.port[0] = QStringLiteral("65535"); }, {},
         [](auto &p) { return p.get(LngKey::Tarv_port_1) == 65535; }},
        {"poll 0", [](auto &f) { f.poll = QStringLiteral("0"); }, {8001}, [](auto &p) { return p.get(IntKey::Tarv_poll_interval) == 2; }},
        {"poll 61", [](auto &f) { f.poll = QStringLiteral("61"); }, {8001}, [](auto &) { return true; }},
        {"poll letter", [](auto &f) { f.poll = QStringLiteral("5a"); }, {7699}, [](auto &) { return true; }},
        {"poll empty", [](auto &f) { f.poll.clear(); }, {7698}, [](auto &) { return true; }},
        {"poll 60", [](auto &f) { f.poll = QStringLiteral("60"); }, {}, [](auto &p) { return p.get(IntKey::Tarv_poll_interval) == 60; }},
        {"time-out empty", [](auto &f) { f.timeOut.clear(); }, {7696}, [](auto &) { return true; }},
        {"time-out 0", [](auto &f) { f.timeOut = QStringLiteral("0"); }, {7697}, [](auto &) { return true; }},
        {"time-out beyond 16 bits", [](auto &f) { f.timeOut = QStringLiteral("40000"); }, {7697},
         [](auto &p) { return p.get(IntKey::Tarv_time_out) == 10; }},
        {"webcam poll 0", [](auto &f) { f.webcamPolling = QStringLiteral("0"); }, {7699}, [](auto &) { return true; }},
        {"all-sky poll 61", [](auto &f) { f.allSkyPolling = QStringLiteral("61"); }, {8001}, [](auto &) { return true; }},
        {"plot poll 0", [](auto &f) { f.temperaturePlotPoll = QStringLiteral("0"); }, {8040}, [](auto &) { return true; }},
        {"plot poll 3601", [](auto &f) { f.temperaturePlotPoll = QStringLiteral("3601"); }, {8040}, [](auto &) { return true; }},
        {"plot poll 3600", [](auto &f) { f.temperaturePlotPoll = QStringLiteral("3600"); }, {},
         [](auto &p) { return p.get(IntKey::Tarv_temp_plot_poll) == 3600; }},
        {"power switch poll 5000", [](auto &f) { f.ippsPoll = QStringLiteral("5000"); }, {},
         [](auto &p) { return p.get(IntKey::Tarv_ipps_poll_interval) == 5000; }},
        {"delta 0", [](auto &f) { f.startStopTemp = QStringLiteral("0"); }, {}, [](auto &p) { return p.get(IntKey::Tarv_startstop_temp) == 0; }},
        {"delta -1", [](auto &f) { f.startStopTemp = QStringLiteral("-1"); }, {8189},
         [](auto &p) { return p.get(IntKey::Tarv_startstop_temp) == 30; }},
        {"sky exposure 0", [](auto &f) { f.skyCalibrationExposure = QStringLiteral("0"); }, {8150}, [](auto &) { return true; }},
        {"sky exposure 300", [](auto &f) { f.skyCalibrationExposure = QStringLiteral("300"); }, {},
         [](auto &p) { return p.get(SngKey::Tarv_skycalibr_exposure) == 300.0f; }},
        {"sky exposure 300,01", [](auto &f) { f.skyCalibrationExposure = QStringLiteral("300,01"); }, {8150}, [](auto &) { return true; }},
        {"sky exposure letter", [](auto &f) { f.skyCalibrationExposure = QStringLiteral("3x"); }, {8149}, [](auto &) { return true; }},
        {"star time-out 1800", [](auto &f) { f.starFindingTimeOut = QStringLiteral("1800"); }, {},
         [](auto &p) { return p.get(IntKey::Tarv_focus_find_timeout) == 1800; }},
        {"star time-out 1801", [](auto &f) { f.starFindingTimeOut = QStringLiteral("1801"); }, {8365}, [](auto &) { return true; }},
        {"focus time-out 0", [](auto &f) { f.focusTimeOut = QStringLiteral("0"); }, {8365}, [](auto &) { return true; }},
        {"focus time-out letter", [](auto &f) { f.focusTimeOut = QStringLiteral("x"); }, {8364}, [](auto &) { return true; }},
        {"tolerance 3", [](auto &f) { f.focusMagTolerance = QStringLiteral("3"); }, {},
         [](auto &p) { return p.get(SngKey::Tarv_focus_mag_tolerance) == 3.0f; }},
        {"tolerance 0", [](auto &f) { f.focusMagTolerance = QStringLiteral("0"); }, {8194}, [](auto &) { return true; }},
        {"tolerance 3,5", [](auto &f) { f.focusMagTolerance = QStringLiteral("3,5"); }, {8194}, [](auto &) { return true; }},
        {"processor limit letters", [](auto &f) { f.tempProcLimit2 = QStringLiteral("chaud"); }, {7880},
         [](auto &p) { return p.get(SngKey::Tarv_temp_proc_limit2) == 60.0f; }},
        {"processor poll empty", [](auto &f) { f.tempProcPoll.clear(); }, {7877}, [](auto &) { return true; }},
        {"focus B letters", [](auto &f) { f.focusB = QStringLiteral("b"); }, {8614}, [](auto &) { return true; }},
        {"flat with a letter becomes 1, a comma becomes a point",
         [](auto &f) { f.flatExposure[1] = QStringLiteral("abc"); f.flatExposure[2] = QStringLiteral("0,75"); }, {},
         [](auto &p) { return p.get(StrKey::Tarv_flat_exp) == u"1,1,0.75,0.1,20,4,30,0.1"; }},
        {"resolution letters become 1", [](auto &f) { f.resolution = QStringLiteral("zz"); }, {},
         [](auto &p) { return p.get(SngKey::Tarv_resolution) == 1.0f; }},
        {"local choice with an empty address", [](auto &f) {
             f.networkType = 0;
             // The other addresses are filled so that the power switch's empty box is the single
             // cause of a message.
             f.address.fill(QStringLiteral("10.0.0.1"));
             f.address[AddressIpps].clear();
         }, {7673},
         [](auto &p) { return p.get(StrKey::Tarv_ipps_ip_address) == u"127.0.0.1"; }},
        {"Internet choice stores no address", [](auto &f) { f.address[Address1].clear(); }, {},
         [](auto &p) { return p.get(StrKey::Tarv_ip_address1) == u"127.0.0.1"; }},
        {"lists joined", [](auto &f) { f.focusMag[0] = 16; f.alarms[11] = false; },
         {}, [](auto &p) {
             // The lists are stored as indexes, not as the texts shown. Only the first magnitude
             // was edited, to 16; the rest are the defaults written back.
             return p.get(StrKey::Tarv_focus_mag) == u"16,5,5,8,4,4,4,8" &&
                    p.get(StrKey::Tarv_alarms_active) == u"1,1,1,1,1,1,1,1,1,1,1,0" &&
                    p.get(StrKey::Tarv_focus_exp) == u"3,3,3,2,5,5,5,2";
         }},
    };
    for (const Row &r : rows) {
        params = core::ParamStore();
        // 7000 differs from the default port 0, so the rows with a refused port can tell a kept
        // setting from one that was reset or overwritten.
        params.set(LngKey::Tarv_port_1, 7000);
        sink.clear();
        // Filling first gives each row a complete set of fields, so that Close finds a single
        // change to judge. The sink is emptied before it, so a box shown while filling would count
        // against the row too.
        TarvOptionsFields f = model.Fill();
        r.edit(f);
        model.Close(f);
        EXPECT_EQ(shownNumbers(), r.shown) << r.name;
        EXPECT_TRUE(r.stored(params)) << r.name;
    }
}

TEST_F(Options, SeveralWrongFieldsShowTheirMessagesInStepOrderAroundTheHiding)
{
    TarvOptionsFields f = model.Fill();
    // The fields are spoilt in an order unlike that of the steps, so the order of the messages can
    // come only from Close itself. A wrong field does not stop Close either: the four errors give
    // four boxes and the remaining steps still run.
    f.webcamPolling = QStringLiteral("0");        // step 38, after the hiding
    f.poll.clear();                               // step 7
    f.focusMagTolerance = QStringLiteral("9");    // step 48
    f.port[2] = QStringLiteral("x");              // step 5
    sink.clear();
    model.Close(f);
    EXPECT_EQ(shownNumbers(), (std::vector<int>{7674, 7698, 7699, 8194}));
    // The schedule is reset and the dialog hidden before the later steps; the power switch is
    // read last.
    EXPECT_EQ(events, (QStringList{"poll schedule", "hide", "filter lists", "power switch"}));
}

TEST_F(Options, CredentialsGoToTheSecretStoreNeverToTheSettings)
{
    // The old values must be in the store before Fill: they are what the edited fields differ from
    // when Close decides which credentials to write.
    secrets[StrKey::Tarv_connect_password] = QStringLiteral("ancien");
    secrets[StrKey::Tarv_ftp_user] = QStringLiteral("astro");
    TarvOptionsFields f = model.Fill();
    EXPECT_EQ(f.connectPassword, u"ancien");
    EXPECT_EQ(f.ftpUser, u"astro");
    // The accented letter checks that the text reaches the store unchanged.
    f.connectPassword = QStringLiteral("nouveau é");
    // Emptying a box counts as a change: an empty value is written over the old one, so the
    // credential does not survive in the store.
    f.ftpUser.clear();
    model.Close(f);
    EXPECT_EQ(secrets[StrKey::Tarv_connect_password], u"nouveau é");
    EXPECT_EQ(secrets[StrKey::Tarv_ftp_user], QString());
    // Only the two changed credentials were written.
    EXPECT_EQ(events.filter(QStringLiteral("secret")),
              (QStringList{"secret Tarv_connect_password", "secret Tarv_ftp_user"}));
    // Credentials use the same key type as ordinary settings, so a write to the wrong store would
    // raise no compile error. Reading the keys back from params is what would reveal it.
    for (StrKey k : kCredentialKeys)
        EXPECT_TRUE(params.get(k).isEmpty()) << core::paramKey(k);
}

// Ticking the box reads the passwords again from the store, so text typed but not yet applied by
// Close is lost. The tick itself goes to the settings at once, also without Close.
TEST_F(Options, ShowingThePasswordsRefillsThemFromTheStore)
{
    secrets[StrKey::Tarv_roof_password] = QStringLiteral("toit");
    TarvOptionsFields f = model.Fill();
    f.roofPassword = QStringLiteral("tapé");
    f.displayPasswords = true;
    model.DisplayPasswordsChanged(f);
    EXPECT_EQ(f.roofPassword, u"toit");
    EXPECT_EQ(params.get(IntKey::Tarv_display_password), 1);
}

TEST_F(Options, DisconnectIsOfferedOnlyForAControllerChangedWhileConnected)
{
    struct Row {
        const char *name;
        bool connected;
        bool toggleController2;
        core::MessageButton answer;
        bool asked, disconnected;
    };
    // The question depends on two things together: the console is connected and a controller's
    // enable box has changed. The port is edited in all four rows, and the third row shows that
    // this alone does not lead to the question.
    const Row rows[] = {
        {"connected, controller 2 off, No", true, true, core::No, true, false},
        {"connected, controller 2 off, Yes", true, true, core::Yes, true, true},
        {"connected, only a port", true, false, core::Yes, false, false},
        {"not connected, controller 2 off", false, true, core::Yes, false, false},
    };
    for (const Row &r : rows) {
        params = core::ParamStore();
        sink.clear();
        // events gathers the labels of successive Close calls, so without this a disconnect from
        // an earlier row would be found again here.
        events.clear();
        connected = r.connected;
        // The answer has to be ready before Close, which puts the question and acts on the reply
        // within the same call.
        sink.presetAnswer(r.answer);
        TarvOptionsFields f = model.Fill();
        // Controller 2 is enabled by default, so clearing it is a real change.
        if (r.toggleController2)
            f.controllerEnabled[1] = false;
        f.port[0] = QStringLiteral("4040");
        model.Close(f);
        // The question is recognised by its title, text 7708. The test for an empty list comes
        // first because front() must not be called when no box was shown.
        const bool asked = !sink.boxes().empty() && sink.boxes().front().title == texts.text(7708);
        EXPECT_EQ(asked, r.asked) << r.name;
        EXPECT_EQ(events.contains(QStringLiteral("disconnect")), r.disconnected) << r.name;
        // The new setting is stored whatever the answer; No just keeps the present connection
        // open.
        EXPECT_EQ(params.get(IntKey::Tarv_controller2_enabled), r.toggleController2 ? 0 : 1) << r.name;
        if (asked) {
            EXPECT_EQ(sink.boxes().front().buttons, core::Yes | core::No) << r.name;
            // The question comes after the dialog is hidden.
            EXPECT_LT(events.indexOf(QStringLiteral("hide")), events.indexOf(QStringLiteral("filter lists"))) << r.name;
        }
    }
}

TEST_F(Options, AFilterIndexOutsideTheListGoesBackToTheFirstFilter)
{
    // Index 9 lies past the end of the filter list. Close puts it back to 0 without any edit by
    // the user, since the list may have become shorter than the stored index.
    params.set(IntKey::Tarv_filter_index, 9);
    TarvOptionsFields f = model.Fill();
    model.Close(f);
    EXPECT_EQ(params.get(IntKey::Tarv_filter_index), 0);
    EXPECT_TRUE(events.contains(QStringLiteral("filter lists")));
}

TEST_F(Options, DetectedAddressIsCheckedBeforeItFillsTheBox)
{
    const struct {
        const char *reply, *shown;
        bool refused;
    } rows[] = {
        {"203.0.113.7", "203.0.113.7", false},
        {"1.2.3.999", "1.2.3.999", false},
        {"1.2.3.4.5", "127.0.0.1", true},
        {"1.2.x.4", "127.0.0.1", true},
        {"", "127.0.0.1", true},
    };
    for (const auto &r : rows) {
        sink.clear();
        // The host's publicAddress callback hands this text to the model in place of a real query
        // over the network.
        publicReply = QString::fromLatin1(r.reply);
        EXPECT_EQ(model.DetectClientAddress(), QString::fromLatin1(r.shown)) << r.reply;
        EXPECT_EQ(shownNumbers(), r.refused ? std::vector<int>{8649} : std::vector<int>{}) << r.reply;
        if (r.refused) {
            EXPECT_EQ(sink.boxes().front().icon, core::MessageIcon::Error);
        }
    }
}

TEST_F(Options, PredefinedStationCopiesItsCodeButNotThePrompt)
{
    TarvOptionsFields f = model.Fill();
    // A code already typed must survive the choice of the prompt, which is an item of the list but
    // names no station.
    f.wusc = QStringLiteral("IKEEP1");
    TarvOptionsModel::PredefinedStationChosen(f, QStringLiteral("Select a Weather Station code..."));
    EXPECT_EQ(f.wusc, u"IKEEP1");
    TarvOptionsModel::PredefinedStationChosen(f, QString::fromUtf8(kPredefinedStations[1]));
    EXPECT_EQ(f.wusc, u"ILYON69");
}

// A UDP peer of the test on a loopback address; null when this machine has no such address
// (IPv6 switched off).
std::unique_ptr<QUdpSocket> loopbackPeer(const QHostAddress &address, quint16 port = 0)
{
    // With port 0 the system picks a free port, which callers read back with localPort(). The
    // tests then do not depend on a fixed port being free.
    auto s = std::make_unique<QUdpSocket>();
    if (!s->bind(address, port))
        return nullptr;
    return s;
}

QByteArray nextDatagram(QUdpSocket &peer, QHostAddress *sender = nullptr, quint16 *senderPort = nullptr)
{
    // Waiting here also runs the event loop, which the delayed lookups and the sockets of the link
    // need. After five seconds without a datagram the result is empty, and the caller's comparison
    // fails.
    if (!QTest::qWaitFor([&] { return peer.hasPendingDatagrams(); }, 5000))
        return {};
    // The buffer takes the size of the waiting datagram, because a UDP read into a shorter one
    // drops the rest.
    QByteArray datagram(int(peer.pendingDatagramSize()), '\0');
    peer.readDatagram(datagram.data(), datagram.size(), sender, senderPort);
    return datagram;
}

// A resolver that answers every name with the given addresses, in that order, as the
// program's own does: after the caller has returned.
HostLookup resolvingTo(const QList<QHostAddress> &addresses)
{
    // The addresses are captured by value, since the lookup is called long after resolvingTo has
    // returned.
    return [addresses](const QString &, QObject *context, std::function<void(const QList<QHostAddress> &)> done) {
        // A timer of zero runs from the event loop, so the answer cannot arrive inside the call
        // that asked for it. With context as the receiver, Qt drops the answer if that object is
        // destroyed first.
        QTimer::singleShot(0, context, [addresses, done] { done(addresses); });
    };
}

const QHostAddress kLoopback4(QHostAddress::LocalHost), kLoopback6(QHostAddress::LocalHostIPv6);

// The reset datagram goes to the stored temperature server, whatever the dialog's boxes hold,
// and reaches it whichever family it listens on and whatever order a name resolves in.
TEST(TempServerReset, SendsTheResetDatagramToTheStoredServer)
{
    struct Row {
        const char *name;
        int localNetwork;     // 1: the stored address; 0: the DNS name
        QString host;         // what the setting holds
        QList<QHostAddress> resolved; // the resolver's answer for a name (empty: this machine's own)
        QHostAddress peer;    // where the server listens
    };
    // The rows with two addresses put the family the server does not listen on first, so sending
    // to the first address alone would not reach it. The mapped row gives an IPv4 address in IPv6
    // form, which has to reach a socket bound to plain IPv4.
    const std::vector<Row> rows{
        {"IPv4 address", 1, QStringLiteral("127.0.0.1"), {}, kLoopback4},
        {"IPv6 address", 1, QStringLiteral("::1"), {}, kLoopback6},
        {"name resolved IPv6 first, server on IPv4", 0, QStringLiteral("observatoire.example"), {kLoopback6, kLoopback4}, kLoopback4},
        {"name resolved IPv4 first, server on IPv6", 0, QStringLiteral("observatoire.example"), {kLoopback4, kLoopback6}, kLoopback6},
        {"name resolved IPv4-mapped, server on IPv4", 0, QStringLiteral("observatoire.example"),
         {QHostAddress(QStringLiteral("::ffff:127.0.0.1"))}, kLoopback4},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const auto server = loopbackPeer(r.peer);
        // A machine without IPv6 cannot bind the peer. The row is then passed over with a note,
        // and the other rows still run.
        if (!server) {
            std::cout << "[  SKIPPED ] " << r.name << ": no " << r.peer.toString().toStdString() << " here\n";
            continue;
        }
        core::ParamStore params;
        core::UiTexts texts;
        test::RecordingConsoleView view;
        LinkServices services;
        // Without addresses in the row the link keeps its own lookup, as the two rows with a
        // literal address need no answer from a resolver.
        if (!r.resolved.isEmpty())
            services.lookupHost = resolvingTo(r.resolved);
        ControllerLink link(params, texts, view, services);
        // The settings are changed after the link was built: it must read them when the reset is
        // asked for, not when it is constructed.
        params.set(IntKey::Tarv_local_network, r.localNetwork);
        // The box of the other choice holds an address nobody answers on.
        params.set(StrKey::Tarv_tempserver_ip_address, r.localNetwork == 1 ? r.host : QStringLiteral("192.0.2.1"));
        params.set(StrKey::Tarv_dns_name, r.localNetwork == 1 ? QStringLiteral("192.0.2.1") : r.host);
        // The system chose the server's port at binding, so it is copied into the setting before
        // the reset is sent.
        params.set(LngKey::Tarv_tempserver_port, server->localPort());
        link.ResetTempServer();
        EXPECT_EQ(nextDatagram(*server), QByteArrayLiteral("tarv_cmd_ard_reset$"));
    }
}

// "localhost" as this machine resolves it (IPv4, IPv6 or both, in any order): a server that
// listens on both loopback addresses hears the reset once on one of them.
TEST(TempServerReset, ReachesLocalhostHoweverItResolves)
{
    const auto server4 = loopbackPeer(kLoopback4);
    ASSERT_TRUE(server4);
    // Both sockets must share one port number because the settings hold a single port for the
    // server. On a machine without IPv6 this one is null, and the check below then relies on the
    // IPv4 socket alone.
    const auto server6 = loopbackPeer(kLoopback6, server4->localPort());
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ControllerLink link(params, texts, view);
    params.set(IntKey::Tarv_local_network, 0);
    params.set(StrKey::Tarv_dns_name, QStringLiteral("localhost"));
    params.set(LngKey::Tarv_tempserver_port, server4->localPort());
    link.ResetTempServer();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return server4->hasPendingDatagrams() || (server6 && server6->hasPendingDatagrams()); }, 5000));
}

// The temperature query goes to a server named by its DNS name (over the Internet) as to one
// named by its address, and its replies are taken from whichever address answers.
TEST(TempServerQuery, AsksAServerNamedByItsDnsNameAndTakesItsReply)
{
    struct Row {
        const char *name;
        QList<QHostAddress> resolved;
        QHostAddress peer;
    };
    // In both rows the address resolved first has no listener, so the exchange succeeds only if
    // the second address is tried and its reply accepted.
    const std::vector<Row> rows{
        {"IPv6 first, server on IPv4", {kLoopback6, kLoopback4}, kLoopback4},
        {"IPv4 first, server on IPv6", {kLoopback4, kLoopback6}, kLoopback6},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const auto server = loopbackPeer(r.peer);
        if (!server) {
            std::cout << "[  SKIPPED ] " << r.name << ": no " << r.peer.toString().toStdString() << " here\n";
            continue;
        }
        core::ParamStore params;
        core::UiTexts texts;
        test::RecordingConsoleView view;
        LinkServices services;
        services.lookupHost = resolvingTo(r.resolved);
        ControllerLink link(params, texts, view, services);
        params.set(IntKey::Tarv_temps_from_server, 1);
        params.set(IntKey::Tarv_local_network, 0);
        params.set(StrKey::Tarv_dns_name, QStringLiteral("observatoire.example"));
        params.set(LngKey::Tarv_tempserver_port, server->localPort());
        // With the three controllers off, the poll is left with the temperature server, and the
        // test needs no other peer.
        for (IntKey k : {IntKey::Tarv_controller1_enabled, IntKey::Tarv_controller2_enabled, IntKey::Tarv_controllerpc_enabled})
            params.set(k, 0);
        link.PollControllers();
        QHostAddress client;
        quint16 clientPort = 0;
        // The reply has to go back to the address and port the query came from, so the test stops
        // here if none arrived.
        ASSERT_EQ(nextDatagram(*server, &client, &clientPort), QByteArrayLiteral("tarv_cmd_ard_temp;inside;$"));
        server->writeDatagram(QByteArrayLiteral("tarv_ret_ard_temp;inside;12.34;$"), client, clientPort);
        // The text 12.34 read as a double is the same value as the literal, so an exact comparison
        // is right here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return link.state().ObservatoryTemperature == 12.34; }, 5000))
            << link.state().ObservatoryTemperature;
        // The state keeps 12.34, while the caption rounds to one decimal and writes the sign even
        // for a positive value.
        EXPECT_EQ(link.state().cell(QStringLiteral("lblObservatoryTemp1")).caption, QStringLiteral(" +12.3 °C"));
        // The outside temperature is asked for in a second datagram. It may follow the first with
        // a delay, which the wait in nextDatagram covers.
        EXPECT_EQ(nextDatagram(*server), QByteArrayLiteral("tarv_cmd_ard_temp;outside;$"));
    }
}

TEST(TempServerReset, OptionsAppliedAsksForTheClimateAgain)
{
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ControllerLink link(params, texts, view);
    // 5000 merely differs from the -1 that OptionsApplied has to write into the three due times;
    // without it the checks could pass on untouched values.
    link.state().TempProcDue = link.state().ForecastDue = link.state().ClimateDue = 5000;
    // A reading is put into the cell first so that its return to dashes can be seen.
    link.state().cells.insert(QStringLiteral("lblInfoController1"), Cell{QStringLiteral("45 °C"), colours::Yellow, colours::Black, {}, true});
    link.OptionsApplied();
    EXPECT_EQ(link.state().TempProcDue, -1);
    EXPECT_EQ(link.state().ForecastDue, -1);
    EXPECT_EQ(link.state().ClimateDue, -1);
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoController1")).caption, u"---");
}

// ---- The dialog, offscreen, with real events ----------------------------------------------

class OptionsDialog : public Options {
protected:
    // A check box reacts to a click on its box or caption, at its left end.
    static void clickBox(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // Gives null when the dialog has no child with this name, or when the child is not of type T,
    // so both a renamed control and a changed type break the test that looks for it.
    template <class T> T *child(const char *name) { return dialog.findChild<T *>(QString::fromLatin1(name)); }
    // Built on the model and texts of the base class, which exist before it and outlive it.
    TarvOptionsDialog dialog{model, texts};
};

TEST_F(OptionsDialog, TypingTheDnsNameFillsTheAddressBoxesAndEscapeApplies)
{
    dialog.fill();
    dialog.show();
    // Focus and key events need a window that is really up, also on the offscreen platform.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), u"Options TARV");
    EXPECT_EQ(dialog.closeButton()->text(), u"Fermer");
    auto *dns = child<QLineEdit>("txtDNSName");
    dns->setFocus();
    // The keys arrive one at a time and the address boxes follow the typing, so they hold the
    // whole name before the DNS box is left.
    QTest::keyClicks(dns, QStringLiteral("obs.fr"));
    EXPECT_EQ(child<QLineEdit>("txtIPAddress2")->text(), u"obs.fr");
    EXPECT_EQ(child<QLineEdit>("txtTempServerIPAddress")->text(), u"obs.fr");
    EXPECT_FALSE(child<QLineEdit>("txtIPAddress1")->isEnabled());

    // Local network: the stored addresses come back and can be edited.
    QTest::mouseClick(child<QRadioButton>("optNetworkType0"), Qt::LeftButton);
    // The name that had been copied into the box is gone; the stored address, here still the
    // default, has taken its place.
    EXPECT_EQ(child<QLineEdit>("txtIPAddress2")->text(), u"127.0.0.1");
    EXPECT_TRUE(child<QLineEdit>("txtIPAddress2")->isEnabled());
    EXPECT_FALSE(dns->isEnabled());

    // Controller 2 off: its boxes grey out.
    clickBox(child<QCheckBox>("chkController2Enabled"));
    EXPECT_FALSE(child<QLineEdit>("txtPort2")->isEnabled());

    // Outlet 4 takes the video role: outlet 1 takes the role left free.
    auto *outlet4 = child<QComboBox>("cmbOutlet3");
    outlet4->setFocus();
    // Home selects the first item, role 0. Outlet 4 held role 3 until now, so outlet 1, which held
    // role 0, receives 3. The stored settings at the end of the test show the same exchange.
    QTest::keyClick(outlet4, Qt::Key_Home);
    EXPECT_EQ(child<QComboBox>("cmbOutlet0")->currentText(), u"Toiture");

    auto *poll = child<QLineEdit>("txtPoll");
    poll->setFocus();
    // Gives the event loop a turn after the focus change, before the key is sent to the box.
    QTest::qWait(10);
    QTest::keyClicks(poll, QStringLiteral("7"));
    EXPECT_EQ(poll->text(), u"7"); // the focus selected the whole text: typing replaced it
    // Escape does the same as the Close button: the edited values are checked and stored and the
    // dialog is hidden, not abandoned.
    QTest::keyClick(poll, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(params.get(IntKey::Tarv_poll_interval), 7);
    // The stored number for the local network is 1, although its radio button has index 0.
    EXPECT_EQ(params.get(IntKey::Tarv_local_network), 1);
    EXPECT_EQ(params.get(IntKey::Tarv_controller2_enabled), 0);
    EXPECT_EQ(params.get(IntKey::Tarv_ipps_outlet_1), 3);
    EXPECT_EQ(params.get(IntKey::Tarv_ipps_outlet_4), 0);
    // The typed name is stored even though the local choice was taken afterwards, so it is there
    // when the user goes back to the Internet.
    EXPECT_EQ(params.get(StrKey::Tarv_dns_name), u"obs.fr");
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(OptionsDialog, PagesShowInFrenchAndPageChangeFocusesClose)
{
    // Set before filling, so that the dialog opens with the passwords masked.
    params.set(IntKey::Tarv_display_password, 0);
    secrets[StrKey::Tarv_connect_password] = QStringLiteral("secret");
    // The argument is the page to open, counted from zero.
    dialog.fill(3);
    dialog.resize(dialog.sizeHint());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 3);
    const QStringList captions = {"Système", "Observatoire", "Télescope", "Alarmes", "Météo"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.tabs()->tabText(i), captions[i]);
    EXPECT_EQ(child<QCheckBox>("chkAlarmActive0")->text(), u"Nuages");

    for (int page = 0; page < 5; ++page) {
        dialog.tabs()->setCurrentIndex(page);
        // The focus is checked after a turn of the event loop, so a move to the Close button that
        // happens after the page change is seen too.
        QTest::qWait(20);
        EXPECT_TRUE(dialog.closeButton()->hasFocus()) << page;
        dialog.grab().save(QStringLiteral("/tmp/qor-tarv-options-%1.png").arg(page));
    }
    // Tab from Close stays on the page shown.
    dialog.tabs()->setCurrentIndex(2);
    // Each key goes to the widget that has the focus at that moment, so the loop walks along the
    // tab chain. It may stop at Close, on the tab bar or inside page 2; a control of a hidden page
    // would fail the check.
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        // Stops before the lines below use the pointer, which is null when no widget has the
        // focus.
        ASSERT_TRUE(w);
        EXPECT_TRUE(w == dialog.closeButton() || w == dialog.tabs()->tabBar() || dialog.tabs()->widget(2)->isAncestorOf(w))
            << w->objectName().toStdString();
    }

    // The password shows masked, then in clear once the box is ticked.
    dialog.tabs()->setCurrentIndex(0);
    auto *password = child<QLineEdit>("txtConnectPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The click does two things: it turns the masking off and fills the passwords again from the
    // store, which is why the stored text is still expected.
    clickBox(child<QCheckBox>("chkDisplayPasswords"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->text(), u"secret");
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OptionsDialog, PickersFillTheirBoxesAndCancelLeavesThem)
{
    // Both pickers return this variable, captured by reference, so a later assignment changes what
    // the next click obtains. While it is empty it plays a cancelled choice.
    QString answer;
    // Replacing the two pickers keeps a modal file chooser from opening, which would block the
    // test.
    dialog.pickKstFile = [&answer](const QString &) { return answer; };
    dialog.pickFolder = [&answer](const QString &) { return answer; };
    dialog.fill();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.tabs()->setCurrentIndex(2);
    auto *folder = child<QLineEdit>("txtImagePath");
    const QString before = folder->text();
    // The answer is still empty here, so the click must leave the folder as it was.
    QTest::mouseClick(child<QPushButton>("cmdImagePath"), Qt::LeftButton);
    EXPECT_EQ(folder->text(), before);
    answer = QStringLiteral("/data/images");
    QTest::mouseClick(child<QPushButton>("cmdImagePath"), Qt::LeftButton);
    EXPECT_EQ(folder->text(), u"/data/images");
    answer = QStringLiteral("/data/guidage.kst");
    QTest::mouseClick(child<QPushButton>("cmdAgLogKstFile"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>("txtAgLogKstFile")->text(), u"/data/guidage.kst");
    dialog.tabs()->setCurrentIndex(4);
    auto *stations = child<QComboBox>("cmbPredefinedWUSC");
    stations->setFocus();
    // The arrow key selects a station as a user would, and the code found in the chosen item must
    // land in the text box.
    QTest::keyClick(stations, Qt::Key_Down);
    EXPECT_EQ(child<QLineEdit>("txtWUSC")->text(), u"IPARIS75");
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    EXPECT_EQ(params.get(StrKey::Tarv_image_path), u"/data/images");
    EXPECT_EQ(params.get(StrKey::Tarv_guiding_log_kst_file), u"/data/guidage.kst");
    EXPECT_EQ(params.get(StrKey::Tarv_wusc), u"IPARIS75");
}

// A folder or log file typed relative to the program's current folder is kept whole: the
// setting and the next filling name it whole, and it still names the same place once the
// current folder has moved on. A whole path and an empty box are kept as they are.
TEST_F(OptionsDialog, PathsTypedInAFolderAreKeptWhole)
{
    struct Case {
        const char *name;
        const char *box;
        StrKey key;
        QString typed;
        QString expected; // relative to the folder of the moment; "=" for the text as typed
    };
    // The second row checks that dots are resolved as well: ./images/../images/ typed in folder F
    // must be stored as F/images, without the final slash.
    const Case cases[] = {
        {"image folder", "txtImagePath", StrKey::Tarv_image_path, QStringLiteral("images"), QStringLiteral("images")},
        {"image folder with dots", "txtImagePath", StrKey::Tarv_image_path, QStringLiteral("./images/../images/"),
         QStringLiteral("images")},
        {"guiding log", "txtAgLogKstFile", StrKey::Tarv_guiding_log_kst_file, QStringLiteral("logs/guidage.kst"),
         QStringLiteral("logs/guidage.kst")},
        {"cloud log", "txtCwLogKstFile", StrKey::Tarv_cw_log_kst_file, QStringLiteral("logs/nuages.kst"),
         QStringLiteral("logs/nuages.kst")},
        {"whole cloud log", "txtCwLogKstFile", StrKey::Tarv_cw_log_kst_file, QStringLiteral("/data/nuages.kst"),
         QStringLiteral("=")},
        {"empty guiding log", "txtAgLogKstFile", StrKey::Tarv_guiding_log_kst_file, QString(), QStringLiteral("=")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The path is typed while the first folder is current and read back while the second one
        // is.
        QTemporaryDir started, later;
        ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("images")));
        test::writeFile(started.path() + QStringLiteral("/logs/guidage.kst"), "x");
        test::writeFile(started.path() + QStringLiteral("/logs/nuages.kst"), "x");
        // Declared after the two temporary folders, so it is destroyed before they are removed.
        test::CurrentFolder here(started.path());
        // The expected path starts from the current folder as the program reports it, not from
        // started.path(), which may spell the same place differently.
        const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
        dialog.fill();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *box = child<QLineEdit>(c.box);
        ASSERT_NE(box, nullptr);
        // The box must be on the visible page to take the focus and the keys, so its page is
        // searched for and brought to the front.
        for (int i = 0; i < dialog.tabs()->count(); ++i)
            if (dialog.tabs()->widget(i)->isAncestorOf(box))
                dialog.tabs()->setCurrentIndex(i);
        box->setFocus();
        box->selectAll();
        // Clears what the fill put there. In the row with an empty text the keyClicks call below
        // types nothing, and the box stays empty as that row requires.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        // Moving away before the checks is the point of the test: a setting left relative would
        // now be looked up in the other folder, where neither the images nor the logs exist.
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(params.get(c.key), whole);
        // The rows marked "=" are left out because an empty path, or one under /data, need not
        // exist on this machine.
        if (c.expected != u"=") {
            EXPECT_TRUE(QFileInfo::exists(params.get(c.key)));
        }
        dialog.fill();
        EXPECT_EQ(box->text(), whole);
        // The same dialog serves the next row, which fills and shows it again.
        dialog.hide();
    }
}

} // namespace
