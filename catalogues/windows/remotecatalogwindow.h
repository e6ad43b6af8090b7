#pragma once
// fmRemoteCatalog: the USNO-B1.0 stars of a field fetched from a VizieR server box by box
// (at most 15' a side) into the usnob cache of the work folder, which the chart reads when
// Star_database is 16. Stop ends the running box; the boxes already processed stay.
#include <QDialog>
#include <atomic>
#include <functional>

#include "core/transfer.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
}

namespace qor::catalogues {

struct RemoteCatalogueHooks {
    // The VizieR server: scheme and host ("https://vizier.cds.unistra.fr").
    std::function<QString()> server;
    // The transfer, run while the window's events go on; `cancel` is set by Stop; `progress`
    // receives the bytes received so far.
    std::function<core::TransferResult(const core::TransferRequest &, std::atomic<bool> &cancel,
                                       const std::function<void(std::int64_t bytes)> &progress)>
        transfer;
    // The chart's view: centre (radians, J2000) and field width and height (radians).
    std::function<void(double &ra, double &de, double &width, double &height)> view;
    std::function<void(float ra, float de, float width, float height)> setView;
    // The J2000 place (degrees) of a point of the chart picture given as fractions of its
    // width and height from its top left corner; false when the projection has none.
    std::function<bool(double fx, double fy, double &ra, double &de)> picturePlace;
    std::function<void()> refreshChart;
    // The "stars" button of the main tool bar pressed.
    std::function<void()> starsButtonPressed;
};

class RemoteCatalogWindow : public QDialog {
public:
    RemoteCatalogWindow(core::ParamStore &params, core::Messages &messages, QString workFolder,
                        RemoteCatalogueHooks hooks, QWidget *parent = nullptr);

    // Activate: the boxes from the settings; with fromChart the chart's field is queried at
    // once and the window hides again.
    void activate(bool fromChart);
    void currentField();
    void send();
    void stop();
    void clearCache();
    // False (the box focused and marked) when a centre or field box holds no number.
    bool SaveRemoteCatalogueSettings();
    std::int16_t QueryRemoteCatalogueTile(double ra, double de, double width, double height);
    QString legend() const;
    bool transferRunning() const { return m_running; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box and the program's exit unload the window: its place is stored.
    void closeEvent(QCloseEvent *event) override;

private:
    // Close: the place (unless minimised or maximised) and the settings stored, the window
    // hidden.
    void closeWindow();
    void setLegend(const QString &text);
    void setToolTips();
    void enableBoxes();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    RemoteCatalogueHooks m_hooks;
    bool m_fromChart = false;
    bool m_filling = false;
    bool m_running = false;
    std::int16_t m_transferStopped = 0;
    std::atomic<bool> m_cancel{false};
    std::int32_t m_transferred = 0, m_added = 0;

    QComboBox *m_catalogues = nullptr;
    QLineEdit *m_boxes[12] = {};
    QCheckBox *m_autoUpdate = nullptr;
    QPushButton *m_set = nullptr, *m_send = nullptr, *m_stop = nullptr, *m_clear = nullptr, *m_exit = nullptr;
    QLineEdit *m_legend = nullptr;
};

} // namespace qor::catalogues
