#include "telescope/windows/setuppanel.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "telescope/windows/pulsartabs.h"
#include "telescope/windows/telescopemodels.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qor::telescope {

using core::IntKey;

namespace {

// Read-out rows: the code and its place among the labels.
constexpr int kReadCodes[8] = {501, 502, 503, 504, 505, 506, 507, 508};

} // namespace

QString ControllerSetupPanel::ui(int n) const
{
    return m_texts.text(n);
}

ControllerSetupPanel::ControllerSetupPanel(core::ParamStore &params, core::Messages &messages,
                                           const core::UiTexts &texts, TelescopeState &state, SetupPanelHooks hooks,
                                           QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts), m_state(state),
      m_hooks(std::move(hooks)),
      m_runner(this,
               [this](int code, const TelescopeCommandArgs &a, std::function<void(int)> done) {
                   const int type = m_params.get(IntKey::Telescope_type);
                   if (!m_hooks.command || (type != 1 && type != 2)) {
                       done(0);
                       return;
                   }
                   m_hooks.command(code, a, std::move(done));
               })
{
    setObjectName(QStringLiteral("fmThcSetup"));
    setWindowTitle(ui(5335));
    setModal(true);
    auto *top = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    top->addLayout(panels);

    const auto frame = [this, panels](const char *name, const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setObjectName(QString::fromLatin1(name));
        new QGridLayout(g);
        panels->addWidget(g);
        return g;
    };
    const auto row = [this](QGroupBox *g, const QString &caption, const char *name, int index) {
        auto *grid = static_cast<QGridLayout *>(g->layout());
        const int r = grid->rowCount();
        auto *l = new QLabel(caption, g);
        auto *v = new QLabel(g);
        v->setObjectName(QString::fromLatin1(name));
        v->setMinimumWidth(110);
        grid->addWidget(l, r, 0);
        grid->addWidget(v, r, 1);
        m_readouts[std::size_t(index)] = v;
        return l;
    };
    m_time = frame("fraThcSetupTime", ui(5343));
    row(m_time, QStringLiteral("Date"), "lblThcSetupDate", 0);
    row(m_time, ui(5346), "lblThcSetupTime", 1);
    row(m_time, QStringLiteral("TS"), "lblThcSetupST", 2);
    QGroupBox *geo = frame("fraThcSetupGeographicCoordinates", ui(5344));
    row(geo, QStringLiteral("Lat"), "lblThcSetupLat", 3);
    row(geo, QStringLiteral("Lon"), "lblThcSetupLon", 4);
    m_tzCaption = row(geo, ui(5347), "lblThcSetupTZ", 5);
    m_tzCaption->setObjectName(QStringLiteral("lblThcSetupTZLorElevation"));
    QGroupBox *local = frame("fraThcSetupLocalCoordinates", ui(5345));
    row(local, QStringLiteral("Az"), "lblThcSetupAz", 6);
    row(local, QStringLiteral("Alt"), "lblThcSetupAlt", 7);

    auto *buttons = new QHBoxLayout;
    top->addLayout(buttons);
    const auto add = [this, buttons](const char *name, int text, void (ControllerSetupPanel::*slot)()) {
        auto *b = new QPushButton(ui(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Enter belongs to the Pulsar boxes, never to a button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    add("cmdSetDate", 5336, &ControllerSetupPanel::setDate);
    add("cmdSetTime", 5337, &ControllerSetupPanel::setTime);
    add("cmdSetLatLon", 5338, &ControllerSetupPanel::setLatLon);
    m_setTz = add("cmdSetTZ", 5339, &ControllerSetupPanel::setTimeZone);
    add("cmdRefresh", 5342, &ControllerSetupPanel::refresh);

    m_pulsar = new PulsarTabs(m_texts, m_state, m_runner, this);
    top->addWidget(m_pulsar);
    m_pulsar->hide();
    // Close stands at a fixed height below the layout (see applyHeights).
    m_close = new QPushButton(ui(5341), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setAutoDefault(false);
    m_close->adjustSize();
    connect(m_close, &QPushButton::clicked, this, &ControllerSetupPanel::closePanel);
    m_top = top;
    m_baseMargins = top->contentsMargins();
    applyHeights(2760);
}

int ControllerSetupPanel::px(double twips) const
{
    return int(std::lround(twips / m_params.environment().twipsPerPixel));
}

void ControllerSetupPanel::applyHeights(int closeTopTwips)
{
    // The window is as tall as Close's place asks (2760 twips from the top of the client
    // area without the Pulsar tabs, 5220 with them) plus Close and a 120-twip margin; the
    // layout above keeps clear of Close. Where the layout needs more room than those twips
    // give (larger fonts; the tabs' boxes), Close moves down rather than cut the controls.
    m_top->setContentsMargins(m_baseMargins);
    m_top->activate();
    const int needed = m_top->totalMinimumSize().height() - m_baseMargins.bottom() + m_top->spacing();
    const int closeTop = std::max(px(closeTopTwips), needed);
    const int margin = px(120);
    const int height = closeTop + m_close->height() + margin;
    QMargins m = m_baseMargins;
    m.setBottom(height - closeTop + m_top->spacing());
    m_top->setContentsMargins(m);
    m_top->activate();
    const int width = std::max(m_top->sizeHint().width(), m_close->width() + 2 * margin);
    setFixedSize(width, height);
    m_close->move(width - m_close->width() - margin, closeTop);
}

ControllerSetupPanel::~ControllerSetupPanel() = default;

QPushButton *ControllerSetupPanel::button(const char *name) const
{
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

void ControllerSetupPanel::activate()
{
    if (m_hooks.polling)
        m_hooks.polling(false);
    const int type = m_params.get(IntKey::Telescope_type);
    const bool gemini = type == 1 && m_params.get(IntKey::Lx200_type) == 4;
    if (type == 1) {
        m_pulsar->setVisible(gemini);
        m_setTz->show();
        m_time->setTitle(ui(5343));
        m_tzCaption->setText(ui(5347));
    } else if (type == 2) {
        m_pulsar->hide();
        m_setTz->hide();
        m_time->setTitle(ui(5736));
        m_tzCaption->setText(QStringLiteral("Elev."));
    }
    if (type == 1 || type == 2)
        applyHeights(gemini ? 5220 : 2760);
    if (gemini)
        m_pulsar->openFirstTab();
    refresh();
}

void ControllerSetupPanel::refresh()
{
    const int type = m_params.get(IntKey::Telescope_type);
    const int controller = m_params.get(IntKey::Lx200_type);
    if (type == 1 && (controller == 5 || controller == 2) && m_hooks.polling) {
        // Resuming and suspending again drains the queue and clears the input first.
        m_hooks.polling(true);
        m_hooks.polling(false);
    }
    for (QLabel *l : m_readouts)
        l->clear();
    m_runner.addCall([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
    for (int i = 0; i < 8; ++i) {
        int code = kReadCodes[i];
        if (code == 506) {
            if (type == 2)
                code = 509;
            else if (type != 1)
                continue;
        }
        m_runner.add(code, {0, 0, {}}, [this, i, code](int result) {
            m_readouts[std::size_t(i)]->setText(
                result >= 1 ? SetupReadoutText(code, m_state.Controller, m_params.get(IntKey::Date_format), ui(5507))
                            : QString());
        });
    }
    m_runner.addCall([] { QApplication::restoreOverrideCursor(); });
}

void ControllerSetupPanel::clockRecords(vur::DateRecord &local, vur::DateRecord &ut) const
{
    local = m_hooks.pcClock ? m_hooks.pcClock() : vur::DateRecord{};
    ut = ClockUt(local, m_params.get(IntKey::Date_local_time), m_hooks.siteZone ? m_hooks.siteZone() : 0.0,
                 m_params.get(core::SngKey::Date_time_zone));
    // With UT as the clock's reading the local record is the same reading.
}

void ControllerSetupPanel::setDate()
{
    vur::DateRecord local, ut;
    clockRecords(local, ut);
    const int type = m_params.get(IntKey::Telescope_type);
    SetDateTime &v = m_state.SetValues;
    if (type == 1) {
        const vur::DateRecord &d = m_params.get(IntKey::Lx200_type) == 4 ? ut : local;
        v.Day = d.Day;
        v.Month = d.Month;
        v.Year = d.Year;
        m_runner.add(601, {0, 0, {}}, {});
    } else if (type == 2) {
        v = SetDateTime{ut.Day, ut.Month, ut.Year, ut.Hour, ut.Minute, int(std::floor(ut.Second))};
        m_runner.add(601, {0, 0, {}}, {});
    }
    m_messages.sink().show(core::MessageIcon::Information, ui(5369), ui(5368));
}

void ControllerSetupPanel::setTime()
{
    vur::DateRecord local, ut;
    clockRecords(local, ut);
    const int type = m_params.get(IntKey::Telescope_type);
    SetDateTime &v = m_state.SetValues;
    if (type == 1) {
        const vur::DateRecord &d = m_params.get(IntKey::Lx200_type) == 4 ? ut : local;
        v.Hour = d.Hour;
        v.Minute = d.Minute;
        v.Second = int(std::floor(d.Second));
        m_runner.add(602, {0, 0, {}}, {});
    } else if (type == 2) {
        v = SetDateTime{ut.Day, ut.Month, ut.Year, ut.Hour, ut.Minute, int(std::floor(ut.Second))};
        m_runner.add(602, {0, 0, {}}, {});
    }
    refresh();
}

void ControllerSetupPanel::setLatLon()
{
    const int type = m_params.get(IntKey::Telescope_type);
    if (type == 1 || type == 2)
        m_runner.add(603, {0, 0, {}}, {});
    refresh();
}

void ControllerSetupPanel::setTimeZone()
{
    if (m_params.get(IntKey::Telescope_type) == 1)
        m_runner.add(604, {0, 0, {}}, {});
    refresh();
}

void ControllerSetupPanel::closePanel()
{
    if (m_hooks.polling)
        m_hooks.polling(true);
    QDialog::done(QDialog::Rejected);
}

// Escape and a close from the title bar (QDialog::closeEvent rejects) act as Close: the
// polling comes back.
void ControllerSetupPanel::reject()
{
    closePanel();
}

} // namespace qor::telescope
