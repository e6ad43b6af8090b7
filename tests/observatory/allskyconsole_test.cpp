// The console window's all-sky frame with real clicks: switched on in passive mode against
// the simulator's service platform, the picture downloaded behind Basic authentication and
// shown, the management window opened from the frame, the camera switched off again.
#include "observatory/windows/tarvwindow.h"

#include "observatory/console/allskytimer.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/allskywindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

TEST(AllSkyConsole, PassiveCameraShowsItsPictureInTheConsole)
{
    QTemporaryDir work, served;
    {
        QImage image(1280, 960, QImage::Format_RGB32);
        image.fill(QColor(20, 30, 90));
        image.save(served.filePath(QStringLiteral("sky.jpg")), "JPG");
    }
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60"), QStringLiteral("--allsky-image"),
                              served.filePath(QStringLiteral("sky.jpg"))});
    ASSERT_TRUE(sim.started());
    core::ParamStore params;
    params.set(IntKey::Tarv_local_network, 1);
    params.set(LngKey::Tarv_port_1, sim.port("c1"));
    params.set(LngKey::Tarv_port_2, sim.port("c2"));
    params.set(LngKey::Tarv_port_pc, sim.port("pc"));
    params.set(LngKey::Tarv_tempserver_port, sim.port("udp"));
    params.set(LngKey::Tarv_port_ser, sim.port("ser"));
    params.set(LngKey::Tarv_allsky_http_port, sim.port("http_ser"));
    params.set(IntKey::Tarv_poll_interval, 1);
    params.set(IntKey::Tarv_allsky_type, 1);
    params.set(IntKey::Tarv_allsky_mode, 2);
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.connectPassword = [] { return QStringLiteral("secret"); };
    services.workFolder = [&work] { return work.path(); };
    TarvWindow w(params, texts, sink, services);
    AllSkyOf(w).services().httpPassword = [] { return QStringLiteral("melk_vorbin"); };
    w.resize(1200, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    AllSkyPanel *panel = AllSkyPanelOf(w);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(qobject_cast<QRadioButton *>(panel->control(QStringLiteral("optAllSky(2)")))->isChecked());
    EXPECT_EQ(panel->noImage()->text(), texts.text(7747));

    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    auto *on = qobject_cast<QPushButton *>(panel->control(QStringLiteral("cmdTarvOnOff(10)")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return on->isEnabled(); }, 60000)) << w.messages()->toPlainText().toStdString();
    EXPECT_TRUE(panel->control(QStringLiteral("optAllSky(1)"))->isEnabled()) << "enabled by the connection";
    QTest::mouseClick(on, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->shownCount() >= 1; }, 30000)) << w.messages()->toPlainText().toStdString();
    EXPECT_EQ(w.lamp(12)->state(), LampGreen);
    EXPECT_TRUE(w.messages()->toPlainText().contains(texts.text(8630)));
    EXPECT_FALSE(panel->noImage()->isVisible());
    const QImage shown = panel->image()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 90, 8);
    EXPECT_TRUE(QFile::exists(QDir(work.path()).filePath(QStringLiteral("tarv_as.jpg"))));
    // No exposure was asked in passive mode.
    for (const QString &f : sim.frames())
        EXPECT_FALSE(f.contains(u"tarv_cmd_allsky_exposure")) << f.toStdString();

    // The management window from the frame's button.
    QTest::mouseClick(panel->control(QStringLiteral("MenuItemAllSkyManagement")), Qt::LeftButton);
    ASSERT_NE(panel->management(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->management()->statusLabel()->text() == u"Idle"; }, 30000))
        << panel->management()->statusLabel()->text().toStdString();
    panel->management()->hide();
    w.grab().save(QStringLiteral("/tmp/qor-tarv-allsky.png"));

    QTest::mouseClick(panel->control(QStringLiteral("cmdTarvOnOff(11)")), Qt::LeftButton);
    EXPECT_EQ(w.lamp(12)->state(), LampDarkGreen);
    EXPECT_TRUE(panel->image()->pixmap().isNull());
    EXPECT_EQ(panel->noImage()->text(), texts.text(7747));
    EXPECT_TRUE(w.messages()->toPlainText().contains(texts.text(8631)));
}
