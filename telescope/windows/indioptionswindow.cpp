#include "telescope/windows/indioptionswindow.h"

#include "core/messages.h"
#include "core/uitexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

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
            combo->addItem(QString()); // unset
            combo->addItems(m_mount.slewRates);
            const int member = static_cast<int>(m_params.get(kRateKeys[n]));
            combo->setCurrentIndex(member >= 0 && member < m_mount.slewRates.size() ? member + 1 : 0);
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
    for (int n = 0; n < 8; ++n) {
        const int index = m_rates[static_cast<std::size_t>(n)]->currentIndex();
        m_params.set(kRateKeys[n], index >= 1 ? index - 1 : -1);
        missing = missing || index < 1;
    }
    m_params.set(core::IntKey::Ascom_manage_parking, m_park->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_stop_movements, m_stop->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_manage_sideral_tracking, m_tracking->isChecked() ? 1 : 0);
    m_params.set(core::IntKey::Ascom_manage_sync_capability, m_sync->isChecked() ? 1 : 0);
    if (trackingManagedChanged)
        trackingManagedChanged(m_tracking->isChecked());
    if (missing)
        m_messages.MsgRes(5762, 0);
    hide();
    accept();
}

} // namespace qor::telescope
