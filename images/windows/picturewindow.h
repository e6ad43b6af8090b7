#pragma once
// fmPicture: the picture window. A thin view over PictureModel: the command buttons, the
// two threshold controls, the zoomable picture with its scroll bars, the pointer's pixel
// read-out and the star profile of a dragged rectangle.
#include "images/astrometryentry.h"
#include "images/picturelayout.h"
#include "images/picturemodel.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <memory>
#include <cstdint>
#include <utility>
#include <vector>

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor::core {
class UiTexts;
}
namespace qor::output {
class PrintTarget;
}
namespace qor::astrometry {
class AstrometryInfoDialog;
class AstrometryOptionsDialog;
class PinPointProcess;
} // namespace qor::astrometry

namespace qor::images {

// The part of an 8-bit indexed picture seen at a zoom below 1, width x height screen pixels
// from the scroll offsets (screen pixels of the zoomed picture), each the bilinear blend of
// the four nearest palette indexes. out and columns are reused between calls.
void ScaleIndexedBilinear(const QImage &picture, double zoom, int scrollX, int scrollY, int width, int height,
                          QImage &out, std::vector<std::uint32_t> &columns);

// The picture at a zoom, scrolled by its bars. Positions are given to the owner in image
// pixels, 1-based, row 1 at the bottom as the image library counts them.
class PictureView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    // Marks drawn over the picture (solved stars): 0-based column and row (row 0 at the
    // bottom), the circle's colour, and the label's lines with their colours (the label: the
    // lines' texts joined, possibly empty). Each circle and line is drawn over a dark edge, so
    // that it shows on every palette.
    struct Mark {
        double x = 0, y = 0;
        QString label;
        QColor colour = QColor(255, 255, 0);
        std::vector<std::pair<QString, QColor>> lines;
    };
    void setMarks(std::vector<Mark> marks);
    const std::vector<Mark> &marks() const { return m_marks; }
    const QImage &picture() const { return m_picture; }
    double zoom() const { return m_zoom; }
    // Sets the zoom (0.05 .. 20) keeping the centre of the view on the same image point.
    void setZoom(double zoom);
    // Sets the zoom (0.05 .. 20) and the scroll values (clamped to the bars' ranges).
    void setZoomAt(double zoom, int h, int v);
    // The zoom that shows the whole picture in the view.
    double fitZoom() const;
    // Image pixel under a viewport point (1-based, row 1 at the bottom); false outside.
    bool imagePixel(const QPoint &viewportPoint, int &x, int &y) const;
    int hScroll() const;
    int vScroll() const;

    // Drawn over the picture: the camera's cross-hair and the King marks.
    struct OverlayMark {
        double x = 0, y = 0;   // image pixels, x from the left, y counted from the bottom row
        QColor colour;
        std::vector<int> radii; // screen pixels
        int width = 1;
    };
    struct Overlay {
        bool crosshair = false;
        int circle1 = 0, circle2 = 0; // screen pixels; 0: none
        std::vector<OverlayMark> marks;
    };
    void setOverlay(Overlay overlay);
    const Overlay &overlay() const { return m_overlay; }
    // Run once from the event loop after the next paint has finished (the frame is then on
    // screen): the work files of the rendering are written there.
    void callAfterNextPaint(std::function<void()> f) { m_afterPaint = std::move(f); }
    // Takes the last measured rectangle off the screen.
    void forgetMeasuredRectangle();

signals:
    void zoomChanged(double zoom);
    void pointerMoved(int x, int y, bool inside);
    // A rectangle dragged with the left button, 1-based image corners, ordered.
    void rectangleSelected(int x1, int y1, int x2, int y2);
    // A left click without a drag, or a drag whose corner lies off the image.
    void selectionCleared();
    // A wheel turn: the key state (4 Shift, 8 Ctrl, 16 middle button) and the delta.
    void wheelTurned(int keyState, int delta);
    // The context menu asked on an image pixel (1-based, row 1 at the bottom).
    void contextRequested(int x, int y, const QPoint &global);

protected:
    void contextMenuEvent(QContextMenuEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void scrollContentsBy(int, int) override
    {
        m_measured = QRect();
        viewport()->update();
    }

private:
    void updateBars();
    QSize zoomedSize() const;

    QImage m_picture;
    QImage m_reduced;                    // the frame of a zoom below 1, reused
    std::vector<std::uint32_t> m_columns; // its source columns
    std::function<void()> m_afterPaint;
    Overlay m_overlay;
    std::vector<Mark> m_marks;
    double m_zoom = 1;
    bool m_dragging = false;
    QPoint m_dragStart, m_dragEnd;
    // The rectangle of the last measurement, drawn until the picture is drawn again.
    QRect m_measured;
};

class ImageInfoDialog;
class PictureOptionsDialog;
class CameraTab;
class ThresholdControls;

// A file dialog's question and answer; the filter is in the "name|pattern" form of the UI
// texts, indexes from 1.
struct FileDialogRequest {
    bool save = false;
    QString filter;
    int filterIndex = 1;
    QString folder;
    QString proposedName;
};
struct FileDialogAnswer {
    bool accepted = false;
    QString path;
    int filterIndex = 1;
};

class PictureWindow : public QWidget {
    Q_OBJECT
public:
    PictureWindow(PictureModel &model, const core::UiTexts &texts, QWidget *parent = nullptr);
    ~PictureWindow() override;

    // Loads through the model and shows the result; false when nothing new is shown.
    bool loadImage(int type, const QString &path, const QString &title);
    bool openFile(const QString &path);
    // Shows the model's picture, thresholds and controls again (after a load made elsewhere).
    void refresh(bool fit);

    // The zoom keys: F3 in, F4 out, A fit, G x1.
    void zoomIn() { zoomKey(ZoomKey::In); }
    void zoomOut() { zoomKey(ZoomKey::Out); }
    void zoomFit() { zoomKey(ZoomKey::Fit); }
    void zoomOne() { zoomKey(ZoomKey::One); }
    void zoomKey(ZoomKey key);
    // The fit after a load (Picture_options_autozoom, Picture_options_smallimages).
    void fitOnLoad();
    // The window's quantities in twips for the layout rules.
    PictureFrame frame() const;
    void setTwipsPerPixel(double t) { m_tpp = t > 0 ? t : 15; }

    // The commands of the buttons.
    void showInformation();
    void showOptions();
    void print();
    void previous();
    void next();
    void autoLevel(int level);
    // The View command (cmdPictureView): the image rendered again with the boxes' thresholds.
    void viewCommand();
    // The chart commands: centre the chart on the entered centre (only while the main window
    // is shown), lay the picture under the chart.
    void centreChartOnEntry();
    void imageBack();
    void updateImageBack();
    // ShowAstrometricCentre: the boxes filled from the FITS centre and scale settings.
    void showAstrometricCentre();
    AstrometricEntryText astrometricText() const;
    // The astrometry commands: solve (asynchronous; the progress window's Stop ends it), save
    // the centre and scales into the file, statistics and header, options, clear the solved
    // stars, sync the mount on the entered centre.
    void solvePlate();
    void saveAstrometry();
    void showAstrometryInfo();
    void showAstrometryOptions();
    void clearSolvedStars();
    void calibrate();
    // The centre boxes filled from the chart's identified object (whole seconds); without one,
    // the box 8332 and the boxes kept.
    void fillEntryFromChartObject();
    // The solved stars written to a text or star-list file.
    void exportSolvedStars();
    // The clipboard texts of the solved star nearest an image pixel (1-based, row 1 at the
    // bottom) within 10 pixels: coordinates, magnitude, both; false when none is there.
    bool copySolvedStar(int x, int y, int what);
    // The computer's clock for the export's date (a test sets it); unset: now.
    std::function<QDateTime()> clock;
    // The solved stars drawn by the display options.
    void updateSolvedStarMarks();
    astrometry::PinPointProcess *pinPoint() const { return m_pinpoint; }
    QDialog *progressWindow() const { return m_progress; }
    QComboBox *catalogueList() const { return m_catalog; }
    astrometry::AstrometryInfoDialog *astrometryInfoDialog();
    astrometry::AstrometryOptionsDialog *astrometryOptionsDialog();
    // DisplayedImageInfo: the statistics and header values of the displayed image.
    const FitsImageInfo &displayedImageInfo() const { return m_displayedInfo; }
    QLineEdit *astrometryBox(const char *name) const;

    PictureView *view() const { return m_view; }
    // The low and high threshold controls (boxes, up-downs, sliders).
    ThresholdControls &thresholds() const { return *m_thresholds; }
    QPushButton *button(const QString &name) const;
    QLabel *valueLabel() const { return m_value; }
    QLabel *profileLabel() const { return m_profile; }
    PictureModel &model() { return m_model; }
    CameraTab *cameraTab() const { return m_camera; }
    // The last star profile with a centre (StarSelected, StarCentreX, StarCentreY) and the
    // focus tool's hand-over: the star rectangle (1-based corners) and its focus figure.
    struct StarSelection {
        bool selected = false;
        double x = 0, y = 0; // 0-based column and row (row 0 at the bottom), fractional
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double fwhmX = 0, fwhmY = 0;
    };
    StarSelection &star() { return m_star; }
    // The focus tool started on the displayed image and the last star (0 shown, -1 no
    // extension, -2 no running number); unset: the button does nothing.
    std::function<int(const QString &path, const StarSelection &star, int low, int high)> startFocusTool;
    void focusTool();
    // Draws the camera's cross-hair and marks again (RedrawPicture's overlays).
    void redrawOverlays();

    ImageInfoDialog *infoDialog();
    PictureOptionsDialog *optionsDialog();

    // The open and save dialogs (a test answers them); unset: Qt's file dialogs.
    std::function<FileDialogAnswer(const FileDialogRequest &)> fileDialog;
    // The page set-up before a print (true: accepted) and the printer of one job; unset:
    // printing does nothing.
    std::function<bool()> showPageSetup;
    std::function<std::unique_ptr<output::PrintTarget>()> openPrinter;
    // The chart side: whether the main window is shown, SetView on a centre in radians with
    // the chart's field kept, and the background-image hand-over; unset: nothing happens.
    std::function<bool()> mainWindowVisible;
    std::function<void(double ra, double de)> centreChart;
    // The object identified on the chart (CurrentObject): right ascension and declination in
    // radians as the chart stores them; none when no object is identified.
    std::function<std::optional<std::pair<double, double>>()> chartObject;
    std::function<void()> imageBackRequested;
    // SyncTelescopeTo on a centre in radians; unset: nothing.
    std::function<void(double ra, double de)> syncTelescope;
    // The update-background command with the background slot the shown image came from.
    std::function<void(int slot)> updateImageBackRequested;
    // SetStatusText codes (7 processing, 11 histogram, 16 printing, 1 ready); unset: nothing.
    std::function<void(int)> status;
    // Called when the window is closed by the user or the Close button.
    std::function<void()> closed;

protected:
    bool event(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void closeEvent(QCloseEvent *) override;

private:
    void writeWorkFilesAfterFrame();
    QPushButton *addButton(const QString &name, int caption, int tip);
    void applyControls();
    void showThresholds();
    // The caption: the image's title and "[zoom %]".
    void updateCaption();
    void pointerMoved(int x, int y, bool inside);
    // The read-out's pixel of a view position (1-based, row 1 at the bottom).
    QPoint shownPixel(int x, int y) const;
    void rectangleSelected(int x1, int y1, int x2, int y2);
    void open();
    void save();
    void negative();
    FileDialogAnswer askFile(const FileDialogRequest &r);
    void wheelTurned(int keyState, int delta);
    void setStatus(int code);

    PictureModel &m_model;
    const core::UiTexts &m_texts;
    PictureView *m_view = nullptr;
    ThresholdControls *m_thresholds = nullptr;
    QLabel *m_pixelX = nullptr;
    QLabel *m_pixelY = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_profile = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QList<QPushButton *> m_buttons;
    QGroupBox *m_astrometry = nullptr;
    double m_tpp = 15;   // twips per screen pixel
    ImageInfoDialog *m_info = nullptr;
    astrometry::PinPointProcess *m_pinpoint = nullptr;
    astrometry::AstrometryInfoDialog *m_astroInfo = nullptr;
    astrometry::AstrometryOptionsDialog *m_astroOptions = nullptr;
    QDialog *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QComboBox *m_catalog = nullptr;
    FitsImageInfo m_displayedInfo;
    PictureOptionsDialog *m_options = nullptr;
    CameraTab *m_camera = nullptr;
    StarSelection m_star;
};

} // namespace qor::images
