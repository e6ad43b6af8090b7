#pragma once
// The remote-observatory console (fmTarv): the 40 lamps, the status cells with the controllers'
// heartbeats, the forecast, the climate chart and the message log, over a ControllerLink. The window only shows what
// the link's ConsoleState holds and hands its two commands to the link.
#include "observatory/link/controllerlink.h"
#include "observatory/windows/lampwidget.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace qor::core {
class MessageSink;
} // namespace qor::core

namespace qor::observatory {

class CameraPanel;
class ClimateChart;
class InfoPopup;
class SkyPlotWidget;

class TarvWindow : public QWidget, public ConsoleView {
    Q_OBJECT
public:
    TarvWindow(core::ParamStore &params, const core::UiTexts &texts, core::MessageSink &sink,
               LinkServices services, QWidget *parent = nullptr);
    ~TarvWindow() override;

    ControllerLink &link() { return *m_link; }
    LampWidget *lamp(int n) const { return m_lamps[std::size_t(n)]; }
    QLabel *cellLabel(const QString &name) const { return m_cells.value(name); }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *disconnectButton() const { return m_disconnect; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *optionsButton() const { return m_options; }
    QPlainTextEdit *messages() const { return m_messages; }
    int chartPointCount() const;
    SkyPlotWidget *skyPlot() const { return m_skyPlot; }
    InfoPopup *popup() const { return m_popup; }
    QList<QLabel *> timeLabels() const;
    ClimateChart *climateChart() const { return m_chart; }
    // The camera pictures, their switches, the log images and the weather links.
    CameraPanel *cameraPanel() const { return m_cameraPanel; }
    // The "Actions" button and its menu (MenuActionsContext); an entry by its name.
    QPushButton *actionsButton() const { return m_actionsButton; }
    QMenu *actionsMenu() const { return m_actionsMenu; }
    QAction *menuEntry(const QString &name) const { return m_menuEntries.value(name); }
    // The main-window switch (shpWindowAlone with imgWindowAlone): its colour tells whether the
    // main window is shown (light green) or hidden (light red); hidden when the console runs
    // alone.
    QLabel *windowAloneImage() const { return m_windowAloneImage; }
    QFrame *windowAloneShape() const { return m_windowAloneShape; }
    void paintWindowAlone(bool mainVisible);
    void setWindowAloneShown(bool shown);
    // Whether the main window is shown (the switch is painted from it each time the console
    // shows); unset: shown.
    std::function<bool()> mainWindowVisible;
    // At the console's close and at the program's exit: the high-resolution view closed when
    // shown (it stores its place), and Tarv_left and Tarv_top take the console's place
    // (twips), unless it is minimised or maximised.
    void storePlaces();

    // ConsoleView.
    void repaintLamp(int n) override;
    void cellChanged(const QString &name) override;
    void clearPicture(const QString &label, const QString &text) override;
    void controlEnabled(const QString &name, bool on) override;
    void heartbeatChanged(int slot) override;
    void logged(const QString &line) override;
    void queueBox(const QString &text) override;
    bool askYesNo(const QString &title, const QString &text) override;
    QString askPassword(const QString &title, const QString &prompt) override;
    void climateChartChanged() override;

signals:
    // The options dialog is asked for, on `page` (3 for the alarms) or on its last page (-1).
    void optionsRequested(int page);
    // The observation-program editor is asked for (the console's program button).
    void programEditorRequested();
    // imgWindowAlone was clicked: the main window is to be shown or hidden.
    void windowAloneClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *addCell(const QString &name, QWidget *parent);
    void addPowerSwitchRows(QGridLayout *grid, int row);
    void flushBoxes();

    void applyToolTips();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    core::MessageSink &m_sink;
    std::array<LampWidget *, kLampCount + 1> m_lamps{};
    QHash<QString, QLabel *> m_cells;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_options = nullptr;
    QPushButton *m_ippsRefresh = nullptr;
    QPlainTextEdit *m_messages = nullptr;
    ClimateChart *m_chart = nullptr;
    SkyPlotWidget *m_skyPlot = nullptr;
    InfoPopup *m_popup = nullptr;
    CameraPanel *m_cameraPanel = nullptr;
    QPushButton *m_actionsButton = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QHash<QString, QAction *> m_menuEntries;
    QFrame *m_windowAloneShape = nullptr;
    QLabel *m_windowAloneImage = nullptr;
    QStringList m_pendingBoxes;
    std::array<QFrame *, 3> m_heartbeats{};
    std::unique_ptr<ControllerLink> m_link;
};

} // namespace qor::observatory
