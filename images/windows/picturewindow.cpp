#include "images/windows/picturewindow.h"

#include "core/uitexts.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace qor::images {

namespace {

constexpr double kZoomStep = 1.2;
constexpr double kZoomMax = 20.0;
constexpr double kZoomMin = 0.05;

} // namespace

// ---- PictureView ---------------------------------------------------------------------------

PictureView::PictureView(QWidget *parent) : QAbstractScrollArea(parent)
{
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
    updateBars();
    viewport()->update();
}

QSize PictureView::zoomedSize() const
{
    return QSize(int(std::lround(m_picture.width() * m_zoom)), int(std::lround(m_picture.height() * m_zoom)));
}

void PictureView::updateBars()
{
    const QSize z = zoomedSize();
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, z.width() - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, z.height() - v.height()));
    horizontalScrollBar()->setPageStep(std::max(1, v.width()));
    verticalScrollBar()->setPageStep(std::max(1, v.height()));
    horizontalScrollBar()->setSingleStep(std::max(1, horizontalScrollBar()->maximum() / 50));
    verticalScrollBar()->setSingleStep(std::max(1, verticalScrollBar()->maximum() / 50));
}

void PictureView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kZoomMin, kZoomMax);
    const QSize v = viewport()->size();
    // The image point at the centre of the view stays there.
    const double cx = (horizontalScrollBar()->value() + v.width() / 2.0) / m_zoom;
    const double cy = (verticalScrollBar()->value() + v.height() / 2.0) / m_zoom;
    m_zoom = zoom;
    updateBars();
    horizontalScrollBar()->setValue(int(std::lround(cx * m_zoom - v.width() / 2.0)));
    verticalScrollBar()->setValue(int(std::lround(cy * m_zoom - v.height() / 2.0)));
    viewport()->update();
}

double PictureView::fitZoom() const
{
    if (m_picture.isNull())
        return 1;
    const QSize v = maximumViewportSize();
    return std::clamp(std::min(double(v.width()) / m_picture.width(), double(v.height()) / m_picture.height()),
                      kZoomMin, kZoomMax);
}

bool PictureView::imagePixel(const QPoint &p, int &x, int &y) const
{
    if (m_picture.isNull())
        return false;
    const QSize z = zoomedSize();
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
    const QRectF source(hx / m_zoom, vy / m_zoom, target.width() / m_zoom, target.height() / m_zoom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1);
    painter.drawImage(target, m_picture, source);
    if (m_dragging) {
        painter.setPen(QPen(Qt::green, 1, Qt::DashLine));
        painter.drawRect(QRect(m_dragStart, m_dragEnd).normalized());
    }
}

void PictureView::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateBars();
}

void PictureView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = m_dragEnd = e->position().toPoint();
    }
}

void PictureView::mouseMoveEvent(QMouseEvent *e)
{
    int x = 0, y = 0;
    const bool inside = imagePixel(e->position().toPoint(), x, y);
    emit pointerMoved(x, y, inside);
    if (m_dragging) {
        m_dragEnd = e->position().toPoint();
        viewport()->update();
    }
}

void PictureView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    m_dragEnd = e->position().toPoint();
    viewport()->update();
    int x1, y1, x2, y2;
    // Corners outside the picture are brought to its edge.
    const QPoint a = m_dragStart, b = m_dragEnd;
    auto clampPoint = [this](QPoint p, int &x, int &y) {
        if (imagePixel(p, x, y))
            return true;
        for (int i = 0; i < 2; ++i) {
            const QSize z = zoomedSize();
            const int ox = z.width() < viewport()->width() ? (viewport()->width() - z.width()) / 2 : 0;
            const int oy = z.height() < viewport()->height() ? (viewport()->height() - z.height()) / 2 : 0;
            p.setX(std::clamp(p.x(), ox, ox + std::min(z.width(), viewport()->width()) - 1));
            p.setY(std::clamp(p.y(), oy, oy + std::min(z.height(), viewport()->height()) - 1));
        }
        return imagePixel(p, x, y);
    };
    if ((a - b).manhattanLength() < 3 || !clampPoint(a, x1, y1) || !clampPoint(b, x2, y2))
        return;
    emit rectangleSelected(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

void PictureView::wheelEvent(QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        emit wheelZoom(delta > 0);
    } else if (e->modifiers() & Qt::ShiftModifier) {
        QScrollBar *h = horizontalScrollBar();
        h->setValue(h->value() - (delta > 0 ? 1 : -1) * std::max(1, h->pageStep() / 10));
    } else {
        QScrollBar *v = verticalScrollBar();
        v->setValue(v->value() - (delta > 0 ? 1 : -1) * std::max(1, v->pageStep() / 10));
    }
    e->accept();
}

// ---- PictureWindow -------------------------------------------------------------------------

PictureWindow::PictureWindow(PictureModel &model, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, parent ? Qt::Tool : Qt::Window), m_model(model), m_texts(texts)
{
    setObjectName(QStringLiteral("fmPicture"));
    setWindowTitle(m_texts.text(5081));
    auto *root = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const char *name, int caption, int tip) { buttons->addWidget(addButton(QLatin1String(name), caption, tip)); };
    add("cmdPictureLoad", 9500, 1589);
    add("cmdPictureSave", 9501, 9513);
    add("cmdPictureNegative", 9502, 1006);
    add("cmdPictureGray", 9503, 1007);
    add("cmdPictureYellow", 9504, 1009);
    add("cmdPictureColor", 9505, 1008);
    add("cmdPictureReset", 9506, 1011);
    add("cmdAutoThresholds", 9511, 2090);
    add("cmdPictureZoomPlus", 9507, 1830);
    add("cmdPictureZoomMinus", 9508, 1831);
    add("cmdPictureZoomGlobal", 9509, 1832);
    add("cmdPictureAdjustWH", 9510, 2030);
    buttons->addStretch(1);
    add("cmdPictureClose", 9512, 1010);
    root->addLayout(buttons);

    auto *thresholds = new QHBoxLayout;
    auto makeThreshold = [&](int caption, int boxTip, int sliderTip, QSpinBox *&box, QSlider *&slider) {
        thresholds->addWidget(new QLabel(m_texts.text(caption)));
        box = new QSpinBox;
        box->setRange(-32768, 32767);
        box->setToolTip(m_texts.text(boxTip));
        box->setKeyboardTracking(false);
        thresholds->addWidget(box);
        slider = new QSlider(Qt::Horizontal);
        slider->setRange(-32768, 32767);
        slider->setToolTip(m_texts.text(sliderTip));
        thresholds->addWidget(slider, 1);
        connect(box, &QSpinBox::valueChanged, this, [this, slider](int v) {
            if (m_echo)
                return;
            QSignalBlocker b(slider);
            slider->setValue(v);
            thresholdsEdited();
        });
        connect(slider, &QSlider::valueChanged, this, [this, box](int v) {
            if (m_echo)
                return;
            QSignalBlocker b(box);
            box->setValue(v);
            thresholdsEdited();
        });
    };
    makeThreshold(146, 1001, 1003, m_lowBox, m_lowSlider);
    makeThreshold(147, 1002, 1004, m_highBox, m_highSlider);
    m_lowBox->setObjectName(QStringLiteral("txtLowThresh"));
    m_highBox->setObjectName(QStringLiteral("txtHighThresh"));
    root->addLayout(thresholds);

    m_view = new PictureView;
    m_view->setObjectName(QStringLiteral("picImage"));
    root->addWidget(m_view, 1);

    auto *readout = new QHBoxLayout;
    m_position = new QLabel;
    m_position->setToolTip(m_texts.text(1069));
    m_position->setMinimumWidth(120);
    m_value = new QLabel;
    m_value->setObjectName(QStringLiteral("lblPicValue"));
    m_value->setToolTip(m_texts.text(1071));
    m_value->setMinimumWidth(70);
    m_profile = new QLabel;
    m_profile->setObjectName(QStringLiteral("fraPSF"));
    readout->addWidget(m_position);
    readout->addWidget(m_value);
    readout->addWidget(m_profile, 1);
    root->addLayout(readout);

    connect(m_view, &PictureView::pointerMoved, this, &PictureWindow::pointerMoved);
    connect(m_view, &PictureView::rectangleSelected, this, &PictureWindow::rectangleSelected);
    connect(m_view, &PictureView::wheelZoom, this, [this](bool in) { in ? zoomIn() : zoomOut(); });

    connect(button(QStringLiteral("cmdPictureLoad")), &QPushButton::clicked, this, &PictureWindow::open);
    connect(button(QStringLiteral("cmdPictureSave")), &QPushButton::clicked, this, &PictureWindow::save);
    connect(button(QStringLiteral("cmdPictureNegative")), &QPushButton::clicked, this, &PictureWindow::negative);
    auto palette = [this](int code) {
        if (m_model.SetPalette(code))
            refresh(false);
    };
    connect(button(QStringLiteral("cmdPictureGray")), &QPushButton::clicked, this, [palette] { palette(1); });
    connect(button(QStringLiteral("cmdPictureYellow")), &QPushButton::clicked, this, [palette] { palette(2); });
    connect(button(QStringLiteral("cmdPictureColor")), &QPushButton::clicked, this, [palette] { palette(3); });
    connect(button(QStringLiteral("cmdPictureReset")), &QPushButton::clicked, this, [this] {
        if (m_model.ResetThresholds())
            refresh(false);
    });
    connect(button(QStringLiteral("cmdAutoThresholds")), &QPushButton::clicked, this, [this] {
        if (m_model.AutoLevel(4))
            refresh(false);
    });
    connect(button(QStringLiteral("cmdPictureZoomPlus")), &QPushButton::clicked, this, &PictureWindow::zoomIn);
    connect(button(QStringLiteral("cmdPictureZoomMinus")), &QPushButton::clicked, this, &PictureWindow::zoomOut);
    connect(button(QStringLiteral("cmdPictureZoomGlobal")), &QPushButton::clicked, this, &PictureWindow::zoomOne);
    connect(button(QStringLiteral("cmdPictureAdjustWH")), &QPushButton::clicked, this, &PictureWindow::zoomFit);
    connect(button(QStringLiteral("cmdPictureClose")), &QPushButton::clicked, this, &QWidget::close);

    resize(900, 700);
    applyControls();
}

QPushButton *PictureWindow::addButton(const QString &name, int caption, int tip)
{
    auto *b = new QPushButton(m_texts.text(caption));
    b->setObjectName(name);
    b->setToolTip(m_texts.text(tip));
    b->setAutoDefault(false);
    m_buttons << b;
    return b;
}

QPushButton *PictureWindow::button(const QString &name) const
{
    for (QPushButton *b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void PictureWindow::applyControls()
{
    const PictureControls &c = m_model.controls();
    for (QWidget *w : {static_cast<QWidget *>(m_lowBox), static_cast<QWidget *>(m_highBox),
                       static_cast<QWidget *>(m_lowSlider), static_cast<QWidget *>(m_highSlider)})
        w->setEnabled(c.thresholds);
    for (const char *n : {"cmdPictureNegative", "cmdPictureGray", "cmdPictureYellow", "cmdPictureColor",
                          "cmdPictureSave", "cmdPictureReset"})
        button(QLatin1String(n))->setEnabled(c.palettes);
    button(QStringLiteral("cmdAutoThresholds"))->setEnabled(c.autoThresholds);
    for (const char *n : {"cmdPictureZoomPlus", "cmdPictureZoomMinus", "cmdPictureZoomGlobal", "cmdPictureAdjustWH"})
        button(QLatin1String(n))->setEnabled(c.zoom);
    button(QStringLiteral("cmdPictureLoad"))->setEnabled(c.load);
    m_value->setEnabled(c.pixelValue);
    m_value->clear();
    m_profile->setEnabled(c.starProfile);
    m_profile->clear();
}

void PictureWindow::showThresholds()
{
    m_echo = true;
    m_lowBox->setValue(m_model.low());
    m_highBox->setValue(m_model.high());
    m_lowSlider->setValue(m_model.low());
    m_highSlider->setValue(m_model.high());
    m_echo = false;
}

void PictureWindow::refresh(bool fit)
{
    m_view->setPicture(m_model.picture());
    showThresholds();
    if (fit) {
        setWindowTitle(m_model.title().isEmpty() ? m_texts.text(5081) : m_model.title());
        applyControls();
        zoomFit();
    }
}

bool PictureWindow::loadImage(int type, const QString &path, const QString &title)
{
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

void PictureWindow::open()
{
    const QString path = askOpenPath ? askOpenPath()
                                     : QFileDialog::getOpenFileName(this, m_texts.text(1589), QString(),
                                                                    m_texts.text(9514));
    if (!path.isEmpty())
        openFile(path);
}

void PictureWindow::save()
{
    const QString path = askSavePath ? askSavePath()
                                     : QFileDialog::getSaveFileName(this, m_texts.text(9513), QString(),
                                                                    m_texts.text(9515));
    if (!path.isEmpty())
        m_model.SavePic(path);
}

void PictureWindow::negative()
{
    if (m_model.Render(m_model.high(), m_model.low()))
        refresh(false);
}

void PictureWindow::thresholdsEdited()
{
    if (m_model.Render(m_lowBox->value(), m_highBox->value()))
        m_view->setPicture(m_model.picture());
}

void PictureWindow::pointerMoved(int x, int y, bool inside)
{
    if (!inside) {
        m_position->clear();
        m_value->clear();
        return;
    }
    m_position->setText(QStringLiteral("X : %1  Y : %2").arg(x).arg(y));
    if (m_model.controls().pixelValue)
        m_value->setText(QString::number(m_model.image().at(x - 1, y - 1)));
}

void PictureWindow::rectangleSelected(int x1, int y1, int x2, int y2)
{
    if (!m_model.controls().starProfile)
        return;
    const PictureModel::StarProfile p = m_model.Profile(x1, y1, x2, y2);
    if (!p.found) {
        m_profile->clear();
        return;
    }
    const QLocale fr(QLocale::French, QLocale::France);
    m_profile->setText(QStringLiteral("%1 %2   %3 %4   %5 %6 ; %7   %8 %9   %10 %11")
                           .arg(m_texts.text(9516), fr.toString(p.fwhmX, 'f', 2), m_texts.text(9517),
                                fr.toString(p.fwhmY, 'f', 2), m_texts.text(9518), fr.toString(p.x, 'f', 2),
                                fr.toString(p.y, 'f', 2), m_texts.text(9519), fr.toString(p.background, 'f', 0))
                           .arg(m_texts.text(9520), fr.toString(p.intensity, 'f', 0)));
}

void PictureWindow::zoomIn()
{
    if (m_model.controls().zoom && m_view->zoom() * kZoomStep <= kZoomMax)
        m_view->setZoom(m_view->zoom() * kZoomStep);
}

void PictureWindow::zoomOut()
{
    if (m_model.controls().zoom && m_view->zoom() / kZoomStep >= kZoomMin)
        m_view->setZoom(m_view->zoom() / kZoomStep);
}

void PictureWindow::zoomFit()
{
    if (m_model.controls().zoom)
        m_view->setZoom(m_view->fitZoom());
}

void PictureWindow::zoomOne()
{
    if (m_model.controls().zoom)
        m_view->setZoom(1);
}

void PictureWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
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
    m_model.renderer().flush();
    QWidget::closeEvent(e);
    if (closed)
        closed();
}

} // namespace qor::images
