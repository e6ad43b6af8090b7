#pragma once
// fmMainWindow: the main window with the chart picture and the status line.
#include "core/messages.h"

#include <QMainWindow>

class QLabel;

namespace qor::app {

class Application;

class MainWindow : public QMainWindow, public core::StatusLine {
    Q_OBJECT
public:
    explicit MainWindow(Application &app, QWidget *parent = nullptr);

    core::StatusText &status() { return m_status; }

    void setStatusText(const QString &text) override;
    void setStatusColour(std::uint32_t colour) override;
    void beep() override;
    void repaintStatus() override;

private:
    Application &m_app;
    QLabel *m_txtLegend = nullptr;
    core::StatusText m_status;
};

} // namespace qor::app
