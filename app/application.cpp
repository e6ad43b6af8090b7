#include "app/application.h"

#include "app/mainwindow.h"
#include "app/qtmessagesink.h"

namespace qor::app {

Application::Application(QStringList arguments, core::MessageSink *sink)
    : m_arguments(std::move(arguments))
{
    if (!sink) {
        m_ownSink = std::make_unique<QtMessageSink>();
        sink = m_ownSink.get();
    }
    m_messages = std::make_unique<core::Messages>(m_texts, *sink);
}

Application::~Application() = default;

bool Application::start()
{
    m_mainWindow = std::make_unique<MainWindow>(*this);
    if (m_ownSink)
        m_ownSink->setParent(m_mainWindow.get());
    m_mainWindow->show();
    return true;
}

} // namespace qor::app
