#include "elements/elementtransfer.h"
#include "core/fileio.h"

#include "core/windowwaits.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <mutex>
#include <thread>
#include <vector>

namespace qor::elements {

void RunWhileEventsRun(const std::function<void()> &work, const std::function<void()> &onPoll)
{
    // The exit asked meanwhile waits for the work (it cannot be stopped half-way) and then runs
    // from the program's own loop, once this function's caller has returned.
    const core::WindowWait wait;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (onPoll)
            onPoll();
        if (done)
            loop.quit();
    });
    poll.start(20);
    if (!done)
        loop.exec();
    worker.join();
}

core::TransferResult RunTransferWhileEventsRun(const core::TransferRequest &request, std::atomic<bool> &cancel,
                                               const std::function<void(std::int64_t bytes)> &progress,
                                               const std::function<void(core::TransferStage)> &stage)
{
    core::TransferResult result;
    std::atomic<std::int64_t> bytes{0};
    std::int64_t reported = -1;
    // The stages the worker reached, handed to the calling thread in order.
    std::mutex stagesMutex;
    std::vector<core::TransferStage> stages;
    const auto report = [&] {
        std::vector<core::TransferStage> reached;
        {
            const std::lock_guard lock(stagesMutex);
            reached.swap(stages);
        }
        for (core::TransferStage s : reached)
            if (stage)
                stage(s);
        const std::int64_t b = bytes.load();
        if (progress && b != reported) {
            reported = b;
            progress(b);
        }
    };
    const auto onStage = [&](core::TransferStage s) {
        const std::lock_guard lock(stagesMutex);
        stages.push_back(s);
    };
    // The exit asked meanwhile stops the transfer as Cancel does.
    const core::WindowWait wait([&cancel] { cancel = true; });
    RunWhileEventsRun(
        [&] {
            result = core::TransferToFile(request, &cancel, [&](std::int64_t b) { bytes = b; },
                                          stage ? std::function<void(core::TransferStage)>(onStage)
                                                : std::function<void(core::TransferStage)>());
        },
        report);
    report();
    return result;
}

bool LooksLikeErrorPage(const QString &path)
{
    QFile f;
    if (!core::OpenRegularFile(f, path))
        return false;
    return f.read(1024).toLower().contains("error");
}

bool NextSizeStep(std::int64_t bytes, std::int64_t &lastShownKo)
{
    const std::int64_t ko = bytes / 1024;
    if (ko - lastShownKo <= 1000)
        return false;
    lastShownKo = ko;
    return true;
}

} // namespace qor::elements

#include "core/messages.h"

namespace qor::elements {

bool DownloadElementFile(const core::TransferRequest &request, const TransferRunner &transfer,
                         core::Messages &messages, int timeoutText)
{
    const core::UiTexts &t = messages.texts();
    const core::TransferResult r = transfer ? transfer(request) : core::TransferToFile(request);
    auto warn = [&](const QString &text) { messages.sink().show(core::MessageIcon::Warning, t.text(632), text); };
    switch (r.state) {
    case core::TransferState::Complete: {
        const bool web = !request.url.startsWith(QLatin1String("ftp"), Qt::CaseInsensitive);
        if (web && LooksLikeErrorPage(request.target)) {
            warn(t.text(634));
            return false;
        }
        return true;
    }
    case core::TransferState::BadUrl:
        // The address is not one: the transfer says so and names it.
        warn(r.error.isEmpty() ? t.text(887) : r.error);
        return false;
    case core::TransferState::TimedOut:
        warn(t.text(timeoutText));
        return false;
    case core::TransferState::Cancelled:
        return false;
    default:
        warn(t.text(631) + core::kCrLf + QString::number(r.status) + QStringLiteral(" : ") + r.error);
        return false;
    }
}

} // namespace qor::elements
