// Colours: the three colour sets over their working copies, Reset, the colour picker, the
// sky-background indexes checked at Close (and Escape), and the options dialog's chart
// colours and high-contrast colour button, driven with real events.
#include "optionsfixture.h"

#include "options/windows/coloursdialog.h"
#include "options/windows/optionsdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;

namespace {

// Drives the colours dialog, alone and through the options dialog, with simulated mouse and key
// events, then compares the colour array, the stored parameters, the messages and the redraw flag
// with what is expected. The dialog edits the array handed to prepare in place, so a test can read
// its own array after a click. Prepare comes before show, and parameters are set before opening.
// The options dialog blocks while it is shown, so its tests queue their clicks on timers first and
// check the results once it returns.
constexpr std::uint32_t rgb(int r, int g, int b)
{
    // Red is in the low byte: rgb(1, 2, 3) is 1 + 512 + 196608 = 197121. Nothing is masked, so
    // each part must be within 0 to 255.
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

struct Colours : ::testing::Test {
    // The order of these members matters: the dialog is built from the fixture, and the working
    // colours start as a copy of the defaults.
    test::OptionsFixture f;
    ColoursDialog dialog{f.params, f.messages, f.state.flags, f.mirrors};
    std::array<std::uint32_t, 49> defaults = ChartColourDefaults();
    std::array<std::uint32_t, 49> working = defaults;

    template <typename T>
    T *get(const char *name)
    {
        // A missing name fails the test here but null is still returned, so callers must pass a
        // name that exists with type T.
        auto *w = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void openChart()
    {
        dialog.prepare(1, working, defaults, ChartColourItems(chart::builtInColourLookup(), f.texts));
        dialog.show();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    void select(int row)
    {
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the list itself.
        QListWidget *list = get<QListWidget>("lstColorsItems");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void typeInto(const char *name, const QString &text)
    {
        auto *e = get<QLineEdit>(name);
        // Clearing first makes the typed text replace the old value; an empty text leaves the box
        // empty.
        e->clear();
        QTest::keyClicks(e, text);
    }
    // Tick boxes answer on their indicator and text only: click near the left.
    void click(const char *name)
    {
        QAbstractButton *b = get<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, qobject_cast<QPushButton *>(b) ? b->rect().center() : QPoint(6, b->height() / 2));
    }
};

TEST_F(Colours, ChartItemShowsItsColour)
{
    openChart();
    EXPECT_EQ(get<QListWidget>("lstColorsItems")->count(), 49);
    EXPECT_TRUE(get<QWidget>("fraBCM")->isVisible());
    select(5);
    EXPECT_EQ(get<QListWidget>("lstColorsItems")->item(5)->text(), QStringLiteral("304"));
    EXPECT_EQ(get<QLabel>("lblColorsCurrent")->text(), QStringLiteral("255/128/0"));
}

TEST_F(Colours, LookupOrderDecidesTheSlot)
{
    chart::ColourLookupTable lookup = chart::builtInColourLookup();
    // Row and slot are separate things: after the swap, row 0 edits slot 5. A dialog that used the
    // row number as the slot would change working[0] and fail below.
    std::swap(lookup[0], lookup[5]);
    dialog.prepare(1, working, defaults, ChartColourItems(lookup, f.texts));
    dialog.show();
    // Replacing the picker keeps a real colour window from opening and blocking the test.
    dialog.pickColour = [](std::uint32_t) { return rgb(1, 2, 3); };
    select(0); // now "Noms des constellations", slot 5
    EXPECT_EQ(get<QLabel>("lblColorsCurrent")->text(), QStringLiteral("255/128/0"));
    click("cmdColorsDefineColor");
    EXPECT_EQ(working[5], rgb(1, 2, 3));
    EXPECT_EQ(working[0], defaults[0]);
    EXPECT_EQ(get<QLabel>("lblColorsCurrent")->text(), QStringLiteral("1/2/3"));
}

TEST_F(Colours, PickerStartsFromTheItemAndCancelKeepsIt)
{
    // Set before opening and different from the default, so the test can tell a picker started
    // from the working colour from one started from the default table.
    working[3] = rgb(9, 8, 7);
    openChart();
    select(3);
    // Stays 0 if the picker is never called, which then fails the comparison with 9/8/7.
    std::uint32_t started = 0;
    dialog.pickColour = [&](std::uint32_t start) {
        started = start;
        return start; // cancelled
    };
    click("cmdColorsDefineColor");
    EXPECT_EQ(started, rgb(9, 8, 7));
    EXPECT_EQ(working[3], rgb(9, 8, 7));
}

TEST_F(Colours, ResetCopiesTheWholeDefaultTable)
{
    working.fill(rgb(1, 1, 1));
    openChart();
    click("cmdColorsReset");
    EXPECT_EQ(working, defaults);
    // No row was clicked, so the label has to follow the reset without a new selection.
    EXPECT_EQ(get<QLabel>("lblColorsCurrent")->text(), QStringLiteral("0/0/0"));
    // The sky background is not touched by Reset.
    EXPECT_EQ(f.params.get(IntKey::Bcm_color_index_day), 126);
}

TEST_F(Colours, SkyBackgroundIndexesAtClose)
{
    // One pair of typed indexes with the message, stored numbers and box texts expected after
    // Close.
    struct Row {
        const char *name;
        const char *night, *day;
        QString message; // empty: none
        int storedNight, storedDay;
        const char *boxNight, *boxDay;
    };
    // Night 300 and day 126 are exchanged, stored as 126 and 300, and written back to the boxes
    // with a message. A refused entry stores neither index, even when the other box is valid: both
    // stay at 7 and 8. Empty text gives 1861, text that is not a whole number 1862, and a number
    // out of range 1863. The 24-digit night counts as out of range, not as a bad number.
    const Row rows[] = {
        {"night above day swaps", "300", "126", QStringLiteral("1864"), 126, 300, "126", "300"},
        {"equal", "100", "100", QString(), 100, 100, "100", "100"},
        {"plus sign", "+5", "200", QString(), 5, 200, "5", "200"},
        {"decimal day", "0", "12.5", QStringLiteral("1862"), 7, 8, "0", "12.5"},
        {"day too large", "0", "99999", QStringLiteral("1863"), 7, 8, "0", "99999"},
        {"huge night", "123456789012345678901234", "3", QStringLiteral("1863"), 7, 8, "", ""},
        {"negative night", "-1", "3", QStringLiteral("1863"), 7, 8, "-1", "3"},
        {"empty night", "", "3", QStringLiteral("1861"), 7, 8, "", "3"},
        {"letters", "a", "3", QStringLiteral("1862"), 7, 8, "a", "3"},
    };
    for (const Row &r : rows) {
        // 7 and 8 appear in no row as typed values, so finding them afterwards shows that nothing
        // was stored.
        f.params.set(IntKey::Bcm_color_index_night, 7);
        f.params.set(IntKey::Bcm_color_index_day, 8);
        f.params.set(IntKey::Bcm_active, 1);
        // The messages of the previous row would otherwise be counted in this one.
        f.sink.clear();
        openChart();
        typeInto("txtBCMnight", QString::fromUtf8(r.night));
        typeInto("txtBCMday", QString::fromUtf8(r.day));
        click("cmdColorsClose");
        // The dialog closes even when an index is refused; the message does not hold it open.
        EXPECT_FALSE(dialog.isVisible()) << r.name;
        EXPECT_EQ(f.shown(), r.message.isEmpty() ? QStringList() : QStringList{r.message}) << r.name;
        if (!r.message.isEmpty()) {
            EXPECT_EQ(f.sink.boxes()[0].icon, core::MessageIcon::Warning) << r.name;
        }
        EXPECT_EQ(f.params.get(IntKey::Bcm_color_index_night), r.storedNight) << r.name;
        EXPECT_EQ(f.params.get(IntKey::Bcm_color_index_day), r.storedDay) << r.name;
        // An empty boxNight skips both comparisons, so the huge and empty night rows check only
        // messages and stored numbers.
        if (*r.boxNight) {
            EXPECT_EQ(get<QLineEdit>("txtBCMnight")->text(), QString::fromUtf8(r.boxNight)) << r.name;
            EXPECT_EQ(get<QLineEdit>("txtBCMday")->text(), QString::fromUtf8(r.boxDay)) << r.name;
        }
    }
}

TEST_F(Colours, EscapeClosesWithTheChecksAndStoresTheSwitches)
{
    openChart();
    ASSERT_TRUE(get<QCheckBox>("chkBCMactive")->isChecked() == false);
    EXPECT_FALSE(get<QLineEdit>("txtBCMday")->isEnabled());
    // Cleared after opening, so the -1 below can only come from the click.
    f.state.flags.OptionsRedrawPending = 0;
    // Must come before the moon box and the index box are used, as the day box is disabled until
    // the sky background is on.
    click("chkBCMactive");
    EXPECT_TRUE(get<QLineEdit>("txtBCMday")->isEnabled());
    EXPECT_TRUE(get<QCheckBox>("chkBCMmoon")->isEnabled());
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
    click("chkBCMmoon");
    typeInto("txtBCMday", QStringLiteral("400"));
    // Escape has to store the typed day just as the Close button does.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.params.get(IntKey::Bcm_active), 1);
    EXPECT_EQ(f.params.get(IntKey::Bcm_moon), 0);
    EXPECT_EQ(f.params.get(IntKey::Bcm_color_index_day), 400);
    // The menu item and the tool button follow the switch as well as the stored parameter.
    EXPECT_TRUE(f.mirrors.menus[QStringLiteral("SkyBackgroundMenuItem")]);
    EXPECT_EQ(f.mirrors.buttons[QStringLiteral("skybackground")], 1);
}

TEST_F(Colours, FocusOnAnIndexBoxMarksTheChart)
{
    // With the sky background off the index boxes are disabled and a click could not give them the
    // focus.
    f.params.set(IntKey::Bcm_active, 1);
    openChart();
    f.state.flags.OptionsRedrawPending = 0;
    QTest::mouseClick(get<QLineEdit>("txtBCMnight"), Qt::LeftButton);
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
}

TEST_F(Colours, PlanetModesHaveNoSkyBackground)
{
    // The dialog writes to these local arrays directly, so they must stay alive while it is in
    // use.
    std::array<std::uint32_t, 8> visibility{};
    std::array<std::uint32_t, 8> visibilityDefaults{};
    visibilityDefaults.fill(rgb(255, 255, 255));
    dialog.prepare(3, visibility, visibilityDefaults, PlanetColourItems(3, f.texts));
    dialog.show();
    EXPECT_FALSE(get<QWidget>("fraBCM")->isVisible());
    EXPECT_EQ(get<QListWidget>("lstColorsItems")->item(7)->text(), QStringLiteral("7077"));
    click("cmdColorsReset");
    // This text would give message 1862 in chart mode; no message at Close shows that the index
    // checks are skipped here.
    typeInto("txtBCMnight", QStringLiteral("x"));
    click("cmdColorsClose");
    EXPECT_EQ(visibility, visibilityDefaults);
    EXPECT_TRUE(f.shown().isEmpty());

    std::array<std::uint32_t, 18> positions{};
    // The same dialog is prepared again, and its list must go from 8 rows to 18 with none left
    // over. One array can serve as both colours and defaults because nothing is reset.
    dialog.prepare(2, positions, positions, PlanetColourItems(2, f.texts));
    EXPECT_EQ(get<QListWidget>("lstColorsItems")->count(), 18);
    EXPECT_EQ(get<QListWidget>("lstColorsItems")->item(6)->text(), QStringLiteral("1539"));
}

TEST_F(Colours, ToolTipsFollowTheSetting)
{
    openChart();
    // Proves that tips exist at first; without it the loop below could pass on a dialog that never
    // had any.
    EXPECT_EQ(get<QWidget>("txtBCMday")->toolTip(), QStringLiteral("1860"));
    f.params.set(IntKey::Display_tooltips_help, 0);
    // Opening again applies the changed setting to a dialog that already has its tips.
    openChart();
    for (QWidget *w : dialog.findChildren<QWidget *>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

// Through the options dialog: Reset and Close, then Cancel keeps the chart colours, Apply
// takes the defaults and redraws.
struct FromOptions : ::testing::Test {
    // Declared before the dialog, so it is destroyed after the dialog that uses it.
    test::OptionsFixture f;
    int redraws = 0;
    std::unique_ptr<OptionsDialog> dialog;
    void SetUp() override
    {
        f.colours.fill(rgb(1, 1, 1));
        AfterApplyActions a;
        a.requestChartRedraw = [this] { ++redraws; };
        dialog = std::make_unique<OptionsDialog>(f.state, f.context, a);
        f.state.flags.OptionsDialogFilled = 0;
    }
    void run(const char *finalButton)
    {
        // The outer timer fires once ShowOptionsDialog runs its event loop. The inner one is
        // queued before the colours button is clicked, because that click does not return until
        // the colours dialog closes. Only then is the final button clicked.
        QTimer::singleShot(0, dialog.get(), [this, finalButton] {
            QTimer::singleShot(0, dialog.get(), [this] {
                auto *c = dialog->findChild<ColoursDialog *>();
                ASSERT_NE(c, nullptr);
                QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("cmdColorsReset")), Qt::LeftButton);
                QTest::mouseClick(c->findChild<QPushButton *>(QStringLiteral("cmdColorsClose")), Qt::LeftButton);
            });
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOptionsMiscColors")),
                              Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(finalButton)), Qt::LeftButton);
            // If the final button left the dialog open, it is closed here so that
            // ShowOptionsDialog can return. Cancelling after Apply must not undo the applied
            // colours.
            if (dialog->isVisible())
                dialog->cancelClicked();
        });
        dialog->ShowOptionsDialog(10);
    }
};

TEST_F(FromOptions, CancelKeepsTheChartColours)
{
    run("cmdOptionsCancel");
    // Reset and Close changed only the options dialog's own copy, which Cancel drops.
    EXPECT_EQ(f.colours[5], rgb(1, 1, 1));
    EXPECT_EQ(redraws, 0);
}

TEST_F(FromOptions, ApplyTakesTheDefaultsAndRedraws)
{
    run("cmdOptionsApply");
    EXPECT_EQ(f.colours, ChartColourDefaults());
    EXPECT_EQ(redraws, 1);
}

TEST_F(FromOptions, HighContrastButtonPicksFromTheStoredColour)
{
    // The parameter is a signed 32-bit number, hence the casts here and in the last check.
    f.params.set(core::LngKey::Color_high_contrast_stars, static_cast<std::int32_t>(rgb(0, 255, 0)));
    std::vector<std::uint32_t> starts;
    dialog->hooks.pickColour = [&](std::uint32_t start) {
        starts.push_back(start);
        return rgb(255, 0, 0);
    };
    QTimer::singleShot(0, dialog.get(), [&] {
        auto *tick = dialog->findChild<QCheckBox *>(QStringLiteral("chkOptionsHighContrastStars"));
        auto *button = dialog->findChild<QPushButton *>(QStringLiteral("cmdHighContrastStars"));
        QTest::mouseClick(tick, Qt::LeftButton);
        ASSERT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("rgb(0,255,0)")));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
        // A second pick starts from the stored colour again.
        QTest::mouseClick(button, Qt::LeftButton);
        // Unticking and ticking shows the stored colour over the picked one.
        QTest::mouseClick(tick, Qt::LeftButton);
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(tick, Qt::LeftButton);
        EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("rgb(0,255,0)")));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOptionsOk")), Qt::LeftButton);
    });
    dialog->ShowOptionsDialog(0);
    // Three picks, each started from the stored green although the button already showed red
    // before the second. The stored colour changes only at OK.
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{rgb(0, 255, 0), rgb(0, 255, 0), rgb(0, 255, 0)}));
    EXPECT_EQ(static_cast<std::uint32_t>(f.params.get(core::LngKey::Color_high_contrast_stars)), rgb(255, 0, 0));
}

} // namespace
