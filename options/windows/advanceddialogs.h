#pragma once
// The advanced pages of the deep-sky tab (fmOptionsDeepSkyAdvanced: visual or photographic
// magnitudes, objects without magnitude) and of the solar-system tab
// (fmOptionsSolsysAdvanced: the local astorb file, the Great Red Spot longitude). OK stores,
// Cancel and Escape keep the settings.
#include "options/displayoptions.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace qor::options {

class DeepSkyAdvancedDialog : public QDialog {
    Q_OBJECT
public:
    DeepSkyAdvancedDialog(core::ParamStore &params, const core::UiTexts &texts, OptionsFlags &flags,
                          QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    core::ParamStore &m_params;
    OptionsFlags &m_flags;
    QButtonGroup *m_magnitudes = nullptr;
    QCheckBox *m_ignore = nullptr;
};

class SolarSystemAdvancedDialog : public QDialog {
    Q_OBJECT
public:
    SolarSystemAdvancedDialog(core::ParamStore &params, core::Messages &messages, QLocale locale,
                              QWidget *parent = nullptr);
    // The file picker (start file and filter in, chosen path out, empty on Cancel); unset:
    // the desktop's dialog.
    std::function<QString(const QString &start, const QString &filter)> pickFile;
    // Opens a web address; unset: the program's one opener, which says what it cannot show.
    std::function<void(const QString &url)> openUrl;
    // Marks the visibility window for recomputation and repaints it when it is shown.
    std::function<void()> refreshVisibility;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ok();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QLocale m_locale;
    QLineEdit *m_path = nullptr;
    QLineEdit *m_longitude = nullptr;
    QLabel *m_link = nullptr;
};

// The page of the JUPOS project with the current Great Red Spot longitude.
extern const char *const kJuposGrsPage;

} // namespace qor::options
