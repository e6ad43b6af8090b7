/*
 * Shows an image in a scrolling view and wraps it in a window of commands for files, rendering,
 * zoom, plate solving and the camera. A command changes the shared picture model first; refresh
 * then copies the model's picture into the view and brings boxes, caption and overlays into line.
 * The view knows nothing of the model: it reports mouse input by signals, in image pixels counted
 * from 1 with row 1 at the bottom. Work files queued by a rendering wait until the frame is
 * painted, and are flushed earlier where a command hands the image on or the window closes. The
 * chart, the printer and the telescope are reached through callbacks that may be unset.
 */
#include "images/windows/picturewindow.h"

#include "core/numbertext.h"
#include "core/folders.h"

#include "astrometry/astrometrytables.h"
#include "astrometry/pinpointprocess.h"
#include "astrometry/starlistexport.h"
#include "core/anglehelpers.h"
#include "core/textcodec.h"
#include <QClipboard>
#include <QMenu>
#include "core/fileio.h"
#include "astrometry/windows/astrometryinfodialog.h"
#include "astrometry/windows/astrometryoptionsdialog.h"
#include "core/windowplacement.h"
#include "images/fitsheader.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/picturecommands.h"
#include "images/windows/cameratab.h"
#include "images/windows/imageinfodialog.h"
#include "images/windows/pictureoptionsdialog.h"
#include "images/windows/pictureprint.h"
#include "images/windows/thresholdcontrols.h"
#include "output/filedialogfilter.h"
#include "output/printtarget.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSizePolicy>
#include <QScreen>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace qor::images {

namespace {

// Both zoom setters and fitZoom clamp to these bounds, 5 % to 2000 %. The coordinate conversions
// divide by the zoom, so the lower bound has to stay above zero.
constexpr double kZoomMax = 20.0;
constexpr double kZoomMin = 0.05;
// The longest the work files of a rendering wait for the frame to be painted, ms.
constexpr int kWorkFileFallbackMs = 500;

} // namespace

// Averages the palette indexes themselves, not their colours, so the result looks right only where
// neighbouring indexes stand for neighbouring shades. The picture must have at least one pixel and
// the zoom must be positive. The caller keeps out and columns between calls, which saves
// allocating them for each frame.
void ScaleIndexedBilinear(const QImage &picture, double zoom, int scrollX, int scrollY, int width, int height,
                          QImage &out, std::vector<std::uint32_t> &columns)
{
    // A shared image is replaced as well: writing to its scan lines would first make a deep copy
    // of pixels that are all overwritten below.
    if (out.width() != width || out.height() != height || out.format() != QImage::Format_Indexed8 ||
        !out.isDetached())
        out = QImage(width, height, QImage::Format_Indexed8);
    if (out.colorTable() != picture.colorTable())
        out.setColorTable(picture.colorTable());
    const int w = picture.width(), h = picture.height();
    // Source position of each column: the column index in the high bits, the weight of the
    // next column (0..256) in the low 9 bits. Pixel centres map onto pixel centres.
    columns.resize(std::size_t(width));
    // At zoom 0.5, screen column 0 gives (0 + 0.5) / 0.5 - 0.5 = 0.5: first pixel 0, weight 128,
    // the mean of pixels 0 and 1. The first pixel stops at size - 2 so that a right neighbour
    // exists; at the very edge of 100 pixels, s = 99 gives first 98 and weight 256, all of pixel
    // 99.
    auto place = [zoom](int screen, int size, int &first, int &weight) {
        const double s = std::clamp((screen + 0.5) / zoom - 0.5, 0.0, double(size - 1));
        first = std::min(int(s), std::max(0, size - 2));
        weight = int(std::lround((s - first) * 256.0));
    };
    for (int i = 0; i < width; ++i) {
        int x0, fx;
        place(scrollX + i, w, x0, fx);
        // The weight can be 256 itself, one more than 8 bits hold, hence the shift by 9 and the
        // mask 511 when the pair is unpacked.
        columns[std::size_t(i)] = (std::uint32_t(x0) << 9) | std::uint32_t(fx);
    }
    // A picture one column wide has no right neighbour; a step of 0 reads the same pixel twice.
    // The row below is limited to h - 1 for the same reason.
    const int next = w > 1 ? 1 : 0;
    for (int j = 0; j < height; ++j) {
        int y0, fy;
        place(scrollY + j, h, y0, fy);
        const uchar *r0 = picture.constScanLine(y0);
        const uchar *r1 = picture.constScanLine(std::min(y0 + 1, h - 1));
        uchar *o = out.scanLine(j);
        const std::uint32_t wy1 = std::uint32_t(fy), wy0 = 256 - wy1;
        for (int i = 0; i < width; ++i) {
            const std::uint32_t c = columns[std::size_t(i)];
            const std::uint32_t x0 = c >> 9, wx1 = c & 511u, wx0 = 256 - wx1;
            const std::uint32_t top = r0[x0] * wx0 + r0[x0 + next] * wx1;
            const std::uint32_t bottom = r1[x0] * wx0 + r1[x0 + next] * wx1;
            // The weights of the four pixels add up to 256 * 256 = 65536, so the shift by 16
            // divides by their sum. An even area keeps its index exactly, and the largest sum, 255
            // * 65536, still fits 32 bits.
            o[i] = uchar((top * wy0 + bottom * wy1) >> 16);
        }
    }
}

// ---- PictureView ---------------------------------------------------------------------------

PictureView::PictureView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Without tracking, move events would come only while a button is held, and the pixel read-out
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    viewport()->setAutoFillBackground(true);
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, Qt::black);
    viewport()->setPalette(p);
    setMinimumSize(200, 150);
}

void PictureView::setPicture(const QImage &picture)
{
    m_picture = picture;
    // The measured rectangle is kept in viewport pixels, so it belongs to one picture at one zoom.
    // Everything that changes either drops it; zoom and scroll position are kept here, so that a
    // new rendering of the same image does not jump.
    m_measured = QRect();
    updateBars();
    viewport()->update();
}

QSize PictureView::zoomedSize() const
{
    return QSize(int(std::lround(m_picture.width() * m_zoom)), int(std::lround(m_picture.height() * m_zoom)));
}

// The ranges are in pixels of the zoomed picture. A picture 1000 pixels wide at zoom 2 in a view
// of 800 scrolls over 0..1200 in single steps of 24; one that fits gets the range 0..0. Setting a
// range also pulls the bar's present value into it.
void PictureView::updateBars()
{
    const QSize z = zoomedSize();
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, z.width() - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, z.height() - v.height()));
    horizontalScrollBar()->setPageStep(std::max(1, v.width()));
    verticalScrollBar()->setPageStep(std::max(1, v.height()));
    // At least 1, or the arrows would do nothing where the range is shorter than 50 pixels.
    horizontalScrollBar()->setSingleStep(std::max(1, horizontalScrollBar()->maximum() / 50));
    verticalScrollBar()->setSingleStep(std::max(1, verticalScrollBar()->maximum() / 50));
}

void PictureView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    m_measured = QRect();
    const QSize v = viewport()->size();
    // The image point at the centre of the view stays there.
    const double cx = (horizontalScrollBar()->value() + v.width() / 2.0) / m_zoom;
    const double cy = (verticalScrollBar()->value() + v.height() / 2.0) / m_zoom;
    // The centre above is taken with the old zoom, so it has to be computed before this line, and
    // the bars need their new ranges before they take the new values, which they would otherwise
    // cut off. With 800 pixels of view scrolled to 100 at zoom 1, the centre is image column 500;
    // at zoom 2 the bar goes to 500 * 2 - 400 = 600.
    m_zoom = zoom;
    updateBars();
    horizontalScrollBar()->setValue(int(std::lround(cx * m_zoom - v.width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(cy * m_zoom - v.height() / 2.0)));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

// The positions are scroll bar values at the new zoom, not image pixels. The ranges are updated
// before they are set, and the bars themselves limit values beyond their ends.
void PictureView::setZoomAt(double zoom, int h, int v)
{
    m_measured = QRect();
    m_zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    updateBars();
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    viewport()->update();
    emit zoomChanged(m_zoom);
}

double PictureView::fitZoom() const
{
    if (m_picture.isNull())
        return 1;
    // The size the viewport has without scroll bars, so bars that show at the present zoom do not
    // make the fit smaller. A picture of 4000 by 3000 in 800 by 700 gives the smaller of 0.2 and
    // 0.233, that is 0.2.
    const QSize v = maximumViewportSize();
    return std::clamp(std::min(double(v.width()) / m_picture.width(), double(v.height()) / m_picture.height()),
                      kZoomMin, kZoomMax);
}

// The reverse of the mapping in paintEvent, for a point of the viewport. Outside the picture it
// returns false and leaves x and y untouched. A picture of 400 by 300 at zoom 1 in a view of 800
// by 500 is centred at 200, 100, so the point 200, 100 is its top left pixel: x = 1, y = 300.
bool PictureView::imagePixel(const QPoint &p, int &x, int &y) const
{
    if (m_picture.isNull())
        return false;
    const QSize z = zoomedSize();
    // A picture smaller than the view is centred, a larger one starts at 0 and scrolls. The same
    // offsets are computed in paintEvent and in the release of a drag; the three have to agree, or
    // the pixel reported is not the one under the pointer.
    const int ox = z.width() < viewport()->width() ? (viewport()->width() - z.width()) / 2 : 0;
    const int oy = z.height() < viewport()->height() ? (viewport()->height() - z.height()) / 2 : 0;
    const double px = (p.x() - ox + horizontalScrollBar()->value()) / m_zoom;
    const double py = (p.y() - oy + verticalScrollBar()->value()) / m_zoom;
    if (px < 0 || py < 0 || px >= m_picture.width() || py >= m_picture.height())
        return false;
    x = int(px) + 1;
    y = m_picture.height() - int(py); // row 1 at the bottom
    return true;
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(viewport());
    const QSize z = zoomedSize();
    const int ox = z.width() < viewport()->width() ? (viewport()->width() - z.width()) / 2 : 0;
    const int oy = z.height() < viewport()->height() ? (viewport()->height() - z.height()) / 2 : 0;
    const int hx = horizontalScrollBar()->value(), vy = verticalScrollBar()->value();
    // Only the visible part of the picture is scaled.
    const QRectF target(ox, oy, std::min(z.width() - hx, viewport()->width() - ox),
                        std::min(z.height() - vy, viewport()->height() - oy));
    // The visible part taken back to image pixels. Scrolled to 600 at zoom 2 with 800 pixels
    // visible, the source starts at column 300 and is 400 columns wide.
    const QRectF source(hx / m_zoom, vy / m_zoom, target.width() / m_zoom, target.height() / m_zoom);
    if (m_zoom < 1 && m_picture.format() == QImage::Format_Indexed8 && target.width() > 0 && target.height() > 0) {
        // Reduced: the palette indexes are interpolated here, then the frame drawn at its
        // size; the painter's own smooth scaling goes through the colour table pixel by
        // pixel and takes several times as long on a large image.
        ScaleIndexedBilinear(m_picture, m_zoom, hx, vy, int(target.width()), int(target.height()), m_reduced,
                             m_columns);
        painter.drawImage(QPointF(ox, oy), m_reduced);
    } else {
        // Smoothing is for reduction only; an enlarged image shows its pixels as plain blocks.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1);
        painter.drawImage(target, m_picture, source);
    }
    // Overlays in image pixels, y counted from the bottom row.
    const int h = m_picture.height();
    // Gives the top left corner of a 0-based pixel, not its centre. With 300 rows at zoom 2 and no
    // scrolling, row 0 lands at (300 - 0 - 1) * 2 = 598, the upper edge of the bottom row, which
    // fills 598 to 600.
    auto at = [&](double x, double y) { return QPointF(ox + x * m_zoom - hx, oy + (h - y - 1) * m_zoom - vy); };
    if (m_overlay.crosshair) {
        const QColor lightYellow(255, 255, 100);
        painter.setPen(QPen(lightYellow, 1));
        const double w = m_picture.width();
        painter.drawLine(at(0, h / 2.0), at(w, h / 2.0));
        painter.drawLine(at(w / 2.0, 0), at(w / 2.0, h));
        const QPointF c = at(w / 2.0, h / 2.0);
        // The circle radii are screen pixels and do not grow with the zoom. The circles sit inside
        // the crosshair's branch, so without the crosshair neither of them is drawn.
        if (m_overlay.circle1 > 0)
            painter.drawEllipse(c, m_overlay.circle1, m_overlay.circle1);
        if (m_overlay.circle2 > 0) {
            painter.setPen(QPen(QColor(255, 0, 0), 1));
            painter.drawEllipse(c, m_overlay.circle2, m_overlay.circle2);
        }
    }
    for (const OverlayMark &m : m_overlay.marks) {
        painter.setPen(QPen(m.colour, m.width));
        painter.setBrush(Qt::NoBrush);
        // These radii too are screen pixels; only the centre follows the zoom.
        for (int r : m.radii)
            painter.drawEllipse(at(m.x, m.y), r, r);
    }
    if (!m_marks.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        // Four image pixels, but never under four screen pixels: 12 at zoom 3, 4 at zoom 0.5, so
        // the rings stay visible on a reduced image.
        const double r = std::max(4.0, 4 * m_zoom);
        const QColor edge(0, 0, 0);
        const QFontMetricsF fm(painter.font());
        for (const Mark &m : m_marks) {
            // The half pixel puts the ring on the centre of the 0-based pixel, where the overlay
            // mapping above would give its corner. Column 10 at zoom 2 is drawn around 21, between
            // the pixel's edges 20 and 22.
            const QPointF c(ox + (m.x + 0.5) * m_zoom - hx, oy + (m_picture.height() - m.y - 0.5) * m_zoom - vy);
            // A coloured ring on a black one three pixels wide: the palettes' colours never hide
            // both.
            painter.setPen(QPen(edge, 3));
            painter.drawEllipse(c, r, r);
            painter.setPen(QPen(m.colour, 1));
            painter.drawEllipse(c, r, r);
            std::vector<std::pair<QString, QColor>> lines = m.lines;
            // The plain label is drawn only for a mark without coloured lines. Marks that carry
            // both, as the solved stars do, would otherwise show the same text twice.
            if (lines.empty() && !m.label.isEmpty())
                lines.push_back({m.label, m.colour});
            QPointF at = c + QPointF(r + 2, -r);
            for (const auto &[text, colour] : lines) {
                QPainterPath path;
                path.addText(at, painter.font(), text);
                // The dark outline goes first: stroked after the fill, it would cover part of the
                // letters.
                painter.strokePath(path, QPen(edge, 2.5));
                painter.fillPath(path, colour);
                at.ry() += 1.1 * fm.height();
            }
        }
    }
    if (m_dragging || !m_measured.isNull()) {
        painter.setPen(QPen(Qt::green, 1, Qt::DashLine));
        // During a drag the end may lie above or to the left of the start; normalized turns that
        // into a rectangle with positive sides.
        painter.drawRect(m_dragging ? QRect(m_dragStart, m_dragEnd).normalized() : m_measured);
    }
    // The callback is taken out as it is queued, so it runs once for each request and may itself
    // ask for another. A view without a picture returns at the top and does not get here, so a
    // caller needs a second way to get its work done.
    if (m_afterPaint) {
        // Queued: it runs once this paint has been flushed to the screen.
        QTimer::singleShot(0, this, std::exchange(m_afterPaint, nullptr));
    }
}

int PictureView::hScroll() const
{
    return horizontalScrollBar()->value();
}

int PictureView::vScroll() const
{
    return verticalScrollBar()->value();
}

void PictureView::setOverlay(Overlay overlay)
{
    m_overlay = std::move(overlay);
    viewport()->update();
}

void PictureView::contextMenuEvent(QContextMenuEvent *e)
{
    int x = 0, y = 0;
    // Outside the picture no signal is sent, so no menu opens there.
    if (imagePixel(e->pos(), x, y))
        emit contextRequested(x, y, e->globalPos());
}

void PictureView::setMarks(std::vector<Mark> marks)
{
    m_marks = std::move(marks);
    viewport()->update();
}

void PictureView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new size moves a centred picture, and the rectangle in viewport pixels would no longer
    // cover what was measured.
    m_measured = QRect();
    updateBars();
}

void PictureView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        // Both ends start at the press, so a repaint before the first move cannot use the end of
        // an earlier drag.
        m_dragStart = m_dragEnd = e->position().toPoint();
    }
}

void PictureView::mouseMoveEvent(QMouseEvent *e)
{
    int x = 0, y = 0;
    const bool inside = imagePixel(e->position().toPoint(), x, y);
    // Sent for positions outside as well, so that the receiver can empty its read-out; x and y are
    // then 0 and mean nothing.
    emit pointerMoved(x, y, inside);
    if (m_dragging) {
        m_dragEnd = e->position().toPoint();
        viewport()->update();
    }
}

void PictureView::mouseReleaseEvent(QMouseEvent *e)
{
    // A release without its own press in the view, or of another button, ends no measurement.
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_dragEnd = e->position().toPoint();
    viewport()->update();
    const QPoint a = m_dragStart, b = m_dragEnd;
    if (IsClickWithoutDrag(a.x(), a.y(), b.x(), b.y())) {
        // A click measures nothing and takes the last rectangle off the picture.
        m_measured = QRect();
        emit selectionCleared();
        return;
    }
    int x1, y1, x2, y2;
    // Corners outside the picture are brought to its edge.
    auto clampPoint = [this](QPoint p, int &x, int &y) {
        if (imagePixel(p, x, y))
            return true;
        for (int i = 0; i < 2; ++i) {
            const QSize z = zoomedSize();
            const int ox = z.width() < viewport()->width() ? (viewport()->width() - z.width()) / 2 : 0;
            const int oy = z.height() < viewport()->height() ? (viewport()->height() - z.height()) / 2 : 0;
            // The limits are the first and last visible pixel of the picture: with an offset of
            // 200 and 400 pixels shown, positions are held to 200..599. A drag that ends beyond
            // the picture or the view thus measures up to the visible edge.
            p.setX(std::clamp(p.x(), ox, ox + std::min(z.width(), viewport()->width()) - 1));
            p.setY(std::clamp(p.y(), oy, oy + std::min(z.height(), viewport()->height()) - 1));
        }
        return imagePixel(p, x, y);
    };
    // A corner that still finds no pixel ends the drag like a click: no rectangle, selection
    // cleared.
    if (!clampPoint(a, x1, y1) || !clampPoint(b, x2, y2)) {
        m_measured = QRect();
        emit selectionCleared();
        return;
    }
    // Kept on screen until the picture is drawn again, as the measurement's mark.
    m_measured = QRect(a, b).normalized();
    // The rectangle is stored before the signal goes out, because the receiver may call
    // forgetMeasuredRectangle at once to take it off again. The corners are sorted, as a drag may
    // run in any direction and the rows count upwards.
    emit rectangleSelected(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void PictureView::forgetMeasuredRectangle()
{
    if (m_measured.isNull())
        return;
    m_measured = QRect();
    viewport()->update();
}

void PictureView::wheelEvent(QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    // The modifiers are added up as bits for MouseWheelAction, which takes them as one number:
    // Shift is 4, Control 8, the middle button 16, so Shift with Control gives 12.
    int state = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        state |= 4;
    if (e->modifiers() & Qt::ControlModifier)
        state |= 8;
    if (e->buttons() & Qt::MiddleButton)
        state |= 16;
    // The base class is not called, so the bars do not scroll by themselves; whether a turn zooms,
    // scrolls or does nothing is decided by the receiver.
    emit wheelTurned(state, delta);
    e->accept();
}

// ---- PictureWindow -------------------------------------------------------------------------

PictureWindow::PictureWindow(PictureModel &model, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, parent ? Qt::Tool : Qt::Window), m_model(model), m_texts(texts)
{
    // The object names given in this constructor are more than labels: button() and
    // astrometryBox() find the controls by them. A name changed in one place only makes the search
    // return null, and the callers use the result without a test.
    setObjectName(QStringLiteral("fmPicture"));
    setWindowTitle(m_texts.text(5081));
    auto *root = new QVBoxLayout(this);

    // Two rows of buttons: the file and window commands, then the rendering and zoom.
    auto *buttons = new QHBoxLayout;
    // Captures the variable buttons by reference. When that variable is pointed at a new layout
    // further down, the same helper fills the second row.
    auto add = [&](const char *name, int caption, int tip) { buttons->addWidget(addButton(QLatin1String(name), caption, tip)); };
    add("cmdPictureLoad", 9500, 1589);
    add("cmdPicturePrevious", 9521, 1874);
    add("cmdPictureNext", 9522, 1873);
    add("cmdPictureSave", 9501, 9513);
    add("cmdPicturePrint", 9525, 1094);
    add("cmdPictureInfo", 9523, 1017);
    add("cmdPictureOptions", 9524, 2032);
    buttons->addStretch(1);
    add("cmdPictureClose", 9512, 1010);
    root->addLayout(buttons);
    buttons = new QHBoxLayout;
    add("cmdPictureNegative", 9502, 1006);
    add("cmdPictureGray", 9503, 1007);
    add("cmdPictureYellow", 9504, 1009);
    add("cmdPictureColor", 9505, 1008);
    add("cmdPictureReset", 9506, 1011);
    buttons->addSpacing(12);
    add("cmdPictureZoomPlus", 9507, 1830);
    add("cmdPictureZoomMinus", 9508, 1831);
    add("cmdPictureZoomGlobal", 9509, 1832);
    add("cmdPictureAdjustWH", 9510, 2030);
    // lblZoom: the zoom as a factor beside its buttons ("x 0,65").
    m_zoomLabel = new QLabel;
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    // Room for the widest zoom text is kept from the start, so the buttons after the label do not
    // shift as the zoom changes.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("x 00,00")) + 6);
    buttons->addWidget(m_zoomLabel);
    buttons->addStretch(1);
    add("cmdPictureFocusTool", 2031, 2031);
    // The picture under the chart, for every kind of image.
    add("cmdImageBack", 9530, 1461);
    // The re-rendered 16-bit source copied back over its background image.
    add("cmdUpdateImageBack", 10302, 1586);
    root->addLayout(buttons);

    auto *thresholds = new QHBoxLayout;
    m_thresholds = new ThresholdControls(m_texts, this);
    for (const ThresholdRow *r : {&m_thresholds->low(), &m_thresholds->high()}) {
        for (QWidget *w : {static_cast<QWidget *>(r->label), static_cast<QWidget *>(r->box),
                           static_cast<QWidget *>(r->upDown), static_cast<QWidget *>(r->slider)})
            thresholds->addWidget(w, w == r->slider ? 1 : 0);
    }
    // The thresholds are applied on Enter in a box (the focus stays there), on a release on a
    // slider and by the View button; a right-button release on a slider moves both by 10
    // first, down on the high one, up on the low one.
    connect(m_thresholds, &ThresholdControls::enterPressed, this, [this](QLineEdit *box) {
        viewCommand();
        box->setFocus();
    });
    connect(m_thresholds, &ThresholdControls::sliderReleased, this, [this](bool high, Qt::MouseButton button) {
        if (button == Qt::RightButton) {
            // Both values are read before either is set, so the shift starts from the state at the
            // release.
            const int low = m_thresholds->low().upDown->value(), hi = m_thresholds->high().upDown->value();
            const int shift = high ? -10 : 10;
            // Both thresholds move or neither does: with a low of 5 and a high of 500, a shift by
            // -10 is refused although the high one has room. The return also skips the rendering,
            // as nothing has changed.
            if (high ? (low < 10 || hi < 10) : (low > 31999 || hi > 31999))
                return;
            m_thresholds->setLow(low + shift);
            m_thresholds->setHigh(hi + shift);
        }
        viewCommand();
    });
    QPushButton *viewButton = addButton(QStringLiteral("cmdPictureView"), 10350, 1005);
    thresholds->addWidget(viewButton);
    connect(viewButton, &QPushButton::clicked, this, &PictureWindow::viewCommand);
    // The automatic thresholds: the middle level, and the seven levels from the highest
    // high threshold (1) to the lowest (7).
    QPushButton *autoButton = addButton(QStringLiteral("cmdAutoThresholds"), 9511, 2090);
    thresholds->addWidget(autoButton);
    for (int i = 0; i < 7; ++i) {
        // The names count from 0, the levels and the captions from 1: cmdAutoThreshDiscrete0 shows
        // 1 and asks for level 1. The caption number 0 makes addButton leave the text empty until
        // the next line sets it.
        QPushButton *b = addButton(QStringLiteral("cmdAutoThreshDiscrete%1").arg(i), 0, 2091 + i);
        b->setText(QString::number(i + 1));
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("77")) + 12);
        thresholds->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            autoLevel(i + 1);
            m_thresholds->low().slider->setFocus();
        });
    }
    root->addLayout(thresholds);

    // The astrometry boxes: approximate scales and centre of the image.
    m_astrometry = new QGroupBox(m_texts.text(9526));
    m_astrometry->setObjectName(QStringLiteral("fraAstrometry"));
    auto *astro = new QHBoxLayout;
    // The boxes accept any text; the number of characters only sets their width. What was typed is
    // judged by ReadAstrometricEntry when a command needs it.
    auto box = [&](const char *name, int tip, int chars) {
        auto *b = new QLineEdit;
        b->setObjectName(QLatin1String(name));
        b->setProperty("tipText", tip);
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14);
        astro->addWidget(b);
        return b;
    };
    auto label = [&](const char *name, int caption) {
        auto *l = new QLabel(m_texts.text(caption));
        l->setObjectName(QLatin1String(name));
        astro->addWidget(l);
    };
    label("lblXsampling", 6258);
    box("txtXscale", 1949, 6);
    label("lblYsampling", 6259);
    box("txtYscale", 1950, 6);
    astro->addSpacing(12);
    label("lblRa", 6272);
    box("txtRaH", 1943, 2);
    box("txtRaM", 1944, 2);
    box("txtRaS", 1945, 2);
    astro->addSpacing(12);
    astro->addWidget(new QLabel(m_texts.text(139)));
    box("txtDeD", 1946, 3);
    box("txtDeM", 1947, 2);
    box("txtDeS", 1948, 2);
    astro->addWidget(addButton(QStringLiteral("cmdAstrometryGetCoord"), 10934, 2350));
    astro->addSpacing(12);
    m_catalog = new QComboBox;
    m_catalog->setObjectName(QStringLiteral("cmbCatalog"));
    m_catalog->setProperty("tipText", 1951);
    // The position in this list is used as the catalogue's code by the solve and is what the
    // settings keep, so the order of the entries matters.
    m_catalog->addItems(astrometry::CatalogueListTexts());
    astro->addWidget(m_catalog);
    astro->addStretch(1);
    auto *astroBox = new QVBoxLayout;
    astroBox->addLayout(astro);
    auto *astroButtons = new QHBoxLayout;
    astroButtons->addWidget(addButton(QStringLiteral("cmdPinPointSolve"), 10254, 1940));
    astroButtons->addWidget(addButton(QStringLiteral("cmdPinPointSave"), 10255, 1941));
    astroButtons->addWidget(addButton(QStringLiteral("cmdAstrometryInfo"), 10256, 2240));
    astroButtons->addWidget(addButton(QStringLiteral("cmdAstrometryOptions"), 10257, 1942));
    astroButtons->addWidget(addButton(QStringLiteral("cmdAstrometryExport"), 10258, 2150));
    astroButtons->addWidget(addButton(QStringLiteral("cmdClear"), 10259, 1953));
    // A tip number of 0 stands for no tool tip.
    astroButtons->addWidget(addButton(QStringLiteral("cmdCalibrate"), 10260, 0));
    astroButtons->addStretch(1);
    astroButtons->addWidget(addButton(QStringLiteral("cmdCenterMap"), 9529, 1952));
    astroBox->addLayout(astroButtons);
    m_astrometry->setLayout(astroBox);
    // The astrometry boxes and the camera on two tabs.
    auto *features = new QTabWidget;
    features->setObjectName(QStringLiteral("SSTabPicFeatures"));
    // The tab names the group, so the box's own title, set above, is taken off again together with
    // its frame.
    m_astrometry->setTitle(QString());
    m_astrometry->setFlat(true);
    features->addTab(m_astrometry, m_texts.text(6257));
    // The tab gets the window itself while the window is still being built: the view and the
    // solver are made further down, so the tab cannot rely on them in its constructor.
    m_camera = new CameraTab(*this, m_model.params(), m_texts);
    features->addTab(m_camera, m_texts.text(10108));
    // The tabs never grow beyond their preferred height; spare height goes to the picture view,
    // which has the stretch in this column.
    features->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(features);
    connect(button(QStringLiteral("cmdPinPointSolve")), &QPushButton::clicked, this, &PictureWindow::solvePlate);
    connect(button(QStringLiteral("cmdPinPointSave")), &QPushButton::clicked, this, &PictureWindow::saveAstrometry);
    connect(button(QStringLiteral("cmdAstrometryInfo")), &QPushButton::clicked, this, &PictureWindow::showAstrometryInfo);
    connect(button(QStringLiteral("cmdAstrometryOptions")), &QPushButton::clicked, this, &PictureWindow::showAstrometryOptions);
    connect(button(QStringLiteral("cmdClear")), &QPushButton::clicked, this, &PictureWindow::clearSolvedStars);
    connect(button(QStringLiteral("cmdCalibrate")), &QPushButton::clicked, this, &PictureWindow::calibrate);
    connect(button(QStringLiteral("cmdAstrometryGetCoord")), &QPushButton::clicked, this,
            &PictureWindow::fillEntryFromChartObject);
    connect(button(QStringLiteral("cmdAstrometryExport")), &QPushButton::clicked, this, &PictureWindow::exportSolvedStars);

    // The solve's progress: modeless, centred on the window, with Stop.
    m_progress = new QDialog(this, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_progress->setObjectName(QStringLiteral("fmMessage"));
    m_progress->setWindowTitle(m_texts.text(3));
    {
        auto *l = new QVBoxLayout(m_progress);
        m_progressText = new QLabel;
        m_progressText->setObjectName(QStringLiteral("lblMsg"));
        m_progressText->setMinimumWidth(280);
        l->addWidget(m_progressText);
        auto *stop = new QPushButton(m_texts.text(10253));
        stop->setObjectName(QStringLiteral("cmdStop"));
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(stop);
        l->addLayout(row);
        // The solver is created only after this connection, so its pointer is looked at when the
        // button is pressed, not here.
        connect(stop, &QPushButton::clicked, this, [this] {
            if (m_pinpoint)
                m_pinpoint->stop();
        });
    }
    // The file name "x" is a dummy: only the folder of the resulting path is used, which gives the
    // solver the folder of the model's work files.
    m_pinpoint = new astrometry::PinPointProcess(m_model.params(), m_model.messages(), m_model.plateSolution(),
                                                 m_model.solvedStars(), QFileInfo(m_model.workFile("x")).path(), this);
    // The solver reports its progress as a UI text number; 0 ends it and hides the dialog.
    m_pinpoint->progress = [this](int text) {
        if (text == 0) {
            m_progress->hide();
            return;
        }
        m_progressText->setText(m_texts.text(text));
        // The size has to follow the new text before the position is computed from it. In a window
        // 900 pixels wide a dialog of 300 is put 300 pixels from the left edge.
        m_progress->adjustSize();
        m_progress->move(mapToGlobal(QPoint(width() / 2 - m_progress->width() / 2, height() / 2 - m_progress->height() / 2)));
        m_progress->show();
        m_progress->raise();
    };
    m_pinpoint->showAstrometricCentre = [this] { showAstrometricCentre(); };
    // The solver switches the export button through this callback; applyControls decides again
    // when another image is loaded.
    m_pinpoint->exportEnabled = [this](bool on) { button(QStringLiteral("cmdAstrometryExport"))->setEnabled(on); };
    connect(m_pinpoint, &astrometry::PinPointProcess::solveFinished, this, [this] { updateSolvedStarMarks(); });

    m_view = new PictureView;
    m_view->setObjectName(QStringLiteral("picImage"));
    // Any change of zoom renews the caption this way. setPicture sends no such signal, so refresh
    // calls updateCaption itself.
    connect(m_view, &PictureView::zoomChanged, this, &PictureWindow::updateCaption);
    root->addWidget(m_view, 1);
    // The renderer belongs to the model, which outlives the window, so the destructor has to take
    // this callback out again.
    m_model.renderer().pending().writesQueued = [this] { writeWorkFilesAfterFrame(); };

    auto *readout = new QHBoxLayout;
    m_pixelX = new QLabel;
    m_pixelX->setObjectName(QStringLiteral("lblPicX"));
    m_pixelX->setProperty("tipText", 1069);
    m_pixelX->setMinimumWidth(m_pixelX->fontMetrics().horizontalAdvance(QStringLiteral("X : 00000")) + 8);
    m_pixelY = new QLabel;
    m_pixelY->setObjectName(QStringLiteral("lblPicY"));
    m_pixelY->setProperty("tipText", 1070);
    m_pixelY->setMinimumWidth(m_pixelY->fontMetrics().horizontalAdvance(QStringLiteral("Y : 00000")) + 8);
    m_value = new QLabel;
    m_value->setObjectName(QStringLiteral("lblPicValue"));
    m_value->setProperty("tipText", 1071);
    m_value->setMinimumWidth(70);
    m_profile = new QLabel;
    m_profile->setObjectName(QStringLiteral("fraPSF"));
    readout->addWidget(m_pixelX);
    readout->addWidget(m_pixelY);
    readout->addWidget(m_value);
    readout->addWidget(m_profile, 1);
    root->addLayout(readout);

    connect(m_view, &PictureView::pointerMoved, this, &PictureWindow::pointerMoved);
    connect(m_view, &PictureView::rectangleSelected, this, &PictureWindow::rectangleSelected);
    // Without a star profile for this kind of image the label is already empty.
    connect(m_view, &PictureView::selectionCleared, this, [this] {
        if (m_model.controls().starProfile)
            m_profile->clear();
    });
    connect(m_view, &PictureView::wheelTurned, this, &PictureWindow::wheelTurned);
    connect(m_view, &PictureView::contextRequested, this, [this](int x, int y, const QPoint &global) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PictureContextMenu"));
        bool nearStar = false;
        // The stars count pixels from 0 and the view from 1, hence the + 1. The limit of 10
        // pixels, itself included, has to match copySolvedStar, or an enabled entry might find no
        // star to copy.
        for (const SolvedStar &s : m_model.solvedStars())
            nearStar = nearStar || std::hypot(s.X + 1 - x, s.Y + 1 - y) <= 10;
        // CopyCoordinatesMenuItem, CopyMagnitudeMenuItem, CopyCoordinatesAndMagnitudeMenuItem,
        // then CopyMousePositionMenuItem.
        const int captions[3] = {6404, 6405, 6406};
        for (int i = 0; i < 3; ++i) {
            // The click's position is captured by value: the entries act on the pixel where the
            // menu was opened, wherever the pointer has moved since.
            QAction *a = menu.addAction(m_texts.text(captions[i]), this, [this, x, y, i] { copySolvedStar(x, y, i); });
            a->setEnabled(nearStar);
        }
        const QPoint pixel = shownPixel(x, y);
        menu.addAction(m_texts.text(6403), this, [pixel] {
            QClipboard *c = QApplication::clipboard();
            c->clear();
            c->setText(QStringLiteral("%1 %2").arg(pixel.x()).arg(pixel.y()));
        });
        menu.exec(global);
    });

    connect(button(QStringLiteral("cmdPictureLoad")), &QPushButton::clicked, this, &PictureWindow::open);
    connect(button(QStringLiteral("cmdPicturePrevious")), &QPushButton::clicked, this, &PictureWindow::previous);
    connect(button(QStringLiteral("cmdPictureNext")), &QPushButton::clicked, this, &PictureWindow::next);
    connect(button(QStringLiteral("cmdPictureSave")), &QPushButton::clicked, this, &PictureWindow::save);
    connect(button(QStringLiteral("cmdPicturePrint")), &QPushButton::clicked, this, &PictureWindow::print);
    connect(button(QStringLiteral("cmdPictureInfo")), &QPushButton::clicked, this, &PictureWindow::showInformation);
    connect(button(QStringLiteral("cmdPictureOptions")), &QPushButton::clicked, this, &PictureWindow::showOptions);
    connect(button(QStringLiteral("cmdPictureNegative")), &QPushButton::clicked, this, &PictureWindow::negative);
    // Copied into each of the three connections below. The view is refreshed only when the model
    // has accepted the palette; the status goes to 7 and back to 1 in either case.
    auto palette = [this](int code) {
        setStatus(7);
        if (m_model.SetPalette(code))
            refresh(false);
        setStatus(1);
    };
    connect(button(QStringLiteral("cmdPictureGray")), &QPushButton::clicked, this, [palette] { palette(1); });
    connect(button(QStringLiteral("cmdPictureYellow")), &QPushButton::clicked, this, [palette] { palette(2); });
    connect(button(QStringLiteral("cmdPictureColor")), &QPushButton::clicked, this, [palette] { palette(3); });
    connect(button(QStringLiteral("cmdPictureReset")), &QPushButton::clicked, this, [this] {
        setStatus(7);
        if (m_model.ResetThresholds())
            refresh(false);
        setStatus(1);
    });
    // Level 4 is the middle one of the seven that the numbered buttons offer.
    connect(autoButton, &QPushButton::clicked, this, [this] { autoLevel(4); });
    connect(button(QStringLiteral("cmdPictureZoomPlus")), &QPushButton::clicked, this, &PictureWindow::zoomIn);
    connect(button(QStringLiteral("cmdPictureZoomMinus")), &QPushButton::clicked, this, &PictureWindow::zoomOut);
    connect(button(QStringLiteral("cmdPictureZoomGlobal")), &QPushButton::clicked, this, &PictureWindow::zoomOne);
    connect(button(QStringLiteral("cmdPictureAdjustWH")), &QPushButton::clicked, this, &PictureWindow::zoomFit);
    connect(button(QStringLiteral("cmdPictureClose")), &QPushButton::clicked, this, &QWidget::close);
    connect(button(QStringLiteral("cmdCenterMap")), &QPushButton::clicked, this, &PictureWindow::centreChartOnEntry);
    connect(button(QStringLiteral("cmdImageBack")), &QPushButton::clicked, this, &PictureWindow::imageBack);
    connect(button(QStringLiteral("cmdPictureFocusTool")), &QPushButton::clicked, this, &PictureWindow::focusTool);
    // There is no star to focus on yet; rectangleSelected enables the button when a measurement
    // finds one.
    button(QStringLiteral("cmdPictureFocusTool"))->setEnabled(false);
    connect(button(QStringLiteral("cmdUpdateImageBack")), &QPushButton::clicked, this, &PictureWindow::updateImageBack);

    resize(900, 700);
    // Has to come last: it looks up nearly every button by name and also sets the marks of the
    // view, so all of them must exist.
    applyControls();
}

PictureWindow::~PictureWindow()
{
    // The model outlives the window: what is still pending is written now, silently.
    m_model.renderer().pending().writesQueued = nullptr;
    // The callback is removed before this flush, so no write can be announced to a window that is
    // being destroyed.
    m_model.renderer().pending().flush(nullptr);
}

void PictureWindow::writeWorkFilesAfterFrame()
{
    // The frame comes first: the work files are written once the view has painted it. A
    // view that does not paint (hidden, minimised) does not hold them back for long.
    const QPointer<PictureWindow> self(this);
    // Handed to the view and to the timer, so it may run twice; the later call deals with whatever
    // is still queued. The guarded pointer turns it into nothing if the window is gone by then.
    auto flush = [self] {
        if (self)
            self->m_model.renderer().flush();
    };
    if (m_view->isVisible())
        m_view->callAfterNextPaint(flush);
    // For a hidden view the delay is 0, which still means the next turn of the event loop, not
    // inside the call that queued the writes.
    QTimer::singleShot(m_view->isVisible() ? kWorkFileFallbackMs : 0, this, flush);
}

QPushButton *PictureWindow::addButton(const QString &name, int caption, int tip)
{
    auto *b = new QPushButton(caption ? m_texts.text(caption) : QString());
    b->setObjectName(name);
    // The tip is only noted here as a number; event() turns it into a tool tip when the window is
    // shown or activated.
    b->setProperty("tipText", tip);
    b->setAutoDefault(false);
    m_buttons << b;
    return b;
}

// The name has to match exactly. An unknown one gives null, which the callers in this window do
// not test.
QPushButton *PictureWindow::button(const QString &name) const
{
    for (QPushButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void PictureWindow::setStatus(int code)
{
    if (status)
        status(code);
}

// Brings the buttons and boxes in line with what the model allows for the shown image. It also
// empties the pixel value and the star profile, so it belongs to a change of image; a new
// rendering of the same image goes through refresh(false) and leaves them alone.
void PictureWindow::applyControls()
{
    const PictureControls &c = m_model.controls();
    m_thresholds->setEnabled(c.thresholds);
    button(QStringLiteral("cmdPictureView"))->setEnabled(c.thresholds);
    for (const char *n : {"cmdPictureNegative", "cmdPictureGray", "cmdPictureYellow", "cmdPictureColor",
                          "cmdPictureSave", "cmdPictureReset"})
        button(QLatin1String(n))->setEnabled(c.palettes);
    button(QStringLiteral("cmdAutoThresholds"))->setEnabled(c.autoThresholds);
    for (int i = 0; i < 7; ++i)
        button(QStringLiteral("cmdAutoThreshDiscrete%1").arg(i))->setEnabled(c.autoThresholds);
    for (const char *n : {"cmdPictureZoomPlus", "cmdPictureZoomMinus", "cmdPictureZoomGlobal", "cmdPictureAdjustWH"})
        button(QLatin1String(n))->setEnabled(c.zoom);
    button(QStringLiteral("cmdPictureLoad"))->setEnabled(c.load);
    button(QStringLiteral("cmdPictureInfo"))->setEnabled(c.info);
    button(QStringLiteral("cmdPicturePrint"))->setEnabled(c.print);
    m_astrometry->setEnabled(c.astrometry);
    // The export needs both an image that allows it and at least one solved star.
    button(QStringLiteral("cmdAstrometryExport"))->setEnabled(c.astrometryExport && !m_model.solvedStars().empty());
    // The list of solved stars may have changed with the image, so the rings are rebuilt as well.
    updateSolvedStarMarks();
    button(QStringLiteral("cmdImageBack"))->setEnabled(c.imageBack);
    button(QStringLiteral("cmdUpdateImageBack"))->setEnabled(c.updateImageBack);
    button(QStringLiteral("cmdPicturePrevious"))->setEnabled(m_model.previousEnabled());
    button(QStringLiteral("cmdPictureNext"))->setEnabled(m_model.nextEnabled());
    m_value->setEnabled(c.pixelValue);
    m_value->clear();
    m_profile->setEnabled(c.starProfile);
    m_profile->clear();
}

void PictureWindow::showThresholds()
{
    m_thresholds->setLow(m_model.low());
    m_thresholds->setHigh(m_model.high());
}

// With fit for a newly loaded image, without it for a new rendering of the same one, which keeps
// zoom, scroll position and control states. It is called after the model has succeeded; when a
// command fails, the view goes on showing the previous picture.
void PictureWindow::refresh(bool fit)
{
    // The view takes the picture first: the fit works on its scroll ranges, and the overlays at
    // the end are placed by the size of the picture it holds.
    m_view->setPicture(m_model.picture());
    showThresholds();
    updateCaption();
    if (fit) {
        applyControls();
        // For other kinds of image the astrometry boxes keep the text they have.
        if (m_model.state().CurrentImageType == FitsImage)
            showAstrometricCentre();
        fitOnLoad();
    }
    redrawOverlays();
}

void PictureWindow::updateCaption()
{
    // The image's title and the zoom in per cent: "M 42.fit  [150%]". Without a picture the
    // caption stays as it is.
    if (m_model.picture().isNull())
        return;
    const QString title = m_model.title().isEmpty() ? m_texts.text(5081) : m_model.title();
    setWindowTitle(title + QStringLiteral("  [") + QString::number(std::lround(m_view->zoom() * 100)) +
                   QStringLiteral("%]"));
    m_zoomLabel->setText(QStringLiteral("x ") + core::FormatNumber(m_view->zoom(), QStringLiteral("0.00")));
}

QLineEdit *PictureWindow::astrometryBox(const char *name) const
{
    // The search covers only the children of the astrometry group, so the camera tab could use the
    // same names without a clash.
    return m_astrometry->findChild<QLineEdit *>(QLatin1String(name));
}

AstrometricEntryText PictureWindow::astrometricText() const
{
    AstrometricEntryText t;
    t.xScale = astrometryBox("txtXscale")->text();
    t.yScale = astrometryBox("txtYscale")->text();
    t.raH = astrometryBox("txtRaH")->text();
    t.raM = astrometryBox("txtRaM")->text();
    t.raS = astrometryBox("txtRaS")->text();
    t.deD = astrometryBox("txtDeD")->text();
    t.deM = astrometryBox("txtDeM")->text();
    t.deS = astrometryBox("txtDeS")->text();
    return t;
}

void PictureWindow::showAstrometricCentre()
{
    // The boxes are filled from the settings, the same four that StoreAstrometricEntry writes.
    // Text typed but not yet used by a solve or a save is overwritten.
    const core::ParamStore &p = m_model.params();
    const AstrometricEntryText t =
        AstrometricEntryFor(p.get(core::DblKey::FITS_center_ra), p.get(core::DblKey::FITS_center_de),
                            p.get(core::DblKey::FITS_scale_x), p.get(core::DblKey::FITS_scale_y));
    astrometryBox("txtXscale")->setText(t.xScale);
    astrometryBox("txtYscale")->setText(t.yScale);
    astrometryBox("txtRaH")->setText(t.raH);
    astrometryBox("txtRaM")->setText(t.raM);
    astrometryBox("txtRaS")->setText(t.raS);
    astrometryBox("txtDeD")->setText(t.deD);
    astrometryBox("txtDeM")->setText(t.deM);
    astrometryBox("txtDeS")->setText(t.deS);
}

void PictureWindow::fillEntryFromChartObject()
{
    // The chart's identified object, as it is stored (radians); none: its place is -1000.
    const std::optional<std::pair<double, double>> o = chartObject ? chartObject() : std::nullopt;
    // Written as not greater than, so that a value that is not a number is refused along with
    // -1000.
    if (!o || !(o->first > -1000.0) || !(o->second > -1000.0)) {
        m_model.messages().MsgRes(8332, 0);
        return;
    }
    std::int16_t h = 0, m = 0, s = 0;
    core::RadiansToHmsRounded(o->first, h, m, s);
    astrometryBox("txtRaH")->setText(QString::number(h));
    astrometryBox("txtRaM")->setText(QString::number(m));
    astrometryBox("txtRaS")->setText(QString::number(s));
    std::int16_t d = 0;
    // The sign is handled apart from the degrees, since 0 carries none. At half a degree south d
    // is 0 and only the returned 1 tells the sign; the box then shows -0 and the minutes 30.
    const bool negative = core::RadiansToDmsRounded(o->second, d, m, s) == 1 || d < 0;
    astrometryBox("txtDeD")->setText((negative ? QStringLiteral("-") : QString()) + QString::number(std::abs(int(d))));
    astrometryBox("txtDeM")->setText(QString::number(m));
    astrometryBox("txtDeS")->setText(QString::number(s));
}

void PictureWindow::centreChartOnEntry()
{
    // Alone (no main window shown) there is no chart to centre: not even the entry check.
    if (!mainWindowVisible || !mainWindowVisible() || !centreChart)
        return;
    const AstrometricEntry e = ReadAstrometricEntry(astrometricText());
    if (!e.ok) {
        m_model.messages().MsgRes(e.failureText, -1);
        return;
    }
    // The entry holds hours and degrees, the chart takes radians: 6 h become 6 * pi / 12 = 1.571,
    // and 45 degrees become 0.785.
    centreChart(e.ra * M_PI / 12.0, e.dec * M_PI / 180.0);
}

void PictureWindow::imageBack()
{
    // Work files still waiting for a paint are written now, so that the receiver does not find
    // those of an earlier rendering.
    m_model.renderer().flush();
    if (imageBackRequested)
        imageBackRequested();
}

void PictureWindow::updateImageBack()
{
    m_model.renderer().flush();
    // A negative index means that the image is no entry of the background list, and there is
    // nothing to update.
    if (updateImageBackRequested && m_model.state().BackgroundEntryIndex >= 0)
        updateImageBackRequested(m_model.state().BackgroundEntryIndex);
}

PictureFrame PictureWindow::frame() const
{
    // The available area of the rules (window less the picture's left and top, the frame
    // margin, and the height margin with its 300 twips) is the view's viewport.
    PictureFrame f;
    // The layout rules calculate in twips, so each length below is turned from pixels by the same
    // factor. At 15 twips per pixel, 900 pixels are 13500.
    f.twipsX = f.twipsY = m_tpp;
    // Taken as without scroll bars: bars that happen to show now must not count as part of the
    // frame.
    const QSize vp = m_view->maximumViewportSize();
    const QRect g = m_view->geometry();
    f.windowWidth = width() * m_tpp;
    f.windowHeight = height() * m_tpp;
    f.pictureLeft = g.left() * m_tpp;
    f.pictureTop = g.top() * m_tpp;
    // What is left of the window's width beside the picture: 900 pixels less 11 on the left and a
    // viewport of 878 leave 11, which is 165 twips. The height margin works alike, less the 300
    // twips that the rules add themselves.
    f.frameMargin = (width() - g.left() - vp.width()) * m_tpp;
    f.heightMargin = (height() - g.top() - vp.height()) * m_tpp - 300;
    f.minWidth = minimumSizeHint().width() * m_tpp;
    f.tabBottom = g.top() * m_tpp;
    // The fixed size in the next line stands in when no screen is known at all.
    const QScreen *sc = screen() ? screen() : QApplication::primaryScreen();
    const QRect avail = sc ? sc->availableGeometry() : QRect(0, 0, 1920, 1080);
    // The largest picture area for which the whole window still fits the screen. With 1920 pixels
    // available and 22 of the window outside the viewport, 1898 remain, 28470 twips. The height
    // keeps back 40 pixels more, and neither can fall below 0.
    f.maxWidth = std::max(0, avail.width() - (width() - vp.width())) * m_tpp;
    f.maxHeight = std::max(0, avail.height() - (height() - vp.height()) - 40) * m_tpp;
    return f;
}

void PictureWindow::fitOnLoad()
{
    const QImage &pic = m_model.picture();
    if (pic.isNull())
        return;
    const core::ParamStore &p = m_model.params();
    const FitResult r = FitPictureToWindow(frame(), pic.width() * m_tpp, pic.height() * m_tpp,
                                           p.get(core::IntKey::Picture_options_autozoom) != 0,
                                           p.get(core::IntKey::Picture_options_smallimages) != 0);
    // A maximised or full-screen window keeps its size, but the zoom below is applied all the
    // same.
    if (r.resizeWindow && !isMaximized() && !isFullScreen())
        resize(int(std::lround(r.windowWidth / m_tpp)), int(std::lround(r.windowHeight / m_tpp)));
    // Done after the resize, so the scroll ranges already belong to the new size. The picture
    // starts at its top left corner, and the signal sent by the zoom renews the caption.
    m_view->setZoomAt(r.layout.zoom, 0, 0);
}

void PictureWindow::zoomKey(ZoomKey key)
{
    // The keys and the wheel reach this point whatever the buttons look like, so the state that
    // disables the zoom buttons is tested again here.
    if (!m_model.controls().zoom)
        return;
    const QImage &pic = m_model.picture();
    const QSize vp = m_view->viewport()->size();
    // The extent of the picture really on screen, in pixels, while the frame and the picture's
    // size are passed in twips. A picture 4000 wide at zoom 0.1 shows 400 in a view of 800; at
    // zoom 1 it shows 800.
    const double shownW = std::min<double>(vp.width(), std::lround(pic.width() * m_view->zoom()));
    const double shownH = std::min<double>(vp.height(), std::lround(pic.height() * m_view->zoom()));
    const ZoomRequest r = ZoomKeyRequest(key, m_view->zoom(), frame(), pic.width() * m_tpp, pic.height() * m_tpp,
                                         shownW, shownH, m_view->horizontalScrollBar()->value(),
                                         m_view->verticalScrollBar()->value());
    if (r.act)
        m_view->setZoomAt(r.zoom, r.hPosition, r.vPosition);
}

void PictureWindow::wheelTurned(int keyState, int delta)
{
    // With the setting off the wheel does nothing over the picture, not even scroll, since the
    // view has already accepted the event.
    if (m_model.params().get(core::IntKey::Mouse_wheel) != 1)
        return;
    QScrollBar *h = m_view->horizontalScrollBar();
    QScrollBar *v = m_view->verticalScrollBar();
    const QSize vp = m_view->viewport()->size();
    // A maximum of 0 tells the rules that the picture fits in that direction and cannot be
    // scrolled there.
    const WheelAction a = MouseWheelAction(keyState, delta, h->maximum() > 0, h->value(), h->maximum(),
                                           v->maximum() > 0, v->value(), v->maximum(), vp.width(), vp.height());
    switch (a.kind) {
    case WheelAction::Zoom: zoomKey(a.key); break;
    case WheelAction::ScrollH: h->setValue(a.value); break;
    case WheelAction::ScrollV: v->setValue(a.value); break;
    case WheelAction::None: break;
    }
}

bool PictureWindow::loadImage(int type, const QString &path, const QString &title)
{
    // Cleared before the attempt, so a load that fails leaves it at 0 too.
    m_model.state().ChartMatchStatus = 0;
    if (!m_model.LoadImageFile(type, path, title, 0, -1, 0, QString(), 0, 0, 0))
        return false;
    refresh(true);
    return true;
}

bool PictureWindow::openFile(const QString &path)
{
    if (!m_model.OpenFile(path))
        return false;
    refresh(true);
    return true;
}

FileDialogAnswer PictureWindow::askFile(const FileDialogRequest &r)
{
    // When the callback is set it replaces the dialog altogether, and its answer is used as it is.
    if (fileDialog)
        return fileDialog(r);
    QFileDialog d(this);
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = output::QtFileDialogFilter(r.filter).split(QStringLiteral(";;"));
    d.setNameFilters(filters);
    // Filter numbers count from 1, as in the requests and the settings. A stored number that no
    // longer fits the list leaves the dialog on its own choice.
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        d.selectNameFilter(filters[r.filterIndex - 1]);
    // Never the process's working folder: the request's folder, the proposed name's, or the
    // documents.
    const QString start = core::FileDialogStart(!r.folder.isEmpty() ? r.folder
                                                : !r.proposedName.isEmpty() ? QFileInfo(r.proposedName).path()
                                                                            : QString());
    // The starting point may be a folder or a file; for a file its folder is opened.
    d.setDirectory(QFileInfo(start).isDir() ? start : QFileInfo(start).path());
    if (!r.proposedName.isEmpty())
        d.selectFile(QFileInfo(r.proposedName).fileName());
    FileDialogAnswer a;
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return a;
    a.accepted = true;
    a.path = d.selectedFiles().first();
    // The position counts from 0 and is -1 for a filter not in the list, so an unknown one gives
    // 0, which the test above ignores when the number comes back with a later request.
    a.filterIndex = int(filters.indexOf(d.selectedNameFilter())) + 1;
    return a;
}

namespace {

// The initial folder of the dialogs: Picture_dir_path when it names an existing folder.
QString dialogFolder(const core::ParamStore &p)
{
    // A folder that has been removed meanwhile gives an empty text, and askFile then looks for
    // another starting point.
    const QString dir = p.get(core::StrKey::Picture_dir_path);
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

} // namespace

void PictureWindow::open()
{
    core::ParamStore &p = m_model.params();
    FileDialogRequest r;
    r.filter = OpenDialogFilter(m_texts);
    r.filterIndex = OpenFilterIndex(p.get(core::IntKey::Picture_load_mem_type));
    r.folder = dialogFolder(p);
    const FileDialogAnswer a = askFile(r);
    if (!a.accepted)
        return;
    // Filter and folder are remembered as soon as the dialog is accepted, before the name is
    // tested, so they hold for the next time even if this file cannot be opened.
    p.set(core::IntKey::Picture_load_mem_type, std::int16_t(a.filterIndex));
    if (!a.path.isEmpty())
        p.set(core::StrKey::Picture_dir_path, QDir::toNativeSeparators(QFileInfo(a.path).path()));
    if (!OpenableName(a.path))
        return;
    openFile(a.path);
}

void PictureWindow::save()
{
    core::ParamStore &p = m_model.params();
    FileDialogRequest r;
    r.save = true;
    r.filter = SaveDialogFilter(m_texts);
    r.filterIndex = SaveFilterIndex(p.get(core::IntKey::Picture_save_mem_type));
    r.folder = dialogFolder(p);
    // The proposed name is used twice by askFile: its file name fills the box, and its folder is
    // the start when no picture folder is set.
    r.proposedName = ProposedSaveName(m_model.state().PicFilePath);
    const FileDialogAnswer a = askFile(r);
    if (!a.accepted || a.path.isEmpty())
        return;
    p.set(core::IntKey::Picture_save_mem_type, std::int16_t(a.filterIndex));
    p.set(core::StrKey::Picture_dir_path, QDir::toNativeSeparators(QFileInfo(a.path).path()));
    setStatus(7);
    // Override cursors are stacked, so each one set needs exactly one restore. A return added
    // between the two would leave the wait cursor on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The format follows the filter chosen, not the extension typed.
    m_model.SaveAs(a.path, a.filterIndex == 1 ? 1 : 2);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void PictureWindow::negative()
{
    // The up-downs exchange their values (the boxes follow), then the boxes' values render.
    const int low = m_thresholds->low().upDown->value(), high = m_thresholds->high().upDown->value();
    // A low threshold above the high one is how a negative is expressed, and autoLevel recognises
    // it by that. Doing it a second time exchanges the values back.
    m_thresholds->setLow(high);
    m_thresholds->setHigh(low);
    viewCommand();
}

void PictureWindow::viewCommand()
{
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On success refresh puts the model's thresholds back into the boxes, so they show what was
    // really rendered. On failure the boxes keep the typed values and the view its picture.
    if (m_model.Render(m_thresholds->lowValue(), m_thresholds->highValue()))
        refresh(false);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void PictureWindow::autoLevel(int level)
{
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An inverted picture stays inverted: the order of the present thresholds is passed on with
    // the level.
    const bool negative = m_thresholds->highValue() < m_thresholds->lowValue();
    if (m_model.AutoLevel(level, negative))
        refresh(false);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void PictureWindow::previous()
{
    // A step that fails may still have changed whether a previous or next file exists, so the
    // controls are brought up to date without touching the picture. next() does the same in the
    // other direction.
    if (m_model.StepUserFiles(-1))
        refresh(true);
    else
        applyControls();
}

void PictureWindow::next()
{
    if (m_model.StepUserFiles(+1))
        refresh(true);
    else
        applyControls();
}

ImageInfoDialog *PictureWindow::infoDialog()
{
    // Created at the first use and then kept, with the window as parent and owner. The dialogs for
    // the options and the astrometry are handled the same way.
    if (!m_info) {
        m_info = new ImageInfoDialog(m_texts, m_model.params(), m_model.messages(), m_tpp, this);
        m_info->status = [this](int c) { setStatus(c); };
    }
    return m_info;
}

PictureOptionsDialog *PictureWindow::optionsDialog()
{
    if (!m_options)
        m_options = new PictureOptionsDialog(m_texts, m_model.params(), this);
    return m_options;
}

void PictureWindow::showInformation()
{
    const DisplayedImageState &s = m_model.state();
    ImageInfoContent c;
    c.text = s.ImageCommentText;
    // The shown image's file and title, not a later request that failed.
    c.path = s.DisplayedPath;
    c.name = s.ImageTitle;
    c.width = m_model.image().Width;
    c.height = m_model.image().Height;
    ImageInfoDialog *d = infoDialog();
    // The image is passed only for kinds with 16-bit values; null selects the text layout. The
    // dialog works on the model's own image, and being modal it keeps the user from loading
    // another one meanwhile.
    d->prepare(c, Is16BitKind(s.CurrentImageType) ? &m_model.image() : nullptr);
    d->exec();
}

void PictureWindow::showOptions()
{
    // Nothing is redrawn afterwards: the two settings are read by fitOnLoad and take effect with
    // the next image.
    optionsDialog()->exec();
}

void PictureWindow::print()
{
    if (!showPageSetup || !openPrinter || m_model.picture().isNull())
        return;
    // The set-up comes before the printer is opened, so cancelling it leaves the printer
    // untouched.
    if (!showPageSetup())
        return;
    std::unique_ptr<output::PrintTarget> target = openPrinter();
    if (!target)
        return;
    // Read only now, because the page set-up shown above may have changed these settings.
    const core::ParamStore &p = m_model.params();
    PicturePrintSettings settings;
    settings.colour = p.get(core::IntKey::Color_printing) == 1;
    settings.paperSize = p.get(core::IntKey::Paper_size);
    settings.portrait = p.get(core::IntKey::Orientation_map_portrait) == 1;
    setStatus(16);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int failure = PrintPicture(*target, m_model.picture(), settings);
    QApplication::restoreOverrideCursor();
    // The wait cursor is already gone when the message appears.
    if (failure)
        m_model.messages().MsgRes(failure, -1);
    setStatus(1);
}

QPoint PictureWindow::shownPixel(int x, int y) const
{
    // 0-based; the rows of the images with 16-bit values count from the bottom row, as their
    // files do, those of GIF, BMP and JPEG pictures from the top.
    const bool fromBottom = Is16BitKind(m_model.state().CurrentImageType);
    // In a picture of 300 rows the view's top row is y = 300. It is shown as 299 when the rows
    // count from the bottom and as 0 when they count from the top.
    return {x - 1, fromBottom ? y - 1 : m_view->picture().height() - y};
}

void PictureWindow::pointerMoved(int x, int y, bool inside)
{
    if (!inside) {
        m_pixelX->clear();
        m_pixelY->clear();
        m_value->clear();
        return;
    }
    const QPoint pixel = shownPixel(x, y);
    m_pixelX->setText(QStringLiteral("X : %1").arg(pixel.x()));
    m_pixelY->setText(QStringLiteral("Y : %1").arg(pixel.y()));
    // The image is read with its row 0 at the bottom, whichever way the displayed row counts, so
    // the shown pixel must not be used here.
    if (m_model.controls().pixelValue)
        m_value->setText(QString::number(m_model.image().at(x - 1, y - 1)));
}

void PictureWindow::rectangleSelected(int x1, int y1, int x2, int y2)
{
    // For an image without star profiles the rectangle simply stays on the picture until the next
    // click or drawing.
    if (!m_model.controls().starProfile)
        return;
    // A rectangle unfit for a measurement is taken off the picture, and the focus button keeps its
    // state. The corners count from 1.
    if (!IsMeasurableStarRectangle(x1, y1, x2, y2)) {
        m_view->forgetMeasuredRectangle();
        m_profile->clear();
        return;
    }
    const PictureModel::StarProfile p = m_model.Profile(x1, y1, x2, y2);
    QPushButton *focus = button(QStringLiteral("cmdPictureFocusTool"));
    if (!p.found || p.x < 1 || p.y < 1) {
        // The last star found stays the selected one.
        m_profile->clear();
        focus->setEnabled(false);
        return;
    }
    // The centre in 0-based pixels (the profile counts from 1), as the read-out, the solved
    // stars and the King marks count them.
    m_star.selected = true;
    // A profile centre of 120.5 is kept as 119.5. The rectangle's corners below are stored as the
    // view gave them, counted from 1, so the two must not be mixed.
    m_star.x = p.x - 1;
    m_star.y = p.y - 1;
    m_star.x1 = x1;
    m_star.y1 = y1;
    m_star.x2 = x2;
    m_star.y2 = y2;
    m_star.fwhmX = p.fwhmX;
    m_star.fwhmY = p.fwhmY;
    focus->setEnabled(true);
    // In the user's notation, as the zoom, the focus strip and its curve: the widths "0.000",
    // the centre ".000" (no digit before the separator below 1), the background and intensity
    // "0" (whole, without digit grouping).
    const QString number = QStringLiteral("0.000"), centre = QStringLiteral(".000"), whole = QStringLiteral("0");
    // QString::arg takes up to nine texts in one call, so the last two places are filled by a
    // second call. Replacing the nine together also keeps a percent sign within one text from
    // being taken for a place.
    m_profile->setText(QStringLiteral("%1 %2   %3 %4   %5 %6 ; %7   %8 %9   %10 %11")
                           .arg(m_texts.text(9516), core::FormatNumber(p.fwhmX, number), m_texts.text(9517),
                                core::FormatNumber(p.fwhmY, number), m_texts.text(9518),
                                core::FormatNumber(m_star.x, centre), core::FormatNumber(m_star.y, centre),
                                m_texts.text(9519), core::FormatNumber(p.background, whole))
                           .arg(m_texts.text(9520), core::FormatNumber(p.intensity, whole)));
}

void PictureWindow::focusTool()
{
    QPushButton *b = button(QStringLiteral("cmdPictureFocusTool"));
    // Disabled by its own use: only the next measurement that finds a star enables it again.
    b->setEnabled(false);
    if (!startFocusTool)
        return;
    // Of the results only -1 and -2 are reported, each with its own message; any other value
    // passes silently.
    const int r = startFocusTool(m_model.state().DisplayedPath, m_star, m_model.low(), m_model.high());
    if (r == -1)
        m_model.messages().MsgRes(5895, -1);
    else if (r == -2)
        m_model.messages().MsgRes(5896, -1);
}

void PictureWindow::redrawOverlays()
{
    const core::ParamStore &p = m_model.params();
    PictureView::Overlay o;
    o.crosshair = p.get(core::IntKey::ACQ_crosshair) == 1;
    // Left at 0 the circles are not drawn. A negative setting is raised to 0 and has the same
    // effect.
    if (p.get(core::IntKey::ACQ_option_display_crosshair_circles) == 1) {
        o.circle1 = std::max<int>(0, p.get(core::IntKey::ACQ_option_crosshair_circle1));
        o.circle2 = std::max<int>(0, p.get(core::IntKey::ACQ_option_crosshair_circle2));
    }
    // The camera tab places its marks by the size of the picture in the view, which is why refresh
    // calls this method after setPicture.
    if (m_camera)
        o.marks = m_camera->kingMarks(m_view->picture().width(), m_view->picture().height(), m_tpp);
    m_view->setOverlay(std::move(o));
}

bool PictureWindow::event(QEvent *e)
{
    // The help tool tips at each activation (and at the first showing): the UI texts the
    // controls carry while Display_tooltips_help is 1, none otherwise.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        const bool on = m_model.params().get(core::IntKey::Display_tooltips_help) == 1;
        for (QWidget *c : findChildren<QWidget *>()) {
            // A control without the property reads as 0 and has its tip emptied, so a tip set
            // directly on a child does not last. This reaches into child dialogs too; the picture
            // options set their tips again at each showing.
            const int tip = c->property("tipText").toInt();
            c->setToolTip(on && tip ? m_texts.text(tip) : QString());
        }
    }
    return QWidget::event(e);
}

void PictureWindow::keyPressEvent(QKeyEvent *e)
{
    // Combinations with Control or Alt are left to the base class, so that Ctrl+A, for one, does
    // not fit the zoom.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Keys arrive here only when the focused control has not used them: an A typed into a text box
    // stays there.
    switch (e->key()) {
    case Qt::Key_F3: zoomIn(); break;
    case Qt::Key_F4: zoomOut(); break;
    case Qt::Key_A: zoomFit(); break;
    case Qt::Key_G: zoomOne(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void PictureWindow::closeEvent(QCloseEvent *e)
{
    // The camera's work ends with the window; the camera stays linked.
    if (m_camera)
        m_camera->windowClosing();
    m_model.renderer().flush();
    // The size of a maximised or minimised window is not stored, since it would replace the normal
    // one that the next opening needs.
    if (windowState() == Qt::WindowNoState) {
        // Geometry in twips, as the settings keep it.
        core::ParamStore &p = m_model.params();
        core::StoreWindowPlace(*this, p, core::SngKey::Picture_left, core::SngKey::Picture_top, m_tpp);
        p.set(core::SngKey::Picture_width, float(width() * m_tpp));
        p.set(core::SngKey::Picture_height, float(height() * m_tpp));
    }
    QWidget::closeEvent(e);
    // Called last, after the base class has handled the event and the geometry has been stored, so
    // the receiver finds the settings up to date.
    if (closed)
        closed();
}

namespace {
constexpr int kTextEngineMissing = 6282;

// The typed scales and centre read and, when they hold, kept as the settings of the next
// solve with the chosen reference catalogue; a failure is reported and nothing is kept.
AstrometricEntry StoreAstrometricEntry(const AstrometricEntryText &text, PictureModel &model, int catalogue)
{
    const AstrometricEntry e = ReadAstrometricEntry(text);
    if (!e.ok) {
        model.messages().MsgRes(e.failureText, -1);
        return e;
    }
    core::ParamStore &p = model.params();
    // Stored in the units of the boxes, the right ascension in hours and the declination in
    // degrees; showAstrometricCentre reads them back without conversion.
    p.set(core::DblKey::FITS_scale_x, e.xScale);
    p.set(core::DblKey::FITS_scale_y, e.yScale);
    p.set(core::DblKey::FITS_center_ra, e.ra);
    p.set(core::DblKey::FITS_center_de, e.dec);
    p.set(core::IntKey::FITS_catalogue_astrometry, std::int16_t(catalogue));
    return e;
}
} // namespace

astrometry::AstrometryInfoDialog *PictureWindow::astrometryInfoDialog()
{
    if (!m_astroInfo)
        m_astroInfo = new astrometry::AstrometryInfoDialog(m_texts, m_model.params(), m_displayedInfo, this);
    return m_astroInfo;
}

astrometry::AstrometryOptionsDialog *PictureWindow::astrometryOptionsDialog()
{
    if (!m_astroOptions)
        m_astroOptions = new astrometry::AstrometryOptionsDialog(m_texts, m_model.params(), m_model.messages(), this);
    return m_astroOptions;
}

void PictureWindow::solvePlate()
{
    // One solve at a time: another press during a run is ignored and changes no settings.
    if (m_pinpoint->running())
        return;
    if (!m_pinpoint->IsPinPointInstalled()) {
        m_model.messages().MsgRes(kTextEngineMissing, -1);
        return;
    }
    // The code is the plain position in the list, used for the stored setting, the solve and the
    // choice of the catalogue's folder.
    const int code = m_catalog->currentIndex();
    const AstrometricEntry e = StoreAstrometricEntry(astrometricText(), m_model, code);
    if (!e.ok)
        return;
    // The file of the image shown: a later load that failed left this one in the window.
    m_pinpoint->SolvePlateWithPinPoint(m_model.state().DisplayedPath, e.xScale, e.yScale, e.ra, e.dec, code,
                                       astrometry::CatalogueFolderFor(code, m_model.params()));
}

void PictureWindow::saveAstrometry()
{
    // Saving keeps the entry and the catalogue as settings just as a solve does, before the
    // keywords are written.
    const AstrometricEntry e = StoreAstrometricEntry(astrometricText(), m_model, m_catalog->currentIndex());
    if (!e.ok)
        return;
    m_pinpoint->WriteAstrometryKeywords(m_model.state().DisplayedPath, e.xScale, e.yScale, e.ra, e.dec);
}

void PictureWindow::showAstrometryInfo()
{
    if (!m_pinpoint->IsPinPointInstalled()) {
        m_model.messages().MsgRes(kTextEngineMissing, -1);
        return;
    }
    const QString path = m_model.state().DisplayedPath;
    int message = 0;
    // Fills m_displayedInfo, which the dialog shows. On failure the number in message selects the
    // text, and the dialog is not opened.
    if (!m_pinpoint->AnalyzeImageWithPinPoint(path, m_displayedInfo, message)) {
        m_model.messages().MsgText(astrometry::AnalysisFailureText(m_model.messages().texts(), message, path), -1);
        return;
    }
    // Adds to the same record from the file's header and names the work file for the header text,
    // the one in which exportSolvedStars looks up the observation date.
    ReadFitsImageInfo(path, m_displayedInfo, m_model.workFile(kFitsHeaderText));
    astrometryInfoDialog()->exec();
}

void PictureWindow::showAstrometryOptions()
{
    astrometryOptionsDialog()->exec();
    // The options decide which stars and labels are drawn, so the marks are rebuilt however the
    // dialog was left.
    updateSolvedStarMarks();
}

void PictureWindow::clearSolvedStars()
{
    // This empties the model's own list, which the context menu, the export and the marks all
    // read.
    m_model.solvedStars().clear();
    button(QStringLiteral("cmdAstrometryExport"))->setEnabled(false);
    updateSolvedStarMarks();
}

void PictureWindow::calibrate()
{
    // Only read, not stored: unlike a solve or a save, this command leaves the settings as they
    // are.
    const AstrometricEntry e = ReadAstrometricEntry(astrometricText());
    if (!e.ok) {
        m_model.messages().MsgRes(e.failureText, -1);
        return;
    }
    // In radians, as for the chart. Without a receiver the entry has still been checked, but
    // nothing is sent.
    if (syncTelescope)
        syncTelescope(e.ra * M_PI / 12.0, e.dec * M_PI / 180.0);
}

// Builds the marks anew from the star list and the settings. With the display switched off the
// empty list at the end takes the old rings away, so this can be called after any change.
void PictureWindow::updateSolvedStarMarks()
{
    const core::ParamStore &p = m_model.params();
    std::vector<PictureView::Mark> marks;
    if (p.get(core::IntKey::FITS_display_solved_stars) == 1) {
        // The labelled stars: all, or the brightest up to the chosen limit.
        static const int kLimits[] = {10, 20, 30, 50, 100, 200, 300, 500, 1000};
        const int index = p.get(core::IntKey::FITS_display_filter_value);
        // An index outside the table falls back to entry 4, the limit 100. Without the filter, -1
        // turned into an unsigned size is the largest value there is, so the loop below stops only
        // at the end of the list.
        const std::size_t limit = p.get(core::IntKey::FITS_display_filter) == 1
                                      ? std::size_t(kLimits[index >= 0 && index <= 8 ? index : 4])
                                      : std::size_t(-1);
        const SolvedStarList &stars = m_model.solvedStars();
        // Positions are sorted instead of the stars, so the model's list keeps its order.
        // Magnitudes 12.1, 8.3 and 10.0 give the order 1, 2, 0: the smallest magnitude is the
        // brightest. The stable sort lets equal stars keep their order, so the choice at the limit
        // does not vary between calls.
        std::vector<std::size_t> order(stars.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return stars[a].Magnitude < stars[b].Magnitude; });
        // The limit concerns the labels only: a star beyond it still gets its ring.
        std::vector<bool> labelled(stars.size(), false);
        for (std::size_t k = 0; k < order.size() && k < limit; ++k)
            labelled[order[k]] = true;
        // The circle red for a star matched to a catalogue star, blue for a saturated one,
        // yellow otherwise; the name dark red, the cross-identification light cyan, the
        // coordinates light yellow, the magnitude light green.
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const SolvedStar &s = stars[i];
            PictureView::Mark mark;
            mark.x = s.X;
            mark.y = s.Y;
            // The flags use -1 for true. The match is tested first, so a star both matched and
            // saturated is red.
            mark.colour = s.CatalogueStar == -1 ? QColor(255, 0, 0) : s.Saturated == -1 ? QColor(0, 0, 255)
                                                                                          : QColor(255, 255, 0);
            if (labelled[i]) {
                if (p.get(core::IntKey::FITS_display_star_names) == 1 && !s.Name.isEmpty())
                    mark.lines.push_back({s.Name, QColor(192, 0, 0)});
                if (p.get(core::IntKey::FITS_display_crossmatch) == 1 && !s.CrossId.isEmpty())
                    mark.lines.push_back({s.CrossId, QColor(0, 255, 255)});
                if (p.get(core::IntKey::FITS_display_ra_de) == 1)
                    mark.lines.push_back({QStringLiteral("%1 h %2°").arg(s.RA, 0, 'f', 4).arg(s.Dec, 0, 'f', 3),
                                          QColor(255, 255, 100)});
                if (p.get(core::IntKey::FITS_display_magnitude) == 1)
                    mark.lines.push_back({QString::number(s.Magnitude, 'f', 2), QColor(0, 255, 0)});
            }
            QStringList parts;
            for (const auto &line : mark.lines)
                parts << line.first;
            // The same texts joined into one, without their colours. The view draws this label
            // only when there are no lines, so it does not appear as well.
            mark.label = parts.join(QStringLiteral(" "));
            marks.push_back(std::move(mark));
        }
    }
    m_view->setMarks(std::move(marks));
}

void PictureWindow::exportSolvedStars()
{
    const SolvedStarList &stars = m_model.solvedStars();
    if (stars.empty())
        return;
    core::ParamStore &p = m_model.params();
    const bool formatted = p.get(core::IntKey::FITS_export_formatted_text) == 1;
    FileDialogRequest r;
    r.save = true;
    r.filter = formatted ? QStringLiteral("Text (*.txt)|*.txt") : QStringLiteral("Qor (*.qor)|*.qor");
    // The export has a folder setting of its own, apart from the pictures'. If it no longer exists
    // the request has no folder and askFile chooses.
    const QString folder = p.get(core::StrKey::FITS_export_dir_path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        r.folder = folder;
    const FileDialogAnswer a = askFile(r);
    if (!a.accepted || a.path.isEmpty())
        return;
    p.set(core::StrKey::FITS_export_dir_path, QFileInfo(a.path).absolutePath());
    if (QFileInfo::exists(a.path)) {
        // The UI text holds a line break as a backslash and an n, which become a real one here.
        const QString question = QFileInfo(a.path).fileName() + m_texts.text(679).replace(QStringLiteral("\\n"), core::kCrLf);
        // No is the default button, and any answer but Yes leaves the file alone.
        if (m_model.messages().sink().ask(core::MessageIcon::Warning, m_texts.text(7084), question, core::Yes | core::No,
                                          core::No) != core::Yes)
            return;
    }
    astrometry::StarListContext c;
    QString date;
    // Read from the header text in the work folder, not from the image. Without the keyword the
    // observation date stays unset and the export goes on.
    if (GetFitsStringKeyword(m_model.workFile(kFitsHeaderText), QStringLiteral("DATE-OBS"), date, &m_model.messages()))
        c.observationDate = date;
    // The clock can be supplied from outside, which makes the solve date in the list repeatable.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    c.solveDate = core::FormatDate(std::int16_t(now.date().day()), std::int16_t(now.date().month()),
                                   std::int16_t(now.date().year()), p.get(core::IntKey::Date_format)) +
                  QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    c.crossMatch = p.get(core::IntKey::FITS_crossmatch_catalog);
    // The system's decimal separator, the same source that copySolvedStar uses for the clipboard.
    c.decimal = QLocale().decimalPoint().front();
    const QStringList lines =
        astrometry::StarListLines(m_model.plateSolution(), stars, c, formatted, [this](int n) { return m_texts.text(n); });
    // Through a temporary file renamed over the old one; Windows-1252 as the files users exchange.
    core::SaveFile f(a.path, core::Durability::Kept);
    // The steps stop at the first failure, so a write that fails is not committed and does not
    // replace an existing file. The lines are joined by line breaks and one more is added, so the
    // last line ends like the others.
    if (!f.open() || f.write(core::encodeWindows1252(lines.join(core::kCrLf) + core::kCrLf)) < 0 || !f.commit())
        m_model.messages().MsgFileError(9802, a.path, f.error(), -1);
}

// Copies the solved star nearest to a pixel of the view, where what is 0 for the coordinates, 1
// for the magnitude and anything else for both. Without a star within 10 pixels it returns false
// and leaves the clipboard as it was.
bool PictureWindow::copySolvedStar(int x, int y, int what)
{
    const SolvedStarList &stars = m_model.solvedStars();
    const SolvedStar *best = nullptr;
    double bestD = 10;
    for (const SolvedStar &s : stars) {
        const double d = std::hypot(s.X + 1 - x, s.Y + 1 - y);
        // The limit shrinks to the best distance so far: stars at 8, 3 and 5 pixels leave the
        // second one chosen. At equal distances the later star in the list wins.
        if (d <= bestD) {
            bestD = d;
            best = &s;
        }
    }
    if (!best)
        return false;
    const QChar dec = QLocale().decimalPoint().front();
    QString text;
    if (what == 0)
        text = astrometry::StarCoordinatesText(*best, dec);
    else if (what == 1)
        text = astrometry::StarMagnitudeText(*best, dec);
    else
        text = astrometry::StarCoordinatesText(*best, dec) + QStringLiteral(" / ") + astrometry::StarMagnitudeText(*best, dec);
    QClipboard *c = QApplication::clipboard();
    c->clear();
    c->setText(text);
    return true;
}

} // namespace qor::images
