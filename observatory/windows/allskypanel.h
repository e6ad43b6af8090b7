#pragma once
// The console's all-sky camera frame: the picture imgAllSky with its label lblAllSkyNoImage,
// the on and off buttons, the acquisition mode (N, T, P), the sky-calibration mode (PP, A.n)
// and the opener of the camera's management window. Pictures are decoded and scaled on a
// worker thread; the window thread only puts the finished image in place.
#include "observatory/windows/allskywindow.h"

#include <QGroupBox>
#include <QImage>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>

class QButtonGroup;
class QLabel;
class QPushButton;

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

class AllSkyPanel : public QGroupBox {
    Q_OBJECT
public:
    AllSkyPanel(ConsoleController &console, AllSkyTimer &timer, ServicePlatform &platform, const core::UiTexts &texts,
                ConsoleAsker &asker, QWidget *parent = nullptr);
    ~AllSkyPanel() override;

    QLabel *image() const { return m_image; }
    QLabel *noImage() const { return m_noImage; }
    QWidget *control(const QString &name) const;
    // The link or a command changed the enabled state of a control.
    void setControlEnabled(const QString &name, bool on);
    // Reads the picture file on the worker thread, then shows it stretched.
    void showFile(const QString &path);
    // Clears the picture; the label shows text, or hides when text is empty.
    void clear(const QString &text);
    // Number of pictures put in place (tests wait for it).
    int shownCount() const { return m_shown; }
    // The all-sky camera management window, modeless; made again after its frame closed it.
    AllSkyWindow &showManagement();
    AllSkyWindow *management() const { return m_management; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply(const QImage &image, quint64 generation);

    ConsoleController &m_console;
    AllSkyTimer &m_timer;
    ServicePlatform &m_platform;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    QPointer<AllSkyWindow> m_management;
    QLabel *m_image = nullptr;
    QLabel *m_noImage = nullptr;
    QButtonGroup *m_modes = nullptr;
    QButtonGroup *m_calibration = nullptr;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    int m_shown = 0;
};

// The console's all-sky frame, timer and service-platform link.
AllSkyPanel *AllSkyPanelOf(TarvWindow &window);
AllSkyTimer &AllSkyOf(TarvWindow &window);
ServicePlatform &ServicePlatformOf(TarvWindow &window);

} // namespace qor::observatory
