#include "elements/windows/transferprogress.h"

#include "core/transfer.h"
#include "core/uitexts.h"

#include <QLineEdit>
#include <QWidget>

namespace qor::elements {

core::TransferResult RunWindowTransfer(QWidget &window, const core::TransferRequest &request,
                                       std::atomic<bool> &cancel, QLineEdit &size, const core::UiTexts &texts,
                                       const std::function<void(const QString &)> &legend)
{
    cancel = false;
    size.setText(QStringLiteral("0 ") + texts.text(776));
    std::int64_t lastShown = -1000;
    window.setCursor(Qt::WaitCursor);
    const core::TransferResult r = RunTransferWhileEventsRun(request, cancel, [&](std::int64_t bytes) {
        if (bytes > 0)
            legend(texts.text(629));
        if (NextSizeStep(bytes, lastShown))
            size.setText(core::KiloBytesText(bytes));
    });
    window.unsetCursor();
    // A cancelled transfer leaves no "Réception des données en cours..." behind, as the
    // import dialog's does.
    if (r.state == core::TransferState::Cancelled) {
        size.clear();
        legend(QString());
    }
    else if (r.state == core::TransferState::Complete)
        size.setText(core::KiloBytesText(r.bytes));
    return r;
}

} // namespace qor::elements
