// The console window offscreen: real clicks on Connect and Disconnect against the observatory
// simulator, the lamps and cells after a poll, no lamp repainted by a steady observatory, and
// a picture of the window to look at.
#include "observatory/windows/tarvwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/windows/infopopup.h"
#include "observatory/windows/skyplotwidget.h"
#include "observatorysim.h"

#include <QSignalSpy>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;

TEST(TarvWindow, ConnectsShowsTheObservatoryAndDisconnects)
{
    test::ObservatorySim sim({QStringLiteral("--time-scale"), QStringLiteral("60")});
    ASSERT_TRUE(sim.started());
    core::ParamStore params;
    params.set(IntKey::Tarv_local_network, 1);
    params.set(LngKey::Tarv_port_1, sim.port("c1"));
    params.set(LngKey::Tarv_port_2, sim.port("c2"));
    params.set(LngKey::Tarv_port_pc, sim.port("pc"));
    params.set(LngKey::Tarv_tempserver_port, sim.port("udp"));
    params.set(IntKey::Tarv_poll_interval, 1);
    params.set(IntKey::Tarv_temp_plot_poll, 1);
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    LinkServices services;
    services.connectPassword = [] { return QStringLiteral("secret"); };
    TarvWindow w(params, texts, sink, services);
    w.resize(1000, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contrôle de l'observatoire distant"));
    EXPECT_EQ(w.connectButton()->text(), QStringLiteral("Connecter"));
    EXPECT_FALSE(w.disconnectButton()->isEnabled());
    EXPECT_EQ(w.lamp(1)->state(), LampGrey);

    QTest::mouseClick(w.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.lamp(1)->state() == LampGreen && w.lamp(29)->state() == LampGreen
                                             && w.lamp(3)->state() == LampGreen && w.chartPointCount() >= 2; }, 60000))
        << w.messages()->toPlainText().toStdString();
    EXPECT_TRUE(w.disconnectButton()->isEnabled());
    EXPECT_FALSE(w.connectButton()->isEnabled());
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblRoof"))->text(), QStringLiteral("Fermé"));
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblRoof"))->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(w.lamp(4)->toolTip(), QStringLiteral("Le routeur est accessible"));
    EXPECT_TRUE(w.messages()->toPlainText().contains(QStringLiteral("Connecté au contrôleur 3")));
    // The mount's dot on the sky diagram and the chart's time labels.
    EXPECT_TRUE(w.skyPlot()->dot().visible);
    ASSERT_EQ(w.timeLabels().size(), 4);
    for (QLabel *t : w.timeLabels())
        EXPECT_EQ(t->text().size(), 5) << t->text().toStdString();

    // A steady observatory: the lamps of the devices are not painted again.
    QTest::qWait(300);
    const int paints = w.lamp(7)->paintCount();
    QTest::qWait(2500);
    EXPECT_EQ(w.lamp(7)->paintCount(), paints);

    const QString shot = QStringLiteral("/tmp/qor-tarv-window.png");
    w.grab().save(shot);

    QTest::mouseClick(w.disconnectButton(), Qt::LeftButton);
    EXPECT_EQ(w.lamp(1)->state(), LampGrey);
    EXPECT_FALSE(w.skyPlot()->dot().visible);
    EXPECT_TRUE(w.connectButton()->isEnabled());
    EXPECT_EQ(w.cellLabel(QStringLiteral("lblInfoController1"))->text(), QStringLiteral("---"));
    EXPECT_TRUE(sink.boxes().empty());

    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

TEST(TarvWindow, ForecastPopUpAndOptionsButton)
{
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    TarvWindow w(params, texts, sink, LinkServices{});
    w.resize(1000, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A cell without a tool tip shows nothing; one with a tip shows it a sentence to a line.
    QLabel *cell = w.cellLabel(QStringLiteral("lblWfcst(3)"));
    QTest::mousePress(cell, Qt::LeftButton);
    EXPECT_FALSE(w.popup()->isVisible());
    QTest::mouseRelease(cell, Qt::LeftButton);
    w.link().state().cells.insert(QStringLiteral("lblWfcst(3)"),
                                  Cell{QStringLiteral("Averses"), colours::PaleGrey, colours::Black,
                                       QStringLiteral("Averses. Vent 20 km/h."), true});
    w.cellChanged(QStringLiteral("lblWfcst(3)"));
    QTest::mousePress(cell, Qt::LeftButton);
    ASSERT_TRUE(w.popup()->isVisible());
    EXPECT_EQ(w.popup()->text(), QStringLiteral("Averses\nVent 20 km/h."));
    EXPECT_GT(w.popup()->y(), cell->mapToGlobal(QPoint(0, cell->height())).y());
    w.popup()->grab().save(QStringLiteral("/tmp/qor-tarv-popup.png"));
    w.popup()->HidePopupAfterDelay(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.popup()->isVisible(); }, 3000));

    QSignalSpy asked(&w, &TarvWindow::optionsRequested);
    EXPECT_EQ(w.optionsButton()->text(), QStringLiteral("Options"));
    QTest::mouseClick(w.optionsButton(), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().front().toInt(), -1);
}
