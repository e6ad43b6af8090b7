#pragma once
// What CUPS made of a print job. Qt's CUPS back end sends the document when the painter ends
// (cupsPrintFile) and keeps the scheduler's answer to itself: a queue that refuses jobs would
// lose the print without a word. The queue's job list is read just before the document is
// sent and again after it: a new job that the scheduler has not aborted or cancelled is a
// print on its way (a stopped queue keeps it until it starts again). When no new job is
// listed (a scheduler that keeps no history of finished jobs), the status of the submit
// itself decides: libcups keeps the last status of each thread, and the submit is the last
// call Qt makes on the painter's thread.
//
// A job taken may still fail later, at the printer: its backend cancels it, the scheduler
// aborts it, or the queue stops on it. A job handed over by a printer of the session
// (JobPrinter) is then followed, on a thread of its own so that the window never waits on
// the scheduler, until it completes or fails, for at most a bound.
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qor::output {

class PrintJobFollower;

// A printer whose jobs, once handed to a CUPS queue, are followed by `follower` (none when it
// is gone or unset).
class JobPrinter : public QPrinter {
public:
    JobPrinter(QPrinter::PrinterMode mode, PrintJobFollower *follower) : QPrinter(mode), m_follower(follower) {}
    PrintJobFollower *follower() const { return m_follower.data(); }

private:
    QPointer<PrintJobFollower> m_follower;
};

// Ends a document drawn on `printer`: `endPainting` ends its painter, which sends the job,
// and returns whether the painting ended well. True only when it did, the printer reports no
// error and, for a CUPS queue (the native output without a file), the queue took the job.
// A job taken by the queue of a JobPrinter is handed to its follower. Every print of the
// program on a printer ends here.
bool EndPrinterDocument(QPrinter &printer, const std::function<bool()> &endPainting);

// A job known to the scheduler: its queue ("printer", without an instance) and its id.
struct CupsJob {
    QString queue;
    int id = 0;
};

class CupsJobWatch {
public:
    // Reads the newest job of `queue` ("printer" or "printer/instance") known to the
    // scheduler, this user's, in any state.
    explicit CupsJobWatch(const QString &queue);

    // The last status libcups received on this thread (an IPP status code).
    static int lastStatus();
    // After the submit: true when the queue took the job. `submitStatus` is lastStatus() read
    // right after the document was sent, before any other call to CUPS. `job`, when given,
    // receives the job the submit made (id 0 when the scheduler lists none).
    bool accepted(int submitStatus, CupsJob *job = nullptr) const;

private:
    QString m_queue;
    bool m_listed = false; // the job list could be read before the submit
    int m_newest = 0;      // the newest job id then
};

// A job as the scheduler tells it now.
enum class CupsJobProgress {
    Waiting,   // pending, held or printing: it may still print
    Completed, // printed
    Failed,    // cancelled, aborted, stopped, or kept after its printer failed on it
    Gone,      // the scheduler no longer knows the job (it keeps no history of ended jobs)
    Unknown,   // the scheduler does not answer
};

// One look at `job` (IPP requests to the scheduler of CUPS_SERVER, each given `timeoutMs`):
// a job that went to its printer (it has a time of processing) and is pending or held again
// while the printer is stopped, or held, has failed there: the printer stopped on it (the
// "stop-printer" error policy, a backend that asked to stop, or held it).
CupsJobProgress ReadCupsJob(const CupsJob &job, int timeoutMs = 5000);

// Follows the jobs handed to it on a thread of its own, looking at each about every
// `interval` until it completes or fails, for at most `bound` after it was handed over.
// What it learns reaches the window thread through the callbacks, from the event loop.
class PrintJobFollower : public QObject {
public:
    explicit PrintJobFollower(QObject *parent = nullptr);
    ~PrintJobFollower() override;

    void follow(const CupsJob &job);
    // Jobs followed now.
    int following() const;

    // The first look found the job still waiting (it is not printed yet).
    std::function<void(const CupsJob &)> waiting;
    // The job ended: printed (true), or cancelled, aborted or stopped (false).
    std::function<void(const CupsJob &, bool printed)> ended;
    // The job was followed for `bound` without an end, or the scheduler forgot it.
    std::function<void(const CupsJob &)> givenUp;

    std::chrono::milliseconds interval{1000};
    std::chrono::milliseconds bound{std::chrono::minutes(10)};

private:
    struct Followed {
        CupsJob job;
        std::chrono::steady_clock::time_point until;
        bool toldWaiting = false;
    };
    void run();
    void report(const Followed &f, CupsJobProgress progress, bool expired);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::vector<Followed> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace qor::output
