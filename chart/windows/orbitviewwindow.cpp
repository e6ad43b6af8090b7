/*
 * Shows the orbit view in a tool window and turns input from its controls, the keyboard and the
 * mouse into changed settings and a new picture. A new date or a new asteroid or comet goes
 * through compute(), which renews m_positions, and then draw(); zoom, direction and display flags
 * need draw() alone. draw() paints into m_picture, which the area widget copies to the screen
 * while reporting the mouse in area units. When the window is shown or activated, activate() reads
 * the settings back into the controls, with m_drawingEnabled off so that their signals do not each
 * compute and draw.
 */
#include "chart/windows/orbitviewwindow.h"

#include <algorithm>

#include "core/anglehelpers.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;

// picEcli: shows the window's picture and hands the mouse to the window in area units.
class OrbitViewArea : public QWidget {
public:
    explicit OrbitViewArea(OrbitViewWindow &window) : QWidget(&window), m_window(window) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_window.m_picture);
    }
    void mousePressEvent(QMouseEvent *e) override { m_window.areaPressed(toArea(e->position())); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // The buttons must be exactly the left one: with a second button held down the move is not
        // passed on and the view keeps its direction.
        if (e->buttons() == Qt::LeftButton)
            m_window.areaDragged(toArea(e->position()), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent *e) override { m_window.areaReleased(toArea(e->position())); }
    void wheelEvent(QWheelEvent *e) override
    {
        if (!m_window.wheelHooked()) {
            e->ignore();
            return;
        }
        const int keys = int(e->buttons()) | int(e->modifiers());
        // Windows' wheel sign: positive away from the user.
        m_window.MouseWheelEcliptic(keys, e->angleDelta().y(), int(e->position().x()), int(e->position().y()));
        e->accept();
    }

private:
    // Maps pixels to the drawing's frame, which runs from -s to s both ways with y upwards. With a
    // scale of 2 and an area 400 pixels square, the pixel (100, 100) becomes x = -2 + 100 * 4 /
    // 400 = -1 and y = 2 - 1 = 1. The lower limit of 1 keeps a collapsed area from dividing by
    // zero.
    QPointF toArea(QPointF px) const
    {
        const double s = m_window.scale();
        return {-s + px.x() * 2.0 * s / std::max(1, width()), s - px.y() * 2.0 * s / std::max(1, height())};
    }
    OrbitViewWindow &m_window;
};

namespace {
// The animation arrows: a triangle pointing right (forward) or left, black idle, red running.
QIcon arrowIcon(bool forward, bool running)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(running ? QColor(255, 0, 0) : QColor(0, 0, 0));
    QPainterPath path;
    const double tip = forward ? 13 : 3, base = forward ? 3 : 13;
    path.moveTo(base, 2);
    path.lineTo(tip, 8);
    path.lineTo(base, 14);
    path.closeSubpath();
    p.drawPath(path);
    return QIcon(pm);
}

// A preset direction: the ecliptic as an ellipse seen under the preset's tilt and turn.
QIcon presetIcon(int k)
{
    EclipticVector angles;
    OrbitViewPresetAngles(k, angles);
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF ring;
    // The 33 points include the start again at i = 32, a full turn, which closes the polyline. The
    // rotated z is dropped, and y is subtracted because pixmap rows count downwards. A radius of 8
    // about (10, 10) leaves 2 pixels at each edge for the pen.
    for (int i = 0; i <= 32; ++i) {
        const double t = i * 6.283185307179586 / 32;
        const QPointF q = RotateEclipticVector({std::cos(t), std::sin(t), 0.0}, angles);
        ring << QPointF(10 + 8 * q.x(), 10 - 8 * q.y());
    }
    p.setPen(QPen(QColor(0, 0, 255), 1.5));
    p.drawPolyline(ring);
    p.setBrush(QColor(255, 200, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
    return QIcon(pm);
}
} // namespace

// The order of the steps counts: the arrow pictures must exist before build() puts them on the
// buttons, and the controls before their size hint can set the window's size. A twipsPerPixel of 0
// or less is replaced by 15, because stored lengths are divided by it.
OrbitViewWindow::OrbitViewWindow(core::ParamStore &params, core::Messages &messages,
                                 const core::OrbitalElementTable &elements, Hooks hooks, float twipsPerPixel,
                                 QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_messages(messages), m_elements(elements),
      m_hooks(std::move(hooks)), m_twipsPerPixel(twipsPerPixel > 0 ? twipsPerPixel : 15.0f)
{
    setObjectName(QStringLiteral("fmEcliptic"));
    const core::UiTexts &t = messages.texts();
    setWindowTitle(t(6067));
    m_texts.names = MakeOrbitViewNames(t(6068), t(6069));
    for (int n = 6070; n <= 6077; ++n)
        m_texts.axisTexts << t(n);
    m_arrows = {arrowIcon(true, false), arrowIcon(true, true), arrowIcon(false, false), arrowIcon(false, true)};
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The negated comparison also ends the tick for a date that is not a number, besides one
        // of 0 or less.
        if (!(m_params.get(DblKey::Ecliptic_date_jd) > 0.0))
            return;
        StepOrbitViewDate(m_params, m_animation == 1);
        compute();
        draw();
    });
    build();

    // A stored scale of 0 or less leaves no drawing frame: it is held within 0.1..100.
    m_params.set(SngKey::Ecliptic_scale, float(UsableOrbitViewScale(m_params.get(SngKey::Ecliptic_scale))));
    const auto px = [this](float twips) { return int(twips / m_twipsPerPixel); };
    core::RestoreWindowPlace(*this, m_params, SngKey::Ecliptic_left, SngKey::Ecliptic_top, m_twipsPerPixel);
    // Wide enough for the square drawing to fill the window's height beside the controls.
    const QSize controls = m_controls->sizeHint();
    // The stored height counts only if it is large enough. With controls of 170 by 600 pixels and
    // a stored height of 300, the largest of 300, 510 and 600 gives 600, and the width is then at
    // least 170 + 600 + 5 = 775.
    const int height = std::max({px(m_params.get(SngKey::Ecliptic_height)), 3 * controls.width(), controls.height()});
    resize(std::max(px(m_params.get(SngKey::Ecliptic_width)), controls.width() + height + 5), height);
    m_layoutReady = true;
    placeArea();
}

OrbitViewWindow::~OrbitViewWindow() = default;

QWidget *OrbitViewWindow::drawingArea() const { return m_area; }

// Creates the controls and connects them to the methods that store the settings. The stored values
// are not filled in here: activate() does that at the first show. As m_drawingEnabled is still
// false, a signal raised on the way cannot draw.
void OrbitViewWindow::build()
{
    const core::UiTexts &t = m_messages.texts();
    m_controls = new QWidget(this);
    auto *col = new QVBoxLayout(m_controls);
    col->setContentsMargins(6, 6, 6, 6);
    const auto check = [&](const QString &caption, IntKey key) {
        auto *box = new QCheckBox(caption, m_controls);
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setDisplayFlag(key, on); });
        col->addWidget(box);
        return box;
    };
    m_chkAxis = check(QStringLiteral("Axes"), IntKey::Ecliptic_axes);
    m_chkLabels = check(t(6078), IntKey::Ecliptic_labels);
    m_chkLabelsAbrev = check(t(6080), IntKey::Ecliptic_labels_abrev);
    m_chkNames = check(t(6079), IntKey::Ecliptic_names);
    m_chkOrbits = check(t(6081), IntKey::Ecliptic_orbits);
    m_chkColors = check(t(6082), IntKey::Ecliptic_colors);
    m_chkElongation = check(QStringLiteral("Elongation"), IntKey::Ecliptic_display_elongation);
    // Index 0 is the asteroid row and 1 the comet row, here and in m_lists, fillList() and
    // selectListEntry().
    for (int i = 0; i < 2; ++i) {
        m_chkEcliAC[i] = new QCheckBox(t(i == 0 ? 6089 : 6090), m_controls);
        m_cmbEcliAC[i] = new QComboBox(m_controls);
        m_cmbEcliAC[i]->setEnabled(false);
        m_cmbEcliAC[i]->setMinimumContentsLength(12);
        // The width follows the 12 characters asked for, not the longest name, so a filled list
        // cannot widen the controls and with them the window's least size; selectListEntry() puts
        // the full name in the tip.
        m_cmbEcliAC[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(m_chkEcliAC[i], &QCheckBox::toggled, this, [this, i](bool on) { fillList(i, on); });
        connect(m_cmbEcliAC[i], &QComboBox::currentIndexChanged, this, [this, i](int e) { selectListEntry(i, e); });
        col->addWidget(m_chkEcliAC[i]);
        col->addWidget(m_cmbEcliAC[i]);
    }

    auto *dateRow = new QHBoxLayout;
    const auto button = [&](const QString &caption, QBoxLayout *row, auto slot) {
        auto *b = new QPushButton(caption, m_controls);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // A one-character or picture button as narrow as its face: the style's 80-pixel
        // buttons would widen the controls, and the window, whose least size is three times
        // their width, beyond a 800-pixel screen.
        if (caption.size() <= 1)
            b->setFixedWidth(std::max(28, b->fontMetrics().horizontalAdvance(caption) + 16));
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("<"), dateRow, [this] { stepDate(false); })->setObjectName(QStringLiteral("cmdEcliPrev"));
    button(QStringLiteral("!"), dateRow, [this] { setDate(-1.0); })->setObjectName(QStringLiteral("cmdEcliCurDate"));
    button(QStringLiteral(">"), dateRow, [this] { stepDate(true); })->setObjectName(QStringLiteral("cmdEcliNext"));
    QPushButton *calendar = button(QString(), dateRow, [this] {
        // A cancelled dialog returns nothing and leaves the date as it was. The hook is called
        // without a test because the button is hidden when there is none; calling an empty
        // std::function throws.
        if (const std::optional<double> jd = m_hooks.chooseDate(m_params.get(DblKey::Ecliptic_date_jd)))
            setDate(*jd);
    });
    calendar->setObjectName(QStringLiteral("imgEcliCalendar"));
    calendar->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    calendar->setVisible(bool(m_hooks.chooseDate));
    col->addLayout(dateRow);
    m_lblEclipticDate = new QLabel(m_controls);
    m_lblEclipticDate->setObjectName(QStringLiteral("lblEclipticDate"));
    m_lblEclipticDate->setAlignment(Qt::AlignCenter);
    col->addWidget(m_lblEclipticDate);
    m_cmbEcliIncr = new QComboBox(m_controls);
    m_cmbEcliIncr->setObjectName(QStringLiteral("cmbEcliIncr"));
    // The entries are added before the signal is connected: Qt selects entry 0 along with the
    // first one, and a connected handler would overwrite the stored step with 0 before activate()
    // reads it.
    for (int n = 6084; n <= 6087; ++n)
        m_cmbEcliIncr->addItem(t(n));
    connect(m_cmbEcliIncr, &QComboBox::currentIndexChanged, this,
            [this](int e) { m_params.set(IntKey::Ecliptic_incr, std::int16_t(e)); });
    col->addWidget(m_cmbEcliIncr);

    auto *animRow = new QHBoxLayout;
    // The numbers passed are the buttons' (0 forward, 1 backward, 2 stop) and differ from the
    // states in m_animation (0 idle, 1 forward, 2 backward); NextOrbitViewAnimation() turns one
    // into the other.
    m_cmdAnimBackward = button(QString(), animRow, [this] { pressAnimation(1); });
    m_cmdAnimBackward->setObjectName(QStringLiteral("cmdEcliAnimBackward"));
    QPushButton *stop = button(QString(), animRow, [this] { pressAnimation(2); });
    stop->setObjectName(QStringLiteral("cmdEcliAnimStop"));
    stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_cmdAnimForward = button(QString(), animRow, [this] { pressAnimation(0); });
    m_cmdAnimForward->setObjectName(QStringLiteral("cmdEcliAnimForward"));
    m_cmdAnimBackward->setIcon(m_arrows[2]);
    m_cmdAnimForward->setIcon(m_arrows[0]);
    col->addLayout(animRow);
    auto *speed = new QGroupBox(t(6088), m_controls);
    auto *speedRow = new QHBoxLayout(speed);
    m_optEcliSpeed = new QButtonGroup(this);
    for (int k = 0; k < 6; ++k) {
        auto *o = new QRadioButton(speed);
        o->setFocusPolicy(Qt::NoFocus);
        m_optEcliSpeed->addButton(o, k);
        speedRow->addWidget(o);
    }
    // A change of option raises this for the one going off and for the one coming on; only the
    // latter carries the new speed.
    connect(m_optEcliSpeed, &QButtonGroup::idToggled, this, [this](int k, bool on) {
        if (on)
            setSpeed(k);
    });
    col->addWidget(speed);

    auto *zoomRow = new QHBoxLayout;
    button(QStringLiteral("+"), zoomRow, [this] { zoom(true); })->setObjectName(QStringLiteral("cmdEclipticZoomPlus"));
    button(QStringLiteral("-"), zoomRow, [this] { zoom(false); })->setObjectName(QStringLiteral("cmdEclipticZoomMinus"));
    col->addLayout(zoomRow);
    auto *presetRow = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        QPushButton *b = button(QString(), presetRow, [this, k] { preset(k); });
        b->setObjectName(QStringLiteral("cmdPredefPos%1").arg(k));
        b->setIcon(presetIcon(k));
    }
    col->addLayout(presetRow);
    col->addStretch();
    auto *closeRow = new QHBoxLayout;
    button(t(6083), closeRow, [this] { closeView(); })->setObjectName(QStringLiteral("cmdEclipticClose"));
    col->addLayout(closeRow);

    // Created before the loop below so that the filter covers it too. The loop reaches children at
    // every depth, but only those that exist now; a control added later needs its own filter.
    // Without one, a focused drop-down would use F4 to open its list.
    m_area = new OrbitViewArea(*this);
    m_area->setObjectName(QStringLiteral("picEcli"));
    // The window sees Escape, F3 and F4 before the control that has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

double OrbitViewWindow::scale() const { return UsableOrbitViewScale(m_params.get(SngKey::Ecliptic_scale)); }

bool OrbitViewWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        activate();
    return handled;
}

// Brings the controls into line with the settings. Setting a control may raise a signal whose
// handler stores and draws; with drawing off the handlers still store, but positions are computed
// and the picture drawn at most once, at the end.
void OrbitViewWindow::activate()
{
    m_drawingEnabled = false;
    const auto on = [this](IntKey k) { return m_params.get(k) == 1; };
    m_chkLabels->setChecked(on(IntKey::Ecliptic_labels));
    m_chkLabelsAbrev->setChecked(on(IntKey::Ecliptic_labels_abrev));
    m_chkNames->setChecked(on(IntKey::Ecliptic_names));
    m_chkAxis->setChecked(on(IntKey::Ecliptic_axes));
    m_chkOrbits->setChecked(on(IntKey::Ecliptic_orbits));
    m_chkColors->setChecked(on(IntKey::Ecliptic_colors));
    const int incr = m_params.get(IntKey::Ecliptic_incr);
    m_cmbEcliIncr->setCurrentIndex(incr >= 0 && incr <= 3 ? incr : 0);
    // Written back by hand because the signal comes only when the index changes: a stored 7 with
    // the box already at 0 would otherwise stay 7.
    m_params.set(IntKey::Ecliptic_incr, std::int16_t(m_cmbEcliIncr->currentIndex()));
    const int speed = m_params.get(IntKey::Ecliptic_speed);
    const int k = speed >= 0 && speed <= 5 ? speed : 2;
    m_optEcliSpeed->button(k)->setChecked(true);
    setSpeed(k); // the timer interval also when the option was already selected
    m_chkEcliAC[0]->setChecked(on(IntKey::Ecliptic_asteroid_display));
    m_chkEcliAC[1]->setChecked(on(IntKey::Ecliptic_comet_display));
    m_chkElongation->setChecked(on(IntKey::Ecliptic_display_elongation));
    // While the timer runs, computing is left to its ticks and the last positions are drawn again.
    if (!m_timer.isActive())
        compute();
    m_drawingEnabled = true;
    draw();
}

// Renews m_positions from the settings, the two lists and the hook's instant, or a default instant
// without the hook. It does not draw, so callers follow it with draw().
void OrbitViewWindow::compute()
{
    const vur::ChartInstant instant = m_hooks.chartInstant ? m_hooks.chartInstant() : vur::ChartInstant();
    ComputeOrbitViewPositions(m_params, instant, m_elements, m_lists[0], m_lists[1], m_positions);
    ++m_computations;
    const vur::DateRecord &d = m_positions.date;
    m_lblEclipticDate->setText(core::FormatDate(d.Day, d.Month, d.Year, m_params.get(IntKey::Date_format)));
}

void OrbitViewWindow::draw()
{
    if (!m_drawingEnabled)
        return;
    const QSize size = m_area->size();
    // A new image is made only when the area changed size; paintEvent() copies it unscaled and
    // relies on both being equal.
    if (m_picture.size() != size)
        m_picture = QImage(size, QImage::Format_RGB32);
    // An index outside the list gives an empty name, as with a stored -1 or with index 3 after the
    // list was emptied.
    const auto entry = [this](int i, IntKey key) {
        const int n = m_params.get(key);
        return n >= 0 && n < m_lists[i].texts.size() ? m_lists[i].texts[n] : QString();
    };
    m_texts.asteroidName = entry(0, IntKey::Ecliptic_asteroid_index);
    m_texts.cometName = entry(1, IntKey::Ecliptic_comet_index);
    DrawOrbitView(m_picture, m_positions, m_params, m_texts);
    m_area->update();
}

void OrbitViewWindow::setDisplayFlag(IntKey key, bool on)
{
    m_params.set(key, on ? 1 : 0);
    draw();
}

void OrbitViewWindow::fillList(int i, bool checked)
{
    const IntKey display = i == 0 ? IntKey::Ecliptic_asteroid_display : IntKey::Ecliptic_comet_display;
    const IntKey index = i == 0 ? IntKey::Ecliptic_asteroid_index : IntKey::Ecliptic_comet_index;
    m_params.set(display, checked ? 1 : 0);
    QComboBox *list = m_cmbEcliAC[i];
    {
        // Clearing and filling move the current index to -1 and then 0. Unblocked,
        // selectListEntry() would store these over the user's choice before it is read below.
        const QSignalBlocker quiet(list);
        list->clear();
        list->setEnabled(checked);
        m_lists[i] = checked ? FillOrbitViewList(m_elements, i == 0, m_params.get(IntKey::Ac_display_num))
                             : OrbitViewList();
        list->addItems(m_lists[i].texts);
    }
    if (m_lists[i].overflow)
        m_messages.MsgRes(i == 0 ? 6091 : 6092, 0);
    if (checked) {
        // A stored entry is kept if the list has it. With 10 entries a stored 12 becomes 0 and a
        // stored 4 stays 4; an empty list gives -1, no selection.
        const int stored = m_params.get(index);
        int entry = stored;
        if (m_lists[i].texts.isEmpty())
            entry = -1;
        else if (stored < 0 || stored >= m_lists[i].texts.size())
            entry = 0;
        m_params.set(index, std::int16_t(entry));
        {
            // Blocked because selectListEntry() follows by hand. The signal alone would not do for
            // entry 0: filling has already made it current, so no change would be reported.
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(entry);
        }
        selectListEntry(i, entry);
        return;
    }
    // The stored index is left alone, so ticking the box again returns to the same entry if the
    // list still has it.
    if (m_drawingEnabled)
        compute();
    draw();
}

void OrbitViewWindow::selectListEntry(int i, int entry)
{
    QComboBox *list = m_cmbEcliAC[i];
    const IntKey index = i == 0 ? IntKey::Ecliptic_asteroid_index : IntKey::Ecliptic_comet_index;
    m_params.set(index, std::int16_t(entry < 0 ? -1 : entry));
    list->setToolTip(entry < 0 ? QString() : list->itemText(entry));
    if (m_drawingEnabled)
        compute();
    draw();
}

void OrbitViewWindow::stepDate(bool forward)
{
    StepOrbitViewDate(m_params, forward);
    compute();
    draw();
}

void OrbitViewWindow::setDate(double julianDay)
{
    m_params.set(DblKey::Ecliptic_date_jd, julianDay);
    compute();
    draw();
}

// The icons follow the new state, not the button pressed: at state 2 the forward button shows
// picture 0 (idle) and the backward button picture 3 (running).
void OrbitViewWindow::pressAnimation(int button)
{
    m_animation = NextOrbitViewAnimation(m_animation, button);
    m_cmdAnimForward->setIcon(m_arrows[m_animation == 1 ? 1 : 0]);
    m_cmdAnimBackward->setIcon(m_arrows[m_animation == 2 ? 3 : 2]);
    if (m_animation == 0)
        m_timer.stop();
    else
        m_timer.start();
}

void OrbitViewWindow::setSpeed(int k)
{
    m_params.set(IntKey::Ecliptic_speed, std::int16_t(k));
    m_timer.setInterval(OrbitViewTimerInterval(k));
}

void OrbitViewWindow::zoom(bool zoomIn)
{
    m_params.set(SngKey::Ecliptic_scale, float(ZoomedOrbitViewScale(scale(), zoomIn)));
    draw();
}

void OrbitViewWindow::MouseWheelEcliptic(int keys, int delta, int, int)
{
    // A sideways wheel has no vertical delta and ends here; without this test it would zoom out,
    // since 0 is not below 0.
    if (keys != 0 || delta == 0)
        return;
    zoom(delta < 0);
}

void OrbitViewWindow::preset(int k)
{
    EclipticVector a;
    if (!OrbitViewPresetAngles(k, a))
        return;
    m_params.set(DblKey::Ecliptic_angle_x, a.x);
    m_params.set(DblKey::Ecliptic_angle_y, a.y);
    m_params.set(DblKey::Ecliptic_angle_z, a.z);
    draw();
}

// Notes where a drag starts and the angles at that moment. Each later move is reckoned from these
// two rather than from the move before, so rounding does not build up from move to move.
void OrbitViewWindow::areaPressed(QPointF at)
{
    m_pressAt = at;
    m_anglesAtPress = {m_params.get(DblKey::Ecliptic_angle_x), m_params.get(DblKey::Ecliptic_angle_y),
                       m_params.get(DblKey::Ecliptic_angle_z)};
}

void OrbitViewWindow::areaDragged(QPointF at, Qt::KeyboardModifiers modifiers)
{
    const bool modifier = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const EclipticVector a =
        DraggedOrbitViewAngles(m_anglesAtPress, m_pressAt.x(), m_pressAt.y(), at.x(), at.y(), scale(), modifier);
    m_params.set(DblKey::Ecliptic_angle_x, a.x);
    m_params.set(DblKey::Ecliptic_angle_y, a.y);
    m_params.set(DblKey::Ecliptic_angle_z, a.z);
    draw();
}

// A release where the press was counts as a click and picks a target; at another point it is taken
// as the end of a drag. The reach is turned into area units so that it stays 5 pixels at each
// zoom: at scale 2 and a width of 400 it is 10 * 2 / 400 = 0.05.
void OrbitViewWindow::areaReleased(QPointF at)
{
    if (at != m_pressAt)
        return;
    // Five pixels of the area, in its units.
    const double c = 10.0 * scale() / std::max(1, m_area->width());
    const EclipticVector angles{m_params.get(DblKey::Ecliptic_angle_x), m_params.get(DblKey::Ecliptic_angle_y),
                                m_params.get(DblKey::Ecliptic_angle_z)};
    const int target = PickOrbitViewTarget(m_positions, angles, at.x(), at.y(), c);
    if (target == 0 || target == m_params.get(IntKey::Ecliptic_elongation))
        return;
    m_params.set(IntKey::Ecliptic_elongation, std::int16_t(target));
    draw();
}

bool OrbitViewWindow::windowKey(int key)
{
    switch (key) {
    case Qt::Key_Escape: closeView(); return true;
    case Qt::Key_F3: zoom(true); return true;
    case Qt::Key_F4: zoom(false); return true;
    default: return false;
    }
}

// Sees the keys before the child they are meant for; returning true keeps them from it.
bool OrbitViewWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent *>(e)->key()))
        return true;
    return QWidget::eventFilter(watched, e);
}

void OrbitViewWindow::keyPressEvent(QKeyEvent *e)
{
    if (!windowKey(e->key()))
        QWidget::keyPressEvent(e);
}

void OrbitViewWindow::placeArea()
{
    // Controls on the left; the square area fills the rest of the height (or of the width
    // when that is smaller).
    const int left = m_controls->sizeHint().width();
    m_controls->setGeometry(0, 0, left, height());
    setMinimumSize(3 * left, std::max(3 * left, m_controls->sizeHint().height()));
    // The square leaves 5 pixels above and below it, or 5 on the right. With controls 170 wide, a
    // window of 900 by 600 has 730 > 600, so the side is 590; at 700 by 600 the remaining 530 is
    // smaller and the side is 525.
    const int side = width() - left > height() ? height() - 10 : width() - left - 5;
    m_area->setGeometry(left, 5, std::max(1, side), std::max(1, side));
}

void OrbitViewWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!m_layoutReady)
        return;
    placeArea();
    draw();
}

void OrbitViewWindow::storeGeometry()
{
    // A minimised, maximised or full-screen window does not have its normal size; the values
    // stored before are kept for the next opening.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    core::StoreWindowPlace(*this, m_params, SngKey::Ecliptic_left, SngKey::Ecliptic_top, m_twipsPerPixel);
    m_params.set(SngKey::Ecliptic_width, width() * m_twipsPerPixel);
    m_params.set(SngKey::Ecliptic_height, height() * m_twipsPerPixel);
}

// hide() sends no close event, so the steps of closeEvent() are repeated here. The object stays
// alive with its lists, and the next show goes through activate().
void OrbitViewWindow::closeView()
{
    storeGeometry();
    m_timer.stop();
    hide();
}

void OrbitViewWindow::closeEvent(QCloseEvent *e)
{
    storeGeometry();
    m_timer.stop();
    QWidget::closeEvent(e);
}

} // namespace qor::chart
