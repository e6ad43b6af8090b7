#pragma once
// Real modal Qt boxes for the message family and questions.
#include "core/messages.h"

class QWidget;

namespace qor::app {

class QtMessageSink : public core::MessageSink {
public:
    explicit QtMessageSink(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void show(core::MessageIcon icon, const QString &title, const QString &text) override;
    core::MessageButton ask(core::MessageIcon icon, const QString &title, const QString &text,
                            int buttons, core::MessageButton defaultButton) override;

private:
    QWidget *m_parent;
};

// Loads Qt's own French texts into the application once, so that the standard buttons and
// dialogs read "Oui", "Non", "Annuler" in the French interface. False when the translation
// files are not installed (qt6-translations-l10n) or there is no application object.
bool InstallQtFrenchTranslations();

} // namespace qor::app
