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
    // Each stage of the connection in its own words, "Résolution de l'adresse IP..." to
    // "Déconnecté de l'ordinateur distant"; while data arrive, "Réception de la réponse...".
    const core::TransferResult r = RunTransferWhileEventsRun(
        request, cancel,
        [&](std::int64_t bytes) {
            if (NextSizeStep(bytes, lastShown))
                size.setText(core::KiloBytesText(bytes));
        },
        [&](core::TransferStage stage) { legend(texts.text(617 + int(stage))); });
    window.unsetCursor();
    // A cancelled transfer leaves no stage of the connection behind, as the import dialog's
    // does.
    if (r.state == core::TransferState::Cancelled) {
        size.clear();
        legend(QString());
    }
    else if (r.state == core::TransferState::Complete)
        size.setText(core::KiloBytesText(r.bytes));
    return r;
}

} // namespace qor::elements
