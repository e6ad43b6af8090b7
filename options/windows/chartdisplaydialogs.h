#pragma once
// Three small dialogs of the options dialog that change how the chart is drawn: the chart
// fonts (fmMapFonts), the line widths (fmMapLines) and the label choices (fmOptionsLabels).
// They write the settings and raise the pending flags; the options dialog's Apply redraws.
#include "options/displayoptions.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qor::options {

// fmMapFonts: eight font slots (changed at once), TrueType interface faces and the three
// control-panel sizes (stored at Close). No Cancel: Escape closes like Close.
class MapFontsDialog : public QDialog {
    Q_OBJECT
public:
    MapFontsDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags, QLocale locale,
                   QWidget *parent = nullptr);
    // The font chooser: the chosen font, or nothing on Cancel. Unset: the desktop's chooser.
    std::function<std::optional<ChartFont>(const ChartFont &current)> chooseFont;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void fontClicked(int slot);
    void close();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    OptionsFlags &m_flags;
    QLocale m_locale;
    std::int16_t m_notedTrueType = 0;
    QCheckBox *m_trueType = nullptr;
    std::array<QPushButton *, 8> m_buttons{};
    std::array<QLabel *, 8> m_samples{};
    std::array<QComboBox *, 3> m_sizes{};
    QPushButton *m_default = nullptr;
    QPushButton *m_close = nullptr;
};

// fmMapLines: seven pen widths of 1 to 5 pixels, stored at Close or Escape.
class MapLinesDialog : public QDialog {
    Q_OBJECT
public:
    MapLinesDialog(core::ParamStore &params, const core::UiTexts &texts, OptionsFlags &flags, QWidget *parent = nullptr);
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void close();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    OptionsFlags &m_flags;
    std::array<QComboBox *, 7> m_lists{};
    QPushButton *m_default = nullptr;
    QPushButton *m_close = nullptr;
};

// fmOptionsLabels: what star (target Stars) or deep-sky (DeepSky) labels show. OK stores,
// Cancel and Escape keep every setting.
class LabelOptionsDialog : public QDialog {
    Q_OBJECT
public:
    LabelOptionsDialog(LabelTarget target, core::ParamStore &params, core::Messages &messages, OptionsFlags &flags,
                       QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ok();

    LabelTarget m_target;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    OptionsFlags &m_flags;
    std::array<QCheckBox *, 5> m_boxes{};
    QCheckBox *m_magXx = nullptr;
};

} // namespace qor::options
