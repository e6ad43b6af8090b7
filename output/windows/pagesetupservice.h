#pragma once
// The page set-up as every print command reaches it: ShowPageSetup(printMode) sets
// PageSetupConfirmed to the mode, shows fmPageSetup modally and returns PageSetupConfirmed
// (true after OK). After OK the printer session prints on the printer the dialog chose, and
// the caller reads the print settings it needs from the settings store. The dialog and the
// page-texts dialog are made on first use and then kept hidden.
#include "output/printersession.h"
#include "output/windows/pagesetupdialog.h"
#include "output/windows/pagetextsdialog.h"

#include <QPointer>
#include <functional>

namespace qor::output {

class PageSetupService {
public:
    PageSetupService(core::ParamStore &params, const core::UiTexts &texts, PrinterSession &printers);
    ~PageSetupService();

    bool ShowPageSetup(bool printMode);
    // True after OK of the last showing (the dialog's mode on entry, its result on return).
    bool PageSetupConfirmed = false;

    PrinterSession &printers() { return m_printers; }
    // The windows, made on first use (tests drive them).
    PageSetupDialog &pageSetupDialog();
    PageTextsDialog &pageTextsDialog();

    // The owner window of the dialogs (the main window); null: none.
    std::function<QWidget *()> owner;
    // Applied to each window when it is made (interface font, icon).
    std::function<void(QWidget *)> prepareWindow;
    // The font box (tests); unset: Qt's font dialog.
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> chooseFont;

private:
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    PrinterSession &m_printers;
    QPointer<PageSetupDialog> m_dialog;
    QPointer<PageTextsDialog> m_textsDialog;
};

} // namespace qor::output
