// Reconnections against the observatory simulator: whatever Connect brings back, the equipment
// of every controller that is logged in again, or never left, is offered again.
#include "consolefixture.h"

#include <QRegularExpression>

using namespace qor;
using namespace qor::observatory;
using namespace qor::test;

namespace {

class Reconnect : public ConsoleFixture {
public:
    // How many frames the simulator logged whose text starts so ("N<" received, "N>" sent).
    qsizetype count(const QString &start) const
    {
        return sim->frames().filter(QRegularExpression(u'^' + QRegularExpression::escape(start))).size();
    }
    bool on(const char *control) const { return link->state().isEnabled(QString::fromLatin1(control)); }
    // Waits until `condition` holds, or controller 1 has answered `polls` more polls (what a
    // live console would have received meanwhile).
    bool waitForOrPolls(const std::function<bool()> &condition, int polls)
    {
        const qsizetype before = count(QStringLiteral("1>tarv_ret_poll"));
        return waitFor([&] { return condition() || count(QStringLiteral("1>tarv_ret_poll")) >= before + polls; });
    }
};

} // namespace

// The PC controller serves the video and the all-sky camera. Controllers 1 and 2 drop while the
// PC's link stays up: the console returns to its disconnected state and closes the PC's link
// with the others, so that Connect, once the PC is reported running, logs the PC in again and
// its handshake offers the video and all-sky switches again.
TEST_F(Reconnect, AfterControllers1And2DropThePcsEquipmentComesBack)
{
    prepare({QStringLiteral("--pc-feeds")});
    params.set(IntKey::Tarv_allsky_type, 0); // the PC's own all-sky camera, switched from the console
    console->Connect();
    auto pcEquipment = [&] {
        return console->available(Capability::ipvideo) && console->available(Capability::vcas)
               && console->available(Capability::mount) && on("cmdTarvOnOff(8)") && on("cmdTarvOnOff(10)");
    };
    ASSERT_TRUE(waitFor(pcEquipment)) << view.lines.join('\n').toStdString();

    sim->command(QStringLiteral("close 1"));
    sim->command(QStringLiteral("close 2"));
    ASSERT_TRUE(waitFor([&] { return !link->isConnected() && on("cmdConnect"); })) << view.lines.join('\n').toStdString();
    EXPECT_FALSE(on("cmdTarvOnOff(8)"));
    EXPECT_FALSE(link->socketConnected(kSlotPc)) << "the PC's link stays open while the console is disconnected";

    console->Connect();
    EXPECT_TRUE(waitForOrPolls(pcEquipment, 5)) << view.lines.join('\n').toStdString();
    EXPECT_TRUE(on("cmdTarvOnOff(8)"));
    EXPECT_TRUE(on("cmdTarvOnOff(10)"));
    EXPECT_TRUE(console->available(Capability::mount));
    EXPECT_EQ(count(QStringLiteral("3<tarv_connect_auth")), 2);
    EXPECT_TRUE(view.lines.filter(texts.text(7710)).isEmpty());
}

// One controller drops and Connect connects it alone: its own equipment comes back with its
// handshake, and the equipment of the controller that stayed, and of the PC, is still offered
// (neither is logged in again, so neither announces it again).
TEST_F(Reconnect, ReconnectingOneControllerKeepsTheOthersEquipment)
{
    struct Row {
        const char *name;
        int dropped;
        Capability own;
        const char *ownSwitch;
        Capability others;
        const char *othersSwitch;
    } rows[] = {
        {"controller 1 drops", 1, Capability::lights, "cmdTarvOnOff(0)", Capability::ipvideo, "cmdTarvOnOff(8)"},
        {"controller 2 drops", 2, Capability::ipvideo, "cmdTarvOnOff(8)", Capability::lights, "cmdTarvOnOff(0)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        start();
        ASSERT_TRUE(waitFor([&] { return on(r.ownSwitch) && on(r.othersSwitch); }));
        const QString n = QString::number(r.dropped);
        sim->command(QStringLiteral("close ") + n);
        ASSERT_TRUE(waitFor([&] { return view.lines.contains(texts.text(7686) + n) && on("cmdConnect"); }))
            << view.lines.join('\n').toStdString();
        ASSERT_TRUE(link->isConnected());
        EXPECT_FALSE(console->available(r.own));

        console->Connect();
        ASSERT_TRUE(waitFor([&] { return console->available(r.own) && !console->busy(); })) << view.lines.join('\n').toStdString();
        // The dropped controller's handshake has been applied: the others' entries are what is left.
        EXPECT_TRUE(on(r.ownSwitch));
        EXPECT_TRUE(console->available(r.others));
        EXPECT_TRUE(on(r.othersSwitch));
        EXPECT_TRUE(console->available(Capability::mount));
        EXPECT_TRUE(console->available(Capability::camera));
        EXPECT_TRUE(link->isConnected());
        EXPECT_TRUE(view.lines.filter(texts.text(7710)).isEmpty());
        EXPECT_EQ(count(QStringLiteral("%1<tarv_connect_auth").arg(3 - r.dropped)), 1);
        console.reset();
        link.reset();
        sim.reset();
    }
}

// The PC controller's link drops alone: the next poll reply that reports the PC running logs it
// in again, and its handshake offers its equipment again without any claim taken for a
// duplicate.
TEST_F(Reconnect, ThePcLostAloneJoinsAgainWithItsEquipment)
{
    prepare({QStringLiteral("--pc-feeds")});
    console->Connect();
    auto pcEquipment = [&] { return console->available(Capability::ipvideo) && console->available(Capability::mount) && on("cmdTarvOnOff(8)"); };
    ASSERT_TRUE(waitFor(pcEquipment)) << view.lines.join('\n').toStdString();
    sim->command(QStringLiteral("close 3"));
    ASSERT_TRUE(waitFor([&] { return view.lines.contains(texts.text(8328)); })) << view.lines.join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return pcEquipment() && count(QStringLiteral("3<tarv_connect_auth")) == 2; }))
        << view.lines.join('\n').toStdString();
    EXPECT_TRUE(link->isConnected());
    EXPECT_TRUE(view.lines.filter(texts.text(7710)).isEmpty());
}
