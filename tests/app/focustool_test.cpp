// The focus tool in the running program, driven as a user drives it: a series started on a
// star of the picture window, Acquisition clicked, and the camera's files written one after
// the other into the folder. Each file is shown in the picture window (its caption and its
// picture) while the tool measures it; a frame without a star in the window gets no figure:
// its slot's box says so in words and the curve keeps to the frames that have one.
#include "focusseries.h"
#include "support/runningprogram.h"
#include "support/starfields.h"

#include "core/uitexts.h"
#include "observing/windows/focuswindow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <cmath>
#include <functional>
#include <numeric>
#include <sstream>

namespace {

using namespace qor;
using test::images::Star;

// FWHM of a Gaussian per standard deviation: 2 sqrt(2 ln 2).
const double kFwhmPerSigma = 2.0 * std::sqrt(2.0 * std::log(2.0));

// The tool's figure of a round star of that FWHM: sqrt(FWHMx FWHMy + FWHMx^2).
double figureOf(double fwhm) { return std::sqrt(2.0) * fwhm; }

// The side of the frames the picture window shows in the series below.
constexpr int kSeriesSide = 121;

// A rectangle dragged on the picture window's frame of kSeriesSide pixels with the mouse between
// the 1-based image pixels (x1, y1) and (x2, y2), row 1 at the bottom, through the view's zoom and
// scroll.
void dragRectangle(images::PictureView *view, int x1, int y1, int x2, int y2)
{
    const auto at = [view](int x, int y) {
        const double z = view->zoom();
        const int zw = int(std::lround(kSeriesSide * z)), zh = int(std::lround(kSeriesSide * z));
        const int ox = zw < view->viewport()->width() ? (view->viewport()->width() - zw) / 2 : 0;
        const int oy = zh < view->viewport()->height() ? (view->viewport()->height() - zh) / 2 : 0;
        return QPoint(int(ox + (x - 0.5) * z - view->horizontalScrollBar()->value()),
                      int(oy + (kSeriesSide - y + 0.5) * z - view->verticalScrollBar()->value()));
    };
    QWidget *vp = view->viewport();
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(x1, y1));
    QTest::mouseMove(vp, at(x2, y2));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(x2, y2));
}

// The two widths the star profile shows ("FWHM X : 12,345   FWHM Y : ..."), read in the
// user's notation; false when the profile is empty.
bool shownWidths(const QLabel *profile, const QString &xCaption, const QString &yCaption, double &fx, double &fy)
{
    const QString text = profile->text();
    const auto after = [&text](const QString &caption, double &v) {
        const QRegularExpression number(QRegularExpression::escape(caption) + QStringLiteral("\\s*([0-9][0-9.,]*)"));
        const QRegularExpressionMatch m = number.match(text);
        bool ok = false;
        v = m.hasMatch() ? QLocale().toDouble(m.captured(1), &ok) : 0.0;
        return ok;
    };
    return after(xCaption, fx) && after(yCaption, fy);
}

// The focus tool's window, shown.
observing::FocusWindow *shownFocusTool()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("fmFocus") && w->isVisible())
            return qobject_cast<observing::FocusWindow *>(w);
    return nullptr;
}

class FocusTool : public test::RunningProgram {
protected:
    // Written under another name and renamed, as a camera program makes a file appear whole.
    static bool writeFrame(const QString &path, const std::vector<Star> &stars)
    {
        const QString part = path + QStringLiteral(".part");
        if (!test::images::writeFits16(part, 64, 64, test::images::skyImage(64, 64, 1000, stars)))
            return false;
        return QFile::rename(part, path);
    }
    // A frame drawn with Gaussian noise, written and renamed as above.
    static bool writeDrawnFrame(const QString &path, const test::starfields::Frame &f)
    {
        const QString part = path + QStringLiteral(".part");
        if (!test::images::writeFits16(part, f.width, f.height, f.cameraValues()))
            return false;
        return QFile::rename(part, path);
    }
    // The mean grey level of the 3 x 3 pixels of the picture shown around an image column on
    // the middle rows (the stars sit on the middle row, so either way up reads the same).
    static double shownLevel(const QImage &picture, int column)
    {
        double sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                sum += qGray(picture.pixel(column + dx, picture.height() / 2 + dy));
        return sum / 9.0;
    }
    // A focus run in one fixed rectangle as a user makes one: the first of `count` frames of
    // kSeriesSide pixels opened in the picture window, the 81 x 81 rectangle 20..100 dragged round
    // its star, "Outil de focalisation" clicked (the series starts with that star's figure), then
    // Acquisition, and the camera's frames written one after the other. Every frame shows a figure
    // in its slot and no words. Then, from the session's figures: one for every frame, falling to
    // the frame `focus` (0-based) and rising after it, and the curve's lowest point there.
    void expectFallsThenRises(const QString &folder, std::size_t count, std::size_t focus,
                              const std::function<test::starfields::Frame(std::size_t)> &frame,
                              const std::function<QString(std::size_t)> &step)
    {
        app::ProgramServices &services = *app->services();
        images::PictureWindow &picture = services.picture().window();
        services.picture().ShowImageProcessing();
        const QString first = QDir(folder).filePath(QStringLiteral("focus0001.fit"));
        ASSERT_TRUE(writeDrawnFrame(first, frame(0)));
        ASSERT_TRUE(picture.openFile(first));
        QCoreApplication::processEvents();
        dragRectangle(picture.view(), 20, 20, 100, 100);
        auto *start = picture.findChild<QPushButton *>(QStringLiteral("cmdPictureFocusTool"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start->isEnabled()) << "the donut's profile enables the focus tool";
        EXPECT_EQ(start->text(), app->texts().text(2031));
        sink.clear();
        QTest::mouseClick(start, Qt::LeftButton);
        observing::FocusWindow *tool = shownFocusTool();
        ASSERT_NE(tool, nullptr) << (sink.boxes().empty() ? "" : sink.boxes().front().text.toStdString());
        const observing::FocusSession &session = tool->session();
        ASSERT_EQ(session.window.x1, 20);
        ASSERT_EQ(session.window.x2, 100);
        ASSERT_EQ(session.FwhmValues.size(), 1u) << "the first donut's figure";

        QTest::mouseClick(tool->findChild<QPushButton *>(QStringLiteral("cmdAcquisition")), Qt::LeftButton);
        ASSERT_EQ(tool->lamp(), QStringLiteral("green"));
        for (std::size_t k = 1; k < count; ++k) {
            SCOPED_TRACE(testing::Message() << "frame " << k + 1 << ", " << step(k).toStdString());
            const QString name = QStringLiteral("focus%1.fit").arg(int(k) + 1, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(writeDrawnFrame(QDir(folder).filePath(name), frame(k)));
            ASSERT_TRUE(
                test::waitFor([&] { return session.ImageCount == int(k) + 1 && tool->lamp() == "green"; }, 20000));
            EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
            const int slot = std::min(int(k), 15);
            bool ok = false;
            QLocale().toDouble(tool->slotLabel(slot)->text(), &ok);
            EXPECT_TRUE(ok) << "a figure in the strip: " << tool->slotLabel(slot)->text().toStdString();
            EXPECT_TRUE(tool->slotPicture(slot)->toolTip().isEmpty());
        }

        // A figure for every frame, in order: down to focus, up after it.
        ASSERT_EQ(session.FwhmValues.size(), count);
        std::vector<int> all(count);
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(session.FwhmImages, all);
        std::ostringstream curveText;
        for (std::size_t i = 0; i < count; ++i)
            curveText << " " << step(i).toStdString() << ":" << session.FwhmValues[i];
        for (std::size_t i = 0; i + 1 < count; ++i) {
            if (i < focus)
                EXPECT_GT(session.FwhmValues[i], session.FwhmValues[i + 1])
                    << "towards focus, frame " << i + 2 << ":" << curveText.str();
            else
                EXPECT_LT(session.FwhmValues[i], session.FwhmValues[i + 1])
                    << "away from focus, frame " << i + 2 << ":" << curveText.str();
        }
        const auto *curve = qobject_cast<QXYSeries *>(tool->chartView()->chart()->series().front());
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->count(), int(count));
        int best = 0;
        for (int i = 0; i < curve->count(); ++i)
            if (curve->at(i).y() < curve->at(best).y())
                best = i;
        EXPECT_EQ(curve->at(best).x(), int(focus) + 1) << "the lowest point is the frame at focus:" << curveText.str();
    }
};

TEST_F(FocusTool, EachFileIsShownInThePictureWindowAndAFrameWithoutAStarHasNoFigure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    app::ProgramServices &services = *app->services();
    images::PictureWindow &picture = services.picture().window();
    services.picture().ShowImageProcessing();
    QWidget *shown = test::StartFocusSeries(services, folder.path());
    ASSERT_NE(shown, nullptr);
    auto *tool = qobject_cast<observing::FocusWindow *>(shown);
    ASSERT_NE(tool, nullptr);
    const observing::FocusSession &session = tool->session();
    ASSERT_EQ(session.ImageCount, 1);
    sink.clear();

    // The star window is 20..44 (1-based) both ways; the stars sit on the middle row 31.5.
    struct Frame {
        const char *what;
        std::vector<Star> stars;
        double fwhm;   // drawn; 0 when the window holds no star
        int column;    // 0-based column of the star, -1 none
    } frames[] = {
        {"a star of FWHM 4", {{24.0, 31.5, 4.0 / kFwhmPerSigma, 20000}}, 4.0, 24},
        {"a star of FWHM 3", {{36.0, 31.5, 3.0 / kFwhmPerSigma, 20000}}, 3.0, 36},
        {"a blank frame", {}, 0.0, -1},
        {"a star of FWHM 5", {{28.0, 31.5, 5.0 / kFwhmPerSigma, 20000}}, 5.0, 28},
        {"a star of FWHM 4 again", {{40.0, 31.5, 4.0 / kFwhmPerSigma, 20000}}, 4.0, 40},
        {"the star moved out of the window", {{55.0, 31.5, 4.0 / kFwhmPerSigma, 20000}}, 0.0, 55},
    };
    QTest::mouseClick(tool->findChild<QPushButton *>(QStringLiteral("cmdAcquisition")), Qt::LeftButton);
    ASSERT_EQ(tool->lamp(), QStringLiteral("green"));

    const QString noStar = app->texts().text(8196);
    int previousColumn = 32; // the first file's star, 32.3
    std::vector<int> imagesWithFigure{1};
    std::vector<double> expected{4.0}; // the figure the series was started with
    for (int k = 0; k < int(std::size(frames)); ++k) {
        const Frame &f = frames[k];
        SCOPED_TRACE(f.what);
        const QString name = QStringLiteral("focus%1.fit").arg(k + 2, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(tool->findChild<QLineEdit *>(QStringLiteral("txtExpectedImage"))->text(), name);
        ASSERT_TRUE(writeFrame(QDir(folder.path()).filePath(name), f.stars));
        ASSERT_TRUE(test::waitFor([&] { return session.ImageCount == k + 2 && tool->lamp() == "green"; }, 20000));
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();

        // The picture window shows this file: its caption, and its picture.
        EXPECT_TRUE(picture.isVisible());
        EXPECT_TRUE(picture.windowTitle().startsWith(name + QStringLiteral("  ["))) << picture.windowTitle().toStdString();
        const QImage &onScreen = picture.view()->picture();
        ASSERT_EQ(onScreen.size(), QSize(64, 64));
        if (f.column >= 0) {
            EXPECT_GT(shownLevel(onScreen, f.column), 250) << "the star of this file";
        }
        if (previousColumn >= 0 && std::abs(previousColumn - f.column) > 4) {
            EXPECT_LT(shownLevel(onScreen, previousColumn), 200) << "the star of the file before";
        }
        previousColumn = f.column;

        // The slot of the frame: its figure, or the words saying it has none.
        const QLabel *label = tool->slotLabel(k + 1);
        if (f.fwhm > 0) {
            bool ok = false;
            const double shownFigure = QLocale().toDouble(label->text(), &ok);
            ASSERT_TRUE(ok) << label->text().toStdString();
            EXPECT_NEAR(shownFigure, figureOf(f.fwhm), 0.03 * figureOf(f.fwhm));
            imagesWithFigure.push_back(k + 2);
            expected.push_back(figureOf(f.fwhm));
        } else {
            // No number; the slot's box says why.
            EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
            EXPECT_EQ(tool->slotPicture(k + 1)->toolTip().toStdString(), noStar.toStdString());
        }
    }

    // Figures for the frames that have one, each at its own place on the curve, none at 0.
    ASSERT_EQ(session.FwhmValues.size(), expected.size());
    EXPECT_EQ(session.FwhmImages, imagesWithFigure);
    QChart *chart = tool->chartView()->chart();
    const auto *curve = qobject_cast<QXYSeries *>(chart->series().front());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->count(), int(expected.size()));
    for (int i = 0; i < curve->count(); ++i) {
        EXPECT_EQ(curve->at(i).x(), imagesWithFigure[std::size_t(i)]);
        EXPECT_NEAR(curve->at(i).y(), expected[std::size_t(i)], 0.03 * expected[std::size_t(i)]);
    }
    const auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).front());
    EXPECT_GT(values->min(), 2.5) << "the curve never drops to 0";
    const auto *images = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).front());
    EXPECT_GE(images->max(), 7.0) << "room for every frame of the series";

    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        tool->grab().save(dir + QStringLiteral("/focus-tool-blank-frames.png"));
        picture.grab().save(dir + QStringLiteral("/focus-tool-picture-window.png"));
    }
}

// A focus run of 18 noisy frames as a camera gives them: the star through focus and back, and
// among them frames that hold no star in the window: a blank frame, dark frames, a dark frame
// with one hot pixel, the star moved out of the window, a cosmic-ray hit alone. Each of those
// has no figure (its box says so), the curve holds the star's figures only, and its lowest
// point is the best-focused star.
TEST_F(FocusTool, InANoisySeriesOnlyFramesWithAStarGetAFigureAndTheBestIsTheSharpestStar)
{
    namespace sf = test::starfields;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    app::ProgramServices &services = *app->services();
    services.picture().ShowImageProcessing();
    QWidget *shown = test::StartFocusSeries(services, folder.path());
    ASSERT_NE(shown, nullptr);
    auto *tool = qobject_cast<observing::FocusWindow *>(shown);
    ASSERT_NE(tool, nullptr);
    const observing::FocusSession &session = tool->session();
    const observing::StarWindow window = session.window;
    ASSERT_EQ(window.x1, 20);
    ASSERT_EQ(window.x2, 44);
    sink.clear();

    // FWHM of the star, 0 for a frame without one (its kind then says which).
    struct Frame {
        double fwhm;
        sf::Starless kind;
    } frames[] = {
        {7.0, {}}, {6.0, {}}, {0, sf::Starless::BlankSky}, {5.0, {}}, {4.2, {}}, {0, sf::Starless::Dark},
        {3.5, {}}, {0, sf::Starless::DarkWithHotPixel}, {3.0, {}}, {2.6, {}}, {0, sf::Starless::StarMovedOut},
        {3.1, {}}, {0, sf::Starless::CosmicRayHit}, {3.8, {}}, {0, sf::Starless::DarkWithHotPixel}, {4.6, {}},
        {0, sf::Starless::StarMovedOut}, {5.6, {}},
    };
    static_assert(std::size(frames) == 18);
    QTest::mouseClick(tool->findChild<QPushButton *>(QStringLiteral("cmdAcquisition")), Qt::LeftButton);
    ASSERT_EQ(tool->lamp(), QStringLiteral("green"));

    const QString noStar = app->texts().text(8196);
    std::vector<int> imagesWithFigure{1};
    std::vector<double> expected{4.0}; // the figure the series was started with
    for (int k = 0; k < int(std::size(frames)); ++k) {
        const Frame &fr = frames[k];
        SCOPED_TRACE(testing::Message() << "frame " << k + 2 << ": "
                                        << (fr.fwhm > 0 ? "a star" : sf::name(fr.kind)) << " " << fr.fwhm);
        sf::Frame f;
        const std::uint32_t seed = 777u + std::uint32_t(k);
        if (fr.fwhm > 0) {
            sf::Draws d(seed);
            f = sf::skyFrame(d, 64, 64, 25, d.uniform(800, 2000), d.uniform(10, 30), 0);
            sf::addStar(f, 31.5 + d.uniform(-1.5, 1.5), 31.5 + d.uniform(-1.5, 1.5), fr.fwhm, fr.fwhm, 12000);
        } else {
            f = sf::starlessFrame(fr.kind, seed, 25, 64, 64);
        }
        ASSERT_EQ(f.x1, window.x1);
        ASSERT_EQ(f.y2, window.y2);
        const QString name = QStringLiteral("focus%1.fit").arg(k + 2, 4, 10, QLatin1Char('0'));
        ASSERT_EQ(tool->findChild<QLineEdit *>(QStringLiteral("txtExpectedImage"))->text(), name);
        ASSERT_TRUE(writeDrawnFrame(QDir(folder.path()).filePath(name), f));
        ASSERT_TRUE(test::waitFor([&] { return session.ImageCount == k + 2 && tool->lamp() == "green"; }, 20000));
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();

        // The newest slot: the last of the 16 once the strip is full.
        const int slot = std::min(k + 1, 15);
        const QLabel *label = tool->slotLabel(slot);
        if (fr.fwhm > 0) {
            bool ok = false;
            const double shownFigure = QLocale().toDouble(label->text(), &ok);
            ASSERT_TRUE(ok) << label->text().toStdString();
            EXPECT_NEAR(shownFigure, figureOf(fr.fwhm), 0.03 * figureOf(fr.fwhm));
            EXPECT_TRUE(tool->slotPicture(slot)->toolTip().isEmpty());
            imagesWithFigure.push_back(k + 2);
            expected.push_back(figureOf(fr.fwhm));
        } else {
            EXPECT_TRUE(label->text().isEmpty()) << "a figure for no star: " << label->text().toStdString();
            EXPECT_EQ(tool->slotPicture(slot)->toolTip().toStdString(), noStar.toStdString());
        }
    }

    ASSERT_EQ(session.FwhmValues.size(), expected.size());
    EXPECT_EQ(session.FwhmImages, imagesWithFigure);
    QChart *chart = tool->chartView()->chart();
    const auto *curve = qobject_cast<QXYSeries *>(chart->series().front());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->count(), int(expected.size()));
    int best = 0;
    for (int i = 0; i < curve->count(); ++i) {
        EXPECT_EQ(curve->at(i).x(), imagesWithFigure[std::size_t(i)]);
        EXPECT_NEAR(curve->at(i).y(), expected[std::size_t(i)], 0.03 * expected[std::size_t(i)]);
        if (curve->at(i).y() < curve->at(best).y())
            best = i;
    }
    // The lowest point of the curve is the frame of FWHM 2.6, the eleventh of the series.
    EXPECT_EQ(curve->at(best).x(), 11);
    const auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).front());
    EXPECT_GT(values->min(), figureOf(2.6) - 1.0) << "no figure below the sharpest star";

    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
        tool->grab().save(dir + QStringLiteral("/focus-tool-noisy-series.png"));
}

// A focus run as a user makes one with a reflector: the first frame a 40-pixel donut, an
// 81 x 81 rectangle dragged round it in the picture window, "Outil de focalisation" clicked,
// Acquisition, and then the camera's frames through focus (a star of FWHM 2.5) to a 40-pixel
// donut on the other side, the star's flux the same in each. Every frame gets a figure, the
// figures shrink towards focus and grow after it, and the curve's lowest point is at focus.
TEST_F(FocusTool, ASeriesFromADonutThroughFocusToADonutHasAFigureOnEveryFrameLowestAtFocus)
{
    namespace sf = test::starfields;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // 0 is focus; otherwise the outer diameter of the defocused image.
    const double diameters[] = {40, 32, 24, 16, 10, 6, 0, 6, 10, 16, 24, 32, 40};
    const auto frame = [&](std::size_t step) {
        sf::Draws d(4040u + 17u * std::uint32_t(step));
        sf::Frame f = sf::skyFrame(d, kSeriesSide, kSeriesSide, 81, d.uniform(800, 1500), d.uniform(8, 15), 0);
        const double x = 60 + d.uniform(-2, 2), y = 60 + d.uniform(-2, 2), flux = 400000;
        const double diameter = diameters[step];
        if (diameter == 0) {
            sf::addIntegratedStar(f, x, y, 2.5, 2.5, flux / (2 * M_PI * std::pow(2.5 / kFwhmPerSigma, 2)));
        } else {
            const double r = diameter / 2, obstruction = 0.4;
            sf::addDefocused(f, x, y, diameter, obstruction, 2.5, flux / (M_PI * r * r * (1 - obstruction * obstruction)));
        }
        return f;
    };
    expectFallsThenRises(folder.path(), std::size(diameters), 6, frame,
                         [&](std::size_t k) { return QStringLiteral("diameter %1").arg(diameters[k]); });

    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        if (QWidget *tool = shownFocusTool())
            tool->grab().save(dir + QStringLiteral("/focus-tool-donut-series.png"));
        app->services()->picture().window().grab().save(dir + QStringLiteral("/focus-tool-donut-picture.png"));
    }
}

// A 30-pixel donut in one frame, rectangles dragged round it with the mouse, from one 2 pixels
// wider than it to one of 111 pixels: the star profile shows widths whose figure is the same in
// each, within 3 %; the figure handed to "Outil de focalisation" is the profile's; and the tool,
// measuring the same frame when the camera writes it again, shows that figure too, in its
// strip and on its curve.
TEST_F(FocusTool, OneDonutShowsOneFigureInEveryRectangleAndTheToolShowsTheSame)
{
    namespace sf = test::starfields;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    app::ProgramServices &services = *app->services();
    images::PictureWindow &picture = services.picture().window();
    services.picture().ShowImageProcessing();
    sf::Draws d(3030);
    sf::Frame f = sf::skyFrame(d, kSeriesSide, kSeriesSide, 81, 1200, 10, 0);
    sf::Pupil pupil;
    pupil.diameter = 30;
    pupil.obstruction = 0.35;
    sf::addDefocusedStar(f, 60.3, 59.8, pupil, 2.8, 300000);
    const QString first = QDir(folder.path()).filePath(QStringLiteral("focus0001.fit"));
    ASSERT_TRUE(writeDrawnFrame(first, f));
    ASSERT_TRUE(picture.openFile(first));
    QCoreApplication::processEvents();

    const QString xCaption = app->texts().text(9516), yCaption = app->texts().text(9517);
    auto *start = picture.findChild<QPushButton *>(QStringLiteral("cmdPictureFocusTool"));
    ASSERT_NE(start, nullptr);
    std::vector<double> figures;
    // Half sides round the donut's pixel (61, 61), 1-based: 32, 75 and 111 pixels across.
    for (const int half : {16, 37, 55}) {
        SCOPED_TRACE(testing::Message() << "a rectangle of " << 2 * half + 1 << " pixels");
        dragRectangle(picture.view(), 61 - half, 61 - half, 61 + half, 61 + half);
        double fx = 0, fy = 0;
        ASSERT_TRUE(shownWidths(picture.profileLabel(), xCaption, yCaption, fx, fy))
            << picture.profileLabel()->text().toStdString();
        EXPECT_TRUE(start->isEnabled());
        figures.push_back(std::sqrt(fx * fy + fx * fx));
    }
    std::ostringstream all;
    for (const double v : figures)
        all << " " << v;
    for (const double v : figures)
        EXPECT_NEAR(v, figures.back(), 0.03 * figures.back()) << all.str();
    // Between the donut's half-flux and outer diameters, as the focus figure sqrt(2) D.
    EXPECT_GT(figures.back(), std::sqrt(2.0) * 22) << all.str();
    EXPECT_LT(figures.back(), std::sqrt(2.0) * 32) << all.str();
    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
        picture.grab().save(dir + QStringLiteral("/picture-window-donut-profile.png"));

    sink.clear();
    QTest::mouseClick(start, Qt::LeftButton);
    observing::FocusWindow *tool = shownFocusTool();
    ASSERT_NE(tool, nullptr) << (sink.boxes().empty() ? "" : sink.boxes().front().text.toStdString());
    const observing::FocusSession &session = tool->session();
    bool ok = false;
    EXPECT_NEAR(QLocale().toDouble(tool->slotLabel(0)->text(), &ok), figures.back(), 0.006);
    EXPECT_TRUE(ok) << tool->slotLabel(0)->text().toStdString();

    QTest::mouseClick(tool->findChild<QPushButton *>(QStringLiteral("cmdAcquisition")), Qt::LeftButton);
    ASSERT_TRUE(writeDrawnFrame(QDir(folder.path()).filePath(QStringLiteral("focus0002.fit")), f));
    ASSERT_TRUE(test::waitFor([&] { return session.ImageCount == 2 && tool->lamp() == "green"; }, 20000));
    EXPECT_TRUE(sink.boxes().empty()) << sink.boxes().front().text.toStdString();
    EXPECT_NEAR(QLocale().toDouble(tool->slotLabel(1)->text(), &ok), figures.back(), 0.006);
    EXPECT_TRUE(ok) << tool->slotLabel(1)->text().toStdString();
    const auto *curve = qobject_cast<QXYSeries *>(tool->chartView()->chart()->series().front());
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->count(), 2);
    EXPECT_NEAR(curve->at(0).y(), figures.back(), 1e-3);
    EXPECT_NEAR(curve->at(1).y(), figures.back(), 1e-3);
}

// A focus run through focus in one fixed 81 x 81 rectangle, as the camera writes it: a
// 40-pixel donut (obstruction 0.35, seeing FWHM 2.8), coarse steps down to 16 pixels, then
// every half pixel down to 8, a few steps to focus, and back the same way to a 40-pixel donut,
// the star's flux the same in each frame. Every frame gets a figure, each smaller than the one
// before until focus and larger after it: no frame steps back.
TEST_F(FocusTool, AFocusRunInHalfPixelStepsFallsThenRisesWithNoStepBack)
{
    namespace sf = test::starfields;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<double> down{40, 32, 24};
    for (double dd = 16; dd >= 8; dd -= 0.5)
        down.push_back(dd);
    down.push_back(5);
    down.push_back(2.5);
    std::vector<double> diameters = down;
    diameters.push_back(0);
    diameters.insert(diameters.end(), down.rbegin(), down.rend());
    const auto frame = [&](std::size_t step) {
        sf::Draws d(5050u + 17u * std::uint32_t(step));
        sf::Frame f = sf::skyFrame(d, kSeriesSide, kSeriesSide, 81, d.uniform(800, 1500), d.uniform(8, 15), 0);
        sf::Pupil pupil;
        pupil.diameter = diameters[step];
        pupil.obstruction = 0.35;
        sf::addDefocusedStar(f, 60 + d.uniform(-2, 2), 60 + d.uniform(-2, 2), pupil, 2.8, 200000);
        return f;
    };
    expectFallsThenRises(folder.path(), diameters.size(), down.size(), frame,
                         [&](std::size_t k) { return QStringLiteral("diameter %1").arg(diameters[k]); });

    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
        if (QWidget *tool = shownFocusTool())
            tool->grab().save(dir + QStringLiteral("/focus-tool-half-pixel-series.png"));
}

} // namespace
