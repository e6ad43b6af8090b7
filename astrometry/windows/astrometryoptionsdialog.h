#pragma once
// fmAstrometryOptions: the settings of plate solving and of the solved stars' display and
// export. No Cancel: OK and Escape both store and hide; shown modally by the picture window.
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::astrometry {

class AstrometryOptionsDialog : public QDialog {
    Q_OBJECT
public:
    AstrometryOptionsDialog(const core::UiTexts &texts, core::ParamStore &params, core::Messages &messages,
                            QWidget *parent = nullptr);

    // The folder picker (start folder in, chosen folder out, empty after Cancel); unset: Qt's.
    std::function<QString(const QString &)> pickFolder;

    QLineEdit *folderBox(int i) const { return m_folders[std::size_t(i)]; }
    QPushButton *browseButton(int i) const { return m_browse[std::size_t(i)]; }
    QCheckBox *filterBox() const { return m_filter; }
    QComboBox *filterValues() const { return m_filterValue; }
    QLabel *filterLabel() const { return m_filterLabel; }
    QLineEdit *maxSolveTime() const { return m_maxTime; }
    QComboBox *colourBand() const { return m_band; }
    QComboBox *crossMatch() const { return m_cross; }
    QRadioButton *exportFormat(int i) const { return m_export[std::size_t(i)]; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *, QEvent *) override;

private:
    void fill();
    void store();

    const core::UiTexts &m_texts;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    std::array<QLineEdit *, 8> m_folders{};
    std::array<QPushButton *, 8> m_browse{};
    QCheckBox *m_solved, *m_names, *m_raDe, *m_magnitude, *m_filter, *m_crossStars;
    QComboBox *m_filterValue, *m_band, *m_cross;
    QLabel *m_filterLabel;
    QLineEdit *m_maxTime;
    std::array<QRadioButton *, 2> m_export{};
    QPushButton *m_ok;
};

} // namespace qor::astrometry
