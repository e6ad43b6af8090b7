#include "app/mainwindow.h"

#include "app/application.h"

#include <QApplication>
#include <QLabel>
#include <QStatusBar>

namespace qor::app {

MainWindow::MainWindow(Application &app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_status(app.texts(), *this)
{
    setObjectName(QStringLiteral("fmMainWindow"));
    setWindowTitle(app.texts().text(3));
    m_txtLegend = new QLabel(this);
    m_txtLegend->setObjectName(QStringLiteral("txtLegend"));
    statusBar()->addWidget(m_txtLegend, 1);
    resize(1024, 700);
    m_status.SetStatusText(1);
}

void MainWindow::setStatusText(const QString &text)
{
    m_txtLegend->setText(text);
}

void MainWindow::setStatusColour(std::uint32_t colour)
{
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    m_txtLegend->setStyleSheet(QStringLiteral("color: %1").arg(c.name()));
}

void MainWindow::beep()
{
    QApplication::beep();
}

void MainWindow::repaintStatus()
{
    m_txtLegend->repaint();
}

} // namespace qor::app
