#include "chart/interaction/sidepanel.h"
#include "core/settings/paramstore.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;

namespace {

TEST(SidePanel, GroupsAndTheChartsPlace)
{
    struct Row {
        const char *name;
        std::int16_t panel, find, field, info;
        bool search, separator0;
        float chartLeft, chartWidth;
    } rows[] = {
        {"panel off hides everything", 0, 1, 1, 1, false, false, 0.0f, 9000.0f},
        {"only the quick search", 1, 1, 0, 0, true, false, 2700.0f, 6300.0f},
        {"all groups", 1, 1, 1, 1, true, true, 2700.0f, 6300.0f},
        {"no group", 1, 0, 0, 0, false, false, 0.0f, 9000.0f},
    };
    for (const Row &r : rows) {
        core::ParamStore p;
        p.set(IntKey::Control_pannel, r.panel);
        p.set(IntKey::Find_integrate, r.find);
        p.set(IntKey::Field_integrate, r.field);
        p.set(IntKey::Info_integrate, r.info);
        const SidePanelLayout l = PrepareSidePanel(p, 9000.0f);
        EXPECT_EQ(l.search, r.search) << r.name;
        EXPECT_EQ(l.separator0, r.separator0) << r.name;
        EXPECT_EQ(l.chartLeft, r.chartLeft) << r.name;
        EXPECT_EQ(l.chartWidth, r.chartWidth) << r.name;
    }
    core::ParamStore p;
    EXPECT_EQ(PrepareSidePanel(p, 1000.0f).chartWidth, 0.0f);
}

TEST(SidePanel, FieldBoxesReadBackOnEnter)
{
    core::ParamStore p;
    p.set(IntKey::Field_square, 1);
    std::array<QString, 12> boxes{QStringLiteral("5"),  QStringLiteral("35.5"), QStringLiteral("x"),
                                  QStringLiteral("-0"), QStringLiteral("30"),   QStringLiteral("0"),
                                  QStringLiteral("10"), QStringLiteral("0"),    QStringLiteral("0"),
                                  QStringLiteral("3"),  QStringLiteral("3"),    QStringLiteral("3")};
    ASSERT_TRUE(ApplyFieldBoxes(boxes, p));
    EXPECT_EQ(p.get(IntKey::Ra_m), 36); // 35.5 to the even 36
    EXPECT_EQ(p.get(IntKey::Ra_s), 0);  // no number reads as 0
    EXPECT_EQ(p.get(IntKey::De_d), 0);
    EXPECT_EQ(p.get(IntKey::De_m), 30);
    EXPECT_EQ(p.get(IntKey::De_negzero), 1);
    EXPECT_EQ(p.get(IntKey::Field_y_d), 10); // square: the width's boxes
    EXPECT_EQ(FieldBoxTexts(p)[3], QStringLiteral("-0"));
    EXPECT_TRUE(FieldBoxTexts(p)[9].isEmpty());

    // Beyond 16 bits: refused, nothing written.
    boxes[0] = QStringLiteral("70000");
    boxes[1] = QStringLiteral("1");
    EXPECT_FALSE(ApplyFieldBoxes(boxes, p));
    EXPECT_EQ(p.get(IntKey::Ra_m), 36);
}

} // namespace
