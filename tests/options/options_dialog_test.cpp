// The options dialog offscreen: its tabs and named controls, a place chosen from a vur.loc
// fixture and OK (the site, the location label and one chart computation), the field rules,
// the decimal entry, Escape and the keyboard.
#include "optionsfixture.h"
#include "support/sexagesimalcases.h"

#include "options/windows/optionsdialog.h"
#include "support/currentfolder.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;
using core::StrKey;

namespace {

struct DialogFixture : ::testing::Test {
    test::OptionsFixture f;
    QTemporaryDir dir;
    int computations = 0, redraws = 0;
    std::unique_ptr<OptionsDialog> dialog;

    void SetUp() override
    {
        test::writeFile(dir.path() + QStringLiteral("/vur.loc"),
                        "# nom,pays,latitude,longitude,altitude,fuseau\r\n"
                        "Agen,France,44 12 0 N,0 38 0 E,51,gmt+1\r\n"
                        "Quito,Equateur,0 13 0 S,78 30 0 W,2850,gmt-5\r\n");
        core::LoadLocations(f.locations, {dir.path(), dir.path(), dir.path(), true}, f.messages);
        ASSERT_EQ(f.locations.count(), 2);
        AfterApplyActions a;
        a.computeChart = [this] { ++computations; };
        a.requestChartRedraw = [this] { ++redraws; };
        dialog = std::make_unique<OptionsDialog>(f.state, f.context, a);
        f.state.flags.OptionsDialogFilled = 0;
    }
    template <typename T>
    T *get(const char *name)
    {
        auto *w = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Opens the dialog modally on a tab and runs `body` inside the modal loop.
    void openOn(int tab, std::function<void()> body)
    {
        QTimer::singleShot(0, dialog.get(), [this, body] {
            body();
            if (dialog->isVisible())
                dialog->cancelClicked();
        });
        dialog->ShowOptionsDialog(tab);
    }
};

TEST_F(DialogFixture, TabsCaptionsAndHiddenTelescopeTab)
{
    QTabWidget *tabs = dialog->tabs();
    ASSERT_EQ(tabs->count(), 11);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("SSTabOptions"));
    EXPECT_FALSE(tabs->isTabVisible(9));
    EXPECT_EQ(tabs->tabText(6), QStringLiteral("348")); // UI text 348 in the numbered table
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("150"));
    for (const char *name : {"cmdOptionsOk", "cmdOptionsCancel", "cmdOptionsApply", "opOptionsStarsDatabasesGaia",
                             "cmbPredefLoc", "txtLonD", "OptLatSouthNorth(0)", "optMapHorizon(4)", "txtOptionsPath(17)",
                             "cmbGPSBaudRate", "optDate(1)", "txtFixedDateSeconds", "chkOptionsFieldFillMilkyWay"})
        EXPECT_NE(dialog->control(QLatin1String(name)), nullptr) << name;
}

TEST_F(DialogFixture, PlaceFromTheListThenOkMovesTheSiteLabelAndComputesOnce)
{
    openOn(6, [this] {
        EXPECT_EQ(dialog->tabs()->currentIndex(), 6);
        auto *list = get<QComboBox>("cmbPredefLoc");
        ASSERT_EQ(list->count(), 3);
        list->setCurrentIndex(2);
        emit list->activated(2);
        EXPECT_EQ(get<QLineEdit>("txtLonD")->text(), QStringLiteral("78"));
        EXPECT_TRUE(get<QRadioButton>("OptLonEastWest(1)")->isChecked());
        EXPECT_TRUE(get<QRadioButton>("OptLatSouthNorth(0)")->isChecked());
        QTest::mouseClick(get<QPushButton>("cmdOptionsOk"), Qt::LeftButton);
    });
    EXPECT_EQ(f.params.get(IntKey::Predef_loc), 2);
    EXPECT_EQ(f.params.get(IntKey::Longitude_d), 78);
    EXPECT_EQ(f.params.get(IntKey::Longitude_east), 0);
    EXPECT_EQ(f.params.get(IntKey::Latitude_south), 1);
    EXPECT_EQ(f.params.get(IntKey::Altitude), 2850);
    EXPECT_NEAR(f.site.Longitude, 78.5 * 3.141592653589793 / 180.0, 1e-9); // west positive
    EXPECT_TRUE(f.mirrors.locationLabel.startsWith(QStringLiteral("Quito"))) << f.mirrors.locationLabel.toStdString();
    EXPECT_EQ(computations, 1);
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DialogFixture, TypingAwayFromThePlaceReturnsTheListToItsFirstItem)
{
    openOn(6, [this] {
        auto *list = get<QComboBox>("cmbPredefLoc");
        list->setCurrentIndex(1);
        emit list->activated(1);
        auto *latD = get<QLineEdit>("txtLatD");
        latD->setText(QStringLiteral("-"));
        EXPECT_EQ(list->currentIndex(), 1); // not a whole number yet
        get<QLineEdit>("txtLatS")->setText(QStringLiteral("0,5"));
        EXPECT_EQ(list->currentIndex(), 1); // a fraction is never compared
        latD->setText(QStringLiteral("45"));
        EXPECT_EQ(list->currentIndex(), 0);
        latD->setText(QStringLiteral("44"));
        EXPECT_EQ(list->currentIndex(), 0);
    });
}

TEST_F(DialogFixture, DecimalLatitudeEntry)
{
    dialog->hooks.inputBox = [](const QString &, const QString &, const QString &) { return QStringLiteral("-0.5"); };
    openOn(6, [this] {
        QTest::mouseClick(get<QPushButton>("cmdLatDecimal"), Qt::LeftButton);
        EXPECT_EQ(get<QLineEdit>("txtLatD")->text(), QStringLiteral("0"));
        EXPECT_EQ(get<QLineEdit>("txtLatM")->text(), QStringLiteral("30"));
        EXPECT_EQ(get<QLineEdit>("txtLatS")->text(), QStringLiteral("0,00"));
        EXPECT_TRUE(get<QRadioButton>("OptLatSouthNorth(0)")->isChecked());
    });
}

// Decimal degrees typed into the entry box (a single, as the box reads it) become degrees,
// minutes and hundredths of a second rounded once with their carries: 2.35 (2.3499999 as a
// single) is 2 deg 21 min 0.00 s, never 2 deg 20 min 60.00 s.
TEST_F(DialogFixture, DecimalEntryRoundsOnceWithItsCarries)
{
    const double values[] = {2.35, 48.8499999, -0.0000001, -0.99999999, 89.9999999, 12.5, -12.3456789, 0.0};
    QString answer;
    dialog->hooks.inputBox = [&answer](const QString &, const QString &, const QString &) { return answer; };
    openOn(6, [&] {
        for (double v : values) {
            for (bool latitude : {true, false}) {
                answer = QLocale(QLocale::French, QLocale::France).toString(v, 'f', 8);
                QTest::mouseClick(get<QPushButton>(latitude ? "cmdLatDecimal" : "cmdLonDecimal"), Qt::LeftButton);
                const test::ExactSexagesimal e =
                    test::RoundExactly(std::llround(double(float(v)) * 3.6e9), false, 2);
                const char *d = latitude ? "txtLatD" : "txtLonD";
                const char *m = latitude ? "txtLatM" : "txtLonM";
                const char *sec = latitude ? "txtLatS" : "txtLonS";
                EXPECT_EQ(get<QLineEdit>(d)->text().toStdString(), std::to_string(e.whole)) << v;
                EXPECT_EQ(get<QLineEdit>(m)->text().toStdString(), std::to_string(e.minutes)) << v;
                EXPECT_EQ(get<QLineEdit>(sec)->text().toStdString(),
                          (QString::number(e.seconds) + ',' + test::Digits(e.fraction)).toStdString())
                    << v;
                // South and west for a value that stays negative once rounded.
                if (latitude)
                    EXPECT_EQ(get<QRadioButton>("OptLatSouthNorth(0)")->isChecked(), e.negative) << v;
                else
                    EXPECT_EQ(get<QRadioButton>("OptLonEastWest(1)")->isChecked(), e.negative) << v;
            }
        }
    });
}

TEST_F(DialogFixture, EscapeCancelsAndRestoresThePanelSettings)
{
    openOn(4, [this] {
        f.params.set(IntKey::Control_pannel, f.params.get(IntKey::Control_pannel) == 1 ? 0 : 1);
        get<QLineEdit>("txtOptionsZoomFactor")->setText(QStringLiteral("0,9"));
        QTest::keyClick(get<QLineEdit>("txtOptionsZoomFactor"), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(f.params.get(IntKey::Control_pannel), f.state.openingPanel.controlPanel);
    EXPECT_EQ(f.params.get(core::SngKey::Zoom_factor), 0.5f);
}

TEST_F(DialogFixture, EnterInZoomBoxMovesToOkAndTypingAnAzimuthSelectsIt)
{
    f.params.set(IntKey::Map_field, 0);
    openOn(3, [this] {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto *zoom = get<QLineEdit>("txtOptionsZoomFactor");
        dialog->tabs()->setCurrentIndex(4);
        zoom->setFocus();
        QTest::keyClick(zoom, Qt::Key_Return);
        EXPECT_TRUE(get<QPushButton>("cmdOptionsOk")->hasFocus());
        EXPECT_EQ(zoom->text(), QStringLiteral("0,5"));
        dialog->tabs()->setCurrentIndex(3);
        EXPECT_FALSE(get<QRadioButton>("optMapHorizon(4)")->isChecked()); // the fill wrote it unarmed
        auto *azimuth = get<QLineEdit>("txtMapHorizonAzimut");
        azimuth->setFocus();
        QTest::keyClick(azimuth, Qt::Key_7);
        EXPECT_TRUE(get<QRadioButton>("optMapHorizon(4)")->isChecked());
    });
}

TEST_F(DialogFixture, ApplyWithoutEditComputesNothing)
{
    openOn(0, [this] { QTest::mouseClick(get<QPushButton>("cmdOptionsApply"), Qt::LeftButton); });
    EXPECT_EQ(computations, 0);
    EXPECT_EQ(redraws, 0);
}

// The program's wiring gives the exported-image options their window; a dialog without it is a
// fault of the program, said as one (error icon, text 60 then the button's caption 7646).
TEST_F(DialogFixture, SubDialogWithoutItsWindowIsAFaultOfTheProgram)
{
    openOn(10, [this] { QTest::mouseClick(get<QPushButton>("cmdOptionsMiscExportedImages"), Qt::LeftButton); });
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes().back().icon, core::MessageIcon::Error);
    EXPECT_EQ(f.sink.boxes().back().text,
              QStringLiteral("60\r\n« 7646 » n'est relié à aucune commande du programme."));
}


// A folder or program typed relative to the folder the program runs in is kept whole: the
// field shows the whole path after Apply, the setting names it, and it still names the same
// place once the program's current folder has moved on. A bare program name stays as typed,
// for the system to look it up; an empty field stays empty.
struct TypedPathCase {
    const char *name;
    int tab;
    const char *field;
    StrKey key;
    QString typed;    // as typed in the field, relative to the program's current folder
    QString expected; // relative to that folder; "=" for the text as typed
};

class TypedPaths : public DialogFixture, public ::testing::WithParamInterface<TypedPathCase> {};

TEST_P(TypedPaths, KeptWholeFromTheFolderOfTheMoment)
{
    const TypedPathCase &c = GetParam();
    QTemporaryDir started, later;
    ASSERT_TRUE(QDir(started.path()).mkpath(QStringLiteral("donnees/NOMAD")));
    test::writeFile(started.path() + QStringLiteral("/donnees/editeur"), "#!/bin/sh\n");
    test::CurrentFolder here(started.path());
    const QString whole = c.expected == u"=" ? c.typed : test::CurrentFolder::here() + QLatin1Char('/') + c.expected;
    f.locations.userLocationFile = started.path() + QStringLiteral("/lieux.txt");
    QString editorStarted;
    dialog->hooks.startDetached = [&](const QString &program, const QStringList &) {
        editorStarted = program;
        return true;
    };
    openOn(c.tab, [&] {
        auto *box = get<QLineEdit>(c.field);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, c.typed);
        QTest::mouseClick(get<QPushButton>("cmdOptionsApply"), Qt::LeftButton);
        test::CurrentFolder::moveTo(later.path());
        EXPECT_EQ(box->text(), whole);
        if (c.key == StrKey::Text_editor) {
            dialog->tabs()->setCurrentIndex(6);
            QTest::mouseClick(get<QPushButton>("cmdEditUserLocationFile"), Qt::LeftButton);
            EXPECT_EQ(editorStarted, whole);
        }
    });
    EXPECT_EQ(f.params.get(c.key), whole);
    if (!c.typed.isEmpty() && c.expected != u"=") {
        EXPECT_TRUE(QFileInfo::exists(f.params.get(c.key))) << f.params.get(c.key).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypedPaths,
    ::testing::Values(
        TypedPathCase{"AtlasFolder", 7, "txtOptionsPath(1)", StrKey::BT_images_path, QStringLiteral("donnees"),
                      QStringLiteral("donnees")},
        TypedPathCase{"NomadFolderWithDots", 7, "txtOptionsPath(12)", StrKey::Nomad_path,
                      QStringLiteral("./donnees/../donnees/NOMAD/"), QStringLiteral("donnees/NOMAD")},
        TypedPathCase{"LogbookFolder", 7, "txtOptionsPath(17)", StrKey::Logbook_path, QStringLiteral("donnees"),
                      QStringLiteral("donnees")},
        TypedPathCase{"WholeFolderAsTyped", 7, "txtOptionsPath(17)", StrKey::Logbook_path,
                      QStringLiteral("/un/dossier/entier"), QStringLiteral("=")},
        TypedPathCase{"EmptyFolderStaysEmpty", 7, "txtOptionsPath(12)", StrKey::Nomad_path, QString(),
                      QStringLiteral("=")},
        TypedPathCase{"EditorInAFolder", 10, "txtTextEditor", StrKey::Text_editor, QStringLiteral("donnees/editeur"),
                      QStringLiteral("donnees/editeur")},
        TypedPathCase{"EditorByNameOnly", 10, "txtTextEditor", StrKey::Text_editor, QStringLiteral("gedit"),
                      QStringLiteral("=")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
