/*
 * Creates the two dialogs on demand, wires the page set-up to the printer session and keeps the
 * last answer in PageSetupConfirmed. The hooks owner, prepareWindow and chooseFont are consulted
 * when a window is made, so they must be set before its first use.
 */
#include "output/windows/pagesetupservice.h"

namespace qor::output {

PageSetupService::PageSetupService(core::ParamStore &params, const core::UiTexts &texts, PrinterSession &printers)
    : m_params(params), m_texts(texts), m_printers(printers)
{
}

PageSetupService::~PageSetupService()
{
    // A parent window may have destroyed a dialog already; its QPointer is then null and delete
    // does nothing.
    delete m_textsDialog.data();
    delete m_dialog.data();
}

PageTextsDialog &PageSetupService::pageTextsDialog()
{
    if (!m_textsDialog) {
        m_textsDialog = new PageTextsDialog(m_params, m_texts, m_dialog ? m_dialog.data() : nullptr);
        if (prepareWindow)
            prepareWindow(m_textsDialog);
    }
    return *m_textsDialog;
}

PageSetupDialog &PageSetupService::pageSetupDialog()
{
    if (!m_dialog) {
        PageSetupDialogServices s;
        s.printerNames = [this] { return m_printers.printerNames(); };
        s.selectDefaultPrinter = [this](const QString &name) { m_printers.SelectDefaultPrinter(name); };
        // Unset: the dialog opens Qt's own font box.
        s.chooseFont = chooseFont;
        s.showPageTexts = [this](QWidget *) { pageTextsDialog().showPageTexts(); };
        m_dialog = new PageSetupDialog(m_params, m_texts, std::move(s), owner ? owner() : nullptr);
        if (prepareWindow)
            prepareWindow(m_dialog);
    }
    return *m_dialog;
}

bool PageSetupService::ShowPageSetup(bool printMode)
{
    // Code that reads the member while the window is open sees the mode, not the previous answer.
    PageSetupConfirmed = printMode;
    PageSetupConfirmed = pageSetupDialog().showPageSetup(printMode);
    return PageSetupConfirmed;
}

} // namespace qor::output
