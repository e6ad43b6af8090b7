#pragma once
// A transfer of element data for a window: the libcurl transfer runs on a worker thread while
// the calling thread keeps its events running; progress and the end are reported on the
// calling thread.
#include "core/transfer.h"

#include <atomic>
#include <functional>

namespace qor::elements {

// Runs work on a worker thread while the calling thread's events go on (a window stays alive);
// onPoll, when given, is called on the calling thread about every 20 ms during the wait.
// Returns when work has ended.
void RunWhileEventsRun(const std::function<void()> &work, const std::function<void()> &onPoll = {});

// Runs request on a worker thread and returns its result; progress (bytes so far) is called on
// the calling thread about every 50 ms while bytes arrive. cancel may be set from an event
// handler during the wait.
// stage receives every stage of the transfer, in order, on the calling thread.
core::TransferResult RunTransferWhileEventsRun(const core::TransferRequest &request, std::atomic<bool> &cancel,
                                               const std::function<void(std::int64_t bytes)> &progress = {},
                                               const std::function<void(core::TransferStage)> &stage = {});

// The web-reply rule: a reply whose first 1,024 characters contain "error" in any letter case
// is a page saying the file was not found.
bool LooksLikeErrorPage(const QString &path);

// The legend of the size shown during a transfer ("12 Ko"): shown when it exceeds the last one
// shown by more than 1,000 Ko (the first one at once). Returns true when last was updated.
bool NextSizeStep(std::int64_t bytes, std::int64_t &lastShownKo);

} // namespace qor::elements

namespace qor::core {
class Messages;
}

namespace qor::elements {

// One element-file download of the batch update or the automatic import: the transfer, then
// its messages (title UI text 632): 887 not started, 631 with the code and the reason for a
// failure, timeoutText (5021 or 6607) for a time-out, 634 for a web error page. True when the
// file is complete and usable. transfer runs the request (synchronously or while events run).
using TransferRunner = std::function<core::TransferResult(const core::TransferRequest &)>;
bool DownloadElementFile(const core::TransferRequest &request, const TransferRunner &transfer,
                         core::Messages &messages, int timeoutText);

} // namespace qor::elements
