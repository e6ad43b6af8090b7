#pragma once
// The printers of the machine as the program sees them (CUPS queues through Qt's print
// support) and the current printer, which every print command prints on. The page set-up
// makes a printer current by its exact device name (SelectDefaultPrinter).
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;

namespace qor::output {

class PrintJobFollower;

class PrinterSession {
public:
    PrinterSession();
    ~PrinterSession();

    // The device names of the installed printers, in the system's order.
    QStringList printerNames() const;
    // Makes current the first printer whose device name equals `name` exactly (case
    // included); when none matches the current printer stays. True when one matched.
    bool SelectDefaultPrinter(const QString &name);
    // The current printer's name (empty: the system's default printer).
    QString currentPrinter() const { return m_current; }

    // A printer for one job, set to the current printer; a job it hands to a CUPS queue is
    // followed by jobFollower() until the printer has printed it or failed.
    std::unique_ptr<QPrinter> newPrinter() const;
    PrintJobFollower &jobFollower() { return *m_follower; }

    // Replaces the list of installed printers (tests); empty restores the system's.
    void setPrinterNameSource(std::function<QStringList()> source) { m_names = std::move(source); }

private:
    QString m_current;
    std::function<QStringList()> m_names;
    std::unique_ptr<PrintJobFollower> m_follower;
};

} // namespace qor::output
