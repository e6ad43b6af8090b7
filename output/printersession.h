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

    // A printer for one job, set to the current printer.
    std::unique_ptr<QPrinter> newPrinter() const;

    // Replaces the list of installed printers (tests); empty restores the system's.
    void setPrinterNameSource(std::function<QStringList()> source) { m_names = std::move(source); }

private:
    QString m_current;
    std::function<QStringList()> m_names;
};

} // namespace qor::output
