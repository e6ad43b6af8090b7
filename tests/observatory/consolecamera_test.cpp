// The console's camera frame offscreen against the observatory simulator (its camera and
// cooler model): the camera temperature, the set point in use and their two gauges, the
// double-click that asks the cooler's report once, the four exposure fields kept per exposure
// type, the climate history copied to the clipboard, and pictures of the camera tab while the
// camera cools and after controller 1 came back.
#include "consolewindow.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/windows/climatechart.h"

#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// A console window on the simulator (its camera from the model), shown offscreen and connected.
class CameraConsole : public test::ConsoleWindowTest {
public:
    // timeScale: simulated seconds a second (the camera cools 0.5 °C a simulated second).
    void open(const QString &timeScale = QStringLiteral("60"))
    {
        params.set(IntKey::Tarv_temp_plot_poll, 1);
        openWindow({QStringLiteral("--time-scale"), timeScale, QStringLiteral("--camera")});
        if (HasFatalFailure())
            return;
        // The PC controller's camera is reported (not connected yet).
        connectConsole([&] { return w->lamp(33)->state() == LampDarkGreen && w->lamp(29)->state() == LampGreen; });
    }
    void click(const QString &name)
    {
        auto *b = control<QPushButton>(name);
        ASSERT_TRUE(b) << name.toStdString();
        showTabOf(b);
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->isEnabled(); }, 20000)) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The camera connected through its button, its exposure frame enabled.
    void connectCamera()
    {
        click(QStringLiteral("cmdCameraConnect"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->lamp(33)->state() == LampGreen; }, 20000)) << log().toStdString();
        ASSERT_TRUE(control(QStringLiteral("cmbCameraExpType"))->isEnabled());
    }
    static QColor fillOf(QWidget *shape) { return shape->palette().color(shape->backgroundRole()); }
};

} // namespace

// Each camera status shows the camera's temperature, the set point in use (blue while cooling,
// pink while warming, grey with the cooler off) and the two gauges in the colours of their
// thresholds: deviation up to 1, 2, 4, 8 °C and beyond; power from 90, 93, 96, 99 %.
TEST_F(CameraConsole, TheCameraTemperatureAndItsGauges)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QColor grey(192, 192, 192), green(0, 255, 0), lightYellow(255, 255, 100), yellow(255, 255, 0),
        orange(255, 128, 0), red(255, 0, 0);
    struct Row {
        const char *name;
        const char *state; // the 14 fields of camera_state
        const char *current, *setCurrent;
        QColor setBack, deviation, power;
        const char *tip;
    } rows[] = {
        {"cooling, 2 degrees off, 95 %", "1/0/0/0/2/1/1/-20/-18/-1000/95/x/x/0", "-18", "-20", QColor(192, 192, 255), lightYellow, yellow, "95%"},
        {"cooling on target, 80 %", "1/0/0/0/2/1/1/-20/-20.4/-1000/80/x/x/0", "-20.4", "-20", QColor(192, 192, 255), green, green, "80%"},
        {"warming, 99.5 %", "1/0/0/0/2/0/2/5/-1/-1000/99.5/x/x/0", "-1", "5", QColor(255, 192, 192), orange, red, "99.5%"},
        {"cooler off, set point -20, 3.5 degrees off", "1/0/0/0/2/0/0/-1000/-16.5/-20/-1000/x/x/0", "-16.5", "-20", QColor(), yellow, grey, ""},
        {"cooler on, 9 degrees off, 90 %", "1/0/0/0/2/1/1/-25/-16/-1000/90/x/x/0", "-16", "-25", QColor(192, 192, 255), red, lightYellow, "90%"},
        {"temperature unknown", "1/0/0/0/2/1/1/-20/-1000/-1000/96/x/x/0", "", "-20", QColor(192, 192, 255), grey, orange, "96%"},
        {"camera disconnected", "0/0/0/0/2/1/1/-20/-18/-1000/95/x/x/0", "", "", QColor(), grey, grey, ""},
    };
    auto *current = control<QLineEdit>(QStringLiteral("txtTempCurrent"));
    auto *setCurrent = control<QLineEdit>(QStringLiteral("txtTempSetCurrent"));
    QWidget *deviation = control(QStringLiteral("shpTempStatus"));
    QWidget *power = control(QStringLiteral("shpPowerStatus"));
    ASSERT_TRUE(current && setCurrent && deviation && power);
    showTabOf(current);
    EXPECT_TRUE(current->isVisible());
    EXPECT_TRUE(current->isReadOnly());
    EXPECT_TRUE(setCurrent->isReadOnly());
    const QColor buttonFace = setCurrent->palette().color(QPalette::Button);
    for (const Row &r : rows) {
        sim->command(QStringLiteral("state 3 camera_state=") + QString::fromLatin1(r.state));
        const bool arrived = QTest::qWaitFor([&] {
            return current->text() == QString::fromLatin1(r.current) && setCurrent->text() == QString::fromLatin1(r.setCurrent)
                   && fillOf(deviation) == r.deviation;
        }, 20000);
        EXPECT_TRUE(arrived) << r.name << ": " << current->text().toStdString() << " / " << setCurrent->text().toStdString();
        const QColor back = r.setBack.isValid() ? r.setBack : buttonFace;
        EXPECT_EQ(setCurrent->palette().color(QPalette::Base), back) << r.name;
        EXPECT_EQ(fillOf(deviation), r.deviation) << r.name;
        EXPECT_EQ(fillOf(power), r.power) << r.name;
        EXPECT_EQ(current->toolTip(), QString::fromLatin1(r.tip)) << r.name;
    }
}

// A double-click on the camera's temperature asks the next camera status for one report of
// the cooler's deviation and power in the message log; the statuses after it report nothing.
TEST_F(CameraConsole, DoubleClickOnTheTemperatureReportsTheCoolerOnce)
{
    ASSERT_NO_FATAL_FAILURE(open());
    sim->command(QStringLiteral("state 3 camera_state=1/0/0/0/2/1/1/-20/-18/-1000/95/x/x/0"));
    auto *current = control<QLineEdit>(QStringLiteral("txtTempCurrent"));
    ASSERT_TRUE(current);
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->text() == u"-18"; }, 20000));
    const QString gap = texts.text(8207) + QStringLiteral("2.0°C"), load = texts.text(8208) + QStringLiteral("95%");
    EXPECT_FALSE(log().contains(gap));
    showTabOf(current);
    QTest::mouseDClick(current, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().contains(gap) && log().contains(load); }, 20000)) << log().toStdString();
    const int polls = int(sim->frames().filter(QStringLiteral("3<tarv_cmd_poll")).size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim->frames().filter(QStringLiteral("3<tarv_cmd_poll")).size() >= polls + 2; }, 20000));
    EXPECT_EQ(log().count(gap), 1);
    EXPECT_EQ(log().count(load), 1);
}

// The four exposure fields keep one value per exposure type: a value typed and left (Tab) is
// stored for the type shown and comes back when that type is chosen again; a text that is not
// a number of the field's kind stays in the field and stores nothing.
TEST_F(CameraConsole, ExposureFieldsAreKeptPerExposureType)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(connectCamera());
    auto *type = control<QComboBox>(QStringLiteral("cmbCameraExpType"));
    ASSERT_TRUE(type);
    showTabOf(type);
    // Chooses an exposure type with the keyboard, as a user does in the list.
    auto choose = [&](int wanted) {
        type->setFocus();
        for (int i = 0; i < 4 && type->currentIndex() < wanted; ++i)
            QTest::keyClick(type, Qt::Key_Down);
        for (int i = 0; i < 4 && type->currentIndex() > wanted; ++i)
            QTest::keyClick(type, Qt::Key_Up);
        ASSERT_EQ(type->currentIndex(), wanted);
    };
    auto setting = [&](const char *key) -> QString {
        const QString k = QString::fromLatin1(key);
        if (k == u"exp_len_light")
            return QString::number(double(params.get(SngKey::Tarv_exp_len_light)));
        if (k == u"exp_len_flat")
            return QString::number(double(params.get(SngKey::Tarv_exp_len_flat)));
        if (k == u"file_index_dark")
            return QString::number(params.get(IntKey::Tarv_file_index_dark));
        if (k == u"root_file_flat")
            return params.get(StrKey::Tarv_root_file_flat);
        if (k == u"exp_nb_bias")
            return QString::number(params.get(IntKey::Tarv_exp_nb_bias));
        if (k == u"exp_nb_light")
            return QString::number(params.get(IntKey::Tarv_exp_nb_light));
        if (k == u"file_index_light")
            return QString::number(params.get(IntKey::Tarv_file_index_light));
        return QStringLiteral("?");
    };
    struct Row {
        const char *name;
        const char *field;
        int type;
        const char *typed;
        const char *key;
        const char *stored; // the setting afterwards, and the field when the type comes back
    } rows[] = {
        {"light exposure", "txtCameraExposure", 0, "120", "exp_len_light", "120"},
        {"flat exposure with a decimal", "txtCameraExposure", 2, "2.5", "exp_len_flat", "2.5"},
        {"dark start index", "txtCameraFileIndex", 1, "7", "file_index_dark", "7"},
        {"flat file root", "txtCameraFileRoot", 2, "M 31", "root_file_flat", "M 31"},
        {"bias count", "txtCameraNbExposures", 3, "5", "exp_nb_bias", "5"},
        {"count that is no integer", "txtCameraNbExposures", 0, "abc", "exp_nb_light", "1"},
        {"index beyond 16 bits", "txtCameraFileIndex", 0, "40000", "file_index_light", "1"},
    };
    for (const Row &r : rows) {
        choose(r.type);
        auto *field = control<QLineEdit>(QString::fromLatin1(r.field));
        ASSERT_TRUE(field) << r.name;
        // Entering the field selects its whole text: what is typed replaces it.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 4, field->height() / 2));
        QTest::keyClicks(field, QString::fromLatin1(r.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(r.typed)) << r.name;
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_FALSE(field->hasFocus()) << r.name;
        EXPECT_EQ(setting(r.key), QString::fromLatin1(r.stored)) << r.name;
        EXPECT_EQ(field->text(), QString::fromLatin1(r.typed)) << r.name << ": a refused text stays";
        // Another type, then this one again.
        choose(r.type == 1 ? 0 : 1);
        choose(r.type);
        EXPECT_EQ(field->text(), QString::fromLatin1(r.stored)) << r.name;
    }
    EXPECT_TRUE(sink.boxes().empty());
}

// A double-click on the climate chart puts the temperature history on the clipboard: a header
// of three columns, then one line a sample (its PC time, outside and inside temperatures), and
// says so in an information box; with no sample, the header alone.
TEST_F(CameraConsole, ClimateHistoryToTheClipboard)
{
    core::ParamStore bare;
    core::UiTexts bareTexts;
    core::RecordingMessageSink bareSink;
    {
        TarvWindow empty(bare, bareTexts, bareSink, LinkServices{});
        empty.resize(1200, 900);
        empty.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
        auto *view = empty.findChild<QChartView *>(QStringLiteral("mscTemp"));
        ASSERT_TRUE(view);
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Heure\tExtérieur\tIntérieur"));
        ASSERT_EQ(bareSink.boxes().size(), 1u);
        EXPECT_EQ(bareSink.boxes()[0].icon, core::MessageIcon::Information);
        EXPECT_EQ(bareSink.boxes()[0].text, QStringLiteral("Les données de température ont été copiées dans le presse-papier"));
    }

    ASSERT_NO_FATAL_FAILURE(open());
    sim->command(QStringLiteral("temp outside -2.44"));
    sim->command(QStringLiteral("temp inside 13.75"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto &h = w->link().state().history;
        return h.size() >= 3 && h.back().inside > 13.72;
    }, 60000)) << log().toStdString();
    auto *view = control<QChartView>(QStringLiteral("mscTemp"));
    ASSERT_TRUE(view);
    const std::vector<ClimateSample> history = w->link().state().history;
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), int(history.size()) + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Heure\tExtérieur\tIntérieur"));
    // The time of each sample from its Julian day (a day begins at JD n + 0.5), to the nearest
    // second; the temperatures with a sign and one decimal.
    auto signedOne = [](double t) { return (t < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(t), 'f', 1); };
    auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    for (std::size_t i = 0; i < history.size(); ++i) {
        const ClimateSample &s = history[i];
        const double day = s.julianDay + 0.5;
        const qint64 second = std::llround((day - std::floor(day)) * 86400.0) % 86400;
        const QString time = two(second / 3600) + u':' + two(second / 60 % 60) + u':' + two(second % 60);
        EXPECT_EQ(lines[int(i) + 1], time + u'\t' + signedOne(s.outside) + u'\t' + signedOne(s.inside)) << i;
    }
    EXPECT_EQ(lines.last().section(u'\t', 1), QStringLiteral("-2.4\t+13.8"));
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().back().icon, core::MessageIcon::Information);
    EXPECT_EQ(sink.boxes().back().text, texts.text(8041));
}

// The camera tab as the user sees it: the camera connected, the cooler on at 25 degrees below
// the observatory, the temperature falling; then controller 1 drops and comes back.
TEST_F(CameraConsole, PicturesOfTheCameraTabWhileCoolingAndAfterAReconnect)
{
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("4"))); // 2 °C a second
    ASSERT_NO_FATAL_FAILURE(connectCamera());
    click(QStringLiteral("cmdCoolerOn"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lamp(36)->state() == LampGreen; }, 20000)) << log().toStdString();
    auto *setPoint = control<QLineEdit>(QStringLiteral("txtTempSetPoint"));
    ASSERT_TRUE(setPoint);
    QTest::mouseClick(setPoint, Qt::LeftButton);
    QTest::keyClicks(setPoint, QStringLiteral("@25"));
    QTest::keyClick(setPoint, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim->frames().contains(QStringLiteral("3<tarv_cmd_cooler_setpoint;0;25;1;14;$")); }, 10000));
    auto *current = control<QLineEdit>(QStringLiteral("txtTempCurrent"));
    auto *setCurrent = control<QLineEdit>(QStringLiteral("txtTempSetCurrent"));
    ASSERT_TRUE(current && setCurrent);
    // Inside 13.7 °C, sent rounded: the set point in use is 14 - 25 = -11; the camera falls
    // towards it from the ambient 12 °C.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setCurrent->text() == u"-11" && current->text().toDouble() < 4; }, 30000))
        << current->text().toStdString() << " " << log().toStdString();
    EXPECT_GT(current->text().toDouble(), -11);
    saveShot(QStringLiteral("/tmp/qor-console-camera-cooling.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return current->text() == u"-11"; }, 30000)) << current->text().toStdString();
    saveShot(QStringLiteral("/tmp/qor-console-camera-cooled.png"));

    // Controller 1 drops; the console stays connected with the PC controller's camera.
    sim->command(QStringLiteral("close 1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->lamp(1)->state() == LampRed; }, 20000)) << log().toStdString();
    saveShot(QStringLiteral("/tmp/qor-console-camera-controller1-lost.png"));
    if (w->connectButton()->isEnabled()) {
        QTest::mouseClick(w->connectButton(), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return w->lamp(1)->state() == LampGreen; }, 30000);
    }
    QTest::qWait(2500);
    saveShot(QStringLiteral("/tmp/qor-console-camera-after-reconnect.png"));
    EXPECT_EQ(w->lamp(36)->state(), LampGreen);
}


// Before any sample the chart's five temperature labels already stand beside its plot: the
// lowest at the plot's bottom edge, the highest at its top edge, as the chart draws them.
TEST(ClimateChartLabels, BesideThePlotBeforeAnySample)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    TarvWindow w(params, texts, sink, LinkServices{});
    w.resize(1200, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ClimateChart *chart = w.climateChart();
    auto *view = chart->findChild<QChartView *>(QStringLiteral("mscTemp"));
    ASSERT_TRUE(view);
    const QList<QLabel *> labels = chart->temperatureLabels();
    ASSERT_EQ(labels.size(), 5);
    auto edge = [&](QPointF p) {
        return view->viewport()->mapTo(chart, view->mapFromScene(view->chart()->mapToScene(p))).y();
    };
    auto centre = [&](QLabel *l) { return l->geometry().center().y(); };
    const double tolerance = QFontMetrics(labels[0]->font()).height() / 4.0 + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRectF area = view->chart()->plotArea();
        return std::abs(centre(labels[0]) - edge(area.bottomLeft())) <= tolerance
               && std::abs(centre(labels[4]) - edge(area.topLeft())) <= tolerance;
    }, 5000)) << centre(labels[0]) << " " << edge(view->chart()->plotArea().bottomLeft()) << " " << centre(labels[4]) << " "
              << edge(view->chart()->plotArea().topLeft());
    for (QLabel *l : labels)
        EXPECT_FALSE(l->text().isEmpty());
}
