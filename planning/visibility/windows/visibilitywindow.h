#pragma once
// fmVisibility: the visibility target's altitude with the ticked solar-system bodies, over
// the chart's night or at one moment of each night for 3, 6 or 12 months, in two sizes. The
// graph is drawn only when a request, a control or a resize asks for it; repaints show the
// last image. Keys typed in the window go on to the chart.
#include "planning/visibility/visibilitygraphs.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::planning {

class GraphPicture;

struct VisibilityWindowHooks {
    // The chart instant, site, ephemeris, names, texts and Moon of the running program; the
    // window adds the target, its title and the options.
    std::function<VisibilityGraphInput()> graphInput;
    // RefreshVisibilitySolarSystemPosition: a solar-system target takes its body's place at
    // the chart instant (J2000).
    std::function<void(VisibilityTarget &target)> reloadTarget;
    std::function<QString(const VisibilityTarget &target)> title;
    // The main window's character commands.
    std::function<void(QKeyEvent *event)> forwardKey;
    std::function<QString(const QString &start)> chooseFolder;
    std::function<void(const QString &text)> information;
    std::function<void(const QString &text)> warning;
};

class VisibilityWindow : public QWidget {
    Q_OBJECT
public:
    VisibilityWindow(core::ParamStore &params, const core::UiTexts &texts, VisibilityTarget &target,
                     VisibilityWindowHooks hooks, QWidget *parent = nullptr);

    // ShowVisibilityForObject's showing, after the target was set: redraws a shown window,
    // else lays it out and shows it (the showing draws).
    void ShowForTarget();
    // RefreshVisibilityWindow(reloadBodies, clearFirst): -1 true.
    void RefreshVisibilityWindow(int reloadBodies, int clearFirst);
    void LayoutVisibilityWindow();

    void cmdVisibilityClose_Click();
    void cmdVisibilityExport_Click();

    int drawCount() const { return m_drawCount; }
    bool painted() const { return m_painted; }
    void clearPainted() { m_painted = false; }
    const VisibilityGraphResult &lastResult() const { return m_result; }
    GraphPicture *picture() const { return m_picture; }
    // The graph for one day of the chart's month, as the export draws it.
    QImage drawForExport(int day);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activate();
    void paintIfPending();
    void applyGraphType(int type);
    VisibilityGraphInput input(bool forExport);
    VisibilityGraphResult draw(QImage &image, const VisibilityGraphInput &in);
    void storePosition();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    VisibilityTarget &m_target;
    VisibilityWindowHooks m_hooks;
    GraphPicture *m_picture = nullptr;
    QLabel *m_moon = nullptr;
    std::array<QWidget *, 4> m_zones{};
    std::array<QCheckBox *, 10> m_bodies{};
    std::vector<std::pair<QCheckBox *, int>> m_boxes; // box and its setting's index
    QCheckBox *m_expand = nullptr;
    QCheckBox *m_colouredMoon = nullptr, *m_fiveDays = nullptr, *m_mapTime = nullptr, *m_sunMarks = nullptr;
    QCheckBox *m_localTime = nullptr, *m_moonDisturbance = nullptr;
    QRadioButton *m_type[2] = {}, *m_night[3] = {}, *m_months[3] = {};
    QGroupBox *m_nightFrame = nullptr, *m_monthsFrame = nullptr;
    QPushButton *m_export = nullptr, *m_close = nullptr;
    VisibilityGraphResult m_result;
    bool m_redrawPending = false, m_controlsUpdating = true, m_reloadBodies = false, m_clearFirst = false;
    bool m_painted = false, m_exportBlocked = false;
    int m_drawCount = 0;
};

} // namespace qor::planning
