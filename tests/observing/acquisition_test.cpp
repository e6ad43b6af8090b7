// The acquisition log (lines, header, log file in a temporary folder, Windows-1252 CR LF),
// the log window's action buttons and file choice, and the acquisition options' checks,
// driven with Qt events.
#include "core/messages.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "observing/acquisitionlog.h"
#include "observing/acquisitionoptions.h"
#include "observing/windows/acquisitionwindows.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qor::observing;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// Runs the acquisition log, its window and the options form on an in-memory parameter store, a
// clock the tests set by hand and a sink that records message boxes and answers them. Parameters
// go in first, then a log line, a click or typed text acts on them, and the checks read back the
// text, the file on disk, the store and the recorded boxes. The log and its window share one store
// and one set of control flags, so a click in the window is seen through the log object. The
// options tests check the form's functions directly, then the dialog built on them.
class FixedClock : public qor::core::Clock {
public:
    // Public and mutable, so that a test can move the time between two log lines.
    vur::DateRecord now;
    FixedClock()
    {
        // Minute and second have one digit, so the expected 21:05:09 also checks the zero padding.
        now.Day = 14, now.Month = 12, now.Year = 2026, now.Hour = 21, now.Minute = 5, now.Second = 9;
    }
    vur::DateRecord read() const override { return now; }
};

// Member order matters: C++ initialises in declaration order, and messages needs texts and sink,
// while log needs params, texts and clock. The temporary folder is deleted with the fixture.
struct Fixture {
    QTemporaryDir dir;
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    FixedClock clock;
    AcquisitionLog log{params, texts, clock};
};

} // namespace

TEST(AcquisitionLogTest, HeaderLinesAndLogFile)
{
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("acq.log"));
    f.params.set(StrKey::ACQ_log_file_path, path);
    f.params.set(IntKey::ACQ_log_in_file, 1);
    // The first line brings the dated header with it; in the file, a creation line comes before
    // both.
    f.log.AddAcquisitionLog(QStringLiteral("Début de pose (température -10 °C)"));
    // The text in memory has CR LF between lines only, while the file ends its last line with one
    // too.
    EXPECT_EQ(f.log.text(), QStringLiteral("21:05:09  Log d'acquisition (2026-12-14)\r\n"
                                           "21:05:09  Début de pose (température -10 °C)"));
    // Only the new line may carry second 12; the three lines already written keep 09.
    f.clock.now.Second = 12;
    f.log.AddAcquisitionLog(QStringLiteral("Fin"));
    const QByteArray file = qor::test::readFile(path);
    EXPECT_EQ(file, qor::core::encodeWindows1252(QStringLiteral("21:05:09  Fichier log créé le 2026-12-14\r\n"
                                                                "21:05:09  Log d'acquisition (2026-12-14)\r\n"
                                                                "21:05:09  Début de pose (température -10 °C)\r\n"
                                                                "21:05:12  Fin\r\n")));
    // UTF-8 would write é as C3 A9, so finding E9 tells the two encodings apart.
    EXPECT_TRUE(file.contains('\xe9')); // é in Windows-1252
    // Cleared: the next line stands alone, no second header.
    f.log.clear();
    f.log.AddAcquisitionLog(QStringLiteral("Suite"));
    EXPECT_EQ(f.log.text(), QStringLiteral("21:05:12  Suite"));
}

TEST(AcquisitionLogTest, NoFileWithoutTheSwitchOrTheFolder)
{
    // Each row breaks one of the two conditions for a file: the switch on, and an existing folder.
    struct Row {
        const char *name;
        int inFile;
        bool folderExists;
    } rows[] = {{"switch off", 0, true}, {"missing folder", 1, false}};
    for (const Row &r : rows) {
        Fixture f;
        const QString path = r.folderExists ? f.dir.filePath(QStringLiteral("a.log"))
                                            : f.dir.filePath(QStringLiteral("missing/a.log"));
        f.params.set(StrKey::ACQ_log_file_path, path);
        f.params.set(IntKey::ACQ_log_in_file, std::int16_t(r.inFile));
        f.log.AddAcquisitionLog(QStringLiteral("x"));
        EXPECT_FALSE(QFileInfo::exists(path)) << r.name;
        // Only the end is compared, since the header stands before the line; the log in memory
        // works without its file.
        EXPECT_TRUE(f.log.text().endsWith(QStringLiteral("  x"))) << r.name;
        // A file that cannot be created stays silent: no message box appears.
        EXPECT_TRUE(f.sink.boxes().empty()) << r.name;
    }
}

TEST(AcquisitionLogTest, WindowButtonsAndFileChoice)
{
    Fixture f;
    QString chosen;
    // The chooser captures chosen by reference, so assigning it before a click decides what that
    // click gets; an empty string stands for a cancelled dialog.
    AcquisitionWindowContext ctx{f.params, f.messages, f.texts, f.log,
                                 [&chosen](const QString &, const QString &, const QString &) { return chosen; }};
    // Has to be stored before the window is built: the position is already read back ahead of
    // show(), and -10 has become 0.
    f.params.set(SngKey::ACQ_info_left, -10);
    AcquisitionLogWindow w(ctx);
    EXPECT_EQ(w.pos().x(), 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    auto *logCheck = w.findChild<QCheckBox *>(QStringLiteral("chkLog"));
    auto *fileButton = w.findChild<QPushButton *>(QStringLiteral("cmdLogFile"));
    EXPECT_FALSE(fileButton->isEnabled());
    QTest::mouseClick(logCheck, Qt::LeftButton);
    EXPECT_EQ(f.params.get(IntKey::ACQ_log_in_file), 1);
    EXPECT_TRUE(fileButton->isEnabled());

    // An existing file: the question; yes deletes it, and a failed deletion says 7290.
    chosen = f.dir.filePath(QStringLiteral("old.log"));
    qor::test::writeFile(chosen, "ancien\r\n");
    // The answer must be waiting before the click, because the question is asked and answered
    // while mouseClick runs.
    f.sink.presetAnswer(qor::core::Yes);
    QTest::mouseClick(fileButton, Qt::LeftButton);
    EXPECT_EQ(f.params.get(StrKey::ACQ_log_file_path), chosen);
    EXPECT_FALSE(QFileInfo::exists(chosen));
    // A folder with a file inside exists under the chosen name but cannot be deleted as a file,
    // which forces the failure whatever the user's rights.
    QDir(f.dir.path()).mkdir(QStringLiteral("busy.log"));
    qor::test::writeFile(f.dir.filePath(QStringLiteral("busy.log/inside")), "x");
    chosen = f.dir.filePath(QStringLiteral("busy.log"));
    f.sink.presetAnswer(qor::core::Yes);
    QTest::mouseClick(fileButton, Qt::LeftButton);
    ASSERT_FALSE(f.sink.boxes().empty());
    EXPECT_EQ(f.sink.boxes().back().text, f.texts.text(7290));
    // Cancelled: the path is emptied.
    chosen.clear();
    QTest::mouseClick(fileButton, Qt::LeftButton);
    EXPECT_TRUE(f.params.get(StrKey::ACQ_log_file_path).isEmpty());

    // The camera tab's modes: stop, copy, continue, cancel, live stop, close.
    std::vector<std::pair<int, int>> presses;
    // Counts the presses of both buttons; the total at the end includes the one that closes the
    // window.
    QObject::connect(&w, &AcquisitionLogWindow::actionPressed,
                     [&presses](int b, int m) { presses.emplace_back(b, m); });
    auto *a1 = w.findChild<QPushButton *>(QStringLiteral("cmdAction1"));
    auto *a2 = w.findChild<QPushButton *>(QStringLiteral("cmdAction2"));
    // The first argument picks the button, cmdAction1 or cmdAction2, the second the mode its next
    // click carries out. The same button can thus change its role between clicks.
    w.setAction(1, 1, f.texts.text(6299));
    QTest::mouseClick(a1, Qt::LeftButton);
    // The flags use -1 for true, so comparing with 1 would fail.
    EXPECT_EQ(f.log.control.ExposureStopRequested, -1);
    EXPECT_EQ(f.log.control.SeriesStopRequested, -1);
    f.log.AddAcquisitionLog(QStringLiteral("ligne"));
    w.setAction(1, 2, f.texts.text(6302));
    QTest::mouseClick(a1, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), f.log.text());
    // toPlainText() separates lines with a single \n, whereas the log's own text has CR LF.
    EXPECT_EQ(w.logBox()->toPlainText().split(QLatin1Char('\n')).size(), 2); // header and line
    w.setAction(1, 3, f.texts.text(6310));
    QTest::mouseClick(a1, Qt::LeftButton);
    EXPECT_EQ(f.log.control.KingContinueRequested, -1);
    w.setAction(2, 5, f.texts.text(6327));
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_EQ(f.log.control.KingLiveStopRequested, -1);
    // The four earlier presses leave the window open; only mode 6 hides it.
    EXPECT_TRUE(w.isVisible());
    w.grab().save(QStringLiteral("/tmp/h45-acqlog.png"));
    w.setAction(2, 6, f.texts.text(6312));
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(presses.size(), 5u);
}

TEST(AcquisitionOptionsTest, ChecksRunBeforeAnythingIsStored)
{
    qor::core::ParamStore p;
    // The form filled from an untouched store must pass, so that each row below fails through its
    // one changed field.
    const AcquisitionOptionsForm good = FillAcquisitionOptions(p);
    EXPECT_EQ(ValidateAcquisitionOptions(good), 0);
    struct Row {
        const char *name;
        // A pointer to member lets a row name the field it changes; the loop applies it with
        // f.*(r.field).
        QString AcquisitionOptionsForm::*field;
        const char *text;
        int message;
    } rows[] = {
        {"sampling text", &AcquisitionOptionsForm::sampling, "x", 6335},
        {"timeout text", &AcquisitionOptionsForm::timeout, "1.5", 8635},
        {"timeout beyond 16 bits", &AcquisitionOptionsForm::timeout, "40000", 8635},
        {"timeout 0", &AcquisitionOptionsForm::timeout, "0", 8636},
        {"sampling 0", &AcquisitionOptionsForm::sampling, "0", 6336},
        {"circle text", &AcquisitionOptionsForm::circle2, "a", 6968},
        {"shift text", &AcquisitionOptionsForm::maxShift, "", 8373},
        {"temp2 text", &AcquisitionOptionsForm::temp2, "froid", 7353},
        {"temp1 -101", &AcquisitionOptionsForm::temp1, "-101", 7354},
        {"slope 0.0009", &AcquisitionOptionsForm::slope2, "0.0009", 7370},
        {"slope 0.001", &AcquisitionOptionsForm::slope2, "0.001", 0},
        {"delay 120.5", &AcquisitionOptionsForm::delay2, "120.5", 7356},
        {"delay 120", &AcquisitionOptionsForm::delay2, "120", 0},
        {"warm-up text", &AcquisitionOptionsForm::wuTime, "?", 7355},
    };
    // The rows write decimals with a dot, as the C locale reads them; the dialog test types a
    // comma under the French one.
    qor::test::ScopedLocale c(QLocale::c());
    for (const Row &r : rows) {
        AcquisitionOptionsForm f = good;
        f.*(r.field) = QString::fromLatin1(r.text);
        EXPECT_EQ(ValidateAcquisitionOptions(f), r.message) << r.name;
    }
    AcquisitionOptionsForm f = good;
    // Storing does not refuse a negative circle: -5 is written as 0.
    f.circle1 = "-5";
    f.edgeExtension = 2;
    StoreAcquisitionOptions(f, p);
    EXPECT_EQ(p.get(IntKey::ACQ_option_crosshair_circle1), 0);
    EXPECT_EQ(p.get(IntKey::ACQ_option_king_extension), 2);
    // Written straight to the store, past the form: 7 is no valid choice, and filling the form
    // turns it into 1.
    p.set(IntKey::ACQ_option_king_extension, 7);
    EXPECT_EQ(FillAcquisitionOptions(p).edgeExtension, 1);
}

TEST(AcquisitionOptionsTest, DialogKeepsOpenOnARefusalAndResetsTemperatures)
{
    qor::test::ScopedLocale french(QLocale(QLocale::French, QLocale::France));
    Fixture f;
    // Must end at 1 after two clicks on OK: the refused one asks for no redraw.
    int redraws = 0;
    AcquisitionOptionsDialog d(f.params, f.messages, f.texts, [&redraws] { ++redraws; });
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Option d'acquisition"));
    EXPECT_EQ(d.box("txtTemp2(0)")->text(), QStringLiteral("-5"));
    QLineEdit *temp2 = d.box("txtTemp2(0)");
    temp2->setFocus();
    temp2->selectAll();
    QTest::keyClicks(temp2, QStringLiteral("froid"));
    QLineEdit *sampling = d.box("txtAcquisitionSampling");
    // Moving the focus away is what triggers the copy from the first temperature box to the
    // second, so the focus set earlier is needed too.
    sampling->setFocus();
    EXPECT_EQ(d.box("txtTemp2(1)")->text(), QStringLiteral("froid")); // copied on leaving
    sampling->selectAll();
    QTest::keyClicks(sampling, QStringLiteral("2,5"));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOptionsOK")), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(7353));
    EXPECT_TRUE(d.isVisible());
    // The sampling typed, 2,5, is valid on its own, yet one bad temperature holds back the whole
    // form.
    EXPECT_EQ(f.params.get(SngKey::ACQ_option_sampling), 1.0f); // nothing stored
    d.grab().save(QStringLiteral("/tmp/h45-acqoptions.png"));
    // Resets the temperatures only: the sampling box keeps 2,5, which the next OK stores as 2.5.
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdResetTemeratureParameters")), Qt::LeftButton);
    EXPECT_EQ(temp2->text(), QStringLiteral("-5"));
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdOptionsOK")), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(f.params.get(SngKey::ACQ_option_sampling), 2.5f);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(d.findChild<QComboBox *>(QStringLiteral("cmbAcquisitionInterface"))->currentText(),
              f.texts.text(9950));
}
