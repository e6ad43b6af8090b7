#include "chart/windows/deepskyfilterwindow.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::SngKey;

namespace {

TEST(DeepSkyFilterWindow, FillsFromTheFilterAndOkWaitsForTheApply)
{
    core::UiTexts texts;
    core::ParamStore params;
    DeepSkyFilterWindow w(texts);
    std::array<std::int16_t, 9> types{1, 1, 0, 1, 1, 1, 1, 1, 1};
    std::array<std::int16_t, 8> classes{1, 1, 0, 1, 1, 1, 1, 1};
    params.set(SngKey::DSOF_mag_max, 12.5f);
    w.fill(types, classes, params);
    EXPECT_FALSE(w.typeBox(2)->isChecked());
    EXPECT_FALSE(w.classBox(2)->isChecked());
    EXPECT_TRUE(w.magMinBox()->text().isEmpty());
    const DeepSkyFilterWindowValues v = w.values();
    EXPECT_FALSE(v.types[2]);
    EXPECT_FALSE(v.magMax.isEmpty());
    EXPECT_TRUE(w.restricts());

    // The class boxes follow the "Galaxies" type box.
    w.typeBox(0)->setChecked(false);
    EXPECT_FALSE(w.classBox(0)->isEnabled());
    w.typeBox(0)->setChecked(true);
    EXPECT_TRUE(w.classBox(0)->isEnabled());

    // OK: accepted, and a later fill keeps what the window shows.
    w.show();
    w.findChild<QPushButton *>(QStringLiteral("cmdDSObjectFilterOk"))->click();
    EXPECT_TRUE(w.accepted());
    types.fill(1);
    w.fill(types, classes, params);
    EXPECT_FALSE(w.typeBox(2)->isChecked());
    // Cancel: not accepted; the next fill shows the filter again.
    w.show();
    w.findChild<QPushButton *>(QStringLiteral("cmdDSObjectFilterCancel"))->click();
    EXPECT_FALSE(w.accepted());
    w.fill(types, classes, params);
    EXPECT_TRUE(w.typeBox(2)->isChecked());

    w.clearForCommit();
    EXPECT_TRUE(w.accepted());
    EXPECT_FALSE(w.restricts());
}

} // namespace
