#pragma once
// The INDI mount's options: the mount's coordinate system and alignment as its properties
// show them, the slew-rate member used by each of the eight pad speeds, and the four
// management options. Close (or Escape) writes the settings.
#include "core/settings/paramstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <array>

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

// What the window shows of the connected mount.
struct IndiMountDescription {
    QStringList slewRates;   // TELESCOPE_SLEW_RATE members, in order
    bool hasDateCoordinates = false;  // EQUATORIAL_EOD_COORD
    bool hasJ2000Coordinates = false; // EQUATORIAL_COORD
    bool hasPierSide = false;         // TELESCOPE_PIER_SIDE: a German mount
};

// UI texts naming the coordinate system and the alignment of a described mount.
int EquatorialSystemText(const IndiMountDescription &mount);
int AlignmentModeText(const IndiMountDescription &mount);

class IndiOptionsWindow : public QDialog {
    Q_OBJECT
public:
    IndiOptionsWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                      IndiMountDescription mount, QWidget *parent = nullptr);

    // Called after the settings were written; the mount layer takes TrackingManaged from it.
    std::function<void(bool trackingManaged)> trackingManagedChanged;

    QComboBox *rateBox(int i) const { return m_rates[static_cast<std::size_t>(i)]; }
    QCheckBox *manageParking() const { return m_park; }
    QCheckBox *manageTracking() const { return m_tracking; }
    QLabel *systemLabel() const { return m_system; }
    void closeAndStore();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    IndiMountDescription m_mount;
    std::array<QComboBox *, 8> m_rates{};
    QCheckBox *m_park = nullptr;
    QCheckBox *m_stop = nullptr;
    QCheckBox *m_tracking = nullptr;
    QCheckBox *m_sync = nullptr;
    QLabel *m_system = nullptr;
    QLabel *m_alignment = nullptr;
};

} // namespace qor::telescope
