/*
 * Shows details of a chart object in a tabbed tool window and runs a countdown to a target time;
 * it also holds the function-key dispatch and the drawing of the side panel. Callers pass in a
 * finished ObjectInfo: showInfo() writes the whole of it and ends in showHorizontal(), which can
 * also refresh just the horizontal values. Actions leave through the hooks, and most of those may
 * be unset. A one-second timer, started by painting and stopped once the window is hidden, drives
 * the tick hook and the countdown. Widgets are found by object name, so the names given in the
 * constructor tie the methods together.
 */
#include "info/windows/infowindow.h"

#include "core/fonts.h"
#include "core/windowplacement.h"

#include "info/countdown.h"
#include "vur/vur.h"

#include <QCloseEvent>
#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace qor::info {

using core::IntKey;
using core::SngKey;

namespace {

constexpr double kTwipsPerPixel = 15.0;

QString name(const char *n)
{
    return QString::fromLatin1(n);
}

// Setting a line edit's text drops the selection and moves the caret even when the text is the
// same. Skipping equal text lets the user keep a selection while values are refreshed. A null box
// is ignored.
void setTextIfChanged(QLineEdit *box, const QString &text)
{
    if (box && box->text() != text)
        box->setText(text);
}

} // namespace

// Returns null if no line edit has the name. Many callers use the result at once, so renaming a
// box in the constructor means changing the names used elsewhere too.
QLineEdit *InfoWindow::box(const char *n)
{
    return findChild<QLineEdit *>(name(n));
}

InfoWindow::InfoWindow(core::ParamStore &settings, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_settings(settings), m_texts(texts)
{
    setObjectName(QStringLiteral("fmInfo"));
    // The window can appear without taking the keyboard focus from the window the user is working
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowTitle(texts.text(135));
    auto *outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTabInfo"));
    outer->addWidget(m_tabs);

    // Boxes start read-only, and the event filter gives them select-on-focus. The three target
    // time boxes are made editable again further down.
    auto makeBox = [&](QWidget *owner, const char *n) {
        auto *b = new QLineEdit(owner);
        b->setObjectName(name(n));
        b->setReadOnly(true);
        b->installEventFilter(this);
        return b;
    };
    // Labels get the filter as well, because a mouse press on one of the detail labels copies its
    // value.
    auto makeLabel = [&](QWidget *owner, const char *n, const QString &caption) {
        auto *l = new QLabel(caption, owner);
        l->setObjectName(name(n));
        l->installEventFilter(this);
        return l;
    };

    // Tab 0: object details.
    auto *details = new QWidget;
    // Tab positions matter: they are stored in Info_tab, and onTimer() takes index 2 as the
    // countdown page. The page joins the tab widget before it is filled, so lookups by name from
    // this window can reach its children.
    m_tabs->addTab(details, texts.text(5377));
    auto *g = new QGridLayout(details);
    struct Row {
        const char *label, *box;
        int text;
    } rows[] = {{"lblInfoObject", "txtInfoObject", 136}, {"lblInfoName", "txtInfoName", 137},
                {"lblInfoRA", "txtInfoRA", 138},         {"lblInfoDE", "txtInfoDE", 139},
                {"lblInfoMag", "txtInfoMag", 140},       {"lblInfoSpectralType", "txtInfoSpectralType", 141}};
    int r = 0;
    for (const Row &row : rows) {
        QLabel *l = makeLabel(details, row.label, texts.text(row.text));
        g->addWidget(l, r, 0);
        g->addWidget(makeBox(details, row.box), r, 1, 1, 3);
        ++r;
    }
    // These labels are kept as members because showInfo() and clearInfo() change their captions,
    // enabled state or visibility.
    m_lblName = findChild<QLabel *>(QStringLiteral("lblInfoName"));
    m_lblRA = findChild<QLabel *>(QStringLiteral("lblInfoRA"));
    m_lblDE = findChild<QLabel *>(QStringLiteral("lblInfoDE"));
    m_lblMag = findChild<QLabel *>(QStringLiteral("lblInfoMag"));
    m_lblSpectral = findChild<QLabel *>(QStringLiteral("lblInfoSpectralType"));
    g->addWidget(makeLabel(details, "lblInfoMisc", texts.text(142)), r, 0);
    m_misc = new QPlainTextEdit(details);
    m_misc->setObjectName(QStringLiteral("txtInfoMisc"));
    m_misc->setReadOnly(true);
    QFont fixedFont = core::ProgramFont(QStringLiteral("Courier New"), core::FontKind::Mono);
    fixedFont.setPointSize(7);
    m_misc->setFont(fixedFont);
    // The six rows above use 0 to 5, so the free text sits in row 6, the horizontal values in 7 to
    // 9 and the clear button in 10.
    g->addWidget(m_misc, r++, 1, 1, 3);
    struct HRow {
        const char *label, *box;
        int text;
        const char *toggle;
    } hrows[] = {{"lblInfoAz", "txtInfoAz", 719, "cmdToggleAz"},
                 {"lblInfoAlt", "txtInfoAlt", 720, "cmdToggleAlt"},
                 {"lblInfoH", "txtInfoH", 5460, nullptr}};
    for (const HRow &h : hrows) {
        // Text 720 of the table reads "Max :" for other windows; this label is the altitude.
        const QString caption = h.text == 720 ? QStringLiteral("Alt") : texts.text(h.text);
        g->addWidget(makeLabel(details, h.label, caption), r, 0);
        g->addWidget(makeBox(details, h.box), r, 1, 1, 2);
        // The hour angle row has no toggle name and so gets no button.
        if (h.toggle) {
            auto *t = new QPushButton(QStringLiteral("."), details);
            t->setObjectName(name(h.toggle));
            // Disabled until showHorizontal() gets an info that enables the toggles.
            t->setEnabled(false);
            t->setMaximumWidth(24);
            g->addWidget(t, r, 3);
        }
        ++r;
    }
    m_toggleAz = findChild<QPushButton *>(QStringLiteral("cmdToggleAz"));
    m_toggleAlt = findChild<QPushButton *>(QStringLiteral("cmdToggleAlt"));
    m_clearTarget = new QPushButton(QStringLiteral("X"), details);
    m_clearTarget->setObjectName(QStringLiteral("cmdInfoClearIdentificationTarget"));
    g->addWidget(m_clearTarget, r, 3);

    // Tab 1: large view.
    auto *large = new QWidget;
    m_tabs->addTab(large, texts.text(7964));
    auto *lg = new QGridLayout(large);
    QFont big = core::ProgramFont(QStringLiteral("Arial"));
    big.setPointSize(26);
    const char *largeBoxes[] = {"txtLargeViewRA", "txtLargeViewDE", "txtLargeViewAz", "txtLargeViewH", "txtLargeViewAlt"};
    const char *largeLabels[] = {"RA", "DE", "Az", "H", "Alt"};
    for (int i = 0; i < 5; ++i) {
        lg->addWidget(new QLabel(QString::fromLatin1(largeLabels[i]), large), i, 0);
        QLineEdit *b = makeBox(large, largeBoxes[i]);
        b->setFont(big);
        lg->addWidget(b, i, 1);
    }

    // Tab 2: telescope circles and countdown.
    auto *circles = new QWidget;
    m_tabs->addTab(circles, texts.text(5378));
    auto *cg = new QGridLayout(circles);
    QFont mid;
    mid.setPointSize(16);
    cg->addWidget(makeLabel(circles, "lblInfoRALarge", texts.text(5374)), 0, 0);
    cg->addWidget(makeBox(circles, "txtInfoRALarge"), 0, 1, 1, 4);
    cg->addWidget(makeLabel(circles, "lblInfoDELarge", texts.text(5375)), 1, 0);
    cg->addWidget(makeBox(circles, "txtInfoDELarge"), 1, 1, 1, 4);
    box("txtInfoRALarge")->setFont(mid);
    box("txtInfoDELarge")->setFont(mid);
    cg->addWidget(makeLabel(circles, "lblInfoTTLarge", texts.text(5376)), 2, 0);
    const char *target[] = {"txtHours", "txtMinutes", "txtSeconds"};
    // The target hours, minutes and seconds are the boxes the user types in, two characters at
    // most. onGo() passes their text on as it is.
    for (int i = 0; i < 3; ++i) {
        QLineEdit *b = makeBox(circles, target[i]);
        b->setReadOnly(false);
        b->setMaxLength(2);
        cg->addWidget(b, 2, 1 + i);
    }
    m_interval = new QComboBox(circles);
    m_interval->setObjectName(QStringLiteral("cmbInterval"));
    // The entries are written in the user's number format. onIn() reads them back with the same
    // default locale, so the two have to stay alike.
    for (double m : kCountdownIntervals)
        m_interval->addItem(QLocale().toString(m));
    cg->addWidget(m_interval, 3, 1);
    cg->addWidget(new QLabel(QStringLiteral("mn"), circles), 3, 2);
    auto *in = new QPushButton(texts.text(5379), circles);
    in->setObjectName(QStringLiteral("cmdIn"));
    cg->addWidget(in, 3, 3);
    cg->addWidget(makeLabel(circles, "lblInfoLSTLarge", texts.text(5373)), 4, 0);
    QLineEdit *lst = makeBox(circles, "txtInfoLargeLST");
    lst->setText(QStringLiteral("-----------------"));
    cg->addWidget(lst, 4, 1, 1, 4);
    cg->addWidget(makeLabel(circles, "lblInfoStartLarge", QStringLiteral("----->")), 5, 0);
    m_go = new QPushButton(texts.text(5381), circles);
    m_go->setObjectName(QStringLiteral("cmdGo"));
    cg->addWidget(m_go, 5, 1);
    m_countDown = makeBox(circles, "txtCountDown");
    QFont bold;
    bold.setPointSize(24);
    bold.setBold(true);
    m_countDown->setFont(bold);
    m_countDown->setAlignment(Qt::AlignCenter);
    cg->addWidget(m_countDown, 5, 2, 1, 3);
    auto *ut = new QGroupBox(texts.text(5380), circles);
    ut->setObjectName(QStringLiteral("fraUT"));
    auto *ul = new QHBoxLayout(ut);
    m_lblTime = new QLabel(ut);
    m_lblTime->setObjectName(QStringLiteral("lblTime"));
    ul->addWidget(m_lblTime);
    cg->addWidget(ut, 6, 0, 1, 5);

    // Buttons below the tabs.
    auto *buttons = new QHBoxLayout;
    // Makes a button with a caption from the text table and puts it in the bottom row, in the
    // order of the calls.
    auto button = [&](const char *n, int text) {
        auto *b = new QPushButton(texts.text(text), this);
        b->setObjectName(name(n));
        buttons->addWidget(b);
        return b;
    };
    m_center = button("cmdInfoCenter", 143);
    m_image = button("cmdInfoImage", 144);
    m_obs = button("cmdInfoObs", 6220);
    QPushButton *visibility = button("cmdInfoVisibility", 895);
    QPushButton *close = button("cmdInfoClose", 145);
    outer->addLayout(buttons);

    // An unset hook makes the button do nothing. The hooks are looked up at the click, so they can
    // be assigned after the window has been built.
    auto call = [](const std::function<void()> &f) {
        if (f)
            f();
    };
    connect(m_center, &QPushButton::clicked, this, [this, call] { call(hooks.centre); });
    // The button is disabled before the hook is called, so an enabled state set from within the
    // hook is not overwritten.
    connect(m_clearTarget, &QPushButton::clicked, this, [this, call] {
        m_clearTarget->setEnabled(false);
        call(hooks.clearTarget);
    });
    connect(m_image, &QPushButton::clicked, this, [this, call] { call(hooks.image); });
    connect(m_obs, &QPushButton::clicked, this, [this, call] { call(hooks.observations); });
    connect(visibility, &QPushButton::clicked, this, [this, call] { call(hooks.visibility); });
    connect(close, &QPushButton::clicked, this, &InfoWindow::closeWindow);
    // Turns 1 into 0 and any other value into 1. The hook is called just when the box shows a
    // value; with an empty one there is nothing to reformat and the setting alone changes.
    auto toggle = [this](IntKey key, QLineEdit *b) {
        m_settings.set(key, m_settings.get(key) == 1 ? 0 : 1);
        if (b && !b->text().isEmpty() && hooks.horizontalSettingChanged)
            hooks.horizontalSettingChanged();
    };
    connect(m_toggleAz, &QPushButton::clicked, this, [this, toggle] { toggle(IntKey::Display_az_dms, box("txtInfoAz")); });
    connect(m_toggleAlt, &QPushButton::clicked, this, [this, toggle] { toggle(IntKey::Display_alt_dms, box("txtInfoAlt")); });
    // This signal reports a click by the user, with -1 for a click beside the tabs. Tab changes
    // made in code, as in applyActivation(), don't write the setting.
    connect(m_tabs, &QTabWidget::tabBarClicked, this, [this](int i) {
        if (i >= 0)
            m_settings.set(IntKey::Info_tab, std::int16_t(i));
    });
    connect(m_interval, &QComboBox::activated, this,
            [this](int i) { m_settings.set(IntKey::Info_interval_index, std::int16_t(i)); });
    connect(m_go, &QPushButton::clicked, this, &InfoWindow::onGo);
    connect(in, &QPushButton::clicked, this, &InfoWindow::onIn);
    // The timer is just prepared here; paintEvent() starts it.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &InfoWindow::onTimer);

    // Loading: the saved position unless the window follows the object.
    if (settings.get(IntKey::Info_auto_place) == 0) {
        core::RestoreWindowPlace(*this, settings, SngKey::Info_left, SngKey::Info_top, kTwipsPerPixel);
    }
    // Comes after the widgets are built, since both calls look them up by name.
    clearInfo();
    applyActivation();
}

// Takes the tooltip switch, tab and interval afresh from the settings. It runs at construction and
// again whenever the window becomes active, so a change made elsewhere shows up at that moment.
void InfoWindow::applyActivation()
{
    const bool tips = m_settings.get(IntKey::Display_tooltips_help) == 1;
    struct Tip {
        const char *control;
        int text;
    } list[] = {{"cmdInfoCenter", 1603}, {"cmdInfoClearIdentificationTarget", 2321}, {"cmdInfoImage", 1604},
                {"cmdInfoObs", 1927},    {"cmdInfoVisibility", 1605},               {"cmdInfoClose", 1606},
                {"txtHours", 1607},      {"txtMinutes", 1608},                      {"txtSeconds", 1609},
                {"cmdIn", 1610},         {"cmbInterval", 1611},                     {"cmdGo", 1612},
                {"cmdToggleAz", 2314},   {"cmdToggleAlt", 2315}};
    for (const Tip &t : list)
        if (QWidget *w = findChild<QWidget *>(name(t.control)))
            w->setToolTip(tips ? m_texts.text(t.text) : QString());
    // A stored index outside the list falls back to the first entry: with three tabs, 3 or -1
    // selects tab 0. The interval below is treated in the same way.
    const int tab = m_settings.get(IntKey::Info_tab);
    m_tabs->setCurrentIndex(tab >= 0 && tab < m_tabs->count() ? tab : 0);
    const int interval = m_settings.get(IntKey::Info_interval_index);
    m_interval->setCurrentIndex(interval >= 0 && interval < m_interval->count() ? interval : 0);
}

void InfoWindow::changeEvent(QEvent *event)
{
    // The event comes both on gaining and on losing activation; the second test keeps the gaining
    // case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyActivation();
    QWidget::changeEvent(event);
}

// Empties the values and returns the coordinate labels to their standard captions, as showInfo()
// may have changed them. A running countdown isn't ended here; its next tick sees the empty right
// ascension box and stops it.
void InfoWindow::clearInfo()
{
    for (const char *n : {"txtInfoObject", "txtInfoName", "txtInfoRA", "txtInfoDE", "txtInfoMag", "txtInfoSpectralType",
                          "txtInfoAz", "txtInfoAlt", "txtInfoH", "txtInfoLargeLST", "txtInfoRALarge", "txtInfoDELarge",
                          "txtLargeViewRA", "txtLargeViewDE", "txtLargeViewH", "txtLargeViewAz", "txtLargeViewAlt"})
        box(n)->clear();
    m_misc->clear();
    m_lblRA->setText(m_texts.text(138));
    m_lblDE->setText(m_texts.text(139));
    m_toggleAz->setEnabled(false);
    m_toggleAlt->setEnabled(false);
    m_center->setEnabled(false);
    m_clearTarget->setEnabled(false);
}

// Writes the complete record, including which buttons are usable. An empty txtInfoRALarge also
// ends a running countdown at its next tick, because that box stands for having an object.
void InfoWindow::showInfo(const ObjectInfo &info)
{
    box("txtInfoObject")->setText(info.txtInfoObject);
    box("txtInfoName")->setText(info.txtInfoName);
    box("txtInfoRA")->setText(info.txtInfoRA);
    box("txtInfoDE")->setText(info.txtInfoDE);
    box("txtInfoMag")->setText(info.txtInfoMag);
    box("txtInfoSpectralType")->setText(info.txtInfoSpectralType);
    box("txtInfoRALarge")->setText(info.txtInfoRALarge);
    box("txtInfoDELarge")->setText(info.txtInfoDELarge);
    box("txtLargeViewRA")->setText(info.txtLargeViewRA);
    box("txtLargeViewDE")->setText(info.txtLargeViewDE);
    m_misc->setPlainText(info.txtInfoMisc);
    m_lblRA->setText(info.lblInfoRA);
    m_lblDE->setText(info.lblInfoDE);
    m_lblName->setEnabled(info.lblInfoNameEnabled);
    m_lblMag->setEnabled(info.lblInfoMagEnabled);
    // The spectral type label and its box are shown or hidden as a pair.
    m_lblSpectral->setVisible(info.spectralTypeVisible);
    box("txtInfoSpectralType")->setVisible(info.spectralTypeVisible);
    m_center->setEnabled(info.cmdInfoCenterEnabled);
    m_clearTarget->setEnabled(info.cmdInfoClearTargetEnabled);
    m_image->setEnabled(info.cmdInfoImageEnabled);
    m_obs->setEnabled(info.cmdInfoObsEnabled);
    showHorizontal(info);
}

// Can be called by itself when just azimuth, altitude and hour angle change. Unchanged texts are
// left alone, so a selection in them survives.
void InfoWindow::showHorizontal(const ObjectInfo &info)
{
    m_toggleAz->setEnabled(info.togglesEnabled);
    m_toggleAlt->setEnabled(info.togglesEnabled);
    setTextIfChanged(box("txtInfoAz"), info.txtInfoAz);
    setTextIfChanged(box("txtInfoAlt"), info.txtInfoAlt);
    setTextIfChanged(box("txtInfoH"), info.txtInfoH);
    setTextIfChanged(box("txtLargeViewAz"), info.txtLargeViewAz);
    setTextIfChanged(box("txtLargeViewAlt"), info.txtLargeViewAlt);
    setTextIfChanged(box("txtLargeViewH"), info.txtLargeViewH);
    QPalette p = box("txtInfoAz")->palette();
    // An invalid colour means no change: the boxes keep the text colour they had. The palette is
    // taken from the azimuth box and given to both, so the two match.
    if (info.horizontalColour.isValid())
        p.setColor(QPalette::Text, info.horizontalColour);
    box("txtInfoAz")->setPalette(p);
    box("txtInfoAlt")->setPalette(p);
}

// The signs of x and y pick the corner: x of 0 or more gives the left side, y of 0 or more the
// bottom. With a main window of 1200 by 800 at the origin and a frame of 300 by 400, left is 13 or
// 887 and top is 335 or 65. The divisions are whole-number ones, so 200 twips count as 13 pixels.
void InfoWindow::placeBeside(float x, float y, const QRect &main)
{
    // 200 and 975 twips from the main window's edges, the window's frame included (the one
    // the window manager will draw when it has not drawn it yet).
    const QSize frame = size().grownBy(core::ExpectedFrameMargins(windowHandle(), windowFlags()));
    const int w = frame.width(), h = frame.height();
    const int left = x >= 0 ? main.left() + 200 / 15 : main.left() + main.width() - w - 200 / 15;
    const int top = y >= 0 ? main.top() + main.height() - 975 / 15 - h : main.top() + 975 / 15;
    // Beside a main window partly off the screen, the window stays on the screen.
    QRect placed(left, top, w, h);
    // The screen is the one under the centre of the main window; if the centre lies on no screen,
    // this window's own is used.
    if (QScreen *s = QGuiApplication::screenAt(main.center()) ? QGuiApplication::screenAt(main.center()) : screen())
        placed = core::FrameInsideArea(placed, placed.size(), s->availableGeometry());
    // The computed place is that of the frame, so it is the frame that is moved and not the client
    // area.
    core::MoveFrameTo(*this, placed.topLeft());
}

// Being painted is the sign that the window is on screen, so the timer starts here and onTimer()
// stops it after hiding. The check matters: starting a running timer again would restart its
// second, and frequent repaints could hold back the tick.
void InfoWindow::paintEvent(QPaintEvent *event)
{
    if (!m_timer.isActive())
        m_timer.start();
    QWidget::paintEvent(event);
}

void InfoWindow::onTimer()
{
    if (!isVisible()) {
        m_timer.stop();
        return;
    }
    // An empty azimuth box means there are no horizontal values to keep up to date.
    if (!box("txtInfoAz")->text().isEmpty() && hooks.tick)
        hooks.tick();
    // The clock and countdown are worked out while their tab is in front. Nothing drifts in
    // between, as the remaining time is taken anew from the fixed target at each tick.
    if (m_tabs->currentIndex() == 2)
        countdownTick();
}

// Returns to the idle state: the button gets its start caption again and the display is emptied.
// The sidereal text and the typed target time stay.
void InfoWindow::stopCountdown()
{
    m_countdownRunning = false;
    m_go->setText(m_texts.text(5381));
    m_countDown->clear();
}

// One button both starts and stops, and m_countdownRunning decides which. The start is refused or
// granted by StartCountdown(), which is told whether an object is shown.
void InfoWindow::onGo()
{
    if (m_countdownRunning) {
        stopCountdown();
        return;
    }
    // Without the hooks, default records are passed in place of the current time and site.
    const vur::DateRecord now = hooks.nowUt ? hooks.nowUt() : vur::DateRecord{};
    const vur::ObserverSite site = hooks.site ? hooks.site() : vur::ObserverSite{};
    const CountdownStart s = StartCountdown(!box("txtInfoRALarge")->text().isEmpty(), box("txtHours")->text(),
                                            box("txtMinutes")->text(), box("txtSeconds")->text(), now, site);
    // A non-zero message is a refusal. It goes to the warning hook, and the target, the display
    // and the button stay as they were.
    if (s.message != 0) {
        if (hooks.warning)
            hooks.warning(s.message);
        return;
    }
    m_countdownTarget = s.targetJulianDay;
    box("txtInfoLargeLST")->setText(s.siderealText);
    m_countdownRunning = true;
    // The colours are set at each start because a countdown that ran out leaves its text red.
    QPalette p = m_countDown->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(255, 255, 0));
    m_countDown->setPalette(p);
    m_go->setText(QStringLiteral("Stop"));
}

// Fills the three target boxes from the chart's instant and the chosen interval, but doesn't start
// the countdown; that still takes the Go button. The numbers are written without leading zeros.
void InfoWindow::onIn()
{
    const int i = m_interval->currentIndex();
    if (i < 0 || !hooks.chartInstant)
        return;
    int h = 0, m = 0, s = 0;
    TargetFromInterval(hooks.chartInstant(), QLocale().toDouble(m_interval->itemText(i)), h, m, s);
    box("txtHours")->setText(QString::number(h));
    box("txtMinutes")->setText(QString::number(m));
    box("txtSeconds")->setText(QString::number(s));
}

void InfoWindow::countdownTick()
{
    // If the object was cleared while counting, the countdown ends here, and the clock label waits
    // for the next tick.
    if (m_countdownRunning && box("txtInfoRALarge")->text().isEmpty()) {
        stopCountdown();
        return;
    }
    const vur::DateRecord now = hooks.nowUt ? hooks.nowUt() : vur::DateRecord{};
    const QString clock = ClockText(now);
    if (m_lblTime->text() != clock)
        m_lblTime->setText(clock);
    // The clock above is updated whether or not a countdown runs; the rest needs a target.
    if (!m_countdownRunning)
        return;
    const CountdownTick t = TickCountdown(m_countdownTarget, vur::Date2JulianDay(now));
    m_countDown->setText(t.text);
    // At the target the final text stays visible in red, which is why stopCountdown(), which would
    // empty it, isn't used. The running flag is cleared before the sound hook, so the end is
    // signalled once.
    if (t.reached) {
        QPalette p = m_countDown->palette();
        p.setColor(QPalette::Text, QColor(255, 0, 0));
        m_countDown->setPalette(p);
        m_countdownRunning = false;
        m_go->setText(m_texts.text(5381));
        if (hooks.playSound)
            hooks.playSound();
    }
}

// Closing by the user: the place is kept, but the window is marked not to open at the next start.
// unloadWindow() is the counterpart that marks it to open.
void InfoWindow::closeWindow()
{
    core::StoreWindowPlace(*this, m_settings, SngKey::Info_left, SngKey::Info_top, kTwipsPerPixel);
    m_timer.stop();
    hide();
    m_settings.set(IntKey::Info_displayed_at_launch, 0);
}

void InfoWindow::closeEvent(QCloseEvent *event)
{
    // Skips a window that is already hidden. Otherwise a close event after unloadWindow() would
    // turn the launch mark back to 0.
    if (isVisible())
        closeWindow();
    QWidget::closeEvent(event);
}

void InfoWindow::unloadWindow()
{
    core::StoreWindowPlace(*this, m_settings, SngKey::Info_left, SngKey::Info_top, kTwipsPerPixel);
    m_timer.stop();
    m_settings.set(IntKey::Info_displayed_at_launch, 1);
    // The tab in front is stored here as well, because the click handler doesn't see tab changes
    // made by other means, such as the keyboard.
    m_settings.set(IntKey::Info_tab, std::int16_t(m_tabs->currentIndex()));
    hide();
}

// Maps F2 to F6 to the command functions. The result says whether the key belongs to this set, not
// whether something ran: F3 with no zoomIn assigned still returns true, and the caller then
// doesn't pass the key on.
bool MainCommandKeys::run(int key) const
{
    const std::function<void()> *f = key == Qt::Key_F2   ? &find
                                     : key == Qt::Key_F3 ? &zoomIn
                                     : key == Qt::Key_F4 ? &zoomOut
                                     : key == Qt::Key_F5 ? &previousField
                                     : key == Qt::Key_F6 ? &nextField
                                                         : nullptr;
    if (!f)
        return false;
    if (*f)
        (*f)();
    return true;
}

void InfoWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled before the command keys and closes the window as its button does.
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    if (!hooks.keys.run(event->key()))
        QWidget::keyPressEvent(event);
}

bool InfoWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Selection waits for the next turn of the event loop, since the mouse press that brought
        // the focus would otherwise undo it by placing the caret.
        if (auto *b = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, b, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::MouseButtonPress) {
        if (auto *l = qobject_cast<QLabel *>(watched)) {
            // Pairs each label with the box it copies. A null box stands for the free text, which
            // is a plain text edit and can't be found through box(). Labels missing here, such as
            // those on the countdown tab, keep their normal mouse handling.
            struct Copy {
                const char *label, *box, *separator;
            } copies[] = {{"lblInfoObject", "txtInfoObject", ": "}, {"lblInfoName", "txtInfoName", ": "},
                          {"lblInfoRA", "txtInfoRA", ": "},         {"lblInfoDE", "txtInfoDE", ": "},
                          {"lblInfoMag", "txtInfoMag", ": "},       {"lblInfoSpectralType", "txtInfoSpectralType", ": "},
                          {"lblInfoMisc", nullptr, ": "},           {"lblInfoAz", "txtInfoAz", ": "},
                          {"lblInfoAlt", "txtInfoAlt", ":"},        {"lblInfoH", "txtInfoH", ":"}};
            for (const Copy &c : copies) {
                if (l->objectName() == name(c.label) && hooks.appendToTextBuffer) {
                    const QString text = c.box ? box(c.box)->text() : m_misc->toPlainText();
                    // Joins caption, separator and value: "Alt" with a value of 45 gives "Alt:45".
                    // The event is consumed then; without the hook it goes on to the base class.
                    hooks.appendToTextBuffer(l->text() + QString::fromLatin1(c.separator) + text);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the panel part of the record into widgets owned by someone else. Each pointer may be
// null, and that widget is then skipped.
void RenderSidePanel(const ObjectInfo &info, const SidePanelWidgets &panel)
{
    for (int i = 0; i < kPanelCellCount; ++i) {
        const PanelCell &cell = info.cells[std::size_t(i)];
        if (QLabel *l = panel.captions[std::size_t(i)]) {
            // The first caption is left as it is when the record has none for it; for the other
            // cells an empty caption empties the label.
            if (i != 0 || !cell.caption.isEmpty())
                l->setText(cell.caption);
            l->setEnabled(cell.captionEnabled);
        }
        if (QLineEdit *b = panel.values[std::size_t(i)]) {
            b->setText(cell.text);
            // Caret at the start, so that a text longer than the cell shows its beginning
            // (the designation, the first of the other designations).
            b->setCursorPosition(0);
            b->setToolTip(cell.tip);
            QPalette p = b->palette();
            // A cell without its own colours falls back to the box's Button and WindowText
            // colours. Just Base and Text are overwritten, so those two fallbacks are still intact
            // at the next call, and colours from an earlier object don't linger.
            p.setColor(QPalette::Base, cell.background.isValid() ? cell.background
                                                                 : b->palette().color(QPalette::Button));
            p.setColor(QPalette::Text, cell.foreground.isValid() ? cell.foreground
                                                                 : b->palette().color(QPalette::WindowText));
            b->setPalette(p);
            QFont f = b->font();
            f.setBold(cell.bold);
            b->setFont(f);
        }
    }
    for (int i = 0; i < kPanelButtonCount; ++i) {
        if (QAbstractButton *b = panel.buttons[std::size_t(i)]) {
            b->setEnabled(info.panelButtons[std::size_t(i)]);
            // Buttons 1 and 2 keep their present tooltip when the record's string is null; an
            // empty but non-null string does clear it. The other buttons take whatever the record
            // holds.
            if (i != 1 && i != 2 ? true : !info.panelButtonTips[std::size_t(i)].isNull())
                b->setToolTip(info.panelButtonTips[std::size_t(i)]);
        }
    }
    if (panel.moreDistanceInfo)
        panel.moreDistanceInfo->setVisible(info.moreDistanceInfoVisible);
}

} // namespace qor::info
