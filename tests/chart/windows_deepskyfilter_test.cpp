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

// Each activation sets the help tips while the option asks for them, and clears every one
// otherwise.
TEST(DeepSkyFilterWindow, HelpTipsFollowTheOptionAtEachActivation)
{
    core::UiTexts texts;
    core::ParamStore params;
    DeepSkyFilterWindow w(texts);
    std::array<std::int16_t, 9> types{};
    types.fill(1);
    std::array<std::int16_t, 8> classes{};
    classes.fill(1);
    params.set(IntKey::Display_tooltips_help, 1);
    w.fill(types, classes, params);
    EXPECT_EQ(w.classBox(3)->toolTip(), QStringLiteral("Classes de galaxies pouvant être filtrées"));
    EXPECT_EQ(w.typeBox(0)->toolTip(), QStringLiteral("Types d'objets pouvant être filtrés"));
    EXPECT_EQ(w.magMinBox()->toolTip(), QStringLiteral("Magnitude minimale à respecter (primaire si étoile double)"));
    EXPECT_EQ(w.findChild<QPushButton *>(QStringLiteral("cmdDSObjectFilterCancel"))->toolTip(),
              QStringLiteral("Fermer la fenêtre de filtre sur les objets et annuler les modifications"));
    int tipped = 0;
    for (QWidget *c : w.findChildren<QWidget *>())
        tipped += !c->toolTip().isEmpty();
    // OK, Cancel, all, none, 9 types, 8 classes, 2 Messier, 4 bounds, 4 clear buttons, 4 options.
    EXPECT_EQ(tipped, 35);
    params.set(IntKey::Display_tooltips_help, 0);
    w.fill(types, classes, params);
    for (QWidget *c : w.findChildren<QWidget *>())
        EXPECT_TRUE(c->toolTip().isEmpty()) << c->metaObject()->className();
}

} // namespace
