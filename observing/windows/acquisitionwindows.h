#pragma once
// The acquisition log window (a tool window above the others, shown without taking the
// focus) and the acquisition options dialog of the picture window's camera tab.
//
// The camera tab drives the log window through this interface: AcquisitionLog::
// AddAcquisitionLog for every line, setAction(1 or 2, mode, caption) for the two shared
// buttons (modes of AcquisitionControl), setKingTimer for the King countdown; it reads the
// request flags of AcquisitionLog::control in its waits, or listens to actionPressed.
#include "core/settings/paramstore.h"
#include "observing/acquisitionlog.h"
#include "observing/acquisitionoptions.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::observing {

struct AcquisitionWindowContext {
    core::ParamStore &params;
    core::Messages &messages;
    const core::UiTexts &texts;
    AcquisitionLog &log;
    // The save dialog: (folder, proposed name, filter) → chosen path, empty when cancelled.
    std::function<QString(const QString &folder, const QString &name, const QString &filter)> chooseSaveFile;
};

class AcquisitionLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit AcquisitionLogWindow(AcquisitionWindowContext context, QWidget *parent = nullptr);

    // Shows the window (without taking the focus). While it has no place of its own (the
    // stored ACQ_info_left and ACQ_info_top both 0), it first goes where it covers no window
    // of the program, nearest `owner` (the picture window); when the screen has no room for
    // that, where it covers none of their buttons, boxes and bars
    // (core::PlaceClearOfWindows).
    void showClearOf(const QWidget *owner);

    void setAction(int button, std::int16_t mode, const QString &caption);
    void setKingTimer(const QString &text);
    void pressAction1();
    void pressAction2();
    void chooseLogFile();
    QPlainTextEdit *logBox() const { return m_box; }

signals:
    // A press of action button 1 or 2 in the mode it had (after the flags were set).
    void actionPressed(int button, int mode);

protected:
    // A window grown by its buttons' captions stays on the screen.
    void resizeEvent(QResizeEvent *event) override;

private:
    AcquisitionWindowContext m_ctx;
    QPlainTextEdit *m_box = nullptr;
    QCheckBox *m_logToFile = nullptr;
    QPushButton *m_logFile = nullptr, *m_action1 = nullptr, *m_action2 = nullptr, *m_clear = nullptr;
    QLabel *m_kingTimer = nullptr;
    bool m_placed = false; // at a stored place, or placed once
};

class AcquisitionOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `redrawPicture` asks the picture window to redraw when it is not busy loading.
    AcquisitionOptionsDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                             std::function<void()> redrawPicture, QWidget *parent = nullptr);
    void activate();
    void ok();
    void resetTemperatures();
    AcquisitionOptionsForm form() const;
    QLineEdit *box(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::ParamStore &m_params;
    core::Messages &m_messages;
    std::function<void()> m_redraw;
    std::map<QString, QLineEdit *> m_boxes;
    QComboBox *m_interface = nullptr, *m_targetWidth = nullptr;
    QCheckBox *m_info = nullptr, *m_circles = nullptr, *m_logTemp = nullptr;
    QRadioButton *m_edge[3] = {nullptr, nullptr, nullptr};
    QRadioButton *m_rotation[2] = {nullptr, nullptr};
};

} // namespace qor::observing
