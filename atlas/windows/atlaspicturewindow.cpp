/*
 * Runs a picture window with two sets of controls, chosen once from the state's FormatCode: one
 * with thresholds and palettes that renders the picture anew, one without them. The current image
 * number lives in the shared AtlasState; ShowAtlasImage turns it into the full picture m_mem, fits
 * the window to it and hands it to the view. After that the scroll bars, the hot-spot box and the
 * render commands come back through DrawAtlasImage, which passes picture, offset and hot spots on
 * together. Sizes are worked out in twips and turned into pixels when widgets are placed. While an
 * image loads, the state's Loading flag keeps resizeEvent from computing a new layout.
 */
#include "atlas/windows/atlaspicturewindow.h"
#include "core/folders.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "images/windows/imageinfodialog.h"
#include "images/windows/pictureprint.h"
#include "images/windows/thresholdcontrols.h"
#include "output/printtarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace qor::atlas {

using core::IntKey;
using core::SngKey;
using core::StrKey;

// ---------------------------------------------------------------- the picture box

AtlasImageView::AtlasImageView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so draw() has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Shared by the screen and by rendered(), so both give the same result. The scroll offset is
// subtracted from picture and hot spots alike: with m_h = 40, picture column 40 lands on view
// column 0.
void AtlasImageView::draw(QPainter &p) const
{
    // Must come first: a picture smaller than the view, or a null one, would otherwise leave stale
    // pixels around it.
    p.fillRect(QRect(QPoint(0, 0), size()), palette().color(QPalette::Window));
    p.drawImage(QPoint(-m_h, -m_v), m_picture);
    if (m_spots.isEmpty())
        return;
    p.setPen(QPen(m_colour, 1));
    p.setBrush(Qt::NoBrush);
    for (const QRect &r : m_spots)
        p.drawRect(r.translated(-m_h, -m_v));
}

// The new QImage starts with undefined contents; the background fill in draw() gives every pixel a
// value.
QImage AtlasImageView::rendered() const
{
    QImage out(size(), QImage::Format_RGB32);
    QPainter p(&out);
    draw(p);
    return out;
}

void AtlasImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    draw(p);
}

void AtlasImageView::mouseMoveEvent(QMouseEvent *e) { emit pointerMoved(e->position().toPoint()); }

// Only the left button opens a popup, while the release of whichever button is reported, so a
// popup cannot outlast it.
void AtlasImageView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit leftPressed(e->position().toPoint());
}

void AtlasImageView::mouseReleaseEvent(QMouseEvent *) { emit released(); }

// ---------------------------------------------------------------- the window

AtlasPictureWindow::AtlasPictureWindow(AtlasFiles &files, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_files(files), m_texts(texts)
{
    setObjectName(QStringLiteral("fmBTpicture"));
    // Fixed for the window's lifetime, because buildControls() creates widgets to match. Any
    // FormatCode other than 1 gives edition 2, where m_thresholds stays null.
    m_edition = files.state().FormatCode == 1 ? 1 : 2;
    setWindowTitle(m_texts.text(149));
    buildControls();
    m_view = new AtlasImageView(this);
    m_view->setObjectName(QStringLiteral("picBTimage"));
    m_hBar = new QScrollBar(Qt::Horizontal, this);
    m_hBar->setObjectName(QStringLiteral("hsbBtPicture"));
    m_vBar = new QScrollBar(Qt::Vertical, this);
    m_vBar->setObjectName(QStringLiteral("vsbBtPicture"));
    m_hBar->hide();
    m_vBar->hide();
    for (QScrollBar *b : {m_hBar, m_vBar}) {
        // Each step of a bar redraws. While the slider is held, ScrollDragging is -1 and
        // DrawAtlasImage leaves the hot spots out; the release sets it back to 0 first and then
        // redraws, which brings them back.
        connect(b, &QScrollBar::valueChanged, this, [this] { DrawAtlasImage(); });
        connect(b, &QScrollBar::sliderPressed, this, [this] { m_files.state().ScrollDragging = -1; });
        connect(b, &QScrollBar::sliderReleased, this, [this] {
            m_files.state().ScrollDragging = 0;
            DrawAtlasImage();
        });
    }
    connect(m_view, &AtlasImageView::pointerMoved, this, &AtlasPictureWindow::pointerMoved);
    connect(m_view, &AtlasImageView::leftPressed, this, &AtlasPictureWindow::leftPressed);
    connect(m_view, &AtlasImageView::released, this, &AtlasPictureWindow::hidePopup);

    const core::ParamStore &p = m_files.params();
    // Checking the box fires its toggled handler, which writes the same 1 back to the store. The
    // window is not visible yet, so the handler does not try to load a picture.
    m_hotSpots->setChecked(p.get(IntKey::BT_hot_spots_display) == 1);
    const double m = 120;
    // MinimumWidth: the controls' row up to the pixel read-out, and half a margin.
    const int right = m_controls->sizeHint().width();
    // Twips: a control row 500 pixels wide at 15 twips per pixel gives 500 * 15 + 60 = 7560.
    m_files.state().MinimumWidth = float(right * m_files.twipsX() + m / 2);
    m_files.state().ScrollDragging = 0;

    // The position kept in twips; one off the screen comes back to the corner.
    core::RestoreWindowPlace(*this, p, SngKey::Bt_picture_left, SngKey::Bt_picture_top, m_files.twipsX());
    resize(std::max(400, right + 8), 300);
}

AtlasPictureWindow::~AtlasPictureWindow() = default;

// The button is made without a parent; the layout it is added to later gives it one. The tip is
// kept as a text number in a property, for applyTips() to look up when it is needed.
QPushButton *AtlasPictureWindow::addButton(const char *name, int caption, int tip)
{
    auto *b = new QPushButton(m_texts.text(caption));
    b->setObjectName(QLatin1String(name));
    b->setProperty("tipText", tip);
    b->setAutoDefault(false);
    m_named << b;
    return b;
}

void AtlasPictureWindow::buildControls()
{
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("controls"));
    auto *root = new QVBoxLayout(m_controls);
    root->setContentsMargins(4, 4, 4, 2);
    root->setSpacing(3);
    // Gives a widget what addButton() gives a button: a name for control(), a tip number and a
    // place in m_named.
    auto name = [this](QWidget *w, const char *n, int tip) {
        w->setObjectName(QLatin1String(n));
        w->setProperty("tipText", tip);
        m_named << w;
        return w;
    };
    m_lblX = new QLabel;
    m_lblY = new QLabel;
    m_lblValue = new QLabel;
    for (QLabel *l : {m_lblX, m_lblY})
        l->setMinimumWidth(60);
    m_lblValue->setMinimumWidth(70);
    name(m_lblX, "lblPicX", 1069);
    name(m_lblY, "lblPicY", 1070);
    name(m_lblValue, "lblPicValue", 1071);
    m_hotSpots = new QCheckBox(m_texts.text(148));
    name(m_hotSpots, "chkBTHotSpots", 1018);
    // The setting is stored before the reload because DrawAtlasImage reads it from the store, not
    // from the check box.
    connect(m_hotSpots, &QCheckBox::toggled, this, [this](bool on) {
        m_files.params().set(IntKey::BT_hot_spots_display, on ? 1 : 0);
        if (isVisible())
            ReloadAtlasBitmap();
    });
    QPushButton *prev = addButton("cmdPicturePrevious", 9521, 1013);
    QPushButton *next = addButton("cmdPictureNext", 9522, 1012);
    QPushButton *close = addButton("cmdPictureClose", 9512, 1010);
    QPushButton *print = addButton("cmdPicturePrint", 9525, 1094);
    connect(prev, &QPushButton::clicked, this, &AtlasPictureWindow::previous);
    connect(next, &QPushButton::clicked, this, &AtlasPictureWindow::next);
    connect(close, &QPushButton::clicked, this, &AtlasPictureWindow::closeWindow);
    connect(print, &QPushButton::clicked, this, &AtlasPictureWindow::print);
    // This branch returns before the thresholds and rendering buttons are made. Code that uses
    // m_thresholds or control("cmdPictureView") must therefore check the edition first.
    if (m_edition == 2) {
        // The GIF edition: browsing, printing, the read-out and the hot spots only.
        auto *row = new QHBoxLayout;
        row->addWidget(prev);
        row->addWidget(next);
        row->addSpacing(16);
        row->addWidget(close);
        row->addWidget(print);
        row->addSpacing(16);
        row->addWidget(m_lblX);
        row->addWidget(m_lblY);
        row->addSpacing(16);
        row->addWidget(m_hotSpots);
        row->addStretch(1);
        root->addLayout(row);
        // The label is in no layout of this edition, so it needs its parent set here to be owned;
        // hidden, it does not show over the row.
        m_lblValue->setParent(m_controls);
        m_lblValue->hide();
        // The buttons have been moved under m_controls by addLayout above; setTabOrder needs both
        // widgets in the same window.
        setTabOrder(prev, next);
        setTabOrder(next, close);
        setTabOrder(close, print);
        setTabOrder(print, m_hotSpots);
        return;
    }
    m_thresholds = new images::ThresholdControls(m_texts, this);
    // Registered as well, so that control() finds them and applyTips() reaches them.
    for (const images::ThresholdRow *r : {&m_thresholds->low(), &m_thresholds->high()})
        m_named << r->box << r->upDown << r->slider;
    // Puts the four widgets of one threshold side by side; used for the low row and the high row
    // so that both line up alike.
    auto threshold = [](QHBoxLayout *row, const images::ThresholdRow &r) {
        for (QWidget *w : {static_cast<QWidget *>(r.label), static_cast<QWidget *>(r.box),
                           static_cast<QWidget *>(r.upDown), static_cast<QWidget *>(r.slider)})
            row->addWidget(w);
    };
    // Enter in a box, and a release on a slider, apply the thresholds only while the display
    // refreshes by itself.
    connect(m_thresholds, &images::ThresholdControls::enterPressed, this, [this](QLineEdit *box) {
        if (m_files.params().get(IntKey::Display_auto_refresh) == 1) {
            view();
            box->setFocus();
        }
    });
    connect(m_thresholds, &images::ThresholdControls::sliderReleased, this, [this](bool, Qt::MouseButton) {
        if (m_files.params().get(IntKey::Display_auto_refresh) != 0)
            view();
    });
    auto *row1 = new QHBoxLayout;
    threshold(row1, m_thresholds->low());
    row1->addSpacing(8);
    QPushButton *viewButton = addButton("cmdPictureView", 10350, 1005);
    row1->addWidget(viewButton);
    QPushButton *grey = addButton("cmdPictureGray", 9503, 1007);
    QPushButton *orange = addButton("cmdPictureYellow", 9504, 1009);
    QPushButton *rainbow = addButton("cmdPictureColor", 9505, 1008);
    QPushButton *negativeButton = addButton("cmdPictureNegative", 9502, 1006);
    QPushButton *resetButton = addButton("cmdPictureReset", 9506, 1011);
    for (QPushButton *b : {grey, orange, rainbow, negativeButton, resetButton})
        row1->addWidget(b);
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    threshold(row2, m_thresholds->high());
    row2->addSpacing(8);
    QPushButton *infoButton = addButton("cmdBTPictureInfo", 9523, 1017);
    QPushButton *saveButton = addButton("cmdPictureSave", 10351, 1016);
    for (QPushButton *b : {infoButton, saveButton, print, prev, next, close})
        row2->addWidget(b);
    row2->addStretch(1);
    auto *row3 = new QHBoxLayout;
    row3->addWidget(m_hotSpots);
    row3->addSpacing(16);
    row3->addWidget(m_lblX);
    row3->addWidget(m_lblY);
    row3->addWidget(m_lblValue);
    row3->addStretch(1);
    root->addLayout(row1);
    root->addLayout(row2);
    root->addLayout(row3);
    connect(viewButton, &QPushButton::clicked, this, &AtlasPictureWindow::view);
    connect(grey, &QPushButton::clicked, this, [this] { setPalette(1); });
    connect(orange, &QPushButton::clicked, this, [this] { setPalette(2); });
    connect(rainbow, &QPushButton::clicked, this, [this] { setPalette(3); });
    connect(negativeButton, &QPushButton::clicked, this, &AtlasPictureWindow::negative);
    connect(resetButton, &QPushButton::clicked, this, &AtlasPictureWindow::reset);
    connect(infoButton, &QPushButton::clicked, this, &AtlasPictureWindow::showInformation);
    connect(saveButton, &QPushButton::clicked, this, &AtlasPictureWindow::save);
}

// Linear search by object name; null when this edition has no such widget. Callers here use the
// result without a test, so a renamed button must be renamed at each lookup too.
QWidget *AtlasPictureWindow::control(const QString &name) const
{
    for (QWidget *w : m_named)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Sets the tips of all registered widgets anew. An empty string removes a tip, which is how
// switching the setting off takes effect on widgets that already had one.
void AtlasPictureWindow::applyTips()
{
    const bool on = m_files.params().get(IntKey::Display_tooltips_help) == 1;
    for (QWidget *w : m_named)
        w->setToolTip(on ? m_texts.text(w->property("tipText").toInt()) : QString());
}

// The hook may be unset, and calling an empty std::function throws.
void AtlasPictureWindow::setStatus(int code)
{
    if (status)
        status(code);
}

// Collects the measures the layout functions work with, all in twips: a picture 300 pixels wide at
// 15 twips per pixel counts as 4500. It is built afresh at each use, so a new picture or another
// screen is taken into account.
AtlasFrame AtlasPictureWindow::frame() const
{
    AtlasFrame f;
    f.tx = m_files.twipsX();
    f.ty = m_files.twipsY();
    f.memWidth = m_mem.width() * f.tx;
    f.memHeight = m_mem.height() * f.ty;
    f.minimumWidth = m_files.state().MinimumWidth;
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QSize s = screen ? screen->geometry().size() : QSize(1920, 1080);
    // The limits are shares of the whole screen: 1920 pixels wide allows 1440, or 21600 twips at
    // 15 per pixel.
    f.maxWidth = 0.75 * s.width() * f.tx;
    f.maxHeight = 0.7 * s.height() * f.ty;
    f.margin = f.marginPrime = 120;
    f.picLeft = 4 * f.tx;
    // Uses the size hint, the same height placeChildren() gives the controls, so the value is
    // right even before they have been placed.
    f.picTop = (m_controls->y() + m_controls->sizeHint().height()) * f.ty;
    f.hBarHeight = m_hBar->sizeHint().height() * f.ty;
    f.vBarWidth = m_vBar->sizeHint().width() * f.tx;
    return f;
}

// Applies m_layout to the widgets and computes nothing new, so m_layout has to be up to date
// before the call. The bars lie directly against the right and lower edges of the view.
void AtlasPictureWindow::placeChildren()
{
    const AtlasFrame f = frame();
    // Never narrower than the hint: in a small window the controls are cut off at the right
    // instead of being squeezed.
    m_controls->setGeometry(0, 0, std::max(width(), m_controls->sizeHint().width()), m_controls->sizeHint().height());
    const int left = int(std::lround(f.picLeft / f.tx)), top = int(std::lround(f.picTop / f.ty));
    const int w = int(std::lround(m_layout.picWidth / f.tx)), h = int(std::lround(m_layout.picHeight / f.ty));
    m_view->setGeometry(left, top, w, h);
    // A bar's value serves directly as the picture offset in pixels, counted from 0.
    auto bar = [](QScrollBar *b, const AtlasBar &a) {
        b->setRange(0, a.maximum);
        b->setPageStep(a.largeChange);
        b->setSingleStep(a.smallChange);
        b->setVisible(a.visible);
    };
    // A smaller range can pull a bar's value down and emit valueChanged, which would redraw while
    // the children are only half placed.
    const QSignalBlocker bh(m_hBar), bv(m_vBar);
    bar(m_hBar, m_layout.h);
    bar(m_vBar, m_layout.v);
    m_hBar->setGeometry(left, top + h, w, m_hBar->sizeHint().height());
    m_vBar->setGeometry(left + w, top, m_vBar->sizeHint().width(), h);
}

// Sizes the window to the picture in m_mem, so the picture must be set before the call. Scrolling
// starts again at the top left corner, silently; the caller draws afterwards.
void AtlasPictureWindow::FitAtlasWindowToImage()
{
    const QSignalBlocker bh(m_hBar), bv(m_vBar);
    m_hBar->setValue(0);
    m_vBar->setValue(0);
    const AtlasFrame f = frame();
    m_layout = atlas::FitAtlasWindowToImage(f);
    // Stored before the resize below, because resizeEvent compares against these values to
    // recognise the window's own fitted size.
    AtlasState &s = m_files.state();
    s.FittedWidth = float(m_layout.windowWidth);
    s.FittedHeight = float(m_layout.windowHeight);
    if (isMinimized() || isMaximized())
        showNormal();
    // The window's height counts 300 twips of title bar that the client area lacks.
    resize(int(std::lround(m_layout.windowWidth / f.tx)), int(std::lround((m_layout.windowHeight - 300) / f.ty)));
    // Called explicitly because a resize to the size the window already has sends no event, though
    // the picture and its bars may have changed.
    placeChildren();
}

// The opposite of fitting: the window keeps its size and the picture area is worked out from it.
// The 300 twips of title bar are added back, since height() covers only the client area.
void AtlasPictureWindow::LayoutAtlasWindow()
{
    const AtlasFrame f = frame();
    m_layout = atlas::LayoutAtlasWindow(f, width() * f.tx, height() * f.ty + 300);
    placeChildren();
}

// Tells the window's own resizing from the user's. The first kind only places the children; the
// second scrolls back to the origin, lets the size be snapped, and lays out and draws again.
void AtlasPictureWindow::resizeEvent(QResizeEvent *)
{
    const AtlasState &s = m_files.state();
    const AtlasFrame f = frame();
    const double w = width() * f.tx, h = height() * f.ty + 300;
    // Sizes within one pixel of the fitted one count as equal, since rounding twips to pixels
    // loses a fraction. Loading covers the events that arrive while ShowAtlasImage is still
    // working.
    if (s.Loading == -1 || isMinimized() || m_mem.isNull() ||
        (std::abs(w - s.FittedWidth) < f.tx && std::abs(h - s.FittedHeight) < f.ty)) {
        placeChildren();
        return;
    }
    {
        // The blockers live only in this inner block, so the bars report changes again before the
        // layout below.
        const QSignalBlocker bh(m_hBar), bv(m_vBar);
        m_hBar->setValue(0);
        m_vBar->setValue(0);
    }
    double sw = w, sh = h;
    SnapAtlasWindowSize(f, sw, sh);
    // When the snapped size is larger, the resize brings a further resizeEvent, and the layout is
    // left to that one. The half twip absorbs rounding in the floating-point sizes.
    if (sw > w + 0.5 || sh > h + 0.5) {
        resize(int(std::lround(sw / f.tx)), int(std::lround((sh - 300) / f.ty)));
        return;
    }
    LayoutAtlasWindow();
    DrawAtlasImage();
}

// Picks a colour that stands out from the palette in use. Thresholds count as inverted when low
// exceeds high, as after negative(): with palette 3, low 200 and high 50 turn the white outlines
// black.
QColor AtlasPictureWindow::hotSpotColour() const
{
    if (m_edition == 2)
        return QColor(255, 255, 0);
    const bool inverted =
        m_thresholds && m_thresholds->low().upDown->value() > m_thresholds->high().upDown->value();
    switch (m_files.state().Palette) {
    case 2:
        return inverted ? QColor(255, 255, 100) : QColor(0, 255, 0);
    case 3:
        return inverted ? QColor(0, 0, 0) : QColor(255, 255, 255);
    default:
        return inverted ? QColor(0, 0, 128) : QColor(255, 255, 0);
    }
}

// Hands the whole picture to the view with the current offset; the view does the clipping. Hot
// spots are converted afresh each time, so a changed setting or palette shows at the next call.
void AtlasPictureWindow::DrawAtlasImage()
{
    const AtlasState &s = m_files.state();
    m_view->setPicture(m_mem);
    m_view->setOffset(m_hBar->value(), m_vBar->value());
    QVector<QRect> spots;
    if (m_files.params().get(IntKey::BT_hot_spots_display) == 1 && s.ScrollDragging == 0) {
        const double tx = m_files.twipsX(), ty = m_files.twipsY();
        const int mh = m_mem.height();
        for (const AtlasHotSpot &h : s.HotSpots) {
            // Hot spots are in twips with Y counted upwards from the bottom edge, the view in
            // pixels from the top. With 15 twips per pixel and a picture 400 high, X1 = 1500 and
            // Y1 = 600 become (100, 400 - 40) = (100, 360).
            const QPoint a(int(std::lround(h.X1 / tx)), mh - int(std::lround(h.Y1 / ty)));
            const QPoint b(int(std::lround(h.X2 / tx)), mh - int(std::lround(h.Y2 / ty)));
            // Not QRect::normalized(): it moves swapped edges by one pixel.
            spots << QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                           QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
        }
    }
    // Called with an empty list too, which clears the outlines of the previous drawing.
    m_view->setHotSpots(spots, hotSpotColour());
}

// On failure m_mem and the view keep the old picture. Neither the window size nor the scroll
// position is touched, so a new rendering appears in the same place.
bool AtlasPictureWindow::ReloadAtlasBitmap()
{
    const QImage img = m_files.ReadAtlasPicture(m_files.state().DisplayedFile, 101);
    if (img.isNull())
        return false;
    m_mem = img;
    DrawAtlasImage();
    return true;
}

// CurrentImage counts from 1: at 3 of 3 Previous is enabled and Next is not, and with a single
// image both are disabled.
void AtlasPictureWindow::updateListButtons()
{
    const AtlasState &s = m_files.state();
    control(QStringLiteral("cmdPicturePrevious"))->setEnabled(s.CurrentImage > 1);
    control(QStringLiteral("cmdPictureNext"))->setEnabled(s.CurrentImage < s.ImageCount);
}

// Loads before it fits, since the fit measures m_mem, and shows the window only for a picture that
// could be read. Each way out after Loading is set to -1 must put it back to 0, or resizeEvent
// would go on ignoring the user's resizing.
void AtlasPictureWindow::ShowAtlasImage()
{
    AtlasState &s = m_files.state();
    // Keeps the index inside the arrays; entry 0 is not used here.
    const int k = std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages);
    setWindowTitle(m_texts.text(104) + QStringLiteral(" - ") + s.ObjectName + QStringLiteral(" [") +
                   s.ImageNames[std::size_t(k)] + QStringLiteral("]"));
    m_files.ReadAtlasImageInfo();
    updateListButtons();
    if (m_edition == 1) {
        // A failed read ends here, before the thresholds and m_mem are touched, so the earlier
        // picture stays in place.
        if (!m_files.ReadCurrentPic()) {
            s.Loading = 0;
            return;
        }
        m_thresholds->setLow(s.DefaultLowThreshold);
        m_thresholds->setHigh(s.DefaultHighThreshold);
        s.Loading = -1;
        const QImage img = m_files.ReadAtlasPicture(s.DisplayedFile, 101);
        if (img.isNull()) {
            s.Loading = 0;
            return;
        }
        m_mem = img;
        FitAtlasWindowToImage();
        DrawAtlasImage();
        show();
        // Open already, perhaps under another window: brought forward with its new picture.
        raise();
        s.Loading = 0;
        return;
    }
    s.Loading = -1;
    // Kept in the state so that ReloadAtlasBitmap, for instance after the hot-spot box is toggled,
    // reads the same file again.
    s.DisplayedFile = s.ImagePaths[std::size_t(k)];
    const QImage img = m_files.ReadAtlasPicture(s.DisplayedFile, 223);
    if (img.isNull()) {
        s.Loading = 0;
        return;
    }
    m_mem = img.convertToFormat(QImage::Format_RGB32);
    // These fields hold 16 bits, so a width of 40000 is stored as 32767 instead of wrapping to a
    // negative number. The pointer's read-out in this edition takes its limits from m_mem.
    m_files.image().Width = std::int16_t(std::min(32767, m_mem.width()));
    m_files.image().Height = std::int16_t(std::min(32767, m_mem.height()));
    show();
    if (isMinimized() || isMaximized())
        showNormal();
    FitAtlasWindowToImage();
    DrawAtlasImage();
    // Open already, perhaps under another window: brought forward with its new picture (and
    // the size it takes for it).
    raise();
    s.Loading = 0;
}

// The starting focus is set at the first show only; when the window is hidden and shown again, the
// focus is not forced back.
void AtlasPictureWindow::showEvent(QShowEvent *)
{
    applyTips();
    if (m_firstActivation) {
        m_firstActivation = false;
        if (m_edition == 1)
            m_thresholds->high().box->setFocus();
        else
            control(QStringLiteral("cmdPictureClose"))->setFocus();
    }
}

bool AtlasPictureWindow::event(QEvent *e)
{
    // The tool tips follow Display_tooltips_help at each activation.
    if (e->type() == QEvent::WindowActivate)
        applyTips();
    return QWidget::event(e);
}

// Adds the scroll offset to turn a view position into a picture position. Edition 1 counts y
// upwards: with height 400 and no scrolling, the top row reads 399 and the bottom row 0. Edition 2
// counts down from the top.
void AtlasPictureWindow::pointerMoved(QPoint p)
{
    const int x = m_hBar->value() + p.x();
    const int height = m_edition == 1 ? m_files.image().Height : m_mem.height();
    const int y = m_edition == 1 ? height - (m_vBar->value() + p.y()) - 1 : m_vBar->value() + p.y();
    const int width = m_edition == 1 ? m_files.image().Width : m_mem.width();
    // The view can be larger than the picture, and this test also keeps at() within the image.
    // Outside it the labels are emptied, so no old value lingers.
    if (x >= 0 && x < width && y >= 0 && y < height) {
        m_lblX->setText(QString::number(x));
        m_lblY->setText(QString::number(y));
        if (m_edition == 1)
            m_lblValue->setText(QString::number(m_files.image().at(x, y)));
    } else {
        m_lblX->clear();
        m_lblY->clear();
        if (m_edition == 1)
            m_lblValue->clear();
    }
}

// The shared label goes first; the window's own serves when the hook is unset or returns null. The
// result is null until leftPressed has created one.
QLabel *AtlasPictureWindow::popupLabel() const
{
    if (sharedPopup)
        if (QLabel *l = sharedPopup())
            return l;
    return m_ownPopup;
}

// Looks for a hot spot under the pointer and falls back to the image's description. The comparison
// is made in twips relative to the view, so the scroll offsets are taken off the spot's edges.
void AtlasPictureWindow::leftPressed(QPoint p)
{
    const AtlasState &s = m_files.state();
    const double tx = m_files.twipsX(), ty = m_files.twipsY();
    const double X = p.x() * tx, Y = p.y() * ty;
    const double hv = m_hBar->value() * tx, vv = m_vBar->value() * ty, mh = m_mem.height() * ty;
    QString text;
    int entry = 0;
    // Y is flipped as in the drawing: in an unscrolled picture 6000 twips high, Y1 = 600 and Y2 =
    // 900 match pointer positions from 5100 to 5400. Where spots overlap, the first in the list
    // wins.
    for (const AtlasHotSpot &h : s.HotSpots)
        if (h.X1 - hv <= X && X <= h.X2 - hv && mh - h.Y2 - vv <= Y && Y <= mh - h.Y1 - vv) {
            text = h.Text;
            entry = 18;
            break;
        }
    // entry tells the two cases apart and selects the text colour below. A hot spot with an empty
    // text still counts as found, so the description does not take its place.
    if (entry == 0) {
        if (s.Description.isEmpty())
            return;
        text = s.Description;
        entry = 17;
    }
    // Made at the first press that needs it, and only without a shared hook. It must not activate
    // when shown, or the picture window would lose the focus to it.
    if (!sharedPopup && !m_ownPopup) {
        m_ownPopup = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_ownPopup->setObjectName(QStringLiteral("fmPopup"));
        m_ownPopup->setAttribute(Qt::WA_ShowWithoutActivating);
        m_ownPopup->setMargin(3);
        m_ownPopup->setAutoFillBackground(true);
    }
    QLabel *popup = popupLabel();
    if (!popup)
        return;
    // Hidden before the text is tested, so that a press on a spot without text also takes the old
    // popup away.
    popup->hide();
    if (text.isEmpty())
        return;
    popup->setText(text);
    const QRgb c = chartColour ? chartColour(entry) : (entry == 18 ? qRgb(0, 0, 128) : qRgb(0, 0, 0));
    QPalette pal = popup->palette();
    pal.setColor(QPalette::WindowText, QColor(c));
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    popup->setPalette(pal);
    popup->adjustSize();
    popup->resize(popup->width() + 4, popup->height() + 2);
    QPoint g = m_view->mapToGlobal(p) + QPoint(5, 14);
    const QScreen *screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // Keeps the popup on the screen. On 1920 by 1080, right() is 1919 and bottom() 1079, so a
    // popup of 200 by 40 starts at x = 1719 and y = 1007 at the latest; 32 pixels stay free at the
    // bottom.
    if (g.x() + popup->width() > area.right())
        g.setX(area.right() - popup->width());
    if (g.y() + popup->height() > area.bottom() - 32)
        g.setY(area.bottom() - popup->height() - 32);
    popup->move(g);
    popup->raise();
    popup->show();
}

void AtlasPictureWindow::hidePopup()
{
    if (QLabel *l = popupLabel())
        l->hide();
}

// The test at the top matters because the command can be called directly, not only through a
// button that is disabled at the end of the list.
void AtlasPictureWindow::next()
{
    AtlasState &s = m_files.state();
    if (s.CurrentImage >= s.ImageCount)
        return;
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++s.CurrentImage;
    updateListButtons();
    // Next has just been disabled, so the focus moves to Previous. updateListButtons() has to run
    // first: going from 1 to 2 of 2, Previous was disabled until then and could not take the
    // focus.
    if (s.CurrentImage == s.ImageCount)
        control(QStringLiteral("cmdPicturePrevious"))->setFocus();
    ShowAtlasImage();
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

// Mirror of next(): on reaching image 1 the focus passes to Next, which updateListButtons() has
// enabled by then.
void AtlasPictureWindow::previous()
{
    AtlasState &s = m_files.state();
    if (s.CurrentImage <= 1)
        return;
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    --s.CurrentImage;
    updateListButtons();
    if (s.CurrentImage == 1)
        control(QStringLiteral("cmdPictureNext"))->setFocus();
    ShowAtlasImage();
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

// ---------------------------------------------------------------- rendering controls

int AtlasPictureWindow::lowValue() const
{
    // Valid in edition 1 only, as m_thresholds is null otherwise; the commands test the edition
    // before they call this or highValue().
    return m_thresholds->lowValue();
}

int AtlasPictureWindow::highValue() const
{
    return m_thresholds->highValue();
}

// Has the image rendered, then loads the result only when the call returns 0; otherwise the
// picture on view stays. The wait cursor is a stack in Qt, so each set needs its restore.
void AtlasPictureWindow::render(int low, int high, int palette)
{
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_files.RenderAtlasImage(std::int16_t(low), std::int16_t(high), std::int16_t(palette), QString()) == 0)
        ReloadAtlasBitmap();
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void AtlasPictureWindow::view()
{
    if (m_edition == 1)
        render(lowValue(), highValue(), m_files.state().Palette);
}

// Hides QWidget::setPalette within this class; a widget palette needs the qualified call. The
// number is stored before rendering because hotSpotColour() and a later view() read it from the
// state.
void AtlasPictureWindow::setPalette(int palette)
{
    if (m_edition != 1)
        return;
    m_files.state().Palette = std::int16_t(palette);
    render(lowValue(), highValue(), palette);
}

// Swaps the thresholds: 50 and 200 become 200 and 50, and a second call swaps them back. Both are
// read before either is set, since the first setter would overwrite a value still needed.
void AtlasPictureWindow::negative()
{
    if (m_edition != 1)
        return;
    const int low = m_thresholds->low().upDown->value(), high = m_thresholds->high().upDown->value();
    m_thresholds->setLow(high);
    m_thresholds->setHigh(low);
    render(lowValue(), highValue(), m_files.state().Palette);
}

// Puts the controls, the stored palette and the picture back together, so that a later view()
// starts from the same values.
void AtlasPictureWindow::reset()
{
    if (m_edition != 1)
        return;
    AtlasState &s = m_files.state();
    m_thresholds->setLow(s.DefaultLowThreshold);
    m_thresholds->setHigh(s.DefaultHighThreshold);
    s.Palette = 1;
    render(s.DefaultLowThreshold, s.DefaultHighThreshold, 1);
}

// Created at the first request and reused, with this window as its owner. Its status goes through
// setStatus(), so a hook that is set or replaced later still takes effect.
images::ImageInfoDialog *AtlasPictureWindow::infoDialog()
{
    if (!m_info) {
        m_info = new images::ImageInfoDialog(m_texts, m_files.params(), m_files.messages(), m_files.twipsX(), this);
        m_info->status = [this](int c) { setStatus(c); };
    }
    return m_info;
}

void AtlasPictureWindow::showInformation()
{
    if (m_edition != 1)
        return;
    const AtlasState &s = m_files.state();
    images::ImageInfoContent c;
    c.text = s.Description;
    c.path = s.ImageNames[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))];
    c.name = s.ObjectName;
    c.width = m_files.image().Width;
    c.height = m_files.image().Height;
    images::ImageInfoDialog *d = infoDialog();
    d->prepare(c, &m_files.image());
    setStatus(1);
    d->exec();
}

void AtlasPictureWindow::save()
{
    if (m_edition != 1)
        return;
    core::ParamStore &p = m_files.params();
    const AtlasState &s = m_files.state();
    AtlasSaveRequest r;
    // The remembered folder is used only while it still exists; otherwise the dialog is offered
    // the bare file name.
    const QString folder = p.get(StrKey::Bt_save_dir_path);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        r.folder = folder;
    r.proposedName = SuggestedBmpName(s.ImageNames[std::size_t(std::clamp<int>(s.CurrentImage, 1, kMaxAtlasImages))]);
    QString chosen;
    if (saveDialog) {
        chosen = saveDialog(r);
    } else {
        chosen = QFileDialog::getSaveFileName(this, QString(),
                                              core::FileDialogStart(r.folder.isEmpty() ? r.proposedName : QDir(r.folder).filePath(r.proposedName)),
                                              QStringLiteral("BMP Files (*.bmp);;All Files (*.*)"));
    }
    // An empty name means cancelled, and the remembered folder is left as it was.
    if (chosen.isEmpty())
        return;
    p.set(StrKey::Bt_save_dir_path, QFileInfo(chosen).absolutePath());
    setStatus(7);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Renders from the thresholds as they stand in the controls, not from m_mem, so values changed
    // but not yet viewed go into the file. The picture on view is not reloaded.
    m_files.RenderAtlasImage(std::int16_t(lowValue()), std::int16_t(highValue()), s.Palette, chosen);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

// Goes on only if the page setup hook is set and returns true, and a printer could be opened. It
// prints the whole of m_mem, not just the visible part, and without hot spots, which exist only in
// the view.
void AtlasPictureWindow::print()
{
    if (!showPageSetup || !showPageSetup())
        return;
    std::unique_ptr<output::PrintTarget> target = openPrinter ? openPrinter() : nullptr;
    if (!target)
        return;
    // Read after the page setup has returned, so that changes it made to the store count for this
    // print.
    const core::ParamStore &p = m_files.params();
    images::PicturePrintSettings settings;
    settings.colour = p.get(IntKey::Color_printing) == 1;
    settings.paperSize = p.get(IntKey::Paper_size);
    settings.portrait = p.get(IntKey::Orientation_map_portrait) == 1;
    setStatus(16);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int failure = images::PrintPicture(*target, m_mem, settings);
    QApplication::restoreOverrideCursor();
    // A non-zero result is itself the number of the message to show. The cursor has been restored
    // by then, so the message does not appear under the wait cursor.
    if (failure)
        m_files.messages().MsgRes(failure, 0);
    setStatus(1);
}

// Writes the same two keys, with the same twips factor, that the constructor restores from; the
// size is not kept, as each image sets its own.
void AtlasPictureWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_files.params(), SngKey::Bt_picture_left, SngKey::Bt_picture_top, m_files.twipsX());
}

// Hides the window instead of closing it, so closeEvent does not run and the position has to be
// stored here as well. The popup is a window of its own and would stay on screen if it were not
// hidden too.
void AtlasPictureWindow::closeWindow()
{
    storePosition();
    hidePopup();
    hide();
}

void AtlasPictureWindow::closeEvent(QCloseEvent *e)
{
    storePosition();
    hidePopup();
    e->accept();
}

// Escape closes in both editions. In edition 1 Enter only moves the focus to the View button
// without rendering, and the key goes no further; other keys get Qt's normal handling.
void AtlasPictureWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    if (m_edition == 1 && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        control(QStringLiteral("cmdPictureView"))->setFocus();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace qor::atlas
