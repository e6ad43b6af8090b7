// The page set-up and page-texts dialogs opened offscreen with the program's UI texts and
// driven with real mouse and key events: both modes, the printer and paper lists, the colour
// boxes, orientations stored at once, the font box, tool tips, the page texts' limit, Clear,
// Cancel and Escape. Each window is also grabbed to a picture for a look.
#include "output/papersizes.h"
#include "output/windows/pagesetupservice.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::output;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Holds one complete set-up per test: texts, settings, printer session and the service built on
// them. The service is declared after the objects it is given, so it is destroyed before them;
// keep that order. The font callback captures this, so an Env must stay where it was constructed.
struct Env {
    core::UiTexts texts =
        core::UiTexts::fromTsv(QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
    core::ParamStore params;
    PrinterSession printers;
    std::unique_ptr<PageSetupService> service;
    std::optional<QFont> fontAnswer;
    QFont fontAsked;

    Env()
    {
        // A fixed list keeps the tests independent of the printers installed on the machine. The
        // order matters: OkStoresTheChoices expects the first name when the stored printer is not
        // in the list.
        printers.setPrinterNameSource([] { return QStringList{QStringLiteral("Bureau"), QStringLiteral("Atelier")}; });
        service = std::make_unique<PageSetupService>(params, texts, printers);
        // Stands in for the font box, which would otherwise wait for a user. It records the font
        // it was offered in fontAsked and returns fontAnswer; an empty optional plays the part of
        // a cancelled box.
        service->chooseFont = [this](const QFont &initial, QWidget *) {
            fontAsked = initial;
            return fontAnswer;
        };
    }
    PageSetupDialog &dialog() { return service->pageSetupDialog(); }
    // Finds a widget by its object name, at any depth below w, and yields null when the name or
    // type does not match. click() checks for that, but callers that use the result directly do
    // not.
    template <typename T> T *child(QWidget &w, const char *name) { return w.findChild<T *>(QString::fromLatin1(name)); }
    // Runs `act` once the modal dialog shows, then returns ShowPageSetup's answer.
    bool show(bool printMode, std::function<void()> act)
    {
        // Must be queued before ShowPageSetup, which returns only when the dialog is closed: the
        // timer fires from the dialog's own event loop. So act has to end by closing the dialog,
        // or the test hangs. It may capture the caller's locals by reference, because they outlive
        // the call.
        QTimer::singleShot(0, [act] { act(); });
        return service->ShowPageSetup(printMode);
    }
};

// Clicks near the left edge at half height, where the indicator of a check box or radio button
// lies. Such boxes react only over their indicator and label, so the centre of a wide one could
// miss. The ASSERT leaves only this function; the calling test goes on.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

} // namespace

TEST(PageSetupDialog, PrintAndSettingsModes)
{
    struct Row {
        const char *name;
        bool printMode;
        QString title, ok;
    } rows[] = {{"print command", true, QStringLiteral("Impression"), QStringLiteral("Imprimer")},
                {"menu entry", false, QStringLiteral("Mise en page"), QStringLiteral("OK")}};
    for (const Row &r : rows) {
        // A new Env for each row, so the first run's settings and confirmed flag cannot influence
        // the second.
        Env env;
        QString title, ok;
        const bool confirmed = env.show(r.printMode, [&] {
            PageSetupDialog &d = env.dialog();
            title = d.windowTitle();
            ok = env.child<QPushButton>(d, "cmdPaperSizeOk")->text();
            // The title and button text are copied out before this click closes the dialog, and
            // compared once show() has returned.
            click(env.child<QPushButton>(d, "cmdPaperSizeOk"));
        });
        EXPECT_EQ(title, r.title) << r.name;
        EXPECT_EQ(ok, r.ok) << r.name;
        EXPECT_TRUE(confirmed) << r.name;
        EXPECT_TRUE(env.service->PageSetupConfirmed) << r.name;
    }
    Env env;
    EXPECT_FALSE(env.show(true, [&] { QTest::keyClick(&env.dialog(), Qt::Key_Escape); }))
        << "Escape cancels a print";
    EXPECT_FALSE(env.show(true, [&] { click(env.child<QPushButton>(env.dialog(), "cmdPaperSizeCancel")); }));
}

TEST(PageSetupDialog, OkStoresTheChoices)
{
    Env env;
    // This name is not among the two that Env supplies, which forces the fallback to the first
    // entry.
    env.params.set(StrKey::Printer_default, QStringLiteral("Absente"));
    QString selectedPrinter;
    QString shownPaper;
    EXPECT_TRUE(env.show(false, [&] {
        PageSetupDialog &d = env.dialog();
        auto *printers = env.child<QComboBox>(d, "cmbPrinters");
        auto *paper = env.child<QComboBox>(d, "cmbPaperSize");
        selectedPrinter = printers->currentText();
        shownPaper = paper->currentText();
        paper->setCurrentIndex(0); // "Letter, 8 1/2 x 11 in."
        // Clicks toggle, so the values expected below (1, 0 and 1) rest on the starting settings
        // being 0, 1 and 0 for colour, date and transparent text. A changed default would break
        // these checks.
        click(env.child<QCheckBox>(d, "chkPageSetupColorPrinting"));
        click(env.child<QCheckBox>(d, "chkPageSetupDateAndTime"));
        click(env.child<QCheckBox>(d, "chkPageSetupTransparentText"));
        click(env.child<QPushButton>(d, "cmdPaperSizeOk"));
    }));
    EXPECT_EQ(selectedPrinter, QStringLiteral("Bureau")) << "an unknown printer selects the first one";
    EXPECT_EQ(shownPaper, QStringLiteral("A4, 210 x 297 mm")) << "Paper_size 9";
    EXPECT_EQ(env.params.get(IntKey::Paper_size), 1);
    EXPECT_EQ(env.params.get(IntKey::Color_printing), 1);
    EXPECT_EQ(env.params.get(IntKey::Print_datetime), 0);
    EXPECT_EQ(env.params.get(IntKey::Print_transparent_text), 1);
    EXPECT_EQ(env.params.get(StrKey::Printer_default), QStringLiteral("Bureau"));
    // OK has to update the printer session as well as the stored setting.
    EXPECT_EQ(env.printers.currentPrinter(), QStringLiteral("Bureau"));

    // Cancel leaves the boxes and the paper as they were in the settings.
    EXPECT_FALSE(env.show(true, [&] {
        PageSetupDialog &d = env.dialog();
        // This second opening starts from what OK stored above: paper 1, colour on, Bureau. Each
        // control is moved away from that value, so anything stored in spite of Cancel would show
        // in the checks below.
        env.child<QComboBox>(d, "cmbPaperSize")->setCurrentIndex(8);
        env.child<QComboBox>(d, "cmbPrinters")->setCurrentIndex(1);
        click(env.child<QCheckBox>(d, "chkPageSetupColorPrinting"));
        click(env.child<QPushButton>(d, "cmdPaperSizeCancel"));
    }));
    EXPECT_EQ(env.params.get(IntKey::Paper_size), 1);
    EXPECT_EQ(env.params.get(IntKey::Color_printing), 1);
    EXPECT_EQ(env.params.get(StrKey::Printer_default), QStringLiteral("Bureau"));
}

TEST(PageSetupDialog, ColourBoxesEnableEachOther)
{
    Env env;
    env.params.set(IntKey::Color_printing, 0);
    env.params.set(IntKey::Color_autocolor, 1);
    env.params.set(IntKey::Color_max_contrast, 1);
    PageSetupDialog &d = env.dialog();
    // Shown without the modal call, so the test keeps control and can check the boxes between
    // clicks. The settings must be in place before prepare().
    d.prepare(false);
    d.show();
    auto *colour = env.child<QCheckBox>(d, "chkPageSetupColorPrinting");
    auto *autoColour = env.child<QCheckBox>(d, "chkPageSetupAutoColor");
    auto *contrast = env.child<QCheckBox>(d, "chkPageSetupMaxContrast");
    // With colour off, the automatic colour box is greyed and the contrast box is usable; each
    // click on the colour box swaps the two.
    EXPECT_FALSE(autoColour->isEnabled());
    EXPECT_TRUE(contrast->isEnabled());
    click(colour);
    EXPECT_TRUE(autoColour->isEnabled());
    EXPECT_FALSE(contrast->isEnabled());
    // Disabled boxes keep their ticks.
    EXPECT_TRUE(autoColour->isChecked());
    EXPECT_TRUE(contrast->isChecked());
    click(colour);
    EXPECT_FALSE(autoColour->isEnabled());
    EXPECT_TRUE(contrast->isEnabled());
    d.hide();
}

TEST(PageSetupDialog, OrientationStaysAfterCancel)
{
    Env env;
    // Both settings start at the opposite of what the clicks choose, so each check below proves a
    // change. Button 0 of a pair stands for portrait and stores 1; button 1 stores 0.
    env.params.set(IntKey::Orientation_map_portrait, 0);
    env.params.set(IntKey::Orientation_ephemeris_portrait, 1);
    EXPECT_FALSE(env.show(true, [&] {
        PageSetupDialog &d = env.dialog();
        click(env.child<QRadioButton>(d, "optOrientationMap(0)"));
        click(env.child<QRadioButton>(d, "optOrientationEphemeris(1)"));
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_EQ(env.params.get(IntKey::Orientation_map_portrait), 1);
    EXPECT_EQ(env.params.get(IntKey::Orientation_ephemeris_portrait), 0);
}

TEST(PageSetupDialog, FontOfTextListings)
{
    Env env;
    env.params.set(StrKey::Ephem_fontname, QStringLiteral("Courier New"));
    env.params.set(SngKey::Ephem_fontsize, 8);
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSizeF(10);
    chosen.setBold(true);
    // The next font box is answered with this font: another family, 10 points instead of 8, and
    // bold, so a field that was not stored shows up.
    env.fontAnswer = chosen;
    env.show(false, [&] {
        click(env.child<QPushButton>(env.dialog(), "cmdFontText"));
        click(env.child<QPushButton>(env.dialog(), "cmdPaperSizeCancel"));
    });
    // The font box must open on the font in the settings, not on a default one.
    EXPECT_EQ(env.fontAsked.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(env.fontAsked.pointSizeF(), 8.0);
    // Stored at once, whatever the dialog's end.
    EXPECT_EQ(env.params.get(StrKey::Ephem_fontname), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(env.params.get(SngKey::Ephem_fontsize), 10.0f);
    EXPECT_EQ(env.params.get(IntKey::Ephem_fontbold), 1);
    EXPECT_EQ(env.params.get(IntKey::Ephem_fontitalic), 0);
    // From here the font box behaves as cancelled. The dialog itself is then closed with OK, which
    // must not overwrite the font stored earlier.
    env.fontAnswer.reset();
    env.show(false, [&] {
        click(env.child<QPushButton>(env.dialog(), "cmdFontText"));
        click(env.child<QPushButton>(env.dialog(), "cmdPaperSizeOk"));
    });
    EXPECT_EQ(env.params.get(StrKey::Ephem_fontname), QStringLiteral("DejaVu Sans Mono")) << "Cancel keeps the font";
}

TEST(PageSetupDialog, ToolTipsFollowTheSetting)
{
    for (int on : {1, 0}) {
        Env env;
        env.params.set(IntKey::Display_tooltips_help, std::int16_t(on));
        PageSetupDialog &d = env.dialog();
        d.prepare(true);
        int withTip = 0;
        // The search is recursive, so widgets inside group boxes or other containers are counted
        // too.
        for (QWidget *w : d.findChildren<QWidget *>())
            if (!w->toolTip().isEmpty())
                ++withTip;
        if (on) {
            EXPECT_EQ(env.child<QComboBox>(d, "cmbPaperSize")->toolTip(),
                      QStringLiteral("Choix du papier pour l'impresion"));
            // A lower bound, so that adding a tool tip does not break the test; with the setting
            // off the count must be exactly zero.
            EXPECT_GE(withTip, 14);
        } else {
            EXPECT_EQ(withTip, 0);
        }
    }
}

TEST(PageTextsDialog, LinesCornerClearAndCancel)
{
    Env env;
    env.params.set(StrKey::Page_setup_text0, QStringLiteral("Observatoire de Saint-Véran"));
    env.params.set(StrKey::Page_setup_text1, QString());
    env.params.set(StrKey::Page_setup_text2, QStringLiteral("Nuit du 15 janvier"));
    env.params.set(IntKey::Page_setup_text_pos, 2);
    // The same dialog object serves all three openings below, so each showPageTexts() has to load
    // the settings afresh.
    PageTextsDialog &d = env.service->pageTextsDialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Ajout de texte"));

    // Clear, then Cancel: nothing stored.
    bool upperRight = false;
    // Queued first because showPageTexts() blocks until the dialog is closed, just as in
    // Env::show.
    QTimer::singleShot(0, [&] {
        upperRight = env.child<QRadioButton>(d, "optTextPos(2)")->isChecked();
        click(env.child<QPushButton>(d, "cmdClear"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    d.showPageTexts();
    EXPECT_TRUE(upperRight) << "Haut Droite";
    EXPECT_EQ(env.params.get(StrKey::Page_setup_text0), QStringLiteral("Observatoire de Saint-Véran"));
    EXPECT_EQ(env.params.get(StrKey::Page_setup_text2), QStringLiteral("Nuit du 15 janvier"));

    // Typing: the 81st character does not go in; OK stores the lines and the corner.
    QString typed;
    QTimer::singleShot(0, [&] {
        auto *line = env.child<QLineEdit>(d, "txtText(1)");
        line->setFocus();
        // The line starts empty, as Page_setup_text1 was set so and the earlier Clear was
        // cancelled. Of the 85 characters typed, 80 stay and the last 5 are dropped.
        QTest::keyClicks(line, QString(85, QLatin1Char('x')));
        typed = line->text();
        click(env.child<QRadioButton>(d, "optTextPos(1)"));
        click(env.child<QPushButton>(d, "cmdOK"));
    });
    d.showPageTexts();
    EXPECT_EQ(typed.size(), 80);
    EXPECT_EQ(env.params.get(StrKey::Page_setup_text1), QString(80, QLatin1Char('x')));
    EXPECT_EQ(env.params.get(IntKey::Page_setup_text_pos), 1);

    // Clear then OK stores three empty lines; a corner stored out of range shows as lower left.
    env.params.set(IntKey::Page_setup_text_pos, 7);
    bool lowerLeft = false;
    QTimer::singleShot(0, [&] {
        lowerLeft = env.child<QRadioButton>(d, "optTextPos(0)")->isChecked();
        click(env.child<QPushButton>(d, "cmdClear"));
        click(env.child<QPushButton>(d, "cmdOK"));
    });
    d.showPageTexts();
    EXPECT_TRUE(lowerLeft);
    for (StrKey k : {StrKey::Page_setup_text0, StrKey::Page_setup_text1, StrKey::Page_setup_text2})
        EXPECT_TRUE(env.params.get(k).isEmpty());
    EXPECT_EQ(env.params.get(IntKey::Page_setup_text_pos), 0);
}

TEST(PageSetupDialog, AddTextOpensThePageTexts)
{
    Env env;
    bool textsShown = false;
    env.show(false, [&] {
        // Two dialogs are nested here. This timer has to be queued before the click on cmdAddText,
        // since that click does not return while the page texts are open; the timer then fires in
        // the inner dialog's event loop.
        QTimer::singleShot(0, [&] {
            textsShown = env.service->pageTextsDialog().isVisible();
            click(env.child<QPushButton>(env.service->pageTextsDialog(), "cmdCancel"));
            // Queued rather than clicked directly, so that the page texts can finish closing
            // before OK ends the dialog beneath them.
            QTimer::singleShot(0, [&] { click(env.child<QPushButton>(env.dialog(), "cmdPaperSizeOk")); });
        });
        click(env.child<QPushButton>(env.dialog(), "cmdAddText"));
    });
    EXPECT_TRUE(textsShown);
}

TEST(PageSetupDialog, Pictures)
{
    // Both windows as the user sees them (French texts, nothing clipped), for a look.
    Env env;
    env.params.set(StrKey::Page_setup_text0, QStringLiteral("Observatoire de Saint-Véran"));
    PageSetupDialog &d = env.dialog();
    d.prepare(true);
    d.show();
    // Lets the pending layout and paint events run, so that the picture and the widths measured
    // below are those of the finished window.
    QApplication::processEvents();
    // The environment variable chooses an existing folder for the pictures; without it they go to
    // the system's temporary folder.
    const QString out = qEnvironmentVariable("QOR_TEST_PICTURES", QDir::tempPath());
    EXPECT_TRUE(d.grab().save(out + QStringLiteral("/fmPageSetup.png")));
    for (QWidget *w : d.findChildren<QWidget *>())
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isVisible()) {
            // A button narrower than its text would clip it. Check boxes and radio buttons are
            // covered too, as they are also QAbstractButtons; on failure the message gives the
            // widget's object name.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->objectName().toStdString();
        }
    d.hide();
    PageTextsDialog &t = env.service->pageTextsDialog();
    // As with the other dialog, prepare() comes before show(), because showPageTexts() would block
    // the test here.
    t.prepare();
    t.show();
    QApplication::processEvents();
    EXPECT_TRUE(t.grab().save(out + QStringLiteral("/fmPageSteupText.png")));
    t.hide();
}
