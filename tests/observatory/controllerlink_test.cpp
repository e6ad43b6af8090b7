// The controller protocol without sockets: framing, dispatch, handshake, climate and status
// replies applied to the console state, with a recording view.
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "recordingview.h"
#include "support/sexagesimalcases.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;

namespace {

// Fixture for the protocol tests: it owns what the link refers to and feeds it through lambdas, so
// a test drives the link by passing text to processTarvData or ApplyStatusPairs and then reads
// link.state(), view and markers. The link keeps its state from call to call, so within a test the
// order of calls and of table rows matters.
class Link : public ::testing::Test {
protected:
    // services() runs while the link is being built, which works because link is the last member:
    // seconds, site, followsClock and the other members its lambdas reach are already initialised
    // by then.
    Link() : link(params, texts, view, services()) {}

    // Returns a fresh set of services bound to this fixture. The lambdas capture this and read the
    // members when called, so a test can change site or followsClock after the link exists. A test
    // that also needs a work folder takes a copy, sets workFolder and builds its own link from it.
    LinkServices services()
    {
        LinkServices s;
        s.seconds = [this] { return seconds; };
        // The clock is fixed, so times written by the link can be compared literally: the guiding
        // log lines below all start with 09:05:07.
        s.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); };
        s.observerSite = [this] { return site; };
        s.chartFollowsPcClock = [this] { return followsClock; };
        s.usePcClock = [this] { ++pcClockSwitches; };
        // The image index is stored as a double so that right ascension, declination and image fit
        // in one array; tests compare it as the third element.
        s.remoteMountMarker = [this](double ra, double dec, int image) { markers.push_back({ra, dec, double(image)}); };
        return s;
    }

    // A handshake of controller id with `items` items (controller_id first, then manage_ keys
    // with value 0, then padding), some of them set by `claims`.
    static QString ack(int id, int items, const QStringList &claims = {})
    {
        // The list starts with the reply name and controller_id, so it holds one entry more than
        // there are items.
        QStringList f{QStringLiteral("tarv_ret_ack"), QStringLiteral("controller_id=%1").arg(id)};
        for (const QString &c : claims)
            f << c;
        // Pads until there are `items` items after the name. ack(1, 25, {"manage_roof=1"}) starts
        // with 3 entries and gets spare_0 to spare_22, which makes 26 entries, that is the name
        // and 25 items. Claims beyond the requested count are not cut.
        int pad = 0;
        while (f.size() < items + 1)
            f << QStringLiteral("spare_%1=0").arg(pad++);
        // Each item ends in a semicolon and the whole reply in a dollar sign, the mark that tells
        // the link a reply is complete.
        return f.join(u';') + QStringLiteral(";$");
    }

    // Makes the link take the console for connected without any socket: an enabled cmdDisconnect
    // is what lets poll replies through. Tests that call ApplyStatusPairs directly do not need it.
    void connectConsole() { link.state().enabled.insert(QStringLiteral("cmdDisconnect"), true); }

    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    qint64 seconds = 1000;
    // Longitude then latitude, in radians. The longitude has the opposite sign to the one the
    // controller sends: a reply of 2.35 matches the -2.35 degrees here.
    std::pair<double, double> site{-2.35 * M_PI / 180, 48.85 * M_PI / 180};
    bool followsClock = true;
    int pcClockSwitches = 0;
    std::vector<std::array<double, 3>> markers;
    // Declared last so that it is built after, and destroyed before, the members its services and
    // references point to.
    ControllerLink link;
};

} // namespace

// Each row feeds its arrivals one by one to the same link and expects exactly the listed log
// lines. The cut points fall inside the text, inside the reply name and just before the end mark,
// since a socket may break a reply anywhere.
TEST_F(Link, FramingTable)
{
    // A reply that fails is logged and dropped alone, and the one behind it in the same arrival is
    // still handled; a failed handshake behaves differently and takes the rest of the arrival with
    // it. The event 5 row sends two replies and expects a single line.
    struct Row {
        const char *name;
        QStringList arrivals;
        QStringList lines;
    } rows[] = {
        {"two replies in one arrival", {"tarv_msg;hello;$tarv_wrn;careful;$"}, {"Message : hello", "Avertissement : careful"}},
        {"split in two", {"tarv_msg;hel", "lo;$"}, {"Message : hello"}},
        {"split in four", {"tar", "v_m", "sg;he", "llo;$"}, {"Message : hello"}},
        {"name in capitals", {"TARV_MSG;Hello;$"}, {"Message : Hello"}},
        {"unknown name ignored, rest handled", {"tarv_nothing;1;$tarv_error;boom;$"}, {"Erreur : boom"}},
        {"alert logged", {"tarv_alert;roof stuck;$"}, {"Alerte : roof stuck"}},
        {"failing reply alone is dropped",
         {"tarv_msg;$tarv_msg;after;$"},
         {"Erreur protocole. Message incorrect reçu du contrôleur : tarv_msg", "Message : after"}},
        {"bad integer in all-sky status",
         {"tarv_ret_allsky_status;ready;f.jpg;x;m;1;0;$tarv_msg;next;$"},
         {"Erreur protocole. Message incorrect reçu du contrôleur : tarv_ret_allsky_status;ready;f.jpg;x;m;1;0",
          "Message : next"}},
        {"event 5 series", {"tarv_trigger;5;12;$tarv_trigger;5;12;4;$"}, {"Message : Série de 12 poses terminée"}},
        {"event 7", {"tarv_trigger;7;3;2;Filter wheel;$"}, {"PO[3] Warning: Filter wheel"}},
        {"photocell", {"tarv_ret_mount_photcell_state;2;$tarv_ret_mount_photcell_state;$"},
         {"La monture est en parking [faisceau passant]", "Etat de la cellule inconnu [erreur de syntaxe]"}},
        {"auth failure", {"tarv_ret_auth_failure;$"}, {"Authentification rejetée par le contrôleur"}},
    };
    for (const Row &r : rows) {
        // The view gathers lines until it is cleared; without this each row would also see those
        // of the rows before it.
        view.clear();
        for (const QString &a : r.arrivals)
            link.processTarvData(kSlotController1, a);
        EXPECT_EQ(view.lines, r.lines) << r.name;
        // Nothing may stay buffered after a complete reply: a leftover would be glued to the front
        // of the next row's first arrival.
        EXPECT_TRUE(link.pendingReply(kSlotController1).isEmpty()) << r.name;
    }
    // The table compares log lines only. An alert also opens a box, whose wording differs from the
    // log line and which has a line break before the text.
    view.clear();
    link.processTarvData(kSlotController1, QStringLiteral("tarv_alert;roof stuck;$"));
    ASSERT_EQ(view.boxes.size(), 1);
    EXPECT_EQ(view.boxes[0], QStringLiteral("Alerte envoyée par le contrôleur : \r\nroof stuck"));
}

// Two sockets deliver their pieces interleaved: each reply is put together from its own
// socket's pieces only.
TEST_F(Link, EachSocketKeepsItsOwnPartialReply)
{
    // The pieces alternate on purpose: with one buffer for both sockets, the second piece would
    // land in the middle of the first reply and neither message would come out whole.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_msg;from "));
    link.processTarvData(kSlotController2, QStringLiteral("tarv_wrn;from "));
    link.processTarvData(kSlotController1, QStringLiteral("one;$"));
    link.processTarvData(kSlotController2, QStringLiteral("two;$"));
    EXPECT_EQ(view.lines, (QStringList{"Message : from one", "Avertissement : from two"}));
}

TEST_F(Link, OverlongPartialReplyIsDroppedAndTheNextOneHandled)
{
    // Nine characters of name and separator plus kMaxPendingReply more exceed the limit, and no
    // end mark ever comes. The link has to give up on its own, or a controller that never ends its
    // reply would make the buffer grow without bound.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_msg;") + QString(kMaxPendingReply, u'x'));
    ASSERT_EQ(view.lines.size(), 1);
    EXPECT_TRUE(view.lines[0].startsWith(QStringLiteral("Erreur protocole. Message incorrect reçu du contrôleur : tarv_msg;xxx")));
    // The log line quotes only the beginning of the dropped text, so an enormous reply does not
    // become an enormous line.
    EXPECT_LT(view.lines[0].size(), 400);
    // The buffer is emptied by the drop, which is why the following reply is read from its first
    // character.
    EXPECT_TRUE(link.pendingReply(kSlotController1).isEmpty());
    link.processTarvData(kSlotController1, QStringLiteral("tarv_msg;ok;$"));
    EXPECT_EQ(view.lines.last(), QStringLiteral("Message : ok"));
}

TEST_F(Link, PollReplyNeedsAConnectedConsoleAndSeventeenCharacters)
{
    // Before the connection a well-formed poll reply is ignored: lamp 4 stays grey.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_poll;router_state=1;$"));
    EXPECT_EQ(link.state().lamps[4], LampGrey);
    connectConsole();
    // The name has 13 characters, the separator brings it to 14 and "ab" to 16, one short of the
    // minimum. Such a reply is passed over silently, with no protocol line.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_poll;ab;$")); // 16 characters
    EXPECT_TRUE(view.lines.isEmpty());
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_poll;router_state=1;$"));
    EXPECT_EQ(link.state().lamps[4], LampGreen);
}

// In capabilities, -1 means that no controller has claimed the item; otherwise the value is the
// owner's index, 0 for controller 1 and 1 for controller 2. The steps build on each other: the
// final refusal needs the roof claimed by the first handshake.
TEST_F(Link, HandshakeClaimsAndEnables)
{
    // A handshake without items is neither an error nor a claim: nothing is logged and nothing is
    // recorded.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_ack;$"));
    EXPECT_TRUE(view.lines.isEmpty());
    for (int c : link.state().capabilities)
        EXPECT_EQ(c, -1);

    // The thread_id is far above 16 bits and is accepted, whereas a manage_ value of 40000 is
    // refused in the failures table: the two kinds of item have different ranges.
    link.processTarvData(kSlotController1, ack(1, 25, {"manage_roof=1", "manage_lights=1", "manage_vcas=1", "thread_id=123456789"}));
    EXPECT_TRUE(view.lines.isEmpty()) << view.lines.join('|').toStdString();
    EXPECT_EQ(link.state().capabilities[int(Capability::roof)], 0);
    for (const char *c : {"cmdRoofOpenClose(0)", "cmdRoofOpenClose(1)", "cmdRoofStop", "chkRoofForceMovement",
                          "chkRoofPartialOpen", "cmbRoofPartialCount", "cmdTarvOnOff(0)", "cmdTarvOnOff(3)"})
        EXPECT_TRUE(link.state().isEnabled(QString::fromLatin1(c))) << c;
    // All-sky camera of another type: the slot is recorded, its buttons stay off.
    EXPECT_EQ(link.state().capabilities[int(Capability::vcas)], 0);
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdTarvOnOff(10)")));

    // Controller 2 repeats an accepted capability of its own silently.
    link.processTarvData(kSlotController2, ack(2, 25, {"manage_mount=1"}));
    // A duplicate is a conflict only between two controllers. The same owner claiming again keeps
    // its index 1 and logs nothing.
    link.processTarvData(kSlotController2, ack(2, 25, {"manage_mount=1"}));
    EXPECT_EQ(link.state().capabilities[int(Capability::mount)], 1);
    EXPECT_TRUE(view.lines.isEmpty());

    // Controller 2 claims the roof that controller 1 has: refused, console disconnected,
    // and the rest of the arrival dropped.
    link.processTarvData(kSlotController2, ack(2, 25, {"manage_roof=1"}) + QStringLiteral("tarv_msg;lost;$"));
    // The only line is the refusal; the message sent behind the handshake in the same arrival
    // never reaches the log.
    EXPECT_EQ(view.lines, QStringList{"Erreur. Capacité dupliquée entre deux contrôleurs : manage_roof"});
    EXPECT_EQ(view.boxes.last(), QStringLiteral("Erreur. Capacité dupliquée entre deux contrôleurs : \r\nmanage_roof"));
    // The refusal clears every claim, including the roof of controller 1 and the mount of
    // controller 2 that had been accepted before.
    for (int c : link.state().capabilities)
        EXPECT_EQ(c, -1);
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdRoofStop")));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblAllSkyNoImage")).caption, QStringLiteral("Non connecté"));
}

// Every row must leave the console disconnected, with one log line and one box. The rows with a
// single item, or two, report unreadable capabilities and not a wrong count, so a bad item is
// reported ahead of the count.
TEST_F(Link, HandshakeFailuresTable)
{
    // The expected number of items depends on the slot: ack(3, 25) sends on the PC's slot the 25
    // items that controllers 1 and 2 are accepted with, and is refused. A capability of 40000
    // fails because a signed 16-bit value ends at 32767. The id must also fit the socket: ack(2,
    // 25) is well formed but arrives from controller 1.
    struct Row {
        const char *name;
        int slot;
        QString reply;
        QString line;
    } rows[] = {
        {"24 items from controller 1", kSlotController1, ack(1, 24), "Erreur. Nombre de capacités incorrect pour le contrôleur : 1"},
        {"26 items from the PC", kSlotPc, ack(3, 25), "Erreur. Nombre de capacités incorrect pour le contrôleur : 3"},
        {"item without =", kSlotController1, "tarv_ret_ack;manage_roof;controller_id=1;$",
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"capability not a number", kSlotController1, ack(1, 25, {"manage_roof=yes"}),
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"capability beyond 16 bits", kSlotController1, ack(1, 25, {"manage_roof=40000"}),
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"controller id not a number", kSlotController1, "tarv_ret_ack;controller_id=x;$",
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"controller id of another socket", kSlotController1, ack(2, 25),
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"controller id outside 1-3", kSlotController2, ack(7, 25),
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
        {"thread id not a number", kSlotController1, ack(1, 25, {"thread_id=abc"}),
         "Erreur. Les capacités du contrôleur n'ont pas pu être obtenues."},
    };
    for (const Row &r : rows) {
        view.clear();
        // The message appended here must not show up: after a failed handshake the rest of the
        // arrival is dropped.
        link.processTarvData(r.slot, r.reply + QStringLiteral("tarv_msg;dropped;$"));
        EXPECT_EQ(view.lines, QStringList{r.line}) << r.name;
        EXPECT_EQ(view.boxes.size(), 1) << r.name;
        // The connect button comes back after each failure, so the operator can try again.
        EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdConnect"))) << r.name;
    }
}

// Each row sends one pair and checks one lamp with its tool tip. Several rows repeat a pair to
// look at another lamp, because one pair can drive more than one: lights_state=10 lights lamp 7
// for white and leaves lamp 8 for red off.
TEST_F(Link, StatusTable)
{
    params.set(IntKey::Tarv_allsky_type, 0);
    // Values made of several digits are read by position. roof_state needs exactly six digits:
    // five of them, or a letter among them, give grey. lights_state=1 lacks the second digit, so
    // the red light is undetermined. An empty sound_state, by contrast, reads as stopped and not
    // as undetermined.
    struct Row {
        const char *pairs;
        int lamp;
        LampState state;
        const char *tip;
    } rows[] = {
        {"router_state=1", 4, LampGreen, "Le routeur est accessible"},
        {"router_state=0", 4, LampRed, "Le routeur est inaccessible"},
        {"router_state=11", 4, LampGrey, "L'état du routeur n'est pas déterminé"},
        {"roof_state=010000", 6, LampYellow, "Le télescope n'est pas en mode Parking"},
        {"roof_state=101100", 6, LampGreen, "Le télescope est en mode Parking"},
        {"roof_state=100001", 6, LampRed, "Le télescope n'est pas en mode Parking"},
        {"roof_state=10000", 6, LampGrey, "L'état du télescope n'est pas déterminé"},
        {"roof_state=1x0000", 6, LampGrey, "L'état du télescope n'est pas déterminé"},
        {"lights_state=10", 7, LampYellow, "La lumière blanche est allumée"},
        {"lights_state=10", 8, LampDarkGreen, "La lumière rouge est éteinte"},
        {"lights_state=1", 8, LampGrey, "L'état de la lumière rouge n'est pas déterminé"},
        {"fans_state=01", 14, LampYellow, "Le ventilateur 2 est en marche"},
        {"webcams_state=10", 9, LampGreen, "La webcam 1 est en marche"},
        {"ipvideo_state=1", 11, LampDarkGreen, "Le serveur vidéo est disponible"},
        {"vcas_state=0", 12, LampDarkGreen, "La caméra All-sky est arrêtée"},
        {"ctrlfan_state=1", 34, LampYellow, "Le ventilateur coffret est en marche"},
        {"flatbox_state=?", 35, LampGrey, "L'état du disque PLU n'est pas déterminé"},
        {"thermostat_state=0", 28, LampGreen, "La consigne du thermostat est désactivée"},
        {"sound_state=10", 22, LampGreen, "Le micro est en marche"},
        {"sound_state=", 22, LampDarkGreen, "Le micro est arrêté"},
        {"power_allsky_state=0", 19, LampDarkGreen, "La caméra AllSky n'est pas alimentée"},
        {"power_camera_state=0", 17, LampRed, "La caméra n'est pas alimentée"},
        {"power_mount_state=1", 16, LampGreen, "La monture est alimentée"},
        {"mount_state=3/2/1/0/5.5/-20.25/180/45/2461023.5", 29, LampGreen, "La monture est connectée"},
        {"mount_state=3/2/1/0/5.5/-20.25/180/45/2461023.5", 30, LampDarkGreen, "La monture est hors parking"},
        {"mount_state=?", 31, LampGrey, "L'état du suivi de la monture est inconnu"},
    };
    for (const Row &r : rows) {
        link.ApplyStatusPairs(QString::fromLatin1(r.pairs));
        EXPECT_EQ(link.state().lamps[std::size_t(r.lamp)], r.state) << r.pairs << " lamp " << r.lamp;
        EXPECT_EQ(link.state().lampTips[std::size_t(r.lamp)], QString::fromUtf8(r.tip)) << r.pairs << " lamp " << r.lamp;
    }
    // Values that cannot be read, such as "?" or a wrong number of digits, turn a lamp grey but
    // are not protocol errors, so nothing is logged.
    EXPECT_TRUE(view.lines.isEmpty()) << view.lines.join('|').toStdString();

    // The SQM's outlet reads undetermined whatever the value while its own button is off.
    link.state().enabled.insert(QStringLiteral("cmdTarvOnOff(30)"), true);
    link.ApplyStatusPairs(QStringLiteral("power_sqm_state=1"));
    EXPECT_EQ(link.state().lamps[21], LampGreen);
    // The value sent is the same as before; only the button has changed. The link therefore has to
    // look at the button at each reply and cannot rely on the value alone.
    link.state().enabled.insert(QStringLiteral("cmdTarvOnOff(30)"), false);
    link.ApplyStatusPairs(QStringLiteral("power_sqm_state=1"));
    EXPECT_EQ(link.state().lamps[21], LampGrey);
    EXPECT_EQ(link.state().lampTips[21], QStringLiteral("L'état de l'alimentation du SQM n'est pas déterminé"));
}

// The mount's read-outs of a status reply at every carry boundary: right ascension (24 h
// reads 0), declination and height signed ("+" once they round to 0), azimuth round the
// circle; each against the exact integer rounding of the value the controller sent.
TEST_F(Link, MountReadOutsRoundOnceAtEveryBoundary)
{
    using test::Digits;
    const auto ras = test::HourCases();
    const auto decs = test::PolarAngleCases();
    const auto azs = test::CircleCases();
    // Builds the expected degrees text. Azimuth passes false and gets no sign; declination and
    // height pass true and show a sign even when positive.
    auto dms = [](const test::ExactSexagesimal &e, bool signedValue) {
        const QString sign = !signedValue ? QString() : e.negative ? QStringLiteral("-") : QStringLiteral("+");
        return sign + Digits(e.whole) + QStringLiteral("°") + Digits(e.minutes) + '\'' + Digits(e.seconds) + '"';
    };
    // Runs as many times as the longest list has cases; the modulo starts the shorter lists again,
    // so each case of each list is used at least once.
    for (std::size_t i = 0; i < std::max({ras.size(), decs.size(), azs.size()}); ++i) {
        const auto &ra = ras[i % ras.size()];
        const auto &de = decs[i % decs.size()];
        const auto &az = azs[i % azs.size()];
        // Height shares the declination cases but takes the one three places further on.
        const auto &alt = decs[(i + 3) % decs.size()];
        // Fixed notation with ten decimals keeps small values out of exponent form and adds no
        // visible rounding before the link does its own.
        auto n = [](double v) { return QString::number(v, 'f', 10); };
        link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/") + n(ra.value()) + '/' + n(de.value()) + '/' +
                              n(az.value()) + '/' + n(alt.value()) + QStringLiteral("/2461023.5"));
        // The last two arguments give the range to wrap in. For example 23.9999 h is 23 h 59 min
        // 59.64 s; rounding to the second carries through to 24 h, which must read 00h00m00s.
        // Rounding seconds, minutes and hours separately would show 60 s instead.
        const test::ExactSexagesimal a = test::RoundExactly(ra.micro, false, 0, 24);
        EXPECT_EQ(link.state().cell(QStringLiteral("lblRa")).caption,
                  Digits(a.whole) + 'h' + Digits(a.minutes) + 'm' + Digits(a.seconds) + 's')
            << ra.name;
        EXPECT_EQ(link.state().cell(QStringLiteral("lblDe")).caption, dms(test::RoundExactly(de.micro, false), true))
            << de.name;
        // Azimuth wraps at 360 in the same way: 359.9999 degrees rounds up to a full circle and
        // reads 0. Declination and height are given no range.
        EXPECT_EQ(link.state().cell(QStringLiteral("lblAz")).caption, dms(test::RoundExactly(az.micro, false, 0, 360), false))
            << az.name;
        EXPECT_EQ(link.state().cell(QStringLiteral("lblAlt")).caption, dms(test::RoundExactly(alt.micro, false), true))
            << alt.name;
    }
}

// Checks the texts, colours and buttons that go with the status keys, where StatusTable checks the
// lamps.
TEST_F(Link, CellsAndControlsOfStatusKeys)
{
    link.ApplyStatusPairs(QStringLiteral("router_state=1;roof_state=100001;pc_state=2"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoRouter")),
              (Cell{QStringLiteral("Sous tension"), colours::DarkGreen, colours::Black, {}}));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRoof")).caption, QStringLiteral("Départ ouv."));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRoof")).back, colours::LightOrange);
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRoof")).fore, colours::Black);
    // The first two digits are the open and closed sensors. Both set at once is contradictory, so
    // the cell reports the sensors as faulty instead of a roof position.
    link.ApplyStatusPairs(QStringLiteral("roof_state=110000"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRoof")),
              (Cell{QStringLiteral("Capteurs HS"), colours::LightRed, colours::White,
                    QStringLiteral("Les 2 capteurs d'ouverture et de fermeture sont activés")}));
    // The second reply had no pc_state, and the cell still shows what the first one set: a reply
    // touches only what its own keys describe.
    EXPECT_EQ(link.state().cell(QStringLiteral("lblPC")).caption, QStringLiteral("Arrêt..."));

    // The leading values are connection, parking (2 is out of parking), tracking (1 is on) and
    // motion, followed by right ascension in hours and declination, azimuth and height in degrees.
    // So 5.5 h reads 05h30m00s and -20.25 degrees reads -20°15'00".
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/5.5/-20.25/180/45/2461023.5"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRa")).caption, QStringLiteral("05h30m00s"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblDe")).caption, QStringLiteral("-20°15'00\""));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblAz")).caption, QStringLiteral("180°00'00\""));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblAlt")).caption, QStringLiteral("+45°00'00\""));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblMountActivity")).caption, QStringLiteral("Suivi"));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdMountPark")));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdMountTrackOff")));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdJog(4)")));
    ASSERT_FALSE(markers.empty());
    // The marker gets radians: hours are multiplied by pi/12 and degrees by pi/180.
    EXPECT_NEAR(markers.back()[0], 5.5 * M_PI / 12, 1e-12);
    EXPECT_NEAR(markers.back()[1], -20.25 * M_PI / 180, 1e-12);
    EXPECT_EQ(markers.back()[2], 5);
    EXPECT_NEAR(link.state().mountRa, 5.5 * M_PI / 12, 1e-12);

    // Motion wins over every other activity; an unknown right ascension erases the marker.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/1/-1000/10/180/45/0"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblMountActivity")).caption, QStringLiteral("Mouvt."));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRa")).caption, QString());
    // -1000 stands for an unknown position and is handed on as it is, without the conversion to
    // radians, so that the receiver can still recognise it.
    EXPECT_EQ(markers.back()[0], -1000);
    EXPECT_EQ(link.state().mountRa, -1000);

    // Cutting the mount's power turns its buttons off and restoring it turns them on again, with
    // no new mount_state in between.
    link.ApplyStatusPairs(QStringLiteral("power_mount_state=0"));
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdMountInit")));
    link.ApplyStatusPairs(QStringLiteral("power_mount_state=1"));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdMountStop")));
}

// Status replies keep coming, and repainting for unchanged values would be wasted work. The same
// reply is applied twice: the first fills the console, the second must touch no lamp and no cell.
TEST_F(Link, SteadyObservatoryRepaintsNoLamp)
{
    const QString reply = QStringLiteral(
        "controller_state_1=1;router_state=1;roof_state=101100;pc_state=1;lights_state=00;webcams_state=11;"
        "ipvideo_state=1;fans_state=10;ctrlfan_state=0;thermostat_state=1;flatbox_state=0;power_pc_state=1;"
        "power_mount_state=1;power_camera_state=1;power_robofocus_state=0;power_allsky_state=1;"
        "power_cloudsensor_state=1;power_sqm_state=0;sound_state=0;mount_state=3/1/2/0/5.5/20/180/45/2461023.5");
    link.ApplyStatusPairs(reply);
    // Makes sure the first reply really changed many lamps; otherwise the zero expected further
    // down would prove nothing.
    EXPECT_GT(view.totalRepaints, 15);
    // Restarts the repaint and cell counts before the second reply. The heartbeat count expected
    // at the end is 2, for the two replies, although this clear lies between them.
    view.clear();
    const auto cellsBefore = link.state().cells;
    link.ApplyStatusPairs(reply);
    EXPECT_EQ(view.totalRepaints, 0) << "repainted lamps: " << view.repaints.keys().size();
    EXPECT_TRUE(view.cellChanges.isEmpty()) << view.cellChanges.keys().join(',').toStdString();
    EXPECT_EQ(link.state().cells, cellsBefore);
    // The heartbeat toggles on every reply.
    EXPECT_EQ(view.heartbeats[0], 2);
}

TEST_F(Link, AnEmptyStatusIsLoggedAsEmptyAndChangesNothing)
{
    // A copy, not a reference, so that the comparison afterwards is with the lamps as they were.
    const auto lampsBefore = link.state().lamps;
    link.ApplyStatusPairs(QString());
    EXPECT_EQ(view.lines, QStringList{QStringLiteral("Erreur protocole. Le statut retourné est vide")});
    EXPECT_EQ(link.state().lamps, lampsBefore);
}

TEST_F(Link, MalformedPairsAreLoggedAndTheRestApplied)
{
    // Four pairs, three of them unusable: no equals sign, an unknown key, and a controller state
    // of 7, which leaves lamp 2 grey without a log line. The last pair must still be applied.
    link.ApplyStatusPairs(QStringLiteral("router_state;frobnicator=1;controller_state_2=7;router_state=1"));
    EXPECT_EQ(view.lines, (QStringList{"Erreur protocole. Couple clé/valeur incorrect dans le statut : router_state",
                                       "Code de retour contrôleur inconnu : frobnicator"}));
    EXPECT_EQ(link.state().lamps[2], LampGrey);
    EXPECT_EQ(link.state().lamps[4], LampGreen);
    // The PC controller's return asks for the process temperatures at once.
    link.state().TempProcDue = 5000;
    // Goes to 0 first, so that the 1 that follows is a return of the controller. TempProcDue then
    // drops from 5000 to -1, meaning due now.
    link.ApplyStatusPairs(QStringLiteral("controller_state_3=0"));
    link.ApplyStatusPairs(QStringLiteral("controller_state_3=1"));
    EXPECT_EQ(link.state().TempProcDue, -1);
}

TEST_F(Link, ClimateReplies)
{
    // The four numbers give two figures: 52 is the higher of 48 and 52, and 20% is the mean of 10
    // and 30.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_temp_proc;3;48/10/52/30;$"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoControllerPC")),
              (Cell{QStringLiteral("52 °C / 20%"), colours::Yellow, colours::Black, {}}));
    // The cell's colour follows the temperature: 61 is red and 49.5 green, while 52 on the PC was
    // yellow. Both replies come in one arrival on controller 1's socket, so the number inside the
    // reply, not the socket, selects the cell.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_temp_proc;1;61;$tarv_ret_temp_proc;2;49.5;$"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoController1")),
              (Cell{QStringLiteral("61 °C"), colours::LightRed, colours::White, {}}));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoController2")).back, colours::LightGreen);
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_temp_proc;2;hot;$"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoController1")).caption, QStringLiteral("Erreur t°"));

    // The numbers are temperature, humidity and dew point. Humidity and dew point are shown at
    // once, whatever the source chosen for the temperature.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_temphum_inside;x;12;55;3.4;$"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblObservatoryHumidity1")).caption, QStringLiteral(" 55%"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblObservatoryDewPoint1")).caption, QStringLiteral(" +3.4 °C"));
    // The temperature comes from the UDP server by default: the controller's one is not shown.
    EXPECT_EQ(link.state().ObservatoryTemperature, -1000);
    // The state keeps the full 12.34 while the cell shows it signed and with one decimal.
    link.processTarvData(kSlotTempServer, QStringLiteral("tarv_ret_ard_temp;inside;12.34;$"));
    EXPECT_DOUBLE_EQ(link.state().ObservatoryTemperature, 12.34);
    EXPECT_EQ(link.state().cell(QStringLiteral("lblObservatoryTemp1")).caption, QStringLiteral(" +12.3 °C"));
    // Claimed by hand, so that the error reply has something to withdraw: it sets the capability
    // back to -1 and the humidity to a question mark.
    link.state().capabilities[int(Capability::temphum)] = 0;
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_temphum_inside;x;error;0;0;$"));
    EXPECT_EQ(link.state().capabilities[int(Capability::temphum)], -1);
    EXPECT_EQ(link.state().cell(QStringLiteral("lblObservatoryHumidity1")).caption, QStringLiteral(" ?"));

    // One forecast step has 12 values separated by asterisks. The one filled in here is the value
    // displayed, and also the one that changes the cell's colour from step to step.
    const QString step = QStringLiteral("a*2026-12-14 21:00*5*1013*80*%1*Clair*c*10*270*0*0");
    QStringList steps;
    // Step 3 has only 11 values and must stay blank without disturbing its neighbours. The other
    // steps show k * 10: 0, 10, 20 and so on.
    for (int k = 0; k < 8; ++k)
        steps << (k == 3 ? QStringLiteral("a*b*c*d*e*f*g*h*i*j*k") : step.arg(k * 10));
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_wfcst_general;x;8;") + steps.join(u';') + QStringLiteral(";$"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(0)")).caption, QStringLiteral("0"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(0)")).back, qRgb(192, 255, 192));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(2)")).back, qRgb(255, 224, 192));
    // Each step fills two cells, the value in cell k and the hour in cell k + 8. Bad step 3
    // therefore leaves cells 3 and 11 empty, and cell 8 shows the hour 21 of step 0.
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(3)")).caption, QString());
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(11)")).caption, QString());
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(8)")).caption, QStringLiteral("21"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblWfcst(1)")).tip,
              QStringLiteral("2026-12-14 21:00: Clair (c), T=5°C, P=1013hPa, H=80%, Wind=10km/h (270°), Rain=0mm, Snow=0mm"));
}

// The mount's location can raise two separate questions, one about the site and one about the
// clock. Each half of the test triggers exactly one of them, and checks the title, which comes
// before the bar.
TEST_F(Link, MountLocationQuestions)
{
    // Within one arc minute of the chart's site: no site question; the clock question comes
    // because the chart does not follow the PC clock.
    followsClock = false;
    view.answerYes = true;
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_mount_location;2.35;48.85;0;$"));
    ASSERT_EQ(view.questions.size(), 1);
    EXPECT_TRUE(view.questions[0].startsWith(QStringLiteral("Heure du PC|")));
    // The answer was yes, so the service that switches the chart to the PC clock has been called
    // once.
    EXPECT_EQ(pcClockSwitches, 1);
    // The link stores the longitude in radians with the sign reversed, the convention of the
    // chart's site.
    EXPECT_NEAR(link.state().site.longitude, -2.35 * M_PI / 180, 1e-12);
    view.clear();
    followsClock = true;
    view.answerYes = false;
    // 2.4 is 0.05 degrees, or 3 arc minutes, from the chart's 2.35, beyond the one-minute
    // tolerance. The chart now follows the PC clock, so the site question comes alone.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_mount_location;2.4;48.85;0;$"));
    ASSERT_EQ(view.questions.size(), 1);
    EXPECT_TRUE(view.questions[0].startsWith(QStringLiteral("Lieu différent|")));
}

TEST_F(Link, RoofPasswordRequestNamingNoSocketIsRefused)
{
    // Started by hand with a long interval: it will not fire during the test, and its being active
    // afterwards shows that the refused request did not stop the polling.
    link.pollTimer().start(60000);
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_provide_roof_password;x;$"));
    EXPECT_EQ(view.lines.size(), 1);
    EXPECT_TRUE(view.lines[0].startsWith(QStringLiteral("Erreur protocole")));
    EXPECT_TRUE(link.pollTimer().isActive());
    // A number that names no socket is refused like text that is no number: the polling goes on.
    link.processTarvData(kSlotController1, QStringLiteral("tarv_ret_provide_roof_password;9;$"));
    EXPECT_TRUE(link.pollTimer().isActive());
}

// Turns some lamps on first, so that the grey expected afterwards is the work of the
// disconnection. The reset itself must log nothing.
TEST_F(Link, DisconnectedStateShowsEverythingUndetermined)
{
    link.ApplyStatusPairs(QStringLiteral("router_state=1;lights_state=11;power_pc_state=1"));
    link.SetConsoleDisconnected();
    for (int lamp : {4, 7, 8, 15, 29, 30, 31})
        EXPECT_EQ(link.state().lamps[std::size_t(lamp)], LampGrey) << lamp;
    EXPECT_TRUE(view.lines.isEmpty()) << view.lines.join('|').toStdString();
    EXPECT_EQ(link.state().cell(QStringLiteral("lblInfoController1")).caption, QStringLiteral("---"));
    EXPECT_FALSE(link.pollTimer().isActive());
}

// The code is built from the last three numbers of the address, the second cut to its last two
// digits and the others padded to three: 168, 1 and 20 give 68, 001 and 020. The first number does
// not count. Text that is not four plain numbers, even one with a trailing carriage return, gives
// an empty code.
TEST(ClientCode, Table)
{
    struct Row {
        const char *address, *code;
    } rows[] = {
        {"192.168.1.20", "68001020"}, {"10.1.2.3", "01002003"}, {"1.2.3", ""},
        {"1.2.x.4", ""},              {"1.2.3.4\r", ""},        {"1.2345.6.7", "45006007"},
        {"", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ClientCodeOfAddress(QString::fromLatin1(r.address)), QString::fromLatin1(r.code)) << r.address;
    EXPECT_EQ(LogLineAt(QTime(9, 5, 7), QStringLiteral("x")), QStringLiteral("09:05:07 x"));
    // An empty text still gets the time and the space, so a blank log line keeps its stamp.
    EXPECT_EQ(LogLineAt(QTime(9, 5, 7), QString()), QStringLiteral("09:05:07 "));
}

// Rounds to the nearest multiple of the step within the hour. 10:57 with step 15 is 12 minutes
// from 10:45 and 3 from 11:00, so it carries into the next hour; 23:58 carries past midnight to
// 0:00. A step of 0 leaves the time as it is, which also keeps it clear of a division by zero.
TEST(ClimateChart, RoundTimeToStepTable)
{
    struct Row {
        QTime in;
        int step;
        QTime out;
    } rows[] = {
        {QTime(10, 57), 15, QTime(11, 0)}, {QTime(23, 58), 5, QTime(0, 0)}, {QTime(10, 52), 5, QTime(10, 50)},
        {QTime(10, 5), 0, QTime(10, 5)},   {QTime(10, 45), 15, QTime(10, 45)},
        // A tie goes up: 10:07 with step 5 is 2 from 10:05 and 3 from 10:10; 10:15 with 30 ties.
        {QTime(10, 7), 5, QTime(10, 5)},   {QTime(10, 15), 30, QTime(10, 30)},
    };
    for (const Row &r : rows)
        EXPECT_EQ(RoundTimeToStep(r.in, r.step), r.out) << r.in.toString().toStdString() << " step " << r.step;
}

TEST(ClimateChart, ScaleTable)
{
    // Builds samples in which only the inside temperature varies; the other fields are the same in
    // each.
    auto samples = [](std::initializer_list<double> inside) {
        std::vector<ClimateSample> s;
        for (double t : inside)
            s.push_back({-1000, t, -1, 0});
        return s;
    };
    // The scale leaves room round the data in whole degrees: 12.3 to 14.1 gives 11 to 15, with one
    // label per degree.
    ChartScale a = ClimateChartScale(samples({12.3, 14.1}));
    EXPECT_EQ(a.bottom, 11);
    EXPECT_EQ(a.top, 15);
    EXPECT_EQ(a.labels, (QStringList{"+11°", "+12°", "+13°", "+14°", "+15°"}));
    // A single value must not collapse the scale: -3.5 still gets a span of four degrees, from -6
    // to -2, as in the case above.
    ChartScale b = ClimateChartScale(samples({-3.5}));
    EXPECT_EQ(b.bottom, -6);
    EXPECT_EQ(b.top, -2);
    // A spread of 70 degrees is too wide for one label per degree, so there are none, and the
    // bottom is the coldest value itself, with no margin.
    ChartScale c = ClimateChartScale(samples({-40, 30}));
    EXPECT_TRUE(c.labels.isEmpty());
    EXPECT_EQ(c.bottom, -40);
}

// The first value is the program's state and the second its sequence, where -3 shows nothing, -2
// "St", -1 "Sh" and other numbers themselves.
TEST_F(Link, ObservationProgramTable)
{
    // A full value has 15 fields. A state that is no number, "abc", is Unknown but its sequence is
    // still shown, whereas "?" and the 14-field row are rejected whole. Those two expect the "7"
    // left by the row before them, so the row order matters. State 18 has no text of its own: the
    // number is kept, with an empty caption on black.
    struct Row {
        const char *value;
        ProgramState state;
        const char *caption;
        QRgb back;
        const char *sequence;
    } rows[] = {
        {"0/-3/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Available, "Disponible", qRgb(0, 128, 0), ""},
        {"1/-2/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Running, "En cours", qRgb(0, 255, 0), "St"},
        {"3/-1/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Error, "Erreur", qRgb(255, 0, 0), "Sh"},
        {"17/12/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Weather, "Météo", qRgb(255, 0, 0), "12"},
        {"15/12/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Exposing, "Exposing", qRgb(0, 255, 0), "12"},
        {"abc/12/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState::Unknown, "", colours::PaleGrey, "12"},
        {"18/7/5.5/20/180/45/-10/50/-1/-1/0/0/0/0/0", ProgramState(18), "", colours::Black, "7"},
        // "?" and a wrong count: unknown, the sequence label keeps its text.
        {"?", ProgramState::Unknown, "", colours::PaleGrey, "7"},
        {"0/1/5.5/20/180/45/-10/50/-1/-1/0/0/0/0", ProgramState::Unknown, "", colours::PaleGrey, "7"},
    };
    for (const Row &r : rows) {
        link.ApplyStatusPairs(QStringLiteral("obsprog_state=") + QString::fromLatin1(r.value));
        EXPECT_EQ(link.state().programState, r.state) << r.value;
        EXPECT_EQ(link.state().cell(QStringLiteral("lblObsProg")).caption, QString::fromUtf8(r.caption)) << r.value;
        EXPECT_EQ(link.state().cell(QStringLiteral("lblObsProg")).back, r.back) << r.value;
        EXPECT_EQ(link.state().cell(QStringLiteral("lblSequence")).caption, QString::fromLatin1(r.sequence)) << r.value;
    }
    // No lamp is set by the program's state.
    EXPECT_EQ(view.totalRepaints, 0);
}

TEST_F(Link, ObservationProgramPositionCameraAndProgress)
{
    // Without a mount pair in the reply, the program's own position fills the read-outs: 5.57 h is
    // 5 h 34.2 min, so 05h34m12s. The azimuth of -1001 counts as unknown and leaves its cell
    // empty, while a height of -5 is a real value and is shown.
    link.ApplyStatusPairs(QStringLiteral("obsprog_state=1/3/5.57/-20.5/-1001/-5/-12.0/94.5/30/20/3/10/0/0/0"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRa")).caption, QStringLiteral("05h34m12s"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblDe")).caption, QStringLiteral("-20°30'00\""));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblAz")).caption, QString());
    EXPECT_EQ(link.state().cell(QStringLiteral("lblAlt")).caption, QStringLiteral("-05°00'00\""));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblCameraActivity")),
              (Cell{QStringLiteral("-12.0/94.5%"), qRgb(255, 255, 0), colours::Black, {}}));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblCurrentExposure")).caption, QStringLiteral(" 3/10  >>  30s (100%)"));
    ASSERT_FALSE(markers.empty());
    EXPECT_NEAR(markers.back()[0], 5.57 * M_PI / 12, 1e-12);

    // The mount pair earlier in the same reply owns the position.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/1.0/10/90/30/0;obsprog_state=1/3/5.57/-20.5/180/45/-1000/-1000/5/0/0/0/0/0/0"));
    // Shows the mount's 1.0 h and not the program's 5.57 h. The camera values of -1000 in that
    // reply are unknown and empty the camera cell.
    EXPECT_EQ(link.state().cell(QStringLiteral("lblRa")).caption, QStringLiteral("01h00m00s"));
    EXPECT_EQ(link.state().cell(QStringLiteral("lblCameraActivity")).caption, QString());
    // With both counters at 0 the "3/10" part is left out and only the duration remains.
    EXPECT_EQ(link.state().cell(QStringLiteral("lblCurrentExposure")).caption, QStringLiteral("   >>  5s"));

    // The camera's own status owns the camera label while its lamp is green.
    link.state().lamps[33] = LampGreen;
    link.ApplyStatusPairs(QStringLiteral("obsprog_state=1/3/5.57/-20.5/180/45/-10/50/-1/-1/0/0/0/0/0"));
    // The last reply carried -1 for the duration, yet the text of the one before is still there:
    // the program did not touch the label.
    EXPECT_EQ(link.state().cell(QStringLiteral("lblCurrentExposure")).caption, QStringLiteral("   >>  5s"));
}

// Besides the lamp's state each row fixes how often it is repainted, which depends on the state
// left by the row before, so rows cannot be moved freely.
TEST_F(Link, ShutdownCalibrationFocuserAndCapTable)
{
    // Shutdown states 1 and 2 are both red, so going from one to the other repaints nothing. The
    // repeated skycalibr_state=11 is different: it repaints the grey lamp again each time. A
    // skycalibr_state that is no number reads as dark green, not as grey.
    struct Row {
        const char *pair;
        int lamp;
        LampState state;
        int repaints; // of that lamp for this pair
    } rows[] = {
        {"obs_shutdown_state=1", 25, LampRed, 1},   {"obs_shutdown_state=1", 25, LampRed, 0},
        {"obs_shutdown_state=2", 25, LampRed, 0},   {"obs_shutdown_state=10", 25, LampGrey, 1},
        {"obs_auto_shutdown_state=0", 40, LampYellow, 1}, {"obs_shutdown_gsm_state=0", 26, LampGreen, 1},
        {"skycalibr_state=x", 37, LampDarkGreen, 1}, {"skycalibr_state=11", 37, LampGrey, 1},
        {"skycalibr_state=11", 37, LampGrey, 1},     {"focuser_state=1", 38, LampDarkRed, 1},
        {"cap_state=1", 32, LampGreen, 1},           {"cap_state=3", 32, LampGrey, 1},
    };
    for (const Row &r : rows) {
        // Restarts the repaint count, so that it covers this row's pair alone.
        view.clear();
        link.ApplyStatusPairs(QString::fromLatin1(r.pair));
        EXPECT_EQ(link.state().lamps[std::size_t(r.lamp)], r.state) << r.pair;
        EXPECT_EQ(view.repaints.value(r.lamp), r.repaints) << r.pair;
    }
    // The buttons follow the same keys: shutdown state 0 allows a launch and leaves nothing to
    // reset, and cap state 2 allows opening.
    link.ApplyStatusPairs(QStringLiteral("obs_shutdown_state=0"));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdShutdownLaunch")));
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdShutdownReset")));
    link.ApplyStatusPairs(QStringLiteral("cap_state=2"));
    EXPECT_TRUE(link.state().isEnabled(QStringLiteral("cmdMountCapOpen")));
    // An unknown cap position turns both cap buttons off, since neither movement can be judged.
    link.ApplyStatusPairs(QStringLiteral("cap_state=?"));
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdMountCapOpen")));
    EXPECT_FALSE(link.state().isEnabled(QStringLiteral("cmdMountCapClose")));
    EXPECT_TRUE(view.lines.isEmpty());
}

// One cloud sensor reading goes both to the cells and to a log file, and its time stamp decides
// whether it is new. The calls build on each other, and the file is read once, after the fourth
// reading.
TEST_F(Link, CloudWatcherCellsAndLog)
{
    QTemporaryDir work;
    LinkServices s = services();
    s.workFolder = [&work] { return work.path(); };
    // A second link, because services are handed over at construction and the fixture's own link
    // has no work folder. It shares params, texts and view with the fixture, so the settings made
    // below apply to it.
    ControllerLink withLog(params, texts, view, s);
    // Temperatures are taken from the controllers, not from the temperature server, which lets the
    // reading's 8.4 become the outside temperature.
    params.set(IntKey::Tarv_temps_from_server, 0);
    params.set(IntKey::Tarv_cw_log, 1);
    // -1 marks the humidity as unknown; the log's last column then holds 0.
    withLog.state().ObservatoryHumidity = -1;
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/-15.5/1/-100000/2/1200/1/12/8.4/0/2026-12-14 21:00:00.123;x"));
    const ConsoleState &st = withLog.state();
    EXPECT_EQ(st.lamps[23], LampGreen);
    EXPECT_EQ(st.cell(QStringLiteral("lblCwClouds1")).caption, QStringLiteral(" Ciel dégagé"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCwClouds2")).caption, QStringLiteral("T° ciel : -15.5 °C"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCwRain1")).caption, QStringLiteral(" Temps sec"));
    // The rain amount of -100000 means no value, so the cell is left empty; the log still gets the
    // number as it was sent.
    EXPECT_EQ(st.cell(QStringLiteral("lblCwRain2")).caption, QString());
    EXPECT_EQ(st.cell(QStringLiteral("lblCwBrightness1")).back, qRgb(255, 187, 121));
    EXPECT_EQ(st.CloudWatcherBrightness, 1200);
    EXPECT_EQ(st.cell(QStringLiteral("lblCwWind2")).caption, QStringLiteral("12 km/h"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCwSafety")).caption, QStringLiteral("Unsafe"));
    // The cell shows the stamp without its milliseconds, while the log keeps them.
    EXPECT_EQ(st.cell(QStringLiteral("lblCwTemperature2")).caption, QStringLiteral("2026-12-14 21:00:00"));
    EXPECT_NEAR(st.OutsideTemperature, 8.4, 1e-5);

    // The same stamp again changes nothing and writes no line; "#" is never remembered.
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=3/-15.5/1/-100000/2/1200/1/12/8.4/0/2026-12-14 21:00:00.123;x"));
    // The repeated stamp came with cloud state 3, which would have changed this text; the whole
    // reading was skipped, not just its log line.
    EXPECT_EQ(st.cell(QStringLiteral("lblCwClouds1")).caption, QStringLiteral(" Ciel dégagé"));
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/-2/1/5/1/3/1/4/-3.5/1/#"));
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/-2/1/5/1/3/1/4/-3.5/1/#"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCwSafety")).caption, QStringLiteral("Safe"));
    // "#" stands for a reading without a time, so there is nothing to show here.
    EXPECT_EQ(st.cell(QStringLiteral("lblCwTemperature2")).caption, QString());

    const QByteArray log = test::readFile(work.filePath(QStringLiteral("tarv_cw.log")));
    // Three lines for four readings: the repeated stamp is missing, and "#" appears twice because
    // it never counts as already seen. The header is written once. The outside temperature is
    // reformatted with a sign and one decimal; the other readings are copied as sent.
    EXPECT_EQ(log, QByteArray("Date;Clouds;Sky Temperature;Rain State;Rain;Brightness State;Brightness;Wind State;Wind;Temperature;Safety;Humidity\r\n"
                              "2026-12-14 21:00:00.123;1;-15.5;1;-100000;2;1200;1;12;+8.4;0;0\r\n"
                              "#;1;-2;1;5;1;3;1;4;-3.5;1;0\r\n"
                              "#;1;-2;1;5;1;3;1;4;-3.5;1;0\r\n"));

    // A wrong count: lamp red and the cells cleared, once.
    view.clear();
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/2/3"));
    EXPECT_EQ(st.lamps[23], LampRed);
    EXPECT_EQ(st.cell(QStringLiteral("lblCwSafety")).caption, QStringLiteral("?"));
    withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/2/3"));
    // The second bad reading finds the lamp already red and must not repaint it.
    EXPECT_EQ(view.repaints.value(23), 1);
    // The alert contact counts only while the sensor is powered and its data available.
    withLog.ApplyStatusPairs(QStringLiteral("cw_alert_state=1"));
    // The contact reported an alert, but the sensor's data has just become unavailable, so lamp 24
    // stays grey.
    EXPECT_EQ(st.lamps[24], LampGrey);
}

// Guiding needs four values and its stamp, the second, identifies a reading. Apart from the lamp
// and caption, readings in state 4 can be logged, in pixels and in arc seconds.
TEST_F(Link, GuidingStatesAndLog)
{
    QTemporaryDir work;
    LinkServices s = services();
    s.workFolder = [&work] { return work.path(); };
    ControllerLink withLog(params, texts, view, s);
    const ConsoleState &st = withLog.state();
    // "4/t1/0.5" is one value short and so gives grey and no text, although 4 alone would mean
    // guiding. State 12 is an unknown but valid number: yellow with a question mark.
    struct Row {
        const char *value;
        LampState lamp;
        const char *caption;
    } rows[] = {
        {"3/x/1/2", LampYellow, "Calibration"}, {"4/t1/0.5", LampGrey, ""},  {"7/x/0/0", LampYellow, "Looping"},
        {"12/x/0/0", LampYellow, "?"},         {"1/x/0/0", LampDarkGreen, "Stopped"},
    };
    for (const Row &r : rows) {
        withLog.ApplyStatusPairs(QStringLiteral("guiding_state=") + QString::fromLatin1(r.value));
        EXPECT_EQ(st.lamps[39], r.lamp) << r.value;
        EXPECT_EQ(st.cell(QStringLiteral("lblGuidingActivity")).caption, QString::fromLatin1(r.caption)) << r.value;
    }
    // Guiding without the log: no file.
    withLog.ApplyStatusPairs(QStringLiteral("guiding_state=4/s1/0.4/-1"));
    EXPECT_EQ(st.lamps[39], LampGreen);
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("tarv_guiding.log"))));
    params.set(IntKey::Tarv_guiding_log, 1);
    // Arc seconds per pixel, the factor of the last two columns: 0.4 pixels become +0.6 and -1
    // becomes -1.5.
    params.set(core::SngKey::Tarv_resolution, 1.5f);
    withLog.ApplyStatusPairs(QStringLiteral("guiding_state=4/s2/0.4/-1"));
    // Same stamp as the line above, so it is not written again: the file ends up with one line for
    // s2 and one for s3. The first column is the PC's clock, not the stamp.
    withLog.ApplyStatusPairs(QStringLiteral("guiding_state=4/s2/0.4/-1"));
    withLog.ApplyStatusPairs(QStringLiteral("guiding_state=4/s3/0/0.2"));
    EXPECT_EQ(test::readFile(work.filePath(QStringLiteral("tarv_guiding.log"))),
              QByteArray("Time;RA (pixels);DEC (pixels);RA (arcsec);DEC (arcsec)\r\n"
                         "09:05:07;0.4;-1;+0.6;-1.5\r\n"
                         "09:05:07;0;0.2;+0.0;+0.3\r\n"));
    // A state code that is no integer ends the pairs there.
    view.clear();
    withLog.ApplyStatusPairs(QStringLiteral("guiding_state=x/s/0/0;router_state=1"));
    // Lamp 4 never got its router_state=1, because the pairs behind the bad one were given up; one
    // protocol line says so.
    EXPECT_EQ(st.lamps[4], LampGrey);
    EXPECT_EQ(view.lines.size(), 1);
}

// The console's two logs are files it reopens as its own at every reading: a disconnection and
// the next connection leave them as they are and go on appending to them, under their one
// header, whatever they held before.
TEST_F(Link, TheConsoleLogsGoOnAcrossADisconnection)
{
    QTemporaryDir work;
    LinkServices s = services();
    s.workFolder = [&work] { return work.path(); };
    ControllerLink withLog(params, texts, view, s);
    params.set(IntKey::Tarv_temps_from_server, 0);
    params.set(IntKey::Tarv_cw_log, 1);
    params.set(IntKey::Tarv_guiding_log, 1);
    params.set(core::SngKey::Tarv_resolution, 1.0f);
    // Unknown humidity, as in the cloud sensor test.
    withLog.state().ObservatoryHumidity = -1;
    for (int connection = 1; connection <= 3; ++connection) {
        SCOPED_TRACE(connection);
        // The connection number goes into the seconds, which gives each round a new stamp; a
        // repeated one would be skipped and leave the log a line short.
        withLog.ApplyStatusPairs(QStringLiteral("cw_state=1/-15.5/1/-100000/2/1200/1/12/8.4/0/2026-12-14 21:00:0%1.000").arg(connection));
        withLog.ApplyStatusPairs(QStringLiteral("guiding_state=4/c%1/0.5/-1").arg(connection));
        // Ends the round as a disconnection does. The next round writes through the same link,
        // which must append and must neither truncate the file nor start it with a second header.
        withLog.CloseControllers();
    }
    const QByteArray cw = test::readFile(work.filePath(QStringLiteral("tarv_cw.log")));
    EXPECT_EQ(cw.count("Date;Clouds"), 1) << cw.toStdString();
    for (int connection = 1; connection <= 3; ++connection)
        EXPECT_TRUE(cw.contains(QStringLiteral("2026-12-14 21:00:0%1.000;1;").arg(connection).toLatin1())) << cw.toStdString();
    const QByteArray guiding = test::readFile(work.filePath(QStringLiteral("tarv_guiding.log")));
    EXPECT_EQ(guiding.count("Time;RA"), 1) << guiding.toStdString();
    // With a resolution of 1.0 the arc seconds equal the pixels, so the three rounds write the
    // same figures and can simply be counted.
    EXPECT_EQ(guiding.count(";0.5;-1;+0.5;-1.0\r\n"), 3) << guiding.toStdString();
}

// Follows a bad pair through the whole path from the socket's text. Pairs before it stay applied,
// those behind it are lost, the reply is logged as incorrect, and the next reply of the same
// arrival is handled as usual.
TEST_F(Link, PairThatDoesNotConvertEndsTheReplyWithAProtocolLine)
{
    // Needed because a poll reply is ignored on a console that is not connected.
    connectConsole();
    link.processTarvData(kSlotController1,
                         QStringLiteral("tarv_ret_poll;lights_state=11;guiding_state=x/s/0/0;router_state=1;$tarv_msg;next;$"));
    EXPECT_EQ(link.state().lamps[7], LampYellow);
    EXPECT_EQ(link.state().lamps[4], LampGrey);
    ASSERT_EQ(view.lines.size(), 2);
    EXPECT_TRUE(view.lines[0].startsWith(QStringLiteral("Erreur protocole. Message incorrect reçu du contrôleur : tarv_ret_poll;")));
    EXPECT_EQ(view.lines[1], QStringLiteral("Message : next"));
}

// The calls share one state: power, mount and focuser set by one reply still count when a later
// camera_state is judged.
TEST_F(Link, CameraStatus)
{
    const ConsoleState &st = link.state();
    // No power: unknown, with the power tool tips.
    link.ApplyStatusPairs(QStringLiteral("power_camera_state=0;camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0"));
    // The camera claims to be connected, but its power is off, so its own status is not believed.
    EXPECT_EQ(st.lamps[33], LampGrey);
    EXPECT_EQ(st.lampTips[33], QString());  // state unchanged: grey since load
    link.ApplyStatusPairs(QStringLiteral("power_camera_state=1;mount_state=3/2/1/0/5/20/180/45/0;power_robofocus_state=1"));
    // The total that the progress is measured against: the 30 in the next reply, out of 60, gives
    // the 50% shown.
    link.state().ExposureDuration = 60;
    link.ApplyStatusPairs(QStringLiteral("camera_state=1/1/2/30/3/1/1/-20/-19.5/0/95/x/x/0"));
    EXPECT_EQ(st.lamps[33], LampGreen);
    EXPECT_EQ(st.lamps[36], LampGreen);
    EXPECT_TRUE(st.isEnabled(QStringLiteral("cmdCameraDisconnect")));
    EXPECT_TRUE(st.isEnabled(QStringLiteral("cmdPerformFocus(1)")));
    EXPECT_TRUE(st.isEnabled(QStringLiteral("cmdCameraExposure(1)")));
    // While an exposure runs, button 1 is on and button 0 is off.
    EXPECT_FALSE(st.isEnabled(QStringLiteral("cmdCameraExposure(0)")));
    EXPECT_EQ(st.cell(QStringLiteral("lblCameraActivity")).caption, QStringLiteral("Exposing"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCurrentExposure")).caption, QStringLiteral(" Pose 2  >>  30s (50%)"));
    // The current -19.5 is half a degree from the -20 asked for, which counts as reached and is
    // green; a cooler power of 95 already turns its own mark yellow.
    EXPECT_EQ(st.cell(QStringLiteral("shpTempStatus")).back, qRgb(0, 255, 0));
    EXPECT_EQ(st.cell(QStringLiteral("shpPowerStatus")).back, qRgb(255, 255, 0));
    EXPECT_EQ(st.cell(QStringLiteral("txtTempSetCurrent")).caption, QStringLiteral("-20"));
    EXPECT_EQ(st.cell(QStringLiteral("lblFilterStatus")).caption, QStringLiteral("Red"));
    // Image being loaded, cooler off with a 2° deviation, filter out of range.
    link.ApplyStatusPairs(QStringLiteral("camera_state=1/0/2/-2/2/0/0/-1000/-18/-20/-1000/x/x/8"));
    EXPECT_EQ(st.cell(QStringLiteral("lblCurrentExposure")).caption, QStringLiteral(" Chargement pose 2"));
    EXPECT_EQ(st.cell(QStringLiteral("shpTempStatus")).back, qRgb(255, 255, 100));
    EXPECT_EQ(st.lamps[36], LampYellow);
    EXPECT_EQ(st.cell(QStringLiteral("lblFilterStatus")).caption, QString());
    // Sky calibration running: every exposure button off.
    link.ApplyStatusPairs(QStringLiteral("skycalibr_state=1;camera_state=1/0/0/0/2/0/0/-1000/-18/-20/-1000/x/x/-1"));
    // skycalibr_state stands before camera_state in the reply, so the calibration is already known
    // when the exposure buttons are decided.
    EXPECT_FALSE(st.isEnabled(QStringLiteral("cmdCameraExposure(0)")));
    EXPECT_EQ(st.cell(QStringLiteral("lblCurrentExposure")).caption, QString());
    link.ApplyStatusPairs(QStringLiteral("camera_state=?"));
    EXPECT_EQ(st.lamps[33], LampGrey);
    EXPECT_EQ(st.lampTips[33], QStringLiteral("L'état de la caméra est inconnu"));
}

// Shows the order of the checks before a movement: connection, sky calibration, focusing, parking,
// tracking. The first that fails gives the only box, and the rows lift one obstacle after another.
TEST_F(Link, MountReadinessCheck)
{
    // Each row adds its pairs to the state left by those before it. In the second row the mount is
    // parked too, yet only the calibration is reported, because it is checked first; parking shows
    // up once calibration and focusing are over.
    struct Row {
        const char *pairs;
        bool ready;
        const char *box;
    } rows[] = {
        {"", false, "La monture n'est pas connectée.\nLe déplacement ne sera pas réalisé."},
        {"skycalibr_state=1;mount_state=3/1/1/0/5/20/180/45/0", false, "Une calibration sur le ciel est en cours"},
        {"skycalibr_state=0;focuser_state=1", false, "Une focalisation est en cours"},
        {"focuser_state=0", false, "La monture est en mode parking.\nLe déplacement ne sera pas réalisé."},
        {"mount_state=3/2/2/0/5/20/180/45/0", false, "La monture n'est pas en suivi.\nLe déplacement ne sera pas réalisé."},
        {"mount_state=3/2/1/0/5/20/180/45/0", true, ""},
    };
    for (const Row &r : rows) {
        view.clear();
        // The first row tests the untouched state. Passing its empty text on would log an
        // empty-status error instead.
        if (*r.pairs)
            link.ApplyStatusPairs(QString::fromLatin1(r.pairs));
        EXPECT_EQ(link.ShowUnavailableMessage(8158, 8162, 8085, 8095, 8097), r.ready) << r.pairs;
        EXPECT_EQ(view.boxes.join(QString()), QString::fromUtf8(r.box)) << r.pairs;
    }
}

// Damaged and random controller text never stops the link: every arrival is cut, dispatched
// and applied without a crash, and a good reply afterwards is still understood.
TEST_F(Link, RandomArrivalsAreSurvived)
{
    connectConsole();
    // Building blocks that are valid, cut short or meaningless. Joined at random they often form
    // complete replies with bad contents, which get much further into the link than pure noise
    // would.
    const QStringList pieces = {"tarv_ret_poll;", "tarv_ret_ack;", "controller_id=1;", "manage_roof=1;", "mount_state=",
                                "3/2/1/0/5.5/-20/180/45/0", "camera_state=1/1/2/30/3/1/1/-20/-19/0/95/x/x/0", "obsprog_state=",
                                "1/3/5/20/-1001/-5/-12/94/30/20/3/10/0/0/0", "cw_state=1/2/3/4/5/6/7/8/9/1/#", "guiding_state=4/s/1/2",
                                ";$", "$", ";", "=", "/", "?", "tarv_msg;", "tarv_trigger;7;", "tarv_ret_temp_proc;3;",
                                "48/10/52", "tarv_ret_wfcst_general;x;8;", "a*b*c*d*e*f*g*h*i*j*k*l", "99999999999", "é\u0001"};
    // A fixed seed gives the same arrivals at every run, so a failure can be repeated.
    QRandomGenerator rng(4747);
    for (int i = 0; i < 3000; ++i) {
        QString arrival;
        // From 0 to 11 pieces, so an empty arrival is tried as well.
        const int n = int(rng.bounded(12));
        for (int k = 0; k < n; ++k)
            arrival += pieces[qsizetype(rng.bounded(quint32(pieces.size())))];
        link.processTarvData(int(rng.bounded(quint32(kSlotCount))), arrival);
        // A random handshake can disconnect the console, after which poll replies would be ignored
        // and their handling no longer exercised.
        connectConsole();
    }
    // Ends whatever partial reply each slot still holds; otherwise the good reply sent below would
    // be appended to it and not recognised.
    for (int slot = 0; slot < kSlotCount; ++slot)
        link.processTarvData(slot, QStringLiteral("$;$"));
    view.clear();
    link.processTarvData(kSlotController1, QStringLiteral("tarv_msg;still here;$"));
    EXPECT_EQ(view.lines, QStringList{"Message : still here"});
}

TEST(PublicAddress, ServicesOfTheSettingAndTheFirstGoodAnswer)
{
    // The default setting names the three built-in services; blanks and empty items go.
    core::ParamStore params;
    // The default setting and an empty one must lead to the same built-in list, so clearing the
    // setting cannot leave the program without a service.
    EXPECT_EQ(PublicAddressServicesFrom(params.get(core::StrKey::Tarv_public_ip_services)), kPublicAddressServices);
    EXPECT_EQ(PublicAddressServicesFrom(QStringLiteral(" http://a/ip ,, http://b ")),
              (QStringList{QStringLiteral("http://a/ip"), QStringLiteral("http://b")}));
    EXPECT_EQ(PublicAddressServicesFrom(QString()), kPublicAddressServices);

    // A reply that is not four numbers 0..255 sends the question to the next service.
    const QStringList services{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")};
    // The first good answer wins: with a good first reply the second must not be used. White space
    // and line ends round an address are removed. A number above 255, a missing number and a minus
    // sign each make a reply unusable, and when all fail the result is empty.
    struct Case {
        QStringList replies;
        QString address;
    } cases[] = {
        {{QStringLiteral("203.0.113.7\n"), QStringLiteral("1.1.1.1")}, QStringLiteral("203.0.113.7")},
        {{QStringLiteral("<html>error</html>"), QStringLiteral(" 198.51.100.2 ")}, QStringLiteral("198.51.100.2")},
        {{QStringLiteral("256.1.1.1"), QStringLiteral("1.2.3"), QStringLiteral("-1.2.3.4")}, QString()},
        {{QString(), QString(), QStringLiteral("10.0.0.1\r\n")}, QStringLiteral("10.0.0.1")},
    };
    for (const Case &c : cases) {
        QStringList asked;
        const QString got = PublicAddressFrom(services, [&](const QString &url) {
            asked << url;
            // The question is counted before its reply is looked up, hence the minus one. Past the
            // end of the list, value() returns an empty string, which counts as a failed answer.
            return c.replies.value(int(asked.size()) - 1);
        });
        EXPECT_EQ(got, c.address) << c.replies.join(u'|').toStdString();
    }
}
