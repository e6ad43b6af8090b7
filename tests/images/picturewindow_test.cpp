// The picture window driven offscreen with real events: open a FITS through the Open button,
// zoom with F3/F4/A/G and the wheel, read a pixel under the pointer, drag a rectangle round a
// star, edit the thresholds, negative and palettes, save a PIC.
#include "images/windows/picturewindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "imagefixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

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
    static constexpr int W = 120, H = 90;

    void SetUp() override
    {
        ASSERT_TRUE(writeFits16(work.filePath(QStringLiteral("m42.fits")), W, H,
                                skyImage(W, H, 1000, {{40, 60, 2.0, 30000}, {90, 20, 3.0, 20000}})));
        w = std::make_unique<PictureWindow>(model, texts);
        w->askOpenPath = [this] { return work.filePath(QStringLiteral("m42.fits")); };
        w->askSavePath = [this] { return work.filePath(QStringLiteral("saved.pic")); };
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
    EXPECT_FALSE(w->lowBox()->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_F3);
    EXPECT_EQ(w->view()->zoom(), 1.0);
}

TEST_F(Window, OpenFitsFitsItAndEnablesTheControls)
{
    openByButton();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("m42.fits"));
    EXPECT_TRUE(w->lowBox()->isEnabled());
    EXPECT_EQ(w->lowBox()->value(), model.low());
    EXPECT_EQ(w->highSlider()->value(), model.high());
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
    // Zoomed beyond the view: bars appear; the wheel scrolls, Ctrl+wheel zooms.
    QScrollBar *v = w->view()->verticalScrollBar();
    EXPECT_GT(v->maximum(), 0);
    const int before = v->value();
    const QPoint centre = w->view()->viewport()->rect().center();
    QWheelEvent down(centre, w->view()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->view()->viewport(), &down);
    EXPECT_GT(v->value(), before);
    const double z = w->view()->zoom();
    QWheelEvent out(centre, w->view()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->view()->viewport(), &out);
    EXPECT_NEAR(w->view()->zoom(), z / 1.2, 1e-9);
    QTest::keyClick(w.get(), Qt::Key_A);
    EXPECT_EQ(v->maximum(), 0);
}

TEST_F(Window, PointerReadsThePixelAndADragMeasuresTheStar)
{
    openByButton();
    QWidget *vp = w->view()->viewport();
    // Star 1 at 0-based (40, 60): 1-based (41, 61).
    QTest::mouseMove(vp, at(41, 61));
    EXPECT_EQ(w->valueLabel()->text(), QString::number(model.image().at(40, 60)));
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(31, 51));
    QTest::mouseMove(vp, at(51, 71));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(51, 71));
    const QString profile = w->profileLabel()->text();
    // FWHM 2.355 * 2 = 4,71 pixels in French notation, centre 41,00 ; 61,00.
    EXPECT_TRUE(profile.contains(QStringLiteral("4,7"))) << profile.toStdString();
    EXPECT_TRUE(profile.contains(QStringLiteral("41,0"))) << profile.toStdString();
    EXPECT_TRUE(profile.contains(QStringLiteral("61,0"))) << profile.toStdString();
    shot(QStringLiteral("picturewindow-star.png"));
}

TEST_F(Window, ThresholdsNegativePalettesAndSave)
{
    openByButton();
    const QImage first = w->view()->picture();
    // Typing a threshold renders again without the boxes echoing into each other.
    w->highBox()->setFocus();
    w->highBox()->selectAll();
    QTest::keyClicks(w->highBox(), QStringLiteral("5000"));
    QTest::keyClick(w->highBox(), Qt::Key_Return);
    EXPECT_EQ(model.high(), 5000);
    EXPECT_EQ(w->highSlider()->value(), 5000);
    EXPECT_NE(w->view()->picture(), first);

    const int low = model.low(), high = model.high();
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureNegative")), Qt::LeftButton);
    EXPECT_EQ(model.low(), high);
    EXPECT_EQ(model.high(), low);
    EXPECT_EQ(w->lowBox()->value(), high);
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureColor")), Qt::LeftButton);
    EXPECT_EQ(model.state().PaletteCode, 3);
    const QImage colour = w->view()->picture();
    EXPECT_NE(colour.color(128), qRgb(128, 128, 128));
    QTest::mouseClick(w->button(QStringLiteral("cmdPictureReset")), Qt::LeftButton);
    EXPECT_EQ(model.low(), model.state().LowThreshold);
    EXPECT_EQ(w->highBox()->value(), model.state().HighThreshold);

    QTest::mouseClick(w->button(QStringLiteral("cmdPictureSave")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(work.filePath(QStringLiteral("saved.pic"))));
    PictureModel reread(messages, params, PictureEnvironment{work.path(), work.path(), 0, 20000});
    ASSERT_TRUE(reread.OpenFile(work.filePath(QStringLiteral("saved.pic"))));
    EXPECT_EQ(reread.image().Pixels, model.image().Pixels);
    EXPECT_EQ(reread.low(), model.low());
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace
