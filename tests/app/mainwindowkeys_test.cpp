// The main window as the program builds it, driven with real key, mouse and wheel events:
// the default configuration's keys and entries keep the user's element database, the chart
// keeps its keys after any box had them, the tool-bar boxes act, the side panel keeps its
// rows through its rebuilds, the wheel crosses 0h and the poles, the chart's entries act,
// and the texts and boxes show whole.
#include "app/application.h"
#include "app/chartmouse.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/maincommands.h"
#include "elements/wiring/elementdatabase.h"
#include "elements/windows/elementwindow.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/windows/sidepanel.h"
#include "chart/interaction/chartgeometry.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace qor::app;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Great-circle distance (radians) between two equatorial points, by the haversine form.
double separation(double ra1, double de1, double ra2, double de2)
{
    const double a = std::sin((de2 - de1) / 2), b = std::sin((ra2 - ra1) / 2);
    return 2 * std::asin(std::sqrt(a * a + std::cos(de1) * std::cos(de2) * b * b));
}

// Widgets overlapping one another (both shown): their names.
QStringList overlaps(const std::vector<QWidget *> &widgets)
{
    QStringList found;
    for (std::size_t i = 0; i < widgets.size(); ++i)
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            QWidget *a = widgets[i], *b = widgets[j];
            if (!a->isVisible() || !b->isVisible())
                continue;
            const QRect ra(a->mapTo(a->window(), QPoint()), a->size());
            const QRect rb(b->mapTo(b->window(), QPoint()), b->size());
            if (ra.intersects(rb))
                found << a->objectName() + QStringLiteral(" / ") + b->objectName();
        }
    return found;
}

// The program on the real data, Paris on 2024-01-15 at 21:00 UT, a 60-degree field view
// centred on Orion, its main window shown and active.
class MainWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = qor::test::dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        ASSERT_TRUE(dir.isValid());
        env.programFolder = dir.path();
        env.workFolder = dir.path();
        env.documentsFolder = dir.path();
        env.interactive = false;
        qor::test::writeFile(
            work(QStringLiteral("qor.ini")),
            (QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                            "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                            "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                            "Zoom_factor=1\r\nSynthDisplay=0\r\nTime_increment=2\r\nTime_increment_val=1\r\n"
                            "Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=2\r\nDe_m=0\r\nDe_s=0\r\n"
                            "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\nField_y_m=0\r\n"
                            "Field_y_s=0\r\n")
                 .arg(data) +
             extraSettings())
                .toUtf8());
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(app->start());
        window().resize(1100, 800);
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        drawn();
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
        sink.clear();
        mouse().interaction().hooks.beep = [this] { ++beeps; };
        app->services()->engine().viewController().hooks.beep = [this] { ++beeps; };
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    virtual QString extraSettings() const { return {}; }

    QString work(const QString &name) const { return QDir(dir.path()).filePath(name); }
    MainWindow &window() { return *app->mainWindow(); }
    qor::chart::ChartPicture &picture() { return *window().picMap(); }
    ChartMouse &mouse() { return *app->services()->mouse(); }
    qor::chart::ChartEngine &engine() { return app->services()->engine(); }
    qor::core::ParamStore &params() { return app->params(); }
    QAction *entry(const char *name) { return window().entry(QString::fromLatin1(name)); }
    QWidget *buttonWidget(const char *key)
    {
        QAction *a = window().button(QString::fromLatin1(key));
        if (!a)
            return nullptr;
        for (QToolBar *bar : {window().mainToolBar(), window().secondaryToolBar()})
            if (QWidget *w = bar->widgetForAction(a))
                return w;
        return nullptr;
    }
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    // Lets queued events and the chart's drawing run.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        drawn();
    }
    // A character typed with the keyboard focus where it is.
    void type(const QString &text)
    {
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &picture();
            QTest::keyClick(target, c.toLatin1());
        }
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &picture();
        QTest::keyClick(target, k, m);
        settle();
    }
    // A left click on empty sky at the chart's top left corner.
    void clickChart()
    {
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        settle();
    }
    void clickInto(QWidget *box)
    {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
        QCoreApplication::processEvents();
    }
    // The chart's hour of the date settings (the chart instant is local time here).
    double chartHours()
    {
        const qor::core::ParamStore &p = params();
        return p.get(IntKey::Date_day) * 24.0 + p.get(IntKey::Date_hours) + p.get(IntKey::Date_minutes) / 60.0;
    }
    // Picture-unit point of a pixel of the chart.
    QPointF twips(QPoint pixel)
    {
        const ProgramConstants &c = app->constants();
        return {pixel.x() * c.ScreenTwipsPerPixelX, pixel.y() * c.ScreenTwipsPerPixelY};
    }
    // The sky (J2000 RA, DE) under a pixel of the chart, as the library computes it.
    std::pair<double, double> skyAt(QPoint pixel)
    {
        const QPointF t = twips(pixel);
        const qor::chart::ChartView &v = engine().view();
        const qor::chart::PointerPlane p = qor::chart::PlaneOfPointer(v, float(t.x()), float(t.y()));
        EXPECT_TRUE(p.onPlane());
        const qor::chart::PointerSky s = qor::chart::SkyOfPlane(p, v);
        return {s.ra, s.de};
    }
    QPoint pixelOf(const vur::ChartObject &o)
    {
        const qor::chart::ChartView &v = engine().view();
        const ProgramConstants &c = app->constants();
        return {int(std::floor(v.pictureX(o.X) / c.ScreenTwipsPerPixelX)),
                int(std::floor(v.pictureY(o.Y) / c.ScreenTwipsPerPixelY))};
    }
    const vur::ChartObject *find(const char *designation)
    {
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (std::strncmp(objects.records[std::size_t(i)].Designation, designation, 24) == 0)
                return &objects.records[std::size_t(i)];
        return nullptr;
    }
    // Opens the map menu with a right click at a pixel and clicks the named entry in it
    // (an empty name closes it with Escape); what the entries showed is kept.
    void mapMenu(QPoint pixel, const QString &choose)
    {
        auto exec = mouse().execMenu;
        menuState.clear();
        mouse().execMenu = [this, exec, choose](QMenu *m, const QPoint &at) {
            QTimer::singleShot(50, m, [this, m, choose] {
                for (QAction *a : m->actions())
                    if (!a->objectName().isEmpty())
                        menuState[a->objectName()] = {a->isVisible(), a->isEnabled()};
                QAction *a = window().entry(choose);
                if (a && a->isVisible() && a->isEnabled() && m->actions().contains(a))
                    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
                else
                    m->close();
            });
            exec(m, at);
        };
        QTest::mousePress(&picture(), Qt::RightButton, Qt::NoModifier, pixel);
        QTest::mouseRelease(&picture(), Qt::RightButton, Qt::NoModifier, pixel);
        mouse().execMenu = exec;
        settle();
    }
    QPoint emptySky()
    {
        const ProgramConstants &c = app->constants();
        for (int y = 40; y < picture().height(); y += 10)
            for (int x = 40; x < picture().width(); x += 10)
                if (!mouse().interaction().PickObjectAt(float(x * c.ScreenTwipsPerPixelX),
                                                        float(y * c.ScreenTwipsPerPixelY)))
                    return {x, y};
        return {-1, -1};
    }

    QString data;
    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
    int beeps = 0;
    std::map<QString, std::pair<bool, bool>> menuState; // visible, enabled
};

} // namespace

// ---------------------------------------------------------------- default configuration

// Ctrl+End saves the default configuration and its element file; after the user's database
// grew, Ctrl+Home (the real key) and the File entry bring the default back and keep the
// replaced file as vur.ac.bak, and the element table in memory follows the file.
TEST_F(MainWindowKeys, DefaultConfigurationKeysKeepTheNewerElementDatabase)
{
    qor::elements::ElementDatabaseService &elements = app->services()->elementDatabase();
    const double ceres[9] = {10.5, 2.7674, 0, 0.0785, 73.6, 80.3, 10.59, 0, 2460000.5};
    elements.repository().Add(true, QStringLiteral("Ceres"), 1, ceres, 3.34F, 0.12F, 0, 0, 0, 0, 3);
    ASSERT_TRUE(elements.repository().Save(work(QStringLiteral("vur.ac"))));
    const QByteArray saved = qor::test::readFile(work(QStringLiteral("vur.ac")));

    sink.presetAnswer(qor::core::Yes);
    picture().setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].title, app->texts().text(8834));
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(8833));
    ASSERT_TRUE(QFileInfo::exists(work(QStringLiteral("qor_default.ccf"))));
    EXPECT_EQ(qor::test::readFile(work(QStringLiteral("qor_default.acf"))), saved);

    // The user's database grows after the default was saved.
    elements.repository().Add(true, QStringLiteral("Pallas"), 2, ceres, 4.13F, 0.11F, 0, 0, 0, 0, 3);
    ASSERT_TRUE(elements.repository().Save(work(QStringLiteral("vur.ac"))));
    const QByteArray newer = qor::test::readFile(work(QStringLiteral("vur.ac")));
    ASSERT_EQ(elements.repository().ElementCount(), 2);

    sink.clear();
    picture().setFocus();
    key(Qt::Key_Home, Qt::ControlModifier);
    waitFor([&] { return QFileInfo::exists(work(QStringLiteral("vur.ac.bak"))); }, 2000);
    EXPECT_EQ(qor::test::readFile(work(QStringLiteral("vur.ac.bak"))), newer);
    EXPECT_EQ(qor::test::readFile(work(QStringLiteral("vur.ac"))), saved);
    EXPECT_EQ(app->services()->elementDatabase().repository().ElementCount(), 1);
    EXPECT_EQ(window().status().CustomStatusText, app->texts().text(8843));

    // The File menu's entry runs the same command: the database of the moment is kept again.
    QFile::remove(work(QStringLiteral("vur.ac.bak")));
    entry("DefaultConfigMenuItem(0)")->trigger();
    settle();
    EXPECT_EQ(qor::test::readFile(work(QStringLiteral("vur.ac.bak"))), saved);
    // The entry shows the key in its caption only, not a second shortcut of its own.
    EXPECT_TRUE(entry("DefaultConfigMenuItem(0)")->shortcut().isEmpty());
    EXPECT_TRUE(entry("DefaultConfigMenuItem(1)")->shortcut().isEmpty());
    EXPECT_TRUE(entry("DefaultConfigMenuItem(0)")->text().contains(QStringLiteral("[Ctrl+Début]")));
}

// ---------------------------------------------------------------- keys after a box

// After the keyboard went into any box and the user clicked the chart, "+" steps the date
// again, and the time-step buttons act.
TEST_F(MainWindowKeys, ChartKeysComeBackAfterAnyBoxAndAClickOnTheChart)
{
    qor::chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    const std::pair<const char *, QWidget *> boxes[] = {
        {"field value", window().fieldValueBox()},
        {"rotation", window().rotationBox()},
        {"time increment", window().timeIncrementValue()},
        {"side-panel field", panel->fieldBox(0)},
        {"quick search", panel->searchBox()},
    };
    for (const auto &[name, box] : boxes) {
        SCOPED_TRACE(name);
        const double before = chartHours();
        clickInto(box);
        EXPECT_EQ(QApplication::focusWidget(), box);
        clickChart();
        type(QStringLiteral("+"));
        EXPECT_NEAR(chartHours() - before, 1.0, 1e-6);
        clickInto(box);
        QTest::mouseClick(buttonWidget("incrMinus"), Qt::LeftButton);
        settle();
        EXPECT_NEAR(chartHours() - before, 0.0, 1e-6);
    }
}

// ---------------------------------------------------------------- tool-bar boxes

// The unit chosen in the list and the count typed in its box make one time step: "Jour"
// and 3, then "+", steps three days.
TEST_F(MainWindowKeys, TimeIncrementBoxesMakeTheTimeStep)
{
    QComboBox *unit = window().timeIncrementList();
    QTest::mouseClick(unit, Qt::LeftButton);
    waitFor([&] { return unit->view()->isVisible(); }, 2000);
    ASSERT_TRUE(unit->view()->isVisible());
    // A release right after the list opened is the opening click's own: wait past it.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QAbstractItemView *list = unit->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(3, 0)).center());
    settle();
    EXPECT_EQ(unit->currentText(), QStringLiteral("Jour"));
    EXPECT_EQ(params().get(IntKey::Time_increment), 3);

    QLineEdit *count = window().timeIncrementValue();
    clickInto(count);
    count->selectAll();
    type(QStringLiteral("3"));
    key(Qt::Key_Return);
    EXPECT_EQ(params().get(IntKey::Time_increment_val), 3);
    EXPECT_EQ(QApplication::focusWidget(), &picture());
    const double before = chartHours();
    type(QStringLiteral("+"));
    EXPECT_NEAR(chartHours() - before, 72.0, 1e-6);

    // Refused counts come back with a beep; a sign is read.
    const struct {
        const char *typed;
        int stored;
        int beeps;
    } rows[] = {{"0", 3, 1}, {"10000", 3, 1}, {"99999", 3, 1}, {"12", 12, 0}, {"+5", 5, 0}, {"abc", 5, 1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.typed);
        beeps = 0;
        clickInto(count);
        count->selectAll();
        type(QString::fromLatin1(r.typed));
        key(Qt::Key_Return);
        EXPECT_EQ(params().get(IntKey::Time_increment_val), r.stored);
        // A refused count shows the count in force again; an accepted one stays as typed.
        EXPECT_EQ(count->text(), r.beeps ? QString::number(r.stored) : QString::fromLatin1(r.typed));
        EXPECT_EQ(beeps, r.beeps);
    }
    // Leaving the box for another control takes what it holds.
    clickInto(count);
    count->selectAll();
    type(QStringLiteral("7"));
    clickInto(window().fieldValueBox());
    EXPECT_EQ(params().get(IntKey::Time_increment_val), 7);
}

// Enter in the field-value box sets a square field in degrees or arc minutes, cut to the
// view's limits with a beep; letters beep and stay.
TEST_F(MainWindowKeys, FieldValueBoxSetsTheField)
{
    QLineEdit *box = window().fieldValueBox();
    const struct {
        const char *typed;
        double degrees; // < 0: unchanged
        int beeps;
    } rows[] = {{"30'", 0.5, 0}, {"2\xC2\xB0", 2.0, 0}, {"2", 2.0, 0}, {"0.001", 30.0 / 3600, 1},
                {"300", 200.0, 1},  {"abc", -1, 1},     {"1e300", 200.0, 1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.typed);
        beeps = 0;
        const double before = engine().view().FieldWidth;
        clickInto(box);
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(r.typed));
        key(Qt::Key_Return);
        const double expected = r.degrees < 0 ? before : r.degrees * kDegree;
        EXPECT_NEAR(engine().view().FieldWidth, expected, 1e-6);
        EXPECT_NEAR(engine().view().FieldHeight, expected, 1e-6);
        EXPECT_EQ(beeps, r.beeps);
        EXPECT_EQ(QApplication::focusWidget(), &picture());
        if (r.degrees < 0) {
            EXPECT_EQ(box->text(), QString::fromUtf8(r.typed));
        }
    }
    // Escape empties it.
    clickInto(box);
    QTest::keyClicks(box, QStringLiteral("45"));
    key(Qt::Key_Escape);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), &picture());
}

// Ctrl+0 with no place bound to a digit key says so, and how a place gets one, in a box
// titled "Raccourcis des lieux pré-définis" (not an empty box).
TEST_F(MainWindowKeys, CtrlZeroWithoutShortcutsSaysHowToMakeOne)
{
    clickChart();
    sink.clear();
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_EQ(sink.boxes().size(), 1u);
    const auto &box = sink.boxes().front();
    EXPECT_EQ(box.title, app->texts().text(6137));
    EXPECT_TRUE(box.text.contains(QStringLiteral("Ctrl+1"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("user.loc"))) << box.text.toStdString();
    sink.clear();
}

// The editing keys of a text box act on the tool-bar box that has the keyboard, not as the
// menu entries that share them outside it (Ctrl+A "Astéroïdes et comètes", Ctrl+X "Quitter",
// Ctrl+Z "Phases de la Lune", Ctrl+Insert "Copier", Shift+Insert the logbook, Shift+Delete
// the user's images): no entry runs, and the box does what the key says.
TEST_F(MainWindowKeys, EditingKeysInAToolBarBoxEditTheBox)
{
    int triggered = 0;
    QStringList names;
    for (QAction *a : window().findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            QObject::connect(a, &QAction::triggered, &window(), [&triggered, &names, a] {
                ++triggered;
                names << a->objectName();
            });
    QClipboard *clipboard = QGuiApplication::clipboard();
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *selected;  // what the box then selects (nullptr: not looked at)
        const char *text;      // the box's text afterwards
        const char *clipboard; // the clipboard afterwards (nullptr: not looked at)
    } rows[] = {
        {"Ctrl+A selects the whole text", Qt::Key_A, Qt::ControlModifier, "12.5", "12.5", nullptr},
        {"Ctrl+Insert copies the selection", Qt::Key_Insert, Qt::ControlModifier, nullptr, "12.5", "12.5"},
        {"Ctrl+X cuts it", Qt::Key_X, Qt::ControlModifier, nullptr, "", "12.5"},
        {"Ctrl+Z undoes the cut", Qt::Key_Z, Qt::ControlModifier, nullptr, "12.5", nullptr},
        {"Shift+Delete cuts it", Qt::Key_Delete, Qt::ShiftModifier, nullptr, "", "12.5"},
        {"Shift+Insert pastes it back", Qt::Key_Insert, Qt::ShiftModifier, nullptr, "12.5", nullptr},
    };
    QLineEdit *box = window().fieldValueBox();
    clickInto(box);
    QTest::keyClicks(box, QStringLiteral("12.5"));
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.key != Qt::Key_Z && !(r.key == Qt::Key_Insert && r.modifiers == Qt::ShiftModifier))
            box->selectAll();
        QTest::keyClick(box, Qt::Key(r.key), r.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(triggered, 0) << names.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->text(), QString::fromLatin1(r.text));
        if (r.selected) {
            EXPECT_EQ(box->selectedText(), QString::fromLatin1(r.selected));
        }
        if (r.clipboard) {
            EXPECT_EQ(clipboard->text(), QString::fromLatin1(r.clipboard));
        }
    }
    const qor::elements::ElementWindow *elements = app->services()->elementDatabase().window();
    EXPECT_TRUE(!elements || !elements->isVisible());
    EXPECT_TRUE(window().isVisible());
}

// A digit typed on the chart starts the field value: the box holds the digit with the caret
// after it, the next digits follow, Enter applies.
TEST_F(MainWindowKeys, ADigitOnTheChartStartsTheFieldValue)
{
    picture().setFocus();
    type(QStringLiteral("5"));
    QLineEdit *box = window().fieldValueBox();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), QStringLiteral("5"));
    EXPECT_EQ(box->cursorPosition(), 1);
    EXPECT_FALSE(box->hasSelectedText());
    type(QStringLiteral("0"));
    key(Qt::Key_Return);
    EXPECT_NEAR(engine().view().FieldWidth, 50 * kDegree, 1e-6);

    // Without the secondary bar the digit does nothing.
    entry("SecondaryToolBarDisplayBarMenuItem")->trigger();
    settle();
    picture().setFocus();
    type(QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), &picture());
    EXPECT_NEAR(engine().view().FieldWidth, 50 * kDegree, 1e-6);
}

// Enter in the rotation box turns the chart and keeps the box for a correction; a value out
// of range is refused with its message; an empty box means 0; Shift+Page Up goes through
// the box.
TEST_F(MainWindowKeys, RotationBoxTurnsTheChart)
{
    QLineEdit *box = window().rotationBox();
    clickInto(box);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("15"));
    key(Qt::Key_Return);
    EXPECT_FLOAT_EQ(params().get(SngKey::Map_field_rotation), 15.0f);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("15"));
    EXPECT_NEAR(engine().view().Rotation, 15 * kDegree, 1e-5);

    QTest::keyClicks(box, QStringLiteral("400"));
    key(Qt::Key_Return);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(5239));
    EXPECT_FLOAT_EQ(params().get(SngKey::Map_field_rotation), 15.0f);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("400"));

    box->clear();
    key(Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(params().get(SngKey::Map_field_rotation), 0.0f);

    key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), &picture());
    params().set(SngKey::Map_field_rotation, 359.5f);
    key(Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_FLOAT_EQ(params().get(SngKey::Map_field_rotation), 0.5f);
    EXPECT_EQ(box->text(), qor::core::NumberText(0.5f));
    EXPECT_EQ(QApplication::focusWidget(), &picture());
    EXPECT_EQ(sink.boxes().size(), 1u);
}

// ---------------------------------------------------------------- side panel

// The "control" button twice, a tool bar switched off and on, and the options' rebuild with
// the panel switched off: the panel's captions never lie over its boxes, and the chart
// takes the whole width without the panel.
TEST_F(MainWindowKeys, SidePanelKeepsItsRowsThroughItsRebuilds)
{
    qor::chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    auto controls = [panel] {
        std::vector<QWidget *> all;
        all.push_back(panel->findChild<QWidget *>(QStringLiteral("lbl_2I_search")));
        all.push_back(panel->searchBox());
        for (int i = 0; i < 12; ++i)
            all.push_back(panel->fieldBox(i));
        for (int i = 1; i < 34; ++i)
            all.push_back(panel->label(i));
        for (int i = 0; i < 33; ++i)
            all.push_back(panel->cell(i));
        all.push_back(panel->lastCell());
        for (int i = 0; i < 7; ++i)
            all.push_back(panel->button(i));
        return all;
    };
    // The cells below the scrolled area's top: within the panel's visible part.
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        settle();
        EXPECT_TRUE(panel->isVisible());
        const QStringList found = overlaps(controls());
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral(", ")).toStdString();
        EXPECT_GE(picture().x(), panel->width());
    };
    check("start");
    QWidget *control = buttonWidget("control");
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(params().get(IntKey::Control_pannel), 0);
    QTest::mouseClick(control, Qt::LeftButton);
    check("control button twice");
    entry("MainToolBarDisplayMenuItem")->trigger();
    settle();
    entry("MainToolBarDisplayMenuItem")->trigger();
    check("main bar off and on");
    // The default configuration loaded again runs the window's start-up again.
    sink.presetAnswer(qor::core::Yes);
    picture().setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    key(Qt::Key_Home, Qt::ControlModifier);
    check("Ctrl+Home");
    sink.clear();
    window().grab().save(work(QStringLiteral("panel.png")));
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        window().grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("sidepanel.png")));

    // What the options' Apply runs after the panel was unticked.
    params().set(IntKey::Control_pannel, 0);
    app->hooks.prepareSidePanel();
    window().positionToolBars(false, false);
    settle();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(params().get(IntKey::Control_pannel), 0);
    EXPECT_EQ(picture().mapTo(&window(), QPoint()).x(), 0);
    params().set(IntKey::Control_pannel, 1);
    app->hooks.prepareSidePanel();
    window().positionToolBars(false, false);
    check("options' rebuild");

    // Captions of a cell alone in its row show whole; a long value shows its beginning.
    for (int i : {2, 19}) {
        QLabel *l = panel->label(i);
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text())) << i;
    }
    panel->cell(19)->setText(QStringLiteral("HD 39801, HIP 27989, BD+07 1055, Alpha Orionis, 58 Ori"));
    EXPECT_EQ(panel->cell(19)->cursorPosition(), 0);
}

// A value wider than its cell ends in "…" (the font's own ellipsis), its beginning kept and its
// whole text in the cell's tip; a value that fits shows whole.
TEST_F(MainWindowKeys, SidePanelValuesTooLongForTheirCellsEndInAnEllipsis)
{
    qor::chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    const QString ellipsis(QChar(0x2026));
    const struct {
        int cell;
        const char *value;
    } rows[] = {{9, "+155\xC2\xB0 21' 33\" (+155.3592\xC2\xB0)"},
                {19, "HD 39801, HIP 27989, BD+07 1055, Alpha Orionis, 58 Ori"},
                {4, "M1-M2 Ia (supergéante lumineuse)"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.cell);
        QLineEdit *cell = panel->cell(r.cell);
        ASSERT_NE(cell, nullptr);
        const QString full = QString::fromUtf8(r.value);
        cell->setText(full);
        cell->repaint();
        const QString shown = cell->property("shownText").toString();
        ASSERT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
        EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(cell->fontMetrics().horizontalAdvance(shown), cell->contentsRect().width());
        EXPECT_EQ(cell->toolTip(), full);
    }
    QLineEdit *cell = panel->cell(9);
    cell->setText(QStringLiteral("+12\u00B0"));
    cell->repaint();
    EXPECT_EQ(cell->property("shownText").toString(), QStringLiteral("+12\u00B0"));
    EXPECT_TRUE(cell->toolTip().isEmpty());
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS")) {
        panel->cell(19)->setText(QString::fromUtf8(rows[1].value));
        window().grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("sidepanel-values.png")));
    }
}

// The information in a window of its own, Find and the field in the panel: the quick search's
// caption stays right above its box and the field boxes right below, at the panel's top.
class MainWindowKeysInformationWindow : public MainWindowKeys {
protected:
    QString extraSettings() const override { return QStringLiteral("Info_integrate=0\r\n"); }
};

TEST_F(MainWindowKeysInformationWindow, SidePanelKeepsTheSearchAndTheFieldTogetherAtTheTop)
{
    qor::chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    settle();
    ASSERT_TRUE(panel->isVisible());
    QWidget *caption = panel->findChild<QWidget *>(QStringLiteral("lbl_2I_search"));
    QWidget *search = panel->searchBox();
    QWidget *firstField = panel->fieldBox(0);
    ASSERT_TRUE(caption && search && firstField);
    ASSERT_TRUE(caption->isVisible() && search->isVisible() && firstField->isVisible());
    const auto top = [panel](QWidget *w) { return w->mapTo(panel, QPoint()).y(); };
    EXPECT_LE(caption->height(), caption->sizeHint().height() + 2);
    EXPECT_LE(top(search) - (top(caption) + caption->height()), 4);
    // The boxes of the field follow the search within a separator's height.
    EXPECT_LE(top(firstField) - (top(search) + search->height()), 16);
    EXPECT_LT(top(firstField) + firstField->height(), panel->height() / 2);
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        window().grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("sidepanel-infowindow.png")));
}

// ---------------------------------------------------------------- wheel

// Zooming about the pointer keeps the sky point under the pointer, also across 0h and next
// to the pole; it never leaves the pole's side.
TEST_F(MainWindowKeys, WheelAboutThePointerAcrossZeroHoursAndThePoles)
{
    params().set(IntKey::Mouse_wheel_behavior, 1);
    params().set(SngKey::Zoom_factor, 0.5f);
    const struct {
        const char *name;
        double ra, de, field; // degrees
        QPointF pointer;      // fraction of the picture
        int delta;
    } rows[] = {
        {"east of 0h, pointer west of it", 0.2, 10, 4, {0.85, 0.5}, 120},
        {"west of 0h, pointer east of it", 359.8, -10, 4, {0.15, 0.4}, 120},
        {"zoom out across 0h", 0.1, 0, 2, {0.9, 0.5}, -120},
        {"north pole, pointer beyond it", 30, 89.5, 6, {0.5, 0.2}, 120},
        {"south pole, zoom out", 200, -89.2, 6, {0.3, 0.85}, -120},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        engine().SetView(float(r.ra * kDegree), float(r.de * kDegree), float(r.field * kDegree),
                         float(r.field * kDegree));
        settle();
        const QPoint pixel(int(picture().width() * r.pointer.x()), int(picture().height() * r.pointer.y()));
        const auto under = skyAt(pixel);
        const double oldRa = engine().view().CentreRA, oldDe = engine().view().CentreDE;
        QWheelEvent wheel(QPointF(pixel), QPointF(picture().mapToGlobal(pixel)), QPoint(), QPoint(0, r.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&picture(), &wheel);
        settle();
        const qor::chart::ChartView &v = engine().view();
        const double factor = r.delta > 0 ? 1 / 1.5 : 1.5;
        EXPECT_NEAR(v.FieldWidth, r.field * kDegree * factor, 1e-5);
        EXPECT_LE(v.CentreDE, kPi / 2 + 1e-6);
        EXPECT_GE(v.CentreDE, -kPi / 2 - 1e-6);
        // The centre moves by at most the old field, never round the sky.
        EXPECT_LT(separation(oldRa, oldDe, v.CentreRA, v.CentreDE), r.field * kDegree);
        // Away from the poles the point under the pointer stays there (within 2 % of the field).
        if (std::fabs(r.de) < 80) {
            const auto after = skyAt(pixel);
            EXPECT_LT(separation(under.first, under.second, after.first, after.second) / kDegree, 0.02 * r.field);
        }
    }
}

// ---------------------------------------------------------------- chart entries

// "Limites constellation" on Betelgeuse shows Orion's boundaries and "Supprimer limites"
// becomes usable; "Poser le repère" makes the landmark entries usable; "Suivi continu"
// makes the chart follow the telescope marker; F2 is the Find command; the solar system's
// View entry is ticked from the start.
TEST_F(MainWindowKeys, ChartEntriesAct)
{
    EXPECT_TRUE(entry("SolarSystemMenuItem")->isChecked());

    // Boundaries.
    params().set(IntKey::Constellation_boundaries_displayed, 1);
    params().set(IntKey::Constellation_boundaries_name_index, -1);
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    vur::SaoStarRecord record;
    char name[32] = {};
    std::int32_t hd = 0, error = 0;
    ASSERT_EQ(vur::InfoSao(113271, record, name, hd, error), 0);
    mapMenu(pixelOf(*betelgeuse), QStringLiteral("PopupBoundariesMenuItem"));
    EXPECT_TRUE(menuState[QStringLiteral("PopupBoundariesMenuItem")].first);
    EXPECT_FALSE(menuState[QStringLiteral("PopupClearBoundariesMenuItem")].second);
    EXPECT_EQ(params().get(IntKey::Constellation_boundaries_name_index), record.ConstellationNumber);
    mapMenu(pixelOf(*find("SAO 113271")), QStringLiteral("PopupClearBoundariesMenuItem"));
    EXPECT_TRUE(menuState[QStringLiteral("PopupClearBoundariesMenuItem")].second);
    EXPECT_EQ(params().get(IntKey::Constellation_boundaries_name_index), -1);

    // Landmark.
    EXPECT_FALSE(entry("GotoLandmarkMenuItem")->isEnabled());
    const QPoint empty = emptySky();
    ASSERT_GE(empty.x(), 0);
    const auto landmark = skyAt(empty);
    mapMenu(empty, QStringLiteral("PopupLandmarkMenuItem"));
    EXPECT_NEAR(params().get(DblKey::Target_ra), landmark.first, 1e-5);
    EXPECT_TRUE(entry("GotoLandmarkMenuItem")->isEnabled());
    EXPECT_TRUE(entry("ClearLandmarkMenuItem")->isEnabled());
    picture().setFocus();
    key(Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_LT(separation(engine().view().CentreRA, engine().view().CentreDE, landmark.first, landmark.second),
              1e-4);

    // Continuous tracking: the marker drawn at a new point centres the chart there.
    key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_TRUE(entry("TelescopeTrackingMenuItem")->isChecked());
    // A point of empty sky, so that the centring takes the point itself, not a star by it.
    const QPoint scope = emptySky();
    ASSERT_GE(scope.x(), 0);
    const auto scopeSky = skyAt(scope);
    const QPointF at = twips(scope);
    engine().markers().DrawTelescopeMarker(0, float(at.x()), float(at.y()), 0);
    settle();
    EXPECT_LT(separation(engine().view().CentreRA, engine().view().CentreDE, scopeSky.first, scopeSky.second),
              1e-4);
    key(Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_FALSE(entry("TelescopeTrackingMenuItem")->isChecked());
    const double ra = engine().view().CentreRA;
    engine().markers().DrawTelescopeMarker(0, float(at.x()) + 3000, float(at.y()) + 3000, 0);
    settle();
    EXPECT_EQ(engine().view().CentreRA, ra);

    // F2: the Find command, here the Find window (no quick search in the panel).
    params().set(IntKey::Find_integrate, 0);
    picture().setFocus();
    key(Qt::Key_F2);
    QWidget *findWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fmFind") && w->isVisible())
            findWindow = w;
    EXPECT_NE(findWindow, nullptr);
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
}

// ---------------------------------------------------------------- texts

// The restore point's box, the Ctrl+0 list's title and the tip of a star read whole.
TEST_F(MainWindowKeys, BoxesAndTipsReadWhole)
{
    entry("RestorePointMenuItem")->trigger();
    settle();
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].title, QStringLiteral("Point de restauration"));
    EXPECT_EQ(sink.boxes()[0].text,
              QStringLiteral("La création du point de restauration a réussi.\n\nDans l'avenir, en cas de problème lors du "
                             "lancement\nde Qor, utilisez l'utilitaire Reset.exe\nprésent dans le répertoire "
                             "d'installation de Qor et\nrestaurez une configuration valide depuis le point\nde "
                             "restauration."));
    EXPECT_TRUE(QFileInfo(work(QStringLiteral("qor.rpf"))).size() > 0);

    sink.clear();
    // One place bound to Ctrl+3: the list names it under its title.
    qor::core::LocationList &places = app->services()->locations();
    ASSERT_GE(places.count(), 1);
    places.shortcuts[2] = 1;
    picture().setFocus();
    key(Qt::Key_0, Qt::ControlModifier);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].title, QStringLiteral("Raccourcis des lieux pré-définis"));
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Ctrl+3   "))) << sink.boxes()[0].text.toStdString();
    places.shortcuts[2] = -1;

    // The deep-sky filter's conflict message is whole.
    const QString conflict = app->texts().text(6285);
    EXPECT_TRUE(conflict.endsWith(QLatin1Char('.'))) << conflict.toStdString();

    // Shift+click on Betelgeuse: its name and the catalogue's magnitude, not a widened float.
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::ShiftModifier, pixelOf(*betelgeuse));
    QCoreApplication::processEvents();
    ASSERT_NE(mouse().popup(), nullptr);
    const QString tip = mouse().popup()->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^B.telgeuse \\(-?\\d+(\\.\\d{1,2})?\\)$")).match(tip).hasMatch())
        << tip.toStdString();
}

// A double-click on the cursor read-out switches it between right ascension and declination
// and azimuth and altitude: the box names the new system in its colour, the chart takes the
// focus and the pointer is then read in that system.
TEST_F(MainWindowKeys, DoubleClickOnTheReadoutSwitchesItsSystem)
{
    QLineEdit *box = window().legendBox(QStringLiteral("txtLgdPos"));
    ASSERT_NE(box, nullptr);
    params().set(IntKey::Legend_pos_RADE, 1);
    struct Row {
        const char *text;
        QColor colour;
        int setting;
    } rows[] = {{"Az/Alt", QColor(128, 0, 0), 0}, {"AD/DE", QColor(0, 64, 0), 1}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), QString::fromLatin1(r.text));
        EXPECT_EQ(box->palette().color(QPalette::Text), r.colour);
        EXPECT_EQ(params().get(IntKey::Legend_pos_RADE), r.setting);
        EXPECT_EQ(QApplication::focusWidget(), &picture());
        QTest::mouseMove(&picture(), QPoint(100, 100));
        QCoreApplication::processEvents();
        EXPECT_EQ(box->palette().color(QPalette::Text), r.colour) << box->text().toStdString();
    }
}

// The cursor read-out shows its whole text, the equatorial and the horizontal one.
TEST_F(MainWindowKeys, CursorReadoutShowsItsWholeText)
{
    QLineEdit *box = window().legendBox(QStringLiteral("txtLgdPos"));
    ASSERT_NE(box, nullptr);
    for (int rade : {1, 0}) {
        SCOPED_TRACE(rade);
        params().set(IntKey::Legend_pos_RADE, rade);
        // Points over the chart, the last with an azimuth of 100° or more.
        for (QPoint p : {QPoint(100, 100), QPoint(picture().width() / 2, picture().height() - 20),
                         QPoint(picture().width() - 50, 60)}) {
            QTest::mouseMove(&picture(), p);
            QCoreApplication::processEvents();
            ASSERT_FALSE(box->text().isEmpty());
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->contentsRect().width() - 4)
                << box->text().toStdString();
        }
    }
    window().grab(box->geometry().adjusted(-40, -10, 40, 10) | box->parentWidget()->geometry())
        .save(work(QStringLiteral("readout.png")));
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        window().grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("readout.png")));
}

// The Find window shows every caption of its buttons and several rows of its star list.
TEST_F(MainWindowKeys, FindWindowShowsItsControlsWhole)
{
    params().set(IntKey::Find_integrate, 0);
    picture().setFocus();
    key(Qt::Key_F, Qt::ControlModifier);
    QWidget *find = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fmFind") && w->isVisible())
            find = w;
    ASSERT_NE(find, nullptr);
    for (QPushButton *b : find->findChildren<QPushButton *>()) {
        if (b->text().isEmpty())
            continue;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_TRUE(find->rect().contains(QRect(b->mapTo(find, QPoint()), b->size()))) << b->text().toStdString();
    }
    for (QRadioButton *r : find->findChildren<QRadioButton *>())
        EXPECT_GE(r->width(), r->sizeHint().width()) << r->text().toStdString();
    auto *list = find->findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->viewport()->height(), 3 * list->fontMetrics().height());
    find->grab().save(work(QStringLiteral("find.png")));
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        find->grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("find.png")));
}

// ---------------------------------------------------------------- narrow window

// The window shrinks well below its legend's full width; the legend then hides, from the
// right, what would reach the cursor read-out, while the boxes stay.
TEST_F(MainWindowKeys, TheWindowShrinksAndTheLegendGivesWay)
{
    window().resize(700, 700);
    settle();

    EXPECT_LE(window().width(), 700);
    EXPECT_FALSE(window().label(QStringLiteral("lblST"))->isVisible());
    EXPECT_FALSE(window().label(QStringLiteral("lblJD"))->isVisible());
    EXPECT_TRUE(window().legendBox(QStringLiteral("txtLgdPos"))->isVisible());
    EXPECT_TRUE(window().legendBox(QStringLiteral("txtLgdEquaPos(0)"))->isVisible());
    window().resize(1400, 800);
    settle();
    EXPECT_TRUE(window().label(QStringLiteral("lblST"))->isVisible());
}

// ---------------------------------------------------------------- legend row places

// The legend row at three widths taken from its own widgets and fonts: wide enough for
// everything; the sliders just fitting left of the cursor read-out (the magnitude buttons and
// the clock labels then hidden); the sliders just reaching it (hidden, the Moon-phase picture
// kept). Right of the Moon-phase picture stand the sliders, the size shift above the
// contrast, then the two magnitude buttons, then the Julian day over the sidereal time, 50
// twips apart; the labels at their tops; a slider coming back shows its setting.
TEST_F(MainWindowKeys, LegendRowPlacesTheSlidersRightOfTheMoonAtThreeWidths)
{
    MainWindow &w = window();
    QWidget *date = w.label(QStringLiteral("lblDate")), *place = w.label(QStringLiteral("lblLoc"));
    QWidget *moon = w.label(QStringLiteral("picMoonPhase"));
    QWidget *jd = w.label(QStringLiteral("lblJD")), *st = w.label(QStringLiteral("lblST"));
    auto *sizeShift = w.findChild<QSlider *>(QStringLiteral("sldSizeShift"));
    auto *lut = w.findChild<QSlider *>(QStringLiteral("sldLUT"));
    auto *plus = w.findChild<QPushButton *>(QStringLiteral("cmdMagAdjust(0)"));
    auto *minus = w.findChild<QPushButton *>(QStringLiteral("cmdMagAdjust(1)"));
    QLineEdit *cursor = w.legendBox(QStringLiteral("txtLgdPos"));
    QWidget *deepSky = w.findChild<QWidget *>(QStringLiteral("picDeepSkyMagFilter"));
    for (QWidget *x : std::initializer_list<QWidget *>{deepSky, date, place, moon, jd, st, sizeShift, lut, plus, minus, cursor})
        ASSERT_NE(x, nullptr);
    QWidget *row = date->parentWidget();
    const float tx = app->constants().ScreenTwipsPerPixelX, ty = app->constants().ScreenTwipsPerPixelY;
    auto pixelsX = [tx](float twips) { return int(std::lround(twips / tx)); };
    auto pixelsY = [ty](float twips) { return int(std::lround(twips / ty)); };
    auto at = [&w](QWidget *x) { return QRect(x->mapTo(&w, QPoint()), x->size()); };
    auto right = [&](QWidget *x) { return at(x).right() + 1; };

    // Measured on a wide window: how far the read-out's left stands from the window's right
    // edge, and where the sliders and the clock labels end.
    w.resize(1600, 800);
    settle();
    ASSERT_EQ(w.width(), 1600);
    const int readoutFromRight = w.width() - at(cursor).left();
    const int slidersEnd = right(sizeShift);
    const int clockEnd = std::max(right(jd), right(st));
    const int gap = pixelsX(50);
    const double apart = 50.0 / tx;

    struct Case {
        const char *name;
        int width;
        int sizeShiftSetting, lutSetting;
        bool sliders, buttons, clock;
    };
    const Case cases[] = {
        {"wide", clockEnd + gap + readoutFromRight + 5, 2, 3, true, true, true},
        {"sliders just reaching the read-out", slidersEnd + gap + readoutFromRight - 5, -3, 4, false, false, false},
        {"sliders just fitting", slidersEnd + gap + readoutFromRight + 5, -4, 1, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params().set(IntKey::SizeShift, c.sizeShiftSetting);
        params().set(IntKey::StarLut, c.lutSetting);
        w.resize(c.width, 800);
        settle();
        ASSERT_EQ(w.width(), c.width);

        EXPECT_TRUE(date->isVisible());
        EXPECT_TRUE(place->isVisible());
        EXPECT_TRUE(moon->isVisible());
        EXPECT_TRUE(cursor->isVisible());
        EXPECT_EQ(sizeShift->isVisible(), c.sliders);
        EXPECT_EQ(lut->isVisible(), c.sliders);
        EXPECT_EQ(plus->isVisible(), c.buttons);
        EXPECT_EQ(minus->isVisible(), c.buttons);
        EXPECT_EQ(jd->isVisible(), c.clock);
        EXPECT_EQ(st->isVisible(), c.clock);
        if (c.sliders) {
            EXPECT_EQ(sizeShift->value(), c.sizeShiftSetting);
            EXPECT_EQ(lut->value(), c.lutSetting);
        }

        // Left to right, 50 twips apart (within the pixel the places are rounded to).
        EXPECT_NEAR(at(date).left() - right(deepSky), apart, 1.0);
        EXPECT_NEAR(at(moon).left() - right(date), apart, 1.0);
        EXPECT_NEAR(at(sizeShift).left() - right(moon), apart, 1.0);
        EXPECT_EQ(at(lut).left(), at(sizeShift).left());
        EXPECT_NEAR(at(plus).left() - right(sizeShift), apart, 1.0);
        EXPECT_EQ(at(minus).left(), right(plus));
        EXPECT_NEAR(at(jd).left() - right(minus), apart, 1.0);
        EXPECT_EQ(at(st).left(), at(jd).left());
        EXPECT_EQ(at(place).left(), at(date).left());
        // Tops: the size shift 30 twips above the date, the contrast below it, the Moon 5
        // twips below the date, the place 15 twips into the date's bottom, the Julian day
        // 5 twips below the date, the sidereal time 30 twips into the Julian day's height.
        EXPECT_EQ(at(date).top() - at(sizeShift).top(), pixelsY(30));
        EXPECT_GE(at(lut).top(), at(sizeShift).bottom() + 1);
        EXPECT_EQ(at(moon).top() - at(date).top(), pixelsY(5));
        EXPECT_EQ(at(place).top(), at(date).top() + date->height() - pixelsY(15));
        EXPECT_EQ(at(jd).top() - at(date).top(), pixelsY(5));
        EXPECT_EQ(at(st).top(), at(date).top() + jd->height() - pixelsY(30));

        // Nothing shown reaches the read-out; everything lies whole in the row and the
        // window, and the labels show their whole texts.
        for (QWidget *x : std::initializer_list<QWidget *>{date, place, moon, sizeShift, lut, plus, minus, jd, st}) {
            if (!x->isVisible())
                continue;
            SCOPED_TRACE(x->objectName().toStdString());
            EXPECT_LT(right(x) + gap, at(cursor).left());
            EXPECT_TRUE(row->rect().contains(x->geometry()));
            if (qobject_cast<QLabel *>(x)) {
                EXPECT_GE(x->width(), x->sizeHint().width());
            }
        }
        EXPECT_TRUE(row->rect().contains(cursor->geometry()));
        EXPECT_TRUE(w.rect().contains(at(row)));
        EXPECT_TRUE(overlaps({date, moon, sizeShift, plus, minus, jd, cursor}).isEmpty())
            << overlaps({date, moon, sizeShift, plus, minus, jd, cursor}).join(QStringLiteral(", ")).toStdString();
        if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
            w.grab(QRect(QPoint(0, row->mapTo(&w, QPoint()).y() - 40), QSize(w.width(), row->height() + 40)))
                .save(QDir(QString::fromLocal8Bit(out))
                          .filePath(QStringLiteral("legendrow-%1.png").arg(QString::number(c.width))));
    }
}

// ---------------------------------------------------------------- legend labels

// The legend's labels: the other view's label switches to it, Shift on the Julian day copies
// it, the Moon-phase picture selects the Moon (Shift) or the Sun (Ctrl), the date label
// opens the options on the date tab.
TEST_F(MainWindowKeys, LegendLabelsAct)
{
    QLabel *horizon = window().label(QStringLiteral("lblViewType(0)"));
    QLabel *field = window().label(QStringLiteral("lblViewType(1)"));
    ASSERT_EQ(params().get(IntKey::Map_field), 1);
    QTest::mouseClick(field, Qt::LeftButton);
    settle();
    EXPECT_EQ(params().get(IntKey::Map_field), 1); // the current view's label does nothing
    QTest::mouseClick(horizon, Qt::LeftButton);
    settle();
    EXPECT_EQ(params().get(IntKey::Map_field), 0);
    QTest::mouseClick(field, Qt::LeftButton);
    settle();
    EXPECT_EQ(params().get(IntKey::Map_field), 1);

    QLabel *jd = window().label(QStringLiteral("lblJD"));
    jd->setText(QStringLiteral("2460325.375"));
    jd->show();
    QTest::mouseClick(jd, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2460325.375"));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(sink.boxes()[0].text, app->texts().text(8922));

    QLabel *moon = window().label(QStringLiteral("picMoonPhase"));
    moon->show();
    QTest::mouseClick(moon, Qt::LeftButton, Qt::ShiftModifier);
    settle();
    const vur::ChartObject &current = mouse().interaction().picker.CurrentObject;
    EXPECT_EQ(current.Catalogue, 7);
    EXPECT_EQ(current.Attribute1, 9);
    QTest::mouseClick(moon, Qt::LeftButton, Qt::ControlModifier);
    settle();
    EXPECT_EQ(mouse().interaction().picker.CurrentObject.Attribute1, 0);

    int tab = -1;
    QTimer::singleShot(200, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            if (auto *tabs = d->findChild<QTabWidget *>())
                tab = tabs->currentIndex();
            d->reject();
        }
    });
    QTest::mouseClick(window().label(QStringLiteral("lblDate")), Qt::LeftButton);
    settle();
    EXPECT_EQ(tab, 5);
}
