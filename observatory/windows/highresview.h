#pragma once
// The console's high-resolution view (fmTarvHighResView): one camera's image at a large
// size. The console's double-clicks choose the camera and show the window; the camera timers
// load each new image into it. Closing only hides the window and restarts the shown camera's
// timer, whose next tick returns the camera to its normal resolution. Its place is kept in
// Tarv_highres_left and Tarv_highres_top (twips).
#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class TarvHighResView : public QWidget {
    Q_OBJECT
public:
    TarvHighResView(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);

    // The image shown: a file decoded off the window thread, or nothing for an empty path (a
    // file that cannot be read also leaves nothing).
    void loadImage(const QString &path);
    // An image already decoded (the all-sky timer's, for instance).
    void showImage(const QImage &image);
    void setWaiting(bool shown);
    // Places the window at its stored position (brought back inside a smaller screen) and
    // shows it modeless.
    void showView();
    // The Close button: position stored, window hidden, then closed() for the camera's timer.
    void cmdClose();

    QLabel *image() const { return m_image; }
    QLabel *waiting() const { return m_waiting; }
    QPushButton *closeButton() const { return m_close; }
    bool hasImage() const { return !m_shown.isNull(); }

    // A double-click on the image, when it should open the all-sky file with the system.
    std::function<void()> imageDoubleClicked;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    core::ParamStore &m_params;
    QLabel *m_image = nullptr;
    QLabel *m_waiting = nullptr;
    QPushButton *m_close = nullptr;
    QImage m_shown;
    quint64 m_generation = 0;
    bool m_placed = false;
};

// Decodes an image file on a worker thread and hands the result to `done` on the window
// thread, unless `context` is gone by then; a file that cannot be read gives a null image.
void DecodeImageFileAsync(QObject *context, const QString &path, std::function<void(const QImage &)> done);

} // namespace qor::observatory
