#pragma once
// The console's all-sky controls beside the camera pictures: the acquisition mode (N, T, P)
// under imgAllSky, the sky-calibration mode (PP, A.n) of the telescope frame, their selection
// each time the console shows, and the camera's management window. The picture itself is the
// camera panel's imgAllSky; all-sky pictures are decoded and scaled on a worker thread.
#include "observatory/windows/allskywindow.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qor::core {
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class AllSkyTimer;
class AllSkyWindow;
class ConsoleAsker;
class ConsoleController;
class ServicePlatform;
class TarvWindow;

// The picture of a file (JPEG and the other formats Qt reads) stretched to `size`; a null
// image when the file cannot be read as a picture. For a JPEG the decoder scales while it
// decodes, so a large picture costs little more than its reduced size.
QImage DecodeScaledImage(const QString &path, const QSize &size);
QImage DecodeScaledImage(const QByteArray &bytes, const QSize &size);
// The same on a worker thread; `done` runs on the window thread unless `context` is gone.
void DecodeScaledImageFileAsync(QObject *context, const QString &path, const QSize &size,
                                std::function<void(const QImage &)> done);

class AllSkyPanel : public QObject {
    Q_OBJECT
public:
    // `console` is the console window whose camera panel and commands hold the buttons.
    AllSkyPanel(ConsoleController &console, AllSkyTimer &timer, ServicePlatform &platform, const core::UiTexts &texts,
                ConsoleAsker &asker, QWidget *consoleWindow);
    ~AllSkyPanel() override;

    // A control of the console by its name (optAllSky(0), optSkyCalibrationMode(1), ...).
    QWidget *control(const QString &name) const;
    // The all-sky camera management window, modeless; made again after its frame closed it.
    AllSkyWindow &showManagement();
    AllSkyWindow *management() const { return m_management; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activated();

    ConsoleController &m_console;
    AllSkyTimer &m_timer;
    ServicePlatform &m_platform;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    QWidget *m_window;
    QPointer<AllSkyWindow> m_management;
};

// The console's all-sky controls, timer and service-platform link.
AllSkyPanel *AllSkyPanelOf(TarvWindow &window);
AllSkyTimer &AllSkyOf(TarvWindow &window);
ServicePlatform &ServicePlatformOf(TarvWindow &window);

} // namespace qor::observatory
