#include "telescope/windows/indioptionswindow.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qor::telescope {

namespace {
// Settings of the eight rate lists, in the order Close reads them.
constexpr core::DblKey kRateKeys[8] = {
    core::DblKey::Ascom_rate_ra_c_m, core::DblKey::Ascom_rate_ra_c, core::DblKey::Ascom_rate_ra_p,
    core::DblKey::Ascom_rate_ra_m,   core::DblKey::Ascom_rate_de_c_m, core::DblKey::Ascom_rate_de_c,
    core::DblKey::Ascom_rate_de_p,   core::DblKey::Ascom_rate_de_m,
};
constexpr int kRateLabels[4] = {5764, 5756, 5757, 5758};
} // namespace

int EquatorialSystemText(const IndiMountDescription &m)
{
    if (m.hasDateCoordinates)
        return 5777; // coordinates of the date
    if (m.hasJ2000Coordinates)
        return 5778;
    return 5780;
}

int AlignmentModeText(const IndiMountDescription &m)
{
    return m.hasPierSide ? 5784 : 5785;
}

IndiOptionsWindow::IndiOptionsWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                     IndiMountDescription mount, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts), m_mount(std::move(mount))
{
    setWindowTitle(m_texts.text(5747));
    auto *layout = new QVBoxLayout(this);
    auto *info = new QGroupBox(QStringLiteral("Telescope Information"), this);
    auto *infoLayout = new QVBoxLayout(info);
    m_system = new QLabel(m_texts.text(5776) + m_texts.text(EquatorialSystemText(m_mount)), info);
    m_alignment = new QLabel(m_texts.text(5782) + m_texts.text(AlignmentModeText(m_mount)), info);
    infoLayout->addWidget(m_system);
    infoLayout->addWidget(m_alignment);
    layout->addWidget(info);
    for (int axis = 0; axis < 2; ++axis) {
        auto *box = new QGroupBox(m_texts.text(axis == 0 ? 5751 : 5752), this);
        auto *grid = new QGridLayout(box);
        for (int i = 0; i < 4; ++i) {
            const int n = axis * 4 + i;
            auto *combo = new QComboBox(box);
            combo->addItem(QString(), -1); // unset
            for (int m = 0; m < m_mount.slewRates.size(); ++m)
                combo->addItem(m_mount.slewRates[m], m);
            // A member this mount does not have (chosen for another mount, or the mount has
            // not published its rates yet) stays chosen under its number until the user
            // picks another: closing must not lose it.
            const int member = static_cast<int>(m_params.get(kRateKeys[n]));
            if (member >= m_mount.slewRates.size())
                combo->addItem(QStringLiteral("Vitesse %1").arg(member + 1), member);
            combo->setCurrentIndex(std::max(0, combo->findData(std::max(member, -1))));
            m_rates[static_cast<std::size_t>(n)] = combo;
            grid->addWidget(new QLabel(m_texts.text(kRateLabels[i]), box), i, 0);
            grid->addWidget(combo, i, 1);
        }
        layout->addWidget(box);
    }
    auto check = [&](int text, core::IntKey key) {
        auto *c = new QCheckBox(m_texts.text(text), this);
        c->setChecked(m_params.get(key) == 1);
        layout->addWidget(c);
        return c;
    };
    m_park = check(5789, core::IntKey::Ascom_manage_parking);
    m_stop = check(8831, core::IntKey::Ascom_stop_movements);
    m_tracking = check(5790, core::IntKey::Ascom_manage_sideral_tracking);
    m_sync = check(6093, core::IntKey::Ascom_manage_sync_capability);
    auto *close = new QPushButton(m_texts.text(5748), this);
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &IndiOptionsWindow::closeAndStore);
}

void IndiOptionsWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeAndStore();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void IndiOptionsWindow::closeAndStore()
{
    bool missing = false;
    bool outside = false;
    const int members = static_cast<int>(m_mount.slewRates.size());
    for (int n = 0; n < 8; ++n) {
        const QVariant data = m_rates[static_cast<std::size_t>(n)]->currentData();
        const int member = data.isValid() ? data.toInt() : -1;
        m_params.set(kRateKeys[n], member >= 0 ? member : -1);
        missing = missing || member < 0;
        // Without published members there is nothing to check against.
        outside = outside || (members > 0 && member >= members);
    }
    m_params.set(core::IntKey::Ascom_manage_parking, m_park->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_stop_movements, m_stop->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_manage_sideral_tracking, m_tracking->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_manage_sync_capability, m_sync->isChecked() ? 1 : 0);
    if (trackingManagedChanged)
        trackingManagedChanged(m_tracking->isChecked());
    if (missing)
        m_messages.MsgRes(5762, 0);
    if (outside)
        m_messages.MsgRes(5763, 0);
    hide();
    accept();
}

} // namespace qor::telescope
