#pragma once
// The application context: owns the program-wide state (UI texts, messages, settings,
// instant, site, view, chart buffers…) and the main window. Windows and tests create it.
#include "core/messages.h"
#include "core/uitexts.h"

#include <QStringList>
#include <memory>

namespace qor::app {

class MainWindow;
class QtMessageSink;

class Application {
public:
    explicit Application(QStringList arguments, core::MessageSink *sink = nullptr);
    ~Application();

    // Runs the start-up sequence and shows the main window; false when the program must end.
    bool start();

    core::UiTexts &texts() { return m_texts; }
    core::Messages &messages() { return *m_messages; }
    MainWindow *mainWindow() { return m_mainWindow.get(); }
    const QStringList &arguments() const { return m_arguments; }

private:
    QStringList m_arguments;
    core::UiTexts m_texts;
    std::unique_ptr<QtMessageSink> m_ownSink;
    std::unique_ptr<core::Messages> m_messages;
    std::unique_ptr<MainWindow> m_mainWindow;
};

} // namespace qor::app
