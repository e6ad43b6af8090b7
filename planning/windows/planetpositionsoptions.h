#pragma once
// fmPposOpt: the options of the monthly planet-positions chart. The body boxes are stored at
// every click; Close (also Escape: there is no Cancel) checks the other fields, names each
// refused one and keeps its setting, stores the rest and always hides the dialog.
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
} // namespace qor::core

namespace qor::planning {

class PlanetPositionsOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PlanetPositionsOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                                 QWidget *parent = nullptr);

    void cmdClose_Click();
    void reject() override { cmdClose_Click(); }
    bool fieldsFilled() const { return m_fieldsFilled; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void chkObject_Click();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    bool m_fieldsFilled = false;
    bool m_filling = false;
    std::array<QCheckBox *, 10> m_objects{};
    QLineEdit *m_minAzimut = nullptr, *m_maxAzimut = nullptr, *m_nightBegin = nullptr, *m_nightEnd = nullptr;
    QComboBox *m_maxAltitude = nullptr;
    std::array<QRadioButton *, 2> m_beginSet{}, m_endSet{};
    std::array<QRadioButton *, 3> m_viewSize{};
    QCheckBox *m_links = nullptr, *m_time = nullptr, *m_names = nullptr, *m_dates = nullptr, *m_dots = nullptr,
              *m_7pos = nullptr, *m_7dates = nullptr;
};

} // namespace qor::planning
