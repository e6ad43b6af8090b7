#pragma once
// Mount commands of a window run one after the other, each started when the one before has
// ended (the link answers later, through a callback): the window never waits in a loop.
#include "telescope/mount/mountprotocol.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

namespace qor::telescope {

class ExchangeRunner {
public:
    // Runs a mount command through the dispatcher of the interface; `done` gets its final
    // result (1 or more: success).
    using Dispatch = std::function<void(int code, const TelescopeCommandArgs &, std::function<void(int result)> done)>;

    ExchangeRunner(QObject *context, Dispatch dispatch) : m_context(context), m_dispatch(std::move(dispatch)) {}

    // Appends: run `code`, wait `delayMs`, then `after(result)`.
    void add(int code, const TelescopeCommandArgs &args, std::function<void(int)> after, int delayMs = 0)
    {
        m_steps.push_back(Step{code, args, std::move(after), {}, delayMs});
        start();
    }
    // The continuation of the step running now: placed before what was appended meanwhile.
    void addNext(int code, const TelescopeCommandArgs &args, std::function<void(int)> after)
    {
        m_steps.push_front(Step{code, args, std::move(after), {}, 0});
        start();
    }
    void addCall(std::function<void()> call)
    {
        m_steps.push_back(Step{0, {}, {}, std::move(call), 0});
        start();
    }
    bool idle() const { return !m_running && m_steps.empty(); }

private:
    struct Step {
        int code = 0;
        TelescopeCommandArgs args;
        std::function<void(int)> after;
        std::function<void()> call;
        int delayMs = 0;
    };

    void start()
    {
        if (!m_running)
            next();
    }
    void next()
    {
        if (m_steps.empty()) {
            m_running = false;
            return;
        }
        m_running = true;
        Step s = std::move(m_steps.front());
        m_steps.pop_front();
        if (s.call) {
            s.call();
            next();
            return;
        }
        QPointer<QObject> guard(m_context);
        m_dispatch(s.code, s.args, [this, guard, s](int result) {
            if (!guard)
                return;
            const auto finish = [this, s, result] {
                if (s.after)
                    s.after(result);
                next();
            };
            if (s.delayMs > 0)
                QTimer::singleShot(s.delayMs, m_context, finish);
            else
                finish();
        });
    }

    QObject *m_context;
    Dispatch m_dispatch;
    std::deque<Step> m_steps;
    bool m_running = false;
};

} // namespace qor::telescope
