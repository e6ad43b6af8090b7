#pragma once
// fmCompoundMag: the band priorities (mode 1) or the compound magnitude table (mode 2) of one
// multi-band star catalogue. Built on a 16 x 16 grid; what the catalogue does not use is
// hidden. OK stores the string of the mode; Cancel and Escape store nothing.
#include "core/uitexts.h"
#include "options/magnitudebands.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qor::options {

class CompoundMagDialog : public QDialog {
    Q_OBJECT
public:
    CompoundMagDialog(core::ParamStore &params, const core::UiTexts &texts, QLocale locale, QWidget *parent = nullptr);
    // Lays the window out for catalogue 1..5 and mode (1 priorities, any other value the
    // compound table) and fills it from the settings; false for an unknown catalogue.
    bool FillCompoundMagDialog(int catalogue, int mode);
    void StoreCompoundMagDialog();

private:
    void colour(QLineEdit *box, bool constant);
    void priorityPicked(int band, int rank);
    void switchRows(int row);
    int bands() const;

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    QLocale m_locale;
    const MagnitudeCatalogue *m_catalogue = nullptr;
    int m_mode = 1;
    bool m_priorityUpdate = false;
    QLabel *m_name = nullptr;
    QLabel *m_constantHeading = nullptr;
    std::array<QLabel *, 16> m_bandNames{};
    std::array<QLabel *, 16> m_rowNumbers{};
    std::array<QLineEdit *, 256> m_coefficients{};
    std::array<QLineEdit *, 16> m_constants{};
    std::array<QPushButton *, 15> m_switches{};
    std::array<QComboBox *, 16> m_priorities{};
    QPushButton *m_clear = nullptr;
};

// The star advanced options' ten buttons: catalogue 1..5 in mode 1 or 2, modal.
void OpenCompoundMagDialog(int catalogue, int mode, core::ParamStore &params, const core::UiTexts &texts,
                           const QLocale &locale, QWidget *parent);

} // namespace qor::options
