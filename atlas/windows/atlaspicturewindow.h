#pragma once
// fmBTpicture: the atlas picture window. Shows the current image of the atlas state with
// its hot spots, scroll bars sized by the atlas layout rules, the pointer's read-out, the
// popup of a hot spot's text or the image's description, Next and Previous over the
// object's images and, in the PIC edition, the rendering controls (thresholds, palettes,
// negative, reset), the information with its histogram and the BMP save. Printing in both
// editions.
#include "atlas/atlasfiles.h"
#include "atlas/atlaslayout.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace qor::core {
class UiTexts;
}
namespace qor::output {
class PrintTarget;
}
namespace qor::images {
class ImageInfoDialog;
class ThresholdControls;
}

namespace qor::atlas {

// The picture box P: the visible part of the picture with the hot spots drawn on it.
class AtlasImageView : public QWidget {
    Q_OBJECT
public:
    explicit AtlasImageView(QWidget *parent = nullptr);
    void setPicture(const QImage &picture) { m_picture = picture; update(); }
    const QImage &picture() const { return m_picture; }
    void setOffset(int h, int v) { m_h = h; m_v = v; update(); }
    // Hot-spot rectangles in picture pixels (top-left origin), drawn in `colour`; empty: none.
    void setHotSpots(const QVector<QRect> &rects, QColor colour) { m_spots = rects; m_colour = colour; update(); }
    // The picture as it is drawn now (offset, hot spots).
    QImage rendered() const;

signals:
    void pointerMoved(QPoint p);
    void leftPressed(QPoint p);
    void released();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    void draw(QPainter &p) const;
    QImage m_picture;
    int m_h = 0, m_v = 0;
    QVector<QRect> m_spots;
    QColor m_colour;
};

struct AtlasSaveRequest {
    QString folder, proposedName;
};

class AtlasPictureWindow : public QWidget {
    Q_OBJECT
public:
    AtlasPictureWindow(AtlasFiles &files, const core::UiTexts &texts, QWidget *parent = nullptr);
    ~AtlasPictureWindow() override;

    // ShowAtlasImage: image CurrentImage of the atlas state, the window shown.
    void ShowAtlasImage();
    // Loads DisplayedFile and draws it (101 on failure); false on failure.
    bool ReloadAtlasBitmap();
    void FitAtlasWindowToImage();
    void LayoutAtlasWindow();
    void DrawAtlasImage();
    // The buttons' state after BuildAtlasImageList.
    void updateListButtons();

    // The commands.
    void next();
    void previous();
    void view();
    void setPalette(int palette);
    void negative();
    void reset();
    void showInformation();
    void save();
    void print();
    void closeWindow();

    int edition() const { return m_edition; }
    AtlasImageView *picture() const { return m_view; }
    QScrollBar *hBar() const { return m_hBar; }
    QScrollBar *vBar() const { return m_vBar; }
    QWidget *control(const QString &name) const;
    QLabel *popupLabel() const;
    const AtlasLayout &layout() const { return m_layout; }
    AtlasFrame frame() const;
    images::ImageInfoDialog *infoDialog();

    // Hooks; unset ones do nothing (or use the window's own popup and Qt's save dialog).
    std::function<void(int)> status;
    std::function<QLabel *()> sharedPopup;         // fmPopup
    std::function<QRgb(int entry)> chartColour;     // ChartColourTable
    std::function<QString(const AtlasSaveRequest &)> saveDialog; // empty: cancelled
    std::function<bool()> showPageSetup;
    std::function<std::unique_ptr<output::PrintTarget>()> openPrinter;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool event(QEvent *e) override;

private:
    QPushButton *addButton(const char *name, int caption, int tip);
    void buildControls();
    void applyTips();
    void setStatus(int code);
    void render(int low, int high, int palette);
    int lowValue() const;
    int highValue() const;
    void pointerMoved(QPoint p);
    void leftPressed(QPoint p);
    void hidePopup();
    void storePosition();
    void placeChildren();
    QColor hotSpotColour() const;

    AtlasFiles &m_files;
    const core::UiTexts &m_texts;
    int m_edition = 1;
    QWidget *m_controls = nullptr;
    AtlasImageView *m_view = nullptr;
    QScrollBar *m_hBar = nullptr, *m_vBar = nullptr;
    images::ThresholdControls *m_thresholds = nullptr; // PIC edition only
    QLabel *m_lblX = nullptr, *m_lblY = nullptr, *m_lblValue = nullptr;
    QCheckBox *m_hotSpots = nullptr;
    QList<QWidget *> m_named;
    QImage m_mem; // M: the whole picture
    AtlasLayout m_layout;
    QLabel *m_ownPopup = nullptr;
    images::ImageInfoDialog *m_info = nullptr;
    bool m_firstActivation = true;
};

} // namespace qor::atlas
