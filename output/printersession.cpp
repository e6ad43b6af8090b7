/*
 * Holds the name of the current printer and builds a new printer object from it for each job,
 * handing every one the same follower.
 */
#include "output/printersession.h"

#include "output/cupsjobs.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace qor::output {

PrinterSession::PrinterSession() : m_follower(std::make_unique<PrintJobFollower>()) {}
// Defaulted here because the header only forward-declares PrintJobFollower, and deleting it needs
// the full type.
PrinterSession::~PrinterSession() = default;

QStringList PrinterSession::printerNames() const
{
    return m_names ? m_names() : QPrinterInfo::availablePrinterNames();
}

bool PrinterSession::SelectDefaultPrinter(const QString &name)
{
    if (name.isEmpty())
        return false;
    if (!printerNames().contains(name, Qt::CaseSensitive))
        return false;
    m_current = name;
    return true;
}

std::unique_ptr<QPrinter> PrinterSession::newPrinter() const
{
    auto printer = std::make_unique<JobPrinter>(QPrinter::HighResolution, m_follower.get());
    const QString name = m_current.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_current;
    if (!name.isEmpty())
        printer->setPrinterName(name);
    return printer;
}

} // namespace qor::output
