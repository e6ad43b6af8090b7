// The focus tool: series names, the chart's range, and a session on real FITS files that a
// timer writes into a temporary folder (Gaussian stars of known widths, written with CFITSIO),
// read and measured with the image library as the picture window does.
#include "core/messages.h"
#include "core/uitexts.h"
#include "images/imagetypes.h"
#include "images/picturemodel.h"
#include "observing/focussession.h"
#include "observing/windows/focuswindow.h"
#include "support/axislabels.h"
#include "support/testsupport.h"
#include "voz/voz.h"

#include <fitsio.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <optional>

using namespace qor::observing;

TEST(FocusNames, SeriesNames)
{
    struct Row {
        const char *name;
        int status;
        const char *root;
        int number, digits;
        const char *next, *after;
    } rows[] = {
        {"img0099.fts", 0, "img", 99, 4, "img0100.fts", "img0101.fts"},
        {"focus_7.fit", 0, "focus_", 7, 1, "focus_8.fit", "focus_9.fit"},
        {"9.fit", 0, "", 9, 1, "10.fit", "11.fit"},
        {"m99.fit", 0, "m", 99, 2, "m100.fit", "m101.fit"},
        {"a.b.fit", -2, "", 0, 0, "", ""},
        {"image.fit", -2, "", 0, 0, "", ""},
        {"img0099", -1, "", 0, 0, "", ""},
        {".fit", -1, "", 0, 0, "", ""},
        {"x99999999999.fit", -2, "", 0, 0, "", ""},
        {"s2147483000.fit", 0, "s", 2147483000, 10, "s2147483001.fit", "s2147483002.fit"},
    };
    for (const Row &r : rows) {
        FocusSession s;
        EXPECT_EQ(s.start(QStringLiteral("/tmp"), QString::fromLatin1(r.name), {}, 0, 0, 0), r.status) << r.name;
        if (r.status != 0)
            continue;
        EXPECT_EQ(s.name.root, QString::fromLatin1(r.root)) << r.name;
        EXPECT_EQ(s.name.number, r.number) << r.name;
        EXPECT_EQ(s.name.digits, r.digits) << r.name;
        EXPECT_EQ(s.expectedName(), QString::fromLatin1(r.next)) << r.name;
        s.advance();
        EXPECT_EQ(s.expectedName(), QString::fromLatin1(r.after)) << r.name;
    }
    EXPECT_NEAR(FocusFigure(3, 3), 3 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(FocusFigure(2, 4), std::sqrt(12.0), 1e-12);
}

TEST(FocusNames, ChartRange)
{
    qor::test::ScopedLocale c(QLocale::c());
    FocusAxis a = FocusCurveRange({}, {}, {});
    EXPECT_EQ(a.min, 0);
    EXPECT_EQ(a.max, 1);
    a = FocusCurveRange({4, 6}, {}, {});
    EXPECT_FLOAT_EQ(float(a.min), 3.8f);
    EXPECT_FLOAT_EQ(float(a.max), 6.2f);
    a = FocusCurveRange({4, 6}, QStringLiteral("abc"), QStringLiteral("10"));
    EXPECT_FLOAT_EQ(float(a.min), 3.8f);
    EXPECT_EQ(a.max, 10);
    a = FocusCurveRange({5, 5}, {}, {});
    EXPECT_EQ(a.min, 5);
    EXPECT_EQ(a.max, 5);
}

namespace {

// A 64 × 64 16-bit FITS image: background 1000 and a round Gaussian star of the given FWHM
// (pixels) centred at (32.3, 31.7) (1-based), peak 20,000.
void writeStar(const QString &path, double fwhm)
{
    const int w = 64, h = 64;
    const double sigma = fwhm / (2.0 * std::sqrt(2.0 * std::log(2.0)));
    std::vector<unsigned short> pixels(std::size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 1 - 32.3, dy = y + 1 - 31.7;
            pixels[std::size_t(y * w + x)] =
                (unsigned short)std::lround(1000 + 20000 * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma)));
        }
    const QString tmp = path + QStringLiteral(".part");
    fitsfile *f = nullptr;
    int status = 0;
    long axes[2] = {w, h};
    const QByteArray name = (QStringLiteral("!") + tmp).toLocal8Bit();
    fits_create_file(&f, name.constData(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    fits_write_img(f, TUSHORT, 1, w * h, pixels.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    // Appears whole, as a camera program's rename would.
    ASSERT_TRUE(QFile::rename(tmp, path));
}

struct FocusFixture {
    QTemporaryDir dir;
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    std::vector<std::int16_t> pixels;
    int width = 0, height = 0, loads = 0, attempts = 0;
    // The picture window's model: every file takes its one road in.
    QTemporaryDir work;
    qor::images::PictureModel model{messages, params, qor::images::PictureEnvironment{work.path(), QString(), 0}};
    std::unique_ptr<FocusWindow> window;

    FocusFixture()
    {
        FocusPictureInterface pic;
        pic.loadImage = [this](int type, const QString &path, std::vector<qor::core::RecordingMessageSink::Box> &failure) {
            ++attempts;
            if (!model.TryLoadImageFile(type, path, failure))
                return false;
            const qor::images::PixelImage &im = model.image();
            pixels.assign(im.data(), im.data() + std::size_t(im.Width) * std::size_t(im.Height));
            width = im.Width;
            height = im.Height;
            ++loads;
            return true;
        };
        pic.measure = [this](const StarWindow &w, double &fx, double &fy) {
            double cx = 0, cy = 0, b = 0, i = 0;
            voz::Compute_PSF(w.x1, w.y1, w.x2, w.y2, pixels.data(), width, height, fx, fy, cx, cy, b, i);
            return cx > 0;
        };
        pic.renderWindow = [](const StarWindow &w, int, int) {
            QImage im(w.x2 - w.x1 + 1, w.y2 - w.y1 + 1, QImage::Format_RGB32);
            im.fill(Qt::darkGray);
            return im;
        };
        window = std::make_unique<FocusWindow>(params, messages, texts, pic);
    }
    QPushButton *button(const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); }
    bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }
};

double figureOf(double fwhm) { return std::sqrt(2.0) * fwhm; }

} // namespace

TEST(FocusTool, FollowsTheSeriesAndShiftsTheStrip)
{
    FocusFixture f;
    const QString first = f.dir.filePath(QStringLiteral("img0099.fts"));
    writeStar(first, 6.0);
    f.loads = 0;
    ASSERT_EQ(f.window->StartFocusTool(first, {20, 20, 44, 44}, figureOf(6.0), 0, 32767), 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Outil de focalisation"));
    EXPECT_EQ(f.window->slotLabel(0)->text(), QLocale().toString(figureOf(6.0), 'f', 2));
    EXPECT_EQ(f.window->lamp(), QStringLiteral("grey"));

    // Sixteen more images of widths 7.0, 6.5, ... written by a timer, one every 150 ms.
    std::vector<double> widths;
    for (int k = 0; k < 16; ++k)
        widths.push_back(3.0 + 0.25 * k);
    int written = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        if (written >= int(widths.size())) {
            writer.stop();
            return;
        }
        writeStar(f.dir.filePath(QStringLiteral("img%1.fts").arg(100 + written, 4, 10, QLatin1Char('0'))),
                  widths[std::size_t(written)]);
        ++written;
    });
    QTest::mouseClick(f.button("cmdAcquisition"), Qt::LeftButton);
    EXPECT_EQ(f.window->lamp(), QStringLiteral("green"));
    EXPECT_FALSE(f.button("cmdAcquisition")->isEnabled());
    writer.start(150);
    ASSERT_TRUE(f.waitFor([&] { return f.window->session().FwhmValues.size() == 17; }, 30000));
    f.window->grab().save(QStringLiteral("/tmp/h45-focus.png"));
    const std::vector<float> &v = f.window->session().FwhmValues;
    for (std::size_t k = 0; k < widths.size(); ++k)
        EXPECT_NEAR(v[k + 1], figureOf(widths[k]), 0.02 * figureOf(widths[k])) << "image " << k;
    // The 17th image: the strip moved left, slot 0 holds the second image's figure.
    EXPECT_EQ(f.window->session().SlotIndex, 15);
    EXPECT_EQ(f.window->slotLabel(0)->text(), QLocale().toString(v[1], 'f', 2));
    EXPECT_EQ(f.window->slotLabel(15)->text(), QLocale().toString(v[16], 'f', 2));
    EXPECT_EQ(f.window->session().expectedName(), QStringLiteral("img0116.fts"));

    // Stop while waiting acts at once; a file arriving afterwards is left alone.
    QTest::mouseClick(f.button("cmdStop"), Qt::LeftButton);
    EXPECT_EQ(f.window->lamp(), QStringLiteral("grey"));
    EXPECT_EQ(f.window->session().SessionActive, 0);
    writeStar(f.dir.filePath(QStringLiteral("img0116.fts")), 5.0);
    QTest::qWait(900);
    EXPECT_EQ(f.window->session().FwhmValues.size(), 17u);
    EXPECT_TRUE(f.button("cmdAcquisition")->isEnabled());
    EXPECT_TRUE(f.sink.boxes().empty());
}

TEST(FocusTool, UnknownExtensionStopsAndCloseAsksDuringASession)
{
    FocusFixture f;
    const QString first = f.dir.filePath(QStringLiteral("shot1.xyz"));
    qor::test::writeFile(first, "x");
    ASSERT_EQ(f.window->StartFocusTool(first, {1, 1, 5, 5}, 3.0, 0, 100), 0);
    QTest::mouseClick(f.button("cmdAcquisition"), Qt::LeftButton);
    qor::test::writeFile(f.dir.filePath(QStringLiteral("shot2.xyz")), "x");
    ASSERT_TRUE(f.waitFor([&] { return !f.sink.boxes().empty(); }, 5000));
    EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(f.texts.text(5079)));
    EXPECT_EQ(f.window->session().SessionActive, 0);

    // Close during a session: "no" keeps it running, "yes" stops and hides.
    QTest::mouseClick(f.button("cmdAcquisition"), Qt::LeftButton);
    f.sink.presetAnswer(qor::core::No);
    QTest::mouseClick(f.button("cmdClose"), Qt::LeftButton);
    EXPECT_EQ(f.window->session().SessionActive, -1);
    EXPECT_TRUE(f.window->isVisible());
    f.sink.presetAnswer(qor::core::Yes);
    QTest::mouseClick(f.button("cmdClose"), Qt::LeftButton);
    EXPECT_EQ(f.window->session().SessionActive, 0);
    EXPECT_FALSE(f.window->isVisible());
    // A first name without a running number: nothing shown.
    EXPECT_EQ(f.window->StartFocusTool(f.dir.filePath(QStringLiteral("image.fit")), {1, 1, 5, 5}, 3.0, 0, 100), -2);
    EXPECT_FALSE(f.window->isVisible());
}

// A series is followed whatever its extension's length and case: the reported ".fits" series
// stopped at its second file with "Type de fichier inconnu".
TEST(FocusTool, FollowsSeriesOfEveryFitsExtension)
{
    for (const char *extension : {"fits", "FITS", "Fts", "fit"}) {
        SCOPED_TRACE(extension);
        FocusFixture f;
        const QString ext = QString::fromLatin1(extension);
        const QString first = f.dir.filePath(QStringLiteral("m42_001.") + ext);
        writeStar(first, 5.0);
        ASSERT_EQ(f.window->StartFocusTool(first, {20, 20, 44, 44}, figureOf(5.0), 0, 32767), 0);
        writeStar(f.dir.filePath(QStringLiteral("m42_002.") + ext), 4.0);
        writeStar(f.dir.filePath(QStringLiteral("m42_003.") + ext), 3.5);
        QTest::mouseClick(f.button("cmdAcquisition"), Qt::LeftButton);
        ASSERT_TRUE(f.waitFor([&] { return f.window->session().FwhmValues.size() == 3 || !f.sink.boxes().empty(); },
                              10000));
        EXPECT_TRUE(f.sink.boxes().empty()) << f.sink.boxes().front().text.toStdString();
        ASSERT_EQ(f.window->session().FwhmValues.size(), 3u);
        EXPECT_NEAR(f.window->session().FwhmValues[1], figureOf(4.0), 0.02 * figureOf(4.0));
        EXPECT_NEAR(f.window->session().FwhmValues[2], figureOf(3.5), 0.02 * figureOf(3.5));
        EXPECT_EQ(f.window->session().expectedName(), QStringLiteral("m42_004.") + ext);
        EXPECT_EQ(f.window->lamp(), QStringLiteral("green"));
        if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
            f.window->grab().save(dir + QStringLiteral("/focus-series-%1.png").arg(ext));
        QTest::mouseClick(f.button("cmdStop"), Qt::LeftButton);
    }
}

namespace {

// The bytes of a FITS file of one star, as writeStar writes it.
QByteArray starFileBytes(double fwhm)
{
    QTemporaryDir d;
    const QString path = d.filePath(QStringLiteral("whole.fts"));
    writeStar(path, fwhm);
    return qor::test::readFile(path);
}

void appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

// A camera program writes its file in two pieces, with a pause between them: the tool reads
// it again until it reads whole and records that image's figure, never the previous image's
// (the picture window still shows that one). A file that never reads whole is said once,
// with the reader's reason, and has no figure; the series goes on with the next file.
TEST(FocusTool, AFileWrittenInTwoPiecesIsReadWholeOrHasNoFigure)
{
    FocusFixture f;
    const QString first = f.dir.filePath(QStringLiteral("img0099.fts"));
    writeStar(first, 6.0);
    ASSERT_EQ(f.window->StartFocusTool(first, {20, 20, 44, 44}, figureOf(6.0), 0, 32767), 0);
    // The picture window shows the first image, as when the tool starts.
    std::vector<qor::core::RecordingMessageSink::Box> none;
    ASSERT_TRUE(f.model.TryLoadImageFile(qor::core::FitsImage, first, none));
    QTest::mouseClick(f.button("cmdAcquisition"), Qt::LeftButton);

    // The header and part of the pixels, a pause of several reads, then the rest.
    const QByteArray whole = starFileBytes(4.0);
    const int cut = 2880 + 3000;
    ASSERT_LT(cut, whole.size());
    const QString second = f.dir.filePath(QStringLiteral("img0100.fts"));
    appendBytes(second, whole.left(cut));
    ASSERT_TRUE(f.waitFor([&] { return f.attempts >= 3; }, 10000));
    EXPECT_EQ(f.window->session().FwhmValues.size(), 1u);
    EXPECT_EQ(f.window->lamp(), QStringLiteral("red"));
    appendBytes(second, whole.mid(cut));
    ASSERT_TRUE(f.waitFor([&] { return f.window->session().FwhmValues.size() == 2; }, 10000));
    EXPECT_NEAR(f.window->session().FwhmValues[1], figureOf(4.0), 0.02 * figureOf(4.0));
    EXPECT_EQ(f.window->slotLabel(1)->text(), QLocale().toString(f.window->session().FwhmValues[1], 'f', 2));
    EXPECT_TRUE(f.sink.boxes().empty()) << f.sink.boxes().front().text.toStdString();
    EXPECT_EQ(f.window->session().expectedName(), QStringLiteral("img0101.fts"));

    // A file that stays cut: after its reads, one box with the reader's reason, no figure,
    // and the next file is waited for and measured.
    f.window->setReadAttempts(3);
    f.attempts = 0;
    appendBytes(f.dir.filePath(QStringLiteral("img0101.fts")), starFileBytes(5.0).left(cut));
    ASSERT_TRUE(f.waitFor([&] { return !f.sink.boxes().empty(); }, 10000));
    EXPECT_EQ(f.attempts, 3);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("107"))) << f.sink.boxes()[0].text.toStdString();
    EXPECT_EQ(f.window->session().FwhmValues.size(), 2u);
    EXPECT_EQ(f.window->session().expectedName(), QStringLiteral("img0102.fts"));
    EXPECT_EQ(f.window->slotLabel(2)->text(), QString());
    writeStar(f.dir.filePath(QStringLiteral("img0102.fts")), 3.0);
    ASSERT_TRUE(f.waitFor([&] { return f.window->session().FwhmValues.size() == 3; }, 10000));
    EXPECT_NEAR(f.window->session().FwhmValues[2], figureOf(3.0), 0.02 * figureOf(3.0));
    EXPECT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.window->lamp(), QStringLiteral("green"));
    QTest::mouseClick(f.button("cmdStop"), Qt::LeftButton);
}

namespace {

struct PlotFixture {
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    std::vector<double> figures;
    std::size_t next = 0;
    std::unique_ptr<FocusWindow> window;

    PlotFixture()
    {
        FocusPictureInterface pic;
        // The figure of each image is √(fx·fy + fx²) = fx·√2 with fx = fy.
        pic.measure = [this](const StarWindow &, double &fx, double &fy) {
            fx = fy = figures[next++ % figures.size()] / std::sqrt(2.0);
            return true;
        };
        pic.renderWindow = [](const StarWindow &w, int, int) {
            QImage im(w.x2 - w.x1 + 1, w.y2 - w.y1 + 1, QImage::Format_RGB32);
            im.fill(Qt::darkGray);
            return im;
        };
        window = std::make_unique<FocusWindow>(params, messages, texts, pic);
        window->resize(560, 520);
    }
};

} // namespace

// The chart's axes show labels that read their place, differ and do not overlap, below and
// left of the plot, at every number of figures and every range of values (the one figure of
// a new session used to read "1 1 1 1 2" along the bottom), in the desktop's notation.
TEST(FocusChart, AxisLabelsAreDistinctAndFitAtEveryRange)
{
    qor::test::ScopedLocale c(QLocale::c());
    struct Row {
        const char *name;
        int count;              // images measured after the first
        std::vector<double> figures;
        const char *min, *max;  // typed limits
        bool french = false;
    } rows[] = {
        {"the first image alone", 0, {5.0}, "", ""},
        {"two images", 1, {5.0, 6.5}, "", ""},
        {"three close figures", 2, {4.00, 4.01, 4.02}, "", ""},
        {"seven images", 6, {9.0, 7.5, 6.0, 5.1, 4.6, 5.2, 6.3}, "", ""},
        {"a full strip", 16, {8, 7, 6, 5, 4, 3.5, 3.2, 3.1, 3.2, 3.6, 4.1}, "", ""},
        {"forty images", 39, {3.0, 12.0}, "", ""},
        {"two hundred images", 199, {2.2, 2.3}, "", ""},
        {"the largest session", 1023, {30.0, 31.0, 29.0}, "", ""},
        {"typed limits close together", 9, {4.0}, "4.00", "4.03"},
        {"typed limits far apart", 9, {4.0}, "0", "250"},
        {"a French desktop", 5, {4.1, 3.9, 4.6}, "", "", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::optional<qor::test::ScopedLocale> french;
        if (r.french)
            french.emplace(QLocale(QLocale::French, QLocale::France));
        PlotFixture f;
        f.figures = r.figures;
        ASSERT_EQ(f.window->StartFocusTool(QStringLiteral("/tmp/m42_001.fits"), {1, 1, 9, 9}, r.figures[0], 0, 100), 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        f.next = 1;
        for (int k = 0; k < r.count; ++k)
            f.window->MeasureFocusImage(true);
        auto *min = f.window->findChild<QLineEdit *>(QStringLiteral("txtMin"));
        auto *max = f.window->findChild<QLineEdit *>(QStringLiteral("txtMax"));
        QTest::keyClicks(min, QString::fromLatin1(r.min));
        QTest::keyClick(min, Qt::Key_Return);
        QTest::keyClicks(max, QString::fromLatin1(r.max));
        QTest::keyClick(max, Qt::Key_Return);
        QCoreApplication::processEvents();
        QChart *chart = f.window->chartView()->chart();
        for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            SCOPED_TRACE(o == Qt::Horizontal ? "image axis" : "figure axis");
            const QStringList labels = qor::test::CheckedAxisLabels(chart, o);
            const QString all = labels.join(QLatin1Char(' '));
            EXPECT_GE(labels.size(), 2) << all.toStdString();
            if (o == Qt::Horizontal) {
                bool whole = true;
                for (const QString &t : labels) {
                    bool ok = false;
                    const int v = t.toInt(&ok);
                    whole = whole && ok && v >= 1;
                }
                EXPECT_TRUE(whole) << "image numbers from 1: " << all.toStdString();
            } else if (r.french) {
                EXPECT_TRUE(all.contains(QLatin1Char(','))) << "the decimal comma: " << all.toStdString();
            }
        }
    }
}
