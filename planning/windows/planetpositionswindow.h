#pragma once
// fmPpos: the monthly planet-positions chart with its month, year, moment of the night and
// marks; every change is stored at once and redraws. Close and Escape only hide the window.
#include "planning/ephemeris/planetpositions.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
class Messages;
} // namespace qor::core

namespace qor::planning {

struct PlanetPositionsHooks {
    int firstYear = 1800, lastYear = 2200; // the theory's years
    // Site and the library's places; the options are filled by the window from the settings.
    std::function<void(PlanetPositionsInputs &)> fillInputs;
    std::function<vur::DateRecord()> chartDate; // the chart instant (its month and year)
    // The colours dialog (mode 2) on a working copy of the 18 colours.
    std::function<void(PlanetPositionColourTable &)> editColours;
    std::array<QImage, 10> pictures; // the chart's body pictures, by body index
};

class PlanetPositionsView;
class PlanetPositionsOptionsDialog;

class PlanetPositionsWindow : public QDialog {
    Q_OBJECT
public:
    // `colours`: PlanetPositionsColours, owned by the program (read at start, written at exit).
    PlanetPositionsWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                          PlanetPositionColourTable &colours, PlanetPositionsHooks hooks, QWidget *parent = nullptr);

    void ShowPlanetPositionsWindow();
    void RequestPlanetPositionsRedraw();
    void LayoutPlanetPositionsWindow();
    void cmdPposClose_Click();
    void cmdCurMonth_Click();
    void cmdColors_Click();
    void cmdOptions_Click();

    // The last month drawn (tests) and the number of drawings made.
    const PlanetPositionsMonth &month() const { return m_month; }
    int drawings() const { return m_drawings; }
    const QImage &chartImage() const;
    PlanetPositionsOptionsDialog *optionsDialog() { return m_options; }
    // Shows the options dialog modal; tests replace it to drive the dialog themselves.
    std::function<void(PlanetPositionsOptionsDialog &)> runOptions;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class PlanetPositionsView;
    void activate();
    void draw(QImage &image);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    PlanetPositionColourTable &m_colours;
    PlanetPositionsHooks m_hooks;
    PlanetPositionsMonth m_month;
    int m_drawings = 0;
    int m_extraWidth = 0; // twips added to the marks' frame so that its captions show whole
    bool m_suppressed = true;
    PlanetPositionsView *m_view = nullptr;
    PlanetPositionsOptionsDialog *m_options = nullptr;
    QGroupBox *m_night = nullptr, *m_marks = nullptr;
    std::array<QRadioButton *, 3> m_optNight{};
    QCheckBox *m_mainAlt = nullptr, *m_secondaryAlt = nullptr, *m_azimut = nullptr, *m_expand = nullptr;
    QComboBox *m_cmbMonth = nullptr, *m_cmbYear = nullptr;
    QPushButton *m_curMonth = nullptr, *m_colorsButton = nullptr, *m_optionsButton = nullptr, *m_close = nullptr;
};

} // namespace qor::planning
