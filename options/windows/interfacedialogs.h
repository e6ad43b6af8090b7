#pragma once
// Two small dialogs of the options dialog's miscellaneous tab: the window arrangement
// (fmOptionsWindows: OK stores twelve settings, Cancel and Escape nothing) and the system
// options (fmOptionsSystem: the Internet proxy and the Python 3 switch, stored at Close or
// Escape, and a test of the Python 3 environment).
#include "core/messages.h"
#include "core/scriptrunner.h"
#include "core/settings/paramstore.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;

namespace qor::options {

class WindowOptionsDialog : public QDialog {
    Q_OBJECT
public:
    WindowOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void enableRule();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::array<QCheckBox *, 12> m_boxes{};
};

class SystemOptionsDialog : public QDialog {
    Q_OBJECT
public:
    SystemOptionsDialog(core::ParamStore &params, core::Messages &messages, core::ScriptRunner &scripts,
                        QWidget *parent = nullptr);
    void reject() override; // Escape stores like Close
    // Runs after the settings were stored (the program applies the proxy to its transfers).
    std::function<void()> stored;
    // The pause between two library tests (100 ms).
    int pauseMs = 100;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void store();
    void testPython();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    core::ScriptRunner &m_scripts;
    QCheckBox *m_proxy = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QCheckBox *m_python = nullptr;
    QLineEdit *m_interpreter = nullptr;
};

} // namespace qor::options
