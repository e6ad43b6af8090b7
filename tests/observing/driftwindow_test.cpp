// The drift-analysis window and its spectrum window driven offscreen with Qt events: a PHD
// log loaded through the file chooser, zoom by clicks and keys, the read-outs under the mouse,
// the number boxes' fall-backs, the copy to the clipboard and the labelled peaks.
#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "observing/windows/driftwindow.h"
#include "support/axislabels.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <cmath>

using namespace qor::observing;
using qor::core::IntKey;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

QByteArray phdLog(int count)
{
    QByteArray out = "PHD Guide 1.14\r\nFrame,Time,dx,dy,Theta,RADuration,RADistance,DECDuration,DECDistance,StarMass,SNR\r\n";
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * i;
        out += QByteArray::number(i + 1) + ',' + QByteArray::number(t, 'f', 3) + ',' +
               QByteArray::number(2.0 * std::sin(2 * M_PI * t / 60.0), 'f', 4) + ',' +
               QByteArray::number(0.5 * std::cos(2 * M_PI * t / 240.0), 'f', 4) + ",0,0,0,0,0,0,0\r\n";
    }
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    QString chosen;
    int chooserCalls = 0;
    std::unique_ptr<DriftWindow> window;
    void open()
    {
        DriftWindowContext ctx{params, messages, texts, {}};
        ctx.chooseFile = [this](const QString &title, const QString &, const QString &filter, int &index) {
            ++chooserCalls;
            EXPECT_EQ(title, QStringLiteral("Fichier de suivi Iris"));
            EXPECT_TRUE(filter.startsWith(QStringLiteral("Dat (*.dat)|*.dat|")));
            index = 3;
            return chosen;
        };
        window = std::make_unique<DriftWindow>(std::move(ctx));
        window->resize(1000, 560);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <typename T>
    T *child(const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }
    QPoint plotPoint(double fx, double fy)
    {
        const QRectF a = window->chartView()->chart()->plotArea();
        const QPointF scene = window->chartView()->chart()->mapToScene(
            QPointF(a.left() + fx * a.width(), a.top() + fy * a.height()));
        return window->chartView()->mapFromScene(scene);
    }
};

} // namespace

TEST(DriftWindowTest, LoadZoomReadoutsCopyAndSpectrum)
{
    Fixture f;
    f.chosen = f.dir.filePath(QStringLiteral("guide.txt"));
    qor::test::writeFile(f.chosen, phdLog(1024));
    f.params.set(IntKey::Tracking_test_fft_labels, 1);
    f.open();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Analyse des dérives de suivi"));
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    EXPECT_EQ(f.chooserCalls, 1);
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_ext_index), 3);
    EXPECT_EQ(f.params.get(StrKey::Tracking_test_file), f.chosen);
    ASSERT_EQ(f.window->series().SampleCount, 1024);
    EXPECT_EQ(f.child<QLabel>("lblDataType")->text(), QStringLiteral("Source données: PHD Guiding"));
    EXPECT_EQ(f.child<QLineEdit>("txtRange")->text(), QStringLiteral(" Durée : 34m06s"));
    EXPECT_FALSE(f.window->chartView()->chart()->series().isEmpty());

    // Both axes, then a left click in the middle of the plot halves the window around it.
    QTest::mouseClick(f.child<QRadioButton>("optAxis(2)"), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_axis), 2);
    EXPECT_TRUE(f.child<QLabel>("lblRange")->text().startsWith(QStringLiteral("Amplitude X/Y : ")));
    QTest::mouseClick(f.window->chartView()->viewport(), Qt::LeftButton, {}, f.plotPoint(0.5, 0.5));
    EXPECT_EQ(f.window->series().IsGlobalView, 0);
    EXPECT_NEAR(f.window->series().ViewWidth, 2046.0f / 2, 1.0f);
    EXPECT_NEAR(f.window->series().ViewStart, 2046.0f / 4, 20.0f);
    // The mouse over the plot shows time and value.
    {
        const QPoint at = f.plotPoint(0.01, 0.5);
        QMouseEvent move(QEvent::MouseMove, at, f.window->chartView()->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.window->chartView()->viewport(), &move);
    }
    EXPECT_TRUE(f.child<QLineEdit>("txtTimevalue")->text().startsWith(QStringLiteral(" Temps : ")));
    EXPECT_TRUE(f.child<QLineEdit>("txtPosvalue")->text().startsWith(QStringLiteral(" Valeur : ")));
    // Key G: back to the whole series.
    f.child<QPushButton>("cmdClose")->setFocus();
    QTest::keyClick(f.window.get(), Qt::Key_G);
    EXPECT_EQ(f.window->series().IsGlobalView, -1);

    // A declination of 90 is refused: "0", correction off; a word as maximum empties the box.
    QLineEdit *delta = f.child<QLineEdit>("txtDelta");
    delta->setFocus();
    delta->selectAll();
    QTest::keyClicks(delta, QStringLiteral("90"));
    QTest::keyClick(delta, Qt::Key_Return);
    EXPECT_EQ(delta->text(), QStringLiteral("0"));
    EXPECT_EQ(f.params.get(SngKey::Tracking_test_delta), 0.0f);
    QTest::mouseClick(f.child<QCheckBox>("chkAuto"), Qt::LeftButton);
    QLineEdit *max = f.child<QLineEdit>("txtMaximum");
    max->setFocus();
    QTest::keyClicks(max, QStringLiteral("abc"));
    QTest::keyClick(max, Qt::Key_Return);
    EXPECT_TRUE(max->text().isEmpty());
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_scale_max_ok), 0);
    QTest::mouseClick(f.child<QCheckBox>("chkAuto"), Qt::LeftButton);

    QApplication::clipboard()->clear();
    f.child<QPushButton>("cmdClose")->setFocus();
    QTest::keyClick(f.window.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QApplication::clipboard()->pixmap().isNull());
    f.window->grab().save(QStringLiteral("/tmp/h45-drift.png"));

    // The spectrum of X: a 60 s sine, its peak labelled.
    QTest::mouseClick(f.child<QRadioButton>("optAxis(0)"), Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(f.child<QPushButton>("cmdFFT"), Qt::LeftButton);
    SpectrumWindow *s = f.window->spectrumWindow();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    EXPECT_EQ(s->peaks().PeakPeriods[0], 60);
    QTest::qWait(50);
    EXPECT_TRUE(s->peakLabel(0)->isVisible());
    EXPECT_EQ(s->peakLabel(0)->text(), QStringLiteral("60"));
    s->grab().save(QStringLiteral("/tmp/h45-fft.png"));
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());

    // Escape closes the window and keeps its position.
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
}

TEST(DriftWindowTest, FailedLoadKeepsTheShownSeries)
{
    Fixture f;
    f.chosen = f.dir.filePath(QStringLiteral("guide.txt"));
    qor::test::writeFile(f.chosen, phdLog(100));
    f.open();
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    ASSERT_EQ(f.window->series().SampleCount, 100);
    // A GuideMaster file with a bad line: message 6061, the shown series stays whole.
    f.chosen = f.dir.filePath(QStringLiteral("bad.txt"));
    qor::test::writeFile(f.chosen, "Date-Time Timer\r\nd 1 2 3 4 5 6 7 8\r\nd 1  2 3 4 5 6 7 8\r\n");
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(6061));
    EXPECT_EQ(f.window->series().SampleCount, 100);
    EXPECT_EQ(f.window->series().Times.size(), 100u);
    EXPECT_EQ(f.child<QLineEdit>("txtFilePath")->text(), f.dir.filePath(QStringLiteral("guide.txt")));
    // A cancelled chooser changes nothing.
    f.chosen.clear();
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    EXPECT_EQ(f.window->series().SampleCount, 100);
    // Navigation and clicks with the old series still work.
    QTest::mouseClick(f.child<QPushButton>("cmdZoomIn"), Qt::LeftButton);
    EXPECT_EQ(f.window->series().IsGlobalView, 0);
}

// What the window shows of its series: the plot's points, the deviation and amplitude
// read-outs, the duration, the file's path and source, and the remembered file.
struct Shown {
    std::vector<QList<QPointF>> plot;
    QString sigma, amplitude, range, path, source, remembered;
    bool switchTicked = false;
    int switchStored = 0;
    bool operator==(const Shown &) const = default;
};

Shown shownBy(Fixture &f)
{
    Shown s;
    for (QAbstractSeries *a : f.window->chartView()->chart()->series())
        if (auto *line = qobject_cast<QLineSeries *>(a))
            s.plot.push_back(line->points());
    s.sigma = f.child<QLineEdit>("txtStandardDeviation")->text();
    s.amplitude = f.child<QLabel>("lblRange")->text();
    s.range = f.child<QLineEdit>("txtRange")->text();
    s.path = f.child<QLineEdit>("txtFilePath")->text();
    s.source = f.child<QLabel>("lblDataType")->text();
    s.remembered = f.params.get(StrKey::Tracking_test_file);
    s.switchTicked = f.child<QCheckBox>("chkSwitchXandY")->isChecked();
    s.switchStored = f.params.get(IntKey::Tracking_test_switch_xy);
    return s;
}

// The box of a file that cannot be read: the text, the file's path, then why.
void expectCannotOpen(Fixture &f, const QString &path, qor::core::FileReadStatus why)
{
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    const QStringList lines = f.sink.boxes()[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << f.sink.boxes()[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Le fichier spécifié ne peut pas être ouvert"));
    EXPECT_EQ(lines[1], QDir::toNativeSeparators(path));
    EXPECT_EQ(lines[2], qor::core::FileReadStatusText(f.texts, why));
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_EQ(f.sink.boxes()[0].icon, qor::core::MessageIcon::Error);
}

// Every file the reader refuses, chosen with "Charger..." or read again by the X/Y switch
// (ticked or unticked), leaves the window as it was: the plot, Sigma and Amplitude of the
// shown series under its own file's name and source, and the switch as it was, ticked or not
// and stored. A file that cannot be read at all is said, with why.
TEST(DriftWindowTest, ARefusedFileLeavesTheWindowAsItWasItsNameIncluded)
{
    using qor::core::FileReadStatus;
    struct Refused {
        const char *name;
        const char *file;
        QByteArray text;
        int message; // 0: the file cannot be read (`why`)
        FileReadStatus why = FileReadStatus::Read;
    } rows[] = {
        {"AstroArt line of four parts", "astroart.txt", "1.0 2.0 3.0 4.0\r\n", 5649},
        {"GuideMaster line of three parts", "gm.txt", "Date-Time Timer\r\nd 1 2\r\n", 6061},
        {"CCDSoft without its column line", "ccd.txt", "CCDSoft Tracking Report\r\nnothing\r\n", 6095},
        {"Maxim DL line of three parts", "maxim.log", "Track Log Started at 22:00\r\nhead\r\n22:00:01,1,2\r\n", 6100},
        {"PHD without its column line", "phd.txt", "PHD Guide 2.6\r\nno columns\r\n", 7328},
        {"empty file", "empty.txt", "", 6108},
        {"PHD without samples", "phd0.txt", "PHD Guide 2.6\r\nFrame,Time,dx,dy,Theta,a,b,c,d,e,f\r\nend\r\n", 6108},
        {"Iris file of another name", "iris.txt", "0.000 0.000\r\n1.000 0.5\r\n", 6062},
        {"Iris X file without its Y file", "lonex.dat", "0.000 0.000\r\n1.000 0.5\r\n", 0, FileReadStatus::Missing},
        {"missing file", nullptr, {}, 0, FileReadStatus::Missing},
        {"folder in the file's place", "folder", {}, 0, FileReadStatus::NotRegular},
    };
    enum By { Chosen, SwitchTicked, SwitchUnticked };
    for (const By by : {Chosen, SwitchTicked, SwitchUnticked}) {
        const bool bySwitch = by != Chosen;
        for (const Refused &r : rows) {
            // A lone Iris X file is refused for its name, which the remembered file does not have.
            if (bySwitch && r.file && std::string_view(r.file) == "lonex.dat")
                continue;
            SCOPED_TRACE(std::string(r.name) + (by == Chosen           ? ", chosen"
                                                : by == SwitchTicked ? ", read again by ticking the X/Y switch"
                                                                     : ", read again by unticking the X/Y switch"));
            Fixture f;
            const QString good = f.dir.filePath(QStringLiteral("guide.txt"));
            qor::test::writeFile(good, phdLog(100));
            f.chosen = good;
            // Unticking: the log was read with X and Y exchanged.
            f.params.set(IntKey::Tracking_test_switch_xy, by == SwitchUnticked ? 1 : 0);
            f.open();
            QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
            QTest::mouseClick(f.child<QRadioButton>("optAxis(2)"), Qt::LeftButton, {}, QPoint(6, 8));
            ASSERT_EQ(f.window->series().SampleCount, 100);
            const Shown before = shownBy(f);
            ASSERT_FALSE(before.plot.empty());
            ASSERT_FALSE(before.sigma.isEmpty());
            ASSERT_EQ(before.path, good);
            const qor::observing::DriftSeries series = f.window->series();

            const QString refused = r.file ? f.dir.filePath(QString::fromLatin1(r.file))
                                           : f.dir.filePath(QStringLiteral("absent.txt"));
            ASSERT_EQ(before.switchTicked, by == SwitchUnticked);
            const bool folder = r.file && std::string_view(r.file) == "folder";
            const QString unread = std::string_view(r.file ? r.file : "") == "lonex.dat"
                                       ? f.dir.filePath(QStringLiteral("loney.dat"))
                                   : bySwitch ? good
                                              : refused;
            if (bySwitch) {
                // The remembered file replaced on disk by one the reader refuses.
                QFile::remove(good);
                if (folder)
                    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("guide.txt")));
                else if (r.file)
                    qor::test::writeFile(good, r.text);
                QTest::mouseClick(f.child<QCheckBox>("chkSwitchXandY"), Qt::LeftButton, {}, QPoint(6, 8));
            } else {
                if (folder)
                    ASSERT_TRUE(QDir(f.dir.path()).mkdir(QStringLiteral("folder")));
                else if (r.file)
                    qor::test::writeFile(refused, r.text);
                f.chosen = refused;
                QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
            }
            QCoreApplication::processEvents();
            if (r.message) {
                ASSERT_EQ(f.sink.boxes().size(), 1u);
                EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(r.message)))
                    << f.sink.boxes()[0].text.toStdString();
            } else {
                expectCannotOpen(f, unread, r.why);
            }
            const Shown after = shownBy(f);
            EXPECT_EQ(after.switchTicked, before.switchTicked);
            EXPECT_EQ(after.switchStored, before.switchStored);
            EXPECT_EQ(after.path, before.path);
            EXPECT_EQ(after.source, before.source);
            EXPECT_EQ(after.remembered, before.remembered);
            EXPECT_EQ(after.sigma, before.sigma);
            EXPECT_EQ(after.amplitude, before.amplitude);
            EXPECT_EQ(after.range, before.range);
            EXPECT_TRUE(after.plot == before.plot) << "the plot changed";
            EXPECT_EQ(f.window->series().Times, series.Times);
            EXPECT_EQ(f.window->series().LogLayout, series.LogLayout);
        }
    }
}

// The X/Y switch reads the file again: a read that succeeds shows the exchanged series and
// stores the switch, each way; with no remembered file it asks for one, and a cancelled
// dialog leaves the box as it was.
TEST(DriftWindowTest, TheSwitchStoresItselfWithTheSeriesItRead)
{
    Fixture f;
    const QString good = f.dir.filePath(QStringLiteral("guide.txt"));
    qor::test::writeFile(good, phdLog(100));
    f.chosen = good;
    f.open();
    QCheckBox *box = f.child<QCheckBox>("chkSwitchXandY");
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    ASSERT_EQ(f.window->series().SampleCount, 100);
    const DriftSeries plain = f.window->series();

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_switch_xy), 1);
    EXPECT_EQ(f.window->series().XValues, plain.YValues);
    EXPECT_EQ(f.window->series().YValues, plain.XValues);
    EXPECT_TRUE(f.sink.boxes().empty());

    // The file replaced on disk by another good log: unticking reads that one, plain.
    qor::test::writeFile(good, phdLog(60));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_switch_xy), 0);
    EXPECT_EQ(f.window->series().SampleCount, 60);
    EXPECT_EQ(f.window->series().XValues, std::vector<float>(plain.XValues.begin(), plain.XValues.begin() + 60));
    EXPECT_EQ(f.chooserCalls, 1);

    // No remembered file: the dialog; cancelled, the box is back and nothing stored.
    f.params.set(StrKey::Tracking_test_file, QString());
    f.chosen.clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(f.chooserCalls, 2);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_switch_xy), 0);
    EXPECT_EQ(f.window->series().SampleCount, 60);
    // A file chosen there is read exchanged.
    f.chosen = good;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(f.chooserCalls, 3);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(f.params.get(IntKey::Tracking_test_switch_xy), 1);
    EXPECT_EQ(f.window->series().XValues, std::vector<float>(plain.YValues.begin(), plain.YValues.begin() + 60));
    EXPECT_TRUE(f.sink.boxes().empty());

    // Reopened, the window reads the remembered file with the stored switch.
    f.window.reset();
    f.open();
    QTRY_COMPARE(f.window->series().SampleCount, 60);
    EXPECT_TRUE(f.child<QCheckBox>("chkSwitchXandY")->isChecked());
    EXPECT_EQ(f.window->series().XValues, std::vector<float>(plain.YValues.begin(), plain.YValues.begin() + 60));
}

// The value axis of the drift plot and of its spectrum: every label reads the value of its
// tick and no two are alike, at the automatic scale of a drift of a few thousandths and at a
// fixed scale from 0 to 0.05 (ten divisions of 0.005: two decimals wrote "0.00 0.01 0.01...").
TEST(DriftWindowTest, ValueLabelsReadTheirTicksAtEveryScale)
{
    qor::test::ScopedLocale c(QLocale::c());
    Fixture f;
    f.chosen = f.dir.filePath(QStringLiteral("guide.txt"));
    QByteArray log = "PHD Guide 1.14\r\nFrame,Time,dx,dy,Theta,RADuration,RADistance,DECDuration,DECDistance,StarMass,SNR\r\n";
    for (int i = 0; i < 256; ++i)
        log += QByteArray::number(i + 1) + ',' + QByteArray::number(2.0 * i, 'f', 3) + ',' +
               QByteArray::number(0.003 * std::sin(2 * M_PI * i / 30.0), 'f', 5) + ',' +
               QByteArray::number(0.002 * std::cos(2 * M_PI * i / 60.0), 'f', 5) + ",0,0,0,0,0,0,0\r\n";
    qor::test::writeFile(f.chosen, log);
    f.params.set(IntKey::Tracking_test_scale_auto, 1);
    f.open();
    QTest::mouseClick(f.child<QPushButton>("cmdFileSelect"), Qt::LeftButton);
    ASSERT_EQ(f.window->series().SampleCount, 256);
    QTest::mouseClick(f.child<QRadioButton>("optAxis(0)"), Qt::LeftButton, {}, QPoint(6, 8));
    QCoreApplication::processEvents();
    QChart *chart = f.window->chartView()->chart();
    {
        SCOPED_TRACE("automatic scale");
        const QStringList labels = qor::test::CheckedAxisLabels(chart, Qt::Vertical);
        EXPECT_GE(labels.size(), 3) << labels.join(QLatin1Char(' ')).toStdString();
    }
    {
        SCOPED_TRACE("fixed scale 0 to 0.05");
        QTest::mouseClick(f.child<QCheckBox>("chkAuto"), Qt::LeftButton, {}, QPoint(6, 8));
        ASSERT_EQ(f.params.get(IntKey::Tracking_test_scale_auto), 0);
        for (const auto &[name, text] : {std::pair{"txtMinimum", "0"}, std::pair{"txtMaximum", "0.05"}}) {
            QLineEdit *box = f.child<QLineEdit>(name);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(text));
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        const QStringList labels = qor::test::CheckedAxisLabels(chart, Qt::Vertical);
        EXPECT_EQ(labels.size(), 11) << labels.join(QLatin1Char(' ')).toStdString();
    }
    {
        SCOPED_TRACE("spectrum");
        QTest::mouseClick(f.child<QPushButton>("cmdFFT"), Qt::LeftButton);
        SpectrumWindow *s = f.window->spectrumWindow();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
        QChart *spectrum = s->findChild<QChartView *>(QStringLiteral("mscFFT"))->chart();
        const QStringList labels = qor::test::CheckedAxisLabels(spectrum, Qt::Vertical);
        EXPECT_EQ(labels.join(QLatin1Char(' ')).toStdString(), "0.0 0.2 0.4 0.6 0.8 1.0");
    }
}
