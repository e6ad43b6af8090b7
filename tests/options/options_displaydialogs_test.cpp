// Chart fonts, line widths and label choices, driven with real clicks and keys on the
// offscreen platform: what each stores, when, and which pending flag the options dialog's
// Apply then acts on.
#include "dialogdriving.h"
#include "optionsfixture.h"

#include "options/windows/chartdisplaydialogs.h"
#include "options/windows/optionsdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;
using core::SngKey;
using core::StrKey;
using test::child;

namespace {

// Takes the text before the first CRLF of each recorded box and reads it as a number, in the order
// the boxes were shown. A box reading "60\r\n« 7646 » ..." gives 60, and a first line that is no
// number gives 0. Tests compare the whole list, so an extra message fails them as surely as a
// missing one.
std::vector<int> shownNumbers(const core::RecordingMessageSink &sink)
{
    std::vector<int> n;
    for (const auto &b : sink.boxes())
        n.push_back(b.text.section(QStringLiteral("\r\n"), 0, 0).toInt());
    return n;
}

// ---- Chart fonts -----------------------------------------------------------------------------

TEST(MapFonts, DefaultRestoresTheSlotsOnlyAndCloseAsksForARedraw)
{
    test::OptionsFixture f;
    f.params.set(StrKey::Font_objects_name, QStringLiteral("Courier"));
    f.params.set(SngKey::Font_objects_size, 14.0f);
    f.params.set(IntKey::Font_const2_bold, 0);
    // These two are not font slots. They are set to 1 so that the checks after Close can tell
    // whether Default reached beyond the slots.
    f.params.set(IntKey::Font_interface_truetype, 1);
    f.params.set(IntKey::Font_control_panel_iz, 1);
    MapFontsDialog d(f.params, f.messages, f.state.flags, f.context.locale);
    d.show();
    EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblFont(0)"))->text(), QStringLiteral("Courier 14"));
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdDefault")));
    EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblFont(0)"))->text(), QStringLiteral("Arial 7"));
    // The label's text carries just the name and size, so bold and italic are read from the font
    // the label is drawn in.
    const QFont s3 = child<QLabel>(d, QStringLiteral("lblFont(3)"))->font();
    EXPECT_EQ(s3.pointSizeF(), 11.0);
    EXPECT_TRUE(s3.bold());
    EXPECT_TRUE(s3.italic());
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdClose")));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(StrKey::Font_objects_name), QStringLiteral("Arial"));
    EXPECT_EQ(f.params.get(SngKey::Font_objects_size), 7.0f);
    EXPECT_EQ(f.params.get(IntKey::Font_const2_bold), 1);
    EXPECT_EQ(f.params.get(IntKey::Font_interface_truetype), 1);
    EXPECT_EQ(f.params.get(IntKey::Font_control_panel_iz), 1);
    // The pending flags use -1 for set and 0 for clear. Close asks for a redraw, but the panel
    // flag stays clear because no panel list was moved here.
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
    EXPECT_EQ(f.state.flags.PanelFontsChanged, 0);
    EXPECT_TRUE(f.sink.boxes().empty());
}

TEST(MapFonts, AChosenFontIsStoredAtOnceAndCancelChangesNothing)
{
    test::OptionsFixture f;
    MapFontsDialog d(f.params, f.messages, f.state.flags, f.context.locale);
    // The hook below reads this variable by reference, so the test changes the chooser's reply
    // between clicks: a font stands for OK, an empty optional for Cancel.
    std::optional<ChartFont> answer = ChartFont{QStringLiteral("Times"), 9.5f, true, false};
    ChartFont offered;
    d.chooseFont = [&](const ChartFont &current) {
        offered = current;
        return answer;
    };
    d.show();
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdFont(1)")));
    // The chooser is handed the slot's present font as its starting point, here the grid's
    // default.
    EXPECT_EQ(offered, (ChartFont{QStringLiteral("Arial"), 8.0f, false, false}));
    // Read while the dialog is still open: the font is stored by the choice itself and does not
    // wait for Close.
    EXPECT_EQ(f.params.get(StrKey::Font_grid_name), QStringLiteral("Times"));
    EXPECT_EQ(f.params.get(SngKey::Font_grid_size), 9.5f);
    EXPECT_EQ(f.params.get(IntKey::Font_grid_bold), 1);
    // French locale: the sample shows the decimal comma.
    EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblFont(1)"))->text(), QStringLiteral("Times 9,5"));
    // From here the chooser answers as if cancelled. The name is the telling check: had the
    // earlier answer been used again, the azimuth font would read Times.
    answer.reset();
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdFont(6)")));
    EXPECT_EQ(f.params.get(StrKey::Font_azimut_name), QStringLiteral("Arial"));
    EXPECT_EQ(f.params.get(IntKey::Font_azimut_bold), 1);
}

TEST(MapFonts, TrueTypeMessageOnlyWhenTheSettingEndsChanged)
{
    // The message depends on comparing the setting at Close with its value at opening, not on
    // whether the box was touched: two clicks bring it back to 0, so nothing is said.
    struct Case {
        const char *name;
        int clicks;
        bool message;
    };
    for (const Case c : {Case{"untouched", 0, false}, Case{"ticked", 1, true}, Case{"ticked then unticked", 2, false}}) {
        test::OptionsFixture f;
        MapFontsDialog d(f.params, f.messages, f.state.flags, f.context.locale);
        d.show();
        for (int i = 0; i < c.clicks; ++i)
            test::clickOn(child<QCheckBox>(d, QStringLiteral("chkUseTrueTypeFonts")));
        // The setting starts at 0 and follows the box at each click, so its value is the parity of
        // the clicks: 0, 1, then 0 again.
        EXPECT_EQ(f.params.get(IntKey::Font_interface_truetype), c.clicks % 2) << c.name;
        EXPECT_TRUE(f.sink.boxes().empty()) << c.name; // nothing before Close
        test::clickOn(child<QPushButton>(d, QStringLiteral("cmdClose")));
        EXPECT_EQ(shownNumbers(f.sink), c.message ? std::vector<int>{7967} : std::vector<int>{}) << c.name;
    }
}

TEST(MapFonts, TheInformationZoneListStoresItsOwnSettingAndEscapeStoresLikeClose)
{
    test::OptionsFixture f;
    MapFontsDialog d(f.params, f.messages, f.state.flags, f.context.locale);
    d.show();
    // cmbControlPanel(1) sits beside "Zone d'information :" (label 2).
    auto *list = child<QComboBox>(d, QStringLiteral("cmbControlPanel(1)"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(f.params.get(IntKey::Font_control_panel_iz), 0); // stored at Close only
    // Sent to the dialog and not to the list. In this window Escape is a way to close and store,
    // unlike in the label options, where it gives the changes up.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Font_control_panel_iz), 1);
    // The two neighbouring lists were not moved. Their zeros show that the second list is not
    // written to another list's setting.
    EXPECT_EQ(f.params.get(IntKey::Font_control_panel_fdz), 0);
    EXPECT_EQ(f.params.get(IntKey::Font_control_panel_qsz), 0);
    // A moved panel list raises the panel flag as well as the redraw flag.
    EXPECT_EQ(f.state.flags.PanelFontsChanged, -1);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
}

TEST(MapFonts, ToolTipsFollowTheHelpSetting)
{
    test::OptionsFixture f;
    MapFontsDialog d(f.params, f.messages, f.state.flags, f.context.locale);
    d.show();
    EXPECT_EQ(child<QPushButton>(d, QStringLiteral("cmdFont(7)"))->toolTip(), QStringLiteral("2014"));
    // The help setting is read when the window is shown, so the same dialog must drop its tips on
    // a second show without being built again.
    d.hide();
    f.params.set(IntKey::Display_tooltips_help, 0);
    d.show();
    for (QWidget *w : d.findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

// ---- Line widths -----------------------------------------------------------------------------

TEST(MapLines, OutOfRangeWidthsShowOneAndCloseStoresTheLists)
{
    test::OptionsFixture f;
    // 0, -3 and 6 are widths the lists do not offer and must show as 1; the 4 given to the horizon
    // is offered and must be kept.
    f.params.set(IntKey::Line_constellation_lines, 0);
    f.params.set(IntKey::Line_constellation_limits, -3);
    f.params.set(IntKey::Line_grid, 6);
    f.params.set(IntKey::Line_horizon, 4);
    MapLinesDialog d(f.params, f.texts, f.state.flags);
    d.show();
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("cmbConstellationLines"))->currentText(), QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("cmbConstellationLimits"))->currentText(), QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("cmbGrid"))->currentText(), QStringLiteral("1"));
    EXPECT_EQ(child<QComboBox>(d, QStringLiteral("cmbHorizonLine"))->currentText(), QStringLiteral("4"));
    auto *equator = child<QComboBox>(d, QStringLiteral("cmbEquatorLine"));
    equator->setFocus();
    // Two steps down from the default width: 1 to 2, then 2 to 3.
    QTest::keyClick(equator, Qt::Key_Down);
    QTest::keyClick(equator, Qt::Key_Down);
    QTest::keyClick(&d, Qt::Key_Escape);
    // Closing stores what the lists show, even those left untouched, so the out-of-range values
    // are replaced by 1 in the settings too.
    EXPECT_EQ(f.params.get(IntKey::Line_constellation_lines), 1);
    EXPECT_EQ(f.params.get(IntKey::Line_constellation_limits), 1);
    EXPECT_EQ(f.params.get(IntKey::Line_grid), 1);
    EXPECT_EQ(f.params.get(IntKey::Line_horizon), 4);
    EXPECT_EQ(f.params.get(IntKey::Line_equator), 3);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
}

TEST(MapLines, DefaultWritesAtOnce)
{
    test::OptionsFixture f;
    f.params.set(IntKey::Line_meridian, 5);
    MapLinesDialog d(f.params, f.texts, f.state.flags);
    d.show();
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdDefault")));
    EXPECT_EQ(f.params.get(IntKey::Line_meridian), 1);
    // Default has already written the width, yet the redraw is not asked for until Close.
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, 0);
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdClose")));
    // Close writes the lists back, so Default must have reset them too; a list still showing 5
    // would undo it here.
    EXPECT_EQ(f.params.get(IntKey::Line_meridian), 1);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
}

// ---- Label options ---------------------------------------------------------------------------

TEST(LabelOptions, TicksStoredPerMode)
{
    struct Case {
        const char *name;
        LabelTarget target;
        std::vector<int> ticked; // boxes 0..4 ticked by the user (after clearing all)
        // Sum of the ticked boxes' values: box 0 is 1, box 1 is 2, box 2 is 4 and box 4 is 8.
        // Boxes 1 and 2 give 2 + 4 = 6, and all four give 15. Box 3, the constellation, has no bit
        // here and goes to its own setting.
        int bits;
        int constellation; // stars only (-1: not looked at)
        // With nothing ticked, OK shows message 6678 and stores 1, which is box 0. The
        // constellation alone counts as a choice: bits 0 and no message.
        bool warning;
    };
    const Case cases[] = {
        {"deep sky, common name only", LabelTarget::DeepSky, {4}, 8, -1, false},
        {"stars, constellation only", LabelTarget::Stars, {3}, 0, 1, false},
        {"stars, nothing", LabelTarget::Stars, {}, 1, 0, true},
        {"deep sky, nothing", LabelTarget::DeepSky, {}, 1, -1, true},
        {"stars, magnitude and distance", LabelTarget::Stars, {1, 2}, 6, 0, false},
        {"deep sky, all", LabelTarget::DeepSky, {0, 1, 2, 4}, 15, -1, false},
    };
    for (const Case &c : cases) {
        test::OptionsFixture f;
        LabelOptionsDialog d(c.target, f.params, f.messages, f.state.flags);
        d.show();
        for (int i = 0; i < 5; ++i) {
            auto *box = child<QCheckBox>(d, QStringLiteral("chkLabelInfo(%1)").arg(i));
            // A box hidden in this mode can still be ticked, and a user could not click it, so
            // only visible ones are cleared.
            if (box->isVisible() && box->isChecked())
                test::clickOn(box);
        }
        for (int i : c.ticked)
            test::clickOn(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(%1)").arg(i)));
        test::clickOn(child<QPushButton>(d, QStringLiteral("cmdOK")));
        EXPECT_FALSE(d.isVisible()) << c.name;
        const bool stars = c.target == LabelTarget::Stars;
        EXPECT_EQ(f.params.get(stars ? IntKey::Stars_label_type : IntKey::Deepsky_label_types), c.bits) << c.name;
        if (c.constellation >= 0) {
            EXPECT_EQ(f.params.get(IntKey::Stars_label_cnst), c.constellation) << c.name;
        }
        EXPECT_EQ(shownNumbers(f.sink), c.warning ? std::vector<int>{6678} : std::vector<int>{}) << c.name;
        // OK raises the flag even in the rows where the message was shown.
        EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1) << c.name;
    }
}

TEST(LabelOptions, DefaultsFillAndHiddenBitIsDropped)
{
    test::OptionsFixture f;
    {
        LabelOptionsDialog d(LabelTarget::DeepSky, f.params, f.messages, f.state.flags);
        d.show();
        EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(0)"))->isChecked());
        EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(4)"))->isChecked());
        EXPECT_FALSE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(3)"))->isVisible());
        EXPECT_EQ(child<QCheckBox>(d, QStringLiteral("chkDisplayMagXx"))->toolTip(), QStringLiteral("2191"));
    }
    // Bit 8 belongs to box 4, which the stars mode hides: a stored 9 stands for box 0 plus a bit
    // the user cannot see.
    f.params.set(IntKey::Stars_label_type, 1 + 8);
    LabelOptionsDialog d(LabelTarget::Stars, f.params, f.messages, f.state.flags);
    d.show();
    EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(3)"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(4)"))->isVisible());
    // The hidden box is still filled from bit 8, so OK has to leave it out when adding up: 9
    // becomes 1.
    EXPECT_TRUE(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(4)"))->isChecked());
    test::clickOn(child<QCheckBox>(d, QStringLiteral("chkDisplayMagXx")));
    test::clickOn(child<QPushButton>(d, QStringLiteral("cmdOK")));
    EXPECT_EQ(f.params.get(IntKey::Stars_label_type), 1);
    EXPECT_EQ(f.params.get(IntKey::Stars_label_mag_xx), 0);
}

TEST(LabelOptions, EscapeKeepsEverySetting)
{
    test::OptionsFixture f;
    LabelOptionsDialog d(LabelTarget::Stars, f.params, f.messages, f.state.flags);
    d.show();
    // Both clicks change something. If Escape stored them, the label type would become 1 + 2 = 3
    // and the constellation 0.
    test::clickOn(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(1)")));
    test::clickOn(child<QCheckBox>(d, QStringLiteral("chkLabelInfo(3)")));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Stars_label_type), 1);
    EXPECT_EQ(f.params.get(IntKey::Stars_label_cnst), 1);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, 0);
}

// ---- Through the options dialog ---------------------------------------------------------------

// Clicks a button of the options dialog, then runs `inside` on the modal dialog it opens.
void openFromOptions(test::OptionsFixture &f, const QString &button, const std::function<void(QWidget *)> &inside)
{
    AfterApplyActions actions;
    OptionsDialog dialog(f.state, f.context, actions);
    dialog.show();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        // The options dialog itself does not count as the window opened; `seen` then stays false
        // and the check after the click fails.
        if (modal != &dialog) {
            seen = true;
            inside(modal);
        }
    });
    test::clickOn(dialog.control(button));
    EXPECT_TRUE(seen) << button.toStdString();
}

TEST(DisplaySubDialogs, OpenedFromTheirButtonsAndTheFlagReachesApply)
{
    test::OptionsFixture f;
    openFromOptions(f, QStringLiteral("cmdOptionsLabelsDeepSky"), [](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("fmOptionsLabels"));
        // Both label buttons open a window of the same name. Box 4 being visible tells that this
        // one is in deep-sky mode.
        EXPECT_TRUE(w->findChild<QCheckBox *>(QStringLiteral("chkLabelInfo(4)"))->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    openFromOptions(f, QStringLiteral("cmdOptionsMiscLines"), [](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("fmMapLines"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // The flags belong to the fixture and outlive the options dialog built for each call. Escape
    // in the lines window stored the widths and raised this one, which the decision after Apply
    // turns into a redraw.
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
    EXPECT_EQ(DecideAfterApply(f.state, f.params).chart, ChartFollowUp::Redraw);
    openFromOptions(f, QStringLiteral("cmdOptionsMiscFonts"), [](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("fmMapFonts"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    const std::pair<const char *, const char *> others[] = {
        {"cmdOptionsLabelsStars", "fmOptionsLabels"},
        {"cmdOptionsMiscWindowsManagement", "fmOptionsWindows"},
        {"cmdOptionsDeepSkyAdvancedOptions", "fmOptionsDeepSkyAdvanced"},
        {"cmdOptionsSolsysAdvancedOptions", "fmOptionsSolsysAdvanced"}};
    for (const auto &[button, window] : others)
        openFromOptions(f, QLatin1String(button), [window](QWidget *w) {
            EXPECT_EQ(w->objectName(), QLatin1String(window));
            QTest::keyClick(w, Qt::Key_Escape);
        });
}

} // namespace
