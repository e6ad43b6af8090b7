// The picture window driven offscreen with real events: open a FITS through the Open button,
// zoom with F3/F4/A/G and the wheel, read a pixel under the pointer, drag a rectangle round a
// star, edit the thresholds, negative and palettes, save a PIC.
#include "images/windows/picturewindow.h"

#include "images/windows/imageinfodialog.h"
#include "images/windows/pictureoptionsdialog.h"
#include "astrometry/pinpointprocess.h"
#include "images/windows/thresholdcontrols.h"
#include "output/printtarget.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "imagefixtures.h"
#include "support/starfields.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QWheelEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QMenu>
#include <QClipboard>

namespace {

using namespace qor;
using namespace qor::images;
using namespace qor::test::images;

struct Window : ::testing::Test {
    QTemporaryDir work;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    PictureModel model{messages, params, PictureEnvironment{work.path(), work.path(), 0, 20000}};
    std::unique_ptr<PictureWindow> w;
    std::vector<FileDialogRequest> requests;
    std::vector<FileDialogAnswer> answers; // given in turn, then the defaults
    static constexpr int W = 120, H = 90;

    void SetUp() override
    {
        ASSERT_TRUE(writeFits16(work.filePath(QStringLiteral("m42.fits")), W, H,
                                skyImage(W, H, 1000, {{40, 60, 2.0, 30000}, {90, 20, 3.0, 20000}})));
        w = std::make_unique<PictureWindow>(model, texts);
        w->fileDialog = [this](const FileDialogRequest &r) {
            requests.push_back(r);
            if (!answers.empty()) {
                const FileDialogAnswer a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return r.save ? FileDialogAnswer{true, work.filePath(QStringLiteral("saved.pic")), 2}
                          : FileDialogAnswer{true, work.filePath(QStringLiteral("m42.fits")), 3};
        };
        w->resize(900, 700);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // A picture of the window for a person to look at, when QOR_SCREENSHOT_DIR names a folder.
    void shot(const QString &name) const
    {
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name);
    }
    void openByButton()
    {
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
        ASSERT_EQ(model.state().CurrentImageType, FitsImage) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
    }
    // Viewport point of the centre of the 1-based image pixel (x, y), row 1 at the bottom.
    QPoint at(int x, int y) const
    {
        PictureView *v = w->view();
        const double z = v->zoom();
        const int zw = int(std::lround(W * z)), zh = int(std::lround(H * z));
        const int ox = zw < v->viewport()->width() ? (v->viewport()->width() - zw) / 2 : 0;
        const int oy = zh < v->viewport()->height() ? (v->viewport()->height() - zh) / 2 : 0;
        return QPoint(int(ox + (x - 0.5) * z - v->horizontalScrollBar()->value()),
                      int(oy + (H - y + 0.5) * z - v->verticalScrollBar()->value()));
    }
};

TEST_F(Window, EmptyWindowOffersOnlyOpen)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Traitement image"));
    EXPECT_TRUE(w->button(QStringLiteral("cmdPictureLoad"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("cmdPictureNegative"))->isEnabled());
    EXPECT_FALSE(w->thresholds().low().box->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->view()->zoom(), 1.0);
}

TEST_F(Window, OpenFitsFitsItAndEnablesTheControls)
{
    params.set(core::IntKey::Picture_options_smallimages, 0);
    openByButton();
    // The caption: the image's title and the zoom in per cent.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("m42.fits  [%1%]").arg(std::lround(w->view()->zoom() * 100)));
    EXPECT_TRUE(w->thresholds().low().box->isEnabled());
    EXPECT_EQ(w->thresholds().lowValue(), model.low());
    EXPECT_EQ(w->thresholds().high().slider->value(), model.high());
    // Fitted: the whole picture in the view, enlarged.
    const QSize vp = w->view()->maximumViewportSize();
    EXPECT_NEAR(w->view()->zoom(), std::min(double(vp.width()) / W, double(vp.height()) / H), 1e-9);
    EXPECT_GT(w->view()->zoom(), 1.0);
    shot(QStringLiteral("picturewindow.png"));
}

TEST_F(Window, ZoomKeysAndWheel)
{
    openByButton();
    QTest::keyClick(w.get(), Qt::Key_G);
    EXPECT_EQ(w->view()->zoom(), 1.0);
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_NEAR(w->view()->zoom(), 1.2, 1e-12);
    QTest::keyClick(w.get(), Qt::Key_F4);
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_NEAR(w->view()->zoom(), 1 / 1.2, 1e-12);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_LE(w->view()->zoom(), 20.0);
    EXPECT_GT(w->view()->zoom(), 20.0 / 1.2);
    // Zoomed beyond the view: bars appear. The wheel zooms; Shift+wheel scrolls down by a
    // tenth of the view, Ctrl+wheel across; both together do nothing.
    QScrollBar *v = w->view()->verticalScrollBar();
    QScrollBar *h = w->view()->horizontalScrollBar();
    EXPECT_GT(v->maximum(), 0);
    const QPoint centre = w->view()->viewport()->rect().center();
    const auto wheel = [&](Qt::KeyboardModifiers m, int delta) {
        QWheelEvent e(centre, w->view()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->view()->viewport(), &e);
    };
    const int vBefore = v->value(), hBefore = h->value();
    wheel(Qt::ShiftModifier, -120);
    EXPECT_EQ(v->value(), std::min(v->maximum(), vBefore + int(std::lround(w->view()->viewport()->height() / 10.0))));
    EXPECT_EQ(h->value(), hBefore);
    wheel(Qt::ControlModifier, 120);
    EXPECT_EQ(h->value(), std::max(0, hBefore - int(std::lround(w->view()->viewport()->width() / 10.0))));
    const int vNow = v->value(), hNow = h->value();
    const double z = w->view()->zoom();
    wheel(Qt::ControlModifier | Qt::ShiftModifier, -120);
    EXPECT_EQ(v->value(), vNow);
    EXPECT_EQ(h->value(), hNow);
    EXPECT_EQ(w->view()->zoom(), z);
    wheel(Qt::NoModifier, -120);
    EXPECT_NEAR(w->view()->zoom(), z / 1.2, 1e-9);
    // With the wheel setting off nothing moves.
    params.set(core::IntKey::Mouse_wheel, 0);
    wheel(Qt::NoModifier, -120);
    EXPECT_NEAR(w->view()->zoom(), z / 1.2, 1e-9);
    params.set(core::IntKey::Mouse_wheel, 1);
    QTest::keyClick(w.get(), Qt::Key_A);
    EXPECT_EQ(v->maximum(), 0);
}

TEST_F(Window, FitOnLoadFollowsTheTwoOptions)
{
    const struct {
        int autozoom, small;
        bool enlarged, resized;
    } cases[] = {{1, 1, false, false}, {1, 0, true, false}, {0, 1, false, true}, {0, 0, false, true}};
    for (const auto &c : cases) {
        params.set(core::IntKey::Picture_options_autozoom, std::int16_t(c.autozoom));
        params.set(core::IntKey::Picture_options_smallimages, std::int16_t(c.small));
        w->resize(900, 700);
        QCoreApplication::processEvents();
        const QSize before = w->size();
        openByButton();
        QCoreApplication::processEvents();
        const QSize vp = w->view()->maximumViewportSize();
        if (c.enlarged)
            EXPECT_NEAR(w->view()->zoom(), std::min(double(vp.width()) / W, double(vp.height()) / H), 1e-6);
        else
            EXPECT_EQ(w->view()->zoom(), 1.0) << c.autozoom << c.small;
        // Without the fit the window is brought to the picture (never below its smallest).
        if (c.resized)
            EXPECT_LT(w->height(), before.height()) << c.autozoom << c.small;
        else
            EXPECT_EQ(w->size(), before);
    }
}

TEST_F(Window, PointerReadsThePixelAndADragMeasuresTheStar)
{
    openByButton();
    QWidget *vp = w->view()->viewport();
    // Star 1 drawn at column 40, row 60 counted from 0 at the bottom (the fixture's pixel 1-based
    // (41, 61)): the read-out counts from 0, as the solved-star export does.
    QTest::mouseMove(vp, at(41, 61));
    EXPECT_EQ(w->valueLabel()->text(), QString::number(model.image().at(40, 60)));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblPicX"))->text(), QStringLiteral("X : 40"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblPicY"))->text(), QStringLiteral("Y : 60"));
    // The numbers in the user's notation, as the zoom beside them: the widths "0.000", the
    // centre ".000", the background and the intensity whole, never with digit grouping.
    struct Notation {
        const char *name;
        QLocale locale;
        QString separator;
    } notations[] = {{"French", QLocale(QLocale::French, QLocale::France), QStringLiteral(",")},
                     {"English", QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral(".")},
                     {"German", QLocale(QLocale::German, QLocale::Germany), QStringLiteral(",")}};
    for (const Notation &n : notations) {
        SCOPED_TRACE(n.name);
        test::ScopedLocale locale(n.locale);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(31, 51));
        QTest::mouseMove(vp, at(51, 71));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(51, 71));
        const QString profile = w->profileLabel()->text();
        // FWHM 2.355 * 2 = 4.710 pixels, the centre at 40 ; 60, three decimals.
        const QString d = QRegularExpression::escape(n.separator);
        const QRegularExpression numbers(QStringLiteral("FWHM X : (\\d+%1\\d{3})   FWHM Y : (\\d+%1\\d{3})   Centre : "
                                                        "(\\d*%1\\d{3}) ; (\\d*%1\\d{3})   Fond : (\\d+)   "
                                                        "Intensité : (\\d+)")
                                             .arg(d));
        const QRegularExpressionMatch m = numbers.match(profile);
        ASSERT_TRUE(m.hasMatch()) << profile.toStdString();
        auto number = [&](int i) { return QString(m.captured(i)).replace(n.separator, QStringLiteral(".")).toDouble(); };
        EXPECT_NEAR(number(1), 2.3548 * 2, 0.1);
        EXPECT_NEAR(number(2), 2.3548 * 2, 0.1);
        EXPECT_NEAR(number(3), 40.0, 0.05);
        EXPECT_NEAR(number(4), 60.0, 0.05);
        EXPECT_NEAR(number(5), 500, 5) << "the sky of the fixture, 1000 halved as the picture reads it";
        // A star of peak 15000 and sigma 2 over the picture's halved values: 2 pi 15000 4.
        EXPECT_NEAR(number(6), 2 * M_PI * 15000 * 4, 0.02 * 2 * M_PI * 15000 * 4);
        EXPECT_NEAR(w->star().x, 40.0, 0.05) << "the King method's star, 0-based";
        EXPECT_NEAR(w->star().y, 60.0, 0.05);
    }
    shot(QStringLiteral("picturewindow-star.png"));
}

// A release within 3 screen pixels of the press (a click) empties the star profile; a
// rectangle is measured only when it spans more than 3 pixels both ways (5 x 5 pixels
// measures, 4 x 10 does not and empties the profile); the star found last stays selected.
TEST_F(Window, TheStarProfileEmptiesOnAClickAndMeasuresOnlyRectanglesWiderThanThreePixels)
{
    // A narrow star that a 5 x 5 window holds: 1-based pixel (61, 46).
    ASSERT_TRUE(writeFits16(work.filePath(QStringLiteral("narrow.fits")), W, H,
                            skyImage(W, H, 1000, {{60, 45, 0.9, 20000}})));
    answers = {{true, work.filePath(QStringLiteral("narrow.fits")), 3}};
    openByButton();
    QWidget *vp = w->view()->viewport();
    QPushButton *focus = w->button(QStringLiteral("cmdPictureFocusTool"));
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    };
    auto measureWide = [&] {
        drag(at(51, 36), at(71, 56));
        ASSERT_FALSE(w->profileLabel()->text().isEmpty());
        ASSERT_NEAR(w->star().x, 60.0, 0.05);
        ASSERT_TRUE(focus->isEnabled());
    };
    struct Row {
        const char *name;
        int x1, y1, x2, y2; // 1-based corner pixels of the drag
        bool measured;
    } rows[] = {
        {"5 x 5 pixels", 59, 44, 63, 48, true},
        {"5 x 5 pixels, dragged up and left", 63, 48, 59, 44, true},
        {"4 x 10 pixels", 59, 41, 62, 50, false},
        {"10 x 4 pixels", 56, 44, 65, 47, false},
        {"4 x 4 pixels", 59, 44, 62, 47, false},
        {"1 pixel: press and release on the same pixel", 61, 46, 61, 46, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        measureWide();
        w->star().x = -1; // a new measurement writes it again
        drag(at(r.x1, r.y1), at(r.x2, r.y2));
        if (r.measured) {
            EXPECT_NEAR(w->star().x, 60.0, 0.1);
            EXPECT_NEAR(w->star().y, 45.0, 0.1);
            EXPECT_FALSE(w->profileLabel()->text().isEmpty());
        } else {
            EXPECT_EQ(w->star().x, -1) << "no measurement";
            EXPECT_TRUE(w->profileLabel()->text().isEmpty()) << w->profileLabel()->text().toStdString();
        }
        w->star().x = 60.0;
    }
    // The measured rectangle is drawn in pure green over the grey picture.
    auto rectangleShown = [&] {
        const QImage shown = vp->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb c = shown.pixel(x, y);
                if (qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60)
                    return true;
            }
        return false;
    };
    // A click: a release within 3 screen pixels of the press, whatever the zoom. It also takes
    // the last rectangle off the picture.
    for (const QPoint offset : {QPoint(0, 0), QPoint(3, 3), QPoint(-3, 2)}) {
        SCOPED_TRACE(testing::Message() << "click moved by " << offset.x() << ", " << offset.y());
        measureWide();
        EXPECT_TRUE(rectangleShown()) << "the measured rectangle stays on the picture";
        const QPoint p = at(61, 46);
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, p + offset);
        EXPECT_TRUE(w->profileLabel()->text().isEmpty()) << w->profileLabel()->text().toStdString();
        EXPECT_NEAR(w->star().x, 60.0, 0.05) << "the star found last stays selected";
        EXPECT_FALSE(rectangleShown()) << "a click leaves no rectangle drawn";
    }
}

// The threshold controls by the Part's own numbers: boxes clamped to 0..32767 as they are
// typed, a text that is not a number left alone, nothing rendered before Enter or a release
// on a slider, a dragged slider snapping its up-down to a multiple of 100, the right button's
// shift of both thresholds by 10, and the up-downs' steps of 1, 5 and 10.
TEST_F(Window, ThresholdControlsRangesStepsAndWhenTheyApply)
{
    openByButton();
    ThresholdControls &t = w->thresholds();
    const ThresholdRow &low = t.low(), &high = t.high();
    for (const ThresholdRow *r : {&low, &high}) {
        EXPECT_EQ(r->slider->minimum(), 0);
        EXPECT_EQ(r->slider->maximum(), 32767);
        EXPECT_EQ(r->slider->pageStep(), 100);
        EXPECT_EQ(r->slider->singleStep(), 1);
        EXPECT_EQ(r->slider->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(r->upDown->minimum(), 0);
        EXPECT_EQ(r->upDown->maximum(), 32767);
    }
    const QImage shown = w->view()->picture();
    const int modelLow = model.low(), modelHigh = model.high();

    struct Typed {
        const char *name, *text, *shown;
        int upDown; // -1: unchanged
        bool pasted; // else typed key by key
    } typed[] = {{"below 0", "-5", "0", 0, false},
                 {"above 32767", "40000", "32767", 32767, false},
                 {"not a number", "12a", "12a", -1, true},
                 {"a number", "1234", "1234", 1234, false}};
    for (const Typed &c : typed) {
        const int before = low.upDown->value();
        low.box->setFocus();
        low.box->selectAll();
        if (c.pasted)
            low.box->insert(QString::fromLatin1(c.text));
        else
            QTest::keyClicks(low.box, QString::fromLatin1(c.text));
        EXPECT_EQ(low.box->text(), QString::fromLatin1(c.shown)) << c.name;
        EXPECT_EQ(low.upDown->value(), c.upDown < 0 ? before : c.upDown) << c.name;
        EXPECT_EQ(low.slider->value(), low.upDown->value()) << c.name;
    }
    EXPECT_EQ(model.low(), modelLow) << "typing renders nothing";
    EXPECT_EQ(w->view()->picture(), shown);
    QTest::keyClick(low.box, Qt::Key_Return);
    EXPECT_EQ(model.low(), 1234) << "Enter renders with the box's value";
    EXPECT_TRUE(low.box->hasFocus());

    // A slider dragged to 12345: its up-down and box take 12300, nothing renders until the
    // release, which renders.
    high.slider->setSliderDown(true);
    high.slider->setSliderPosition(12345);
    EXPECT_EQ(high.upDown->value(), 12300);
    EXPECT_EQ(high.box->text(), QStringLiteral("12300"));
    EXPECT_EQ(model.high(), modelHigh);
    const QPoint handle = high.slider->rect().center();
    QTest::mouseRelease(high.slider, Qt::LeftButton, Qt::NoModifier, handle);
    high.slider->setSliderDown(false);
    EXPECT_EQ(model.high(), 12300) << "the release renders";

    // The right button: on the high slider both down by 10, on the low one both up by 10,
    // each rendered; nothing when a threshold would leave 0..32767.
    QTest::mouseRelease(high.slider, Qt::RightButton, Qt::NoModifier, handle);
    EXPECT_EQ(model.low(), 1224);
    EXPECT_EQ(model.high(), 12290);
    QTest::mouseRelease(low.slider, Qt::RightButton, Qt::NoModifier, low.slider->rect().center());
    EXPECT_EQ(model.low(), 1234);
    EXPECT_EQ(model.high(), 12300);
    t.setLow(5);
    QTest::keyClick(low.box, Qt::Key_Return);
    ASSERT_EQ(model.low(), 5);
    QTest::mouseRelease(high.slider, Qt::RightButton, Qt::NoModifier, handle);
    EXPECT_EQ(model.low(), 5) << "a low threshold of 5 stays";
    EXPECT_EQ(high.upDown->value(), 12300);
    t.setLow(100);
    t.setHigh(32000);
    QTest::mouseRelease(low.slider, Qt::RightButton, Qt::NoModifier, low.slider->rect().center());
    EXPECT_EQ(high.upDown->value(), 32000) << "32000 + 10 would pass 32009: 31999 at most";

    // The up-down held: steps of 1 in the first second, then 5, then 10 after two seconds
    // (the step set at a change serves the next one). The clock is the test's.
    double now = 100.0;
    t.clock = [&now] { return now; };
    t.setHigh(1000);
    QTest::mousePress(high.upDown, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    auto step = [&](double at) {
        now = 100.0 + at;
        const int before = high.upDown->value();
        high.upDown->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return high.upDown->value() - before;
    };
    EXPECT_EQ(step(0.5), 1);
    EXPECT_EQ(step(0.9), 1);
    EXPECT_EQ(step(1.5), 1) << "the step grows from the next one";
    EXPECT_EQ(step(1.6), 5);
    EXPECT_EQ(step(2.5), 5);
    EXPECT_EQ(step(2.6), 10);
    QTest::mouseRelease(high.upDown, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(high.upDown->singleStep(), 1);
    EXPECT_EQ(high.box->text(), QString::number(high.upDown->value()));
    EXPECT_EQ(high.slider->value(), high.upDown->value());
    shot(QStringLiteral("picturewindow-thresholds.png"));
}

// The caption follows the zoom: "title  [zoom %]".
TEST_F(Window, TheCaptionShowsTheZoomInPerCent)
{
    openByButton();
    QTest::keyClick(w.get(), Qt::Key_G);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("m42.fits  [100%]"));
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("m42.fits  [120%]"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("m42.fits  [83%]"));
}

// The zoom label under the picture reads "x " and the zoom with two decimals in the user's
// number format, after every way the zoom changes: the keys, the zoom buttons, the wheel.
TEST_F(Window, TheZoomLabelReadsTheZoomWithTwoDecimals)
{
    struct Row {
        const char *name;
        QLocale locale;
        const char *one, *in, *outTwice;
    } rows[] = {
        {"French", QLocale(QLocale::French, QLocale::France), "x 1,00", "x 1,20", "x 0,83"},
        {"C", QLocale::c(), "x 1.00", "x 1.20", "x 0.83"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        test::ScopedLocale pinned(r.locale);
        openByButton();
        auto *label = w->findChild<QLabel *>(QStringLiteral("lblZoom"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        QTest::keyClick(w.get(), Qt::Key_G);
        EXPECT_EQ(label->text(), QString::fromUtf8(r.one));
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureZoomPlus")), Qt::LeftButton);
        EXPECT_EQ(label->text(), QString::fromUtf8(r.in));
        QTest::keyClick(w.get(), Qt::Key_F4);
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureZoomMinus")), Qt::LeftButton);
        EXPECT_EQ(label->text(), QString::fromUtf8(r.outTwice));
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureZoomGlobal")), Qt::LeftButton);
        EXPECT_EQ(label->text(), QString::fromUtf8(r.one));
        params.set(core::IntKey::Mouse_wheel, 1);
        QWheelEvent wheel(QPointF(50, 50), w->view()->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->view()->viewport(), &wheel);
        EXPECT_EQ(label->text(), QString::fromUtf8(r.in));
        shot(QStringLiteral("picturewindow-zoom-%1.png").arg(QLatin1String(r.name)));
        // The fit: the label follows whatever zoom the fit chose.
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureAdjustWH")), Qt::LeftButton);
        EXPECT_EQ(label->text(), QStringLiteral("x ") + r.locale.toString(w->view()->zoom(), 'f', 2));
    }
}

// The context menu of the picture: its four entries with their own texts; each copies its text
// to the clipboard when clicked. The camera tab names its acquisition controls.
TEST_F(Window, TheContextMenuCopiesAndTheCameraTabIsLabelled)
{
    test::ScopedLocale pinned(QLocale::c());
    openByButton();
    QTest::keyClick(w.get(), Qt::Key_G);
    SolvedStar star;
    star.X = 40, star.Y = 60, star.RA = 5.5, star.Dec = -5.25, star.Magnitude = 7.25f, star.CatalogueStar = -1;
    model.solvedStars() = {star};
    w->updateSolvedStarMarks();
    const QStringList expected = {QStringLiteral("Copier les coordonnées"), QStringLiteral("Copier la magnitude"),
                                  QStringLiteral("Copier les coordonnées & la magnitude"),
                                  QStringLiteral("Copier la position de la souris")};
    struct Pick {
        const char *name;
        int entry;
        QString clipboard;
    } picks[] = {
        {"magnitude", 1, QStringLiteral("7.25")},
        {"coordinates", 0, QStringLiteral("5h30m.00 / -5°15'.00\"")},
        {"both", 2, QStringLiteral("5h30m.00 / -5°15'.00\" / 7.25")},
        {"pointer", 3, QStringLiteral("40 60")},
    };
    for (const Pick &p : picks) {
        SCOPED_TRACE(p.name);
        QApplication::clipboard()->clear();
        QStringList shown;
        bool looked = false;
        QTimer::singleShot(50, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            looked = true;
            // The window with its menu open, for a person to look at (under a display server).
            const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
            if (!dir.isEmpty() && p.entry == 1) {
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(dir + QStringLiteral("/picturewindow-context-menu.png"));
            }
            for (QAction *a : menu->actions())
                shown << a->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            if (QAction *a = menu->actions().value(p.entry))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            if (menu->isVisible())
                menu->close();
        });
        const QPoint at41 = at(41, 61);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at41, w->view()->viewport()->mapToGlobal(at41));
        QApplication::sendEvent(w->view()->viewport(), &e);
        ASSERT_TRUE(looked);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(QApplication::clipboard()->text(), p.clipboard);
    }

    auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Astrométrie"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto *acquisition = w->findChild<QLabel *>(QStringLiteral("lblAcquisition"));
    ASSERT_NE(acquisition, nullptr);
    EXPECT_EQ(acquisition->text(), QStringLiteral("Acquisition"));
    EXPECT_TRUE(acquisition->isVisible());
    shot(QStringLiteral("picturewindow-camera-tab.png"));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    for (const auto &[name, text] : {std::pair{"lblXsampling", "Ech. X"}, std::pair{"lblYsampling", "Ech. Y"},
                                     std::pair{"lblRa", "AD"}}) {
        auto *l = w->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->text(), QString::fromUtf8(text)) << name;
        EXPECT_TRUE(l->isVisible()) << name;
    }
}

// The solved stars' circles and labels show on every palette: on the rainbow palette with
// the sky at its green, where a green ring would vanish, the ring differs from the picture
// under it all round, and each kind of star has its colour (red matched, blue saturated,
// yellow otherwise).
// A rectangle dragged where the frame holds no star (blank sky, a dark frame, a hot pixel, a
// star moved out, a cosmic-ray hit): the star profile stays empty, the focus-tool button is
// disabled, and the star measured last stays the selected one, over several draws of each.
TEST_F(Window, ARectangleWithoutAStarShowsNoProfileAndLeavesTheFocusToolOff)
{
    namespace sf = test::starfields;
    QWidget *vp = w->view()->viewport();
    QPushButton *focus = w->button(QStringLiteral("cmdPictureFocusTool"));
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    };
    const QString path = work.filePath(QStringLiteral("frame.fits"));
    for (const sf::Starless kind : sf::kStarlessKinds)
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(testing::Message() << sf::name(kind) << ", draw " << k);
            sf::Frame f = sf::starlessFrame(kind, 9000u + 100u * std::uint32_t(kind) + std::uint32_t(k), 31, W, H);
            // The frame's star, FWHM 4 at 1-based pixel (9, 83), far from the window.
            sf::addStar(f, 8, 82, 4, 4, 40 * f.noise + 2000);
            ASSERT_TRUE(writeFits16(path, W, H, f.cameraValues()));
            answers = {{true, path, 3}};
            openByButton();
            drag(at(3, 77), at(15, 89));
            ASSERT_FALSE(w->profileLabel()->text().isEmpty());
            ASSERT_TRUE(focus->isEnabled());
            ASSERT_NEAR(w->star().x, 8.0, 0.1);
            drag(at(f.x1, f.y1), at(f.x2, f.y2));
            EXPECT_TRUE(w->profileLabel()->text().isEmpty()) << w->profileLabel()->text().toStdString();
            EXPECT_FALSE(focus->isEnabled());
            EXPECT_NEAR(w->star().x, 8.0, 0.1) << "the star found last stays selected";
            EXPECT_NEAR(w->star().y, 82.0, 0.1);
            if (kind == sf::Starless::DarkWithHotPixel && k == 0)
                shot(QStringLiteral("picturewindow-no-star.png"));
        }
}

// A rectangle dragged round a star of any kind a user focuses on (a donut or a disc of a
// defocused star, a star saturated 30 times over, a star of FWHM 1.2, a blended double) shows
// its profile, selects it and enables "Outil de focalisation", over several draws of each.
TEST_F(Window, ARectangleRoundADefocusedSaturatedOrSharpStarShowsItsProfileAndEnablesTheFocusTool)
{
    namespace sf = test::starfields;
    QWidget *vp = w->view()->viewport();
    QPushButton *focus = w->button(QStringLiteral("cmdPictureFocusTool"));
    EXPECT_EQ(focus->text(), QStringLiteral("Outil de focalisation"));
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    };
    // The star at 0-based (60, 45) of the frame, the rectangle of `side` pixels round it.
    struct Row {
        const char *name;
        int side;
        std::function<void(sf::Frame &, sf::Draws &)> draw;
    } rows[] = {
        {"a 20-pixel donut in a 60-pixel rectangle", 60,
         [](sf::Frame &f, sf::Draws &d) { sf::addDefocused(f, 60, 45, 20, 0.4, 2.5, d.uniform(10, 40) * f.noise); }},
        {"a 40-pixel donut in a 60-pixel rectangle", 60,
         [](sf::Frame &f, sf::Draws &d) { sf::addDefocused(f, 60, 45, 40, 0.4, 2.5, d.uniform(5, 30) * f.noise); }},
        {"a 30-pixel disc in a 50-pixel rectangle", 50,
         [](sf::Frame &f, sf::Draws &d) { sf::addDefocused(f, 60, 45, 30, 0, 2.5, d.uniform(5, 30) * f.noise); }},
        {"a star of FWHM 3 saturated 30 times", 25,
         [](sf::Frame &f, sf::Draws &) { sf::addIntegratedStar(f, 60.3, 44.8, 3, 3, 30 * 32767.0); }},
        {"a star of FWHM 1.2", 15,
         [](sf::Frame &f, sf::Draws &d) { sf::addIntegratedStar(f, 60.2, 45.3, 1.2, 1.2, d.uniform(80, 400) * f.noise); }},
        {"a blended double", 31,
         [](sf::Frame &f, sf::Draws &d) {
             sf::addIntegratedStar(f, 59, 45, 4, 4, 200 * f.noise);
             sf::addIntegratedStar(f, 64, 45, 4, 4, d.uniform(0.4, 1) * 200 * f.noise);
         }},
    };
    const QString path = work.filePath(QStringLiteral("defocused.fits"));
    for (const Row &r : rows)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(testing::Message() << r.name << ", draw " << k);
            sf::Draws d(515u + 31u * std::uint32_t(k) + std::uint32_t(r.side));
            sf::Frame f = sf::skyFrame(d, W, H, 31, d.uniform(500, 3000), d.uniform(5, 20), 0);
            r.draw(f, d);
            ASSERT_TRUE(writeFits16(path, W, H, f.cameraValues()));
            answers = {{true, path, 3}};
            openByButton();
            // Sky alone first: no profile, the button off.
            drag(at(2, 2), at(20, 20));
            ASSERT_TRUE(w->profileLabel()->text().isEmpty()) << w->profileLabel()->text().toStdString();
            ASSERT_FALSE(focus->isEnabled());
            const int half = r.side / 2;
            drag(at(61 - half, 46 - half), at(61 + half, 46 + half));
            EXPECT_FALSE(w->profileLabel()->text().isEmpty());
            EXPECT_TRUE(focus->isEnabled());
            EXPECT_NEAR(w->star().x, 60.0, 1.5);
            EXPECT_NEAR(w->star().y, 45.0, 1.5);
            if (k == 0 && r.side == 60 && std::string(r.name).find("40") != std::string::npos)
                shot(QStringLiteral("picturewindow-donut.png"));
        }
}

TEST_F(Window, SolvedStarsShowOnTheRainbowPalette)
{
    ASSERT_TRUE(writeFits16(work.filePath(QStringLiteral("flat.fits")), W, H, skyImage(W, H, 1000, {}, 0)));
    answers = {{true, work.filePath(QStringLiteral("flat.fits")), 3}};
    openByButton();
    QTest::keyClick(w.get(), Qt::Key_G);
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureColor")), Qt::LeftButton);
    // The sky at 60 % of the way from the low to the high threshold: the ramp's green.
    const int sky = model.image().at(10, 10);
    w->thresholds().setLow(sky - 60);
    w->thresholds().setHigh(sky + 40);
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureView")), Qt::LeftButton);
    ASSERT_EQ(model.state().PaletteCode, 3);

    SolvedStar matched, saturated, plain;
    matched.X = 30, matched.Y = 45, matched.CatalogueStar = -1, matched.Name = QStringLiteral("HIP 1");
    saturated.X = 60, saturated.Y = 45, saturated.Saturated = -1;
    plain.X = 90, plain.Y = 45;
    model.solvedStars() = {matched, saturated, plain};
    params.set(core::IntKey::FITS_display_solved_stars, 0);
    w->updateSolvedStarMarks();
    const QImage bare = w->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb green = bare.pixel(bare.rect().center());
    EXPECT_TRUE(qGreen(green) > 200 && qRed(green) < 60 && qBlue(green) < 60)
        << "the sky shows green: " << qRed(green) << "," << qGreen(green) << "," << qBlue(green);
    params.set(core::IntKey::FITS_display_solved_stars, 1);
    w->updateSolvedStarMarks();
    const QImage marked = w->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot(QStringLiteral("picturewindow-solved-rainbow.png"));

    ASSERT_EQ(w->view()->marks().size(), 3u);
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(w->view()->marks()[i].colour, colours[i]) << i;
    const double r = std::max(4.0, 4 * w->view()->zoom());
    for (const SolvedStar &s : model.solvedStars()) {
        const QPointF c = QPointF(at(int(s.X) + 1, int(s.Y) + 1)) + QPointF(0.5, 0.5);
        int visible = 0, samples = 0;
        for (int k = 0; k < 72; ++k, ++samples) {
            const double a = k * M_PI / 36;
            int most = 0;
            for (double d : {-1.0, 0.0, 1.0}) {
                const QPoint p = (c + QPointF(std::cos(a), std::sin(a)) * (r + d)).toPoint();
                const QRgb m = marked.pixel(p), b = bare.pixel(p);
                most = std::max(most, std::abs(qRed(m) - qRed(b)) + std::abs(qGreen(m) - qGreen(b)) +
                                          std::abs(qBlue(m) - qBlue(b)));
            }
            visible += most > 150;
        }
        EXPECT_EQ(visible, samples) << "the ring of the star at " << s.X << ", " << s.Y;
    }
}

TEST_F(Window, ThresholdsNegativePalettesAndSave)
{
    openByButton();
    const QImage first = w->view()->picture();
    // Typing a threshold renders again without the boxes echoing into each other.
    QLineEdit *highBox = w->thresholds().high().box;
    highBox->setFocus();
    highBox->selectAll();
    QTest::keyClicks(highBox, QStringLiteral("5000"));
    QTest::keyClick(highBox, Qt::Key_Return);
    EXPECT_EQ(model.high(), 5000);
    EXPECT_EQ(w->thresholds().high().slider->value(), 5000);
    EXPECT_NE(w->view()->picture(), first);

    const int low = model.low(), high = model.high();
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureNegative")), Qt::LeftButton);
    EXPECT_EQ(model.low(), high);
    EXPECT_EQ(model.high(), low);
    EXPECT_EQ(w->thresholds().lowValue(), high);
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureColor")), Qt::LeftButton);
    EXPECT_EQ(model.state().PaletteCode, 3);
    const QImage colour = w->view()->picture();
    EXPECT_NE(colour.color(128), qRgb(128, 128, 128));
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureReset")), Qt::LeftButton);
    EXPECT_EQ(model.low(), model.state().LowThreshold);
    EXPECT_EQ(w->thresholds().highValue(), model.state().HighThreshold);

    QTest::mouseClick(w->button(QStringLiteral("cmdPictureSave")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(work.filePath(QStringLiteral("saved.pic"))));
    PictureModel reread(messages, params, PictureEnvironment{work.path(), work.path(), 0, 20000});
    ASSERT_TRUE(reread.OpenFile(work.filePath(QStringLiteral("saved.pic"))));
    EXPECT_EQ(reread.image().Pixels, model.image().Pixels);
    EXPECT_EQ(reread.low(), model.low());
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace

namespace {

// Runs `body` once the modal dialog `name` is shown by the command that follows.
void whenShown(const char *name, std::function<void(QDialog *)> body)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, body, tries, poll] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(top);
            if (!d)
                for (QDialog *c : top->findChildren<QDialog *>())
                    if (c->objectName() == QLatin1String(name) && c->isVisible())
                        d = c;
            if (d && d->objectName() == QLatin1String(name) && d->isVisible()) {
                body(d);
                return;
            }
        }
        if (++*tries < 200)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

TEST_F(Window, InformationShowsTheHistogramThatTheMouseZoomsAndPans)
{
    openByButton();
    bool seen = false;
    whenShown("fmIminfo", [&](QDialog *dlg) {
        auto *d = static_cast<ImageInfoDialog *>(dlg);
        seen = true;
        EXPECT_EQ(d->layoutShown(), -1);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Information"));
        EXPECT_EQ(d->field("txtIminfoPath")->text(), work.filePath(QStringLiteral("m42.fits")));
        EXPECT_EQ(d->field("txtIminfoName")->text(), QStringLiteral("m42.fits"));
        EXPECT_EQ(d->field("txtIminfoWidth")->text(), QStringLiteral("120"));
        EXPECT_EQ(d->field("txtIminfoHeight")->text(), QStringLiteral("90"));
        EXPECT_EQ(d->field("txtHistoMin")->text(), QStringLiteral("0"));
        EXPECT_EQ(d->field("txtHistoMax")->text(), QStringLiteral("32767"));
        EXPECT_EQ(d->field("txtHistoCursor")->text(), QStringLiteral("X:"));
        // The sky of 1000 (noise 20, halved by the FITS road) fills one class of the 330:
        // most of the 10 800 pixels.
        const QString max = d->field("txtHistoMaxValue")->text();
        ASSERT_TRUE(max.startsWith(QStringLiteral("Max: "))) << max.toStdString();
        EXPECT_GT(max.mid(5).toInt(), 1000);
        EXPECT_TRUE(d->chart()->isVisible());
        EXPECT_FALSE(d->largeBox()->isVisible());
        EXPECT_EQ(d->size(), QSize(325, 297)); // 4875 x 4455 twips

        // A left click at the left edge of the plot: 0..6553.
        HistogramChartWidget *chart = d->chart();
        const QPoint leftEdge(18, 40); // 270 twips, 600 twips
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, leftEdge);
        EXPECT_EQ(d->view().low, 0);
        EXPECT_EQ(d->view().high, 6553);
        EXPECT_EQ(d->field("txtHistoMax")->text(), QStringLiteral("6553"));
        // The pointer reads the value under it; beside the plot it goes back to "X:".
        const auto move = [chart](QPoint p) {
            QMouseEvent e(QEvent::MouseMove, p, chart->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(chart, &e);
        };
        move(QPoint(143, 40)); // 2145 twips: the middle
        EXPECT_EQ(d->field("txtHistoCursor")->text(), QStringLiteral("X: %1").arg(RoundHalfEven(6553 * 0.5)));
        EXPECT_EQ(chart->cursor().shape(), Qt::CrossCursor);
        move(QPoint(5, 40));
        EXPECT_EQ(chart->cursor().shape(), Qt::SizeHorCursor);
        EXPECT_EQ(d->field("txtHistoCursor")->text(), QStringLiteral("X:"));
        // Right of the plot pans by two thirds.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(chart->width() - 3, 40));
        EXPECT_EQ(d->view().low, RoundHalfEven(2 * 6553 / 3.0));
        // A right click zooms out about the middle.
        QTest::mouseClick(chart, Qt::RightButton, Qt::NoModifier, QPoint(143, 40));
        // 5 x 6553 = 32765 < 32768: low = round(4369 + 3276.5 - 16382.5) limited to 0.
        EXPECT_EQ(d->view().low, 0);
        EXPECT_EQ(d->view().high, 32765);
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/imageinfo-histogram.png"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureInfo")), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(w->infoDialog()->isVisible());
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(Window, InformationOfAPictureIsTextOnlyAndTheLargeBoxIsRemembered)
{
    QImage bmp(64, 48, QImage::Format_RGB32);
    bmp.fill(Qt::darkBlue);
    ASSERT_TRUE(bmp.save(work.filePath(QStringLiteral("vue.bmp")), "BMP"));
    test::writeFile(work.filePath(QStringLiteral("vue.txt")), "Nébuleuse d'Orion\nposé 30 s");
    ASSERT_TRUE(model.LoadImageFile(BmpImage, work.filePath(QStringLiteral("vue.bmp")), QStringLiteral("M 42"), 0, -1,
                                    0, work.filePath(QStringLiteral("vue.txt")), 0, 0, 0));
    w->refresh(true);
    ASSERT_TRUE(w->button(QStringLiteral("cmdPictureInfo"))->isEnabled());
    // A picture goes under the chart like any image; the astrometry boxes are for FITS.
    EXPECT_TRUE(w->button(QStringLiteral("cmdImageBack"))->isEnabled());
    EXPECT_FALSE(w->astrometryBox("txtRaH")->isEnabled());
    whenShown("fmIminfo", [&](QDialog *dlg) {
        auto *d = static_cast<ImageInfoDialog *>(dlg);
        EXPECT_EQ(d->layoutShown(), 0);
        EXPECT_FALSE(d->chart()->isVisible());
        EXPECT_FALSE(d->chart()->isEnabled());
        EXPECT_TRUE(d->infoText()->toPlainText().contains(QStringLiteral("Nébuleuse d'Orion")));
        EXPECT_EQ(d->size(), QSize(325, 430)); // 4875 x 6455 twips
        QTest::mouseClick(d->largeBox(), Qt::LeftButton);
        EXPECT_EQ(params.get(core::IntKey::Image_info_large), 1);
        EXPECT_EQ(d->width(), 592); // 8875 twips
        EXPECT_EQ(d->okButton()->x(), 269); // 4040 twips
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/imageinfo-text.png"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureInfo")), Qt::LeftButton);
    // The next opening of a picture is wide at once.
    whenShown("fmIminfo", [&](QDialog *d) {
        EXPECT_EQ(d->width(), 592);
        EXPECT_TRUE(static_cast<ImageInfoDialog *>(d)->largeBox()->isChecked());
        d->hide();
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureInfo")), Qt::LeftButton);
}

TEST_F(Window, OptionsAreReadAtEachShowingAndStoredOnCloseOrEscape)
{
    params.set(core::IntKey::Picture_options_autozoom, 0);
    params.set(core::IntKey::Picture_options_smallimages, 1);
    whenShown("fmPictureOptions", [&](QDialog *dlg) {
        auto *d = static_cast<PictureOptionsDialog *>(dlg);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Options du traitement d'images"));
        EXPECT_FALSE(d->adjustZoom()->isChecked());
        EXPECT_FALSE(d->smallImages()->isEnabled());
        EXPECT_TRUE(d->smallImages()->isChecked());
        QTest::mouseClick(d->adjustZoom(), Qt::LeftButton);
        EXPECT_TRUE(d->smallImages()->isEnabled());
        QTest::mouseClick(d->smallImages(), Qt::LeftButton);
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            d->grab().save(dir + QStringLiteral("/pictureoptions.png"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureOptions")), Qt::LeftButton);
    EXPECT_EQ(params.get(core::IntKey::Picture_options_autozoom), 1);
    EXPECT_EQ(params.get(core::IntKey::Picture_options_smallimages), 0);
    whenShown("fmPictureOptions", [&](QDialog *dlg) {
        auto *d = static_cast<PictureOptionsDialog *>(dlg);
        EXPECT_TRUE(d->adjustZoom()->isChecked());
        EXPECT_FALSE(d->smallImages()->isChecked());
        QTest::mouseClick(d->adjustZoom(), Qt::LeftButton);
        QTest::mouseClick(d->closeButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureOptions")), Qt::LeftButton);
    EXPECT_EQ(params.get(core::IntKey::Picture_options_autozoom), 0);
}

TEST_F(Window, OpenDialogRules)
{
    params.set(core::IntKey::Picture_load_mem_type, 12);
    params.set(core::StrKey::Picture_dir_path, work.path());
    // A short name opens nothing; the filter and folder are stored anyway.
    answers = {{true, QStringLiteral("a.fi"), 5}};
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filterIndex, 9);
    EXPECT_EQ(requests[0].folder, work.path());
    EXPECT_EQ(requests[0].filter.split(QLatin1Char('|')).size(), 18);
    EXPECT_EQ(params.get(core::IntKey::Picture_load_mem_type), 5);
    EXPECT_EQ(model.state().CurrentImageType, NoImage);
    EXPECT_TRUE(sink.boxes().empty());
    // ".fts2" is refused by name.
    answers = {{true, work.filePath(QStringLiteral("m42.fts2")), 3}};
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Type de fichier inconnu : ")));
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("m42.fts2")));
    // A cancelled dialog changes nothing.
    params.set(core::IntKey::Picture_load_mem_type, 4);
    answers = {{false, QString(), 1}};
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
    EXPECT_EQ(params.get(core::IntKey::Picture_load_mem_type), 4);
    // ".fits" is FITS; the folder is not stored when it does not exist.
    params.set(core::StrKey::Picture_dir_path, work.filePath(QStringLiteral("gone")));
    openByButton();
    EXPECT_TRUE(requests.back().folder.isEmpty());
    EXPECT_EQ(params.get(core::StrKey::Picture_dir_path), work.path());
}

TEST_F(Window, SaveProposesThePicsNameAndStoresItsFilter)
{
    openByButton();
    answers = {{true, work.filePath(QStringLiteral("rendu.bmp")), 1}};
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureSave")), Qt::LeftButton);
    const FileDialogRequest &r = requests.back();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.proposedName, work.filePath(QStringLiteral("_Qorw_tmp")));
    EXPECT_EQ(params.get(core::IntKey::Picture_save_mem_type), 1);
    const QImage saved(work.filePath(QStringLiteral("rendu.bmp")));
    EXPECT_EQ(saved.size(), QSize(W, H));
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureSave")), Qt::LeftButton);
    EXPECT_EQ(requests.back().filterIndex, 1);
    EXPECT_EQ(params.get(core::IntKey::Picture_save_mem_type), 2);
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("saved.pic"))));
}

TEST_F(Window, SevenLevelButtonsLowerTheHighThresholdInTurn)
{
    openByButton();
    int previousHigh = 40000, firstHigh = 0;
    for (int i = 0; i < 7; ++i) {
        QPushButton *b = w->button(QStringLiteral("cmdAutoThreshDiscrete%1").arg(i));
        ASSERT_TRUE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), texts.text(2091 + i));
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(w->thresholds().highValue(), model.high());
        EXPECT_LE(model.high(), previousHigh) << i;
        EXPECT_LT(model.low(), model.high());
        EXPECT_TRUE(w->thresholds().low().slider->hasFocus() || !QApplication::focusWidget());
        previousHigh = model.high();
        if (i == 0)
            firstHigh = model.high();
    }
    EXPECT_LT(previousHigh, firstHigh);
    // With the boxes in negative order a level stays negative.
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureNegative")), Qt::LeftButton);
    QTest::mouseClick(w->button(QStringLiteral("cmdAutoThresholds")), Qt::LeftButton);
    EXPECT_GT(model.low(), model.high());
}

// A printer that refuses what it is told to refuse.
struct RefusingPrinter : output::PrintTarget {
    bool paper = true, colour = true;
    bool begun = false;
    bool setColourMode(bool) override { return colour; }
    bool setPaperSize(std::int16_t) override { return paper; }
    bool setOrientation(bool) override { return true; }
    int printQuality() const override { return 300; }
    bool setHighQuality() override { return true; }
    QSizeF pageTwips() const override { return {11000, 15000}; }
    chart::ChartSurface *beginDocument() override
    {
        begun = true;
        return nullptr;
    }
    bool endDocument() override { return false; }
    void abortDocument() override {}
};

TEST_F(Window, PrintPutsThePictureAtItsOwnSizeAfterThePageSetUp)
{
    openByButton();
    bool accept = false;
    int setups = 0;
    const QString pdf = work.filePath(QStringLiteral("page.pdf"));
    w->showPageSetup = [&] {
        ++setups;
        return accept;
    };
    w->openPrinter = [&]() -> std::unique_ptr<output::PrintTarget> {
        return std::make_unique<output::PdfTarget>(pdf, 150, 15.f, 15.f);
    };
    QTest::mouseClick(w->button(QStringLiteral("cmdPicturePrint")), Qt::LeftButton);
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(QFile::exists(pdf)); // left without accepting: nothing printed
    accept = true;
    params.set(core::IntKey::Paper_size, 9); // A4
    QTest::mouseClick(w->button(QStringLiteral("cmdPicturePrint")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(sink.boxes().empty());
    // The page, rendered back: the picture's W x H screen pixels at 96 per inch take
    // W x 150 / 96 dots at 150 dots per inch, from the top-left corner.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, work.filePath(QStringLiteral("page"))});
    if (render.waitForFinished(20000) && render.exitCode() == 0) {
        const QImage page(work.filePath(QStringLiteral("page.png")));
        ASSERT_FALSE(page.isNull());
        // Landscape A4 (Orientation_map_portrait 0).
        EXPECT_GT(page.width(), page.height());
        int right = 0, bottom = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 250) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_NEAR(right + 1, W * 150.0 / 96, 3.0);
        EXPECT_NEAR(bottom + 1, H * 150.0 / 96, 3.0);
    }

    // Refusals take their texts and send nothing.
    RefusingPrinter *last = nullptr;
    w->openPrinter = [&]() -> std::unique_ptr<output::PrintTarget> {
        auto p = std::make_unique<RefusingPrinter>();
        p->paper = false;
        last = p.get();
        return p;
    };
    QTest::mouseClick(w->button(QStringLiteral("cmdPicturePrint")), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("format de papier")));
    w->openPrinter = [&]() -> std::unique_ptr<output::PrintTarget> {
        auto p = std::make_unique<RefusingPrinter>();
        p->colour = false;
        return p;
    };
    QTest::mouseClick(w->button(QStringLiteral("cmdPicturePrint")), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_EQ(sink.boxes()[1].text, QStringLiteral("Problème lors de l'impression"));
}

TEST_F(Window, PreviousAndNextButtonsFollowTheList)
{
    ASSERT_TRUE(writeFits16(work.filePath(QStringLiteral("b.fits")), 60, 40, skyImage(60, 40, 3000, {})));
    model.userFiles.objectName = QStringLiteral("NGC 7000");
    model.userFiles.entries = {{work.filePath(QStringLiteral("m42.fits")), FitsImage, QString()},
                               {work.filePath(QStringLiteral("b.fits")), FitsImage, QString()}};
    model.userFiles.index = 1;
    ASSERT_TRUE(model.LoadImageFile(FitsImage, work.filePath(QStringLiteral("m42.fits")), QStringLiteral("NGC 7000"), 0,
                                    -1, -1, QString(), 0, 0, 0));
    w->refresh(true);
    EXPECT_FALSE(w->button(QStringLiteral("cmdPicturePrevious"))->isEnabled());
    ASSERT_TRUE(w->button(QStringLiteral("cmdPictureNext"))->isEnabled());
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureNext")), Qt::LeftButton);
    EXPECT_EQ(model.image().Width, 60);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("NGC 7000  [%1%]").arg(std::lround(w->view()->zoom() * 100)));
    EXPECT_TRUE(w->button(QStringLiteral("cmdPicturePrevious"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("cmdPictureNext"))->isEnabled());
    QTest::mouseClick(w->button(QStringLiteral("cmdPicturePrevious")), Qt::LeftButton);
    EXPECT_EQ(model.image().Width, W);
    // A file opened by the user leaves the list: both disabled.
    openByButton();
    EXPECT_FALSE(w->button(QStringLiteral("cmdPicturePrevious"))->isEnabled());
    EXPECT_FALSE(w->button(QStringLiteral("cmdPictureNext"))->isEnabled());
    shot(QStringLiteral("picturewindow-buttons.png"));
}

} // namespace

namespace {

// A load that fails (a file cut short) leaves the shown image in the window, and everything
// that works on "the image shown" works on it: the information names it, and the astrometry
// keywords go into its file, never into the file that could not be read.
TEST_F(Window, AFailedLoadLeavesTheShownImageToInformationAndAstrometry)
{
    QLocale::setDefault(QLocale(QLocale::C));
    openByButton();
    const QString shown = work.filePath(QStringLiteral("m42.fits"));
    const QString cut = work.filePath(QStringLiteral("cut.fits"));
    ASSERT_TRUE(writeFits16(cut, W, H, skyImage(W, H, 1000, {{30, 30, 2.0, 30000}})));
    ASSERT_TRUE(QFile::resize(cut, 2880 + 1000));
    const QByteArray cutBytes = test::readFile(cut);
    answers.push_back({true, cut, 3});
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(model.state().LastLoadPath, shown);
    EXPECT_EQ(model.state().DisplayedPath, shown);

    bool seen = false;
    whenShown("fmIminfo", [&](QDialog *dlg) {
        auto *d = static_cast<ImageInfoDialog *>(dlg);
        seen = true;
        EXPECT_EQ(d->field("txtIminfoPath")->text(), shown);
        EXPECT_EQ(d->field("txtIminfoName")->text(), QStringLiteral("m42.fits"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureInfo")), Qt::LeftButton);
    EXPECT_TRUE(seen);

    // The solution's keywords go into the shown image's file.
    for (const auto &[name, text] : {std::pair{"txtXscale", "1.5"}, std::pair{"txtYscale", "1.5"},
                                      std::pair{"txtRaH", "5"}, std::pair{"txtRaM", "35"}, std::pair{"txtRaS", "16"},
                                      std::pair{"txtDeD", "-5"}, std::pair{"txtDeM", "23"}, std::pair{"txtDeS", "28"}})
        w->astrometryBox(name)->setText(QLatin1String(text));
    QTest::mouseClick(w->button(QStringLiteral("cmdPinPointSave")), Qt::LeftButton);
    EXPECT_EQ(test::readFile(cut), cutBytes);
    EXPECT_TRUE(test::readFile(shown).contains("QORCTRRA")) << "keywords not in the shown image's file";
}

// A solved image, then "Charger..." on files that cannot be shown (damaged, cut short,
// missing, of a PIC variant not supported): the solved stars stay drawn, "Exporter" stays
// enabled and writes them, and "Fond de carte" lays the shown image with its 16-bit source.
TEST_F(Window, AFailedLoadKeepsTheSolvedStarsTheirExportAndTheBackgroundsSource)
{
    QLocale::setDefault(QLocale(QLocale::C));
    test::writeFile(work.filePath(QStringLiteral("damaged.fits")),
                    QByteArray("SIMPLE  =                    T").leftJustified(2880, ' '));
    test::writeFile(work.filePath(QStringLiteral("cut.fits")),
                    test::readFile(work.filePath(QStringLiteral("m42.fits"))).left(2880 + 100));
    test::writeFile(work.filePath(QStringLiteral("bad.pic")), "QORPIC");
    for (const char *name : {"damaged.fits", "cut.fits", "absent.fits", "bad.pic"}) {
        SCOPED_TRACE(name);
        openByButton();
        SolvedStar a, b;
        a.X = 40, a.Y = 60, a.CatalogueStar = -1, a.Name = QStringLiteral("HIP 26311"), a.RA = 5.6, a.Dec = -1.2;
        b.X = 90, b.Y = 20, b.RA = 5.61, b.Dec = -1.25, b.Magnitude = 9.5f;
        model.solvedStars() = {a, b};
        w->pinPoint()->exportEnabled(true); // as the solve leaves it
        w->updateSolvedStarMarks();
        ASSERT_EQ(w->view()->marks().size(), 2u);
        sink.clear();

        answers.push_back({true, work.filePath(QLatin1String(name)), 3});
        QTest::mouseClick(w->button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(w->view()->marks().size(), 2u);
        ASSERT_TRUE(w->button(QStringLiteral("cmdAstrometryExport"))->isEnabled());
        const QString list = work.filePath(QStringLiteral("stars.txt"));
        QFile::remove(list);
        answers.push_back({true, list, 1});
        QTest::mouseClick(w->button(QStringLiteral("cmdAstrometryExport")), Qt::LeftButton);
        const QByteArray written = test::readFile(list);
        // The date, six heading lines, the column heads, the rule and one line a star.
        EXPECT_EQ(written.count("\r\n"), 11) << written.toStdString();
        EXPECT_TRUE(written.contains("HIP 26311")) << written.toStdString();

        int laid = 0;
        w->imageBackRequested = [&] {
            ++laid;
            voz::PixelImageInfo info;
            info.FileName = QFile::encodeName(model.state().PicFilePath).toStdString();
            EXPECT_EQ(voz::GetPicImageInfo(info), 0) << "the 16-bit source of the shown image";
            EXPECT_EQ(info.Width, W);
            EXPECT_EQ(QImage(params.get(core::StrKey::Image_path)).size(), QSize(W, H));
        };
        QTest::mouseClick(w->button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
        EXPECT_EQ(laid, 1);
        w->imageBackRequested = nullptr;
    }
}

TEST_F(Window, AstrometryBoxesCentreTheChartOnlyWithAValidEntry)
{
    QLocale::setDefault(QLocale(QLocale::C));
    params.set(core::DblKey::FITS_center_ra, 5.5);
    params.set(core::DblKey::FITS_center_de, -0.5);
    params.set(core::DblKey::FITS_scale_x, 1.5);
    params.set(core::DblKey::FITS_scale_y, 1.5);
    openByButton();
    EXPECT_EQ(w->astrometryBox("txtRaH")->text(), QStringLiteral("5"));
    EXPECT_EQ(w->astrometryBox("txtRaM")->text(), QStringLiteral("30"));
    EXPECT_EQ(w->astrometryBox("txtDeD")->text(), QStringLiteral("-0"));
    EXPECT_EQ(w->astrometryBox("txtDeM")->text(), QStringLiteral("30"));
    EXPECT_TRUE(w->astrometryBox("txtRaH")->isEnabled());

    bool mainShown = false;
    std::vector<std::pair<double, double>> centres;
    w->mainWindowVisible = [&] { return mainShown; };
    w->centreChart = [&](double ra, double de) { centres.emplace_back(ra, de); };
    QPushButton *centre = w->button(QStringLiteral("cmdCenterMap"));
    // Alone: nothing, not even the entry check.
    w->astrometryBox("txtDeD")->clear();
    QTest::mouseClick(centre, Qt::LeftButton);
    EXPECT_TRUE(centres.empty());
    EXPECT_TRUE(sink.boxes().empty());
    mainShown = true;
    QTest::mouseClick(centre, Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, QStringLiteral("Spécification DE incorrecte"));
    // 90° 30' is past the pole.
    QTest::keyClicks(w->astrometryBox("txtDeD"), QStringLiteral("90"));
    QTest::mouseClick(centre, Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 2u);
    EXPECT_TRUE(centres.empty());
    w->astrometryBox("txtDeD")->clear();
    QTest::keyClicks(w->astrometryBox("txtDeD"), QStringLiteral("-0"));
    QTest::mouseClick(centre, Qt::LeftButton);
    ASSERT_EQ(centres.size(), 1u);
    EXPECT_NEAR(centres[0].first, 5.5 * M_PI / 12, 1e-12);
    EXPECT_NEAR(centres[0].second, -0.5 * M_PI / 180, 1e-12);

    // The background hand-over is asked of the chart side.
    int handed = 0;
    w->imageBackRequested = [&] { ++handed; };
    ASSERT_TRUE(w->button(QStringLiteral("cmdImageBack"))->isEnabled());
    QTest::mouseClick(w->button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
    EXPECT_EQ(handed, 1);
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("_Qorw_tmp.bmp")))); // written before the hand-over
}

} // namespace

namespace {

// Notes, at each paint of a widget, whether a file exists.
struct PaintSpy : QObject {
    QString path;
    std::vector<bool> existedAtPaint;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            existedAtPaint.push_back(QFile::exists(path));
        return false;
    }
};

} // namespace

// The frame comes first: the work files of a FITS load (the converted PIC and the rendered
// BMP) are written once the view has painted the new picture, and a reader that asks
// before that (the chart background) gets them written, with the rendering of the moment.
TEST_F(Window, WorkFilesFollowTheFrameAndPrecedeAnyReader)
{
    const QString bmp = work.filePath(QStringLiteral("_Qorw_tmp.bmp"));
    const QString pic = work.filePath(QStringLiteral("_Qorw_tmp.pic"));
    PaintSpy spy;
    spy.path = bmp;
    w->view()->viewport()->installEventFilter(&spy);

    openByButton();
    EXPECT_FALSE(QFile::exists(bmp));
    EXPECT_FALSE(QFile::exists(pic));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bmp) && QFile::exists(pic), 3000);
    ASSERT_FALSE(spy.existedAtPaint.empty());
    EXPECT_FALSE(spy.existedAtPaint.front()) << "the files were written before the frame was painted";
    EXPECT_EQ(QImage(bmp).size(), QSize(W, H));

    // A threshold change, then at once the hand-over to the chart, which reads the BMP.
    QByteArray seen;
    w->imageBackRequested = [&] { seen = test::readFile(bmp); };
    QLineEdit *highBox = w->thresholds().high().box;
    highBox->setFocus();
    highBox->selectAll();
    QTest::keyClicks(highBox, QStringLiteral("4000"));
    QTest::keyClick(highBox, Qt::Key_Return);
    ASSERT_EQ(model.high(), 4000);
    QTest::mouseClick(w->button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
    ASSERT_FALSE(seen.isEmpty());
    QImage read;
    ASSERT_TRUE(read.loadFromData(seen, "BMP"));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), w->view()->picture().convertToFormat(QImage::Format_RGB32));
}

// A picture shown below zoom 1 is reduced by interpolating its palette indexes: on the grey
// palette that is the painter's own bilinear scaling (within two levels, the rounding of its
// 8-bit weights, and less than a level on average) for zooms, scroll
// offsets and odd sizes, and the edges never read outside the picture.
TEST(ReducedPicture, MatchesThePaintersBilinearScaling)
{
    struct Case {
        int w, h;
        double zoom;
        int scrollX, scrollY, width, height;
    } cases[] = {{4096 / 8, 3000 / 8, 0.18, 0, 0, 92, 67},
                 {301, 199, 0.5, 17, 9, 120, 80},
                 {97, 61, 0.73, 0, 0, 70, 44},
                 {1, 9, 0.6, 0, 0, 1, 5},
                 {257, 3, 0.25, 3, 0, 60, 1}};
    QList<QRgb> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = qRgb(i, i, i);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom);
        QImage picture(c.w, c.h, QImage::Format_Indexed8);
        picture.setColorTable(grey);
        std::uint32_t seed = 7;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Steep ramps (10 levels a pixel) that a misplaced sample would show.
                const int tx = std::abs((x * 10) % 200 - 100), ty = std::abs((y * 10) % 100 - 50);
                picture.scanLine(y)[x] = uchar(tx + ty + int(seed >> 30));
            }
        QImage reduced;
        std::vector<std::uint32_t> columns;
        ScaleIndexedBilinear(picture, c.zoom, c.scrollX, c.scrollY, c.width, c.height, reduced, columns);
        ASSERT_EQ(reduced.size(), QSize(c.width, c.height));

        QImage painted(c.width, c.height, QImage::Format_RGB32);
        painted.fill(Qt::black);
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            const QRectF target(0, 0, c.width, c.height);
            p.drawImage(target, picture,
                        QRectF(c.scrollX / c.zoom, c.scrollY / c.zoom, c.width / c.zoom, c.height / c.zoom));
        }
        int worst = 0;
        double sum = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int d = qGray(reduced.pixel(x, y)) - qGray(painted.pixel(x, y));
                worst = std::max(worst, std::abs(d));
                sum += d;
            }
        EXPECT_LE(worst, 2);
        // Both drop their fractions: less than a level apart on average.
        EXPECT_LE(std::abs(sum / (c.width * c.height)), 0.75);
    }
}
