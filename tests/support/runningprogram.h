#pragma once
// The whole program started offscreen on the built catalogue data, for the tests that
// drive it as a user would: Paris on 2024-01-15 at 21:00 UT, a 60-degree field view on
// Orion drawn with star discs, every box recorded by a RecordingMessageSink. Only the app
// area's tests include it (it needs the qor_app library).
#include "app/application.h"
#include "app/chartmouse.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/compute/chartengine.h"
#include "chart/painter/labellimits.h"
#include "support/waitfor.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace qor::test {

// Closes every modal window and popup menu shortly after it opens, so that a command that
// shows one returns; counts what it closed.
class ModalCloser {
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeNow(); });
        m_timer.start();
    }
    void closeNow()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            ++closed;
            popup->close();
        }
        if (QWidget *m = QApplication::activeModalWidget()) {
            ++closed;
            if (beforeClose)
                beforeClose(m);
            // Closed by the look (an OK clicked there): its own answer stands.
            if (!m->isVisible())
                return;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    }
    int closed = 0;
    // Looks at each modal window as it stands, before it is closed.
    std::function<void(QWidget *)> beforeClose;

private:
    QTimer m_timer;
};

class RunningProgram : public ::testing::Test {
public:
    void SetUp() override
    {
        data = dataDir();
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data in " << data.toStdString();
        ASSERT_TRUE(dir.isValid());
        // The help pages beside the program.
        const QDir help(sourceDir() + QStringLiteral("/resources/help"));
        QDir().mkpath(dir.filePath(QStringLiteral("help")));
        for (const QString &f : help.entryList(QDir::Files))
            QFile::copy(help.filePath(f), dir.filePath(QStringLiteral("help/") + f));
        env.programFolder = env.workFolder = env.documentsFolder = dir.path();
        env.interactive = false;
        // A command socket of its own: test programs run side by side.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
        probe.close();
        writeFile(dir.filePath(QStringLiteral("qor.ini")),
                  (QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                  "Command_socket_port=%2\r\n"
                                  "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                  "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                  "Zoom_factor=1\r\nSynthDisplay=0\r\nTime_increment=2\r\nTime_increment_val=1\r\n"
                                  "Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=2\r\nDe_m=0\r\nDe_s=0\r\n"
                                  "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\n"
                                  "Field_y_m=0\r\nField_y_s=0\r\n")
                       .arg(data)
                       .arg(port)
                   + extraSettings())
                      .toUtf8());
        startProgram();
    }
    // Starts the program on the work folder as it stands.
    void startProgram()
    {
        app = std::make_unique<app::Application>(arguments(), &messageSink(), env);
        ASSERT_TRUE(app->start());
        w = app->mainWindow();
        if (const QSize size = mainWindowSize(); size.isValid())
            w->resize(size);
        drawn();
        app::CommandTargets &t = w->commands().targets;
        t.shellOpen = [this](const QString &p) {
            opened << p;
            return 42;
        };
        t.openFileDialog = [](const app::FileDialogRequest &) { return QString(); };
        t.saveFileDialog = [](const app::FileDialogRequest &) { return QString(); };
        startView = engine().view();
    }
    void TearDown() override
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
    }
    // Ends the program as a user does (its settings written) and starts it again on the same
    // work folder and settings file.
    void restart()
    {
        TearDown();
        app.reset();
        w = nullptr;
        startProgram();
    }
    // More settings lines of qor.ini ("Key=Value\r\n").
    virtual QString extraSettings() const { return {}; }
    // The main window's size for the test; an invalid size keeps the one the program chose.
    virtual QSize mainWindowSize() const { return {1000, 760}; }
    // The program's command line, the program's name first.
    virtual QStringList arguments() const { return {QStringLiteral("qor")}; }
    // Where the program's boxes go: recorded (`sink`) unless a test shows them for real.
    virtual core::MessageSink &messageSink() { return sink; }

    chart::ChartPicture &picture() { return *w->picMap(); }
    chart::ChartEngine &engine() { return app->services()->engine(); }
    app::ChartMouse &mouse() { return *app->services()->mouse(); }
    void drawn()
    {
        const int before = picture().drawingCount();
        app->RequestChartRedraw();
        waitFor([&] { return picture().drawingCount() > before && app->state().ChartRedrawPending == 0; });
        QCoreApplication::processEvents();
    }
    // The reply to a request on the program's command socket, read while the program's
    // events run (up to its closing CR LF).
    QString socket(const QString &request)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (!s.waitForConnected(3000))
            return QStringLiteral("no connection");
        s.write(request.toLatin1());
        QString reply;
        waitFor([&] {
            reply += QString::fromLatin1(s.readAll());
            return reply.endsWith(QLatin1String("\r\n"));
        });
        return reply.trimmed();
    }
    // Sends a request that has no reply ("/ow") and lets the program serve it.
    void sendOnly(const QByteArray &request)
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(s.waitForConnected(3000));
        s.write(request);
        s.waitForBytesWritten(3000);
        waitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 5000);
    }

    // A chart object of the last computation by its designation (the first 24 characters).
    const vur::ChartObject *find(const char *designation)
    {
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (std::strncmp(objects.records[std::size_t(i)].Designation, designation, 24) == 0)
                return &objects.records[std::size_t(i)];
        return nullptr;
    }
    // Picture pixels (fractional) of a picture place in twips.
    QPointF picturePixels(double x, double y) const
    {
        const app::ProgramConstants &c = app->constants();
        return {x / c.ScreenTwipsPerPixelX, y / c.ScreenTwipsPerPixelY};
    }
    QPointF centrePixel() { return picturePixels(engine().view().ScreenCentreX, engine().view().ScreenCentreY); }
    // Where a chart object is drawn, in picture pixels.
    QPointF drawnPixel(const vur::ChartObject &o)
    {
        const chart::ChartView &v = engine().view();
        return picturePixels(v.pictureX(o.X), v.pictureY(o.Y));
    }
    // Pixels of the view centre's rounding to whole seconds of time and of arc (the settings and
    // the socket keep the centre so) at declination `de` (radians).
    double centreRounding(double de)
    {
        const chart::ChartView &v = engine().view();
        const double pixelsPerRadian =
            v.Scale / app->constants().ScreenTwipsPerPixelX / (2.0 * std::tan(v.LargerField / 4.0));
        const double second = 3.14159265358979323846 / 180.0 / 3600.0;
        return pixelsPerRadian * std::hypot(7.5 * second * std::cos(de), 0.5 * second);
    }
    QPoint pixelOf(const vur::ChartObject &o)
    {
        const chart::ChartView &v = engine().view();
        const app::ProgramConstants &c = app->constants();
        return {int(std::floor(v.pictureX(o.X) / c.ScreenTwipsPerPixelX)),
                int(std::floor(v.pictureY(o.Y) / c.ScreenTwipsPerPixelY))};
    }
    // The entry or tool-bar button of that name.
    QAction *action(const QString &name) const
    {
        QAction *a = w->entry(name);
        return a ? a : w->button(name);
    }
    // The menus an entry sits in, outermost first; empty for a tool-bar button.
    static QList<QMenu *> menusOf(QAction *a)
    {
        QList<QMenu *> chain;
        for (QAction *item = a; item;) {
            QMenu *menu = nullptr;
            for (QObject *owner : item->associatedObjects())
                if ((menu = qobject_cast<QMenu *>(owner)))
                    break;
            if (!menu)
                break;
            chain.prepend(menu);
            item = menu->menuAction();
        }
        return chain;
    }
    // Whether a user sees the entry: in a shown menu of the menu bar or of the chart's context
    // menu, or a button of a shown tool bar. Opening each menu on the way lets the program set
    // the entries' state as it does for a user.
    bool findable(QAction *a)
    {
        if (!a || !a->isVisible())
            return false;
        const QList<QMenu *> chain = menusOf(a);
        if (!chain.isEmpty()) {
            for (QMenu *m : chain) {
                if (!m->menuAction()->isVisible())
                    return false;
                QMetaObject::invokeMethod(m, "aboutToShow", Qt::DirectConnection);
            }
            return true;
        }
        for (QToolBar *bar : {w->mainToolBar(), w->secondaryToolBar()})
            if (QWidget *b = bar->widgetForAction(a))
                return bar->isVisible() && b->isVisible();
        return false;
    }
    // The entries of the chart's context menu and its submenus.
    QSet<QString> contextEntryNames() const
    {
        QSet<QString> names;
        std::function<void(QMenu *)> collect = [&](QMenu *m) {
            for (QAction *a : m->actions()) {
                names.insert(a->objectName());
                if (a->menu())
                    collect(a->menu());
            }
        };
        collect(w->menu(QStringLiteral("MapContextMenu")));
        return names;
    }
    // The brightest object of the chart's picture of a kind (a star, or a deep-sky object).
    const vur::ChartObject *brightest(bool deepSky)
    {
        const vur::ChartObject *found = nullptr;
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            if (chart::IsDeepSkyKind(o) != deepSky || !(o.Magnitude > -50.0f))
                continue;
            if (picture().rect().adjusted(8, 8, -8, -8).contains(pixelOf(o)) && (!found || o.Magnitude < found->Magnitude))
                found = &o;
        }
        return found;
    }
    // The chart's context menu opened, from the first view, on its brightest star (or deep-sky
    // object); `closer` closes the menu as it opens.
    void openContextMenu(ModalCloser &closer, bool deepSky = false)
    {
        app->params().set(core::IntKey::Map_field, 1);
        engine().SetView(startView.CentreRA, startView.CentreDE, startView.FieldWidth, startView.FieldHeight);
        drawn();
        const vur::ChartObject *o = brightest(deepSky);
        ASSERT_TRUE(o) << engine().buffers().ChartObjects.count << " objects";
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, pixelOf(*o));
        closer.closeNow();
    }

    // Boxes recorded since the last clear whose text says the command has nothing behind it
    // (unconnected: an internal fault; or a stub's "not available yet").
    QStringList notAvailableBoxes() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            if (saysUnconnected(b.text))
                out << b.text;
        return out;
    }

    QString data;
    QTemporaryDir dir;
    app::AppEnvironment env;
    core::RecordingMessageSink sink;
    std::unique_ptr<app::Application> app;
    app::MainWindow *w = nullptr;
    QStringList opened;
    quint16 port = 0;
    // The view of the first chart.
    chart::ChartView startView;
};

} // namespace qor::test
