/*
 * Decodes camera pictures to a requested size, at once or on a pool thread, and links the all-sky
 * controls of the console window to the all-sky timer. Clicks go from the buttons straight to the
 * timer, while each Show event of the window, caught by an event filter, brings the controls back
 * to the stored settings. The management window is built on first request and reused afterwards.
 * The lookups at the end find these objects among the direct children of the window.
 */
#include "observatory/windows/allskypanel.h"

#include "observatory/console/allskytimer.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/windows/allskywindow.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/tarvwindow.h"

#include "core/fileio.h"
#include "core/picturefiles.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>

namespace qor::observatory {

using core::IntKey;

namespace {

// A camera's picture within the bound of every picture the program opens, scaled to `size`
// when it is valid.
QImage decode(QImageReader &reader, const QSize &size)
{
    QImage image = core::DecodePicture(reader, size).image;
    // The decoder's result may differ from the requested size, so it is stretched to it exactly: a
    // 640x480 result for a 300x300 request becomes 300x300, proportions lost. With an invalid or
    // empty size this step is skipped.
    if (!image.isNull() && size.isValid() && !size.isEmpty() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage DecodeScaledImage(const QString &path, const QSize &size)
{
    // A regular file only: a FIFO in the picture's place would hold the decoding.
    QFile file;
    if (!core::OpenRegularFile(file, path))
        return QImage();
    QImageReader reader(&file);
    return decode(reader, size);
}

QImage DecodeScaledImage(const QByteArray &bytes, const QSize &size)
{
    QBuffer buffer;
    // The data must be set before opening, because QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader, size);
}

// Reads and decodes on a pool thread, then runs `done` on the application object's thread. A
// failed read or decoding still calls `done`, with a null image; only the destruction of `context`
// drops the call.
void DecodeScaledImageFileAsync(QObject *context, const QString &path, const QSize &size,
                                std::function<void(const QImage &)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, path, size, done = std::move(done)] {
        // Read whole first: the next download may replace the file meanwhile.
        QByteArray bytes;
        QImage image;
        if (core::ReadRegularFile(path, bytes, core::kPictureFileLimit) == core::FileReadStatus::Read)
            image = DecodeScaledImage(bytes, size);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, image, done] {
                // Tested here, not in the pool thread, because `context` may be destroyed while
                // the picture is decoding or the call is queued.
                if (guard)
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

AllSkyPanel::AllSkyPanel(ConsoleController &console, AllSkyTimer &timer, ServicePlatform &platform,
                         const core::UiTexts &texts, ConsoleAsker &asker, QWidget *consoleWindow)
    : QObject(consoleWindow), m_console(console), m_timer(timer), m_platform(platform), m_texts(texts), m_asker(asker),
      m_window(consoleWindow)
{
    setObjectName(QStringLiteral("allSkyControls"));
    for (int i = 0; i < 2; ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(control(QStringLiteral("optSkyCalibrationMode(%1)").arg(i))))
            connect(b, &QAbstractButton::clicked, this, [this, i] { m_timer.setSkyCalibrationMode(i); });
    // Connected just once, so the camera panel must already be inside the window when this object
    // is constructed.
    if (auto *cameras = m_window->findChild<CameraPanel *>())
        connect(cameras, &CameraPanel::allSkyModeClicked, this, [this](int mode) { m_timer.setMode(mode); });
    m_window->installEventFilter(this);
}

AllSkyPanel::~AllSkyPanel()
{
    delete m_management.data();
}

QWidget *AllSkyPanel::control(const QString &name) const { return m_window->findChild<QWidget *>(name); }

bool AllSkyPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        activated();
    return QObject::eventFilter(watched, event);
}

void AllSkyPanel::activated()
{
    // Each time the console shows: the modes from the settings, the timer back to 1 s.
    m_timer.consoleActivated();
    core::ParamStore &params = m_console.params();
    if (auto *cameras = m_window->findChild<CameraPanel *>())
        cameras->selectAllSkyMode(params.get(IntKey::Tarv_allsky_mode));
    // The button number is not the setting's value: 1 checks button 0, anything else, such as 0 or
    // 2, checks button 1.
    const int element = params.get(IntKey::Tarv_skycalibr_mode) == 1 ? 0 : 1;
    if (auto *b = qobject_cast<QAbstractButton *>(control(QStringLiteral("optSkyCalibrationMode(%1)").arg(element))))
        b->setChecked(true);
}

AllSkyWindow &AllSkyPanel::showManagement()
{
    if (!m_management) {
        QWidget *console = m_window;
        m_management = new AllSkyWindow(m_console, m_platform, m_texts, m_asker, console);
        m_management->consoleNormal = [console] { return !console->isMinimized() && !console->isMaximized(); };
    }
    m_management->show();
    m_management->raise();
    m_management->activateWindow();
    return *m_management;
}

AllSkyPanel *AllSkyPanelOf(TarvWindow &window)
{
    return window.findChild<AllSkyPanel *>(QString(), Qt::FindDirectChildrenOnly);
}

// The timer must already be a direct child of the window: the result is a reference, with no null
// to report its absence as AllSkyPanelOf has.
AllSkyTimer &AllSkyOf(TarvWindow &window) { return *window.findChild<AllSkyTimer *>(QString(), Qt::FindDirectChildrenOnly); }

ServicePlatform &ServicePlatformOf(TarvWindow &window)
{
    return *window.findChild<ServicePlatform *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace qor::observatory
