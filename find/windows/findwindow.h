#pragma once
// fmFind: the Find window, a fixed tool window whose controls mirror a FindController.
// Loaded hidden at start-up; the side panel's quick search runs through it unseen.
#include <QWidget>
#include <functional>

#include "find/findcontroller.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace qor::core {
class ParamStore;
class UiTexts;
}

namespace qor::find {

class FindWindow : public QWidget {
public:
    FindWindow(FindController &controller, core::ParamStore &params, const core::UiTexts &texts,
               QWidget *parent = nullptr);

    // Activate: tool tips, constellation lists, groups enabled by the settings.
    void Activate();
    // cmdFindClose_Click (also Escape): position remembered, hidden.
    void cmdFindClose_Click();
    // The quick search on `text` (the side panel's box writes its text here).
    void runQuickSearch(const QString &text);
    // Mirrors the controller's state into the controls.
    void refresh();
    // Window position from Find_left / Find_top (twips), reset to 0 when off screen.
    void placeFromSettings();

    QLineEdit *quickSearchBox() const { return m_quick; }
    // The control of the controller's name takes the keyboard (after a refused entry).
    void focusControl(FindControl control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void storePosition();
    QString text(int n) const;

    FindController &m_c;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    bool m_refreshing = false;
    // The common names the list box holds (the controller's list when last mirrored).
    QStringList m_shownCommonNames;
    QGroupBox *m_solsys = nullptr, *m_stars = nullptr, *m_constellations = nullptr, *m_atlas = nullptr,
              *m_deepSky = nullptr;
    QComboBox *m_solsysName = nullptr, *m_starName = nullptr, *m_constellationName = nullptr,
              *m_bayerFlams = nullptr, *m_ostraName = nullptr, *m_ostraObjects = nullptr, *m_deepSkyName = nullptr,
              *m_commonNames = nullptr;
    QListWidget *m_starChoice = nullptr;
    QLineEdit *m_starData = nullptr, *m_ostraNumber = nullptr, *m_deepSkyNumber = nullptr, *m_quick = nullptr;
    QRadioButton *m_bayer = nullptr, *m_flamsteed = nullptr;
    QPushButton *m_findSolsys = nullptr, *m_findStar = nullptr, *m_findConstellation = nullptr,
                *m_findAtlas = nullptr, *m_findDeepSky = nullptr, *m_findCommon = nullptr, *m_findQuick = nullptr,
                *m_close = nullptr;
};

} // namespace qor::find
