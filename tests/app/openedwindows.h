#pragma once
// Windows opened from another window of the running program, as a user opens them with a
// click or a key in that window: the background-image manager's "Position...", F11 (the picture
// window) and F8 (the survey window), the drift window's "Afficher FFT...", a planet's row
// double-clicked in "Visibilité des planètes", the planner's "Visibilité" then its logbook
// button, and a window of the main window's keys beside the open planner. Each returns the
// window worked in and the window it opened, or nulls when one did not show.
#include "support/runningprogram.h"

#include "app/services.h"
#include "backimages/wiring/backimagesservice.h"
#include "planning/visibility/windows/graphpicture.h"
#include "planning/visibility/windows/planetvisibilitywindow.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <climits>
#include <cmath>
#include <functional>
#include <utility>

namespace qor::test {

struct Opened {
    QWidget *from = nullptr;
    QWidget *window = nullptr;
    QRect fromBefore; // the frame of the window clicked in, before the click
};

// How a test reads a window's frame (screen pixels).
using FrameReader = std::function<QRect(QWidget *)>;
inline QRect QtFrame(QWidget *w) { return w->frameGeometry(); }

inline QWidget *shownWindow(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name) && top->isVisible())
            return top;
    return nullptr;
}

inline QWidget *waitForWindow(const char *name)
{
    QWidget *found = nullptr;
    waitFor([&] { return (found = shownWindow(name)) != nullptr; });
    // A window shown but never exposed is none the user sees: the test stops there.
    if (found && !QTest::qWaitForWindowExposed(found)) {
        ADD_FAILURE() << name << " is shown but never exposed";
        return nullptr;
    }
    return found;
}

// The window clicked in is the active one, as a user's click makes it.
inline void activate(QWidget *window)
{
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 5000))
        << window->objectName().toStdString() << " never became the active window";
}

// F12, an image of the list selected, "Position...".
// The background-image manager (F12) over a list of one image, active; its list, or none.
inline QListWidget *OpenManagerWithAnImage(RunningProgram &t, Opened &o, const FrameReader &frameOf)
{
    const QString png = t.dir.filePath(QStringLiteral("m42.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(90, 40, 40));
    image.save(png);
    t.app->services()->backImages().AddFromPicture(QStringLiteral("M 42"), png, QString(), 2.0f, 1.5f);
    QTest::keyClick(t.w, Qt::Key_F12);
    o.from = waitForWindow("fmBackImages");
    if (!o.from)
        return nullptr;
    activate(o.from);
    o.fromBefore = frameOf(o.from);
    auto *list = o.from->findChild<QListWidget *>();
    return list && list->count() > 0 ? list : nullptr;
}

inline Opened OpenAdjustmentFromManager(RunningProgram &t, const FrameReader &frameOf = QtFrame)
{
    Opened o;
    QListWidget *list = OpenManagerWithAnImage(t, o, frameOf);
    if (!o.from)
        return o;
    if (!list)
        return {};
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseClick(o.from->findChild<QPushButton *>(QStringLiteral("cmdPosition")), Qt::LeftButton);
    o.window = waitForWindow("fmBkimgAdj");
    return o;
}

// A PHD log of `count` frames two seconds apart.
inline QByteArray GuidingLog(int count)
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

// The drift window on a log of `frames` frames (21 minutes unless told) from the Telescope
// menu, then "Afficher FFT...".
inline Opened OpenSpectrumFromDrift(RunningProgram &t, const FrameReader &frameOf = QtFrame, int frames = 631)
{
    const QString log = t.dir.filePath(QStringLiteral("guide.txt"));
    writeFile(log, GuidingLog(frames));
    t.app->params().set(core::StrKey::Tracking_test_file, log);
    t.action(QStringLiteral("TrackingDriftAnalysisMenuItem"))->trigger();
    Opened o;
    o.from = waitForWindow("fmTrackingTest");
    if (!o.from)
        return o;
    // The log read (it is read once the window shows).
    waitFor([&] {
        QWidget *last = o.from->findChild<QWidget *>(QStringLiteral("txtLbl(14)"));
        return last && !last->property("text").toString().isEmpty();
    });
    activate(o.from);
    o.fromBefore = frameOf(o.from);
    QTest::mouseClick(o.from->findChild<QPushButton *>(QStringLiteral("cmdFFT")), Qt::LeftButton);
    o.window = waitForWindow("fmTrackingTestFFT");
    return o;
}

// "Visibilité des planètes" from its menu entry, then the first planet's row drawn
// double-clicked.
inline Opened OpenVisibilityFromPlanets(RunningProgram &t, const FrameReader &frameOf = QtFrame)
{
    t.action(QStringLiteral("PvisibilityMenuItem"))->trigger();
    Opened o;
    o.from = waitForWindow("fmPlanetVisibility");
    auto *planets = qobject_cast<planning::PlanetVisibilityWindow *>(o.from);
    if (!planets)
        return {};
    activate(o.from);
    o.fromBefore = frameOf(o.from);
    const planning::PlanetChartResult &r = planets->lastResult();
    int body = 1;
    while (body < 10 && !(r.rowTop[std::size_t(body)] < r.rowBottom[std::size_t(body)]))
        ++body;
    if (body == 10)
        return {};
    // The rows in twips of the picture (15 to the pixel).
    const QPoint row(5, int((r.rowTop[std::size_t(body)] + r.rowBottom[std::size_t(body)]) / 2 / 15));
    QTest::mouseDClick(planets->picture(), Qt::LeftButton, Qt::NoModifier, row);
    o.window = waitForWindow("fmVisibility");
    return o;
}

// The background-image manager (F12), an image of its list selected, and `key` typed in its list:
// F11 opens the picture window, F8 the survey window.
// `busyMs`: the program busy that long once the key is typed (its events wait).
inline Opened OpenFromManagerByKey(RunningProgram &t, Qt::Key key, const char *window, const FrameReader &frameOf = QtFrame,
                                   int busyMs = 0)
{
    Opened o;
    QListWidget *list = OpenManagerWithAnImage(t, o, frameOf);
    if (!o.from)
        return o;
    if (!list)
        return {};
    list->setFocus();
    QTest::keyClick(list, key);
    if (busyMs > 0)
        QThread::msleep(busyMs);
    o.window = waitForWindow(window);
    return o;
}

// A 16-bit FITS image of 8 × 4 pixels, as a sky-survey archive sends one.
inline QByteArray SurveyFits()
{
    const auto card = [](const QByteArray &text) { return text.leftJustified(80, ' ', true); };
    QByteArray h = card("SIMPLE  =                    T") + card("BITPIX  =                   16") +
                   card("NAXIS   =                    2") + card("NAXIS1  =                    8") +
                   card("NAXIS2  =                    4") + card("END");
    h = h.leftJustified(2880, ' ');
    QByteArray data;
    for (int k = 0; k < 32; ++k)
        data += QByteArray::fromHex(k % 8 == 0 ? "7530" : "0064");
    return h + data.leftJustified(2880, '\0');
}

// The survey window (F8 in the main window), its "Envoyer" clicked: the image comes from a
// loopback archive (tests/surveys/survey_server.py, a child of the main window for the test's
// length) and opens in the picture window.
inline Opened OpenPictureFromSurvey(RunningProgram &t, const FrameReader &frameOf = QtFrame)
{
    const QString folder = t.dir.filePath(QStringLiteral("archive"));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/fits"), SurveyFits());
    auto *archive = new QProcess(t.w);
    archive->start(QStringLiteral("python3"), {sourceDir() + QStringLiteral("/tests/surveys/survey_server.py"), folder});
    if (!archive->waitForReadyRead(60000))
        return {};
    const int port = archive->readLine().trimmed().toInt();
    t.app->params().set(core::IntKey::ODSS_server, 1);
    t.app->params().set(core::IntKey::ODSS_format, 1);
    t.app->params().set(core::IntKey::ODSS_image_back, 0);
    t.app->params().set(core::StrKey::Dss_stsci_url, QStringLiteral("http://127.0.0.1:%1/fits").arg(port));
    activate(t.w);
    QTest::keyClick(t.w, Qt::Key_F8);
    Opened o;
    o.from = waitForWindow("fmDSS");
    if (!o.from)
        return o;
    activate(o.from);
    o.fromBefore = frameOf(o.from);
    QTest::mouseClick(o.from->findChild<QPushButton *>(QStringLiteral("cmdODSSSend")), Qt::LeftButton);
    o.window = waitForWindow("fmPicture");
    return o;
}

// The planner from the Telescope menu with its list computed and its first row selected.
inline QWidget *PlannerWithARow(RunningProgram &t)
{
    t.action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    QWidget *planner = waitForWindow("fmPlanner");
    if (!planner)
        return nullptr;
    activate(planner);
    QTest::mouseClick(planner->findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
    auto *grid = planner->findChild<QTableView *>();
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return nullptr;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    return planner;
}

// The planner's "Visibilité" button, then its logbook entry button ("Journal"): the logbook
// opens from the planner while the visibility graph it opened first is still shown.
inline Opened OpenLogbookFromPlannerBesideGraph(RunningProgram &t, const FrameReader &frameOf = QtFrame)
{
    Opened o;
    o.from = PlannerWithARow(t);
    if (!o.from)
        return o;
    QTest::mouseClick(o.from->findChild<QPushButton *>(QStringLiteral("cmdPlnrVisibility")), Qt::LeftButton);
    if (!waitForWindow("fmVisibility"))
        return {};
    activate(o.from);
    // (No place to compare the planner's step with: it may step further than the least step to
    // keep off its graph.)
    Q_UNUSED(frameOf);
    QTest::mouseClick(o.from->findChild<QPushButton *>(QStringLiteral("cmdPlnrCreateLogbookEntry")), Qt::LeftButton);
    o.window = waitForWindow("fmLogbookTool");
    return o;
}

// The planner open, then the observation list opened from the main window's keys (Maj+F9),
// the main window clicked first as a user turns to it. `from` is the planner.
inline Opened OpenListFromMainBesidePlanner(RunningProgram &t, const FrameReader &frameOf = QtFrame)
{
    Opened o;
    o.from = PlannerWithARow(t);
    if (!o.from)
        return o;
    o.fromBefore = frameOf(o.from);
    activate(t.w);
    QTest::mouseClick(t.w, Qt::LeftButton, Qt::NoModifier, QPoint(t.w->width() / 2, t.w->height() / 2));
    QTest::keyClick(t.w, Qt::Key_F9, Qt::ShiftModifier);
    o.window = waitForWindow("fmScheduler");
    return o;
}

// How far (pixels, x plus y) a window whose frame is `from` has to move so that a frame of
// `size` fits beside it, 8 pixels from it and from the screen's far edge: 0 when it fits where
// the window stands.
inline int LeastStep(const QRect &from, const QSize &size, const QRect &screen)
{
    int least = INT_MAX;
    if (from.width() + size.width() + 2 * 8 <= screen.width()) {
        least = std::min(least, std::max(0, from.right() + 8 + size.width() + 8 - screen.right()));
        least = std::min(least, std::max(0, screen.left() + 8 + size.width() + 8 - from.left()));
    }
    if (from.height() + size.height() + 2 * 8 <= screen.height()) {
        least = std::min(least, std::max(0, from.bottom() + 8 + size.height() + 8 - screen.bottom()));
        least = std::min(least, std::max(0, screen.top() + 8 + size.height() + 8 - from.top()));
    }
    return least;
}

// Whether the screen's free area holds both frames side by side or one above the other, with
// 8 pixels between them and from the screen's edges (the opener may have to step aside).
inline bool RoomForBoth(const QSize &from, const QSize &size, const QRect &screen)
{
    return from.width() + size.width() + 3 * 8 <= screen.width() || from.height() + size.height() + 3 * 8 <= screen.height();
}

// The buttons, boxes, lists, labels and bars of `window` (screen rectangles, its frame's
// offset added) that lie under `cover`, by name.
inline QStringList ControlsUnder(QWidget *window, const QPoint &clientOffset, const QRect &cover)
{
    QStringList out;
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(window) || c->window() != window)
            continue;
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                             qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSlider *>(c) ||
                             qobject_cast<QAbstractSpinBox *>(c) || qobject_cast<QLabel *>(c) ||
                             qobject_cast<QListWidget *>(c);
        if (control && QRect(c->mapTo(window, QPoint(0, 0)) + clientOffset, c->size()).intersects(cover))
            out << c->objectName() + QLatin1Char(' ') + QString::fromLatin1(c->metaObject()->className());
    }
    return out;
}

// The buttons, boxes, lists and labels of the window `o` was opened from that the frame
// `opened` hides (screen pixels), by name; `from` is that window's frame, `fromClient` its
// client area's corner.
inline QStringList OpenerControlsHidden(const Opened &o, const QRect &from, const QRect &opened, const QPoint &fromClient)
{
    return ControlsUnder(o.from, fromClient - from.topLeft(), opened.translated(-from.topLeft()));
}

// The window opened lies clear of the one it came from, both whole on the screen, when the
// screen has room for both; else it leaves every button, box, list and label of it in sight. `from` and `opened` are the
// frames as the screen shows them; `fromClient` and `openedClient` the client areas' corners.
//
// `everyControl` false: a window so large beside an opener so full of controls that no place on
// the screen leaves them all in sight (the picture window from the image manager or the survey,
// 1204 × 754 on 1600 × 1000): it covers a corner of its opener, none of its command buttons.
inline void ExpectOpenedClear(const Opened &o, const QRect &from, const QRect &opened, const QPoint &fromClient,
                              const QPoint &openedClient, const QRect &screen, const char *what, bool everyControl = true)
{
    const std::string text = QStringLiteral("%1: %2 at %3,%4 %5×%6, %7 at %8,%9 %10×%11")
                                 .arg(QLatin1String(what), o.window->objectName())
                                 .arg(opened.x()).arg(opened.y()).arg(opened.width()).arg(opened.height())
                                 .arg(o.from->objectName())
                                 .arg(from.x()).arg(from.y()).arg(from.width()).arg(from.height())
                                 .toStdString();
    EXPECT_TRUE(screen.contains(opened)) << text << ": leaves the screen " << screen.width() << "×" << screen.height();
    if (RoomForBoth(from.size(), opened.size(), screen)) {
        EXPECT_FALSE(opened.intersects(from)) << text;
        EXPECT_TRUE(screen.contains(from)) << text << ": its opener leaves the screen";
        if (o.fromBefore.isValid()) {
            EXPECT_LE((from.topLeft() - o.fromBefore.topLeft()).manhattanLength(), LeastStep(o.fromBefore, opened.size(), screen))
                << text << ": its opener stood at " << o.fromBefore.x() << "," << o.fromBefore.y();
        }
        return;
    }
    // No room: the window covers part of its opener, none of its buttons, boxes and labels,
    // both whole on the screen.
    Q_UNUSED(openedClient);
    EXPECT_TRUE(screen.contains(from)) << text << ": its opener leaves the screen";
    const QStringList hidden = OpenerControlsHidden(o, from, opened, fromClient);
    QStringList commands;
    for (const QString &c : hidden)
        if (c.endsWith(QLatin1String(" QPushButton")))
            commands << c;
    EXPECT_EQ((everyControl ? hidden : commands).join(QStringLiteral(", ")).toStdString(), "")
        << text << ": the opener's controls under the window (" << hidden.join(QStringLiteral(", ")).toStdString() << ")";
}

} // namespace qor::test
