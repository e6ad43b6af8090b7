#pragma once
// The artificial-satellite window: the list of TLE files of vur.sat, each item selected when
// its file is displayed. OK writes vur.sat (a failed write keeps the window open with the
// edits), may offer to switch the satellites on and recomputes the chart; Cancel and Escape
// drop the edits.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::chart {

// What the window asks of the desktop, injected so that tests need no file dialog and start
// no program.
struct ArtificialSatellitesDesktop {
    // The file to add (folder to open in, filter "name (*.tle)|*.tle|...", 1-based filter
    // index in and out); empty when cancelled.
    std::function<QString(const QString &folder, const QString &filter, int &filterIndex)> chooseFile;
    // Starts a program with one argument vector; false when it cannot be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
    // Opens a file with the desktop's default application; false when it failed without
    // saying why (the standard one says it and answers true).
    std::function<bool(const QString &path)> openWithDefaultApplication;
    static ArtificialSatellitesDesktop standard(QWidget *parent, core::Messages &messages);
};

class ArtificialSatellitesDialog : public QDialog {
    Q_OBJECT
public:
    // satFilePath: vur.sat in the work folder. switchDisplayOn presses the "artsat" button
    // and checks the menu entry after Display_artificial_satellites became 1; refreshChart
    // recomputes the chart.
    ArtificialSatellitesDialog(core::ParamStore &params, core::Messages &messages, QString satFilePath,
                               std::function<void()> switchDisplayOn, std::function<void()> refreshChart,
                               QWidget *parent = nullptr);

    void setDesktop(ArtificialSatellitesDesktop desktop) { m_desktop = std::move(desktop); }

public slots:
    void accept() override;
    void addFile();
    void removeFile();
    void clearFiles();
    void editFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void enableListButtons();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_path;
    std::function<void()> m_switchDisplayOn;
    std::function<void()> m_refreshChart;
    ArtificialSatellitesDesktop m_desktop;
    QLabel *m_label = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr, *m_remove = nullptr, *m_clear = nullptr, *m_edit = nullptr, *m_ok = nullptr,
                *m_cancel = nullptr;
};

} // namespace qor::chart
