#include "app/application.h"
#include "app/mainwindow.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(MainWindow, OpensTitledQorWithReadyStatus)
{
    qor::core::RecordingMessageSink sink;
    qor::app::Application app({QStringLiteral("qor")}, &sink);
    ASSERT_TRUE(app.start());
    auto *window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Qor"));
    auto *legend = window->findChild<QLabel *>(QStringLiteral("txtLegend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->text(), QStringLiteral("Prêt"));
    window->close();
}
