// The Aude and Astro-Physics options: the Aude OK rule on a table of boxes, and both dialogs
// offscreen driven with real clicks and keys.
#include "telescope/windows/controlleroptions.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/fixedsettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;

TEST(AudeOptions, OkRule)
{
    struct Row {
        const char *name;
        int type;
        bool native;
        const char *pulse, *delay;
        int message;
        int storedPulse, storedMode, storedDelay;
        bool changed;
    } rows[] = {
        {"unchanged", 1, false, "200", "0", 0, 200, 2, 0, false},
        {"native mode", 1, true, "200", "150", 0, 200, 1, 150, true},
        {"width 300", 1, false, "300", "0", 5487, 200, 2, 0, true},
        {"width beyond 16 bits", 1, false, "99999", "0", 5487, 200, 2, 0, true},
        {"empty width", 1, false, "", "0", 5486, 130, 2, 0, true},
        {"empty delay", 1, false, "200", "", 0, 200, 2, 0, false},
        {"delay beyond 32 bits", 1, false, "200", "99999999999", 0, 200, 2, 0, false},
        {"width +12", 1, false, "+12", "7", 0, 12, 2, 7, true},
        {"not serial", 2, true, "12", "7", 0, 200, 2, 5, false},
    };
    for (const Row &r : rows) {
        core::ParamStore params{test::fixedSettingsEnvironment()};
        params.set(IntKey::Telescope_type, std::int16_t(r.type));
        params.set(core::LngKey::Thc_delay_slew, r.type == 1 ? 0 : 5);
        const AudeOkResult got = AudeOptionsOk(params, r.native, QString::fromLatin1(r.pulse),
                                               QString::fromLatin1(r.delay), 2, 200);
        EXPECT_EQ(got.message, r.message) << r.name;
        EXPECT_EQ(got.changed, r.changed) << r.name;
        EXPECT_EQ(params.get(IntKey::Audecom_pulse_width), r.storedPulse) << r.name;
        EXPECT_EQ(params.get(IntKey::Audecom_mode), r.storedMode) << r.name;
        EXPECT_EQ(params.get(core::LngKey::Thc_delay_slew), r.storedDelay) << r.name;
    }
}

TEST(AudeOptions, DialogStoresOnOkOnly)
{
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    params.set(IntKey::Telescope_type, 1);
    AudeOptionsDialog d(params, messages, texts);
    d.activate();
    d.show();
    auto *pulse = d.findChild<QLineEdit *>("txtPulseWidth");
    EXPECT_EQ(pulse->text(), "200");
    EXPECT_TRUE(d.findChild<QRadioButton *>("optAudeControllerMode1")->isChecked());
    pulse->selectAll();
    QTest::keyClicks(pulse, "300");
    // Escape is Cancel: nothing stored.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(params.get(IntKey::Audecom_pulse_width), 200);
    d.activate();
    d.show();
    pulse->setText("120");
    QTest::mouseClick(d.findChild<QRadioButton *>("optAudeControllerMode0"), Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(d.findChild<QPushButton *>("cmdOptionsOK"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(params.get(IntKey::Audecom_pulse_width), 120);
    EXPECT_EQ(params.get(IntKey::Audecom_mode), 1);
    EXPECT_TRUE(sink.boxes().empty());
}

TEST(AstroPhysicsOptions, SpeedAboveTwoShowsNineHundredAndOkStoresIt)
{
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    params.set(IntKey::Astrophysics_slew_speed, 5);
    params.set(IntKey::Telescope_type, 2); // stored whatever the interface
    AstroPhysicsOptionsDialog d(params, texts);
    d.activate();
    d.show();
    auto *list = d.findChild<QComboBox *>("cmbAstroPhysicsSlewingSpeed");
    EXPECT_EQ(list->currentText(), "900x");
    QTest::mouseClick(d.findChild<QPushButton *>("cmdOptionsOK"), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Astrophysics_slew_speed), 1);
    d.activate();
    d.show();
    list->setCurrentIndex(2);
    QTest::mouseClick(d.findChild<QPushButton *>("cmdOptionsCancel"), Qt::LeftButton);
    EXPECT_EQ(params.get(IntKey::Astrophysics_slew_speed), 1);
}
