// The object information in the running program: a real chart's SAO star shown through
// ShowObjectInformation fills the information window and the side panel's content; the
// chart computation writes the distance file.
#include "app/application.h"
#include "app/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "core/settings/paramstore.h"
#include "info/windows/infowindow.h"
#include "support/testsupport.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;

namespace {

void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// A PC clock whose machine runs in the zone UT + zoneHours.
class FixedClock : public qor::core::Clock {
public:
    explicit FixedClock(vur::DateRecord d, double zoneHours = 0.0) : m_date(d), m_zone(zoneHours) {}
    vur::DateRecord read() const override { return m_date; }
    vur::DateRecord readUt() const override
    {
        vur::DateRecord shown = m_date, ut;
        vur::Legal2UT(shown, ut, m_zone, 1, 0);
        return ut;
    }

private:
    vur::DateRecord m_date;
    double m_zone;
};

// The application on the real data, Paris on 2024-01-15 at 21:00 UT, a 60-degree field
// view centred on Orion, drawn with star discs (no synthetic images).
class RunningChart : public ::testing::Test {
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
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                 "Zoom_factor=1\r\nSynthDisplay=0\r\n"
                                 "Time_increment=2\r\nTime_increment_val=1\r\n")
                          .arg(data)
                          .toUtf8()
                      + viewSettings().toUtf8());
        ini.close();
        app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &sink, env);
        ASSERT_TRUE(app->start());
        app->mainWindow()->resize(1000, 760);
        drawn();
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    // The view of the chart, settings lines of qor.ini.
    virtual QString viewSettings() const
    {
        return QStringLiteral("Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=2\r\nDe_m=0\r\nDe_s=0\r\n"
                              "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\n"
                              "Field_y_m=0\r\nField_y_s=0\r\n");
    }

    ChartPicture &picture() { return *app->mainWindow()->picMap(); }
    qor::chart::ChartEngine &engine() { return app->services()->engine(); }
    // Processes events until the chart was drawn again after the present count.
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    void runEntry(const char *name)
    {
        QAction *a = app->mainWindow()->entry(QString::fromLatin1(name));
        if (!a)
            a = app->mainWindow()->button(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        const int before = picture().drawingCount();
        a->trigger();
        waitFor([&] { return picture().drawingCount() > before; });
    }
    void typeOnChart(const QString &text)
    {
        const int before = picture().drawingCount();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&picture(), &key);
        waitFor([&] { return picture().drawingCount() > before; }, 1000);
    }
    const vur::ChartObject *find(const char *designation)
    {
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (std::strncmp(objects.records[std::size_t(i)].Designation, designation, 24) == 0)
                return &objects.records[std::size_t(i)];
        return nullptr;
    }

    QString data;
    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    std::unique_ptr<Application> app;
};

TEST_F(RunningChart, ShowObjectInformationFillsTheWindowAndThePanel)
{
    const vur::ChartObject *betelgeuse = find("SAO 113271");
    ASSERT_NE(betelgeuse, nullptr);
    ObjectInformationService &service = app->services()->objectInformation();
    qor::info::ObjectInfo panel;
    service.renderSidePanel = [&](const qor::info::ObjectInfo &i) { panel = i; };
    // Integrated into the side panel: the window stays as it is.
    app->params().set(IntKey::Info_integrate, 1);
    app->params().set(IntKey::Control_pannel, 1);
    service.ShowObjectInformation(*betelgeuse);
    EXPECT_FALSE(service.infoWindow().isVisible());
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("B\u00e9telgeuse"));
    app->params().set(IntKey::Info_integrate, 0);
    service.ShowObjectInformation(*betelgeuse);
    qor::info::InfoWindow &w = service.infoWindow();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtInfoName"))->text(), QStringLiteral("SAO 113271"));
    EXPECT_TRUE(w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText().contains(
        QStringLiteral("HD 39801")));
    EXPECT_EQ(panel.cells[15].text, QStringLiteral("B\u00e9telgeuse"));
    EXPECT_EQ(panel.cells[16].text, QStringLiteral("alpha Orionis"));
    EXPECT_FALSE(panel.cells[5].text.isEmpty()) << "azimuth";
    EXPECT_TRUE(sink.boxes().empty());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.isVisible());
    // The chart computation wrote the field's distances.
    QFile adi(QDir(dir.path()).filePath(QStringLiteral("vur.adi")));
    ASSERT_TRUE(adi.open(QIODevice::ReadOnly));
    EXPECT_FALSE(adi.readAll().isEmpty());
}

} // namespace
