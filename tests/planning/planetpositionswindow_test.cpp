// fmPpos and fmPposOpt offscreen, driven by real mouse and key events: the month and year
// taken from the chart at the first opening, a month already drawn not redrawn, another
// month drawn, "!", the enlarged layout, the colours dialog's copy, Escape storing the place,
// and the options dialog's messages, its stores and its closing in every case.
#include "chart/solarsystem/solsysdrawing.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/windows/planetpositionsoptions.h"
#include "planning/windows/planetpositionswindow.h"
#include "support/testsupport.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using namespace qor;
using core::IntKey;
using core::SngKey;
using core::StrKey;
using planning::PlanetPositionsOptionsDialog;
using planning::PlanetPositionsWindow;

constexpr double kJan2024 = 2460310.5;

// Searches the whole tree of child widgets by object name. A missing name is recorded as a failure
// and gives null, without stopping the test, so a caller that uses the result at once relies on
// the name being there.
template <typename T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The ASSERT leaves only this function when the button is missing; the calling test goes on.
void click(QWidget &w, const QString &name)
{
    QAbstractButton *b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    // Check boxes and radio buttons can be wider than their caption, and a click in the empty part
    // does nothing. They are hit 8 pixels from the left, on the mark itself, and plain buttons in
    // the centre.
    const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

// Chooses a list entry with the keyboard, as a user does.
void choose(QComboBox *list, int index)
{
    list->setFocus();
    // One key is sent for each entry on the way, so the entries passed are selected in turn and a
    // longer move can trigger several changes. When the list already stands at the index, no key
    // is sent.
    const int from = list->currentIndex();
    for (int i = from; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    for (int i = from; i > index; --i)
        QTest::keyClick(list, Qt::Key_Up);
}

void typeInto(QLineEdit *edit, const QString &text)
{
    // The old text is removed with a real key, so the field receives the same edits as from a
    // user. An empty text leaves the field empty.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Does nothing unless the environment variable QOR_TEST_SCREENSHOTS names a directory, so ordinary
// runs write no pictures.
void screenshot(QWidget &w, const char *name)
{
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QString::fromLatin1(name)));
}

// Each test gets a new fixture, with its own theory file, parameters, colours and recorded
// messages. The hooks stand in for the main program: they supply the site, the ephemeris, the date
// of the chart and the colours dialog. Tests change parameters and hooks before they build the
// window.
class PlanetPositionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_texts = core::UiTexts::fromTsv(
            QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
        m_path = m_dir.filePath(QStringLiteral("vur.b98")).toStdString();
        std::string error;
        // A fatal failure here keeps the test body from running, so no window is opened without
        // its ephemeris.
        ASSERT_TRUE(vur::theory::writeTheoryFile(m_path, kJan2024 - 5, kJan2024 + 380, 0, &error)) << error;
        m_hooks.firstYear = 2024;
        m_hooks.lastYear = 2024;
        // A local copy, so that the functions below hold the path itself and do not depend on the
        // fixture.
        const std::string path = m_path;
        m_hooks.fillInputs = [path](planning::PlanetPositionsInputs &in) {
            in.site.Latitude = vur::D2R(48.8566);
            in.site.Longitude = vur::D2R(-2.3522);
            in.site.TimeZone = 1;
            in.places = [path](double jd, int body, bool ofDate, double *ra, double *de, double *distance) {
                double ph[10], di[10], mg[10];
                std::int16_t e = 0;
                return vur::EphemerisBdLEquatorial(1, kJan2024 - 5, kJan2024 + 380, std::int16_t(body), jd,
                                                   path.c_str(), ofDate ? 0 : 1, ra, de, ph, di, mg, distance, e)
                       == 0;
            };
        };
        // Reads the member when it is called, not when the hook is set, which is why the date can
        // be filled in further down.
        m_hooks.chartDate = [this] { return m_chart; };
        // Takes the place of the dialog: it counts its calls and changes entry 9, the Moon, only
        // when a test has asked for it. This covers both a dialog closed unchanged and one that
        // changed something.
        m_hooks.editColours = [this](planning::PlanetPositionColourTable &c) {
            ++m_colourDialogs;
            if (m_changeColour)
                c[9] = 0x80FF00; // green 255, blue 128
        };
        for (int b = 0; b < 10; ++b)
            m_hooks.pictures[std::size_t(b)] = chart::SolarSystemSymbol(b);
        m_colours = planning::PlanetPositionDefaultColours();
        m_chart = vur::DateRecord{10, 3, 2024, 21, 0, 0, 0.0};
        // The tooltips are turned on because the first test reads one from the picture.
        m_params.set(IntKey::Display_tooltips_help, 1);
    }
    QTemporaryDir m_dir;
    std::string m_path;
    core::ParamStore m_params;
    core::UiTexts m_texts;
    core::RecordingMessageSink m_sink;
    // Its initialiser uses the texts and the sink, so both have to be declared before it.
    core::Messages m_messages{m_texts, m_sink};
    planning::PlanetPositionsHooks m_hooks;
    planning::PlanetPositionColourTable m_colours{};
    vur::DateRecord m_chart;
    int m_colourDialogs = 0;
    bool m_changeColour = false;
};

TEST_F(PlanetPositionsWindowTest, OpensOnTheChartMonthAndRedrawsOnlyOnChanges)
{
    m_params.set(IntKey::Ppos_year, 2031); // outside the theory's years
    PlanetPositionsWindow w(m_params, m_texts, m_messages, m_colours, m_hooks);
    // The month and the year of the chart are already stored by the constructor, before the window
    // is shown: 2031 has been replaced by 2024.
    EXPECT_EQ(m_params.get(IntKey::Ppos_month), 3);
    EXPECT_EQ(m_params.get(IntKey::Ppos_year), 2024);
    w.ShowPlanetPositionsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Positions des planètes"));
    EXPECT_EQ(child<QComboBox>(w, "cmbMonth")->currentText(), QStringLiteral("Mars"));
    EXPECT_EQ(child<QWidget>(w, "picPpos")->toolTip(), QStringLiteral("Zone d'affichage des positions planétaires"));
    // The number of drawings made while opening is left open, so the checks further down compare
    // with a count taken just before each action.
    ASSERT_GE(w.drawings(), 1);
    EXPECT_EQ(w.month().daysInMonth, 31);
    EXPECT_FALSE(w.month().marks.empty());
    screenshot(w, "planet-positions.png");

    // The month already drawn: no drawing. Another month: one, and stored.
    const int before = w.drawings();
    choose(child<QComboBox>(w, "cmbMonth"), 2);
    EXPECT_EQ(w.drawings(), before);
    // The list counts from 0, so entry 1 is February, which has 29 days in 2024. It is one step
    // from March and therefore gives a single drawing.
    choose(child<QComboBox>(w, "cmbMonth"), 1);
    EXPECT_EQ(m_params.get(IntKey::Ppos_month), 2);
    EXPECT_EQ(w.drawings(), before + 1);
    EXPECT_EQ(w.month().daysInMonth, 29);

    // The moment of the night and the marks are stored at once and redraw.
    click(w, "optNight1");
    EXPECT_EQ(m_params.get(IntKey::Ppos_night_val), 1);
    click(w, "chkPposDisplaySecondaryAlt");
    EXPECT_EQ(m_params.get(IntKey::Ppos_alt_secondary), 0);
    // Three drawings since the first count: the change of month, the moment of the night and the
    // mark box.
    EXPECT_EQ(w.drawings(), before + 3);

    // "!": the chart's month again.
    click(w, "cmdCurMonth");
    EXPECT_EQ(m_params.get(IntKey::Ppos_month), 3);
    EXPECT_EQ(child<QComboBox>(w, "cmbMonth")->currentIndex(), 2);

    // The colours dialog closed without a change does not redraw; a change does.
    const int drawn = w.drawings();
    click(w, "cmdColors");
    EXPECT_EQ(w.drawings(), drawn);
    m_changeColour = true;
    click(w, "cmdColors");
    // The change reaches the fixture's own table, so the window writes the edited colours back to
    // its owner and does not keep them to itself.
    EXPECT_EQ(m_colours[9], 0x80FF00u);
    EXPECT_EQ(w.drawings(), drawn + 1);
    EXPECT_EQ(m_colourDialogs, 2);

    // The Moon is drawn in its new colour somewhere on the chart.
    const QImage chart = w.chartImage();
    // Holds whether a pixel of exactly the new Moon colour was found: 0x80FF00 has its lowest byte
    // in red, so it is red 0, green 255, blue 128.
    bool red = false;
    for (int y = 0; y < chart.height() && !red; ++y)
        for (int x = 0; x < chart.width() && !red; ++x)
            red = chart.pixel(x, y) == qRgb(0, 255, 128);
    EXPECT_TRUE(red);

    // Escape hides the window and stores its place.
    w.move(150, 90);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Places are stored in twips, 15 to a pixel. The comparison uses where the window really is,
    // not 150 and 90, since the window system may have put it elsewhere.
    EXPECT_FLOAT_EQ(m_params.get(SngKey::Ppos_left), w.x() * 15.0f);
    EXPECT_FLOAT_EQ(m_params.get(SngKey::Ppos_top), w.y() * 15.0f);
}

// Each mark box and the year list store their value at once and redraw; the year already drawn
// draws nothing again.
TEST_F(PlanetPositionsWindowTest, MarksAndYearAreStoredAtOnceAndRedraw)
{
    std::string error;
    // Replaces the fixture's file at the same path by one that begins late in December 2022, so
    // that 2023 is covered too. This has to happen before the window is built.
    ASSERT_TRUE(vur::theory::writeTheoryFile(m_path, kJan2024 - 370, kJan2024 + 380, 0, &error)) << error;
    m_hooks.firstYear = 2023;
    m_hooks.lastYear = 2024;
    PlanetPositionsWindow w(m_params, m_texts, m_messages, m_colours, m_hooks);
    w.ShowPlanetPositionsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    const struct {
        const char *box;
        IntKey key;
    } marks[] = {
        {"chkPposDisplayMainAlt", IntKey::Ppos_alt_main},
        {"chkPposDisplaySecondaryAlt", IntKey::Ppos_alt_secondary},
        {"chkPposDisplayAzimut", IntKey::Ppos_azimut_labels},
    };
    for (const auto &mark : marks) {
        SCOPED_TRACE(mark.box);
        // The boxes start ticked, so the first click stores 0 and the second 1. Each ends as it
        // began and leaves the next box the same starting state.
        for (const int stored : {0, 1}) {
            const int before = w.drawings();
            click(w, QString::fromLatin1(mark.box));
            EXPECT_EQ(m_params.get(mark.key), stored);
            EXPECT_EQ(w.drawings(), before + 1);
        }
    }
    QComboBox *years = child<QComboBox>(w, "cmbYear");
    // One entry for each year from the first to the last of the hooks, so entry 0 is 2023 and
    // entry 1 is 2024.
    ASSERT_EQ(years->count(), 2);
    EXPECT_EQ(years->currentText(), QStringLiteral("2024"));
    int before = w.drawings();
    choose(years, 1);
    EXPECT_EQ(w.drawings(), before);
    choose(years, 0);
    EXPECT_EQ(m_params.get(IntKey::Ppos_year), 2023);
    EXPECT_EQ(w.drawings(), before + 1);
}

TEST_F(PlanetPositionsWindowTest, ExpandEnlargesByTheViewSize)
{
    // Both settings are stored before the window is built, so the enlarged layout is tested as the
    // opening state and the click below tests the way back.
    m_params.set(IntKey::Ppos_expand, 1);
    m_params.set(IntKey::Ppos_view_size, 1);
    PlanetPositionsWindow w(m_params, m_texts, m_messages, m_colours, m_hooks);
    w.ShowPlanetPositionsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    EXPECT_TRUE(child<QCheckBox>(w, "chkPposExpand")->isChecked());
    // 4000 twips wider and 2000 higher than designed (the designed 7375 x 3775 twips picture
    // becomes 11375 x 5775); the width may grow alike for a wide interface font.
    const QSize picture = child<QWidget>(w, "picPpos")->size(), window = w.size();
    // The heights follow from whole divisions: 5775 / 15 = 385 pixels for the picture and 6965 /
    // 15 = 464 for the window. The widths are compared by the margin between them, 110 / 15 = 7,
    // which stays the same when a wide font widens both.
    EXPECT_EQ(picture.height(), 5775 / 15);
    EXPECT_EQ(window.height(), (4965 + 2000) / 15);
    EXPECT_EQ(window.width() - picture.width(), (7485 - 7375) / 15);
    EXPECT_GE(picture.width(), 11375 / 15);
    screenshot(w, "planet-positions-expanded.png");
    click(w, "chkPposExpand");
    EXPECT_EQ(m_params.get(IntKey::Ppos_expand), 0);
    // Twips to pixels rounds each size on its own: one pixel either way.
    EXPECT_NEAR(w.width(), window.width() - 4000 / 15.0, 1.0);
    EXPECT_NEAR(w.height(), window.height() - 2000 / 15.0, 1.0);
    EXPECT_NEAR(child<QWidget>(w, "picPpos")->width(), picture.width() - 4000 / 15.0, 1.0);
    EXPECT_NEAR(child<QWidget>(w, "picPpos")->height(), picture.height() - 2000 / 15.0, 1.0);
    // Every caption of the marks' frame shows whole.
    for (const char *name : {"chkPposDisplayMainAlt", "chkPposDisplaySecondaryAlt", "chkPposDisplayAzimut"}) {
        QCheckBox *c = child<QCheckBox>(w, QString::fromLatin1(name));
        EXPECT_GE(c->width(), c->sizeHint().width()) << name;
        EXPECT_LE(c->geometry().right(), child<QWidget>(w, "fraMarks")->width()) << name;
    }
}

TEST_F(PlanetPositionsWindowTest, OptionsDialogReportsRefusedFieldsAndStoresTheRest)
{
    // 5 is not a size the dialog offers. It shows the choice 1 instead, and closing it stores that
    // 1, which counts as a change of size.
    m_params.set(IntKey::Ppos_view_size, 5);
    m_params.set(StrKey::Ppos_solar_system, QStringLiteral("0,1,1,1,1,1,0,0,0,1"));
    PlanetPositionsWindow w(m_params, m_texts, m_messages, m_colours, m_hooks);
    w.ShowPlanetPositionsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    int drawn = 0;
    w.runOptions = [&](PlanetPositionsOptionsDialog &d) {
        // exec() does not return until the dialog closes, so the steps are queued first and run
        // inside its event loop. The dialog is the timer's context, so they are dropped if it is
        // destroyed before.
        QTimer::singleShot(0, &d, [&] {
            EXPECT_TRUE(child<QRadioButton>(d, "optViewSize1")->isChecked());
            screenshot(d, "planet-positions-options.png");
            // Every body unticked, then the Moon alone: stored at once.
            for (int i = 0; i < 10; ++i)
                if (child<QCheckBox>(d, QStringLiteral("chkObject%1").arg(i))->isChecked())
                    click(d, QStringLiteral("chkObject%1").arg(i));
            click(d, "chkObject9");
            EXPECT_EQ(m_params.get(StrKey::Ppos_solar_system), QStringLiteral("0,0,0,0,0,0,0,0,0,1"));
            // The typed fields are judged together at closing, unlike the body boxes above. 180
            // and 90 are each in range but in the wrong order; 120 is the largest shift allowed
            // and 121 is one too many.
            typeInto(child<QLineEdit>(d, "txtMinAzimut"), QStringLiteral("180"));
            typeInto(child<QLineEdit>(d, "txtMaxAzimut"), QStringLiteral("90"));
            typeInto(child<QLineEdit>(d, "txtNightBegin"), QStringLiteral("120"));
            typeInto(child<QLineEdit>(d, "txtNightEnd"), QStringLiteral("121"));
            click(d, "optNightBegin1");
            click(d, "chkPposOpt7pos");
            choose(child<QComboBox>(d, "cmbMaxAltitude"), 2);
            // Counted just before closing, so a higher count later can only come from the closing
            // and not from the clicks on the bodies.
            drawn = w.drawings();
            QTest::keyClick(&d, Qt::Key_Escape); // Close, with its checks
            EXPECT_FALSE(d.isVisible());
            // A dialog still open would keep exec() from returning and hang the run, so it is
            // ended by force after the failure is recorded.
            if (d.isVisible())
                d.done(0);
        });
        d.exec();
    };
    // Returns only after the dialog has closed, so the messages and the stored values can be read
    // right away.
    click(w, "cmdOptions");
    // The messages follow the order of the checks, azimuths before the end of the night. A wrong
    // count stops here, before the list is indexed.
    ASSERT_EQ(m_sink.boxes().size(), 2u);
    EXPECT_EQ(m_sink.boxes()[0].text,
              QStringLiteral("L'azimut maximum doit être supérieur à l'azimut minimum.\r\nLes modifications seront "
                             "ignorées."));
    EXPECT_TRUE(m_sink.boxes()[1].text.startsWith(
        QStringLiteral("Le décalage de fin de nuit doit être compris entre 0 et 120 minutes.")));
    // The refused pair keeps both old values, and so does the refused end of the night. The shift
    // of the beginning, the altitude and the seven positions are stored all the same: one bad
    // field does not hold back the others.
    EXPECT_EQ(m_params.get(IntKey::Ppos_azim_min), 0);
    EXPECT_EQ(m_params.get(IntKey::Ppos_azim_max), 360);
    EXPECT_EQ(m_params.get(IntKey::Ppos_night_begin_val), 120);
    EXPECT_EQ(m_params.get(IntKey::Ppos_night_begin_set), 1);
    EXPECT_EQ(m_params.get(IntKey::Ppos_night_end_val), 0);
    EXPECT_EQ(m_params.get(IntKey::Ppos_alt_max), 50);
    EXPECT_EQ(m_params.get(IntKey::Ppos_7pos), 1);
    EXPECT_EQ(m_params.get(IntKey::Ppos_view_size), 1);
    // The view size changed (5 -> 1): the window is laid out again and drawn.
    EXPECT_TRUE(w.isVisible());
    QApplication::processEvents();
    EXPECT_GT(w.drawings(), drawn);
    for (const planning::PlanetPositionMark &k : w.month().marks)
        EXPECT_EQ(k.body, 9);
    // The next opening shows the stored values again.
    m_sink.clear();
    w.runOptions = [&](PlanetPositionsOptionsDialog &d) {
        QTimer::singleShot(0, &d, [&] {
            // The fields are filled from the store, so the refused 180 and 121 are gone, and
            // closing without an edit gives no message.
            EXPECT_EQ(child<QLineEdit>(d, "txtMinAzimut")->text(), QStringLiteral("0"));
            EXPECT_EQ(child<QLineEdit>(d, "txtNightEnd")->text(), QStringLiteral("0"));
            click(d, "cmdClose");
        });
        d.exec();
    };
    click(w, "cmdOptions");
    EXPECT_TRUE(m_sink.boxes().empty());
}

} // namespace
