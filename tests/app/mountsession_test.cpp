// The running program with a simulated LX200 mount on a pseudo-terminal: connecting starts
// the position poll, and the polled position moves the chart's telescope marker.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/compute/chartengine.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor::app;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(MountSession, PolledPositionMovesTheTelescopeMarker)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QProcess sim;
    sim.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qor_mount_simulator"));
    sim.setArguments({QStringLiteral("--family"), QStringLiteral("lx200")});
    sim.start();
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString device = QString::fromLatin1(sim.readLine()).trimmed();

    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = dir.path();
    env.workFolder = dir.path();
    env.documentsFolder = dir.path();
    env.interactive = false;
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("qor.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                             "Map_field=1\r\nRa_h=5\r\nRa_m=35\r\nRa_s=0\r\nDe_d=10\r\nDe_m=0\r\nDe_s=0\r\n"
                             "Field_x_d=60\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=60\r\nField_y_m=0\r\n"
                             "Field_y_s=0\r\nTelescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%2\r\n"
                             "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\n")
                  .arg(data, device)
                  .toUtf8());
    ini.close();
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    app.mainWindow()->resize(1000, 760);
    QCoreApplication::processEvents();

    MountSession &mount = app.services()->mount();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    auto &markers = app.services()->engine().markers();
    ASSERT_TRUE(waitFor([&] { return markers.TelescopeMarkerShown != 0; }, 5000));
    const float x0 = markers.TelescopeMarkerX, y0 = markers.TelescopeMarkerY;
    EXPECT_NEAR(mount.state().PolledRA, vur::Hms2R(5, 34, 32), 1e-9);

    // A goto further south moves the marker down the picture.
    mount.control().SlewTelescopeTo(vur::Hms2R(5, 34, 32), vur::D2R(2.0));
    EXPECT_TRUE(waitFor([&] { return markers.TelescopeMarkerY > y0 + 10; }, 5000))
        << "marker " << x0 << "," << y0 << " -> " << markers.TelescopeMarkerX << "," << markers.TelescopeMarkerY;
    mount.disconnectMount();
    waitFor([&] { return !mount.serial().link().isOpen(); }, 3000);
    // A disconnected mount leaves no marker on the chart.
    EXPECT_TRUE(waitFor([&] { return !mount.connected() && markers.TelescopeMarkerShown == 0; }, 3000));
    EXPECT_EQ(markers.TelescopeMarkerX, -1000.0f);
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << b.text.toStdString();
    app.mainWindow()->close();
    sim.kill();
    sim.waitForFinished(2000);
}

// The AudeCom reversal during a flip asks the user through the program's message boxes:
// warning, title 5448, text 5455 and 5456 on two lines, OK goes on and Cancel does not.
TEST(MountSession, AudeComReversalPromptIsTheProgramsQuestion)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    qor::test::writeFile(QDir(dir.path()).filePath(QStringLiteral("qor.ini")),
                         QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n")
                             .arg(data)
                             .toUtf8());
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    auto &prompt = app.services()->mount().control().hooks().audeReversalPrompt;
    ASSERT_TRUE(prompt);
    sink.presetAnswer(qor::core::Cancel);
    EXPECT_FALSE(prompt());
    sink.presetAnswer(qor::core::Ok);
    EXPECT_TRUE(prompt());
    ASSERT_EQ(sink.boxes().size(), 2u);
    const auto &box = sink.boxes().front();
    EXPECT_EQ(box.icon, qor::core::MessageIcon::Warning);
    EXPECT_EQ(box.title, app.texts().text(5448));
    EXPECT_EQ(box.text, app.texts().text(5455) + QStringLiteral("\r\n") + app.texts().text(5456));
    EXPECT_EQ(box.buttons, qor::core::Ok | qor::core::Cancel);
    app.mainWindow()->close();
}
