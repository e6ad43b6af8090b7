/*
 * Three application-modal dialogs that let the user enter values and pass them to the mount, the
 * camera or the power switch through the ConsoleController. Widgets are built once in the
 * constructors, and each showEvent brings them up to date from the ParamStore or the console
 * state, so the same dialog object can be hidden and shown again. The choices of the goto and
 * delayed exposure windows go back into the ParamStore, and later steps read them from there
 * instead of from the widgets. Commands leave only after the checks of their dialog have passed.
 */
#include "observatory/windows/consoledialogs.h"
#include <QDateTime>

#include "observatory/console/consolecontroller.h"
#include "observatory/console/consoledialogs.h"
#include "observatory/console/framebuilder.h"
#include "observatory/console/gotocalibr.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::observatory {

using core::DblKey;
using core::IntKey;
using core::StrKey;

// ---- Goto and calibration ---------------------------------------------------------------------

GotoCalibrDialog::GotoCalibrDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_console(console), m_texts(texts)
{
    setObjectName(QStringLiteral("fmTarvGotoCalibr"));
    setWindowTitle(texts.text(8222));
    setWindowModality(Qt::ApplicationModal);
    auto *root = new QVBoxLayout(this);
    auto *modes = new QHBoxLayout;
    const int modeTexts[3] = {5308, 5309, 5871};
    for (int i = 0; i < 3; ++i) {
        // The three radio buttons share this dialog as parent, so Qt keeps them exclusive. The
        // handler is on clicked, which setChecked() does not emit: showEvent can select a mode
        // without writing the parameter.
        m_modes[std::size_t(i)] = new QRadioButton(texts.text(modeTexts[i]), this);
        m_modes[std::size_t(i)]->setObjectName(QStringLiteral("optCalibrAlpha(%1)").arg(i));
        modes->addWidget(m_modes[std::size_t(i)]);
        connect(m_modes[std::size_t(i)], &QRadioButton::clicked, this, [this, i] {
            // Stored before applyMode runs, because setFirstFieldLength reads the mode from the
            // parameters and not from its caller.
            m_console.params().set(IntKey::Tarv_calibr_alpha_ra, std::int16_t(i));
            applyMode(i);
        });
    }
    root->addLayout(modes);
    m_h12 = new QCheckBox(texts.text(5411), this);
    m_h12->setObjectName(QStringLiteral("chkOptionsHAngle12"));
    m_h12->installEventFilter(this);
    root->addWidget(m_h12);
    const char *names[6] = {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs", "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"};
    // Builds one row of three fields; first is the offset into names and m_fields, so
    // group(m_delta, 3, …) with i = 1 creates txtCalibrDEm as m_fields[4]. The event filter on
    // each field serves the select-on-focus in eventFilter.
    auto group = [&](QGroupBox *&box, int first, const QStringList &units) {
        box = new QGroupBox(this);
        auto *row = new QHBoxLayout(box);
        for (int i = 0; i < 3; ++i) {
            auto *e = new QLineEdit(box);
            e->setObjectName(QString::fromLatin1(names[first + i]));
            e->setMaximumWidth(60);
            e->installEventFilter(this);
            m_fields[std::size_t(first + i)] = e;
            row->addWidget(e);
            auto *unit = new QLabel(units[i], box);
            // Only the units of the first group are kept, since applyMode switches them between
            // hours and degrees; those of the second group stay as built.
            if (first == 0)
                m_units[std::size_t(i)] = unit;
            row->addWidget(unit);
        }
        root->addWidget(box);
    };
    group(m_alpha, 0, {QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s")});
    group(m_delta, 3, {QStringLiteral("°"), QStringLiteral("'"), QStringLiteral("\"")});
    m_alpha->setObjectName(QStringLiteral("fraCalibrAlpha"));
    m_delta->setObjectName(QStringLiteral("fraCalibrDelta"));
    auto *buttons = new QHBoxLayout;
    const int commandTexts[2] = {5310, 5403};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QPushButton(texts.text(commandTexts[i]), this);
        b->setObjectName(QStringLiteral("cmdGotoCalibr(%1)").arg(i));
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
        // a coordinate field could press a button and start a mount command.
        b->setAutoDefault(false);
        m_commands[std::size_t(i)] = b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { gotoCalibr(i); });
    }
    m_cancel = new QPushButton(texts.text(8221), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    root->addLayout(buttons);
}

// Refills the window from the stored parameters at each opening, so edits abandoned with Cancel do
// not come back.
void GotoCalibrDialog::showEvent(QShowEvent *event)
{
    const core::ParamStore &p = m_console.params();
    m_h12->setChecked(p.get(IntKey::Tarv_alpha_12) == 1);
    // A stored mode outside 0..2 would index past m_modes, so it is shown as mode 0. The parameter
    // itself is left as it is until a mode is clicked.
    int mode = p.get(IntKey::Tarv_calibr_alpha_ra);
    if (mode < 0 || mode > 2)
        mode = 0;
    m_modes[std::size_t(mode)]->setChecked(true);
    // Must come before the texts are set: it sets the length limit of the first field, and a limit
    // of 2 left from an earlier mode would cut a stored "120" to "12".
    applyMode(mode);
    const StrKey keys[6] = {StrKey::Tarv_calibr_alpha_text_h, StrKey::Tarv_calibr_alpha_text_m,
                            StrKey::Tarv_calibr_alpha_text_s, StrKey::Tarv_calibr_delta_text_d,
                            StrKey::Tarv_calibr_delta_text_m, StrKey::Tarv_calibr_delta_text_s};
    for (int i = 0; i < 6; ++i)
        m_fields[std::size_t(i)]->setText(p.get(keys[i]));
    QDialog::showEvent(event);
}

bool GotoCalibrDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_h12 && event->type() == QEvent::MouseButtonRelease) {
        // After the box has taken the click.
        QTimer::singleShot(0, this, [this] {
            m_console.params().set(IntKey::Tarv_alpha_12, std::int16_t(m_h12->isChecked() ? 1 : 0));
            setFirstFieldLength();
        });
    } else if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because the mouse press that
        // gave the focus is handled after FocusIn and would clear it. The field is the timer's
        // context, so nothing runs if it is destroyed first.
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

// Changes titles, units and the first field's limit only; numbers already typed are not converted
// to the new mode.
void GotoCalibrDialog::applyMode(int mode)
{
    m_alpha->setTitle(m_texts.text(mode == 0 ? 5869 : mode == 1 ? 5868 : 5872));
    m_delta->setTitle(m_texts.text(mode == 2 ? 5873 : 5870));
    const QStringList units = mode == 2 ? QStringList{QStringLiteral("°"), QStringLiteral("'"), QStringLiteral("\"")}
                                        : QStringList{QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s")};
    for (int i = 0; i < 3; ++i)
        m_units[std::size_t(i)]->setText(units[i]);
    setFirstFieldLength();
}

void GotoCalibrDialog::setFirstFieldLength()
{
    const int mode = m_console.params().get(IntKey::Tarv_calibr_alpha_ra);
    const bool h12 = m_console.params().get(IntKey::Tarv_alpha_12) == 1;
    // Mode 2 is in degrees and needs three characters, as in 120. Mode 0 gets three with the
    // 12-hour option and two without it, and mode 1 has two. The option changes the limit, so its
    // handler in eventFilter calls this method too.
    m_fields[0]->setMaxLength(mode == 2 ? 3 : mode == 0 && h12 ? 3 : 2);
}

// Validates, stores, hides, then runs the command. A non-zero result of ValidateGotoFields is the
// number of the text to show; the window then stays open and no parameter is changed.
void GotoCalibrDialog::gotoCalibr(int index)
{
    core::ParamStore &p = m_console.params();
    int mode = p.get(IntKey::Tarv_calibr_alpha_ra);
    if (mode < 0 || mode > 2)
        mode = 0;
    const bool h12 = p.get(IntKey::Tarv_alpha_12) == 1;
    GotoFields f{m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text(),
                 m_fields[3]->text(), m_fields[4]->text(), m_fields[5]->text()};
    const int refusal = ValidateGotoFields(mode, h12, f);
    if (refusal != 0) {
        m_console.asker().message(m_texts.text(refusal), false);
        return;
    }
    // What is stored and passed on is f as the validation left it, not the widget texts read a
    // second time.
    p.set(StrKey::Tarv_calibr_alpha_text_h, f.h);
    p.set(StrKey::Tarv_calibr_alpha_text_m, f.m);
    p.set(StrKey::Tarv_calibr_alpha_text_s, f.s);
    p.set(StrKey::Tarv_calibr_delta_text_d, f.d);
    p.set(StrKey::Tarv_calibr_delta_text_m, f.dm);
    p.set(StrKey::Tarv_calibr_delta_text_s, f.ds);
    // The window is already hidden when the command runs. Its fields were stored above, so the
    // next opening shows them again.
    hide();
    setResult(QDialog::Accepted);
    TarvGotoCalibr(index, f.h, f.m, f.s, f.d, f.dm, f.ds);
}

// Takes the coordinates as arguments but reads the mode and the 12-hour option from the
// parameters, so a caller must have these set to match the texts it passes.
void GotoCalibrDialog::TarvGotoCalibr(int index, const QString &h, const QString &m, const QString &s,
                                      const QString &d, const QString &dm, const QString &ds)
{
    const core::ParamStore &p = m_console.params();
    int mode = p.get(IntKey::Tarv_calibr_alpha_ra);
    if (mode < 0 || mode > 2)
        mode = 0;
    const bool h12 = p.get(IntKey::Tarv_alpha_12) == 1;
    const ConsoleChartHooks &chart = m_console.chart;
    const double lst = chart.siderealTime ? chart.siderealTime() : 0.0;
    if (mode == 2 && !chart.horizontalToJ2000)
        return; // no chart to convert a horizontal place
    const auto [ra, dec] = GotoTarget(mode, h12, GotoFields{h, m, s, d, dm, ds}, lst,
                                      p.get(IntKey::South_origin_az) != 0, chart.horizontalToJ2000);
    // Rounds both coordinates to single precision, about seven significant digits, before the
    // mount gets them. Between 64 and 128, for example, neighbouring floats are 2^-17 apart, about
    // 0.0000076.
    const double raSingle = double(float(ra)), decSingle = double(float(dec));
    // The slew is a hook that may be unset, in which case index 1 does nothing.
    if (index == 0)
        m_console.CalibrateMountAt(raSingle, decSingle);
    else if (m_console.slewMountTo)
        m_console.slewMountTo(raSingle, decSingle);
}

// ---- Delayed exposure -------------------------------------------------------------------------

DelayedExposureDialog::DelayedExposureDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_console(console), m_texts(texts)
{
    setObjectName(QStringLiteral("fmTarvDelayedExposure"));
    setWindowTitle(texts.text(8211));
    setWindowModality(Qt::ApplicationModal);
    auto *root = new QVBoxLayout(this);
    auto *dateRow = new QHBoxLayout;
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("lblDelayedDate"));
    m_date->setMinimumWidth(170);
    m_date->setFrameShape(QFrame::Panel);
    m_date->setFrameShadow(QFrame::Sunken);
    dateRow->addWidget(m_date);
    m_calendar = new QPushButton(QStringLiteral("Date…"), this);
    m_calendar->setObjectName(QStringLiteral("imgDelayedExposure"));
    m_calendar->setAutoDefault(false);
    m_calendar->setMaximumWidth(70);
    dateRow->addWidget(m_calendar);
    root->addLayout(dateRow);
    auto *buttons = new QHBoxLayout;
    m_launch = new QPushButton(texts.text(8212), this);
    m_launch->setObjectName(QStringLiteral("cmdLaunch"));
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName(QStringLiteral("cmdStop"));
    m_cancel = new QPushButton(texts.text(8213), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *b : {m_launch, m_stop, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(m_launch, &QPushButton::clicked, this, &DelayedExposureDialog::launch);
    // Stop sends its frame at once, with no lamp check and no question, and leaves the window
    // open.
    connect(m_stop, &QPushButton::clicked, this, [this] {
        m_console.SendToCapability(Capability::camera, FrameBuilder(QStringLiteral("camera_delayed_stop_expose")).frame());
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_calendar, &QPushButton::clicked, this, [this] {
        if (!chooseDate)
            return;
        // The date dialog opens on the day shownDay() gives. An empty result means cancelled and
        // leaves both the parameter and the label alone.
        const std::optional<double> day = chooseDate(shownDay());
        if (!day)
            return;
        // The chosen day is kept in the parameters, so shownDay() returns it at the next opening
        // instead of the present time.
        m_console.params().set(DblKey::Tarv_delayed_exp_date, *day);
        showDay(*day);
    });
}

// Keeps the label and m_shown in step; launch() sends m_shown, so a day must reach the label
// through here.
void DelayedExposureDialog::showDay(double day)
{
    m_shown = day;
    m_date->setText(DelayedExposureDateText(day, m_console.params().get(IntKey::Date_format)));
}

// A stored day above zero wins; zero or less counts as none chosen. In the fallback to the
// machine's clock, milliseconds are divided by 86400000 to get days: 129600000 ms gives 1.5, and
// adding 2440587.5 makes 2440589.0, which is 1970-01-02 12h UT.
double DelayedExposureDialog::shownDay() const
{
    const double chosen = m_console.params().get(DblKey::Tarv_delayed_exp_date);
    if (chosen > 0)
        return chosen;
    // Without a chart: the machine's present UT (JD 2440587.5 is 1970-01-01 0h UT).
    return m_console.chart.chartJulianDay ? m_console.chart.chartJulianDay() : double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
}

void DelayedExposureDialog::showEvent(QShowEvent *event)
{
    // The instant is taken once per opening; the label does not follow the clock while the window
    // is open.
    showDay(shownDay());
    QDialog::showEvent(event);
}

// Checks run from the hard refusal to the soft one, and nothing is stored or sent until all have
// passed. The window stays open afterwards, so Stop remains within reach.
void DelayedExposureDialog::launch()
{
    const auto &lamps = m_console.state().lamps;
    ConsoleAsker &asker = m_console.asker();
    if (lamps[33] != LampGreen) {
        asker.message(m_texts.text(8125), false);
        return;
    }
    // The question comes up only when lamp 36 is not green, and any answer but Yes abandons the
    // launch.
    if (lamps[36] != LampGreen && asker.ask(m_texts.text(8127), m_texts.text(8126), false) != Answer::Yes)
        return;
    float seconds = 0;
    // Returns 0 and fills seconds, or returns the number of the text that explains the refusal.
    const int refusal = DelayedExposureLength(exposureText ? exposureText() : QString(), seconds);
    if (refusal != 0) {
        asker.message(m_texts.text(refusal), false);
        return;
    }
    core::ParamStore &p = m_console.params();
    const int bin = binning ? binning() : 0;
    const int filterIndex = filter ? filter() : 0;
    // Indexes 0 to 2 are kept and everything else becomes 3, so -1 is stored as 3. The frame below
    // reads binning and filter back from the parameters, so it carries exactly what was stored.
    p.set(IntKey::Tarv_camera_binning, std::int16_t(bin >= 0 && bin <= 2 ? bin : 3));
    p.set(IntKey::Tarv_filter_index, std::int16_t(filterIndex));
    // The instant the window shows, not the chart's of this moment (the chart's clock runs on).
    m_console.SendToCapability(Capability::camera,
                               DelayedExposureFrame(m_shown, seconds, p.get(IntKey::Tarv_camera_binning),
                                                    p.get(IntKey::Tarv_filter_index)));
}

// ---- Power switch ------------------------------------------------------------------------------

namespace {
// QRgb is 0xAARRGGBB: opaque green, red and blue. In paintBox the blue of a changed box overrides
// the other two.
constexpr QRgb kPowered = 0xFF008000;
constexpr QRgb kNotPowered = 0xFFFF0000;
constexpr QRgb kChanged = 0xFF0000FF;
} // namespace

PowerSwitchDialog::PowerSwitchDialog(ConsoleController &console, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_console(console), m_texts(texts)
{
    setObjectName(QStringLiteral("fmTarvIPPS"));
    setWindowTitle(QStringLiteral("IP Power Switch"));
    setWindowModality(Qt::ApplicationModal);
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        // Outlets are numbered from 1 on screen but from 0 in the arrays and object names.
        auto *outlet = new QLabel(texts.text(7893) + u' ' + QString::number(i + 1), this);
        outlet->setObjectName(QStringLiteral("lblIPPSstateOutlet(%1)").arg(i));
        m_roles[std::size_t(i)] = new QLabel(this);
        m_roles[std::size_t(i)]->setObjectName(QStringLiteral("lblIPPSstateName(%1)").arg(i));
        m_roles[std::size_t(i)]->setMinimumWidth(110);
        m_boxes[std::size_t(i)] = new QCheckBox(this);
        m_boxes[std::size_t(i)]->setObjectName(QStringLiteral("chkIPPSstate(%1)").arg(i));
        m_boxes[std::size_t(i)]->setMinimumWidth(150);
        grid->addWidget(outlet, i, 0);
        grid->addWidget(m_roles[std::size_t(i)], i, 1);
        grid->addWidget(m_boxes[std::size_t(i)], i, 2);
        // Connected to clicked, which setChecked() does not emit, so showEvent has to call
        // paintBox itself.
        connect(m_boxes[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { paintBox(i); });
    }
    root->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    m_apply = new QPushButton(texts.text(7899), this);
    m_apply->setObjectName(QStringLiteral("cmdIPPSstateApply"));
    m_cancel = new QPushButton(texts.text(7900), this);
    m_cancel->setObjectName(QStringLiteral("cmdIPPSstateCancel"));
    for (QPushButton *b : {m_apply, m_cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &PowerSwitchDialog::apply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PowerSwitchDialog::showEvent(QShowEvent *event)
{
    const core::ParamStore &p = m_console.params();
    const IntKey roles[4] = {IntKey::Tarv_ipps_outlet_1, IntKey::Tarv_ipps_outlet_2, IntKey::Tarv_ipps_outlet_3,
                             IntKey::Tarv_ipps_outlet_4};
    for (int i = 0; i < 4; ++i) {
        const int role = p.get(roles[i]);
        // The role texts are consecutive, so role 2 takes text 7896; a role outside 0..3 leaves
        // the label blank.
        m_roles[std::size_t(i)]->setText(role >= 0 && role <= 3 ? m_texts.text(7894 + role) : QString());
    }
    const ConsoleState &s = m_console.state();
    // This loop runs over roles, the one above over outlets. If IppsOutletOfRole[2] is 0, box 0
    // shows IppsRoleState[2].
    for (int role = 0; role < 4; ++role) {
        const int outlet = s.IppsOutletOfRole[std::size_t(role)];
        if (outlet < 0 || outlet > 3)
            continue; // two outlets named the same role: this one has none
        QCheckBox *box = m_boxes[std::size_t(outlet)];
        const bool on = s.IppsRoleState[std::size_t(role)] == 1;
        box->setChecked(on);
        // Recorded before paintBox, which compares the box with this value; in the other order an
        // untouched box could be painted as changed.
        m_atActivation[std::size_t(outlet)] = on;
        paintBox(outlet);
    }
    // Forgets the text of an earlier opening, so lastWritten() speaks for this one only.
    m_written.clear();
    QDialog::showEvent(event);
}

// Colour and caption depend on the present tick and on the state at opening. A box that was on
// turns blue with text 7909 when unticked, and goes back to green with text 7898 when ticked
// again.
void PowerSwitchDialog::paintBox(int i)
{
    QCheckBox *box = m_boxes[std::size_t(i)];
    const bool checked = box->isChecked();
    QRgb colour = checked ? kPowered : kNotPowered;
    QString caption = m_texts.text(checked ? 7898 : 7901);
    if (checked != m_atActivation[std::size_t(i)]) {
        colour = kChanged;
        caption = m_texts.text(7909);
    }
    box->setText(caption);
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    box->setPalette(pal);
}

// outletOfRole and state are indexed by role, boxes by outlet, and IppsOutletText brings them
// together. The states are read from the console now, not from m_atActivation, so a state updated
// while the window was open counts.
void PowerSwitchDialog::apply()
{
    const ConsoleState &s = m_console.state();
    std::array<int, 4> outletOfRole{}, state{};
    std::array<bool, 4> boxes{};
    for (int i = 0; i < 4; ++i) {
        outletOfRole[std::size_t(i)] = s.IppsOutletOfRole[std::size_t(i)];
        state[std::size_t(i)] = s.IppsRoleState[std::size_t(i)];
        boxes[std::size_t(i)] = m_boxes[std::size_t(i)]->isChecked();
    }
    // Without a text there is nothing to write, so no question is asked and the window just
    // closes.
    const std::optional<QString> text = IppsOutletText(outletOfRole, boxes, state);
    // A change that may lose the observatory: the critical stop.
    if (text && m_console.asker().askWithIcon(QuestionIcon::Critical, m_texts.text(7904), m_texts.text(7903), false) == Answer::Yes) {
        m_written = *text;
        m_console.link().WriteIppsOutlets(*text);
    }
    // Reached whatever the answer was, so Accepted does not prove that outlets were written;
    // lastWritten() is empty if they were not.
    hide();
    setResult(QDialog::Accepted);
}

} // namespace qor::observatory
