// The INDI options window: rate members, management options and what Close stores.
#include "telescope/windows/indioptionswindow.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/fixedsettings.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

TEST(IndiOptionsWindow, ShowsTheMountAndStoresMemberNumbers)
{
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    params.set(core::DblKey::Ascom_rate_ra_p, 2);
    IndiMountDescription mount{{"1x", "2x", "3x", "4x"}, true, false, true};
    IndiOptionsWindow window(params, messages, texts, mount);
    window.show();
    EXPECT_TRUE(window.systemLabel()->text().endsWith(texts.text(5777)));
    EXPECT_EQ(window.rateBox(2)->currentText(), "3x");
    EXPECT_EQ(window.rateBox(0)->currentText(), "");
    for (int i = 0; i < 8; ++i)
        window.rateBox(i)->setCurrentIndex(i % 4 + 1);
    window.manageTracking()->setChecked(false);
    bool managed = true;
    window.trackingManagedChanged = [&](bool on) { managed = on; };
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(params.get(core::DblKey::Ascom_rate_ra_c_m), 0);
    EXPECT_EQ(params.get(core::DblKey::Ascom_rate_de_m), 3);
    EXPECT_EQ(params.get(core::IntKey::Ascom_manage_sideral_tracking), 0);
    EXPECT_FALSE(managed);
    EXPECT_TRUE(sink.boxes().empty());

    window.rateBox(5)->setCurrentIndex(0);
    window.closeAndStore();
    EXPECT_EQ(params.get(core::DblKey::Ascom_rate_de_c), -1);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(AlignmentModeText({{}, false, true, false}), 5785);
    EXPECT_EQ(EquatorialSystemText({{}, false, true, false}), 5778);
}
