#pragma once
// Opens the INDI mount's options from the telescope options: checks that a device is chosen,
// offers to end the current connection and to make INDI the telescope interface, connects a
// client of its own to the chosen device (never the session's), shows the options window
// modally with what that device offers, then disconnects its client. The connection runs on
// queued callbacks with a deadline; the window thread never waits for it.
#include "core/settings/paramstore.h"
#include "telescope/mount/indimount.h"
#include "telescope/mount/mountstate.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QWidget;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

struct IndiMountDescription;

class IndiOptionsOpener : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> connected;   // the session's mount
        std::function<void()> disconnect;  // the hand controller's Disconnect
        // Shows the options window for what the device offers; returns when it is closed.
        std::function<void(const IndiMountDescription &)> showOptions;
    };

    IndiOptionsOpener(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts, Hooks hooks,
                      QObject *parent = nullptr);
    ~IndiOptionsOpener() override;

    // Starts the sequence; the window opens once the device answered, or after the deadline
    // with empty lists (UI text 5731 first).
    void open();
    bool running() const { return m_client != nullptr; }
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }

signals:
    void finished();

private:
    void connected(bool ok);
    void timedOut();
    void showAndRelease();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    Hooks m_hooks;
    int m_deadlineMs = 10000;
    TelescopeState m_state;
    std::unique_ptr<IndiMount> m_client;
    QTimer m_deadline;
    QTimer m_settle;
};

// What a connected client's mount offers to the options window.
IndiMountDescription DescribeIndiMount(const IndiMount &mount);

} // namespace qor::telescope
