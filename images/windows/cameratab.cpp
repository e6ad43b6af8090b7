/*
 * Runs the camera controls as small state machines: linking, one exposure, a continuous series,
 * King's procedure and the cooling display advance from clicks and timers instead of blocking.
 * AcquireImage starts the exposures; it fills m_exp, the exposure timer polls until the image is
 * ready, stopped, lost or timed out, and the ending calls the stored callback with the result. The
 * series and King's procedure choose their next step from that callback. Losing the camera clears
 * m_connected and ends whichever King wait was open. A message box lets events run, so the
 * exposure endings that open one check a QPointer before touching the tab again.
 */
#include "images/windows/cameratab.h"

#include "core/colourhelpers.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "images/beeptone.h"
#include "images/windows/thresholdcontrols.h"
#include "telescope/camera/indicamera.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include "core/fileio.h"
#include <QSpinBox>
#include <QButtonGroup>
#include <cmath>

namespace qor::images {

using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {
// The texts are passed by position, so the order of the numbers must match the order in which
// CoolingTexts takes them.
telescope::CoolingTexts coolingTexts(const core::UiTexts &t)
{
    return {t.text(7365), t.text(7366), t.text(7367), t.text(7368), t.text(7369), t.text(7373)};
}
} // namespace

// Builds three rows, wires the signals, then loads the saved settings. Other methods find the
// widgets by object name through control(), so a name changed here must be changed in every
// lookup. The cooling machine starts with default options; cameraTick and temperatureClicked load
// the saved ones before they use it.
CameraTab::CameraTab(PictureWindow &window, core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent), m_window(window), m_params(params), m_texts(texts),
      m_cooling(telescope::CoolingOptions{}, coolingTexts(texts))
{
    setObjectName(QStringLiteral("fraCamera"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto button = [this](const char *name, int caption, int tip) {
        auto *b = new QPushButton(m_texts.text(caption), this);
        b->setObjectName(QLatin1String(name));
        // The text number is only stored as a dynamic property; no tooltip is set here.
        b->setProperty("tipText", tip);
        return b;
    };
    auto box = [this](const char *name, int tip, int chars) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setProperty("tipText", tip);
        // Room for `chars` zeros in the box's own font, plus 14 pixels.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 14);
        return b;
    };
    // Row 1: link, frame kind, exposure, binning, filter.
    QPushButton *connectButton = button("cmdAcqConnect", 10100, 0);
    grid->addWidget(connectButton, 0, 0);
    auto *frame = new QHBoxLayout;
    auto *acquisition = new QLabel(m_texts.text(6292), this);
    acquisition->setObjectName(QStringLiteral("lblAcquisition"));
    frame->addWidget(acquisition);
    auto *frameGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        // Texts and tips are consecutive numbers: button 0 takes 6293 and 1962, button 1 takes
        // 6294 and 1963.
        auto *r = new QRadioButton(m_texts.text(6293 + i), this);
        r->setObjectName(QStringLiteral("optAcqLightDark%1").arg(i));
        r->setProperty("tipText", 1962 + i);
        frameGroup->addButton(r, i);
        frame->addWidget(r);
    }
    frame->addWidget(new QLabel(m_texts.text(10111), this));
    frame->addWidget(box("txtAcqSeconds", 1964, 7));
    frame->addSpacing(8);
    frame->addWidget(new QLabel(m_texts.text(10114), this));
    auto *binGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        // The label is the binning factor, the index one less: optAcqBinning0 shows 1, and its
        // group id 0 is what the settings store.
        auto *r = new QRadioButton(QString::number(i + 1), this);
        r->setObjectName(QStringLiteral("optAcqBinning%1").arg(i));
        r->setProperty("tipText", 1966 + i);
        binGroup->addButton(r, i);
        frame->addWidget(r);
    }
    frame->addSpacing(8);
    frame->addWidget(new QLabel(m_texts.text(10112), this));
    auto *filters = new QComboBox(this);
    filters->setObjectName(QStringLiteral("cmbFilterList"));
    filters->setProperty("tipText", 2089);
    filters->setMinimumContentsLength(10);
    frame->addWidget(filters);
    frame->addStretch(1);
    grid->addLayout(frame, 0, 1);

    // Row 2: the acquisition commands and the King method.
    auto *commands = new QHBoxLayout;
    commands->addWidget(button("cmdAcqAcquire", 10102, 1965));
    commands->addWidget(button("cmdAcqContinuous", 10103, 2086));
    commands->addWidget(button("cmdAcqStop", 10104, 2087));
    commands->addWidget(button("cmdAcqOptions", 9524, 1970));
    commands->addWidget(button("cmdShowLog", 10109, 2215));
    auto *cross = new QCheckBox(m_texts.text(10107), this);
    cross->setObjectName(QStringLiteral("chkAcqCrossHair"));
    cross->setProperty("tipText", 2088);
    commands->addWidget(cross);
    commands->addSpacing(8);
    commands->addWidget(new QLabel(m_texts.text(10110), this));
    commands->addWidget(box("txtAcqKingLapse", 1971, 5));
    commands->addWidget(button("cmdAcqKing", 10105, 1972));
    commands->addWidget(button("cmdAcqKingClear", 10106, 1973));
    commands->addStretch(1);
    grid->addLayout(commands, 1, 0, 1, 2);

    // Row 3: the temperature.
    auto *temp = new QHBoxLayout;
    temp->addWidget(new QLabel(m_texts.text(10113), this));
    temp->addWidget(box("txtTempSetPoint", 2233, 5));
    QPushButton *tempButton = button("cmdAcqTemp", 7363, 2232);
    // The minimum width comes from a sample readout, so a changing temperature up to that length
    // does not resize the button.
    tempButton->setMinimumWidth(tempButton->fontMetrics().horizontalAdvance(QStringLiteral("-100,0°C  100%")) + 20);
    temp->addWidget(tempButton);
    auto lamp = [this](const char *name) {
        // The lamps get their colour from the style sheets set in ResetTemperatureButton and
        // cameraTick.
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFixedSize(14, 14);
        l->setAutoFillBackground(true);
        return l;
    };
    m_tempLamp = lamp("shpTempStatus");
    m_powerLamp = lamp("shpPowerStatus");
    temp->addWidget(m_tempLamp);
    temp->addWidget(m_powerLamp);
    temp->addStretch(1);
    grid->addLayout(temp, 2, 0, 1, 2);

    connect(connectButton, &QPushButton::clicked, this, &CameraTab::connectClicked);
    // The button went straight into its layout without a variable, so it is found by name; it was
    // created with this tab as parent, which is what findChild searches.
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqAcquire"))), &QPushButton::clicked, this,
            &CameraTab::acquireClicked);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqContinuous"))), &QPushButton::clicked, this,
            &CameraTab::continuousClicked);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqStop"))), &QPushButton::clicked, this,
            &CameraTab::stopClicked);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqOptions"))), &QPushButton::clicked, this, [this] {
        if (hooks.showOptions)
            hooks.showOptions();
    });
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdShowLog"))), &QPushButton::clicked, this, [this] {
        if (hooks.showInfoWindow)
            hooks.showInfoWindow();
    });
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqKing"))), &QPushButton::clicked, this,
            &CameraTab::kingClicked);
    connect(qobject_cast<QPushButton *>(control(QStringLiteral("cmdAcqKingClear"))), &QPushButton::clicked, this,
            &CameraTab::kingClearClicked);
    connect(tempButton, &QPushButton::clicked, this, &CameraTab::temperatureClicked);
    // idClicked fires for user clicks and not for setChecked, so SetCameraControlsEnabled can
    // restore the buttons without writing the settings back.
    connect(binGroup, &QButtonGroup::idClicked, this, [this](int i) { m_params.set(IntKey::ACQ_binning, i); });
    // The stored value is the reverse of the button id: button 0 is stored as 1, button 1 as 0.
    connect(frameGroup, &QButtonGroup::idClicked, this,
            [this](int i) { m_params.set(IntKey::ACQ_image, i == 0 ? 1 : 0); });
    // Without filter names the list holds one placeholder entry, whose index must not overwrite
    // the saved filter.
    connect(filters, &QComboBox::activated, this, [this](int i) {
        if (!m_filters.isEmpty())
            m_params.set(IntKey::ACQ_filter, i);
    });
    // clicked, unlike toggled, stays silent when the saved state is loaded with setChecked below.
    connect(cross, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::ACQ_crosshair, on ? 1 : 0);
        m_window.redrawOverlays();
    });
    connect(&m_timer, &QTimer::timeout, this, &CameraTab::cameraTick);
    // The base of now(), unless the clock hook replaces it.
    m_steady.start();
    // Single shot, so that each step decides whether another follows. m_timer and m_filterTimer
    // stay repeating and have to be stopped explicitly.
    for (QTimer *t : {&m_exposureTimer, &m_continuousTimer, &m_kingTimer})
        t->setSingleShot(true);
    connect(&m_filterTimer, &QTimer::timeout, this, &CameraTab::filterTick);
    connect(&m_exposureTimer, &QTimer::timeout, this, &CameraTab::exposureTick);
    connect(&m_continuousTimer, &QTimer::timeout, this, &CameraTab::continuousGap);
    connect(&m_kingTimer, &QTimer::timeout, this, &CameraTab::kingTimerFired);

    // The tab as the window loads it.
    const QLocale locale;
    // A saved time outside 0 to 9999.99 is shown as 1. The setting itself is left alone here;
    // AcquireImage stores what the box holds.
    double t = m_params.get(DblKey::ACQ_time);
    static_cast<QLineEdit *>(control(QStringLiteral("txtAcqSeconds")))
        ->setText(t <= 0 || t > 9999.99 ? QStringLiteral("1") : locale.toString(t, 'g', 7));
    double lapse = m_params.get(DblKey::ACQ_king_lapse);
    // Unlike the exposure time, a lapse out of range is also replaced in the settings: 0 becomes
    // 600 in both the box and the store.
    if (lapse < 1 || lapse > 9999) {
        lapse = 600;
        m_params.set(DblKey::ACQ_king_lapse, lapse);
    }
    static_cast<QLineEdit *>(control(QStringLiteral("txtAcqKingLapse")))->setText(locale.toString(lapse, 'g', 7));
    cross->setChecked(m_params.get(IntKey::ACQ_crosshair) == 1);
    static_cast<QLineEdit *>(control(QStringLiteral("txtTempSetPoint")))
        ->setText(locale.toString(m_params.get(DblKey::ACQ_temp_target), 'g', 7));
    // Placeholder entry until finishConnect fills the list from the camera.
    filters->addItem(m_texts.text(6973));
    // The order matters: ResetTemperatureButton enables the set-point box, and
    // SetCameraControlsEnabled then sets it according to m_canSetTemperature.
    ResetTemperatureButton(7363);
    SetCameraControlsEnabled(false);
}

CameraTab::~CameraTab()
{
    // No continuation and no hook runs from here: the windows around may be gone. An exposure
    // in flight is dropped in the camera, which stays linked.
    for (QTimer *t : {&m_exposureTimer, &m_continuousTimer, &m_kingTimer, &m_filterTimer})
        t->stop();
    // After a loss or a disconnect m_connected is false and the camera is not called.
    if (m_exp.active && m_connected && m_camera)
        m_camera->abortExposure();
    // Discards the stored callback uncalled, so it cannot reach into the tab while it is being
    // destroyed.
    m_exp = {};
}

// Milliseconds since construction, or what the clock hook returns. Only differences and deadlines
// made from the same clock are used, so its origin does not matter.
qint64 CameraTab::now() const
{
    return clock ? clock() : m_steady.elapsed();
}

// Guards the buttons that start work. A series stays busy in the 50 ms between two images, because
// m_cont.active remains set while m_exp.active is already false; King's procedure likewise stays
// busy while it waits for the user.
bool CameraTab::busy() const
{
    return m_exp.active || m_cont.active || m_king.step != KingStep::Idle || m_linkStep != LinkStep::Off;
}

// Gives null for an unknown name. The callers cast the result and use it at once, so they may only
// pass names set in the constructor.
QWidget *CameraTab::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

QString CameraTab::tx(int text) const
{
    return m_texts.text(text);
}

// Each exposure is saved under this one name, so an image has to be loaded before the next one is
// saved.
QString CameraTab::acquiredImagePath() const
{
    return QDir(m_window.model().environment().workFolder).filePath(QStringLiteral("_Qorw_tmp_acq.fit"));
}

// The line goes to the hook, if there is one, and in either case to the signal.
void CameraTab::log(const QString &line)
{
    if (hooks.log)
        hooks.log(line);
    emit logged(line);
}

// Records the role of one of the two action buttons and has its caption shown through the hook.
// The modes are those actionPressed answers: 1 stops the exposure, 3 continues King's procedure, 4
// cancels it, 5 stops the sub-frames; 2 and 6 do nothing there. The role is kept even without a
// hook, since the exposure code tests m_action2Role.
void CameraTab::setAction(int button, int mode, int caption)
{
    (button == 1 ? m_action1Role : m_action2Role) = mode;
    if (hooks.setAction)
        hooks.setAction(button, mode, tx(caption));
}

void CameraTab::enableAction2(bool on)
{
    if (hooks.enableAction2)
        hooks.enableAction2(on);
}

// A press can arrive after the procedure has moved on, so kingContinue and kingCancel check
// m_king.step themselves. Cancel is accepted from either button because kingFirstStar moves it
// from button 2 to button 1 for the lapse.
void CameraTab::actionPressed(int button, int mode)
{
    if (button == 1 && mode == 1) {
        // Both flags, so that the exposure stops and continuousGap does not start another one.
        m_stopAcquisition = m_stopContinuous = true;
    } else if (button == 1 && mode == 3) {
        kingContinue();
    } else if (mode == 4) {
        kingCancel();
    } else if (button == 2 && mode == 5) {
        m_kingStopSubframe = true;
    }
}

// Tries three ways in turn: the hook replaces everything else, otherwise a tone file is written
// and played, and when opening, writing or committing that file fails the application's plain beep
// stands in.
void CameraTab::beep(int hz, int ms, int count)
{
    if (hooks.beep) {
        hooks.beep(hz, ms, count);
        return;
    }
    // The tones are one file played while the procedure goes on.
    const QString file =
        QDir(m_window.model().environment().workFolder).filePath(QStringLiteral("_Qorw_tmp_beep.wav"));
    core::SaveFile out(file, core::Durability::Scratch);
    if (!out.open(QIODevice::WriteOnly) || out.write(ToneWav(hz, ms, count, 100)) < 0 || !out.commit()) {
        QApplication::beep();
        return;
    }
    // An output given in soundOutput is preferred. Otherwise the tab makes its own on the first
    // tone and keeps it for later ones.
    if (!soundOutput && !m_sound)
        m_sound = std::make_unique<core::ProcessSoundOutput>();
    core::SoundOutput &sound = soundOutput ? *soundOutput : *m_sound;
    sound.play(file);
}

// Also reads the settings back into the radio buttons, so a changed setting shows after the next
// call. Stop, options, log, connect and the cross-hair box are not in the list and stay usable
// during an exposure. The filter list and the temperature controls ignore `on`: they depend on the
// filter names and on m_canSetTemperature.
void CameraTab::SetCameraControlsEnabled(bool on)
{
    for (const char *name : {"cmdAcqAcquire", "cmdAcqContinuous", "cmdAcqKing", "cmdAcqKingClear", "txtAcqSeconds",
                             "txtAcqKingLapse", "optAcqBinning0", "optAcqBinning1", "optAcqBinning2", "optAcqBinning3",
                             "optAcqLightDark0", "optAcqLightDark1"})
        control(QLatin1String(name))->setEnabled(on);
    int bin = m_params.get(IntKey::ACQ_binning);
    // A setting out of range is shown as index 0, binning 1, and is not rewritten here.
    if (bin < 0 || bin > 3)
        bin = 0;
    static_cast<QRadioButton *>(control(QStringLiteral("optAcqBinning%1").arg(bin)))->setChecked(true);
    // Only the value 1 selects optAcqLightDark0; any other value selects the second button.
    static_cast<QRadioButton *>(
        control(m_params.get(IntKey::ACQ_image) == 1 ? QStringLiteral("optAcqLightDark0") : QStringLiteral("optAcqLightDark1")))
        ->setChecked(true);
    control(QStringLiteral("cmbFilterList"))->setEnabled(!m_filters.isEmpty());
    control(QStringLiteral("cmdAcqTemp"))->setEnabled(m_canSetTemperature);
    control(QStringLiteral("txtTempSetPoint"))->setEnabled(m_canSetTemperature);
}

// An invalid colour removes the style sheet, which gives the button its normal look again.
void CameraTab::setButtonColour(const QColor &c)
{
    auto *b = control(QStringLiteral("cmdAcqTemp"));
    if (c.isValid())
        b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
    else
        b->setStyleSheet(QString());
}

// Puts caption, colour and lamps back to the look without readings. The caption varies: cameraTick
// passes 7423 for a cooler that is off, the other callers pass 7363.
void CameraTab::ResetTemperatureButton(int text)
{
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqTemp")))->setText(tx(text));
    setButtonColour(QColor());
    for (QLabel *l : {m_tempLamp, m_powerLamp})
        l->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray").arg(telescope::kLampGrey.name()));
    control(QStringLiteral("txtTempSetPoint"))->setEnabled(true);
}

void CameraTab::ResetCameraToFullFrame()
{
    // Nothing is sent to a camera that was lost or disconnected meanwhile.
    if (m_camera && m_connected)
        m_camera->setFullFrame();
}

// One button for both directions. Linking is asynchronous: this method only starts it, and
// linkAnswered goes on when the camera has answered. An existing m_camera is used again, which
// happens after a loss or after a disconnect answered with No, because those paths keep the
// object.
void CameraTab::connectClicked()
{
    // While the link is being made a second click waits for its answer.
    if (m_linkStep != LinkStep::Off)
        return;
    if (m_connected) {
        disconnectCamera();
        return;
    }
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqConnect")))->setText(tx(10101));
    if (!m_camera) {
        m_camera = makeCamera ? makeCamera() : std::make_unique<telescope::IndiCamera>(m_params);
        // Registered once, when the object is made; a camera that is used again still has the
        // handler.
        m_camera->onLost([this] { serverLost(); });
    }
    m_linkStep = LinkStep::Linking;
    // Ties an answer to its attempt. dropConnection raises the number, so the answer to attempt 1
    // fails the comparison below once m_linkSerial is 2.
    const int serial = ++m_linkSerial;
    m_camera->link(linkTimeoutMs, [this, serial](bool linked) {
        // Taken up from the tab's own event, never inside the camera's call, so that the
        // camera can be released on a failure.
        QTimer::singleShot(0, this, [this, serial, linked] {
            // Tested when the event runs rather than when the camera answered, because the link
            // can be given up in between.
            if (serial == m_linkSerial && m_linkStep == LinkStep::Linking)
                linkAnswered(linked);
        });
    });
}

// Ends the Linking step: a failure releases the camera and is reported, a success goes to
// finishConnect, directly or after a wait for the filter names.
void CameraTab::linkAnswered(bool linked)
{
    auto *b = static_cast<QPushButton *>(control(QStringLiteral("cmdAcqConnect")));
    if (!m_camera) {
        m_linkStep = LinkStep::Off;
        b->setText(tx(10100));
        return;
    }
    if (!linked || !m_camera->linked()) {
        m_linkStep = LinkStep::Off;
        // 6297 when serverFailed() holds, 6419 for another failed link, and 6295 when the answer
        // was positive but the camera does not report itself linked.
        const int text = !linked ? (m_camera->serverFailed() ? 6297 : 6419) : 6295;
        core::Messages &messages = m_window.model().messages();
        // The server and what happened, when the camera can tell.
        const QString detail = m_camera->failureText(messages.texts());
        // The tab shows the disconnected state before the box waits for the user.
        m_camera.reset();
        b->setText(tx(10100));
        if (detail.isEmpty())
            messages.MsgRes(text, linked ? 0 : -1);
        else
            messages.MsgResText(text, detail, linked ? 0 : -1);
        return;
    }
    // Emptied first, so a camera without a filter wheel does not inherit the names of the one
    // before it.
    m_filters.clear();
    if (m_camera->hasFilterWheel() && m_camera->filterNames().isEmpty()) {
        // The names may come a moment after the link: looked for every 10 ms, at most 5 s.
        m_linkStep = LinkStep::Filters;
        m_filterDeadline = now() + 5000;
        m_filterTimer.start(10);
        return;
    }
    finishConnect();
}

// Goes on with an empty list once the deadline has passed, so a wheel that gives no names does not
// hold up the connection. The timer is repeating and is stopped on both ways out of the wait.
void CameraTab::filterTick()
{
    if (m_linkStep != LinkStep::Filters || !m_camera) {
        m_filterTimer.stop();
        return;
    }
    if (m_camera->filterNames().isEmpty() && now() < m_filterDeadline)
        return;
    m_filterTimer.stop();
    finishConnect();
}

// The common end of linking. m_camera must exist; linkAnswered and filterTick have both checked it
// before they call.
void CameraTab::finishConnect()
{
    m_linkStep = LinkStep::Off;
    if (m_camera->hasFilterWheel())
        m_filters = telescope::CameraFilterList(m_camera->filterNames());
    auto *list = static_cast<QComboBox *>(control(QStringLiteral("cmbFilterList")));
    list->clear();
    list->addItems(m_filters);
    if (m_filters.isEmpty()) {
        list->addItem(tx(6973));
        list->setCurrentIndex(0);
    } else {
        const int f = m_params.get(IntKey::ACQ_filter);
        // A saved index that this camera's list does not have falls back to the first filter and
        // is stored: index 5 with four names becomes 0.
        if (f >= 0 && f < m_filters.size()) {
            list->setCurrentIndex(f);
        } else {
            m_params.set(IntKey::ACQ_filter, 0);
            list->setCurrentIndex(0);
        }
    }
    // A new connection starts without a ramp in progress, whatever the last one was doing.
    m_cooling.state.coolingActive = false;
    m_cooling.state.warmingActive = false;
    // Read before SetCameraControlsEnabled, which uses it for the temperature button and box.
    m_canSetTemperature = m_camera->canSetTemperature();
    SetCameraControlsEnabled(true);
    // Set before the first cameraTick below, which may find the camera lost and clear it again.
    m_connected = true;
    // The periodic tick runs only for a camera whose temperature can be set. The first one is made
    // at once, so the readout does not wait an interval.
    if (m_canSetTemperature) {
        m_timer.start(timerIntervalMs);
        cameraTick();
    }
}

void CameraTab::dropConnection()
{
    // A link not yet made is given up: its answer, if it comes, is ignored.
    ++m_linkSerial;
    m_linkStep = LinkStep::Off;
    // The link may already have been answered and be waiting for filter names, in which case this
    // repeating timer is running.
    m_filterTimer.stop();
    m_camera.reset();
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqConnect")))->setText(tx(10100));
}

// The tab is taken down before the question is asked. The answer decides only whether the camera
// object is unlinked and released as well; with No it stays in m_camera and connectClicked can
// link it again.
void CameraTab::disconnectCamera()
{
    m_timer.stop();
    ResetTemperatureButton(7363);
    m_stopAcquisition = m_stopContinuous = true;
    SetCameraControlsEnabled(false);
    // Disconnected from here whatever the answer: an exposure that ends while the question is
    // open ends through its stop path without calling the camera.
    m_connected = false;
    cameraGone();
    core::Messages &messages = m_window.model().messages();
    // The question waits for the user while events go on, so the tab may have been deleted when it
    // returns.
    QPointer<CameraTab> alive(this);
    const auto answer = messages.sink().ask(core::MessageIcon::Warning, messages.texts().text(7097), messages.texts().text(7096),
                                            core::Yes | core::No, core::No);
    if (!alive)
        return;
    // m_camera is tested here and not before the question, because events ran in between. It is
    // released only when unlink() succeeds.
    if (answer == core::Yes && m_camera && m_camera->unlink())
        m_camera.reset();
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqConnect")))->setText(tx(10100));
}

// Takes the tab to the disconnected state without a box. It keeps m_camera, so a later click can
// link it again, and it does not disable the controls: the callers do that themselves afterwards.
void CameraTab::lostCamera()
{
    // An exposure in flight ends through its stop path without calling the camera.
    m_stopAcquisition = m_stopContinuous = true;
    m_timer.stop();
    ResetTemperatureButton(7363);
    // Cleared before cameraGone(), because kingEnd passes m_connected on to
    // SetCameraControlsEnabled and would otherwise enable the controls.
    m_connected = false;
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqConnect")))->setText(tx(10100));
    cameraGone();
}

// Ends what is running without waiting for the next timer event. A link is dropped, King's waits
// are cancelled, a pause between two images is ended here, and an exposure goes through
// exposureStopped, whose callback tells the series or King's procedure.
void CameraTab::windowClosing()
{
    if (m_linkStep != LinkStep::Off)
        dropConnection();
    // Stop, Cancel and the sub-frame Stop at once.
    m_stopAcquisition = m_stopContinuous = m_kingStopSubframe = true;
    kingCancel();
    // An active timer in this step means the pause between two sub-frames. While a sub-frame is
    // being exposed the timer is idle, and the exposure's ending finishes the procedure instead.
    if (m_king.step == KingStep::SubFrames && m_kingTimer.isActive()) {
        m_kingTimer.stop();
        kingFinish();
    }
    // In the pause between two images no exposure is running, so no callback would come to end the
    // series; its flags are cleared here.
    if (m_cont.active && m_continuousTimer.isActive()) {
        m_continuousTimer.stop();
        m_cont.active = false;
        m_continuousRunning = false;
    }
    // kingCancel leaves the steps with an exposure in flight alone; they end here, through the
    // callback called with false.
    if (m_exp.active)
        exposureStopped();
}

// Holds zoom and scroll positions only. The thresholds to keep are stored separately in m_cont and
// m_king.
CameraTab::ViewHold CameraTab::holdView() const
{
    const PictureView *v = m_window.view();
    return {v->zoom(), v->hScroll(), v->vScroll()};
}

void CameraTab::restoreView(const ViewHold &hold)
{
    m_window.view()->setZoomAt(hold.zoom, hold.h, hold.v);
    m_window.redrawOverlays();
}

// Remembers the text as well as showing it: exposureTick hands m_countdown to NextCountdown as the
// caption shown last.
void CameraTab::setCountdown(const QString &text)
{
    m_countdown = text;
    if (hooks.setKingTimer)
        hooks.setKingTimer(text);
}

// Starts an exposure; the image normally arrives later, through m_exposureTimer. `done` gets true
// only for an image that was saved and loaded, and it is called once for each request unless the
// tab is destroyed first. x, y, w and h are used only without fullFrame, while keep, low and high
// are carried in m_exp to the loader.
void CameraTab::AcquireImage(bool fullFrame, int x, int y, int w, int h, bool keep, int low, int high,
                             std::function<void(bool)> done)
{
    core::Messages &messages = m_window.model().messages();
    QPointer<CameraTab> alive(this);
    // Reports false to the caller, so a series or King's procedure that waits for this image ends
    // instead of hanging.
    auto refused = [&] {
        if (alive && done)
            done(false);
    };
    // One exposure at a time.
    if (m_exp.active)
        return refused();
    // 1. The link.
    if (!m_connected || !m_camera || !m_camera->linked()) {
        // Runs before the box opens, so the tab already shows the disconnected state while the
        // user reads it.
        lostCamera();
        messages.MsgRes(6420, 0);
        if (alive)
            SetCameraControlsEnabled(false);
        return refused();
    }
    // 2. The exposure time.
    const auto seconds = telescope::ParseExposureSeconds(
        static_cast<QLineEdit *>(control(QStringLiteral("txtAcqSeconds")))->text());
    if (!seconds) {
        // Nothing has been stored yet, so a time that is refused leaves the saved one as it was.
        messages.MsgRes(6296, 0);
        return refused();
    }
    // 3. Settings from the controls.
    m_params.set(DblKey::ACQ_time, *seconds);
    const bool light = static_cast<QRadioButton *>(control(QStringLiteral("optAcqLightDark0")))->isChecked();
    m_params.set(IntKey::ACQ_image, light ? 1 : 0);
    // Buttons 0 to 2 are tested; if none of them is checked, index 3 stands, which is binning 4.
    int bin = 3;
    for (int i = 0; i < 3; ++i)
        if (static_cast<QRadioButton *>(control(QStringLiteral("optAcqBinning%1").arg(i)))->isChecked())
            bin = i;
    // Stored as an index from 0 to 3, while the camera and the log line get one more: index 1
    // means binning 2.
    m_params.set(IntKey::ACQ_binning, bin);
    // 4.–6. Binning, frame, filter.
    m_camera->setBinning(bin + 1);
    if (fullFrame)
        m_camera->setFullFrame();
    else
        m_camera->setSubFrame(x, y, w, h);
    if (!m_filters.isEmpty())
        m_camera->setFilter(m_params.get(IntKey::ACQ_filter));
    // 7. The exposure.
    if (!m_camera->expose(*seconds, light)) {
        // A refused exposure is treated as a lost camera, not just as a missing image: the
        // connected state goes as well.
        lostCamera();
        messages.MsgRes(7643, 0);
        if (alive)
            SetCameraControlsEnabled(false);
        return refused();
    }
    // 8. The wait, timed on the monotonic clock from here.
    m_exp = {};
    m_exp.active = true;
    m_exp.seconds = *seconds;
    // The timeout setting comes on top of the exposure: 30 s with a timeout of 60 is given up
    // after 90 s.
    m_exp.allowed = m_params.get(IntKey::ACQ_option_timeout) + *seconds;
    m_exp.start = now();
    m_exp.keep = keep;
    m_exp.low = low;
    m_exp.high = high;
    m_exp.done = std::move(done);
    // Cleared only after all the refusals, so that a Stop from before does not end this exposure.
    // m_stopContinuous is left alone, because continuousGap reads it between two images of a
    // series.
    m_stopAcquisition = false;
    // Has to be read before the controls are disabled below, so that the ending gives back only
    // what this exposure took away.
    m_exp.controlsWereEnabled =
        control(QStringLiteral("cmdAcqAcquire"))->isEnabled() || control(QStringLiteral("cmdAcqContinuous"))->isEnabled();
    SetCameraControlsEnabled(false);
    // Button 2 is switched off only in its idle role 6. During King's sub-frames it has role 5 and
    // must stay usable as their Stop.
    if (m_action2Role == 6)
        enableAction2(false);
    setAction(1, 1, 6299);
    // 9. The log line.
    const QString n = QLocale().toString(*seconds, 'g', 7);
    log((light ? tx(6304) : tx(6306)) + n + tx(6305) + QString::number(bin + 1));
    if (m_params.get(IntKey::ACQ_option_display_info_window) == 1 && hooks.showInfoWindow)
        hooks.showInfoWindow();
    m_countdown.clear();
    // 10. Until the image is ready.
    exposureCheckReady();
}

// Asks the camera once and leaves the next question to exposureTick 50 ms later. The event loop
// runs in between, which is what lets a Stop press come through.
void CameraTab::exposureCheckReady()
{
    if (!m_exp.active)
        return;
    if (m_camera && m_camera->imageReady())
        exposureReady();
    else
        m_exposureTimer.start(50);
}

// The order of the checks decides which ending wins: Stop comes before a lost camera, and both
// come before the timeout. A status that cannot be read counts as 2, so only a reported value
// below 2 ends the exposure as lost. When no ending applies, the countdown is updated and the
// camera is asked for the image.
void CameraTab::exposureTick()
{
    if (!m_exp.active)
        return;
    // After a countdown pause the readiness check comes first. If the image is not ready, a Stop
    // pressed during the pause is seen at the following tick.
    if (m_exp.pausing) {
        m_exp.pausing = false;
        exposureCheckReady();
        return;
    }
    if (m_stopAcquisition)
        return exposureStopped();
    // The camera or its server went away during the exposure.
    if (m_camera && m_camera->cameraStatus().value_or(2) < 2)
        return exposureLost();
    const double elapsed = (now() - m_exp.start) / 1000.0;
    if (elapsed > m_exp.allowed)
        return exposureTimedOut();
    // The remaining time becomes negative while the image is still awaited after the exposure: 10
    // s asked for and 12 s elapsed give -2.
    const telescope::CountdownStep step =
        telescope::NextCountdown(m_countdown, telescope::RoundHalfEven16(m_exp.seconds - elapsed));
    if (step.caption)
        setCountdown(*step.caption);
    if (step.pause) {
        m_exp.pausing = true;
        m_exposureTimer.start(500);
        return;
    }
    exposureCheckReady();
}

// Every ending of an exposure but a saved image: the wait's captions and buttons come back.
CameraTab::Exposure CameraTab::endExposure()
{
    // m_exp is emptied before anything else, so a second ending finds no active exposure. The
    // callback survives in the returned copy and is called by the caller, when its own work is
    // finished.
    Exposure e = std::exchange(m_exp, {});
    m_exposureTimer.stop();
    setCountdown(QString());
    if (m_action2Role == 6)
        enableAction2(true);
    if (e.controlsWereEnabled)
        SetCameraControlsEnabled(true);
    return e;
}

// The callback comes last, after camera and buttons have been settled, since it can end King's
// procedure or arm the timer of the series.
void CameraTab::exposureStopped()
{
    const Exposure e = endExposure();
    log(6300);
    setAction(1, 2, 6302);
    // Without a connection the camera is not called. endExposure may just have enabled the
    // controls, so they are disabled again.
    if (m_connected && m_camera)
        m_camera->abortExposure();
    else
        SetCameraControlsEnabled(false);
    if (e.done)
        e.done(false);
}

// The state is taken down before the box and the callback runs after it. While the box is open
// m_exp is empty and m_connected is false, so a further report from the camera makes serverLost
// return at once.
void CameraTab::exposureLost()
{
    const Exposure e = endExposure();
    setAction(1, 2, 6302);
    core::Messages &messages = m_window.model().messages();
    const QString detail = m_camera ? m_camera->failureText(messages.texts()) : QString();
    lostCamera();
    // Needed after endExposure, which may have enabled the controls again.
    SetCameraControlsEnabled(false);
    QPointer<CameraTab> alive(this);
    if (detail.isEmpty())
        messages.MsgRes(7643, 0);
    else
        messages.MsgResText(7643, detail, 0);
    if (!alive)
        return;
    if (e.done)
        e.done(false);
}

// Only the image is given up; the camera stays connected. The exposure is aborted before the box
// opens, so the camera does not go on exposing while the box waits for the user.
void CameraTab::exposureTimedOut()
{
    const Exposure e = endExposure();
    log(6301);
    setAction(1, 2, 6302);
    m_camera->abortExposure();
    QPointer<CameraTab> alive(this);
    m_window.model().messages().MsgRes(6298, 0);
    if (!alive)
        return;
    if (e.done)
        e.done(false);
}

// The one ending that can report success. It does not use endExposure, because the controls come
// back only after the image has been loaded and shown. The image takes the way through the file:
// the camera writes it and the picture model reads it.
void CameraTab::exposureReady()
{
    const Exposure e = std::exchange(m_exp, {});
    m_exposureTimer.stop();
    // 11. Ready: saved where the loader reads it.
    setCountdown(QString());
    log(6321);
    const QString path = acquiredImagePath();
    const bool saved = m_camera->saveImage(path);
    setAction(1, 2, 6302);
    if (m_action2Role == 6)
        enableAction2(true);
    QPointer<CameraTab> alive(this);
    if (!saved) {
        // The image could not be written: reported with its path, nothing else is shown.
        m_window.model().messages().MsgResText(5113, path, 0);
        if (!alive)
            return;
        if (e.controlsWereEnabled)
            SetCameraControlsEnabled(true);
        if (e.done)
            e.done(false);
        return;
    }
    // 12. Shown through the picture model.
    PictureModel &model = m_window.model();
    model.state().ChartMatchStatus = 0;
    const bool loaded = model.LoadImageFile(4, path, tx(6407), 0, -1, 0, QString(), e.keep ? -1 : 0, e.low, e.high);
    // The argument is true for a single image and for the first of a series, and false from the
    // second on, since continuousGap sets m_continuousRunning before it asks for another.
    if (loaded)
        m_window.refresh(!m_continuousRunning);
    if (!alive)
        return;
    if (e.controlsWereEnabled)
        SetCameraControlsEnabled(true);
    log(6307);
    // An image that could not be read (its box said why) is no image to go on with: the
    // picture window still shows the previous one, which the King method or the series
    // must not take for it.
    if (e.done)
        e.done(loaded);
}

void CameraTab::acquireClicked()
{
    if (busy())
        return;
    // King's marks belong to the images of his procedure and are dropped before a new one is
    // taken.
    kingShowInitial = kingShowFinal = kingShowTarget = false;
    // With a full frame the four -1 are not used. No callback is given, as nothing follows a
    // single image.
    AcquireImage(true, -1, -1, -1, -1, false, 0, 0);
}

// Only raises the flags. The exposure ends at its next check of them, which a countdown pause can
// delay by 500 ms.
void CameraTab::stopClicked()
{
    m_stopAcquisition = m_stopContinuous = true;
}

void CameraTab::continuousClicked()
{
    if (busy())
        return;
    kingShowInitial = kingShowFinal = kingShowTarget = false;
    // The threshold boxes always hold a value: with an image shown, the view is held.
    m_cont = {};
    m_cont.active = true;
    // View and thresholds are read once, here. In a held series each image gets these thresholds
    // and the view is put back after it, so zooming or scrolling during the series does not last
    // beyond the next image.
    m_cont.held = !m_window.view()->picture().isNull();
    m_cont.low = m_window.thresholds().lowValue();
    m_cont.high = m_window.thresholds().highValue();
    m_cont.hold = holdView();
    m_stopContinuous = false;
    continuousNext();
}

// `held` was decided at the start: a series begun without a picture stays unheld, also after its
// first image is on screen.
void CameraTab::continuousNext()
{
    const auto done = [this](bool ok) { continuousImageDone(ok); };
    if (m_cont.held)
        AcquireImage(true, -1, -1, -1, -1, true, m_cont.low, m_cont.high, done);
    else
        AcquireImage(true, -1, -1, -1, -1, false, 0, 0, done);
}

// Runs inside the ending of an exposure, so it only notes the result and arms a timer. The next
// exposure starts from the event loop, which keeps the images of a long series from nesting their
// calls.
void CameraTab::continuousImageDone(bool ok)
{
    if (!m_cont.active)
        return;
    if (m_cont.held)
        restoreView(m_cont.hold);
    m_cont.lastOk = ok;
    m_continuousTimer.start(50);
}

// Another image needs a good last one, no Stop and a connected camera, so a failed image ends the
// series as well.
void CameraTab::continuousGap()
{
    if (!m_cont.active)
        return;
    m_continuousRunning = true;
    if (m_cont.lastOk && !m_stopContinuous && m_connected) {
        continuousNext();
        return;
    }
    m_cont.active = false;
    m_continuousRunning = false;
}

// Read afresh before each use, so changed settings count from the next tick or click.
telescope::CoolingOptions CameraTab::coolingOptions() const
{
    telescope::CoolingOptions o;
    o.temp1 = m_params.get(SngKey::ACQ_option_temp1);
    o.slope1 = m_params.get(SngKey::ACQ_option_slope1);
    o.delay1 = m_params.get(SngKey::ACQ_option_delay1);
    o.temp2 = m_params.get(SngKey::ACQ_option_temp2);
    o.slope2 = m_params.get(SngKey::ACQ_option_slope2);
    o.delay2 = m_params.get(SngKey::ACQ_option_delay2);
    o.slope3 = m_params.get(SngKey::ACQ_option_slope3);
    o.warmUpMinutes = m_params.get(SngKey::ACQ_option_wutime);
    o.logTemperatures = m_params.get(IntKey::ACQ_option_log_temp) == 1;
    return o;
}

// Carries out what the cooling machine asked for; optional entries that are not set change
// nothing. The reset must come before the colour and the box state, because ResetTemperatureButton
// clears the colour and enables the box and would undo both.
void CameraTab::applyCoolingActions(const telescope::CoolingActions &a)
{
    if (a.setpoint && m_camera)
        m_camera->setTemperatureSetpoint(*a.setpoint);
    for (const QString &l : a.log)
        log(l);
    if (a.resetButton)
        ResetTemperatureButton(7363);
    if (a.buttonColour)
        setButtonColour(*a.buttonColour);
    if (a.setPointBoxEnabled)
        control(QStringLiteral("txtTempSetPoint"))->setEnabled(*a.setPointBoxEnabled);
}

// Gives the machine the target and the camera's present temperature, or nullopt when there is no
// camera, and applies the answer at once, before any actions the caller still holds.
void CameraTab::warmTo(float w)
{
    telescope::CoolingActions a;
    m_cooling.warmUp(w, m_camera ? m_camera->temperature() : std::nullopt, a);
    applyCoolingActions(a);
}

// One button whose effect depends on the state. When idle, it starts cooling. While cooling to
// -10, typing -20 cools further, typing 0 asks whether to warm up, and typing -10 again asks
// whether to warm up or end the control. While warming, it asks whether to stop the warm-up.
void CameraTab::temperatureClicked()
{
    core::Messages &messages = m_window.model().messages();
    const QString text = static_cast<QLineEdit *>(control(QStringLiteral("txtTempSetPoint")))->text().trimmed();
    if (text.isEmpty()) {
        messages.MsgRes(7342, -1);
        return;
    }
    // The number is read in the user's locale, which is also the one the constructor uses to fill
    // the box.
    bool ok = core::IsDouble(text);
    const double value = ok ? QLocale().toDouble(text, &ok) : 0;
    if (!ok) {
        messages.MsgRes(7343, -1);
        return;
    }
    // The limits themselves are accepted: -100 and 100 both pass.
    if (value < -100 || value > 100) {
        messages.MsgRes(7344, -1);
        return;
    }
    const float v = float(value);
    m_cooling.setOptions(coolingOptions());
    telescope::CoolingState &s = m_cooling.state;
    // Cancel matches neither the Yes nor the No branch of the callers, so no warm-up starts.
    auto askWarm = [&](int question) {
        return messages.sink().ask(core::MessageIcon::Warning, messages.texts().text(7358), messages.texts().text(question),
                                   core::Yes | core::No | core::Cancel, core::No);
    };
    // Switches the cooler on if necessary and starts the machine toward v. It returns false only
    // when the cooler cannot be read or switched on; an unreadable temperature is reported but
    // still counts as handled.
    auto startCooling = [&] {
        s.targetTemperature = v;
        m_params.set(DblKey::ACQ_temp_target, v);
        const auto on = m_camera ? m_camera->coolerOn() : std::nullopt;
        // A missing camera leaves `on` empty, so the first test covers it and the lines below can
        // use m_camera. setCoolerOn is called only for a cooler that reports off.
        if (!on || (!*on && !m_camera->setCoolerOn(true))) {
            messages.MsgRes(7421, -1);
            return false;
        }
        telescope::CoolingActions a;
        const auto t = m_camera->temperature();
        switch (m_cooling.startCooling(v, t, a)) {
        case telescope::CoolingMachine::Start::TemperatureUnreadable: messages.MsgRes(7359, -1); break;
        case telescope::CoolingMachine::Start::AskWarmUp: {
            const auto answer = askWarm(7362);
            if (answer == core::Yes)
                warmTo(20);
            else if (answer == core::No)
                warmTo(s.targetTemperature);
            break;
        }
        default: break;
        }
        applyCoolingActions(a);
        return true;
    };
    bool focus = true;
    if (!s.coolingActive && !s.warmingActive) {
        focus = startCooling();
    } else if (s.coolingActive && v < s.targetTemperature) {
        // Cleared so that the new, lower target starts from an inactive state, as in the first
        // case.
        s.coolingActive = false;
        focus = startCooling();
    } else if (s.coolingActive && v > s.targetTemperature) {
        const auto answer = askWarm(7362);
        if (answer == core::Yes)
            warmTo(20);
        else if (answer == core::No)
            warmTo(v);
    } else if (s.coolingActive) {
        const auto answer = askWarm(7357);
        if (answer == core::Yes) {
            warmTo(20);
        } else if (answer == core::No) {
            // Ends the control on the tab's side only: no new set point is sent here and the
            // cooler is not switched off.
            s.coolingActive = s.warmingActive = false;
            ResetTemperatureButton(7363);
        }
    } else if (s.warmingActive) {
        if (messages.sink().ask(core::MessageIcon::Warning, messages.texts().text(7361), messages.texts().text(7360),
                                core::Yes | core::No, core::No) == core::Yes) {
            // The warm-up ends where it stands; nothing is sent to the camera here.
            s.warmingActive = false;
            ResetTemperatureButton(7363);
        }
    }
    // The keyboard goes back to the picture, except when startCooling could not get the cooler
    // running.
    if (focus)
        m_window.view()->setFocus();
}

// The handler given to the camera's onLost. While a link is being made m_connected is still false,
// so nothing happens here and the link's own answer reports the result.
void CameraTab::serverLost()
{
    if (!m_connected || !m_camera)
        return;
    // An exposure in flight ends through its own path, which says so.
    if (m_exp.active)
        return exposureLost();
    core::Messages &messages = m_window.model().messages();
    const QString detail = m_camera->failureText(messages.texts());
    lostCamera();
    SetCameraControlsEnabled(false);
    messages.MsgResText(9662, detail, 0);
}

// Checks the camera, refreshes readout and lamps, then lets the cooling machine take its step. A
// status or cooler state that cannot be read ends the tick early, but the cooling clock has
// already advanced, so time counts through such gaps.
void CameraTab::cameraTick()
{
    // Milliseconds to seconds: an interval of 2000 adds 2.
    m_cooling.state.clock += timerIntervalMs / 1000.0f;
    if (!m_camera)
        return;
    const auto status = m_camera->cameraStatus();
    if (!status)
        return;
    // These are the same two values that end an exposure as lost in exposureTick.
    if (*status == 0 || *status == 1) {
        // The tab's state first, then the box.
        lostCamera();
        SetCameraControlsEnabled(false);
        m_window.model().messages().MsgRes(6972, 0);
        return;
    }
    const auto on = m_camera->coolerOn();
    if (!on)
        return;
    // With the cooler off the machine is not stepped, so no set point is sent from here.
    if (!*on) {
        ResetTemperatureButton(7423);
        return;
    }
    const auto t = m_camera->temperature();
    const auto p = m_camera->coolerPower();
    static_cast<QPushButton *>(control(QStringLiteral("cmdAcqTemp")))->setText(telescope::TemperatureReadout(t, p));
    const auto sp = m_camera->temperatureSetpoint();
    // Taken before tick() below, which may change it, so both lamps are painted for the same
    // state.
    const bool cooling = m_cooling.state.coolingActive;
    auto paint = [](QLabel *l, const QColor &c) {
        l->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray").arg(c.name()));
    };
    paint(m_tempLamp, telescope::TemperatureLamp(t, sp, cooling));
    paint(m_powerLamp, telescope::PowerLamp(p, cooling));
    m_cooling.setOptions(coolingOptions());
    telescope::CoolingActions a;
    m_cooling.tick(0, t, p, a);
    applyCoolingActions(a);
}

void CameraTab::kingClearClicked()
{
    kingShowInitial = kingShowFinal = kingShowTarget = false;
    m_window.redrawOverlays();
}

// The marks to draw, up to three, depending on the kingShow flags. Sizes are given in twips and
// divided by tpp: at 15, 120 twips make 8 pixels and 150 make 10. A tpp of 0 or less counts as 15,
// and no size falls below 1.
std::vector<PictureView::OverlayMark> CameraTab::kingMarks(int width, int height, double tpp) const
{
    std::vector<PictureView::OverlayMark> marks;
    const auto px = [tpp](int twips) { return std::max(1, int(std::lround(twips / (tpp > 0 ? tpp : 15)))); };
    if (kingShowInitial)
        marks.push_back({kingInitial.x, kingInitial.y, QColor(255, 0, 0), {px(120)}, 1});
    if (kingShowFinal)
        marks.push_back({kingFinal.x, kingFinal.y, QColor(255, 255, 0), {px(120)}, 1});
    if (kingShowTarget) {
        // The target is drawn on the image's border when it lies outside.
        const double x = std::clamp(kingTarget.x, 0.0, double(width));
        const double y = std::clamp(kingTarget.y, 0.0, double(height));
        // Width 0 gives the target two sizes, 120 and 150 twips, with width 1. Other values give
        // one size with the width held to 1..3: 5 becomes 3 and -1 becomes 1.
        const int tw = m_params.get(IntKey::ACQ_option_target_width);
        if (tw == 0)
            marks.push_back({x, y, QColor(0, 255, 255), {px(120), px(150)}, 1});
        else
            marks.push_back({x, y, QColor(0, 255, 255), {px(140)}, std::min(3, std::max(1, int(tw)))});
    }
    return marks;
}

// Brings the step, the timer and both action buttons back to idle. It does not touch the camera's
// frame; callers that may leave a sub-frame set in a connected camera call ResetCameraToFullFrame
// as well.
void CameraTab::kingEnd()
{
    m_king.step = KingStep::Idle;
    m_kingTimer.stop();
    // The controls come back only with a camera to use.
    SetCameraControlsEnabled(m_connected);
    setAction(1, 2, 6302);
    setAction(2, 6, 6312);
    enableAction2(true);
}

// Differs from kingEnd in leaving the role and caption of button 2 alone, because kingFirstStar
// has already set them.
void CameraTab::kingEndB()
{
    m_king.step = KingStep::Idle;
    m_kingTimer.stop();
    SetCameraControlsEnabled(m_connected);
    setAction(1, 2, 6302);
    enableAction2(true);
}

// fullFrame is true only for the first sub-frame; the two images before it are taken in full
// frame, so there is nothing to put back.
void CameraTab::kingFailed(bool fullFrame)
{
    log(6329);
    kingEnd();
    if (fullFrame)
        ResetCameraToFullFrame();
}

// The end of the sub-frame loop, reached through its Stop, a failed image, a lost camera or the
// closing window.
void CameraTab::kingFinish()
{
    log(6314);
    kingEnd();
    ResetCameraToFullFrame();
}

// Starts King's procedure: two full-frame images a lapse apart, whose star shift gives a target,
// then repeated sub-frames. The steps run FirstImage, FirstStar, Lapse, SecondImage, SecondStar,
// FirstSubFrame, Adjust, SubFrames. Image steps advance in kingImageDone, the waits for the user
// in kingContinue, and the lapse by m_kingTimer. It requires a connection, optAcqLightDark0 and
// binning 1.
void CameraTab::kingClicked()
{
    if (busy())
        return;
    core::Messages &messages = m_window.model().messages();
    if (!m_connected) {
        messages.MsgRes(6420, 0);
        return;
    }
    if (static_cast<QRadioButton *>(control(QStringLiteral("optAcqLightDark1")))->isChecked()) {
        messages.MsgRes(6340, 0);
        return;
    }
    if (!static_cast<QRadioButton *>(control(QStringLiteral("optAcqBinning0")))->isChecked()) {
        messages.MsgRes(7100, 0);
        return;
    }
    if (hooks.showInfoWindow)
        hooks.showInfoWindow();
    // Disabled before the first exposure, so AcquireImage finds the controls off and no image of
    // the procedure enables them; they come back when the procedure ends.
    SetCameraControlsEnabled(false);
    const auto lapse =
        telescope::ParseKingLapse(static_cast<QLineEdit *>(control(QStringLiteral("txtAcqKingLapse")))->text());
    if (!lapse) {
        QPointer<CameraTab> alive(this);
        messages.MsgRes(6308, 0);
        if (alive)
            SetCameraControlsEnabled(true);
        return;
    }
    m_params.set(DblKey::ACQ_king_lapse, *lapse);
    kingShowInitial = kingShowFinal = kingShowTarget = false;
    m_window.redrawOverlays();
    log(6315);
    m_king = {};
    m_king.lapse = *lapse;
    m_king.t0 = now(); // the lapse runs from before the first exposure
    // Set before the call, because the callback can run inside AcquireImage when it refuses or
    // when the image is ready at once.
    m_king.step = KingStep::FirstImage;
    AcquireImage(true, -1, -1, -1, -1, false, 0, 0, [this](bool ok) { kingImageDone(ok); });
}

// The callback of all King's images; the step tells which one has arrived. A failure ends the
// procedure, and the step decides whether the full frame has to be restored too.
void CameraTab::kingImageDone(bool ok)
{
    switch (m_king.step) {
    case KingStep::FirstImage:
        if (!ok)
            return kingFailed(false);
        log(6309);
        return kingAwaitUser(KingStep::FirstStar);
    case KingStep::SecondImage:
        if (!ok)
            return kingFailed(false);
        // Loading may have changed zoom and scroll. The view held at the end of the lapse comes
        // back, so the star is looked for in the same part of the picture.
        restoreView(m_king.hold);
        beep(900, 1000, 2); // two tones 100 ms apart
        log(6322);
        return kingAwaitUser(KingStep::SecondStar);
    case KingStep::FirstSubFrame:
        if (!ok)
            return kingFailed(true);
        log(6332);
        return kingAwaitUser(KingStep::Adjust);
    case KingStep::SubFrames:
        // A failed image leaves the loop; otherwise the next one after a short pause.
        if (!ok)
            return kingFinish();
        restoreView(m_king.subHold);
        // The pause returns to the event loop, so a press of the sub-frames' Stop is handled
        // before the next one starts.
        m_kingTimer.start(50);
        return;
    default: return;
    }
}

void CameraTab::kingAwaitUser(KingStep step)
{
    setAction(1, 3, 6310);
    setAction(2, 4, 6311);
    enableAction2(true);
    // The old selection belongs to the previous image. kingFirstStar and kingSecondStar test this
    // flag, so a star has to be picked anew before Continue.
    m_window.star().selected = false;
    m_king.step = step;
}

void CameraTab::kingContinue()
{
    switch (m_king.step) {
    case KingStep::FirstStar: return kingFirstStar();
    case KingStep::SecondStar: return kingSecondStar();
    case KingStep::Adjust: return kingAdjusted();
    default: return; // a Continue left over from an earlier wait
    }
}

void CameraTab::kingCancel()
{
    switch (m_king.step) {
    case KingStep::FirstStar:
    case KingStep::SecondStar:
        log(6313);
        kingEnd();
        return;
    // During the lapse Cancel is on button 1 and a countdown is showing, so both are put back
    // here. Button 2 got its idle role in kingFirstStar and only has to be enabled.
    case KingStep::Lapse:
        m_king.step = KingStep::Idle;
        m_kingTimer.stop();
        log(6313);
        SetCameraControlsEnabled(m_connected);
        setCountdown(QString());
        setAction(1, 2, 6302);
        enableAction2(true);
        return;
    // The camera is still set to the sub-frame at this point, unlike in the earlier waits.
    case KingStep::Adjust:
        log(6313);
        kingEnd();
        ResetCameraToFullFrame();
        return;
    default: return; // an exposure ends through Stop; the sub-frames through their own Stop
    }
}

void CameraTab::cameraGone()
{
    // The camera was lost or disconnected while King's procedure waits for the user, the lapse
    // or the next sub-frame: it ends now. An exposure in flight ends through its own path.
    switch (m_king.step) {
    case KingStep::FirstStar:
    case KingStep::SecondStar:
    case KingStep::Adjust:
        // The failure text, as in kingFailed, and not the cancel text, since the user did not end
        // the procedure.
        log(6329);
        kingEnd();
        return;
    case KingStep::Lapse:
        m_kingTimer.stop();
        setCountdown(QString());
        log(6329);
        kingEnd();
        return;
    case KingStep::SubFrames:
        // With the timer idle a sub-frame is being exposed, and its callback will end the loop.
        if (m_kingTimer.isActive()) {
            m_kingTimer.stop();
            kingFinish();
        }
        return;
    default: return;
    }
}

void CameraTab::kingFirstStar()
{
    // For the lapse button 2 goes idle and button 1 changes from Continue to Cancel.
    setAction(2, 6, 6312);
    enableAction2(false);
    setAction(1, 4, 6311);
    // Continue without a picked star ends the procedure; it does not ask again.
    if (!m_window.star().selected) {
        log(6316);
        kingEndB();
        return;
    }
    kingInitial = {m_window.star().x, m_window.star().y};
    kingShowInitial = true;
    m_window.redrawOverlays();
    // Pattern "0.000" in the user's notation, without digit grouping.
    log(tx(6318) + QStringLiteral("(") + core::FormatNumber(kingInitial.x, QStringLiteral("0.000")) + tx(6319) +
        core::FormatNumber(kingInitial.y, QStringLiteral("0.000")) + QStringLiteral(")"));
    log(6320);
    // The lapse has been running while the user picked the star. With a lapse of 60 s and a pick
    // after 75 s the moment for the second image has passed, so the procedure ends.
    if ((now() - m_king.t0) / 1000.0 > m_king.lapse) {
        // Idle before the box opens, so a Cancel or a lost camera meanwhile finds no wait to end.
        m_king.step = KingStep::Idle;
        QPointer<CameraTab> alive(this);
        m_window.model().messages().MsgRes(6330, 0);
        if (!alive)
            return;
        log(6331);
        kingEnd();
        setCountdown(QString());
        return;
    }
    m_king.step = KingStep::Lapse;
    // An empty text differs from every number, so the first tick sends its caption.
    m_king.shown.clear();
    kingLapseTick();
}

// The elapsed time is computed from t0 at each tick, so late timer events do not add up over a
// long lapse.
void CameraTab::kingLapseTick()
{
    const double elapsed = (now() - m_king.t0) / 1000.0;
    if (elapsed >= m_king.lapse)
        return kingLapseOver();
    const QString left = QString::number(telescope::RoundHalfEven16(m_king.lapse - elapsed));
    // The hook is called only when the rounded seconds change, not at each 50 ms tick.
    if (left != m_king.shown && hooks.setKingTimer)
        hooks.setKingTimer(m_king.shown = left);
    m_kingTimer.start(50);
}

void CameraTab::kingLapseOver()
{
    beep(900, 1000, 1);
    setCountdown(QString());
    setAction(1, 2, 6302);
    // Taken now, so that zooming and scrolling done during the lapse are kept for the second
    // image.
    m_king.hold = holdView();
    m_king.step = KingStep::SecondImage;
    AcquireImage(true, -1, -1, -1, -1, false, 0, 0, [this](bool ok) { kingImageDone(ok); });
}

// Turns the two star positions into the target and starts the first sub-frame. The offset from
// KingPoleFromShift is subtracted from the final position: a star at (500, 400) with an offset of
// (20, -10) gives the target (480, 410).
void CameraTab::kingSecondStar()
{
    setAction(1, 2, 6302);
    setAction(2, 6, 6312);
    enableAction2(false);
    if (!m_window.star().selected) {
        log(6316);
        kingEnd();
        return;
    }
    // Patterns "0.000" and the like in the user's notation, without digit grouping.
    auto pair = [&](double a, double b, int decimals) {
        const QString pattern = QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
        return QStringLiteral("(") + core::FormatNumber(a, pattern) + tx(6319) + core::FormatNumber(b, pattern) +
               QStringLiteral(")");
    };
    kingFinal = {m_window.star().x, m_window.star().y};
    kingShowFinal = true;
    m_window.redrawOverlays();
    log(tx(6323) + pair(kingFinal.x, kingFinal.y, 3));
    const double dx = kingFinal.x - kingInitial.x, dy = kingFinal.y - kingInitial.y;
    const int maxShift = m_params.get(IntKey::ACQ_option_king_max_shift);
    // The limit holds for each axis separately: with 50, a shift of (40, 40) passes and (51, 0)
    // does not.
    if (std::fabs(dx) > maxShift || std::fabs(dy) > maxShift) {
        m_king.step = KingStep::Idle;
        QPointer<CameraTab> alive(this);
        m_window.model().messages().MsgRes(7098, 0);
        if (!alive)
            return;
        log(7099);
        kingEnd();
        ResetCameraToFullFrame();
        return;
    }
    const telescope::KingPole pole =
        telescope::KingPoleFromShift(m_king.lapse, dx, dy, m_params.get(IntKey::ACQ_option_king_star_rot) != 0);
    log(tx(6324) + pair(pole.px, pole.py, 2));
    log(tx(6325) + pair(-pole.px, -pole.py, 2));
    kingTarget = {kingFinal.x - pole.px, kingFinal.y - pole.py};
    log(tx(6326) + pair(kingTarget.x, kingTarget.y, 2));
    const double sampling = m_params.get(SngKey::ACQ_option_sampling);
    // The division by 60 gives minutes: a sampling of 2 and an offset of 90 pixels are logged as
    // 3.00'.
    log(tx(6337) + core::FormatNumber(sampling * pole.px / 60, QStringLiteral("0.00")) + QLatin1Char('\''));
    log(tx(6338) + core::FormatNumber(sampling * pole.py / 60, QStringLiteral("0.00")) + QLatin1Char('\''));
    kingShowTarget = true;
    m_window.redrawOverlays();
    // The sub-frame around the star and the target, kept on the sensor.
    const int W = m_camera ? m_camera->sensorWidth().value_or(0) : 0;
    const int H = m_camera ? m_camera->sensorHeight().value_or(0) : 0;
    const telescope::SubFrame f = telescope::KingSubFrame(kingFinal.x, kingFinal.y, kingTarget.x, kingTarget.y, W, H,
                                                          m_params.get(IntKey::ACQ_option_king_extension));
    // The next pictures show only the sub-frame, so the marks are moved to its origin: x 500 with
    // f.x 300 becomes 200. The log lines above still give full-frame positions.
    for (KingPoint *pt : {&kingInitial, &kingFinal, &kingTarget}) {
        pt->x -= f.x;
        pt->y -= f.y;
    }
    // Kept because kingNextSubFrame asks for the same frame again and again.
    m_king.frame = f;
    log(6422);
    m_king.step = KingStep::FirstSubFrame;
    AcquireImage(false, f.x, f.y, f.w, f.h, false, 0, 0, [this](bool ok) { kingImageDone(ok); });
}

// Fixes the view and thresholds the user has chosen on the first sub-frame and uses them for every
// image of the loop.
void CameraTab::kingAdjusted()
{
    setAction(1, 2, 6302);
    m_king.subHold = holdView();
    m_king.low = m_window.thresholds().lowValue();
    m_king.high = m_window.thresholds().highValue();
    log(6328);
    setAction(2, 5, 6327);
    enableAction2(true);
    // Cleared just before the loop, so a Stop left over from earlier does not end it at once.
    m_kingStopSubframe = false;
    m_king.step = KingStep::SubFrames;
    kingNextSubFrame();
}

// The sub-frames' Stop takes effect here, between two images: one that is being exposed is still
// finished and shown.
void CameraTab::kingNextSubFrame()
{
    if (m_kingStopSubframe)
        return kingFinish();
    const telescope::SubFrame &f = m_king.frame;
    AcquireImage(false, f.x, f.y, f.w, f.h, true, m_king.low, m_king.high, [this](bool ok) { kingImageDone(ok); });
}

// One timer serves two waits, the countdown of the lapse and the pause between sub-frames. The
// step tells them apart, and in any other step the event is ignored.
void CameraTab::kingTimerFired()
{
    if (m_king.step == KingStep::Lapse)
        kingLapseTick();
    else if (m_king.step == KingStep::SubFrames)
        kingNextSubFrame();
}

} // namespace qor::images
