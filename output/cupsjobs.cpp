#include "output/cupsjobs.h"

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
    return queue.section(QLatin1Char('/'), 0, 0).toUtf8();
}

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
    JobList(const JobList &) = delete;
    JobList &operator=(const JobList &) = delete;
};

} // namespace

CupsJobWatch::CupsJobWatch(const QString &queue) : m_queue(queue)
{
    const JobList list(queueName(m_queue));
    m_listed = list.count >= 0;
    for (int i = 0; i < list.count; ++i)
        m_newest = std::max(m_newest, list.jobs[i].id);
}

int CupsJobWatch::lastStatus()
{
    return int(cupsLastError());
}

bool CupsJobWatch::accepted(int submitStatus) const
{
    const bool submitted = submitStatus < int(IPP_STATUS_REDIRECTION_OTHER_SITE);
    if (!m_listed)
        return submitted;
    const JobList list(queueName(m_queue));
    const cups_job_t *newest = nullptr;
    for (int i = 0; i < list.count; ++i)
        if (list.jobs[i].id > m_newest && (!newest || list.jobs[i].id > newest->id))
            newest = &list.jobs[i];
    if (newest)
        return newest->state != IPP_JSTATE_ABORTED && newest->state != IPP_JSTATE_CANCELED;
    return submitted;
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
    if (ok && watch)
        ok = watch->accepted(submitStatus);
    return ok;
}

} // namespace qor::output
