// Whether the computer is on line, from NetworkManager's state, against python3-dbusmock's
// NetworkManager on a private bus standing in for the system bus.
#include "options/versioncheck.h"
#include "support/privatebus.h"

#include <gtest/gtest.h>

using namespace qor;
using options::ConnectionState;

namespace {

struct StateRow {
    const char *name;
    uint state; // NMState
    ConnectionState expected;
};

// One program per bus: the system-bus address is read once per process.
TEST(ConnectionState, NetworkManagerStatesThenNoNetworkManagerThenNoBus)
{
    if (!test::MockSystemService::available(QStringLiteral("networkmanager")))
        GTEST_SKIP() << "python3-dbusmock or dbus is not installed";
    auto nm = std::make_unique<test::MockSystemService>();
    ASSERT_TRUE(nm->start(QStringLiteral("networkmanager"), QStringLiteral("org.freedesktop.NetworkManager")));

    const StateRow rows[] = {
        {"connected globally", 70, ConnectionState::Online},
        {"connected to the site", 60, ConnectionState::Online},
        {"connected locally", 50, ConnectionState::Online},
        {"connecting", 40, ConnectionState::Offline},
        {"disconnecting", 30, ConnectionState::Offline},
        {"disconnected", 20, ConnectionState::Offline},
        {"asleep", 10, ConnectionState::Offline},
        {"unknown", 0, ConnectionState::Unknown},
    };
    for (const StateRow &row : rows) {
        ASSERT_TRUE(test::setNetworkManagerState(row.state)) << row.name;
        EXPECT_EQ(options::NetworkManagerState(), row.expected) << row.name;
        EXPECT_EQ(options::GetInternetConnectionState(), row.expected != ConnectionState::Offline) << row.name;
    }

    // No NetworkManager on the bus: not known, taken as on line.
    nm->stopMock();
    EXPECT_EQ(options::NetworkManagerState(), ConnectionState::Unknown);
    EXPECT_TRUE(options::GetInternetConnectionState());

    // No system bus at all any more: the same, at once.
    nm.reset();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(options::NetworkManagerState(), ConnectionState::Unknown);
    EXPECT_TRUE(options::GetInternetConnectionState());
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
