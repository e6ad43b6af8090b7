#pragma once
// fmPageSteupText: up to three lines of free text printed on every printed chart, and the
// corner of the chart they go to. Opened modally by the page set-up's "Ajouter du texte"; OK
// stores into the settings at once, Cancel (or Escape) stores nothing.
#include "output/pagesetup.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::output {

class PageTextsDialog : public QDialog {
    Q_OBJECT
public:
    PageTextsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);

    // Fills the boxes and the corner from the settings and shows the dialog modally.
    void showPageTexts();
    // The same filling without showing (tests).
    void prepare();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void accept() override;
    void clear();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::array<QLineEdit *, 3> m_lines{};
    std::array<QRadioButton *, 3> m_corners{};
    QPushButton *m_ok = nullptr, *m_clear = nullptr, *m_cancel = nullptr;
};

} // namespace qor::output
