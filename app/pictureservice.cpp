#include "app/pictureservice.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "images/windows/picturewindow.h"

#include <QApplication>
#include <QTimer>

namespace qor::app {

PictureService::PictureService(Application &app) : m_app(app) {}

PictureService::~PictureService()
{
    delete m_window.data();
}

images::PictureModel &PictureService::model()
{
    if (!m_model) {
        const AppState &s = m_app.state();
        m_model = std::make_unique<images::PictureModel>(
            m_app.messages(), m_app.params(),
            images::PictureEnvironment{s.WorkFolder, s.ProgramFolder, s.StartMode, 20000});
        m_model->busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
    }
    return *m_model;
}

images::PictureWindow &PictureService::window()
{
    if (!m_window) {
        // A tool window of the main window; alone (start mode 1) it is the program's window.
        QWidget *parent = m_app.state().StartMode == 1 ? nullptr : m_app.mainWindow();
        m_window = new images::PictureWindow(model(), m_app.texts(), parent);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->closed = [this] {
            if (m_app.state().StartMode != 1)
                return;
            // Alone, the picture window is the program: closing it ends Qor as the main
            // window's close does (settings saved).
            QPointer<QWidget> main = m_app.mainWindow();
            QTimer::singleShot(0, [main] {
                if (main)
                    main->close();
                QCoreApplication::quit();
            });
        };
        m_app.toolWindows().registerWindow(QStringLiteral("fmPicture"), m_window);
    }
    return *m_window;
}

void PictureService::showWindow()
{
    images::PictureWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

void PictureService::ShowImageProcessing()
{
    const bool wasShown = m_window && m_window->isVisible();
    images::PictureWindow &w = window();
    showWindow();
    const images::DisplayedImageState &s = model().state();
    // Shown again after a close: the remembered image comes back.
    if (!wasShown && s.LastLoadType > 0 && model().picture().isNull() == false) {
        w.refresh(true);
    } else if (!wasShown && s.LastLoadType > 0 && !s.LastLoadPath.isEmpty()) {
        model().state().ChartMatchStatus = 0;
        if (model().LoadImageFile(s.LastLoadType, s.LastLoadPath, s.LastLoadTitle, s.LastLoadToBackground, -1, 0,
                                  QString(), 0, 0, 0))
            w.refresh(true);
    }
}

void PictureService::OpenImage(const QString &path)
{
    showWindow();
    window().openFile(path);
}

std::pair<int, int> PictureService::ImageSize() const
{
    if (!m_model)
        return {0, 0};
    return {m_model->image().Width, m_model->image().Height};
}

} // namespace qor::app
