/*
 * Runs the hand-control window of a telescope mount: mouse and keyboard actions become pad
 * requests, parameters or mount commands, and what the mount layer reports is shown in read-outs
 * and lamps. The constructor builds the widgets, fills them from the parameters, then hooks itself
 * into the control and the trace. Pad buttons write m_p.pad.requested and call
 * ProcessControlPadChange(); pictures and focuser text come back through the hooks. A connection
 * starts in startConnection() and its answer arrives in mountConnectionChanged(). Places are given
 * in twips, kept as pixels in m_placed, and laid out afresh by ApplyFormFactor().
 */
#include "telescope/windows/handcontroller.h"
#include "core/unwired.h"

#include "core/anglehelpers.h"
#include "core/chartinstant.h"

#include "core/messages.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "libraries/vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace qor::telescope {

using core::IntKey;
using core::LngKey;
using core::StrKey;

// ---------------------------------------------------------------- pad pictures

void PadPicture::mousePressEvent(QMouseEvent *event)
{
    // Other mouse buttons give no signal here, so a right click cannot start a move.
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

void PadPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Sent for a left release even when the pointer has left the picture, since Qt keeps the mouse
    // with the widget that took the press: a move begun by pressed is ended wherever the button
    // comes up. clicked follows just when the pointer is still inside, so dragging off a padlock
    // leaves it as it was.
    emit released();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// Draws one square picture, with its shapes measured as fractions of size so that they keep their
// proportions at any resolution. A look up to 3 gives an arrow, 4 and 5 the same padlock, 6 the
// tracking sign, 7 the stop square and higher values the two windows. The on flag changes
// background and ink, and for the padlock the shackle as well.
QPixmap PadLook(int look, bool on, int size)
{
    QPixmap pm(size, size);
    pm.fill(on ? QColor(255, 224, 96) : QColor(208, 208, 208));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::NoBrush);
    // The right and bottom edges of the frame sit at size - 1: in a picture of 24 pixels the last
    // column is 23, and a line at 24 would fall outside.
    p.drawRect(0, 0, size - 1, size - 1);
    const QColor ink = on ? QColor(160, 0, 0) : QColor(48, 48, 48);
    const double s = size;
    // The stroke has a floor of 1.5 pixels so that small pictures stay readable: at size 12 a
    // tenth would be 1.2, at size 24 it is 2.4.
    const double stroke = std::max(1.5, s * 0.1);
    if (look <= 3) {
        // An arrow with its shaft, pointing left, right, up or down.
        p.save();
        p.translate(s / 2, s / 2);
        // The arrow is drawn pointing right about the centre and then turned. With y running
        // downwards a positive angle turns clockwise, so look 2 (-90) points up and look 3 (90)
        // points down.
        p.rotate(look == 0 ? 180 : look == 1 ? 0 : look == 2 ? -90 : 90);
        p.setPen(QPen(ink, stroke, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(-s * 0.32, 0), QPointF(s * 0.05, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(s * 0.34, 0), QPointF(0, -s * 0.25), QPointF(0, s * 0.25)});
        p.restore();
    } else if (look == 4 || look == 5) {
        // A padlock: closed when on, its shackle lifted open when off.
        const double w = s * 0.46, h = s * 0.32;
        const QRectF body(s / 2 - w / 2, s * 0.5, w, h);
        // At size 24 the open shackle rises by 2.4 pixels, its top going from 4.8 to 2.4.
        const double lift = on ? 0.0 : s * 0.1;
        const QRectF shackle(s / 2 - w * 0.34, s * 0.2 - lift, w * 0.68, s * 0.42);
        p.setPen(QPen(ink, std::max(1.2, s * 0.07), Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath u;
        u.moveTo(shackle.left(), body.top() - (on ? 0.0 : lift));
        u.lineTo(shackle.left(), shackle.top() + shackle.width() / 2);
        u.arcTo(QRectF(shackle.left(), shackle.top(), shackle.width(), shackle.width()), 180, -180);
        // Closed, the right leg reaches the body. Open, it stops just below the arc: at size 24 it
        // ends near 7.1 while the body starts at 12, and that gap is what shows the lock as open.
        u.lineTo(shackle.right(), on ? body.top() : shackle.top() + shackle.width() / 2 + s * 0.04);
        p.drawPath(u);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(body, s * 0.05, s * 0.05);
        // The keyhole, in the background colour.
        p.setBrush(on ? QColor(255, 224, 96) : QColor(208, 208, 208));
        p.drawEllipse(QPointF(s / 2, body.top() + h * 0.42), s * 0.05, s * 0.05);
    } else if (look == 6) {
        // Tracking: a "play" triangle in a ring, unlike the direction arrows.
        p.setPen(QPen(ink, std::max(1.2, s * 0.06)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.36, s * 0.36);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(s * 0.4, s * 0.3), QPointF(s * 0.4, s * 0.7), QPointF(s * 0.7, s / 2)});
    } else if (look == 7) {
        // Stop: a square, red when held.
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(220, 0, 0) : ink);
        p.drawRect(QRectF(s * 0.26, s * 0.26, s * 0.48, s * 0.48));
    } else {
        // The main window's switch: two windows, one over the other.
        p.setPen(QPen(ink, std::max(1.0, s * 0.06)));
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(QRectF(s * 0.18, s * 0.2, s * 0.46, s * 0.36));
        p.drawRect(QRectF(s * 0.36, s * 0.44, s * 0.46, s * 0.36));
    }
    return pm;
}

namespace {
// Look of each pad button (1..14) in PadLook's numbering.
constexpr int kLook[15] = {0, 6, 7, 0, 4, 1, 4, 3, 5, 2, 5, 0, 4, 1, 4};
// Object names by button number; entry 0 fills the place of a button that does not exist. The
// numbering is a rule the whole window keeps: 1 is tracking, 2 is stop, and from 3 on an odd
// number is an arrow and the next even number its lock. Changing the order here means changing
// kLook, kPadPlace and the wiring in build().
constexpr const char *kPadNames[15] = {
    "",
    "picControlTracking",
    "picControlStop",
    "picAlphaMinus",
    "picAlphaMinusLock",
    "picAlphaPlus",
    "picAlphaPlusLock",
    "picDeltaMinus",
    "picDeltaMinusLock",
    "picDeltaPlus",
    "picDeltaPlusLock",
    "picFocusIntra",
    "picFocusIntraLock",
    "picFocusExtra",
    "picFocusExtraLock",
};
// Pad buttons of the direction pad inside fraControl (twips), 1..10: a cross of the four
// arrows round the stop button, each lock at the outer end of its arrow, tracking apart in
// the corner.
constexpr int kPadPlace[11][2] = {{0, 0},       {120, 240},  {960, 1080}, {540, 1080}, {120, 1080}, {1380, 1080},
                                  {1800, 1080}, {960, 1500}, {960, 1920}, {960, 660},  {960, 240}};
// Side of a pad button in twips. build() uses it for the widget and setPicture() for the pixmap,
// so the picture fills its button without scaling: at 15 twips a pixel both are 24 pixels.
constexpr int kPadSize = 360;

void colourShape(QLabel *shape, const QColor &c)
{
    shape->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(c.name()));
    // The property holds the colour in a form that can be read back without parsing the style
    // sheet.
    shape->setProperty("colour", c);
}
} // namespace

// ---------------------------------------------------------------- construction

HandController::HandController(HandControllerParts parts, HandControllerHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_p(parts), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmThc"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // build() has to come first, because startUp() and the methods it calls use the widgets
    // without checking for null. It needs m_hooks.twipsPerPixel, which the initializer list has
    // already put in place.
    build();
    startUp();
    // Sets the period without starting the clock: showConnected() starts it, and losing or closing
    // the connection stops it.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &HandController::clockTick);
    // Single shot, because each pulsarStep() that wants another look arms the timer itself. The
    // park flow therefore ends by not arming it, and no step can run while an earlier one waits in
    // a dialog.
    m_flowTimer.setSingleShot(true);
    connect(&m_flowTimer, &QTimer::timeout, this, &HandController::pulsarStep);
    m_p.trace.listChanged = [this](const QStringList &lines) { messageListChanged(lines); };
    // Installed after startUp(), which is why startUp() draws the fourteen pad pictures with its
    // own calls to setPicture().
    MountControlHooks &ch = m_p.control.hooks();
    ch.padPicture = [this](int button, bool on) { setPicture(button, on); };
    ch.focuserPositionText = [this](const QString &t) { focuserPosition(t); };
    // The hook found here is copied into the new one and called after it, so whoever installed it
    // still hears of the busy state.
    auto previous = ch.busyPointer;
    ch.busyPointer = [this, previous](bool on) {
        // Qt stacks override cursors: each call with true needs one with false, or the wait
        // pointer stays.
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        if (previous)
            previous(on);
    };
}

HandController::~HandController()
{
    // These functions hold a pointer to this window, so they are emptied before it goes; a call
    // through them later would reach a destroyed object.
    MountControlHooks &ch = m_p.control.hooks();
    ch.padPicture = nullptr;
    ch.focuserPositionText = nullptr;
    ch.busyPointer = nullptr;
    m_p.trace.listChanged = nullptr;
}

// Converts twips to the nearest pixel, e.g. 1000 twips at 15 to the pixel give 66.67 and so 67.
// twipsPerPixel must not be zero.
int HandController::px(double twips) const
{
    return int(std::lround(twips / m_hooks.twipsPerPixel));
}

// Puts a new widget into its parent and registers it twice: in m_named, where captions() finds
// labels that have no member of their own, and in m_placed, whose pixel geometry is the starting
// point of each new layout. Places are twips relative to the parent. fitCaptions() passes over a
// widget that was not registered here.
QWidget *HandController::place(QWidget *w, QWidget *parent, const char *name, Place t)
{
    w->setParent(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(px(t.left), px(t.top), px(t.width), px(t.height));
    m_named[QLatin1String(name)] = w;
    m_placed[w] = w->geometry();
    return w;
}

// Takes twips, unlike QWidget::move(), which it hides. m_placed is left alone, so the next
// ApplyFormFactor() with a known form starts again from the place given in build().
void HandController::move(QWidget *w, int left, int top)
{
    w->move(px(left), px(top));
}

QString HandController::ui(int n) const
{
    return m_p.texts.text(n);
}

// Creates the widgets at their places in the largest layout, form factor 0, and then connects
// them. Most texts that depend on the language are left to captions(). The signals are connected
// before startUp() runs, so its setChecked() calls already reach the handlers below.
void HandController::build()
{
    QFont small = font();
    // Four fifths of the normal size, but not under 6 points: 10 becomes 8, while 7 would become
    // 5.6 and is held at 6. It is set on the window before the children exist, so they inherit it.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    setFont(small);
    auto group = [this](QWidget *parent, const char *name, Place t) {
        return static_cast<QGroupBox *>(place(new QGroupBox, parent, name, t));
    };
    auto label = [this](QWidget *parent, const char *name, Place t, const QString &text = QString()) {
        auto *l = static_cast<QLabel *>(place(new QLabel(text), parent, name, t));
        return l;
    };
    auto button = [this](QWidget *parent, const char *name, Place t) {
        return static_cast<QPushButton *>(place(new QPushButton, parent, name, t));
    };
    auto radio = [this](QWidget *parent, const char *name, Place t) {
        return static_cast<QRadioButton *>(place(new QRadioButton, parent, name, t));
    };
    auto check = [this](QWidget *parent, const char *name, Place t) {
        return static_cast<QCheckBox *>(place(new QCheckBox, parent, name, t));
    };
    auto edit = [this](QWidget *parent, const char *name, Place t) {
        auto *e = static_cast<QLineEdit *>(place(new QLineEdit, parent, name, t));
        // The filter selects the whole text when a box gets the focus, and handles Return in
        // txtFocusSet.
        e->installEventFilter(this);
        return e;
    };
    auto shape = [this](QWidget *parent, const char *name, Place t, QColor c) {
        auto *s = static_cast<QLabel *>(place(new QLabel, parent, name, t));
        colourShape(s, c);
        return s;
    };

    // Large read-outs.
    QFont big = font();
    big.setPointSizeF(small.pointSizeF() * 2.0);
    big.setBold(true);
    fraDisplayAlpha = group(this, "fraDisplayAlpha", {60, 60, 2460, 780});
    fraDisplayDelta = group(this, "fraDisplayDelta", {2580, 60, 2400, 780});
    const char *bigNames[6] = {"lblDisplayAlphaH", "lblDisplayAlphaM", "lblDisplayAlphaS",
                               "lblDisplayDeltaD", "lblDisplayDeltaM", "lblDisplayDeltaS"};
    // Three columns in each frame: i = 4 gives column 1 of the Delta frame, at 300 + 700 = 1000
    // twips. The first column starts at 300 to leave room for the minus bar, which spans 90 to
    // 270.
    for (int i = 0; i < 6; ++i) {
        QGroupBox *g = i < 3 ? fraDisplayAlpha : fraDisplayDelta;
        lblDisplay[i] = label(g, bigNames[i], {300 + (i % 3) * 700, 200, 660, 520});
        lblDisplay[i]->setFont(big);
        lblDisplay[i]->setAlignment(Qt::AlignCenter);
    }
    // The minus sign is a bar of its own that showPosition() shows or hides, so the digits keep
    // their place when the sign changes.
    shpAlphaMinus = shape(fraDisplayAlpha, "shpAlphaMinus", {90, 440, 180, 60}, Qt::black);
    shpDeltaMinus = shape(fraDisplayDelta, "shpDeltaMinus", {90, 440, 180, 60}, Qt::black);
    fraDisplayAzimut = group(this, "fraDisplayAzimut", {5040, 60, 1380, 780});
    lblAzimutTelescope = label(fraDisplayAzimut, "lblAzimutTelescope", {60, 200, 1260, 520});
    lblAzimutTelescope->setFont(big);
    lblAzimutTelescope->setAlignment(Qt::AlignCenter);

    // The pad frame.
    fraControl = group(this, "fraControl", {60, 900, 6285, 2460});
    // Buttons 1 to 10 belong to this frame; 11 to 14 are made with the focuser below. m_pad is
    // indexed by button number, so its entry 0 stays unused.
    for (int b = 1; b <= 10; ++b) {
        auto *pic = new PadPicture;
        place(pic, fraControl, kPadNames[b], {kPadPlace[b][0], kPadPlace[b][1], kPadSize, kPadSize});
        m_pad[std::size_t(b)] = pic;
    }
    // Each label beside its own control: Alpha under the west and east ends (the arrow and
    // its lock), away from the south arrow between them; Delta at the outer ends of the north
    // and south arrows; Suivi under the tracking button.
    m_padLabels[0] = label(fraControl, "lblControlAlphaP", {1280, 1500, 880, 220});
    m_padLabels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_padLabels[1] = label(fraControl, "lblControlAlphaM", {60, 1500, 840, 220});
    m_padLabels[2] = label(fraControl, "lblControlDeltaP", {1380, 310, 880, 220});
    m_padLabels[3] = label(fraControl, "lblControlDeltaM", {1380, 1990, 880, 220});
    lblControlTracking = label(fraControl, "lblControlTracking", {60, 620, 900, 220});
    fraModeAlpha = group(fraControl, "fraModeAlpha", {2280, 200, 1300, 1000});
    fraModeDelta = group(fraControl, "fraModeDelta", {3600, 200, 1300, 1000});
    const char *alphaNames[3] = {"optControlCenteringAlpha", "optControlPointingAlpha", "optControlMovingAlpha"};
    const char *deltaNames[3] = {"optControlCenteringDelta", "optControlPointingDelta", "optControlMovingDelta"};
    // Row i in both frames stands for the same speed, stored as mode 2, 4 or 8. The link between
    // the axes relies on the two arrays having the same order.
    for (int i = 0; i < 3; ++i) {
        m_alphaSpeed[std::size_t(i)] = radio(fraModeAlpha, alphaNames[i], {60, 220 + i * 250, 1200, 240});
        m_deltaSpeed[std::size_t(i)] = radio(fraModeDelta, deltaNames[i], {60, 220 + i * 250, 1200, 240});
    }
    chkCenteringMini = check(fraControl, "chkCenteringMini", {2280, 1280, 2700, 240});
    chkSpeedLink = check(fraControl, "chkSpeedLink", {2280, 1540, 2700, 240});
    chkControlUnGear = check(fraControl, "chkControlUnGear", {2280, 1800, 2700, 240});
    cmdParkUnpark = button(fraControl, "cmdParkUnpark", {5040, 240, 1140, 375});
    shpParkStatus = shape(fraControl, "shpParkStatus", {5040, 660, 240, 240}, QColor(192, 192, 192));
    // These three lie over cmdParkUnpark: 3 x 380 = 1140 twips, its exact width.
    // ApplyAvailability() sets the visibility of either set from what the interface offers.
    cmdPark = button(fraControl, "cmdPark", {5040, 240, 380, 375});
    cmdUnpark = button(fraControl, "cmdUnpark", {5420, 240, 380, 375});
    cmdSetPark = button(fraControl, "cmdSetPark", {5800, 240, 380, 375});
    cmdHome = button(fraControl, "cmdHome", {5040, 1140, 570, 375});
    cmdSetHome = button(fraControl, "cmdSetHome", {5610, 1140, 570, 375});
    cmdPark->setText(QStringLiteral("P"));
    cmdUnpark->setText(QStringLiteral("U"));
    cmdSetPark->setText(QStringLiteral("SP"));
    cmdHome->setText(QStringLiteral("H"));
    cmdSetHome->setText(QStringLiteral("SH"));
    cmdParkUnpark->setText(QStringLiteral("Park"));

    // Read-out frames.
    fraEquatorialCoordinates = group(this, "fraEquatorialCoordinates", {60, 3420, 3120, 900});
    fraLocalCoordinates = group(this, "fraLocalCoordinates", {3240, 3420, 3180, 900});
    // No member keeps this label; captions() gets it back through its name in m_named, so the name
    // must stay the same in both places. The same goes for lblTrkRaL and lblTrkAmL.
    label(fraEquatorialCoordinates, "lblTrkHaL", {120, 200, 400, 220});
    label(fraEquatorialCoordinates, "lblTrkRaL", {120, 420, 400, 220});
    label(fraEquatorialCoordinates, "lblTrkDeL", {120, 640, 400, 220}, QStringLiteral("De"));
    lblTrkHa = label(fraEquatorialCoordinates, "lblTrkHa", {600, 200, 2400, 220});
    lblTrkRa = label(fraEquatorialCoordinates, "lblTrkRa", {600, 420, 2400, 220});
    lblTrkDe = label(fraEquatorialCoordinates, "lblTrkDe", {600, 640, 2400, 220});
    label(fraLocalCoordinates, "lblTrkAzL", {120, 200, 400, 220}, QStringLiteral("Az"));
    label(fraLocalCoordinates, "lblTrkHeL", {120, 420, 400, 220}, QStringLiteral("Ht"));
    label(fraLocalCoordinates, "lblTrkAmL", {120, 640, 400, 220});
    lblTrkAz = label(fraLocalCoordinates, "lblTrkAz", {600, 200, 2400, 220});
    lblTrkHe = label(fraLocalCoordinates, "lblTrkHe", {600, 420, 2400, 220});
    lblTrkAm = label(fraLocalCoordinates, "lblTrkAm", {600, 640, 2400, 220});

    // Focuser.
    fraFocus = group(this, "fraFocus", {60, 4380, 3120, 1020});
    m_focusSpeed[0] = radio(fraFocus, "optFocus0", {120, 240, 900, 240});
    m_focusSpeed[1] = radio(fraFocus, "optFocus1", {120, 520, 900, 240});
    // Arrows have odd numbers and stand above their locks: 13 goes to (1620, 220) and its lock 14
    // to (1620, 620).
    for (int b = 11; b <= 14; ++b) {
        auto *pic = new PadPicture;
        const int col = b <= 12 ? 1140 : 1620;
        place(pic, fraFocus, kPadNames[b], {col, b % 2 ? 220 : 620, kPadSize, kPadSize});
        m_pad[std::size_t(b)] = pic;
    }
    lblFocusIntra = label(fraFocus, "lblFocusIntra", {2100, 260, 900, 220}, QStringLiteral("Intra"));
    lblFocusExtra = label(fraFocus, "lblFocusExtra", {2100, 540, 900, 220}, QStringLiteral("Extra"));
    // This box and the ones after it share the frame with the radio buttons and pad pictures
    // above. ApplyAvailability() shows one set or the other, or neither, so the overlapping places
    // do not meet on screen.
    txtFocusGet = edit(fraFocus, "txtFocusGet", {120, 240, 1200, 300});
    txtFocusGet->setReadOnly(true);
    txtFocusSet = edit(fraFocus, "txtFocusSet", {120, 600, 1200, 300});
    cmdFocusGoto = button(fraFocus, "cmdFocusGoto", {1380, 600, 800, 300});
    cmdFocusGoto->setText(QStringLiteral("Go"));
    cmdFocusZeroOrStop = button(fraFocus, "cmdFocusZeroOrStop", {2240, 600, 800, 300});

    // Time, form factor, connection.
    fraDisplayTime = group(this, "fraDisplayTime", {3240, 4380, 1200, 1020});
    lblTrkDate = label(fraDisplayTime, "lblTrkDate", {60, 220, 1100, 220});
    lblTorUT = label(fraDisplayTime, "lblTorUT", {60, 460, 300, 220});
    lblTimeUT = label(fraDisplayTime, "lblTimeUT", {380, 460, 800, 220});
    label(fraDisplayTime, "lblTorST", {60, 700, 300, 220}, QStringLiteral("TS"));
    lblTimeST = label(fraDisplayTime, "lblTimeST", {380, 700, 800, 220});
    fraFormFactor = group(this, "fraFormFactor", {4500, 4380, 480, 1020});
    const char *ffNames[3] = {"optFormFactor0", "optFormFactor1", "optFormFactor2"};
    for (int i = 0; i < 3; ++i) {
        m_formFactor[std::size_t(i)] = radio(fraFormFactor, ffNames[i], {60, 200 + i * 260, 400, 240});
        // The caption counts from 1 while the stored parameter and the argument of
        // ApplyFormFactor() count from 0.
        m_formFactor[std::size_t(i)]->setText(QString::number(i + 1));
    }
    cmdConnect = button(this, "cmdConnect", {5040, 4500, 1320, 420});
    cmdDisconnect = button(this, "cmdDisconnect", {5040, 4980, 1320, 420});

    // Typed target.
    fraCalibration = group(this, "fraCalibration", {60, 5460, 6360, 1320});
    fraCalibrAlpha = group(fraCalibration, "fraCalibrAlpha", {120, 200, 2400, 620});
    fraCalibrDelta = group(fraCalibration, "fraCalibrDelta", {2580, 200, 2400, 620});
    const char *targetNames[6] = {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs",
                                  "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"};
    const char *unitNames[3] = {"lblCalibrRAh", "lblCalibrRAm", "lblCalibrRAs"};
    const char *deltaUnits[3] = {"lblCalibrDEd", "lblCalibrDEm", "lblCalibrDEs"};
    for (int i = 0; i < 6; ++i) {
        QGroupBox *g = i < 3 ? fraCalibrAlpha : fraCalibrDelta;
        // Boxes 0 to 2 go to the Alpha frame and 3 to 5 to the Delta frame, e.g. i = 4 at 120 +
        // 760 = 880 twips. The Alpha unit labels are kept in lblCalibr because their signs change
        // with the kind of coordinate; the Delta ones are fixed.
        m_target[std::size_t(i)] = edit(g, targetNames[i], {120 + (i % 3) * 760, 240, 520, 300});
        if (i < 3)
            lblCalibr[i] = label(g, unitNames[i], {650 + i * 760, 260, 180, 240});
        else
            label(g, deltaUnits[i - 3], {650 + (i - 3) * 760, 260, 180, 240},
                  i == 3 ? QStringLiteral("°") : i == 4 ? QStringLiteral("'") : QStringLiteral("\""));
    }
    const char *kindNames[3] = {"optCalibrAlpha0", "optCalibrAlpha1", "optCalibrAlpha2"};
    for (int i = 0; i < 3; ++i)
        m_calibKind[std::size_t(i)] = radio(fraCalibration, kindNames[i], {5040, 200 + i * 260, 1300, 240});
    cmdCalib = button(fraCalibration, "cmdCalib", {120, 880, 1300, 360});
    cmdSlew = button(fraCalibration, "cmdSlew", {1480, 880, 1300, 360});
    cmdTracking = button(fraCalibration, "cmdTracking", {2840, 880, 1300, 360});

    // Messages.
    fraMessages = group(this, "fraMessages", {60, 6840, 6360, 1140});
    lstMessages = static_cast<QListWidget *>(place(new QListWidget, fraMessages, "lstMessages", {120, 220, 4800, 860}));
    // A long message wraps onto further lines rather than running past the list's edge.
    lstMessages->setWordWrap(true);
    lstMessages->setTextElideMode(Qt::ElideNone);
    lstMessages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstMessages->setResizeMode(QListView::Adjust);
    cmdMessagesDelete = button(fraMessages, "cmdMessagesDelete", {5040, 240, 1260, 360});
    cmdMessagesClear = button(fraMessages, "cmdMessagesClear", {5040, 660, 1260, 360});

    // Bottom row.
    cmdEmergencyStop = button(this, "cmdEmergencyStop", {60, 8040, 660, 375});
    cmdEmergencyStop->setText(QStringLiteral("STOP"));
    cmdOptions = button(this, "cmdOptions", {780, 8040, 840, 375});
    cmdOptions->setText(QStringLiteral("Options"));
    cmdSetup = button(this, "cmdSetup", {1680, 8040, 780, 375});
    // Made before the picture, because later siblings lie on top: the shape then shows as a
    // coloured edge round imgWindowAlone. The two must be moved together, as the table in
    // ApplyFormFactor() does.
    shpWindowAlone = shape(this, "shpWindowAlone", {2490, 8070, 420, 330}, QColor(128, 255, 128));
    imgWindowAlone = new PadPicture;
    place(imgWindowAlone, this, "imgWindowAlone", {2520, 8100, 300, 255});
    imgWindowAlone->setPixmap(PadLook(8, false, px(255)));
    imgWindowAlone->setScaledContents(true);
    shpTelescopeStatus = shape(this, "shpTelescopeStatus", {3000, 8060, 180, 180}, QColor(255, 0, 0));
    lblTelescopeStatus = label(this, "lblTelescopeStatus", {3240, 8040, 1740, 220});
    shpQueue = shape(this, "shpQueue", {3000, 8300, 180, 180}, QColor(192, 192, 192));
    lblQueue = label(this, "lblQueue", {3240, 8280, 1740, 220});
    cmdClose = button(this, "cmdClose", {5040, 8040, 1320, 375});
    // Room left under cmdClose, from which ApplyFormFactor() works out the window's height.
    m_bottomMargin = px(120);

    // Wiring.
    connect(cmdConnect, &QPushButton::clicked, this, &HandController::cmdConnect_Click);
    connect(cmdDisconnect, &QPushButton::clicked, this, &HandController::cmdDisconnect_Click);
    connect(cmdEmergencyStop, &QPushButton::clicked, this, &HandController::emergencyStop);
    connect(cmdClose, &QPushButton::clicked, this, &HandController::closeWindow);
    // When the hook for a command is absent, the user gets a message that carries the button's
    // caption; Setup and Tracking do the same.
    connect(cmdOptions, &QPushButton::clicked, this, [this] {
        if (m_hooks.openOptions)
            m_hooks.openOptions();
        else
            unwired(cmdOptions->text());
    });
    connect(cmdSetup, &QPushButton::clicked, this, [this] {
        if (m_hooks.openSetup)
            m_hooks.openSetup();
        else
            unwired(cmdSetup->text());
    });
    connect(cmdTracking, &QPushButton::clicked, this, [this] {
        if (m_hooks.openTracking)
            m_hooks.openTracking();
        else
            unwired(cmdTracking->text());
    });
    // Mode 1 syncs the mount to the typed target, mode 2 slews to it.
    connect(cmdCalib, &QPushButton::clicked, this, [this] { calibrateOrSlew(1); });
    connect(cmdSlew, &QPushButton::clicked, this, [this] { calibrateOrSlew(2); });
    connect(cmdParkUnpark, &QPushButton::clicked, this, &HandController::parkToggle);
    // The arguments are the question text, the title text and the command code sent once the user
    // has agreed.
    connect(cmdPark, &QPushButton::clicked, this, [this] { confirmSerial(8072, 8074, 1502); });
    connect(cmdUnpark, &QPushButton::clicked, this, [this] { confirmSerial(8073, 8074, 1503); });
    connect(cmdSetPark, &QPushButton::clicked, this, [this] { confirmSerial(8724, 8074, 1501); });
    connect(cmdHome, &QPushButton::clicked, this, [this] { confirmSerial(8733, 8732, 1602); });
    connect(cmdSetHome, &QPushButton::clicked, this, [this] { confirmSerial(8731, 8732, 1601); });
    connect(cmdFocusGoto, &QPushButton::clicked, this, &HandController::focusGoto);
    connect(cmdFocusZeroOrStop, &QPushButton::clicked, this, [this] { m_p.control.TelescopeCommand(13, -1, 0); });
    connect(cmdMessagesClear, &QPushButton::clicked, this, [this] {
        m_p.trace.clearLines();
        lstMessages->clear();
    });
    connect(cmdMessagesDelete, &QPushButton::clicked, this, [this] {
        const int row = lstMessages->currentRow();
        // A row can be current without being selected, so both are checked before anything is
        // removed.
        if (row < 0 || !lstMessages->currentItem() || !lstMessages->currentItem()->isSelected())
            return;
        // The row number serves for both the trace and the list, so the two must hold the same
        // lines in the same order.
        m_p.trace.removeLine(row);
        // takeItem() hands the item over to the caller, who has to delete it.
        delete lstMessages->takeItem(row);
        if (lstMessages->count() > 0)
            lstMessages->setCurrentRow(lstMessages->count() - 1);
    });
    connect(chkCenteringMini, &QCheckBox::toggled, this, [this](bool on) {
        m_p.params.set(IntKey::Control_centering_mini, on ? 1 : 0);
    });
    connect(chkSpeedLink, &QCheckBox::toggled, this, &HandController::speedLink);
    // Bound to released, which setChecked() does not emit, so setting the tick from code does not
    // run the handler.
    connect(chkControlUnGear, &QCheckBox::released, this, &HandController::padLockReleased);
    constexpr int alphaMessages[3] = {5603, 5607, 5605};
    constexpr int deltaMessages[3] = {5604, 5608, 5606};
    for (int i = 0; i < 3; ++i) {
        // Row 0, 1 or 2 becomes mode 2, 4 or 8. startUp() makes the reverse step with its
        // speedIndex.
        const int mode = 2 << i;
        // A change of choice emits toggled twice, once for the button going off and once for the
        // one coming on; acting on the second alone avoids handling a change twice. The message
        // array is captured by copy because the lambda outlives build().
        connect(m_alphaSpeed[std::size_t(i)], &QRadioButton::toggled, this, [this, mode, i, alphaMessages](bool on) {
            if (on)
                speedChosen(true, mode, alphaMessages[i]);
        });
        connect(m_deltaSpeed[std::size_t(i)], &QRadioButton::toggled, this, [this, mode, i, deltaMessages](bool on) {
            if (on)
                speedChosen(false, mode, deltaMessages[i]);
        });
        connect(m_formFactor[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_p.params.set(IntKey::Thc_form_factor, std::int16_t(i));
            ApplyFormFactor(i);
        });
        // The kind of the first coordinate decides the titles, the unit signs and the length of
        // the first box. Kind 2 counts in degrees and takes three characters, as in 359; kind 1
        // takes two; kind 0 takes three or two depending on Thc_alpha_12.
        connect(m_calibKind[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_p.params.set(IntKey::Thc_calibr_alpha_ra, std::int16_t(i));
            fraCalibrAlpha->setTitle(ui(i == 0 ? 5869 : i == 1 ? 5868 : 5872));
            fraCalibrDelta->setTitle(ui(i == 2 ? 5873 : 5870));
            const bool deg = i == 2;
            lblCalibr[0]->setText(deg ? QStringLiteral("°") : QStringLiteral("h"));
            lblCalibr[1]->setText(deg ? QStringLiteral("'") : QStringLiteral("m"));
            lblCalibr[2]->setText(deg ? QStringLiteral("\"") : QStringLiteral("s"));
            m_target[0]->setMaxLength(i == 1 ? 2 : i == 2 ? 3 : (m_p.params.get(IntKey::Thc_alpha_12) == 1 ? 3 : 2));
        });
    }
    // One connection is enough for two exclusive buttons: this one going off means the other came
    // on. The stored value is 1 or 2, not an index.
    connect(m_focusSpeed[0], &QRadioButton::toggled, this, [this](bool on) {
        m_p.params.set(LngKey::Thc_focus_speed, on ? 1 : 2);
    });
    // Four kinds of button: tracking acts on the press, stop acts on the press and stays lit while
    // held, odd numbers run from press to release, and even numbers flip their lock on a full
    // click.
    for (int b = 1; b <= 14; ++b) {
        PadPicture *pic = m_pad[std::size_t(b)];
        if (b == 1) {
            // Without managed tracking the press is ignored; ApplyAvailability() decides that
            // flag.
            connect(pic, &PadPicture::pressed, this, [this] {
                if (!m_p.state.TrackingManaged)
                    return;
                m_p.pad.requested[1] = 1;
                m_p.control.ProcessControlPadChange();
            });
        } else if (b == 2) {
            connect(pic, &PadPicture::pressed, this, [this] {
                setPicture(2, true);
                m_p.pad.requested[2] = 1;
                m_p.control.ProcessControlPadChange();
            });
            connect(pic, &PadPicture::released, this, [this] { setPicture(2, false); });
        } else if (b % 2 == 1) {
            connect(pic, &PadPicture::pressed, this, [this, b] { press(b); });
            connect(pic, &PadPicture::released, this, [this, b] { release(b); });
        } else {
            connect(pic, &PadPicture::clicked, this, [this, b] { toggleLock(b); });
        }
    }
    connect(imgWindowAlone, &PadPicture::clicked, this, [this] {
        if (m_hooks.mainWindowVisibility)
            m_hooks.mainWindowVisibility(0);
        // Asked again after the hook has run, so the colour shows the state reached and not the
        // one requested. A missing hook counts as visible.
        const bool visible = !m_hooks.mainWindowVisible || m_hooks.mainWindowVisible();
        colourShape(shpWindowAlone, visible ? QColor(128, 255, 128) : QColor(255, 128, 128));
    });
}

// Sets texts without touching widths: longer captions get their room at the next
// ApplyFormFactor(), which is why startUp() calls this first.
void HandController::captions()
{
    setWindowTitle(ui(5296));
    fraDisplayAzimut->setTitle(ui(5301));
    fraFocus->setTitle(ui(5302));
    m_focusSpeed[0]->setText(ui(5313));
    m_focusSpeed[1]->setText(ui(5314));
    fraEquatorialCoordinates->setTitle(ui(5303));
    fraLocalCoordinates->setTitle(ui(5304));
    cmdConnect->setText(ui(5305));
    cmdDisconnect->setText(ui(5306));
    cmdClose->setText(ui(5307));
    cmdSetup->setText(ui(5289));
    m_calibKind[0]->setText(ui(5308));
    m_calibKind[1]->setText(ui(5309));
    m_calibKind[2]->setText(ui(5871));
    cmdCalib->setText(ui(5310));
    cmdSlew->setText(ui(5403));
    cmdTracking->setText(ui(5464));
    fraControl->setTitle(ui(5315));
    lblControlTracking->setText(ui(5316));
    chkCenteringMini->setText(ui(5502));
    chkSpeedLink->setText(ui(5503));
    // Both axes share three consecutive texts, 5317 to 5319.
    for (int i = 0; i < 3; ++i) {
        m_alphaSpeed[std::size_t(i)]->setText(ui(5317 + i));
        m_deltaSpeed[std::size_t(i)]->setText(ui(5317 + i));
    }
    chkControlUnGear->setText(ui(5320));
    // The name must be one that build() registered: operator[] on an unknown name would insert a
    // null pointer, and setText() would then be called on it.
    static_cast<QLabel *>(m_named[QStringLiteral("lblTrkRaL")])->setText(ui(5321));
    static_cast<QLabel *>(m_named[QStringLiteral("lblTrkHaL")])->setText(ui(5322));
    static_cast<QLabel *>(m_named[QStringLiteral("lblTrkAmL")])->setText(ui(5323));
    fraDisplayDelta->setTitle(ui(5324));
    fraCalibration->setTitle(ui(5404));
    lblQueue->setText(ui(5432));
    lblTelescopeStatus->setText(ui(5434));
    fraDisplayTime->setTitle(ui(5463));
    cmdMessagesDelete->setText(ui(5609));
    cmdMessagesClear->setText(ui(5610));
}

// Runs when the window is shown and when it becomes active, so a change of Display_tooltips_help
// takes effect on coming back from another window.
void HandController::tooltips()
{
    const bool on = m_p.params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> tips[] = {
        {chkCenteringMini, 1650},   {chkSpeedLink, 1651},       {m_alphaSpeed[0], 1652},    {m_alphaSpeed[1], 1653},
        {m_alphaSpeed[2], 1654},    {m_deltaSpeed[0], 1655},    {m_deltaSpeed[1], 1656},    {m_deltaSpeed[2], 1657},
        {chkControlUnGear, 1658},   {m_focusSpeed[0], 1659},    {m_focusSpeed[1], 1660},    {m_formFactor[0], 1661},
        {m_formFactor[1], 1662},    {m_formFactor[2], 1663},    {cmdConnect, 1664},         {cmdDisconnect, 1665},
        {m_calibKind[0], 1666},     {m_calibKind[1], 1667},     {m_calibKind[2], 1878},     {m_target[0], 1668},
        {m_target[1], 1669},        {m_target[2], 1670},        {m_target[3], 1671},        {m_target[4], 1672},
        {m_target[5], 1673},        {cmdCalib, 1674},           {cmdSlew, 1675},            {cmdTracking, 1676},
        {cmdMessagesDelete, 1677},  {cmdMessagesClear, 1678},   {cmdEmergencyStop, 1679},   {cmdOptions, 1680},
        {cmdSetup, 1681},           {cmdClose, 1682},           {txtFocusGet, 1792},        {txtFocusSet, 1793},
        {cmdFocusGoto, 1794},       {cmdParkUnpark, 1797},      {cmdPark, 2383},            {cmdUnpark, 2384},
        {cmdSetPark, 2385},         {cmdHome, 2386},            {cmdSetHome, 2387},
    };
    if (!on) {
        for (QWidget *w : findChildren<QWidget *>())
            w->setToolTip(QString());
        return;
    }
    for (const auto &[w, n] : tips)
        w->setToolTip(ui(n));
    // This button has two meanings, so its hint depends on the interface type; with other types
    // the hint is left as it is.
    const int type = m_p.params.get(IntKey::Telescope_type);
    if (type == 1 || type == 2)
        cmdFocusZeroOrStop->setToolTip(ui(type == 1 ? 1795 : 1796));
}

// Brings the window to its disconnected starting state from the stored parameters. The order
// matters: captions before the layout that measures them, and ApplyAvailability() before
// EnableHandControllerControls(), which reads TrackingManaged and the property set there.
// m_filling is true throughout, so that speedChosen() stores its mode but neither ends pad moves
// nor shows messages.
void HandController::startUp()
{
    m_filling = true;
    captions();
    core::RestoreWindowPlace(static_cast<QWidget &>(*this), m_p.params, core::SngKey::Thc_left, core::SngKey::Thc_top,
                             m_hooks.twipsPerPixel);
    // A stored value outside 0 to 2 falls back to the full layout, since it is used as an index
    // below.
    int ff = m_p.params.get(IntKey::Thc_form_factor);
    if (ff < 0 || ff > 2)
        ff = 0;
    m_formFactor[std::size_t(ff)]->setChecked(true);
    // Checking the radio button has already run this through its toggled handler. A second pass
    // gives the same result, because the layout starts from m_placed again.
    ApplyFormFactor(ff);
    ApplyAvailability();
    // Apart from greying the controls this clears the ungear tick and sets the Ungear parameter to
    // 0.
    EnableHandControllerControls(true, true);
    m_p.state.AlphaMotion = m_p.state.DeltaMotion = 0;
    m_clock.stop();
    shpDeltaMinus->hide();
    shpAlphaMinus->hide();
    chkCenteringMini->setChecked(m_p.params.get(IntKey::Control_centering_mini) == 1);
    chkSpeedLink->setChecked(m_p.params.get(IntKey::Control_speed_link) == 1);
    // Called directly because setChecked(false) on a box that is already clear emits nothing, and
    // the frame titles would then stay empty.
    speedLink(chkSpeedLink->isChecked());
    // Modes 2, 4 and 8 give 0, 1 and 2; any other stored mode gives -1 and leaves that axis
    // without a choice.
    auto speedIndex = [](int mode) { return mode == 2 ? 0 : mode == 4 ? 1 : mode == 8 ? 2 : -1; };
    const int a = speedIndex(m_p.params.get(LngKey::Control_mode_alpha));
    const int d = speedIndex(m_p.params.get(LngKey::Control_mode_delta));
    if (a >= 0)
        m_alphaSpeed[std::size_t(a)]->setChecked(true);
    if (d >= 0)
        m_deltaSpeed[std::size_t(d)]->setChecked(true);
    m_focusSpeed[m_p.params.get(LngKey::Thc_focus_speed) == 1 ? 0 : 1]->setChecked(true);
    const int kind = m_p.params.get(IntKey::Thc_calibr_alpha_ra);
    m_calibKind[std::size_t(kind == 0 ? 0 : kind == 1 ? 1 : 2)]->setChecked(true);
    // The length is set before the texts go in, because setText() cuts to the maximum: with a
    // limit of 2, "123" would become "12".
    m_target[0]->setMaxLength(kind == 1 ? 2 : kind >= 2 ? 3 : (m_p.params.get(IntKey::Thc_alpha_12) == 1 ? 3 : 2));
    const StrKey keys[6] = {StrKey::Thc_calibr_alpha_text_h, StrKey::Thc_calibr_alpha_text_m,
                            StrKey::Thc_calibr_alpha_text_s, StrKey::Thc_calibr_delta_text_d,
                            StrKey::Thc_calibr_delta_text_m, StrKey::Thc_calibr_delta_text_s};
    for (int i = 0; i < 6; ++i) {
        m_target[std::size_t(i)]->setText(m_p.params.get(keys[i]));
        // Read back from the box rather than from the parameter, so it holds the text as the box
        // took it, after any cut.
        m_lastAccepted[std::size_t(i)] = m_target[std::size_t(i)]->text();
    }
    setAlphaCaption(m_p.params.get(IntKey::Thc_display_hangle) == 1);
    setTimeLegend(m_p.params.get(IntKey::Thc_display_TU) == 1);
    setPadLabel(0, m_p.params.get(StrKey::Thc_label_alpha_plus));
    setPadLabel(1, m_p.params.get(StrKey::Thc_label_alpha_minus));
    setPadLabel(2, m_p.params.get(StrKey::Thc_label_delta_plus));
    setPadLabel(3, m_p.params.get(StrKey::Thc_label_delta_minus));
    loadHandControllerPositions();
    for (int b = 1; b <= 14; ++b)
        setPicture(b, false);
    m_p.control.ClearControlPadState();
    setButtonsConnected(false);
    txtFocusSet->setText(QString::number(m_p.params.get(LngKey::Thc_focus_value)));
    // The kept position of the last session is not where the mount points now.
    linkHealth(LinkHealth::Waiting);
    // A mount connected before this window was made (a goto or a sync connects it by itself)
    // stays connected: the window shows it so.
    if (m_p.state.TelescopeConnected)
        showConnected();
    // From here on a change of speed acts on the pad.
    m_filling = false;
}

// ---------------------------------------------------------------- layout

void HandController::ApplyFormFactor(int f)
{
    struct Row {
        QWidget *w;
        int at[3][2]; // -1: unchanged
    };
    const Row rows[] = {
        {fraDisplayTime, {{3240, 4380}, {60, 3420}, {-1, -1}}},
        {fraFormFactor, {{4500, 4380}, {1320, 3420}, {60, 1710}}},
        {fraDisplayDelta, {{2580, 60}, {2580, 60}, {60, 900}}},
        {cmdOptions, {{780, 8040}, {2835, 3540}, {-1, -1}}},
        {cmdSetup, {{1680, 8040}, {2835, 3975}, {-1, -1}}},
        {cmdEmergencyStop, {{60, 8040}, {2000, 3540}, {60, 2760}}},
        {shpWindowAlone, {{2490, 8070}, {2000, 3975}, {795, 2790}}},
        {imgWindowAlone, {{2520, 8100}, {2030, 4005}, {825, 2820}}},
        {cmdConnect, {{5040, 4500}, {3810, 3540}, {1290, 1800}}},
        {cmdDisconnect, {{5040, 4980}, {3810, 3975}, {1290, 2265}}},
        {cmdClose, {{5040, 8040}, {3810, 4390}, {1290, 2760}}},
    };
    const bool known = f >= 0 && f <= 2;
    if (known) {
        // Start again from the twips table, so that widening for captions does not pile up.
        for (const auto &[w, g] : m_placed)
            w->setGeometry(g);
        const int widths[3] = {6480, 5175, 2655};
        // Fixed width of the form, e.g. 5175 twips for form 1, or 345 pixels at 15 twips each.
        // fitCaptions() may still widen it at the end.
        setFixedWidth(px(widths[f]));
        if (f < 2)
            fraControl->resize(px(f == 0 ? 6285 : 4965), fraControl->height());
        for (const Row &r : rows)
            if (r.at[f][0] >= 0)
                move(r.w, r.at[f][0], r.at[f][1]);
        // The height follows cmdClose, so it must come after the moves. For form 1 that is 4390 +
        // 375 + 120 = 4885 twips.
        setFixedHeight(cmdClose->y() + cmdClose->height() + m_bottomMargin);
    }
    // Form 0 shows both groups below, form 1 the second one alone, form 2 neither. Controls in
    // neither list, such as Connect and the emergency stop, stay visible in each form.
    const bool full = f == 0, mid = f == 0 || f == 1;
    for (QWidget *w : std::initializer_list<QWidget *>{fraDisplayAzimut, fraModeAlpha, fraModeDelta, chkControlUnGear,
                                                       chkCenteringMini, chkSpeedLink, fraFocus,
                                                       fraEquatorialCoordinates, fraLocalCoordinates, fraCalibration,
                                                       fraMessages, lblTelescopeStatus, shpTelescopeStatus, lblQueue,
                                                       shpQueue})
        w->setVisible(full);
    for (QWidget *w : std::initializer_list<QWidget *>{fraControl, fraDisplayTime, cmdOptions, cmdSetup})
        w->setVisible(mid);
    if (known)
        fitCaptions();
}

namespace {
// Width a control needs to show its caption whole at its own font (0: no caption).
int captionWidth(const QWidget *w)
{
    // The 16 pixels leave room for the frame's own edges beside the title.
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title().isEmpty() ? 0 : g->fontMetrics().horizontalAdvance(g->title()) + 16;
    if (const auto *l = qobject_cast<const QLabel *>(w)) {
        // Empty labels, wrapping labels and labels with a picture need no width for a caption, so
        // the pad buttons are left at their size.
        if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
            return 0;
        return l->sizeHint().width();
    }
    // Tested before QAbstractButton, which is the base of QPushButton too. Radio buttons and check
    // boxes go on to the general case, whose size hint includes the indicator.
    if (qobject_cast<const QPushButton *>(w)) {
        const QString t = static_cast<const QAbstractButton *>(w)->text();
        return t.isEmpty() ? 0 : w->fontMetrics().horizontalAdvance(t) + 10;
    }
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    return 0;
}
} // namespace

// The twips table was drawn for a narrower font than ours: a control whose caption does not fit gets wider,
// pushing what lies to its right, and its frame (up to the window) grows to hold it.
void HandController::fitCaptions()
{
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *w : all) {
        // Widgets that build() did not place, such as the inner parts of the list, are passed
        // over. isVisibleTo() also answers for a window that is not on screen yet, so this works
        // during startUp().
        if (!m_placed.count(w) || !w->isVisibleTo(this))
            continue;
        const int need = captionWidth(w);
        if (need > w->width())
            growBy(w, need - w->width());
    }
}

// Widens w, pushes its neighbours on the right by the same amount and then, if the contents no
// longer fit, widens the parent in the same way up to the window. With w at 10 and 40 wide,
// growing by 12 moves a neighbour in the same row from 52 to 64; one in the row below stays.
void HandController::growBy(QWidget *w, int extra)
{
    QWidget *parent = w->parentWidget();
    const QRect old = w->geometry();
    w->resize(old.width() + extra, old.height());
    int right = 0;
    for (QObject *o : parent->children()) {
        auto *s = qobject_cast<QWidget *>(o);
        if (!s || s->isWindow() || !s->isVisibleTo(this))
            continue;
        const QRect g = s->geometry();
        // Compared with the old geometry, since w has already grown. A neighbour must start to the
        // right of w and share some rows with it; the one-pixel tolerance catches controls that
        // touch or overlap slightly after rounding.
        if (s != w && g.left() > old.left() && g.left() >= old.right() - 1 && g.top() <= old.bottom() &&
            g.bottom() >= old.top())
            s->move(g.left() + extra, g.top());
        // Taken after the move, so it is the right end of the contents as they now stand, w
        // included.
        right = std::max(right, s->geometry().right() + 1);
    }
    const int margin = px(60);
    if (parent == this) {
        // The window grows but does not shrink here; the next ApplyFormFactor() with a known form
        // sets the base width again.
        if (right + margin > width())
            setFixedWidth(right + margin);
    } else if (right + margin > parent->width() && m_placed.count(parent)) {
        // The frame is itself a control with neighbours, so the same method pushes those along. A
        // parent missing from m_placed ends the chain.
        growBy(parent, right + margin - parent->width());
    }
}

// Adapts the window to what the chosen interface offers. An optional field without a value leaves
// the matching controls as they are, so a call changes just what AvailabilityFor() decided.
void HandController::ApplyAvailability()
{
    const core::ParamStore &p = m_p.params;
    const int type = p.get(IntKey::Telescope_type);
    const InterfaceAvailability a = AvailabilityFor(type, p.get(IntKey::Lx200_type), p.get(IntKey::Audecom_mode),
                                                    p.get(IntKey::Ascom_manage_sideral_tracking));
    if (a.trackingControl) {
        m_p.state.TrackingManaged = *a.trackingControl;
        lblControlTracking->setEnabled(*a.trackingControl);
    }
    if (a.trackingWindow)
        setProperty("trackingWindowAvailable", *a.trackingWindow);
    if (a.parkToggle) {
        cmdParkUnpark->setVisible(*a.parkToggle);
        shpParkStatus->setVisible(*a.parkToggle);
    }
    if (a.parkHome) {
        for (QPushButton *b : {cmdPark, cmdUnpark, cmdSetPark, cmdHome, cmdSetHome})
            b->setVisible(*a.parkHome);
        if (*a.parkHome)
            for (QPushButton *b : {cmdPark, cmdUnpark, cmdSetPark})
                b->move(b->x(), px(690));
    }
    if (a.trackingButton)
        cmdTracking->setVisible(*a.trackingButton);
    // The focuser has one set of controls at a time: pad buttons with two speeds, or a position
    // with a target box. With any other value both sets are hidden.
    const bool pad = a.focuser == InterfaceAvailability::PadSet;
    const bool position = a.focuser == InterfaceAvailability::PositionSet;
    for (QWidget *w : std::initializer_list<QWidget *>{m_focusSpeed[0], m_focusSpeed[1], m_pad[11], m_pad[12],
                                                       m_pad[13], m_pad[14], lblFocusIntra, lblFocusExtra})
        w->setVisible(pad);
    for (QWidget *w : std::initializer_list<QWidget *>{txtFocusGet, txtFocusSet, cmdFocusGoto, cmdFocusZeroOrStop})
        w->setVisible(position);
    // "0" zeroes the focuser of a serial controller, "Stop" halts an INDI focuser: the caption
    // follows the interface as soon as it changes, not only when the window is shown again.
    if (type == 1 || type == 2) {
        cmdFocusZeroOrStop->setText(ui(type == 1 ? 5811 : 5812));
        if (p.get(IntKey::Display_tooltips_help) == 1)
            cmdFocusZeroOrStop->setToolTip(ui(type == 1 ? 1795 : 1796));
    }
}

// The first argument is the wish to disable, so true greys the controls. wholeWindow adds the
// frames and the ungear box and resets the ungear state; padLockReleased() passes false so that
// its own check box stays usable while the rest is grey.
void HandController::EnableHandControllerControls(bool disable, bool wholeWindow)
{
    const bool on = !disable;
    for (QWidget *w : std::initializer_list<QWidget *>{fraDisplayAlpha, fraDisplayDelta, fraDisplayAzimut})
        w->setEnabled(on);
    for (int b = 2; b <= 14; ++b)
        m_pad[std::size_t(b)]->setEnabled(on);
    m_pad[1]->setEnabled(on);
    for (QLabel *l : m_padLabels)
        l->setEnabled(on);
    lblControlTracking->setEnabled(on && m_p.state.TrackingManaged);
    for (QPushButton *b : {cmdParkUnpark, cmdPark, cmdUnpark, cmdSetPark, cmdHome, cmdSetHome})
        b->setEnabled(on);
    chkCenteringMini->setEnabled(on);
    chkSpeedLink->setEnabled(on);
    // While the speeds are linked the Alpha choice follows Delta, so its buttons stay grey even
    // when the window is enabled.
    const bool linked = m_p.params.get(IntKey::Control_speed_link) == 1;
    for (QRadioButton *r : m_alphaSpeed)
        r->setEnabled(on && !linked);
    for (QRadioButton *r : m_deltaSpeed)
        r->setEnabled(on);
    for (QRadioButton *r : m_focusSpeed)
        r->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{txtFocusGet, txtFocusSet, cmdFocusGoto, lblFocusIntra,
                                                       lblFocusExtra})
        w->setEnabled(on);
    cmdFocusZeroOrStop->setEnabled(on);
    for (QLineEdit *e : m_target) {
        e->setEnabled(on);
        e->setStyleSheet(on ? QString() : QStringLiteral("background: palette(button);"));
    }
    cmdCalib->setEnabled(on);
    cmdSlew->setEnabled(on);
    // Needs both the connection state given here and the availability found by
    // ApplyAvailability().
    cmdTracking->setEnabled(on && property("trackingWindowAvailable").toBool());
    if (wholeWindow) {
        const QSignalBlocker block(chkControlUnGear);
        chkControlUnGear->setChecked(false);
        // Tick and parameter are cleared together so that they agree; padLockReleased() goes by
        // the parameter.
        m_p.params.set(IntKey::Ungear, 0);
        for (QWidget *w : std::initializer_list<QWidget *>{fraControl, chkControlUnGear, fraFocus,
                                                           fraEquatorialCoordinates, fraLocalCoordinates,
                                                           fraDisplayTime, fraModeDelta})
            w->setEnabled(on);
        fraModeAlpha->setEnabled(on && !linked);
    }
}

// ---------------------------------------------------------------- connection

void HandController::setButtonsConnected(bool connected)
{
    cmdConnect->setEnabled(!connected);
    cmdDisconnect->setEnabled(connected);
    cmdSetup->setEnabled(connected && m_p.params.get(IntKey::Lx200_type) != 6);
    cmdEmergencyStop->setEnabled(connected);
}

void HandController::cmdConnect_Click()
{
    if (m_checkingServer)
        return; // the check under way goes on to the connection
    m_p.state.AlphaMotion = m_p.state.DeltaMotion = 0;
    const int type = m_p.params.get(IntKey::Telescope_type);
    if (type == 2 && m_hooks.indiAvailable) {
        // The server is asked without waiting: the window goes on (Connect greyed, the busy
        // pointer) until it answers.
        m_checkingServer = true;
        cmdConnect->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hooks.indiAvailable(this, [this](bool up) {
            // The flag and the pointer are put back before either outcome, because
            // startConnection() pushes a wait pointer of its own.
            m_checkingServer = false;
            QApplication::restoreOverrideCursor();
            if (!up) {
                // Connect was greyed when the question went out, so a silent server must give the
                // buttons back the state that fits m_connected.
                setButtonsConnected(m_connected);
                if (m_hooks.serverSilent)
                    m_hooks.serverSilent();
                else
                    m_p.messages.MsgRes(5775, -1);
                return;
            }
            startConnection(2);
        });
        return;
    }
    startConnection(type);
}

// Sets up the busy state and hands over to the mount layer. The wait pointer and mainBusy(true)
// set here are undone in mountConnectionChanged(), so an attempt must end with a call to it; where
// nothing can be connected, this method makes that call itself with false.
void HandController::startConnection(int type)
{
    if (m_p.state.TelescopeConnected) {
        // Already connected: no answer will come to wait for.
        if (!m_connected)
            showConnected();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_hooks.mainBusy)
        m_hooks.mainBusy(true);
    if ((type == 1 || type == 2) && m_hooks.connectMount) {
        // Set before the call, so that an answer given within connectMount() is already taken as
        // the answer to this attempt.
        m_connecting = true;
        m_hooks.connectMount();
    } else {
        m_connecting = true;
        mountConnectionChanged(false);
    }
}

// Puts the window into its connected state, whoever made the connection: startUp(),
// startConnection() and mountConnectionChanged() come here. clockTick() runs at once so that the
// times appear without a second's delay and m_siderealTime is current when it is copied as the
// time of connection.
void HandController::showConnected()
{
    colourShape(shpTelescopeStatus, QColor(0, 255, 0));
    EnableHandControllerControls(false, true);
    m_clock.start();
    clockTick();
    m_siderealAtConnection = m_siderealTime;
    setButtonsConnected(true);
    m_p.state.TelescopeConnected = true;
    m_connected = true;
    // After m_connected is set, because linkHealth() leaves the status lamp alone while that is
    // false. It replaces the plain green above with the colour and hint of the last known health.
    linkHealth(m_health);
}

// Takes the mount layer's news on the connection. With m_connecting set it is the answer to
// startConnection() and the busy state is ended; otherwise it is a change that came by itself, and
// one that matches the state already shown does nothing.
void HandController::mountConnectionChanged(bool ok)
{
    if (!m_connecting) {
        // A connection lost under the window: the disconnected state. A connection the mount
        // layer made again by itself (the options' reset): the connected state.
        if (!ok && m_connected) {
            // Cleared before linkHealth() below, which then greys the read-outs without repainting
            // the red lamp.
            m_connected = false;
            m_clock.stop();
            colourShape(shpTelescopeStatus, QColor(255, 0, 0));
            colourShape(shpQueue, QColor(192, 192, 192));
            EnableHandControllerControls(true, true);
            setButtonsConnected(false);
            linkHealth(LinkHealth::Waiting);
        } else if (ok && !m_connected) {
            showConnected();
        }
        return;
    }
    m_connecting = false;
    if (!ok) {
        colourShape(shpTelescopeStatus, QColor(255, 0, 0));
        colourShape(shpQueue, QColor(192, 192, 192));
        setButtonsConnected(false);
        m_p.state.TelescopeConnected = false;
        m_connected = false;
    } else {
        showConnected();
        if (isVisible())
            cmdDisconnect->setFocus();
    }
    // Closes the pair opened in startConnection(); both outcomes pass here.
    QApplication::restoreOverrideCursor();
    if (m_hooks.mainBusy)
        m_hooks.mainBusy(false);
}

// Shows how current the position is. The read-outs turn grey for anything but Fresh, connected or
// not, while the lamp and its hint change just during a connection. Waiting and Fresh are both
// green and differ in the hint; Stale is orange and Lost is red.
void HandController::linkHealth(LinkHealth health)
{
    m_health = health;
    const bool fresh = health == LinkHealth::Fresh;
    // Greyed read-outs: the position shown is not the mount's present one.
    const QString grey = fresh ? QString() : QStringLiteral("color: #909090;");
    for (QLabel *l : {lblDisplay[0], lblDisplay[1], lblDisplay[2], lblDisplay[3], lblDisplay[4], lblDisplay[5],
                      lblAzimutTelescope, lblTrkHa, lblTrkRa, lblTrkDe, lblTrkAz, lblTrkHe, lblTrkAm})
        l->setStyleSheet(grey);
    for (QLabel *l : {shpAlphaMinus, shpDeltaMinus})
        colourShape(l, fresh ? QColor(Qt::black) : QColor(0x90, 0x90, 0x90));
    setProperty("linkHealth", static_cast<int>(health));
    if (!m_connected)
        return;
    switch (health) {
    case LinkHealth::Waiting:
        colourShape(shpTelescopeStatus, QColor(0, 255, 0));
        shpTelescopeStatus->setToolTip(ui(9203));
        break;
    case LinkHealth::Fresh:
        colourShape(shpTelescopeStatus, QColor(0, 255, 0));
        shpTelescopeStatus->setToolTip(QString());
        break;
    case LinkHealth::Stale:
        colourShape(shpTelescopeStatus, QColor(255, 160, 0));
        shpTelescopeStatus->setToolTip(ui(9206));
        break;
    case LinkHealth::Lost:
        colourShape(shpTelescopeStatus, QColor(255, 0, 0));
        shpTelescopeStatus->setToolTip(ui(9200));
        break;
    }
}

// Without the hook this is the instant of the last clock tick, which is up to about a second old
// while the clock runs.
vur::DateRecord HandController::utNow() const
{
    return m_hooks.utNow ? m_hooks.utNow() : m_ut;
}

void HandController::cmdDisconnect_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_hooks.mainBusy)
        m_hooks.mainBusy(true);
    colourShape(shpTelescopeStatus, QColor(255, 0, 0));
    colourShape(shpQueue, QColor(192, 192, 192));
    m_clock.stop();
    EnableHandControllerControls(true, true);
    shpDeltaMinus->hide();
    shpAlphaMinus->hide();
    // Stored before the mount is let go, so that the next session starts with the last position
    // shown here.
    saveHandControllerPositions();
    m_connecting = false;
    // Cleared before the mount is closed: if the mount layer reports the loss through
    // mountConnectionChanged(false) meanwhile, that call finds nothing left to change.
    m_connected = false;
    linkHealth(LinkHealth::Waiting);
    // The mount layer stops the pad moves (and tracking when asked) before it closes.
    if (m_hooks.disconnectMount)
        m_hooks.disconnectMount();
    setButtonsConnected(false);
    // Set here after disconnectMount() has returned, and not together with m_connected above.
    m_p.state.TelescopeConnected = false;
    QApplication::restoreOverrideCursor();
    if (m_hooks.mainBusy)
        m_hooks.mainBusy(false);
}

// Works out the present instant once and stores it for others: m_ut for utNow(), and the sidereal
// time both in the window and in the shared state. UT comes from the hook when there is one;
// otherwise it is worked out from the computer's clock, the site and the time parameters.
void HandController::clockTick()
{
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
    const vur::DateRecord pc = core::DateRecordOf(now);
    const vur::ObserverSite site = m_hooks.site ? m_hooks.site() : vur::ObserverSite{};
    const vur::DateRecord ut = m_hooks.utNow ? m_hooks.utNow()
                                             : ClockUt(pc, m_p.params.get(IntKey::Date_local_time), site.TimeZone,
                                                       m_p.params.get(core::SngKey::Date_time_zone));
    m_ut = ut;
    m_siderealTime = vur::SideralTime(ut, site);
    m_p.state.LocalSiderealTime = m_siderealTime;
    lblTimeST->setText(SiderealClockText(m_siderealTime));
    // Seconds rounded once and carried into the minute, the hour and the date (23:59:59.6 on
    // 31 December reads 00:00:00 on 1 January).
    const vur::DateRecord shown =
        core::RoundDateTimeSeconds(m_p.params.get(IntKey::Thc_display_TU) == 1 ? ut : pc, 0);
    lblTimeUT->setText(QStringLiteral("%1:%2:%3")
                           .arg(shown.Hour, 2, 10, QLatin1Char('0'))
                           .arg(shown.Minute, 2, 10, QLatin1Char('0'))
                           .arg(int(shown.Second), 2, 10, QLatin1Char('0')));
    // The short date in figures in the program's date order, never the machine's month names.
    const vur::DateRecord day = core::RoundDateTimeSeconds(pc, 0);
    lblTrkDate->setText(core::FormatDate(day.Day, day.Month, day.Year, m_p.params.get(IntKey::Date_format)));
}

// Takes texts that are ready for display. A label is written when its text has changed, so
// repeated polling of a mount at rest causes no repainting.
void HandController::showPosition(const PositionDisplay &d)
{
    auto set = [](QLabel *l, const QString &t) {
        if (l->text() != t)
            l->setText(t);
    };
    set(lblTrkHa, d.hourAngle);
    set(lblTrkRa, d.rightAscension);
    set(lblTrkDe, d.declination);
    set(lblTrkAz, d.azimuth);
    set(lblTrkHe, d.altitude);
    set(lblTrkAm, d.airmass);
    // One loop fills both big read-outs: Alpha takes labels 0 to 2, Delta 3 to 5.
    for (int i = 0; i < 3; ++i) {
        set(lblDisplay[i], d.bigAlpha[i]);
        set(lblDisplay[3 + i], d.bigDelta[i]);
    }
    shpAlphaMinus->setVisible(d.alphaMinus);
    shpDeltaMinus->setVisible(d.deltaMinus);
    set(lblAzimutTelescope, d.telescopeAzimuth);
}

void HandController::focuserPosition(const QString &text)
{
    // The box is hidden when the interface has no focuser position, when the form has no room for
    // it, or when the window is closed; the text is then dropped.
    if (txtFocusGet->isVisible())
        txtFocusGet->setText(text);
}

void HandController::parkLamp(const QColor &colour)
{
    colourShape(shpParkStatus, colour);
}

void HandController::parkState(int state)
{
    // State 1 is red, 0 is green, and anything else is the neutral grey the lamp starts with.
    parkLamp(state == 1 ? QColor(255, 0, 0) : state == 0 ? QColor(0, 255, 0) : QColor(192, 192, 192));
}

void HandController::queueLamp(const QColor &colour)
{
    // A report that arrives after the disconnection must not colour the lamp again, which was set
    // to grey there.
    if (m_connected)
        colourShape(shpQueue, colour);
}

// Writes the positions as numbers separated by commas, three for each Alpha value and four for
// declination. loadHandControllerPositions() reads them in the same order, so the two methods must
// change together.
void HandController::saveHandControllerPositions()
{
    const TelescopeState &s = m_p.state;
    m_p.params.set(StrKey::Thc_alpha_pos,
                   QStringLiteral("%1,%2,%3").arg(s.HourAngleHms[0]).arg(s.HourAngleHms[1]).arg(s.HourAngleHms[2]));
    m_p.params.set(StrKey::Thc_rightasc_pos,
                   QStringLiteral("%1,%2,%3").arg(s.RaHms[0]).arg(s.RaHms[1]).arg(s.RaHms[2]));
    m_p.params.set(StrKey::Thc_delta_pos,
                   QStringLiteral("%1,%2,%3,%4").arg(s.DecDms[0]).arg(s.DecDms[1]).arg(s.DecDms[2]).arg(s.DecDms[3]));
}

// Restores the figures of the last session and marks the polled position as unknown, since the
// figures say nothing of where the mount points now.
void HandController::loadHandControllerPositions()
{
    TelescopeState &s = m_p.state;
    auto read = [](const QString &text, int *out, int n) {
        const QStringList parts = text.split(QLatin1Char(','));
        for (int i = 0; i < n; ++i)
            out[i] = i < parts.size() ? parts[i].trimmed().toInt() : 0;
    };
    read(m_p.params.get(StrKey::Thc_alpha_pos), s.HourAngleHms, 3);
    read(m_p.params.get(StrKey::Thc_rightasc_pos), s.RaHms, 3);
    read(m_p.params.get(StrKey::Thc_delta_pos), s.DecDms, 4);
    s.PolledRA = s.PolledDec = kNoPosition;
    std::fill(std::begin(s.LastShownPosition), std::end(s.LastShownPosition), -100);
    s.RaPositionConverted = s.DecPositionConverted = true;
    s.FlipState = -1;
}

// ---------------------------------------------------------------- pad

void HandController::setPicture(int button, bool on)
{
    // Button numbers can come from outside through the padPicture hook. Entry 0 of m_pad holds no
    // widget, so the test starts at 1.
    if (button < 1 || button > 14)
        return;
    PadPicture *pic = m_pad[std::size_t(button)];
    pic->setPixmap(PadLook(kLook[button], on, px(kPadSize)));
    pic->setProperty("on", on);
}

// Starts a move for as long as the button is held. With Thc_allow_moves other than 1, the
// direction buttons are refused with a beep while tracking is requested; the focuser buttons, 11
// to 14, are not affected. The mouse release still runs release(), which sets the request to 0 and
// processes the pad again.
void HandController::press(int button)
{
    if (button <= 10 && m_p.params.get(IntKey::Thc_allow_moves) != 1 && m_p.pad.requested[1] != 0) {
        QApplication::beep();
        return;
    }
    m_p.pad.requested[std::size_t(button)] = 1;
    m_p.control.ProcessControlPadChange();
}

void HandController::release(int button)
{
    m_p.pad.requested[std::size_t(button)] = 0;
    m_p.control.ProcessControlPadChange();
}

// The lock has a request of its own beside that of its arrow, and each click flips it. The same
// refusal applies as in press(), whichever way the lock would turn.
void HandController::toggleLock(int button)
{
    if (button <= 10 && m_p.params.get(IntKey::Thc_allow_moves) != 1 && m_p.pad.requested[1] != 0) {
        QApplication::beep();
        return;
    }
    int &state = m_p.pad.requested[std::size_t(button)];
    state = state == 1 ? 0 : 1;
    m_p.control.ProcessControlPadChange();
}

// Stores the new speed and ends the moves held by the arrows of that axis, so that a move does not
// go on under a different speed. The locks keep their requests here.
void HandController::speedChosen(bool alpha, int mode, int message)
{
    m_p.params.set(alpha ? LngKey::Control_mode_alpha : LngKey::Control_mode_delta, mode);
    // While startUp() fills the window the mode is stored and nothing more happens, so two
    // different stored speeds are shown as they are even when the link is ticked.
    if (m_filling)
        return;
    if (m_p.params.get(IntKey::Ungear) == 0) {
        if (alpha) {
            m_p.pad.trackingSuspended = false;
            // The pad is processed after each cleared request, so the control sees the two
            // directions end one by one.
            for (int b : {3, 5}) {
                m_p.pad.requested[std::size_t(b)] = 0;
                m_p.control.ProcessControlPadChange();
            }
        } else {
            for (int b : {7, 9}) {
                m_p.pad.requested[std::size_t(b)] = 0;
                m_p.control.ProcessControlPadChange();
            }
        }
        if (m_p.control.hooks().showMessage)
            m_p.control.hooks().showMessage(ui(message));
    }
    // Delta leads and Alpha follows. Mode 4, for instance, checks Alpha button 1, whose handler
    // calls this method again for Alpha; that second call skips this block, so the two cannot
    // chase each other.
    if (!alpha && m_p.params.get(IntKey::Control_speed_link) == 1) {
        const int i = mode == 2 ? 0 : mode == 4 ? 1 : 2;
        if (!m_alphaSpeed[std::size_t(i)]->isChecked())
            m_alphaSpeed[std::size_t(i)]->setChecked(true);
    }
}

// Stores the link and adapts the Alpha frame. When it is ticked, Alpha loses its title and takes
// over the speed chosen for Delta; when it is cleared, Alpha gets the same enabled state as Delta,
// so it stays grey in a disconnected window.
void HandController::speedLink(bool ticked)
{
    m_p.params.set(IntKey::Control_speed_link, ticked ? 1 : 0);
    const bool ungear = m_p.params.get(IntKey::Ungear) != 0;
    if (ticked) {
        fraModeAlpha->setEnabled(ungear);
        for (QRadioButton *r : m_alphaSpeed)
            r->setEnabled(ungear);
        fraModeAlpha->setTitle(QString());
        fraModeDelta->setTitle(ui(5505));
        for (int i = 0; i < 3; ++i)
            if (m_deltaSpeed[std::size_t(i)]->isChecked() && !m_alphaSpeed[std::size_t(i)]->isChecked()) {
                // Checking the button runs speedChosen() for Alpha, which stores the mode, so
                // nothing has to be stored here.
                m_alphaSpeed[std::size_t(i)]->setChecked(true);
                break;
            }
    } else {
        fraModeAlpha->setEnabled(fraModeDelta->isEnabled());
        for (QRadioButton *r : m_alphaSpeed)
            r->setEnabled(m_deltaSpeed[0]->isEnabled());
        fraModeAlpha->setTitle(ui(5506));
        fraModeDelta->setTitle(ui(5504));
    }
}

// Flips the ungear state by the parameter and not by the tick, then sets the tick from the result,
// so the two agree whatever the box did by itself.
void HandController::padLockReleased()
{
    if (m_p.params.get(IntKey::Ungear) == 1) {
        EnableHandControllerControls(false, false);
        m_p.params.set(IntKey::Ungear, 0);
    } else {
        EnableHandControllerControls(true, false);
        m_p.params.set(IntKey::Ungear, 1);
        // After the controls are grey the user can no longer release a pad button or open a lock,
        // so moves under way have to be ended here.
        m_p.control.StopAllPadMoves(false);
    }
    const QSignalBlocker block(chkControlUnGear);
    chkControlUnGear->setChecked(m_p.params.get(IntKey::Ungear) == 1);
}

// ---------------------------------------------------------------- commands

bool HandController::confirm(int question, int title)
{
    // No is the default answer, and anything other than Yes counts as a refusal.
    return m_p.messages.sink().ask(core::MessageIcon::Warning, ui(title), ui(question), core::Yes | core::No,
                                   core::No) == core::Yes;
}

void HandController::calibrateOrSlew(int mode)
{
    if (mode == 2 ? !confirm(7331, 7332) : !confirm(7329, 7330))
        return;
    // The check works on a copy of the six texts and may correct them; the boxes on screen are
    // updated at the end.
    TargetTexts boxes;
    for (int i = 0; i < 6; ++i)
        boxes[std::size_t(i)] = m_target[std::size_t(i)]->text();
    // The function passed in is called with the texts to send. It converts them to J2000 for the
    // present instant and site, then syncs for mode 1 and slews otherwise.
    const TargetResult r = ValidateAndSendTarget(mode, boxes, m_lastAccepted, m_p.params,
                                                 [this](int m, const TargetTexts &t) {
                                                     const vur::ObserverSite site =
                                                         m_hooks.site ? m_hooks.site() : vur::ObserverSite{};
                                                     double ra = 0, dec = 0;
                                                     TargetToJ2000(t, m_p.params.get(IntKey::Thc_calibr_alpha_ra),
                                                                   m_p.params.get(IntKey::South_origin_az) != 0,
                                                                   utNow(), site, ra, dec);
                                                     if (m == 1)
                                                         m_p.control.SyncTelescopeTo(ra, dec);
                                                     else
                                                         m_p.control.SlewTelescopeTo(ra, dec);
                                                 });
    if (r.message)
        m_p.messages.MsgRes(r.message, 0);
    // A box is rewritten only when its text was corrected, so the cursor stays where it was in the
    // others.
    for (int i = 0; i < 6; ++i)
        if (m_target[std::size_t(i)]->text() != boxes[std::size_t(i)])
            m_target[std::size_t(i)]->setText(boxes[std::size_t(i)]);
}

void HandController::confirmSerial(int question, int title, int code)
{
    if (!confirm(question, title))
        return;
    if (m_hooks.serialCommand)
        m_hooks.serialCommand(code, {-1, -1, {}});
}

void HandController::focusGoto()
{
    // An empty box has a message of its own; text that is not a whole number and a number out of
    // range share another.
    const QString text = txtFocusSet->text();
    if (text.isEmpty()) {
        m_p.messages.MsgRes(5806, 0);
        return;
    }
    if (!core::IsSignedInteger(text)) {
        m_p.messages.MsgRes(5805, 0);
        return;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // Parsed in 64 bits so that an overflow can be seen: 3000000000 reads well as a qlonglong but
    // exceeds 2147483647 and is refused instead of being cut down to a wrong position.
    if (!ok || v < INT32_MIN || v > INT32_MAX) {
        m_p.messages.MsgRes(5805, 0);
        return;
    }
    // Stored before the command, which carries no position among its arguments.
    m_p.params.set(LngKey::Thc_focus_value, std::int32_t(v));
    m_p.control.TelescopeCommand(12, -1, 0);
}

void HandController::emergencyStop()
{
    // Read before the stop, because the stop may itself change FlipState and the flip message
    // would then be left on screen.
    const bool flipping = m_p.state.FlipState == 3;
    m_p.control.EmergencyStopTelescope(true);
    if (flipping) {
        m_p.state.FlipState = -1;
        if (m_hooks.hideFlipMessage)
            m_hooks.hideFlipMessage();
    }
}

// The program's wiring connects every command of the window: one left unconnected is a fault
// of the program, said as such (error icon), never as a feature to come.
void HandController::unwired(const QString &caption) const
{
    core::MsgUnwired(m_p.messages, core::PlainCaption(caption));
}

// The Gemini park toggle: a state query, then the park or unpark command and a query every
// one (unpark) or two (park) seconds until the state turns or the time runs out. Runs on
// timers so the window, the queue and the emergency stop stay live.
void HandController::parkToggle()
{
    const int type = m_p.params.get(IntKey::Telescope_type);
    if (type == 2) {
        if (m_hooks.indiCommand)
            m_hooks.indiCommand(901, {-1, 0, QString()});
        else
            unwired(cmdParkUnpark->text());
        return;
    }
    // A second click while a flow is running is ignored, so two flows cannot share the timer and
    // the reply.
    if (type != 1 || m_p.params.get(IntKey::Lx200_type) != 4 || m_flow != Flow::None)
        return;
    if (!m_hooks.serialCommand || !m_hooks.pulsarReply) {
        unwired(cmdParkUnpark->text());
        return;
    }
    // An old reply is cleared first, or the first step would take it for the answer to this query.
    if (m_hooks.clearPulsarReply)
        m_hooks.clearPulsarReply();
    m_hooks.serialCommand(2005, {2, 0, QStringLiteral("")});
    m_flow = Flow::Query;
    m_flowClock.start();
    // The query gets five seconds, looked at every 100 milliseconds.
    m_flowDeadline = 5000;
    m_flowTimer.start(100);
}

// One step of the park flow, run by the timer. Query waits for the state and, once the user
// agrees, sends the opposite command; Unpark and Park then ask again until the wanted state
// arrives or the time is up. A step either arms the timer for the next one or leaves m_flow at
// None.
void HandController::pulsarStep()
{
    const QString reply = m_hooks.pulsarReply ? m_hooks.pulsarReply() : QString();
    const qint64 elapsed = m_flowClock.elapsed();
    switch (m_flow) {
    case Flow::None: return;
    case Flow::Query:
        // An empty reply before the deadline means wait on. After it, the empty reply matches
        // neither state and ends in endFlow() below.
        if (reply.isEmpty() && elapsed < m_flowDeadline) {
            m_flowTimer.start(100);
            return;
        }
        if (reply == QLatin1String("1")) {
            // While the question is open m_flow stays at Query, so another click on the button
            // starts nothing, and the timer is not running.
            if (!confirm(8073, 8074)) {
                m_flow = Flow::None;
                return;
            }
            m_p.trace.ShowTelescopeMessage(ui(8589));
            m_hooks.serialCommand(2005, {0, 0, {}});
            m_flow = Flow::Unpark;
        } else if (reply == QLatin1String("0")) {
            if (!confirm(8072, 8074)) {
                m_flow = Flow::None;
                return;
            }
            m_p.trace.ShowTelescopeMessage(ui(8590));
            m_hooks.serialCommand(2005, {1, 0, {}});
            m_flow = Flow::Park;
        } else {
            endFlow(8586);
            return;
        }
        // Pushed once the command has gone out; each way out of the Unpark and Park steps takes it
        // off again.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restarted so that the time the user spent on the question does not count. Unparking gets
        // 30 seconds with a look each second, parking 60 seconds with a look every two.
        m_flowClock.restart();
        m_flowDeadline = m_flow == Flow::Unpark ? 30000 : 60000;
        m_flowTimer.start(m_flow == Flow::Unpark ? 1000 : 2000);
        return;
    case Flow::Unpark:
    case Flow::Park: {
        const bool park = m_flow == Flow::Park;
        // Done only on the state asked for; a reply that never came is a failure.
        const QString wanted = park ? QStringLiteral("1") : QStringLiteral("0");
        // A reply left over from the query cannot end the step too early, because it is the
        // opposite of the wanted one: "1" led to Unpark, which waits for "0". The state is tested
        // before the deadline, so a success seen at the last look still counts.
        if (reply == wanted) {
            QApplication::restoreOverrideCursor();
            m_p.trace.ShowTelescopeMessage(ui(park ? 8592 : 8591));
            m_flow = Flow::None;
            return;
        }
        if (elapsed >= m_flowDeadline) {
            QApplication::restoreOverrideCursor();
            endFlow(park ? 8588 : 8587);
            return;
        }
        m_hooks.serialCommand(2005, {2, 0, QStringLiteral("")});
        m_flowTimer.start(park ? 2000 : 1000);
        return;
    }
    }
}

// Ends the flow with a failure message. The callers that pushed a wait pointer take it off first,
// since a flow that fails during the query has none.
void HandController::endFlow(int failure)
{
    const QString reply = m_hooks.pulsarReply ? m_hooks.pulsarReply() : QString();
    m_flow = Flow::None;
    m_flowTimer.stop();
    // No state came at all: the controller does not answer ("Pas de réponse du contrôleur
    // Pulsar2"), which is not a state that could not be read.
    if (reply.isEmpty())
        m_p.messages.MsgRes(8659, -1);
    else
        m_p.messages.MsgResText(failure, QStringLiteral("Return value: '") + reply + QStringLiteral("'"), 0);
}

// Rebuilds the list from the full set of lines and makes the last one current. Rows therefore
// match the trace's line numbers, which the delete button depends on.
void HandController::messageListChanged(const QStringList &lines)
{
    lstMessages->clear();
    lstMessages->addItems(lines);
    if (!lines.isEmpty())
        lstMessages->setCurrentRow(int(lines.size()) - 1);
}

void HandController::setPadLabel(int index, const QString &text)
{
    if (index >= 0 && index < 4)
        m_padLabels[std::size_t(index)]->setText(text);
}

void HandController::setAlphaCaption(bool hourAngle)
{
    fraDisplayAlpha->setTitle(ui(hourAngle ? 5311 : 5312));
}

void HandController::setTimeLegend(bool ut)
{
    lblTorUT->setText(ui(ut ? 5461 : 5462));
}

// The length is set even when the window is hidden, and before the texts, which setText() would
// otherwise cut to the old limit.
void HandController::setCalibrationAlphaTexts(const std::array<QString, 3> &texts)
{
    m_target[0]->setMaxLength(m_p.params.get(IntKey::Thc_alpha_12) == 1 ? 3 : 2);
    if (!isVisible())
        return;
    for (int i = 0; i < 3; ++i)
        m_target[std::size_t(i)]->setText(texts[std::size_t(i)]);
}

// ---------------------------------------------------------------- window life

void HandController::closeWindow()
{
    // The place is stored while the window is still shown, under the two keys that startUp()
    // restores it from.
    core::StoreWindowPlace(*this, m_p.params, core::SngKey::Thc_left, core::SngKey::Thc_top, m_hooks.twipsPerPixel);
    hide();
    if (m_hooks.mainWindowVisibility)
        m_hooks.mainWindowVisibility(-1);
}

// Like closeWindow(), but it saves the positions as well and leaves the main window as it is.
void HandController::unload()
{
    core::StoreWindowPlace(*this, m_p.params, core::SngKey::Thc_left, core::SngKey::Thc_top, m_hooks.twipsPerPixel);
    saveHandControllerPositions();
    hide();
}

void HandController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tooltips();
    // The layout is done again on each showing, so captions or a form factor changed meanwhile are
    // taken in. A minimised or maximised window keeps its geometry.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        ApplyFormFactor(m_p.params.get(IntKey::Thc_form_factor));
    const int type = m_p.params.get(IntKey::Telescope_type);
    if (type == 1 || type == 2)
        cmdFocusZeroOrStop->setText(ui(type == 1 ? 5811 : 5812));
    const bool mainVisible = !m_hooks.mainWindowVisible || m_hooks.mainWindowVisible();
    colourShape(shpWindowAlone, mainVisible ? QColor(128, 255, 128) : QColor(255, 128, 128));
}

void HandController::changeEvent(QEvent *event)
{
    // The event comes on losing the focus too; only gaining it calls for reading the option again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        tooltips();
    QWidget::changeEvent(event);
}

void HandController::closeEvent(QCloseEvent *event)
{
    // The close box hides; the window lives until the program ends.
    event->ignore();
    closeWindow();
}

// Keys arrive here when the child with the focus has not used them, so an "s" typed into an
// editable box does not stop the mount. The S key calls emergencyStop() directly and not through
// its button, so it also works while the button is grey.
void HandController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    if (event->key() == Qt::Key_S) {
        emergencyStop();
        return;
    }
    if (event->key() == Qt::Key_F2 && (event->modifiers() & Qt::ShiftModifier)) {
        cmdOptions->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HandController::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::FocusIn) {
        // Put off until the event loop runs again, because the mouse click that gave the focus is
        // handled after this event and would clear the selection. With the box as context, the
        // call is dropped if the box is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (edit == txtFocusSet && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusGoto();
            txtFocusSet->selectAll();
            // The key has done its work and goes no further, neither to the box nor to
            // keyPressEvent().
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::telescope
