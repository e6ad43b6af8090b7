// The camera tab in the running program, driven with real clicks: the picture window opened
// from its menu entry, a camera connected, one exposure shown, then King's procedure through
// the acquisition window's buttons and drags round the star on the picture, to the sub-frame
// loop and its Stop. The camera is a fake that writes a 16-bit FITS star field per exposure.
#include "observing/wiring/observingservice.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/cameratab.h"
#include "app/focusseries.h"
#include "images/windows/picturewindow.h"
#include "observing/windows/acquisitionwindows.h"
#include "support/runningprogram.h"
#include "support/screenconfig.h"
#include "starcamera.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>

namespace {

using namespace qor;

// A 1600 x 1000 screen, as the desktop of the window census.
const bool kScreenChosen = qor::test::ChooseTestScreen();

class CameraWiring : public test::RunningProgram {
public:
    images::PictureWindow *pw = nullptr;
    images::CameraTab *tab = nullptr;
    observing::AcquisitionLogWindow *info = nullptr;
    test::StarCamera *camera = nullptr;

    template <class T = QWidget> T *control(const char *name) const
    {
        return qobject_cast<T *>(tab->control(QLatin1String(name)));
    }
    void click(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    QPushButton *infoButton(const char *name) const { return info->findChild<QPushButton *>(QLatin1String(name)); }
    bool logShows(int text) const { return info->logBox()->toPlainText().contains(app->texts().text(text)); }
    // Drags a square of 21 pixels round the 0-based image pixel (x, y), row 0 at the bottom.
    void dragRound(double x, double y)
    {
        images::PictureView *v = pw->view();
        const int iw = v->picture().width(), ih = v->picture().height();
        const double z = v->zoom();
        const int zw = int(std::lround(iw * z)), zh = int(std::lround(ih * z));
        const int ox = zw < v->viewport()->width() ? (v->viewport()->width() - zw) / 2 : 0;
        const int oy = zh < v->viewport()->height() ? (v->viewport()->height() - zh) / 2 : 0;
        auto at = [&](double px, double py) {
            return QPoint(int(ox + (px + 0.5) * z - v->horizontalScrollBar()->value()),
                          int(oy + (ih - py - 0.5) * z - v->verticalScrollBar()->value()));
        };
        QWidget *vp = v->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, at(x - 10, y - 10));
        QTest::mouseMove(vp, at(x + 10, y + 10));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, at(x + 10, y + 10));
    }
    void shot(QWidget *widget, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            widget->grab().save(dir + QLatin1Char('/') + name);
    }
};

TEST_F(CameraWiring, AcquireAndKingToTheSubFrameLoopWithRealClicks)
{
    int deepest = 0;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout,
                     [&deepest] { deepest = std::max(deepest, QThread::currentThread()->loopLevel()); });
    probe.start(5);

    action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
    app::ProgramServices &services = *app->services();
    pw = &services.picture().window();
    ASSERT_TRUE(test::waitFor([&] { return pw->isVisible(); }));
    pw->resize(1000, 760);
    // Where Picture_left and Picture_top of a first run put it: the screen's corner.
    pw->move(0, 0);
    tab = pw->cameraTab();
    ASSERT_NE(tab, nullptr);
    info = &services.observing().acquisitionWindow();
    tab->makeCamera = [this] {
        auto c = std::make_unique<test::StarCamera>();
        camera = c.get();
        return c;
    };
    auto *tabs = pw->findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);

    click(control<QPushButton>("cmdAcqConnect"));
    ASSERT_TRUE(test::waitFor([&] { return tab->cameraConnected(); }));
    EXPECT_EQ(control<QComboBox>("cmbFilterList")->count(), 4);
    EXPECT_EQ(control<QPushButton>("cmdAcqTemp")->text(), QStringLiteral("-10.0°C  42%"));

    QLineEdit *seconds = control<QLineEdit>("txtAcqSeconds");
    seconds->selectAll();
    QTest::keyClicks(seconds, QLocale().toString(0.2));
    click(control<QPushButton>("cmdAcqAcquire"));
    // The click has returned while the camera exposes.
    EXPECT_TRUE(tab->busy()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    ASSERT_TRUE(test::waitFor([&] { return logShows(6307); }));
    EXPECT_EQ(pw->model().image().Width, test::StarCamera::W);
    EXPECT_TRUE(info->isVisible());
    // The log, without a place of its own, opens on the screen where it hides none of the
    // acquisition buttons.
    const QRect screen = info->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(info->frameGeometry()))
        << "log at " << info->frameGeometry().x() << "," << info->frameGeometry().y() << " "
        << info->frameGeometry().width() << "x" << info->frameGeometry().height() << " on " << screen.width() << "x"
        << screen.height() << ", picture window " << pw->frameGeometry().x() << "," << pw->frameGeometry().y() << " "
        << pw->frameGeometry().width() << "x" << pw->frameGeometry().height();
    for (const char *name : {"cmdAcqAcquire", "cmdAcqContinuous", "cmdAcqStop"}) {
        QPushButton *b = control<QPushButton>(name);
        EXPECT_FALSE(info->frameGeometry().intersects(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << name;
    }
    shot(info, QStringLiteral("camera-acquisition-log.png"));
    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        // The screen as a person sees it: the picture window, the log above it.
        QImage whole(screen.size(), QImage::Format_RGB32);
        whole.fill(Qt::darkGray);
        QPainter painter(&whole);
        painter.drawPixmap(pw->geometry().topLeft() - screen.topLeft(), pw->grab());
        painter.drawPixmap(info->geometry().topLeft() - screen.topLeft(), info->grab());
        painter.end();
        whole.save(dir + QStringLiteral("/camera-log-placement.png"));
    }

    // King with a lapse of 3 s: the star moves by 10 pixels between the two images.
    QLineEdit *lapse = control<QLineEdit>("txtAcqKingLapse");
    lapse->selectAll();
    QTest::keyClicks(lapse, QStringLiteral("3"));
    click(control<QPushButton>("cmdAcqKing"));
    EXPECT_FALSE(control<QPushButton>("cmdAcqKing")->isEnabled());
    ASSERT_TRUE(test::waitFor([&] { return logShows(6309); }));
    EXPECT_EQ(infoButton("cmdAction1")->text(), app->texts().text(6310));
    dragRound(60, 45);
    ASSERT_TRUE(pw->star().selected);
    camera->starX = 70;
    click(infoButton("cmdAction1")); // Continuer
    ASSERT_EQ(tab->kingStep(), images::CameraTab::KingStep::Lapse);
    ASSERT_TRUE(test::waitFor([&] { return logShows(6322); }, 10000));
    dragRound(70, 45);
    click(infoButton("cmdAction1"));
    ASSERT_TRUE(test::waitFor([&] { return logShows(6332); }));
    click(infoButton("cmdAction1"));
    ASSERT_TRUE(test::waitFor([&] { return camera->exposures >= 6; }, 10000));
    EXPECT_EQ(tab->kingStep(), images::CameraTab::KingStep::SubFrames);
    EXPECT_EQ(infoButton("cmdAction2")->text(), app->texts().text(6327));
    EXPECT_LT(pw->model().image().Width, test::StarCamera::W);
    shot(pw, QStringLiteral("camera-king-subframes.png"));
    shot(info, QStringLiteral("camera-king-log.png"));
    click(infoButton("cmdAction2")); // Arrêter
    ASSERT_TRUE(test::waitFor([&] { return logShows(6314); }));
    EXPECT_FALSE(tab->busy());
    EXPECT_TRUE(control<QPushButton>("cmdAcqKing")->isEnabled());
    EXPECT_EQ(infoButton("cmdAction1")->text(), app->texts().text(6302));
    EXPECT_EQ(pw->view()->overlay().marks.size(), 3u);

    // A continuous run stopped by the tab's Stop button.
    click(control<QPushButton>("cmdAcqContinuous"));
    const int before = camera->exposures;
    ASSERT_TRUE(test::waitFor([&] { return camera->exposures >= before + 2; }));
    click(control<QPushButton>("cmdAcqStop"));
    ASSERT_TRUE(test::waitFor([&] { return !tab->busy(); }));
    EXPECT_TRUE(control<QPushButton>("cmdAcqAcquire")->isEnabled());
    EXPECT_EQ(deepest, 0);
}

// The log opened by the camera tab's Log button, with no place of its own, covers no button,
// box or bar of any window of the program, and no window at all when the screen has room:
// the picture window where a first start puts it on a 1600 x 1000 screen (1200 x 750 at 322,
// 140: the log used to open over its Fermer, Voir, Auto, 1-7 and Fond de carte), and the
// picture window in a corner with room beside it.
class LogPlacement : public CameraWiring {
public:
    QTemporaryDir focusFolder;
    // `alone`: the main window hidden, as when the program starts on an image.
    void openLogBeside(const QRect &picture, bool alone, bool roomBeside, const QString &shotName,
                       bool withFocusTool = false)
    {
        action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
        if (alone)
            app->mainWindow()->hide();
        app::ProgramServices &services = *app->services();
        pw = &services.picture().window();
        ASSERT_TRUE(test::waitFor([&] { return pw->isVisible(); }));
        tab = pw->cameraTab();
        ASSERT_NE(tab, nullptr);
        info = &services.observing().acquisitionWindow();
        auto *tabs = pw->findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures"));
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
        pw->resize(picture.size());
        pw->move(picture.topLeft());
        QCoreApplication::processEvents();
        if (withFocusTool) {
            // A focus series on a star image, its tool where a first start puts it.
            ASSERT_NE(test::StartFocusSeries(services, focusFolder.path()), nullptr);
        }
        ASSERT_FALSE(info->isVisible());
        click(control<QPushButton>("cmdShowLog"));
        ASSERT_TRUE(info->isVisible());
        const QRect log = info->frameGeometry();
        const QRect screen = info->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(log));
        std::vector<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != info && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                shown.push_back(w);
        for (QWidget *w : shown) {
            if (roomBeside) {
                EXPECT_FALSE(log.intersects(w->frameGeometry())) << "over " << w->objectName().toStdString();
            }
            for (QWidget *c : w->findChildren<QWidget *>()) {
                // The read-outs and small pictures too: the picture window's X, Y and value,
                // the focus tool's thumbnails and figures.
                const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                                     qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSlider *>(c) ||
                                     qobject_cast<QAbstractSpinBox *>(c) || qobject_cast<QTabBar *>(c) ||
                                     qobject_cast<QLabel *>(c);
                if (!control || !c->isVisible() || c->window() != w)
                    continue;
                const QRect at(c->mapToGlobal(QPoint(0, 0)), c->size());
                EXPECT_FALSE(log.intersects(at))
                    << "log at " << log.x() << "," << log.y() << " " << log.width() << "x" << log.height() << " over "
                    << c->metaObject()->className() << " " << c->objectName().toStdString() << " \""
                    << c->property("text").toString().toStdString() << "\" of " << w->objectName().toStdString()
                    << " at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
            }
        }
        if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            // The screen as a person sees it: the program's windows, the log above them.
            QImage whole(screen.size(), QImage::Format_RGB32);
            whole.fill(Qt::darkGray);
            QPainter painter(&whole);
            for (QWidget *w : shown)
                painter.drawPixmap(w->geometry().topLeft() - screen.topLeft(), w->grab());
            painter.drawPixmap(info->geometry().topLeft() - screen.topLeft(), info->grab());
            painter.end();
            whole.save(dir + QLatin1Char('/') + shotName);
            // On a desktop, the screen itself, with the window manager's frames.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                QTest::qWait(500);
                info->screen()->grabWindow(0).save(dir + QStringLiteral("/desktop-") + shotName);
            }
        }
    }
};

TEST_F(LogPlacement, WhereAFirstStartPutsThePictureWindow)
{
    openLogBeside({322, 140, 1200, 750}, false, false, QStringLiteral("log-placement-first-start.png"));
}

TEST_F(LogPlacement, WhereAFirstStartPutsThePictureWindowAlone)
{
    openLogBeside({322, 140, 1200, 750}, true, false, QStringLiteral("log-placement-first-start-alone.png"));
}

TEST_F(LogPlacement, ThePictureWindowAloneInACornerWithRoomBesideIt)
{
    openLogBeside({0, 0, 1000, 600}, true, true, QStringLiteral("log-placement-corner.png"));
}

// The log opened during a focus series hides neither the picture window's X and Y read-out
// nor the focus tool's thumbnails, which it used to open over.
TEST_F(LogPlacement, BesideThePictureWindowAndTheFocusTool)
{
    openLogBeside({322, 140, 1200, 750}, false, false, QStringLiteral("log-placement-focus.png"), true);
}

} // namespace
