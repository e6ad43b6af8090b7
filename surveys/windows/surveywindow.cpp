/*
 * Shows a survey request as editable controls, keeps them in step with the stored settings and
 * drives one SurveyDownload. The settings are the meeting point: activate fills the controls from
 * them, cmdODSSSet brings in the chart's field, SaveSurveyDialog writes the controls back, and the
 * download reads its request from there, so saving has to precede sending. m_filling keeps
 * half-filled controls from being saved, and m_activating holds back a message box during
 * activation. The exit button, Escape and a close all store the place and the fields, then hide
 * the window.
 */
#include "surveys/windows/surveywindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace qor::surveys {

using core::IntKey;
using core::SngKey;

namespace {

// Given both when the place is restored and when it is stored; the two calls must use the same
// value for the place to read back unchanged.
constexpr float kTwips = 15.0f;
constexpr double kPi = 3.14159265358979323846;

// The order is that of m_boxes, which the code addresses by number: 0-2 right ascension, 3-5
// declination, 6-7 the X side, 8-9 the Y side. kBoxTips runs parallel to it.
const char *const kBoxNames[10] = {"txtODSSRAh",          "txtODSSRAm",          "txtODSSRAs",
                                   "txtODSSDEd",          "txtODSSDEm",          "txtODSSDEs",
                                   "txtODSSFieldValueXm", "txtODSSFieldValueXs", "txtODSSFieldValueYm",
                                   "txtODSSFieldValueYs"};
const int kBoxTips[10] = {1442, 1443, 1444, 1445, 1446, 1447, 1448, 1449, 1450, 1451};

// Empty text, decimals and values outside 16 bits, such as "40000", give no value. "-0" gives 0
// and loses its sign, which is why SaveSurveyDialog looks at the declination text itself.
std::optional<std::int16_t> toInt16(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        return std::nullopt;
    return std::int16_t(v);
}

} // namespace

SurveyWindow::SurveyWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                           QString workFolder, SurveyWindowHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_messages(messages), m_texts(texts), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmDSS"));
    setWindowTitle(QStringLiteral("Digitized Sky Survey"));
    // The download gets a changed copy of the caller's hooks. Its legend hook is replaced by the
    // window's own line, so one set by the caller is not called; its busy hook is still called,
    // after the window's own work.
    SurveyHooks download = m_hooks.download;
    download.legend = [this](const QString &t) { m_legend->setText(t); };
    auto userBusy = m_hooks.download.busy;
    // The lambda looks the button up when it runs, not now, so it may be set before the buttons
    // are made.
    download.busy = [this, userBusy](bool on) {
        button(QStringLiteral("cmdODSSSend"))->setEnabled(!on);
        if (on)
            setCursor(Qt::WaitCursor);
        else
            unsetCursor();
        if (userBusy)
            userBusy(on);
    };
    m_download = std::make_unique<SurveyDownload>(params, messages, std::move(workFolder), std::move(download));

    // Registers each button under its object name, through which button() finds it later.
    const auto makeButton = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        m_buttons[QLatin1String(name)] = b;
        return b;
    };
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *serverBox = new QGroupBox(QStringLiteral("Survey"), this);
    serverBox->setObjectName(QStringLiteral("Frame1"));
    auto *sl = new QVBoxLayout(serverBox);
    const char *serverNames[2] = {"ESO Digitized Sky Survey", "STScI Digitized Sky Survey"};
    for (int i = 0; i < 2; ++i) {
        m_server[i] = new QRadioButton(QLatin1String(serverNames[i]), serverBox);
        m_server[i]->setObjectName(QStringLiteral("optSurvey(%1)").arg(i));
        sl->addWidget(m_server[i]);
        // `clicked` is not emitted by setChecked, so filling the window from the settings does not
        // come through here. The list is refilled before saving; the other way round, a row of the
        // old server's list would be stored as the new server's survey.
        connect(m_server[i], &QRadioButton::clicked, this, [this, i] {
            if (m_shownServer != i) {
                fillSurveyList(i);
                SaveSurveyDialog();
            }
        });
    }
    top->addWidget(serverBox);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Survey"), this), 0, 0);
    m_survey = new QComboBox(this);
    m_survey->setObjectName(QStringLiteral("cmbODSSSurvey"));
    m_survey->setMinimumWidth(170);
    lists->addWidget(m_survey, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Format"), this), 1, 0);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("cmbODSSFormat"));
    m_format->addItems({QStringLiteral("GIF"), QStringLiteral("FITS")});
    lists->addWidget(m_format, 1, 1);
    top->addLayout(lists);
    outer->addLayout(top);

    auto *grid = new QGridLayout;
    const int captions[4] = {120, 121, 122, 123};
    const char *units[10] = {"h", "m", "s", "°", "m", "s", "m", "s", "m", "s"};
    // Runs on across the rows: 3 + 3 + 2 + 2 boxes make the ten of m_boxes. Within a row, box k
    // sits in column 1 + 2k and its unit in the column after it.
    int b = 0;
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(texts.text(captions[row]), this), row, 0);
        const int count = row < 2 ? 3 : 2;
        for (int k = 0; k < count; ++k, ++b) {
            m_boxes[b] = new QLineEdit(this);
            m_boxes[b]->setObjectName(QLatin1String(kBoxNames[b]));
            m_boxes[b]->setMaximumWidth(56);
            m_boxes[b]->installEventFilter(this);
            grid->addWidget(m_boxes[b], row, 1 + 2 * k);
            grid->addWidget(new QLabel(QString::fromUtf8(units[b]), this), row, 2 + 2 * k);
        }
    }
    auto *side = new QVBoxLayout;
    side->addWidget(makeButton("cmdODSSSet", texts.text(5043)));
    m_auto = new QCheckBox(texts.text(5042), this);
    m_auto->setObjectName(QStringLiteral("chkAutoUpdate"));
    side->addWidget(m_auto);
    auto *mid = new QHBoxLayout;
    mid->addLayout(grid);
    mid->addLayout(side);
    outer->addLayout(mid);

    auto *options = new QHBoxLayout;
    auto *coo = new QGroupBox(texts.text(5264), this);
    coo->setObjectName(QStringLiteral("fraCoo"));
    auto *cl = new QHBoxLayout(coo);
    const char *coosys[2] = {"J2000", "B1950"};
    for (int i = 0; i < 2; ++i) {
        m_coosys[i] = new QRadioButton(QLatin1String(coosys[i]), coo);
        m_coosys[i]->setObjectName(QStringLiteral("optODSScoosys(%1)").arg(i));
        cl->addWidget(m_coosys[i]);
    }
    options->addWidget(coo);
    auto *back = new QGroupBox(texts.text(5057), this);
    back->setObjectName(QStringLiteral("fraImageBack"));
    auto *bl = new QHBoxLayout(back);
    for (int i = 0; i < 2; ++i) {
        m_imageBack[i] = new QRadioButton(texts.text(5058 + i), back);
        m_imageBack[i]->setObjectName(QStringLiteral("optImageBack(%1)").arg(i));
        bl->addWidget(m_imageBack[i]);
    }
    options->addWidget(back);
    outer->addLayout(options);

    auto *bottom = new QHBoxLayout;
    m_legend = new QLineEdit(this);
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    m_legend->setMinimumWidth(300);
    bottom->addWidget(m_legend, 1);
    bottom->addWidget(makeButton("cmdODSSSend", texts.text(10305)));
    bottom->addWidget(makeButton("cmdStopTransfer", texts.text(10306)));
    bottom->addWidget(makeButton("cmdExit", texts.text(5033)));
    outer->addLayout(bottom);

    connect(button(QStringLiteral("cmdODSSSet")), &QPushButton::clicked, this, &SurveyWindow::cmdODSSSet);
    connect(button(QStringLiteral("cmdODSSSend")), &QPushButton::clicked, this, &SurveyWindow::cmdODSSSend);
    connect(button(QStringLiteral("cmdStopTransfer")), &QPushButton::clicked, this, &SurveyWindow::cmdStopTransfer);
    connect(button(QStringLiteral("cmdExit")), &QPushButton::clicked, this, &SurveyWindow::cmdExit);
    // `toggled` also fires when activate changes the check mark, so the boxes are enabled or
    // disabled then too; m_filling stops the copying of the field in that case.
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) { setAutoUpdate(on); });

    core::RestoreWindowPlace(*this, params, SngKey::Dss_left, SngKey::Dss_top, kTwips);
}

SurveyWindow::~SurveyWindow() = default;

// Gives null for an unknown name. The callers use the result unchecked, so their names must match
// those given to makeButton.
QPushButton *SurveyWindow::button(const QString &name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// The selection waits for the next turn of the event loop, because the mouse press that brings the
// focus would otherwise place the cursor and undo it. The box is the timer's context, so nothing
// runs if it is gone by then.
bool SurveyWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Each box selects its whole text when it gets the focus.
    if (event->type() == QEvent::FocusIn)
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

// Each server has its own stored survey, so switching back and forth brings back each one's
// choice. A stored row beyond the list selects the first.
void SurveyWindow::fillSurveyList(int server)
{
    m_shownServer = server;
    // The flag is put back rather than cleared, since activate calls this while its own filling is
    // under way.
    const bool wasFilling = m_filling;
    m_filling = true;
    m_survey->clear();
    m_survey->addItems(server == 1 ? StscISurveyNames() : EsoSurveyNames());
    const int stored = m_params.get(server == 1 ? IntKey::STScIDSS_survey : IntKey::ESODSS_survey);
    m_survey->setCurrentIndex(stored >= 0 && stored < m_survey->count() ? stored : 0);
    m_filling = wasFilling;
}

// While the fields follow the chart they cannot be typed in, and the button that copies the field
// is disabled with them. Switching on copies the field at once.
void SurveyWindow::setAutoUpdate(bool on)
{
    for (QLineEdit *e : m_boxes)
        e->setEnabled(!on);
    button(QStringLiteral("cmdODSSSet"))->setEnabled(!on);
    if (on)
        cmdODSSSet();
}

// Writes in a fixed order and stops at the first box that is not a 16-bit whole number. With a bad
// right ascension minute, the server, survey, format and hour are already stored, while the minute
// and all that follows keep their old values, including the check mark and both option groups.
void SurveyWindow::SaveSurveyDialog()
{
    core::ParamStore &p = m_params;
    const int server = m_server[0]->isChecked() ? 0 : 1;
    p.set(IntKey::ODSS_server, std::int16_t(server));
    // An empty list has index -1; the stored survey is then kept.
    if (m_survey->currentIndex() >= 0)
        p.set(server == 1 ? IntKey::STScIDSS_survey : IntKey::ESODSS_survey, std::int16_t(m_survey->currentIndex()));
    p.set(IntKey::ODSS_format, std::int16_t(std::max(0, m_format->currentIndex())));
    const IntKey keys[6] = {IntKey::ODSS_ra_h, IntKey::ODSS_ra_m, IntKey::ODSS_ra_s,
                            IntKey::ODSS_de_d, IntKey::ODSS_de_m, IntKey::ODSS_de_s};
    for (int i = 0; i < 6; ++i) {
        const auto v = toInt16(m_boxes[i]->text());
        if (!v)
            return; // the settings after this box keep their values
        p.set(keys[i], *v);
    }
    // Reads back the declination just stored, so it must follow the loop. "-0" with 30 minutes
    // sets the flag; "-5" does not, as the number carries its sign, and "-0" with zero minutes and
    // seconds is plain zero.
    const bool negZero = m_boxes[3]->text().contains(QLatin1Char('-')) && p.get(IntKey::ODSS_de_d) == 0 &&
                         (p.get(IntKey::ODSS_de_m) != 0 || p.get(IntKey::ODSS_de_s) != 0);
    p.set(IntKey::ODSS_de_negzero, negZero ? 1 : 0);
    const IntKey fields[4] = {IntKey::ODSS_fv_x_m, IntKey::ODSS_fv_x_s, IntKey::ODSS_fv_y_m, IntKey::ODSS_fv_y_s};
    for (int i = 0; i < 4; ++i) {
        const auto v = toInt16(m_boxes[6 + i]->text());
        if (!v)
            return;
        p.set(fields[i], *v);
    }
    p.set(IntKey::ODSS_auto_update, m_auto->isChecked() ? 1 : 0);
    p.set(IntKey::ODSS_image_back, m_imageBack[0]->isChecked() ? 0 : 1);
    p.set(IntKey::ODSS_coosys, m_coosys[0]->isChecked() ? 0 : 1);
}

// Takes position and size from the chart's settings, not from the chartField hook, which serves
// the size warning alone.
void SurveyWindow::cmdODSSSet()
{
    // activate sets the check mark before all controls are filled; going on then would save the
    // unfilled ones over the settings.
    if (m_filling)
        return;
    const core::ParamStore &p = m_params;
    const bool eso = !m_server[1]->isChecked();
    // Not at activation: the box would activate the window again when it closes.
    if (m_hooks.chartField && !m_activating) {
        // The sides are compared in radians: 2/3 of a degree (40') is about 0.01164 for ESO, and 1
        // degree about 0.01745 for STScI. The message does not stop the copying, as the sides are
        // cut to the limit below.
        const auto [w, h] = m_hooks.chartField();
        const float limit = float((eso ? 2.0 / 3.0 : 1.0) * kPi / 180.0);
        if (w > limit || h > limit)
            m_messages.MsgRes(eso ? 5030 : 5263, 1);
    }
    m_boxes[0]->setText(QString::number(p.get(IntKey::Ra_h)));
    m_boxes[1]->setText(QString::number(p.get(IntKey::Ra_m)));
    m_boxes[2]->setText(QString::number(p.get(IntKey::Ra_s)));
    m_boxes[3]->setText((p.get(IntKey::De_negzero) == 1 ? QStringLiteral("-") : QString()) +
                        QString::number(p.get(IntKey::De_d)));
    m_boxes[4]->setText(QString::number(p.get(IntKey::De_m)));
    m_boxes[5]->setText(QString::number(p.get(IntKey::De_s)));
    // Whole seconds of arc of the field's sides, at most 40' (ESO) or 60' (STScI).
    const int cap = (eso ? 40 : 60) * 60;
    // Working in seconds lets one comparison cut the whole side: 1° 10' is 4200, which ESO's limit
    // brings down to 2400, shown as 40 and 0. An uncut 1530 is shown as 25 and 30.
    const auto seconds = [](int d, int m, int s) { return d * 3600 + m * 60 + s; };
    const int width = std::min(cap, seconds(p.get(IntKey::Field_x_d), p.get(IntKey::Field_x_m), p.get(IntKey::Field_x_s)));
    const int height = std::min(cap, seconds(p.get(IntKey::Field_y_d), p.get(IntKey::Field_y_m), p.get(IntKey::Field_y_s)));
    const auto split = [](int total, QLineEdit *m, QLineEdit *s) {
        m->setText(QString::number(total / 60));
        s->setText(QString::number(total % 60));
    };
    split(width, m_boxes[6], m_boxes[7]);
    split(height, m_boxes[8], m_boxes[9]);
    SaveSurveyDialog();
}

// Send looks at the settings, not at the controls, so the controls are saved first.
void SurveyWindow::cmdODSSSend()
{
    SaveSurveyDialog();
    m_download->Send();
}

void SurveyWindow::cmdStopTransfer()
{
    m_download->Stop();
}

// Hides without stopping anything: a transfer under way goes on. The place is stored while the
// window is still on the screen.
void SurveyWindow::cmdExit()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Dss_left, SngKey::Dss_top, kTwips);
    SaveSurveyDialog();
    hide();
}

void SurveyWindow::closeEvent(QCloseEvent *event)
{
    // A close that reaches the window when it is already hidden must not store its place and
    // fields again.
    if (isVisible())
        cmdExit();
    QWidget::closeEvent(event);
}

void SurveyWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdExit();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Showing and returning to the window both reload the controls from the settings, so text typed
// but not yet saved is replaced.
bool SurveyWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        activate();
    return QWidget::event(e);
}

// Tool tips are renewed even during a transfer, so a change of the tips setting takes effect at
// the next activation; the controls are refilled only when no request runs.
void SurveyWindow::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (int i = 0; i < 10; ++i)
        m_boxes[i]->setToolTip(tips ? m_texts.text(kBoxTips[i]) : QString());
    const std::pair<QWidget *, int> table[] = {
        {m_imageBack[0], 1462}, {m_imageBack[1], 1463}, {m_coosys[0], 1454}, {m_coosys[1], 1455},
        {m_server[0], 1587},    {m_server[1], 1588},    {m_survey, 1452},    {m_format, 1453},
        {button(QStringLiteral("cmdODSSSet")), 1457}, {button(QStringLiteral("cmdODSSSend")), 1459},
        {button(QStringLiteral("cmdStopTransfer")), 1458}, {m_auto, 1456}, {button(QStringLiteral("cmdExit")), 1460}};
    for (const auto &[w, n] : table)
        w->setToolTip(tips ? m_texts.text(n) : QString());
    if (m_download->running())
        return; // the fields of the running request stay
    const core::ParamStore &p = m_params;
    // Held until every control has its stored value, because the check mark set below reaches
    // cmdODSSSet through its signal, and that would save.
    m_filling = true;
    const int format = p.get(IntKey::ODSS_format);
    m_format->setCurrentIndex(format >= 0 && format <= 1 ? format : 0);
    m_boxes[0]->setText(QString::number(p.get(IntKey::ODSS_ra_h)));
    m_boxes[1]->setText(QString::number(p.get(IntKey::ODSS_ra_m)));
    m_boxes[2]->setText(QString::number(p.get(IntKey::ODSS_ra_s)));
    m_boxes[3]->setText((p.get(IntKey::ODSS_de_negzero) == 1 ? QStringLiteral("-") : QString()) +
                        QString::number(p.get(IntKey::ODSS_de_d)));
    m_boxes[4]->setText(QString::number(p.get(IntKey::ODSS_de_m)));
    m_boxes[5]->setText(QString::number(p.get(IntKey::ODSS_de_s)));
    m_boxes[6]->setText(QString::number(p.get(IntKey::ODSS_fv_x_m)));
    m_boxes[7]->setText(QString::number(p.get(IntKey::ODSS_fv_x_s)));
    m_boxes[8]->setText(QString::number(p.get(IntKey::ODSS_fv_y_m)));
    m_boxes[9]->setText(QString::number(p.get(IntKey::ODSS_fv_y_s)));
    m_coosys[p.get(IntKey::ODSS_coosys) != 0 ? 1 : 0]->setChecked(true);
    m_imageBack[p.get(IntKey::ODSS_image_back) != 0 ? 1 : 0]->setChecked(true);
    m_auto->setChecked(p.get(IntKey::ODSS_auto_update) == 1);
    const int server = p.get(IntKey::ODSS_server) != 0 ? 1 : 0;
    m_server[server]->setChecked(true);
    fillSurveyList(server);
    m_filling = false;
    // The copy suppressed during filling is made here, once the server is known, since the size
    // limit depends on it.
    if (m_auto->isChecked()) {
        m_activating = true;
        cmdODSSSet();
        m_activating = false;
    }
    m_legend->setText(m_texts.text(5));
}

// Runs the whole sequence as if by hand: show, load the settings, take the chart's field, send.
void SurveyWindow::RequestCurrentField()
{
    // The window the user has open stays open (and keeps its place); one shown only for the
    // request goes again.
    const bool wasShown = isVisible();
    show();
    // A window already open gets no show event from show(), so the settings are loaded explicitly.
    activate();
    cmdODSSSet();
    // Returns when the request has ended, so the window stays visible with its legend and Stop
    // button throughout the transfer.
    cmdODSSSend();
    if (!wasShown)
        hide();
}

} // namespace qor::surveys
