#pragma once
// What CUPS made of a print job. Qt's CUPS back end sends the document when the painter ends
// (cupsPrintFile) and keeps the scheduler's answer to itself: a queue that refuses jobs would
// lose the print without a word. The queue's job list is read just before the document is
// sent and again after it: a new job that the scheduler has not aborted or cancelled is a
// print on its way (a stopped queue keeps it until it starts again). When no new job is
// listed (a scheduler that keeps no history of finished jobs), the status of the submit
// itself decides: libcups keeps the last status of each thread, and the submit is the last
// call Qt makes on the painter's thread.
#include <QString>

#include <functional>

class QPrinter;

namespace qor::output {

// Ends a document drawn on `printer`: `endPainting` ends its painter, which sends the job,
// and returns whether the painting ended well. True only when it did, the printer reports no
// error and, for a CUPS queue (the native output without a file), the queue took the job.
// Every print of the program on a printer ends here.
bool EndPrinterDocument(QPrinter &printer, const std::function<bool()> &endPainting);

class CupsJobWatch {
public:
    // Reads the newest job of `queue` ("printer" or "printer/instance") known to the
    // scheduler, this user's, in any state.
    explicit CupsJobWatch(const QString &queue);

    // The last status libcups received on this thread (an IPP status code).
    static int lastStatus();
    // After the submit: true when the queue took the job. `submitStatus` is lastStatus() read
    // right after the document was sent, before any other call to CUPS.
    bool accepted(int submitStatus) const;

private:
    QString m_queue;
    bool m_listed = false; // the job list could be read before the submit
    int m_newest = 0;      // the newest job id then
};

} // namespace qor::output
