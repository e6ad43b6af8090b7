// fmEphemeris offscreen, driven by real mouse and key events: the step and date boxes'
// checks, Apply filling the grid, Cancel keeping the rows done, Save writing the table's text,
// Print to a PDF whose text equals the saved file, the settings written at unload.
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/ephemeris/ephemerisprint.h"
#include "planning/windows/ephemeriswindow.h"
#include "support/testsupport.h"
#include "vur/theoryfile.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace qor;
using core::DblKey;
using core::IntKey;
using core::StrKey;

// Julian day of 2024-01-01 at 0 h UT. The theory file, the default range and the expected labels
// are all counted from it.
constexpr double kJan2024 = 2460310.5;

// A missing name is recorded as a failure and null is returned. The check here doesn't stop the
// test, which is why click and type assert on the pointer before they use it.
template <typename T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// Returns void because the fatal assertion inside needs it. A failed assertion leaves this helper
// only, and the test that called it goes on.
void click(QWidget &w, const QString &name)
{
    QAbstractButton *b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    // Check and option boxes answer on their indicator and text, at the left of a wide box.
    const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

// The window as the user sees it, into QOR_TEST_SCREENSHOTS when it is set.
void shot(QWidget &w, const char *name)
{
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QString::fromLatin1(name)));
}

// Replaces a box's text with real key events, as a user would: focus, select all, delete, type. An
// empty text leaves the box empty. The check of a box comes when focus leaves it, so a test that
// wants the check must move the focus itself afterwards.
void type(QWidget &w, const QString &name, const QString &text)
{
    QLineEdit *e = child<QLineEdit>(w, name);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    QApplication::processEvents();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

class EphemerisWindowTest : public ::testing::Test {
protected:
    // The theory file is written once for the whole suite. Its range, 5 days before to 60 days
    // after 1 January 2024, is the one fillRequest announces, and it must enclose the longest
    // range a test asks for, 50 days.
    static void SetUpTestSuite()
    {
        std::string error;
        theory() = dir().filePath(QStringLiteral("vur.b98"));
        ASSERT_TRUE(vur::theory::writeTheoryFile(theory().toStdString(), kJan2024 - 5, kJan2024 + 60, 0, &error))
            << error;
    }
    // Held in a function so that it is built at first use and lives until the program ends. The
    // folder is deleted with the object, and each test reads the theory file in it.
    static QTemporaryDir &dir()
    {
        static QTemporaryDir d;
        return d;
    }
    static QString &theory()
    {
        static QString p;
        return p;
    }
    void SetUp() override
    {
        m_texts = core::UiTexts::fromTsv(
            QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
        // One flag a body, in the order of the chkObject boxes: 0 is the Sun, 3 is Mars and 9 the
        // Moon, so three bodies are ticked.
        m_params.set(StrKey::Ephem_select, QStringLiteral("1,0,0,1,0,0,0,0,0,1"));
        m_params.set(DblKey::Ephem_date_from, kJan2024);
        m_params.set(DblKey::Ephem_date_to, kJan2024 + 10);
        m_hooks.fillRequest = [](planning::EphemerisRequest &r) {
            // Angles are in radians: 0.8527 is about 48.86° and -0.0410 about -2.35°.
            r.site.Latitude = 0.8527;
            r.site.Longitude = -0.0410;
            r.site.TimeZone = 1;
            r.theoryPath = theory();
            r.firstYear = r.lastYear = 2024;
            r.firstJd = kJan2024 - 5;
            r.lastJd = kJan2024 + 60;
        };
        m_hooks.elements = [this] { return &m_elements; };
        // A fixed day, so the current-month button gives February 2024 whenever the tests run.
        m_hooks.today = [] {
            vur::DateRecord d;
            d.Day = 15;
            d.Month = 2;
            d.Year = 2024;
            return d;
        };
        // The path is read when the window asks for it, so a test can set m_savePath after the
        // window has been made.
        m_hooks.saveFileName = [this](const QString &) { return m_savePath; };
    }
    std::unique_ptr<planning::EphemerisWindow> make()
    {
        auto w = std::make_unique<planning::EphemerisWindow>(m_params, m_texts, m_messages, m_hooks);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // The computation advances while events are handled, so waiting has to run the event loop; a
    // plain sleep would block it. It gives up after 2000 waits of 5 ms, about 10 s, and the
    // assertion then reports it.
    void waitDone(planning::EphemerisWindow &w)
    {
        for (int i = 0; i < 2000 && w.computing(); ++i)
            QTest::qWait(5);
        ASSERT_FALSE(w.computing());
    }

    core::ParamStore m_params;
    core::UiTexts m_texts;
    core::RecordingMessageSink m_sink;
    // Built from the two members before it, so it must stay declared after them. The texts
    // themselves are only loaded in SetUp.
    core::Messages m_messages{m_texts, m_sink};
    core::OrbitalElementTable m_elements;
    planning::EphemerisWindowHooks m_hooks;
    QString m_savePath;
    QTemporaryDir m_out;
};

TEST_F(EphemerisWindowTest, LoadsSettingsAndChecksTheBoxes)
{
    auto w = make();
    EXPECT_TRUE(child<QCheckBox>(*w, "chkObject(0)")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*w, "chkObject(3)")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*w, "chkObject(1)")->isChecked());
    EXPECT_EQ(child<QLabel>(*w, "lblEphRange(0)")->text(), QStringLiteral("2024/01/01 00:00:00"));
    EXPECT_FALSE(child<QPushButton>(*w, "cmdSave")->isEnabled());

    struct Case {
        const char *text;
        bool accepted;
    };
    // Whole numbers up to 31999 and an empty box are accepted, and the text stays as typed, so
    // "+5" keeps its sign. The 20-digit number is too large for an integer and must be refused,
    // not wrapped into range.
    const Case steps[] = {{"", true}, {"0", true}, {"+5", true}, {"31999", true}, {"32000", false},
                          {"-1", false}, {"1.5", false}, {"abc", false}, {"12345678901234567890", false}};
    for (const Case &c : steps) {
        m_sink.clear();
        // A good value is entered and the box left first, so 7 is the remembered text a refused
        // entry must return to.
        type(*w, "txtEphNbSteps", QStringLiteral("7"));
        child<QLineEdit>(*w, "txtEphRange(1)")->setFocus();
        QApplication::processEvents();
        type(*w, "txtEphNbSteps", QString::fromLatin1(c.text));
        child<QLineEdit>(*w, "txtEphRange(0)")->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(m_sink.boxes().size(), c.accepted ? 0u : 1u) << c.text;
        EXPECT_EQ(child<QLineEdit>(*w, "txtEphNbSteps")->text(), QString::fromLatin1(c.accepted ? c.text : "7"))
            << c.text;
        // The size check above doesn't stop the test, so an empty list must be tested again before
        // its first box is read.
        if (!c.accepted && !m_sink.boxes().empty()) {
            EXPECT_EQ(m_sink.boxes()[0].title, QStringLiteral("Erreur"));
        }
    }
    // Letters in a date box come back to the remembered text; "!!" sets the month.
    m_sink.clear();
    type(*w, "txtEphRange(0)", QStringLiteral("xyz"));
    child<QLineEdit>(*w, "txtEphNbSteps")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(m_sink.boxes().size(), 1u);
    EXPECT_EQ(child<QLineEdit>(*w, "txtEphRange(0)")->text(), QStringLiteral("2460310.5"));
    click(*w, "cmdEphCurrentMonth");
    EXPECT_EQ(child<QLabel>(*w, "lblEphRange(0)")->text(), QStringLiteral("2024/02/01 00:00:00"));
    // The range ends at 0 h of the last day, the 29th in this leap year, not at the end of that
    // day.
    EXPECT_EQ(child<QLabel>(*w, "lblEphRange(1)")->text(), QStringLiteral("2024/02/29 00:00:00"));
    click(*w, "cmdEphRangeReset");
    EXPECT_TRUE(child<QLabel>(*w, "lblEphRange(0)")->text().isEmpty());
    EXPECT_EQ(child<QComboBox>(*w, "cmbEphTypesStep")->currentIndex(), 3);
}

TEST_F(EphemerisWindowTest, ApplyFillsTheGridThenSaveAndPrintWriteTheSameText)
{
    auto w = make();
    click(*w, "cmdApply");
    waitDone(*w);
    EXPECT_TRUE(m_sink.boxes().empty());
    const planning::EphemerisTable &t = w->model().table();
    // Sun, Moon, Mars: 11 rows each under their headings.
    ASSERT_EQ(t.rows.size(), 3u * 12u);
    // From 1 to 11 January, both ends included, a body has 11 rows and its heading, so headings
    // stand at 0, 12 and 24. The Moon comes second here although its box is number 9: the order of
    // the rows is not that of the flags.
    EXPECT_EQ(t.rows[0].name, QStringLiteral("Soleil"));
    EXPECT_EQ(t.rows[12].name, QStringLiteral("Lune"));
    EXPECT_EQ(t.rows[24].name, QStringLiteral("Mars"));
    EXPECT_EQ(t.heading[0], QStringLiteral("Date et heure TU"));
    EXPECT_TRUE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    w->resize(1100, 600);
    QApplication::processEvents();
    shot(*w, "ephemeris-window.png");

    m_savePath = m_out.filePath(QStringLiteral("table.txt"));
    click(*w, "cmdSave");
    QFile saved(m_savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.startsWith("Soleil\r\nDate et heure TU"));
    // The folder of the saved file is remembered, without the file name.
    EXPECT_EQ(m_params.get(StrKey::Ephem_dir_path), m_out.path());

    // Replacing: No keeps the file.
    m_sink.presetAnswer(core::No);
    // The saved table is replaced by a short known text, so any write after the answer No would
    // show.
    QFile::remove(m_savePath);
    {
        QFile f(m_savePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    click(*w, "cmdSave");
    QFile kept(m_savePath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));

    // Print to a PDF: its text is the saved file's.
    const QString pdf = m_out.filePath(QStringLiteral("table.pdf"));
    m_hooks.pageSetup = [] { return true; };
    // A second window is made so that it starts with the printing hooks in place. The lambda
    // called on the spot copies the fixture's hooks and adds a printer that writes to a PDF file,
    // so no real printer is needed.
    auto w2 = std::make_unique<planning::EphemerisWindow>(
        m_params, m_texts, m_messages,
        [&] {
            planning::EphemerisWindowHooks h = m_hooks;
            h.printer = [pdf] {
                auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
                p->setOutputFormat(QPrinter::PdfFormat);
                p->setOutputFileName(pdf);
                return p;
            };
            return h;
        }());
    w2->show();
    click(*w2, "cmdApply");
    waitDone(*w2);
    click(*w2, "cmdPrint");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    // pdftotext must be installed and on the path. If it can't start, waitForFinished returns
    // false and the test stops here.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The PDF's own spacing differs from the file's runs of blanks: words are compared.
    const QStringList printed =
        QString::fromUtf8(p.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The expected words come from the file saved by the first window. Both windows compute from
    // the same settings, so their tables are equal.
    QStringList expected;
    for (const QString &line : planning::EphemerisTextLines(text))
        expected << line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Joined into one string each, so a failure prints both texts in full.
    EXPECT_EQ(printed.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

TEST_F(EphemerisWindowTest, CancelKeepsTheRowsDoneAndLeavesSaveAsItWas)
{
    m_params.set(StrKey::Ephem_select, QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    // Fifty days hold 1,200 hours, more than the 1,000 rows a body may have, which brings up the
    // warning checked at the end.
    m_params.set(DblKey::Ephem_date_to, kJan2024 + 50);
    m_params.set(IntKey::Ephem_date_unit, 2); // hours: 1,000 rows a body
    auto w = make();
    click(*w, "cmdApply");
    // The click returns while the work is still going on; without that there would be nothing to
    // cancel.
    ASSERT_TRUE(w->computing());
    // Long enough for some rows to be filled, and far too short for ten bodies of 1,000 rows.
    QTest::qWait(30);
    click(*w, "cmdCancelApply");
    ASSERT_FALSE(w->computing());
    int filled = 0;
    // A row counts once it has its date text. Heading rows are left out, and rows not reached have
    // an empty first cell.
    for (const planning::EphemerisRow &r : w->model().table().rows)
        filled += !r.blockHeading && !r.cells[0].isEmpty();
    EXPECT_GT(filled, 0);
    // 10,000 is the full table, 10 bodies of 1,000 rows, so fewer shows that the cancel cut the
    // work short.
    EXPECT_LT(filled, 10000);
    EXPECT_FALSE(child<QPushButton>(*w, "cmdSave")->isEnabled());
    // Refusals name their messages: the 1,000-row warning came first.
    ASSERT_FALSE(m_sink.boxes().empty());
    EXPECT_TRUE(m_sink.boxes()[0].text.contains(QStringLiteral("trop élevé")));
}

TEST_F(EphemerisWindowTest, UnloadWritesTheSettings)
{
    auto w = make();
    click(*w, "chkObject(5)");
    click(*w, "optTime(1)");
    click(*w, "optDecimals(2)");
    // The focus stays in the box, so its check has not run and "abc" is still there when the
    // settings are saved. The stored step count must then be 1.
    type(*w, "txtEphNbSteps", QStringLiteral("abc"));
    w->saveSettings();
    // The click on box 5 adds a sixth flag to the three set in SetUp and leaves the others alone.
    EXPECT_EQ(m_params.get(StrKey::Ephem_select), QStringLiteral("1,0,0,1,0,1,0,0,0,1"));
    EXPECT_EQ(m_params.get(IntKey::Ephem_time), 1);
    EXPECT_EQ(m_params.get(IntKey::Ephem_decimals), 2);
    EXPECT_EQ(m_params.get(IntKey::Ephem_date_steps), 1);
    EXPECT_DOUBLE_EQ(m_params.get(DblKey::Ephem_date_from), kJan2024);
}

} // namespace
