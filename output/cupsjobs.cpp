/*
 * Finds out whether a CUPS queue took a print and what then became of it. EndPrinterDocument notes
 * the newest job id of the queue, lets the painting end, which sends the document, and then
 * compares the list again. A job taken from a JobPrinter goes to its follower, whose thread polls
 * ReadCupsJob and posts the outcome to the event loop of the follower object. The order matters:
 * the watch must exist before the painting ends, and the submit status must be read before the
 * next CUPS call replaces it. One mutex guards the followed jobs and the stop flag.
 */
#include "output/cupsjobs.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace qor::output {

namespace {

// The queue without its instance, as the scheduler names it.
QByteArray queueName(const QString &queue)
{
    // "laser/draft" gives "laser"; a name without a slash comes back whole.
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// Owns the job array for one scope. With a count of -1 or 0 a loop over the jobs does not run, but
// only -1 means that nothing is known of the queue.
struct JobList {
    int count = -1; // -1: the scheduler did not answer
    cups_job_t *jobs = nullptr;
    explicit JobList(const QByteArray &queue)
    {
        count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 1, CUPS_WHICHJOBS_ALL);
    }
    ~JobList()
    {
        if (jobs)
            cupsFreeJobs(count, jobs);
    }
    // A copy would free the same array twice.
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;
};

} // namespace

CupsJobWatch::CupsJobWatch(const QString &queue) : m_queue(queue)
{
    const JobList list(queueName(m_queue));
    // An empty list (count 0) still counts as read: m_newest stays 0 and whichever job appears
    // next is new.
    m_listed = list.count >= 0;
    for (int i = 0; i < list.count; ++i)
        m_newest = std::max(m_newest, list.jobs[i].id);
}

int CupsJobWatch::lastStatus()
{
    return int(cupsLastError());
}

bool CupsJobWatch::accepted(int submitStatus, CupsJob *job) const
{
    // The IPP success codes lie below the first redirection code.
    const bool submitted = submitStatus < int(IPP_STATUS_REDIRECTION_OTHER_SITE);
    // Filled in before any decision, so the caller gets the queue with id 0 on the paths that find
    // no new job.
    if (job)
        *job = CupsJob{QString::fromUtf8(queueName(m_queue)), 0};
    if (!m_listed)
        return submitted;
    const JobList list(queueName(m_queue));
    const cups_job_t *newest = nullptr;
    // Job ids grow, so the highest one above m_newest is taken as the job of the submit: with 41
    // noted before and 40, 42 and 43 listed now, 43 is chosen.
    for (int i = 0; i < list.count; ++i)
        if (list.jobs[i].id > m_newest && (!newest || list.jobs[i].id > newest->id))
            newest = &list.jobs[i];
    if (newest) {
        if (job)
            job->id = newest->id;
        // A job that is already completed passes as well; what goes wrong later is for the
        // follower to find.
        return newest->state != IPP_JSTATE_ABORTED && newest->state != IPP_JSTATE_CANCELED;
    }
    return submitted;
}

namespace {

// A connection to the scheduler of this thread's CUPS_SERVER whose every wait ends after
// `timeoutMs`: a scheduler that stops answering never holds the follower for long.
struct Connection {
    http_t *http = nullptr;
    explicit Connection(int timeoutMs)
    {
        http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
        // The time given to httpConnect2 limits the connecting alone; this one limits the later
        // reads and writes, in seconds (5000 ms gives 5.0).
        if (http)
            httpSetTimeout(http, timeoutMs / 1000.0, nullptr, nullptr);
    }
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

// Owns one reply. A null reply is not ok(), and integer() then returns `missing`, so callers need
// no null test of their own.
struct Response {
    ipp_t *ipp = nullptr;
    explicit Response(ipp_t *r) : ipp(r) {}
    ~Response()
    {
        if (ipp)
            ippDelete(ipp);
    }
    Response(const Response &) = delete;
    Response &operator=(const Response &) = delete;
    bool ok() const { return ipp && ippGetStatusCode(ipp) < IPP_STATUS_REDIRECTION_OTHER_SITE; }
    int integer(const char *name, int missing) const
    {
        ipp_attribute_t *a = ipp ? ippFindAttribute(ipp, name, IPP_TAG_ZERO) : nullptr;
        // An attribute without a value, as time-at-processing is for a job not yet processed,
        // carries another tag and must not be read as a number.
        if (!a || (ippGetValueTag(a) != IPP_TAG_INTEGER && ippGetValueTag(a) != IPP_TAG_ENUM))
            return missing;
        return ippGetInteger(a, 0);
    }
};

} // namespace

// Asks for the job first and for its printer only when the job's state cannot settle the matter: a
// job that was processed once and is pending again. Both requests share one connection.
CupsJobProgress ReadCupsJob(const CupsJob &job, int timeoutMs)
{
    const Connection c(timeoutMs);
    if (!c.http || job.id <= 0)
        return CupsJobProgress::Unknown;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job.id);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const jobAttributes[] = {"job-state", "time-at-processing"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, jobAttributes);
    // cupsDoRequest frees the request, so only the reply needs an owner.
    const Response r(cupsDoRequest(c.http, request, "/"));
    // Tested before ok(), which would turn this error status into Unknown and keep the job
    // followed until its deadline.
    if (r.ipp && ippGetStatusCode(r.ipp) == IPP_STATUS_ERROR_NOT_FOUND)
        return CupsJobProgress::Gone;
    if (!r.ok())
        return CupsJobProgress::Unknown;
    const int state = r.integer("job-state", 0);
    // A reply without job-state gives 0 and ends in the default case. Pending and held jobs leave
    // the switch for the checks below.
    switch (state) {
    case IPP_JSTATE_COMPLETED: return CupsJobProgress::Completed;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_STOPPED: return CupsJobProgress::Failed;
    case IPP_JSTATE_PROCESSING: return CupsJobProgress::Waiting;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD: break;
    default: return CupsJobProgress::Unknown;
    }
    // Never sent to its printer yet: it waits its turn, or for a queue stopped before it.
    if (r.integer("time-at-processing", 0) <= 0)
        return CupsJobProgress::Waiting;
    // Sent, and back in the queue: held there, or its printer stopped on it.
    if (state == IPP_JSTATE_HELD)
        return CupsJobProgress::Failed;
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     job.queue.toUtf8().constData());
    ipp_t *printerRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(printerRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state");
    const Response p(cupsDoRequest(c.http, printerRequest, "/"));
    if (!p.ok())
        return CupsJobProgress::Unknown;
    // A printer that is not stopped tries the job again (the "retry-job" error policy).
    return p.integer("printer-state", 0) == IPP_PSTATE_STOPPED ? CupsJobProgress::Failed : CupsJobProgress::Waiting;
}

PrintJobFollower::PrintJobFollower(QObject *parent) : QObject(parent) {}

PrintJobFollower::~PrintJobFollower()
{
    {
        // Set under the mutex, so that run() cannot test the flag, miss the wake and then go to
        // sleep.
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    m_wake.wakeAll();
    // Waits out a look in progress, since run() uses the members until it returns.
    if (m_thread.joinable())
        m_thread.join();
}

void PrintJobFollower::follow(const CupsJob &job)
{
    if (job.id <= 0 || job.queue.isEmpty())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // The deadline is fixed here: a later change of `bound` does not move it.
        m_jobs.push_back({job, std::chrono::steady_clock::now() + bound, false});
    }
    m_wake.wakeAll();
    // The thread starts with the first job. The wake just sent has no listener then, but run()
    // checks the list before it waits.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

int PrintJobFollower::following() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_jobs.size());
}

void PrintJobFollower::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        if (m_jobs.empty()) {
            m_wake.wait(&m_mutex);
            continue;
        }
        // A first look soon after the hand-over (a queue fails a job within moments), then one
        // each interval.
        const bool fresh = std::any_of(m_jobs.begin(), m_jobs.end(), [](const Followed &f) { return !f.toldWaiting; });
        // With an interval of 1000 ms a fresh job cuts the pause to 200 ms; an interval of 50 ms
        // stays at 50.
        const auto pause = fresh ? std::min<std::chrono::milliseconds>(interval, std::chrono::milliseconds(200)) : interval;
        m_wake.wait(&m_mutex, QDeadlineTimer(pause));
        if (m_stop)
            break;
        // The copy lets the requests run without the lock, so follow() and following() need not
        // wait for the scheduler.
        const std::vector<Followed> jobs = m_jobs;
        lock.unlock();
        std::vector<std::pair<int, CupsJobProgress>> looks;
        for (const Followed &f : jobs)
            looks.emplace_back(f.job.id, ReadCupsJob(f.job));
        lock.relock();
        const auto now = std::chrono::steady_clock::now();
        for (const auto &look : looks) {
            const int id = look.first;
            const CupsJobProgress progress = look.second;
            // Searched again by id, because follow() may have grown the vector in the meantime and
            // moved its elements.
            auto it = std::find_if(m_jobs.begin(), m_jobs.end(), [id](const Followed &f) { return f.job.id == id; });
            if (it == m_jobs.end())
                continue;
            const bool done = progress == CupsJobProgress::Completed || progress == CupsJobProgress::Failed;
            // Unknown ends nothing before the deadline, Gone ends the job at once, and a job found
            // completed or failed after the deadline still counts as ended.
            const bool expired = !done && (now >= it->until || progress == CupsJobProgress::Gone);
            if (done || expired || !it->toldWaiting)
                report(*it, progress, expired);
            // Set after report(), which reads the old value to recognise a first look.
            it->toldWaiting = true;
            if (done || expired)
                m_jobs.erase(it);
        }
    }
}

void PrintJobFollower::report(const Followed &f, CupsJobProgress progress, bool expired)
{
    // Copied, since run() may erase `f` before the queued call is made.
    const CupsJob job = f.job;
    const bool firstLook = !f.toldWaiting;
    QMetaObject::invokeMethod(
        this,
        [this, job, progress, expired, firstLook] {
            if (progress == CupsJobProgress::Completed || progress == CupsJobProgress::Failed) {
                if (ended)
                    ended(job, progress == CupsJobProgress::Completed);
            } else if (expired) {
                if (givenUp)
                    givenUp(job);
            } else if (firstLook && waiting) {
                waiting(job);
            }
        },
        Qt::QueuedConnection);
}

bool EndPrinterDocument(QPrinter &printer, const std::function<bool()> &endPainting)
{
    // A CUPS queue is asked what became of the job: Qt does not tell when it was refused.
    std::optional<CupsJobWatch> watch;
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty()
        && !printer.printerName().isEmpty())
        watch.emplace(printer.printerName());
    bool ok = endPainting();
    const int submitStatus = CupsJobWatch::lastStatus();
    ok = ok && printer.printerState() != QPrinter::Error;
    // The id stays 0 unless accepted() finds a new job, so a print judged by its submit status
    // alone is not followed.
    CupsJob job;
    if (ok && watch)
        ok = watch->accepted(submitStatus, &job);
    // Taken: what the printer makes of it is followed.
    if (ok && job.id > 0)
        if (const auto *jp = dynamic_cast<const JobPrinter *>(&printer); jp && jp->follower())
            jp->follower()->follow(job);
    return ok;
}

} // namespace qor::output
