// The tracking-rate drift dialog: ranges, step from the increment, refusal of a non-positive
// increment, Apply sending 701/702 after storing, Reset and Cancel storing nothing.
#include "telescope/windows/driftdialog.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/fixedsettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;
using core::LngKey;

namespace {

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    std::vector<std::pair<int, int>> sent; // code, stored drift at the time
    QStringList reports;
    DriftDialog dialog{params, messages, texts,
                       [this](int code) {
                           sent.emplace_back(code, params.get(code == 701 ? LngKey::Thc_tracking_ra
                                                                          : LngKey::Thc_tracking_de));
                       },
                       [this](const QString &t) { reports << t; }};
    template <class T> T *child(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }
};

TEST(DriftDialog, ApplyStoresThenSends)
{
    Rig r;
    r.dialog.fill();
    EXPECT_EQ(r.child<QSpinBox>("txtSpeedRA")->maximum(), 99999999);
    EXPECT_EQ(r.child<QSpinBox>("txtSpeedDE")->minimum(), -9999999);
    EXPECT_EQ(r.child<QSpinBox>("txtSpeedRA")->singleStep(), 100);
    r.child<QSpinBox>("txtSpeedRA")->setValue(-15);
    r.child<QPushButton>("cmdApply")->click();
    ASSERT_EQ(r.sent.size(), 2u);
    EXPECT_EQ(r.sent[0], std::make_pair(701, -15));
    EXPECT_EQ(r.sent[1], std::make_pair(702, 0));
    EXPECT_EQ(r.reports[0], r.texts.text(5534) + QStringLiteral("-15"));
}

TEST(DriftDialog, IncrementRules)
{
    Rig r;
    r.dialog.fill();
    QLineEdit *incr = r.child<QLineEdit>("txtSpeedIncrRA");
    incr->setText(QStringLiteral("-"));
    EXPECT_TRUE(r.sink.boxes().empty());
    incr->setText(QStringLiteral("250"));
    EXPECT_EQ(r.child<QSpinBox>("txtSpeedRA")->singleStep(), 250);
    for (const char *bad : {"0", "-5"}) {
        r.sink.clear();
        incr->setText(QLatin1String(bad));
        ASSERT_EQ(r.sink.boxes().size(), 1u) << bad;
        EXPECT_EQ(r.sink.boxes()[0].text, r.texts.text(5501));
        EXPECT_TRUE(incr->text().isEmpty());
    }
}

TEST(DriftDialog, ResetThenCancelStoresNothing)
{
    Rig r;
    r.params.set(LngKey::Thc_tracking_ra, 40);
    r.dialog.fill();
    r.child<QPushButton>("cmdReset")->click();
    r.child<QPushButton>("cmdCancel")->click();
    EXPECT_EQ(r.params.get(LngKey::Thc_tracking_ra), 40);
    EXPECT_TRUE(r.sent.empty());
    r.dialog.fill();
    r.child<QPushButton>("cmdReset")->click();
    r.child<QPushButton>("cmdApply")->click();
    EXPECT_EQ(r.params.get(LngKey::Thc_tracking_ra), 0);
    EXPECT_EQ(r.sent.size(), 2u);
}

// The help tips of the window's activation, each control's own; none without the option.
TEST(DriftDialog, HelpTipsFollowTheOption)
{
    Rig r;
    r.params.set(core::IntKey::Display_tooltips_help, 1);
    r.dialog.fill();
    EXPECT_EQ(r.child<QPushButton>("cmdReset")->toolTip(), QStringLiteral("Réinitialisation des valeurs de dérive"));
    EXPECT_EQ(r.child<QPushButton>("cmdApply")->toolTip(), QStringLiteral("Appliquer les changements"));
    EXPECT_EQ(r.child<QPushButton>("cmdCancel")->toolTip(), QStringLiteral("Annuler les changements"));
    EXPECT_TRUE(r.child<QSpinBox>("txtSpeedRA")->toolTip().contains(
        QStringLiteral("Boutons d'incrément et décrément de la valeur de dérive Alpha")));
    EXPECT_TRUE(r.child<QSpinBox>("txtSpeedDE")->toolTip().contains(
        QStringLiteral("Boutons d'incrément et décrément de la valeur de dérive Delta")));
    r.params.set(core::IntKey::Display_tooltips_help, 0);
    r.dialog.fill();
    for (QWidget *c : r.dialog.findChildren<QWidget *>())
        EXPECT_TRUE(c->toolTip().isEmpty()) << c->objectName().toStdString();
}

} // namespace
