#pragma once
// fmPicture: the picture window. A thin view over PictureModel: the command buttons, the
// two threshold controls, the zoomable picture with its scroll bars, the pointer's pixel
// read-out and the star profile of a dragged rectangle.
#include "images/picturemodel.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

namespace qor::core {
class UiTexts;
}

namespace qor::images {

// The picture at a zoom, scrolled by its bars. Positions are given to the owner in image
// pixels, 1-based, row 1 at the bottom as the image library counts them.
class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    double zoom() const { return m_zoom; }
    // Sets the zoom (0.05 .. 20) keeping the centre of the view on the same image point.
    void setZoom(double zoom);
    // The zoom that shows the whole picture in the view.
    double fitZoom() const;
    // Image pixel under a viewport point (1-based, row 1 at the bottom); false outside.
    bool imagePixel(const QPoint &viewportPoint, int &x, int &y) const;

signals:
    void pointerMoved(int x, int y, bool inside);
    // A rectangle dragged with the left button, 1-based image corners.
    void rectangleSelected(int x1, int y1, int x2, int y2);
    void wheelZoom(bool in);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    void updateBars();
    QSize zoomedSize() const;

    QImage m_picture;
    double m_zoom = 1;
    bool m_dragging = false;
    QPoint m_dragStart, m_dragEnd;
};

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    PictureWindow(PictureModel &model, const core::UiTexts &texts, QWidget *parent = nullptr);

    // Loads through the model and shows the result; false when nothing new is shown.
    bool loadImage(int type, const QString &path, const QString &title);
    bool openFile(const QString &path);
    // Shows the model's picture, thresholds and controls again (after a load made elsewhere).
    void refresh(bool fit);

    // The zoom keys: F3 in, F4 out, A fit, G x1.
    void zoomIn();
    void zoomOut();
    void zoomFit();
    void zoomOne();

    PictureView *view() const { return m_view; }
    QSpinBox *lowBox() const { return m_lowBox; }
    QSpinBox *highBox() const { return m_highBox; }
    QSlider *lowSlider() const { return m_lowSlider; }
    QSlider *highSlider() const { return m_highSlider; }
    QPushButton *button(const QString &name) const;
    QLabel *valueLabel() const { return m_value; }
    QLabel *profileLabel() const { return m_profile; }
    PictureModel &model() { return m_model; }

    // Asked for the file to open or to save (a test answers them); unset: file dialogs.
    std::function<QString()> askOpenPath;
    std::function<QString()> askSavePath;
    // Called when the window is closed by the user or the Close button.
    std::function<void()> closed;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void closeEvent(QCloseEvent *) override;

private:
    QPushButton *addButton(const QString &name, int caption, int tip);
    void applyControls();
    void showThresholds();
    void thresholdsEdited();
    void pointerMoved(int x, int y, bool inside);
    void rectangleSelected(int x1, int y1, int x2, int y2);
    void open();
    void save();
    void negative();

    PictureModel &m_model;
    const core::UiTexts &m_texts;
    PictureView *m_view = nullptr;
    QSpinBox *m_lowBox = nullptr;
    QSpinBox *m_highBox = nullptr;
    QSlider *m_lowSlider = nullptr;
    QSlider *m_highSlider = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_profile = nullptr;
    QList<QPushButton *> m_buttons;
    bool m_echo = false; // set while the controls are filled from the model
};

} // namespace qor::images
