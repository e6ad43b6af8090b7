// A hook slot as a service answers through it: its answer fills an empty hook, never one that
// a test or a part wired earlier has set, unless the service owns the hook outright; a slot
// made without a hook (no main window, no chart mouse) drops the answer.
#include <gtest/gtest.h>

#include "core/wiring/hookslot.h"

#include <QString>

using namespace qor;

namespace {

struct Case {
    const char *name;
    bool hookSetBefore;
    bool assign;
    QString expected;
};

} // namespace

class HookSlotAnswer : public ::testing::TestWithParam<Case> {};

TEST_P(HookSlotAnswer, FillsOrKeepsTheHook)
{
    const Case &c = GetParam();
    std::function<QString(int)> hook;
    if (c.hookSetBefore)
        hook = [](int n) { return QStringLiteral("earlier %1").arg(n); };
    const core::HookSlot<QString(int)> slot(hook);
    const auto answer = [](int n) { return QStringLiteral("service %1").arg(n); };
    if (c.assign)
        slot.assign(answer);
    else
        slot.answer(answer);
    ASSERT_TRUE(bool(hook));
    EXPECT_EQ(hook(7), c.expected);
    EXPECT_EQ(slot.current()(7), c.expected) << "the slot reads the hook as it stands";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HookSlotAnswer,
    ::testing::Values(Case{"EmptyHookTakesTheAnswer", false, false, QStringLiteral("service 7")},
                      Case{"SetHookIsKept", true, false, QStringLiteral("earlier 7")},
                      Case{"AssignReplacesASetHook", true, true, QStringLiteral("service 7")},
                      Case{"AssignFillsAnEmptyHook", false, true, QStringLiteral("service 7")}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

TEST(HookSlot, WithoutAHookTheAnswerIsDropped)
{
    const core::HookSlot<void()> slot;
    int calls = 0;
    slot.answer([&] { ++calls; });
    slot.assign([&] { ++calls; });
    EXPECT_FALSE(bool(slot.current()));
    EXPECT_EQ(calls, 0);
}
