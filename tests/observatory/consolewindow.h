#pragma once
// The console window offscreen on the observatory simulator's ports: the simulator, the
// settings, the window's boxes and its services; shown, active, and connected on request.
#include "observatory/windows/consolecommands.h"
#include "observatory/windows/tarvwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qor::test {

class ConsoleWindowTest : public ::testing::Test {
public:
    // The simulator (its time scale first in simArgs when given) and the window, shown and
    // active; the settings and services set before are kept.
    void openWindow(const QStringList &simArgs)
    {
        sim = std::make_unique<ObservatorySim>(simArgs.contains(QStringLiteral("--time-scale"))
                                                   ? simArgs
                                                   : QStringList{QStringLiteral("--time-scale"), QStringLiteral("60")} + simArgs);
        ASSERT_TRUE(sim->started());
        sim->pointAt(params);
        services.connectPassword = [] { return QStringLiteral("secret"); };
        services.workFolder = [this] { return work.path(); };
        w = std::make_unique<observatory::TarvWindow>(params, texts, sink, services);
        w->resize(1200, 900);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Connecter clicked; until the console shows what the test waits for (by default
    // controller 1 and the mount connected).
    void connectConsole(std::function<bool()> shown = {})
    {
        if (!shown)
            shown = [this] { return w->lamp(1)->state() == observatory::LampGreen && w->lamp(29)->state() == observatory::LampGreen; };
        QTest::mouseClick(w->connectButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(shown, 60000)) << log().toStdString();
    }
    QString log() const { return w ? w->messages()->toPlainText() : QString(); }
    // The boxes shown and the log, for a failure's message.
    std::string boxes() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << QStringLiteral("[%1] %2 | %3").arg(int(b.icon)).arg(b.title, b.text);
        return (out.join(u'\n') + u'\n' + log()).toStdString();
    }
    template <class T = QWidget>
    T *control(const QString &name) const
    {
        return w->findChild<T *>(name);
    }
    // Shows the commands tab that holds the control.
    void showTabOf(QWidget *c)
    {
        observatory::ConsoleCommandsPanel *commands = observatory::CommandsOf(*w);
        for (int i = 0; i < commands->count(); ++i)
            if (commands->widget(i)->isAncestorOf(c))
                QTest::mouseClick(commands->tabBar(), Qt::LeftButton, {}, commands->tabBar()->tabRect(i).center());
    }
    // The whole console, its scrolled parts included.
    void saveShot(const QString &path) const
    {
        auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scrConsole"));
        QWidget *whole = scroll ? scroll->widget() : static_cast<QWidget *>(w.get());
        // The first picture lays the climate chart out; its labels follow its plot for the second.
        (void)whole->grab();
        QTest::qWait(50);
        whole->grab().save(path);
    }

    QTemporaryDir work;
    std::unique_ptr<ObservatorySim> sim;
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    observatory::LinkServices services;
    std::unique_ptr<observatory::TarvWindow> w;
};

} // namespace qor::test
