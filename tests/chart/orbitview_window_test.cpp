// The orbit view window opened offscreen and worked with real mouse, key and wheel events:
// first opening with the default settings, the zoom limits, the month step, the animation,
// picking the elongation target, rotating, the preset views and closing with Escape.
#include "chart/windows/orbitviewwindow.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor::chart;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

struct Env {
    qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    qor::core::ParamStore params;
    qor::core::OrbitalElementTable elements;
    std::unique_ptr<OrbitViewWindow> window;

    Env()
    {
        params.set(IntKey::Date_format, 0);
        params.set(SngKey::Ecliptic_width, 9000);
        params.set(SngKey::Ecliptic_height, 7500);
    }
    OrbitViewWindow &open()
    {
        OrbitViewWindow::Hooks hooks;
        hooks.chartInstant = [] {
            vur::ChartInstant i;
            i.Date.Day = 31;
            i.Date.Month = 1;
            i.Date.Year = 2023;
            i.Date.Hour = 21;
            return i;
        };
        window = std::make_unique<OrbitViewWindow>(params, messages, elements, hooks, 15.0f);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    QPushButton *button(const char *name) { return window->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void click(const char *name)
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The area pixel of a heliocentric position under the present angles and scale.
    QPoint pixelOf(const EclipticVector &v)
    {
        const QPointF p = RotateEclipticVector(v, {params.get(DblKey::Ecliptic_angle_x),
                                                   params.get(DblKey::Ecliptic_angle_y),
                                                   params.get(DblKey::Ecliptic_angle_z)});
        const double s = params.get(SngKey::Ecliptic_scale);
        const QWidget *a = window->drawingArea();
        return QPoint(int(std::lround((p.x() + s) * a->width() / (2 * s))),
                      int(std::lround((s - p.y()) * a->height() / (2 * s))));
    }
};

vur::DateRecord shownDate(const qor::core::ParamStore &p)
{
    vur::DateRecord d;
    vur::JulianDay2Date(p.get(DblKey::Ecliptic_date_jd), 1, d);
    return d;
}

} // namespace

TEST(OrbitViewWindow, FirstOpeningShowsTheChartDateEdgeOn)
{
    Env env;
    OrbitViewWindow &w = env.open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vue écliptique"));
    EXPECT_DOUBLE_EQ(env.params.get(DblKey::Ecliptic_date_jd), 2459975.5) << "0 h UT of 31 January 2023";
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblEclipticDate"))->text(), QStringLiteral("31/01/2023"));
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_scale), 10.0f);
    const QWidget *area = w.drawingArea();
    EXPECT_EQ(area->width(), area->height()) << "square";
    EXPECT_GT(area->width(), 100);
    EXPECT_EQ(w.picture().size(), area->size());
    // Edge-on: the Sun's yellow dot in the middle of the area.
    const QPoint c(area->width() / 2, area->height() / 2);
    EXPECT_EQ(w.picture().pixel(c) & 0xffffff, 0xffff00u);
    EXPECT_FALSE(w.animationTimer().isActive());
    EXPECT_EQ(w.animationTimer().interval(), 100) << "speed option 2";
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("imgEcliCalendar"))->isVisible());
}

TEST(OrbitViewWindow, ZoomStopsAtItsLimitsAndTheWheelObeysModifiers)
{
    Env env;
    OrbitViewWindow &w = env.open();
    for (int i = 0; i < 30; ++i)
        env.click("cmdEclipticZoomPlus");
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_scale), 0.1f);
    // F4 on the step list (which would open its list) zooms out: the window sees it first.
    auto *incr = w.findChild<QComboBox *>(QStringLiteral("cmbEcliIncr"));
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(incr, Qt::Key_F4);
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_scale), 100.0f);
    QTest::keyClick(&w, Qt::Key_F3);
    EXPECT_NEAR(env.params.get(SngKey::Ecliptic_scale), 100.0 * 2 / 3, 1e-3);

    const float before = env.params.get(SngKey::Ecliptic_scale);
    QWidget *area = w.drawingArea();
    const QPointF at(area->width() / 2.0, area->height() / 2.0);
    QWheelEvent withCtrl(at, area->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::ControlModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &withCtrl);
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_scale), before) << "a key held: nothing";
    QWheelEvent toward(at, area->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
    QApplication::sendEvent(area, &toward);
    EXPECT_LT(env.params.get(SngKey::Ecliptic_scale), before) << "toward the user zooms in";
}

TEST(OrbitViewWindow, MonthStepAndCurrentDate)
{
    Env env;
    OrbitViewWindow &w = env.open();
    auto *incr = w.findChild<QComboBox *>(QStringLiteral("cmbEcliIncr"));
    incr->setCurrentIndex(2);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_incr), 2);
    env.click("cmdEcliNext");
    const vur::DateRecord d = shownDate(env.params);
    EXPECT_EQ(d.Day, 3);
    EXPECT_EQ(d.Month, 3);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblEclipticDate"))->text(), QStringLiteral("03/03/2023"));
    env.click("cmdEcliPrev");
    EXPECT_EQ(shownDate(env.params).Month, 1) << "back by March's 31 days";
    env.click("cmdEcliNext");
    env.click("cmdEcliCurDate");
    EXPECT_DOUBLE_EQ(env.params.get(DblKey::Ecliptic_date_jd), 2459975.5);
}

TEST(OrbitViewWindow, AnimationRunsStepsAndStops)
{
    Env env;
    OrbitViewWindow &w = env.open();
    const auto speed = w.findChildren<QRadioButton *>();
    ASSERT_EQ(speed.size(), 6);
    QTest::mouseClick(speed[5], Qt::LeftButton, {}, QPoint(6, speed[5]->height() / 2));
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_speed), 5);
    EXPECT_EQ(w.animationTimer().interval(), 5);
    const double start = env.params.get(DblKey::Ecliptic_date_jd);
    const int computed = w.computationCount();
    env.click("cmdEcliAnimForward");
    EXPECT_EQ(w.animationState(), 1);
    EXPECT_TRUE(w.animationTimer().isActive());
    QTest::qWait(100);
    const double forward = env.params.get(DblKey::Ecliptic_date_jd);
    EXPECT_GT(forward, start);
    EXPECT_EQ(forward - start, double(w.computationCount() - computed)) << "one day and one computation a tick";
    env.click("cmdEcliAnimBackward");
    EXPECT_EQ(w.animationState(), 2);
    QTest::qWait(60);
    EXPECT_LT(env.params.get(DblKey::Ecliptic_date_jd), forward);
    env.click("cmdEcliAnimBackward");
    EXPECT_EQ(w.animationState(), 0);
    EXPECT_FALSE(w.animationTimer().isActive());
    env.click("cmdEcliAnimForward");
    env.click("cmdEcliAnimStop");
    EXPECT_EQ(w.animationState(), 0);
    EXPECT_FALSE(w.animationTimer().isActive());
}

TEST(OrbitViewWindow, ClickPicksTheTargetDragRotates)
{
    Env env;
    env.params.set(SngKey::Ecliptic_scale, 2.0f);
    OrbitViewWindow &w = env.open();
    env.click("cmdPredefPos1"); // from the pole: the planets spread out
    EXPECT_DOUBLE_EQ(env.params.get(DblKey::Ecliptic_angle_y), 1.570796326795);
    QWidget *area = w.drawingArea();
    const QPoint earth = env.pixelOf(w.positions().bodies[3]);
    ASSERT_TRUE(area->rect().contains(earth));
    ASSERT_EQ(env.params.get(IntKey::Ecliptic_elongation), 2);

    // A press and a release one pixel apart change nothing.
    QTest::mousePress(area, Qt::LeftButton, {}, earth);
    QTest::mouseRelease(area, Qt::LeftButton, {}, earth + QPoint(1, 0));
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_elongation), 2);
    // Four pixels off, pressed and released at the same point: the Earth.
    QTest::mouseClick(area, Qt::LeftButton, {}, earth + QPoint(4, -4));
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_elongation), 3);

    // Dragging right by a quarter of the width turns az by a quarter of a turn.
    const double az = env.params.get(DblKey::Ecliptic_angle_z);
    const QPoint from(area->width() / 4, area->height() / 2);
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(area->width() / 4, 0)),
                     area->mapToGlobal(QPointF(from + QPoint(area->width() / 4, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, from + QPoint(area->width() / 4, 0));
    EXPECT_NEAR(env.params.get(DblKey::Ecliptic_angle_z), az - 3.14159265359 * 2.0 * (area->width() / 4) / area->width(),
                1e-6);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_elongation), 3);
}

TEST(OrbitViewWindow, EscapeHidesAndKeepsTheGeometry)
{
    Env env;
    OrbitViewWindow &w = env.open();
    w.resize(1100, 900);
    QTest::qWait(10);
    EXPECT_EQ(w.drawingArea()->width(), w.drawingArea()->height());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_width), 1100 * 15.0f);
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_height), 900 * 15.0f);
}

TEST(OrbitViewWindow, EmptyElementTableGivesEmptyListsAndNoBody)
{
    Env env;
    env.params.set(IntKey::Ecliptic_asteroid_index, 7);
    OrbitViewWindow &w = env.open();
    auto boxes = w.findChildren<QCheckBox *>();
    QCheckBox *asteroid = nullptr;
    for (QCheckBox *b : boxes)
        if (b->text() == QStringLiteral("Astéroïde :"))
            asteroid = b;
    ASSERT_NE(asteroid, nullptr);
    QTest::mouseClick(asteroid, Qt::LeftButton, {}, QPoint(6, asteroid->height() / 2));
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_asteroid_display), 1);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_asteroid_index), -1);
    EXPECT_FALSE(w.positions().asteroid.shown);
    EXPECT_TRUE(env.sink.boxes().empty());
}

TEST(OrbitViewWindow, StoredValuesOutsideTheirRanges)
{
    Env env;
    env.params.set(IntKey::Ecliptic_incr, 9);
    env.params.set(IntKey::Ecliptic_speed, -3);
    env.params.set(SngKey::Ecliptic_scale, 0.0f);
    OrbitViewWindow &w = env.open();
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_incr), 0);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_speed), 2);
    EXPECT_EQ(w.animationTimer().interval(), 100);
    EXPECT_FLOAT_EQ(env.params.get(SngKey::Ecliptic_scale), 0.1f) << "a usable drawing frame";
    env.click("cmdEcliNext");
    EXPECT_DOUBLE_EQ(env.params.get(DblKey::Ecliptic_date_jd), 2459976.5) << "one day";
}

TEST(OrbitViewWindow, AsteroidListKeepsAUsableIndexAndWarnsPastThreeThousand)
{
    Env env;
    for (int i = 0; i < 3001; ++i) {
        qor::core::OrbitalElementRecord r;
        r.InUse = r.IsAsteroid = 1;
        r.Name = QStringLiteral("A%1").arg(i + 1);
        r.Number = i + 1;
        r.Elements.SemiMajorAxis = 2.0 + i * 0.001;
        r.Elements.Eccentricity = 0.1;
        r.Elements.Epoch = 2460000.5;
        env.elements.append(r);
    }
    env.params.set(IntKey::Ecliptic_asteroid_index, 4000); // beyond the list
    env.params.set(IntKey::Ecliptic_asteroid_display, 1);
    OrbitViewWindow &w = env.open();
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.sink.boxes()[0].text.startsWith(QStringLiteral("Il y a trop d'astéroïdes"))) << env.sink.boxes()[0].text.toStdString();
    QComboBox *list = nullptr;
    for (QComboBox *c : w.findChildren<QComboBox *>())
        if (c->objectName().isEmpty() && c->count() > 0)
            list = c;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3000);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_asteroid_index), 0) << "entry 0 for an index beyond the list";
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->toolTip(), QStringLiteral("(1) A1"));
    EXPECT_TRUE(w.positions().asteroid.shown);
    EXPECT_NEAR(std::hypot(w.positions().asteroid.current.x, w.positions().asteroid.current.y), 2.0, 0.25);

    // The next entry chosen with the keyboard: the index follows and the view is computed anew.
    const int computed = w.computationCount();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(env.params.get(IntKey::Ecliptic_asteroid_index), 1);
    EXPECT_EQ(list->toolTip(), QStringLiteral("(2) A2"));
    EXPECT_GT(w.computationCount(), computed);
}
