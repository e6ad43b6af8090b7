#pragma once
// The pre-pointing dialog: the target's J2000 position, its date and time (UT or local), the
// track's duration and two drawing options. OK checks every box before storing anything.
#include "core/settings/paramstore.h"
#include "observing/prepointform.h"

#include <QDialog>
#include <functional>
#include <map>
#include <optional>

class QLineEdit;
class QCheckBox;
class QRadioButton;
class QPushButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::observing {

struct PrepointDialogContext {
    core::ParamStore &params;
    core::Messages &messages;
    const core::UiTexts &texts;
    std::function<double()> zoneHours;
    std::function<std::pair<std::int16_t, std::int16_t>()> theoryYears; // first, last
    std::function<vur::DateRecord()> chartInstant;                      // UT
    // The current object's J2000 position, or nothing when none was ever selected.
    std::function<std::optional<std::pair<double, double>>()> currentObject;
    // After OK: ComputeChart(0, 1) and the redraw.
    std::function<void()> recomputeChart;
};

class PrepointDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrepointDialog(PrepointDialogContext context, QWidget *parent = nullptr);

    // Refills the boxes from the settings and the tool tips (each activation).
    void activate();
    PrepointForm form() const;
    void setForm(const PrepointForm &f);
    QLineEdit *box(const char *name) const;

    void ok();
    void clearCoordinates();
    void useCurrentObject();
    void useChartInstant();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PrepointDialogContext m_ctx;
    std::map<QString, QLineEdit *> m_boxes;
    QCheckBox *m_allMarks = nullptr, *m_currentTarget = nullptr;
    QRadioButton *m_ut = nullptr, *m_local = nullptr;
    QPushButton *m_currentObject = nullptr, *m_clear = nullptr, *m_mapTime = nullptr, *m_ok = nullptr,
                *m_cancel = nullptr;
};

} // namespace qor::observing
