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

// A stored member the mount does not have stays chosen under its number and is kept by
// Close: beyond the members the mount published it is reported (5763) once; with no member
// published (no connection yet) nothing is checked and nothing is lost.
TEST(IndiOptionsWindow, MembersBeyondTheMountsListAreKeptAndReported)
{
    struct Row {
        const char *name;
        QStringList members;
        std::vector<int> messages;
    } rows[] = {
        {"four members", {"1x", "2x", "3x", "4x"}, {5762, 5763}},
        {"no member published", {}, {5762}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        core::ParamStore params{test::fixedSettingsEnvironment()};
        core::UiTexts texts;
        core::RecordingMessageSink sink;
        core::Messages messages(texts, sink);
        params.set(core::DblKey::Ascom_rate_ra_p, 5);
        params.set(core::DblKey::Ascom_rate_de_p, 7);
        params.set(core::DblKey::Ascom_rate_ra_m, 1);
        IndiOptionsWindow window(params, messages, texts, {row.members, true, false, false});
        window.show();
        EXPECT_EQ(window.rateBox(2)->currentText(), "Vitesse 6");
        EXPECT_EQ(window.rateBox(6)->currentText(), "Vitesse 8");
        EXPECT_EQ(window.rateBox(3)->currentText(), row.members.isEmpty() ? QString("Vitesse 2") : QString("2x"));
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(params.get(core::DblKey::Ascom_rate_ra_p), 5);
        EXPECT_EQ(params.get(core::DblKey::Ascom_rate_de_p), 7);
        EXPECT_EQ(params.get(core::DblKey::Ascom_rate_ra_m), 1);
        EXPECT_EQ(params.get(core::DblKey::Ascom_rate_ra_c), -1);
        ASSERT_EQ(sink.boxes().size(), row.messages.size());
        for (std::size_t i = 0; i < row.messages.size(); ++i)
            EXPECT_TRUE(sink.boxes()[i].text.startsWith(texts.text(row.messages[i]).left(20))) << row.messages[i];
    }

    // Picking a member of the mount replaces the foreign one.
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    for (core::DblKey k : {core::DblKey::Ascom_rate_ra_c_m, core::DblKey::Ascom_rate_ra_c, core::DblKey::Ascom_rate_ra_p,
                           core::DblKey::Ascom_rate_ra_m, core::DblKey::Ascom_rate_de_c_m, core::DblKey::Ascom_rate_de_c,
                           core::DblKey::Ascom_rate_de_p, core::DblKey::Ascom_rate_de_m})
        params.set(k, 0);
    params.set(core::DblKey::Ascom_rate_ra_p, 9);
    IndiOptionsWindow window(params, messages, texts, {{"1x", "2x"}, true, false, false});
    window.show();
    window.rateBox(2)->setCurrentIndex(window.rateBox(2)->findText("2x"));
    window.closeAndStore();
    EXPECT_EQ(params.get(core::DblKey::Ascom_rate_ra_p), 1);
    EXPECT_TRUE(sink.boxes().empty());
}
