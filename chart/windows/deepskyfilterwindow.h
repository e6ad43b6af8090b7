#pragma once
// fmObjfilter: the deep-sky object filter window of the options dialog. It edits the
// window values; nothing reaches the filter until the options dialog applies them
// (CommitDeepSkyFilter) while `accepted()` is true.
#include "chart/interaction/deepskyfilter.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::chart {

class DeepSkyFilterWindow : public QDialog {
public:
    DeepSkyFilterWindow(const core::UiTexts &texts, QWidget *parent = nullptr);

    // Fills the controls from the filter unless values accepted by OK wait for the Apply.
    void fill(const std::array<std::int16_t, 9> &types, const std::array<std::int16_t, 8> &classes,
              const core::ParamStore &params);
    DeepSkyFilterWindowValues values() const;
    // Writes values into the controls (values that wait for the Apply, shown again).
    void setValues(const DeepSkyFilterWindowValues &values);
    // OK: -1 (values wait for the Apply); Cancel, Escape or a commit: 0.
    bool accepted() const { return m_accepted; }
    void setAccepted(bool on) { m_accepted = on; }
    // The options dialog's clear button: every type and class on, no bound, Messier-only off.
    void clearForCommit();
    // The controls restrict anything (the options button's colour).
    bool restricts() const;

    QCheckBox *typeBox(int i) const { return m_types[std::size_t(i)]; }
    QCheckBox *classBox(int i) const { return m_classes[std::size_t(i)]; }
    QLineEdit *magMinBox() const { return m_magMin; }

private:
    void typesChanged();
    // The help tips of the window's activation, or none.
    void applyHelpTips(bool on);

    std::array<QCheckBox *, 9> m_types{};
    std::array<QCheckBox *, 8> m_classes{};
    QPushButton *m_allClasses = nullptr, *m_noClass = nullptr;
    QLineEdit *m_magMin = nullptr, *m_magMax = nullptr, *m_sizeMin = nullptr, *m_sizeMax = nullptr;
    QRadioButton *m_magWo[2] = {}, *m_sizeWo[2] = {};
    QCheckBox *m_messierOnly = nullptr, *m_messierMarks = nullptr;
    QPushButton *m_allTypes = nullptr, *m_noType = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    std::array<QPushButton *, 4> m_clearBounds{}; // magnitude min, max, size min, max
    const core::UiTexts &m_texts;
    bool m_accepted = false;
};

} // namespace qor::chart
