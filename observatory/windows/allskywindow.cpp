/*
 * Builds the form for the camera commands in code and turns its fields into command frames for the
 * service platform. The acquisition, time-lapse and analysis launches check their fields, store
 * them as settings, and then run as a chain of callbacks: link opened, frame sent, pause, link
 * closed. The loop stop, the cache clearing and the status request leave the exchange to a
 * platform call and wait for its answer. begin() and end() bracket each such chain, so working()
 * stays true until the last callback has run. The callbacks carry a QPointer to the window,
 * because closing it from its frame deletes it while an answer may still be pending.
 */
#include "observatory/windows/allskywindow.h"

#include "core/windowplacement.h"
#include "observatory/console/allskyexposure.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/framebuilder.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

// Time left between sending a frame and closing the link.
constexpr int kPauseAfterSendMs = 200;
// Further wait, after the link is closed, before a time-lapse launch asks for the status.
constexpr int kPauseBeforeStatusMs = 1000;

QString localeNumber(float value)
{
    // The command text of the value with the user's decimal separator.
    QString t = SingleText(value);
    return t.replace(u'.', QLocale().decimalPoint());
}

} // namespace

// Creates the controls group by group, then the position, the settings and the first status
// request. The order matters at the end: loadSettings() writes to nearly all the fields and boxes,
// and refreshStatus() needs the status label and the time-lapse buttons. Object names are part of
// the interface, since control() finds widgets by them.
AllSkyWindow::AllSkyWindow(ConsoleController &console, ServicePlatform &platform, const core::UiTexts &texts,
                           ConsoleAsker &asker, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_console(console), m_platform(platform), m_params(console.params()), m_texts(texts),
      m_asker(asker)
{
    setObjectName(QStringLiteral("fmTarvAllsky"));
    setWindowTitle(texts.text(8638));
    auto *root = new QVBoxLayout(this);

    auto *acq = new QGroupBox(QStringLiteral("FITS Image Acquisition"), this);
    acq->setObjectName(QStringLiteral("fraAcquisition"));
    auto *acqGrid = new QGridLayout(acq);
    m_acqExposure = edit(QStringLiteral("txtAcquisitionExposure"), acq);
    m_acqGain = edit(QStringLiteral("txtAcquisitionGain"), acq);
    m_acqRoot = edit(QStringLiteral("txtAcquisitionFileRoot"), acq);
    acqGrid->addWidget(new QLabel(QStringLiteral("Exposure (s):"), acq), 0, 0);
    acqGrid->addWidget(m_acqExposure, 0, 1);
    acqGrid->addWidget(new QLabel(QStringLiteral("Gain:"), acq), 0, 2);
    acqGrid->addWidget(m_acqGain, 0, 3);
    acqGrid->addWidget(new QLabel(QStringLiteral("File Root:"), acq), 1, 0);
    acqGrid->addWidget(m_acqRoot, 1, 1, 1, 3);
    acqGrid->addWidget(button(QStringLiteral("cmdAcqusition"), QStringLiteral("Acquire Image"), acq, &AllSkyWindow::acquire), 0, 4, 2, 1);
    root->addWidget(acq);

    auto *tl = new QGroupBox(QStringLiteral("Time Lapse"), this);
    tl->setObjectName(QStringLiteral("fraTimeLapse"));
    auto *tlGrid = new QGridLayout(tl);
    m_tlExposure = edit(QStringLiteral("txtAllskyExposure"), tl);
    m_tlGain = edit(QStringLiteral("txtAllskyGain"), tl);
    m_tlCount = edit(QStringLiteral("txtAllskyNbExposures"), tl);
    tlGrid->addWidget(new QLabel(QStringLiteral("Exposure (s):"), tl), 0, 0);
    tlGrid->addWidget(m_tlExposure, 0, 1);
    tlGrid->addWidget(new QLabel(QStringLiteral("Gain:"), tl), 0, 2);
    tlGrid->addWidget(m_tlGain, 0, 3);
    tlGrid->addWidget(new QLabel(QStringLiteral("Number of exposures:"), tl), 1, 0);
    tlGrid->addWidget(m_tlCount, 1, 1);
    // These three buttons are kept as members because applyStatus() enables and disables them; the
    // other command buttons are not touched after creation.
    m_launch = button(QStringLiteral("cmdAllSkyLaunchTimeLapse"), QStringLiteral("Launch Time-Lapse"), tl, &AllSkyWindow::launchTimeLapse);
    m_stop = button(QStringLiteral("cmdAllSkyStopTimeLapse"), QStringLiteral("Stop Time-Lapse"), tl, &AllSkyWindow::stopTimeLapse);
    m_clear = button(QStringLiteral("cmdAllSkyClearCache"), QStringLiteral("Clear Cache"), tl, &AllSkyWindow::clearCache);
    auto *tlButtons = new QHBoxLayout;
    tlButtons->addWidget(m_launch);
    tlButtons->addWidget(m_stop);
    tlButtons->addWidget(m_clear);
    tlButtons->addWidget(button(QStringLiteral("cmdAllskyRefresh"), QStringLiteral("Update Status"), tl, &AllSkyWindow::refreshStatus));
    tlGrid->addLayout(tlButtons, 2, 0, 1, 4);
    // Only the time-lapse fields get the filter that selects their whole text when they receive
    // the focus.
    for (QLineEdit *e : {m_tlExposure, m_tlGain, m_tlCount})
        e->installEventFilter(this);
    root->addWidget(tl);

    auto *sa = new QGroupBox(QStringLiteral("Sky Analysis"), this);
    sa->setObjectName(QStringLiteral("fraSkyAnalysis"));
    auto *saGrid = new QGridLayout(sa);
    // The button ids 0 to 3 are the mode numbers used by chooseMode(), by startSkyAnalysis() and
    // in the stored setting, so the captions must keep this order.
    m_modes = new QButtonGroup(this);
    const char *modeCaptions[4] = {"Take Picture", "Use cached FITS file", "Process list of cached FITS",
                                   "Take a series of pictures"};
    for (int i = 0; i < 4; ++i) {
        auto *option = new QRadioButton(QString::fromLatin1(modeCaptions[i]), sa);
        option->setObjectName(QStringLiteral("optSkyAnalysisMode(%1)").arg(i));
        m_modes->addButton(option, i);
        saGrid->addWidget(option, i, 0, 1, 2);
    }
    // idClicked comes from user clicks only. Code that checks an option itself has to call
    // chooseMode() afterwards, as loadSettings() does.
    connect(m_modes, &QButtonGroup::idClicked, this, &AllSkyWindow::chooseMode);
    m_saExposure = edit(QStringLiteral("txtSkyAnalysisExposure"), sa);
    m_saGain = edit(QStringLiteral("txtSkyAnalysisGain"), sa);
    m_saRoot = edit(QStringLiteral("txtSkyAnalysisRoot"), sa);
    m_saList = edit(QStringLiteral("txtSkyAnalysisList"), sa);
    m_saNumber = edit(QStringLiteral("txtSkyAnalysisNumber"), sa);
    m_saDelay = edit(QStringLiteral("txtSkyAnalysisDelay"), sa);
    saGrid->addWidget(new QLabel(QStringLiteral("Exposure (s):"), sa), 0, 2);
    saGrid->addWidget(m_saExposure, 0, 3);
    saGrid->addWidget(new QLabel(QStringLiteral("Gain:"), sa), 0, 4);
    saGrid->addWidget(m_saGain, 0, 5);
    saGrid->addWidget(new QLabel(QStringLiteral("File Root:"), sa), 1, 2);
    saGrid->addWidget(m_saRoot, 1, 3, 1, 3);
    saGrid->addWidget(m_saList, 2, 2, 1, 4);
    saGrid->addWidget(new QLabel(QStringLiteral("Number:"), sa), 3, 2);
    saGrid->addWidget(m_saNumber, 3, 3);
    saGrid->addWidget(new QLabel(QStringLiteral("Delay:"), sa), 3, 4);
    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(m_saDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("minutes"), sa));
    saGrid->addLayout(delayRow, 3, 5);
    // Makes a check box named for control(); the caller places it in the grid.
    auto check = [sa](const char *name, const char *caption) {
        auto *c = new QCheckBox(QString::fromLatin1(caption), sa);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    m_unitEmail = check("chkSkyAnalysisSendUnitEmail", "Send Unit Email");
    m_addFits = check("chkSkyAnalysisAddFitsToEmail", "Add FITS to Email");
    m_combine = check("chkSkyAnalysisCombineResults", "Combine results");
    m_cachedSolve = check("chkSkyAnalysisCachedSolve", "Use cached solve solution");
    m_summaryEmail = check("chkSkyAnalysisSendSummaryEmail", "Send Summary Email");
    saGrid->addWidget(m_unitEmail, 4, 0, 1, 2);
    saGrid->addWidget(m_addFits, 4, 2, 1, 2);
    saGrid->addWidget(m_combine, 4, 4, 1, 2);
    saGrid->addWidget(m_cachedSolve, 5, 0, 1, 2);
    saGrid->addWidget(m_summaryEmail, 5, 2, 1, 2);
    auto *saButtons = new QHBoxLayout;
    saButtons->addWidget(button(QStringLiteral("cmdSkyAnalysisStart"), QStringLiteral("Start Sky Analysis Process"), sa,
                                &AllSkyWindow::startSkyAnalysis));
    saButtons->addWidget(button(QStringLiteral("cmdSkyAnalysisStop"), QStringLiteral("Stop Sky Analysis Process"), sa,
                                &AllSkyWindow::stopSkyAnalysis));
    saGrid->addLayout(saButtons, 6, 0, 1, 6);
    root->addWidget(sa);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Status:"), this));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblAllskyStatus"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMinimumWidth(420);
    bottom->addWidget(m_status, 1);
    bottom->addWidget(button(QStringLiteral("cmdAllskyClose"), QStringLiteral("Close"), this, &AllSkyWindow::closeByButton));
    root->addLayout(bottom);

    // Position (twips), kept on the screen.
    core::RestoreWindowPlace(*this, m_params, SngKey::Tarv_allsky_left, SngKey::Tarv_allsky_top,
                             m_params.environment().twipsPerPixel);
    // Runs before the status request so that the form already shows the stored values while the
    // answer is awaited.
    loadSettings();
    refreshStatus();
}

// Makes a field whose object name lets control() find it. The parent owns it, so the window never
// deletes its fields itself.
QLineEdit *AllSkyWindow::edit(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Makes a command button wired to a member function without parameters. This is why the commands
// read their input from the fields instead of taking arguments.
QPushButton *AllSkyWindow::button(const QString &name, const QString &caption, QWidget *parent, void (AllSkyWindow::*slot)())
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
}

// Searches the whole tree of children, so controls inside the group boxes are found too; an
// unknown name gives a null pointer.
QWidget *AllSkyWindow::control(const QString &name) const { return findChild<QWidget *>(name); }

// Fills the form from the stored settings. It runs once, in the constructor, so a window that was
// only hidden keeps the texts the user left in it.
void AllSkyWindow::loadSettings()
{
    m_acqExposure->setText(localeNumber(m_params.get(SngKey::Tarv_acquisition_exposure)));
    m_acqGain->setText(QString::number(m_params.get(IntKey::Tarv_acquisition_gain)));
    m_acqRoot->setText(m_params.get(StrKey::Tarv_acquisition_file_root));
    m_tlExposure->setText(localeNumber(m_params.get(SngKey::Tarv_allsky_exposure)));
    m_tlGain->setText(QString::number(m_params.get(IntKey::Tarv_allsky_gain)));
    m_tlCount->setText(QString::number(m_params.get(LngKey::Tarv_allsky_nbexposures)));
    m_saExposure->setText(localeNumber(m_params.get(SngKey::Tarv_skyanalysis_exposure)));
    m_saGain->setText(QString::number(m_params.get(IntKey::Tarv_skyanalysis_gain)));
    m_saRoot->setText(m_params.get(StrKey::Tarv_skyanalysis_root));
    m_saList->setText(m_params.get(StrKey::Tarv_skyanalysis_list));
    m_saNumber->setText(QString::number(m_params.get(IntKey::Tarv_skyanalysis_number)));
    m_saDelay->setText(QString::number(m_params.get(IntKey::Tarv_skyanalysis_delay)));
    // Flags are stored as integers, and only the value 1 ticks a box. startSkyAnalysis() writes
    // them back as 1 or 0.
    m_unitEmail->setChecked(m_params.get(IntKey::Tarv_skyanalysis_send_unit_email) == 1);
    m_addFits->setChecked(m_params.get(IntKey::Tarv_skyanalysis_add_fits) == 1);
    m_combine->setChecked(m_params.get(IntKey::Tarv_skyanalysis_combine_results) == 1);
    m_cachedSolve->setChecked(m_params.get(IntKey::Tarv_skyanalysis_cached_solve) == 1);
    m_summaryEmail->setChecked(m_params.get(IntKey::Tarv_skyanalysis_send_summary_email) == 1);
    int mode = m_params.get(IntKey::Tarv_skyanalysis_mode);
    // A stored mode outside 0 to 3 has no button, and button(mode) would return null on the next
    // step; mode 0 replaces it.
    if (mode < 0 || mode > 3)
        mode = 0;
    m_modes->button(mode)->setChecked(true);
    // setChecked() does not emit idClicked, so the fields have to be matched to the mode
    // explicitly.
    chooseMode(mode);
}

// Enables just the inputs that belong to the mode. For example, mode 2 opens the list, the combine
// box, the cached-solve box and the summary e-mail box, and closes the exposure, gain, root,
// number and delay fields. The texts of closed fields stay as they are and are still checked when
// the analysis starts.
void AllSkyWindow::chooseMode(int mode)
{
    // A line edit also changes its background: the normal base colour when enabled, the button
    // colour when disabled. The colours come from the application palette rather than the field's
    // own, which an earlier call may have altered.
    auto state = [this](QWidget *w, bool on) {
        w->setEnabled(on);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, QApplication::palette().color(on ? QPalette::Base : QPalette::Button));
            e->setPalette(p);
        }
    };
    state(m_saRoot, mode == 1);
    state(m_saExposure, mode == 0 || mode == 3);
    state(m_saGain, mode == 0 || mode == 3);
    state(m_saList, mode == 2);
    state(m_combine, mode == 2);
    state(m_cachedSolve, mode == 1 || mode == 2);
    state(m_summaryEmail, mode == 2 || mode == 3);
    state(m_saNumber, mode == 3);
    state(m_saDelay, mode == 3);
}

void AllSkyWindow::setStatus(const QString &text) { m_status->setText(text); }

// Reads an exposure in seconds, accepted from 0.00001 to 30 inclusive. The text is first checked
// for its form and then for its range, each with its own message. `value` is written before the
// range check, so callers may use it only when the result is true.
bool AllSkyWindow::checkExposure(const QString &text, float &value)
{
    if (!core::IsSingle(text)) {
        m_asker.message(m_texts.text(8128), false);
        return false;
    }
    value = QLocale().toFloat(text);
    // Written as a negated "inside the range" test so that a NaN, for which both comparisons are
    // false, is refused as well. A failed conversion gives 0 and is refused here too.
    if (!(value >= 0.00001f && value <= 30.0f)) {
        m_asker.message(m_texts.text(8639), false);
        return false;
    }
    return true;
}

// Checks a text as a whole number from `minimum` to `maximum`, both included. The caller passes
// the numbers of the two messages, one for a text that is no integer and one for a value outside
// the range. `value` is written on success only.
bool AllSkyWindow::checkInteger(const QString &text, int notInteger, int outOfRange, int minimum, int maximum, int &value)
{
    if (!core::IsSignedInteger(text)) {
        m_asker.message(m_texts.text(notInteger), false);
        return false;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // A number too long for 64 bits has the form of an integer but fails to convert, so it gets
    // the range message.
    if (!ok || v < minimum || v > maximum) {
        m_asker.message(m_texts.text(outOfRange), false);
        return false;
    }
    // The value lies between two int limits here, so the cast loses nothing.
    value = int(v);
    return true;
}

// Runs one command whose only feedback is the two status texts. It returns before the work is
// done: opening and pausing are asynchronous, and end() is called either in the failed-open branch
// or after the pause. The strings are captured by value because the caller's temporaries are gone
// by then.
void AllSkyWindow::sendCommand(const QString &frame, const QString &before, const QString &after)
{
    begin();
    QPointer<AllSkyWindow> self(this);
    m_platform.Open([this, self, frame, before, after](bool ok) {
        // Nothing may be touched through `this` before the QPointer is tested; a null pointer
        // means that the window was deleted while the link was opening.
        if (!self)
            return;
        if (!ok) {
            setStatus(QStringLiteral("Unable to open connection to the All-Sky platform"));
            end();
            return;
        }
        setStatus(before);
        m_platform.Send(frame);
        // Captured apart from `this` because the link has to be closed after the pause even if the
        // window has been deleted by then.
        ServicePlatform *platform = &m_platform;
        // The platform answers these commands nothing: once the text is sent, it is reported.
        m_console.pause(kPauseAfterSendMs, [this, self, platform, after] {
            if (self) {
                setStatus(after);
                end();
            }
            // Stands outside the test of `self` so that the link is closed in both cases.
            platform->Close();
        });
    });
}

// Launches a single FITS exposure through the same frame type as the sky analysis. The fields
// follow the order in startSkyAnalysis(): code 6, cached-solve field 0, file root, three e-mail
// fields at 0, number 1, delay 0, exposure and gain.
void AllSkyWindow::acquire()
{
    float exposure = 0;
    int gain = 0;
    // The checks stop at the first failure, so the user sees one message at a time.
    if (!checkExposure(m_acqExposure->text(), exposure)
        || !checkInteger(m_acqGain->text(), 8642, 8641, 1, 30, gain))
        return;
    const QString frame = FrameBuilder(QStringLiteral("sky_analysis_start"))
                              .integer(6).integer(0).text(m_acqRoot->text()).integer(0).integer(0).integer(0)
                              .integer(1).integer(0).text(SingleText(exposure)).integer(gain).frame();
    // An empty frame means that the builder could not make the command. Returning here keeps the
    // refused input out of the stored settings.
    if (frame.isEmpty()) {
        m_asker.message(m_texts.text(10452), false);
        return;
    }
    m_params.set(SngKey::Tarv_acquisition_exposure, exposure);
    // The setting holds 16 bits; the gain was limited to 1 to 30 above, so it fits.
    m_params.set(IntKey::Tarv_acquisition_gain, std::int16_t(gain));
    m_params.set(StrKey::Tarv_acquisition_file_root, m_acqRoot->text());
    sendCommand(frame, QStringLiteral("Launching FITS exposure..."), QStringLiteral("FITS exposure launched"));
}

// Launches the time-lapse loop and shows the platform's status about 1.2 seconds after the frame
// was sent. It has its own callback chain instead of sendCommand() because the final text comes
// from refreshStatus() and not from a fixed string.
void AllSkyWindow::launchTimeLapse()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        setStatus(QStringLiteral("Access to Service Controller is not enabled"));
        return;
    }
    float exposure = 0;
    int count = 0, gain = 0;
    if (!checkExposure(m_tlExposure->text(), exposure)
        || !checkInteger(m_tlCount->text(), 8077, 8640, 0, 99999, count)
        || !checkInteger(m_tlGain->text(), 8642, 8641, 1, 30, gain))
        return;
    m_params.set(SngKey::Tarv_allsky_exposure, exposure);
    // The count may reach 99999, beyond the 32767 of a 16-bit setting, hence the long key.
    m_params.set(LngKey::Tarv_allsky_nbexposures, count);
    m_params.set(IntKey::Tarv_allsky_gain, std::int16_t(gain));
    // With exposure 2.5, gain 10 and count 100 the command reads
    // "tarv_cmd_allsky_loop;2.5;10;0;tarv_as;100;0;jpg;$".
    const QString frame = QStringLiteral("tarv_cmd_allsky_loop;%1;%2;0;tarv_as;%3;0;jpg;$")
                              .arg(SingleText(exposure)).arg(gain).arg(count);
    begin();
    QPointer<AllSkyWindow> self(this);
    m_platform.Open([this, self, frame](bool ok) {
        if (!self)
            return;
        if (!ok) {
            setStatus(QStringLiteral("Unable to open connection to the All-Sky platform"));
            end();
            return;
        }
        setStatus(QStringLiteral("Launching Time-Lapse..."));
        m_platform.Send(frame);
        ServicePlatform *platform = &m_platform;
        // Both objects are captured by pointer so that the outer pause can close the link and
        // start the second pause without reaching through a window that may be gone.
        ConsoleController *console = &m_console;
        m_console.pause(kPauseAfterSendMs, [this, self, platform, console] {
            platform->Close();
            // The status is requested after the link has been closed and a second has passed, and
            // the window is tested again because it may have been deleted during either pause.
            console->pause(kPauseBeforeStatusMs, [this, self] {
                if (!self)
                    return;
                // refreshStatus() calls begin() for its own request before end() closes the
                // launch, so working() has no gap between the two when the answer comes later.
                refreshStatus();
                end();
            });
        });
    });
}

// Asks the platform to end the loop and reports the result it gives. The time-lapse buttons keep
// their state until the next status is applied.
void AllSkyWindow::stopTimeLapse()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        setStatus(QStringLiteral("access to Service Controller is not enabled"));
        return;
    }
    begin();
    QPointer<AllSkyWindow> self(this);
    m_platform.StopAllSkyLoop([this, self](bool ok) {
        if (!self)
            return;
        setStatus(ok ? QStringLiteral("Acquisition loop has been stopped") : QStringLiteral("Acquisition loop stop has failed"));
        end();
    });
}

void AllSkyWindow::clearCache()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        setStatus(QStringLiteral("access to Service Controller is not enabled"));
        return;
    }
    // Any answer other than Yes leaves the cache alone. The question comes before begin(), so an
    // open dialog does not count as work under way.
    if (m_asker.ask(m_texts.text(8624), m_texts.text(8623), false) != Answer::Yes)
        return;
    begin();
    QPointer<AllSkyWindow> self(this);
    m_platform.ClearAllSkyCache([this, self](bool ok) {
        if (!self)
            return;
        setStatus(ok ? QStringLiteral("Cache has been cleared") : QStringLiteral("Cache clear has failed"));
        end();
    });
}

// Requests the platform's status and applies it when it arrives. If access is disabled, only the
// text changes and the buttons stay as they were.
void AllSkyWindow::refreshStatus()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        setStatus(QStringLiteral("Access to Service Controller is not enabled"));
        return;
    }
    setStatus(QStringLiteral("Requesting status..."));
    begin();
    QPointer<AllSkyWindow> self(this);
    m_platform.GetAllSkyStatus([this, self](const AllSkyCameraStatus &status) {
        if (!self)
            return;
        applyStatus(status);
        end();
    });
}

// Translates a camera status into the label text and the three button states. The flags start as
// false, so a state that does not set them, such as 0, 2, 4 or 7, disables launch, stop and clear
// until another status arrives. "Update Status" is not among them and stays available.
void AllSkyWindow::applyStatus(const AllSkyCameraStatus &s)
{
    const int state = s.State;
    bool launch = false, stop = false, clear = false;
    QString text;
    switch (state) {
    case 0: text = QStringLiteral("Unknown state"); break;
    case 1: text = QStringLiteral("Idle"), launch = clear = true; break;
    case 2: text = QStringLiteral("An acquisition process has started"); break;
    case 3: {
        text = QStringLiteral("Ready   file=%1   ID=%2   msg=%3   single=%4   loop=%5")
                   .arg(s.File).arg(s.Code).arg(s.Message).arg(s.Single).arg(s.Loop);
        // A loop counts as running only when Loop is 1 and Single is not 1. Loop 1 with Single 0
        // offers only the stop button; Loop 1 with Single 1 offers launch and clear instead.
        const bool loop = s.Loop == 1 && s.Single != 1;
        launch = clear = !loop;
        stop = loop;
        break;
    }
    case 4: text = QStringLiteral("Busy"); break;
    case 5: text = QStringLiteral("Acquisition process has been stopped"), launch = clear = true; break;
    case 6: text = QStringLiteral("Buffer has been cleared"), launch = clear = true; break;
    case 7: text = QStringLiteral("Transfer under way"); break;
    case 8: text = QStringLiteral("Failure ") + QString::number(s.Code), launch = clear = true; break;
    case 9: text = QStringLiteral("Error ") + QString::number(s.Code), launch = clear = true; break;
    default: text = QStringLiteral("Internal error: state not recognized"); break;
    }
    setStatus(text);
    m_launch->setEnabled(launch);
    m_stop->setEnabled(stop);
    m_clear->setEnabled(clear);
}

// Checks the form, builds the analysis frame, stores all the settings and sends it. Nothing is
// stored if a check or the frame fails.
void AllSkyWindow::startSkyAnalysis()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        setStatus(QStringLiteral("Access to Service Controller is not enabled"));
        return;
    }
    float exposure = 0;
    int gain = 0, number = 0, delay = 0;
    // Every field is checked, those the mode does not use too.
    if (!checkExposure(m_saExposure->text(), exposure) || !checkInteger(m_saGain->text(), 8642, 8641, 1, 30, gain)
        || !checkInteger(m_saNumber->text(), 8679, 8680, 1, 200, number)
        || !checkInteger(m_saDelay->text(), 8681, 8682, 10, 600, delay))
        return;
    // checkedId() is -1 when no option is checked; that counts as mode 0.
    const int mode = std::max(0, m_modes->checkedId());
    // The frame's code is not the mode number: modes 0 and 1 become 1 and 2, mode 2 becomes 4 with
    // combined results and 3 without, and mode 3 becomes 5.
    int code = 1;
    QString text;
    switch (mode) {
    case 0: code = 1, text = m_saRoot->text(); break;
    case 1: code = 2, text = m_saRoot->text(); break;
    case 2: code = m_combine->isChecked() ? 4 : 3, text = m_saList->text(); break;
    default: code = 5; break;
    }
    // The second field is inverted: a ticked "Use cached solve solution" sends 0 and an unticked
    // one sends 1. The setting stored further down keeps the box's own sense, 1 for ticked.
    const QString frame = FrameBuilder(QStringLiteral("sky_analysis_start"))
                              .integer(code).integer(m_cachedSolve->isChecked() ? 0 : 1).text(text)
                              .integer(m_unitEmail->isChecked() ? 1 : 0).integer(m_summaryEmail->isChecked() ? 1 : 0)
                              .integer(m_addFits->isChecked() ? 1 : 0).integer(number).integer(delay)
                              .text(SingleText(exposure)).integer(gain).frame();
    if (frame.isEmpty()) {
        m_asker.message(m_texts.text(10452), false);
        return;
    }
    m_params.set(IntKey::Tarv_skyanalysis_mode, std::int16_t(mode));
    m_params.set(SngKey::Tarv_skyanalysis_exposure, exposure);
    m_params.set(IntKey::Tarv_skyanalysis_gain, std::int16_t(gain));
    m_params.set(StrKey::Tarv_skyanalysis_root, m_saRoot->text());
    m_params.set(StrKey::Tarv_skyanalysis_list, m_saList->text());
    m_params.set(IntKey::Tarv_skyanalysis_send_unit_email, std::int16_t(m_unitEmail->isChecked() ? 1 : 0));
    m_params.set(IntKey::Tarv_skyanalysis_add_fits, std::int16_t(m_addFits->isChecked() ? 1 : 0));
    m_params.set(IntKey::Tarv_skyanalysis_combine_results, std::int16_t(m_combine->isChecked() ? 1 : 0));
    m_params.set(IntKey::Tarv_skyanalysis_cached_solve, std::int16_t(m_cachedSolve->isChecked() ? 1 : 0));
    m_params.set(IntKey::Tarv_skyanalysis_send_summary_email, std::int16_t(m_summaryEmail->isChecked() ? 1 : 0));
    m_params.set(IntKey::Tarv_skyanalysis_number, std::int16_t(number));
    m_params.set(IntKey::Tarv_skyanalysis_delay, std::int16_t(delay));
    sendCommand(frame, QStringLiteral("Launching Sky Analysis..."), QStringLiteral("Sky Analysis launched"));
}

void AllSkyWindow::stopSkyAnalysis()
{
    sendCommand(QStringLiteral("tarv_cmd_sky_analysis_stop;$"), QStringLiteral("Stopping Sky Analysis..."),
                QStringLiteral("Sky Analysis stopped"));
}

// Stores the place under the same two keys and the same twips scale that the constructor uses to
// restore it. Without a consoleNormal function the place is always stored; with one, only when it
// returns true.
void AllSkyWindow::savePosition()
{
    if (consoleNormal && !consoleNormal())
        return;
    core::StoreWindowPlace(*this, m_params, SngKey::Tarv_allsky_left, SngKey::Tarv_allsky_top,
                           m_params.environment().twipsPerPixel);
}

// Hides the window without deleting it, so its fields, its status text and pending callbacks live
// on. The close event is not involved, and the position is therefore saved here.
void AllSkyWindow::closeByButton()
{
    savePosition();
    hide();
}

// Escape works like the Close button; a plain QWidget does not react to it by itself.
void AllSkyWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeByButton();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AllSkyWindow::closeEvent(QCloseEvent *event)
{
    // Closed from its frame the window is unloaded: the next opening reads the settings again.
    savePosition();
    // Qt looks at this attribute after the close event has been handled, so setting it here still
    // has the window deleted. It is not set earlier, and hide() does not trigger it.
    setAttribute(Qt::WA_DeleteOnClose, true);
    QWidget::closeEvent(event);
}

bool AllSkyWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The selection waits for the next turn of the event loop, because the mouse press that gives
    // the focus would otherwise place the cursor and clear it. The field is the timer's context,
    // so nothing runs if it is destroyed first.
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::observatory
