/*
 * Shows the chart in a frameless modal window, painted from an image that the window owns and a
 * child widget displays. The chart itself is computed and drawn by the caller's hooks, which
 * RedrawFullScreenChart runs in a fixed order. Showing the window, the timer and the keys all lead
 * to that redraw, and m_seconds counts the ticks since the last one. Escape, an enabled click and
 * a rejected dialog all end in leave().
 */
#include "chart/windows/fullscreenwindow.h"

#include "chart/interaction/keycodes.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace qor::chart {

using core::IntKey;

namespace {

// Shows the full-screen image; everything else is the window's.
class FullScreenPicture : public QWidget {
public:
    FullScreenPicture(const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        setObjectName(QStringLiteral("picFullScreen"));
        // Qt does not clear the background before painting, so the image must cover the whole
        // widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    // Refers to the window's own image, so a new one assigned there on a resize is seen here
    // without being passed on.
    const QImage &m_image;
};

} // namespace

FullScreenWindow::FullScreenWindow(core::ParamStore &params, FullScreenHooks hooks, double twipsPerPixel,
                                   QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_params(params), m_hooks(std::move(hooks)),
      m_twips(twipsPerPixel > 0 ? twipsPerPixel : 15.0)
{
    setObjectName(QStringLiteral("fmFullScreen"));
    setModal(true);
    m_picture = new FullScreenPicture(m_image, this);
    m_picture->installEventFilter(this);
    // Two pixels beyond every edge of the screen.
    if (QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
        // The origin moves back by 2 and each side grows by 4: a 1920 x 1080 screen at 0, 0 gives
        // 1924 x 1084 at -2, -2.
        const QRect s = screen->geometry();
        setGeometry(s.x() - 2, s.y() - 2, s.width() + 4, s.height() + 4);
    }
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &FullScreenWindow::refreshTick);
}

void FullScreenWindow::RedrawFullScreenChart()
{
    m_picture->setGeometry(0, 0, width(), height());
    // A new image is made only when the size differs; otherwise drawChart receives the previous
    // picture's pixels.
    if (m_image.size() != size())
        m_image = QImage(size(), QImage::Format_RGB32);
    auto call = [](const auto &f, auto &&...args) {
        if (f)
            f(args...);
    };
    // The hook takes twips: 1924 pixels at 15 twips each give 28860.
    call(m_hooks.setProjectionScale, static_cast<float>(width() * m_twips), static_cast<float>(height() * m_twips));
    call(m_hooks.computeChart);
    call(m_hooks.drawChart, m_image);
    if (m_params.get(IntKey::Solsys_display) == 1)
        call(m_hooks.drawSolarSystem, m_image);
    // Back to the main picture: its objects' positions are the main chart's again.
    if (m_hooks.mainPictureSize) {
        const QSizeF main = m_hooks.mainPictureSize();
        call(m_hooks.setProjectionScale, static_cast<float>(main.width()), static_cast<float>(main.height()));
    }
    call(m_hooks.computeChart);
    ++m_redraws;
    m_picture->update();
}

void FullScreenWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_seconds = 0;
    RedrawFullScreenChart();
    m_timer.start();
}

void FullScreenWindow::refreshTick()
{
    ++m_seconds;
    // The setting is read at each tick, so a change applies while the window is open. A value of 5
    // redraws on the fifth tick; 0 or less redraws on every tick.
    if (m_seconds >= m_params.get(IntKey::Refresh_value)) {
        RedrawFullScreenChart();
        m_seconds = 0;
    }
}

void FullScreenWindow::leave()
{
    m_timer.stop();
    hide();
    // The result is Accepted by whichever way the window is left, Escape included.
    done(QDialog::Accepted);
}

// QDialog also calls this when a visible dialog is closed, so the timer is stopped then too.
void FullScreenWindow::reject()
{
    leave();
}

void FullScreenWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        leave();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (m_hooks.keyDown)
            m_hooks.keyDown(WindowsKeyCode(key, false), ShiftBits(event->modifiers()));
        RedrawFullScreenChart();
        m_seconds = 0;
        return;
    }
    const QString text = event->text();
    // Keys that yield no text, such as Shift alone, do nothing here and cause no redraw.
    if (text.size() == 1) {
        if (m_hooks.keyPress)
            m_hooks.keyPress(text.at(0));
        RedrawFullScreenChart();
        m_seconds = 0;
    }
}

bool FullScreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress
        && m_params.get(IntKey::Fullscreen_exit_click) != 0) {
        leave();
        // The press is consumed; with the setting at 0 it takes the normal path below.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::chart
