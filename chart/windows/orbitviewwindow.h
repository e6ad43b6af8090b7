#pragma once
// fmEcliptic: the orbit view's tool window. Controls on the left choose what is shown, the
// date and its step, the animation, the zoom and preset directions; the square area on the
// right (picEcli) shows the view, turns it when dragged and picks the elongation target when
// clicked. Every choice is a setting; the computation and the drawing are in
// chart/orbitview/orbitview.h.
#include "chart/orbitview/orbitview.h"
#include "core/settings/paramkeys.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::chart {

class OrbitViewArea;

class OrbitViewWindow : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The chart's instant (UT) at this moment.
        std::function<vur::ChartInstant()> chartInstant;
        // The date dialog: the chosen Julian day, nothing when cancelled. Without it the
        // calendar button is hidden.
        std::function<std::optional<double>(double julianDay)> chooseDate;
    };

    OrbitViewWindow(core::ParamStore &params, core::Messages &messages, const core::OrbitalElementTable &elements,
                    Hooks hooks, float twipsPerPixel, QWidget *parent = nullptr);
    ~OrbitViewWindow() override;

    // The wheel: keys (buttons and modifier flags, 0 for none) and the signed delta; a negative
    // delta zooms in, a positive one zooms out.
    void MouseWheelEcliptic(int keys, int delta, int x, int y);
    // The wheel reaches MouseWheelEcliptic only while it is switched on (the mouse options'
    // Mouse_wheel, applied by the main window at load, option changes and exit).
    void setWheelHooked(bool on) { m_wheelHooked = on; }
    bool wheelHooked() const { return m_wheelHooked; }

    // Close button and Escape: geometry kept in the settings, animation timer off, hidden.
    void closeView();

    // Read by tests and the drawing.
    const OrbitViewPositions &positions() const { return m_positions; }
    const QImage &picture() const { return m_picture; }
    int animationState() const { return m_animation; }
    QTimer &animationTimer() { return m_timer; }
    QWidget *drawingArea() const;
    // Number of computations so far (each date, list or animation change computes once).
    int computationCount() const { return m_computations; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class OrbitViewArea;
    void build();
    bool windowKey(int key);
    void activate();
    void compute();
    void draw();
    void setDisplayFlag(core::IntKey key, bool on);
    void fillList(int i, bool checked);
    void selectListEntry(int i, int entry);
    void stepDate(bool forward);
    void setDate(double julianDay);
    void pressAnimation(int button);
    void setSpeed(int k);
    void zoom(bool zoomIn);
    void preset(int k);
    void storeGeometry();
    void placeArea();
    void areaPressed(QPointF at);
    void areaDragged(QPointF at, Qt::KeyboardModifiers modifiers);
    void areaReleased(QPointF at);
    double scale() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::OrbitalElementTable &m_elements;
    Hooks m_hooks;
    float m_twipsPerPixel;

    OrbitViewDrawing m_texts;
    OrbitViewPositions m_positions;
    OrbitViewList m_lists[2];
    QImage m_picture;
    QTimer m_timer;
    int m_animation = 0;
    bool m_wheelHooked = true;
    bool m_drawingEnabled = false;
    bool m_layoutReady = false;
    int m_computations = 0;
    QPointF m_pressAt;
    EclipticVector m_anglesAtPress;

    QWidget *m_controls = nullptr;
    OrbitViewArea *m_area = nullptr;
    QCheckBox *m_chkAxis = nullptr, *m_chkColors = nullptr, *m_chkLabels = nullptr, *m_chkLabelsAbrev = nullptr,
              *m_chkNames = nullptr, *m_chkOrbits = nullptr, *m_chkElongation = nullptr;
    QCheckBox *m_chkEcliAC[2] = {};
    QComboBox *m_cmbEcliAC[2] = {};
    QComboBox *m_cmbEcliIncr = nullptr;
    QButtonGroup *m_optEcliSpeed = nullptr;
    QPushButton *m_cmdAnimBackward = nullptr, *m_cmdAnimForward = nullptr;
    QLabel *m_lblEclipticDate = nullptr;
    std::array<QIcon, 4> m_arrows; // forward idle, forward running, backward idle, backward running
};

} // namespace qor::chart
