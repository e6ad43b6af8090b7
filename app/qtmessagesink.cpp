/*
 * Shows the program's messages and questions as modal Qt boxes over one parent widget. Both calls
 * pass the title and text to core::ReportEmptyBox, then build a box and block in exec until it
 * closes. A question turns its button bits into Qt's standard buttons through one table and finds
 * the answer by searching the same table the other way. A separate function installs Qt's French
 * texts once per application object.
 */
#include "app/qtmessagesink.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace qor::app {

namespace {

QMessageBox::Icon toQt(core::MessageIcon icon)
{
    switch (icon) {
    case core::MessageIcon::Information: return QMessageBox::Information;
    case core::MessageIcon::Warning: return QMessageBox::Warning;
    case core::MessageIcon::Error: return QMessageBox::Critical;
    case core::MessageIcon::Question: return QMessageBox::Question;
    }
    // Reached only by a value outside the four enumerators, as each case returns.
    return QMessageBox::NoIcon;
}

struct ButtonMap {
    core::MessageButton ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonMap kButtons[] = {
    {core::Ok, QMessageBox::Ok},         {core::Cancel, QMessageBox::Cancel},
    {core::Yes, QMessageBox::Yes},       {core::No, QMessageBox::No},
    {core::Retry, QMessageBox::Retry},   {core::Abort, QMessageBox::Abort},
    {core::Ignore, QMessageBox::Ignore},
};

QString boxText(QString text)
{
    return text.replace(core::kCrLf, QStringLiteral("\n"));
}

} // namespace

void QtMessageSink::show(core::MessageIcon icon, const QString &title, const QString &text)
{
    core::ReportEmptyBox(title, text);
    QMessageBox box(toQt(icon), title, boxText(text), QMessageBox::Ok, m_parent);
    box.exec();
}

core::MessageButton QtMessageSink::ask(core::MessageIcon icon, const QString &title, const QString &text,
                                       int buttons, core::MessageButton defaultButton)
{
    core::ReportEmptyBox(title, text);
    QMessageBox box(toQt(icon), title, boxText(text), QMessageBox::NoButton, m_parent);
    for (const auto &b : kButtons) {
        // buttons is a set of bits: Yes | No matches two rows, and buttons are added in table
        // order.
        if (buttons & b.ours) {
            QPushButton *button = box.addButton(b.qt);
            if (b.ours == defaultButton)
                box.setDefaultButton(button);
        }
    }
    box.exec();
    // This is NoButton when no button was clicked. No row holds that value, so the search falls
    // through to the last return.
    const auto chosen = box.standardButton(box.clickedButton());
    for (const auto &b : kButtons)
        if (b.qt == chosen)
            return b.ours;
    return (buttons & core::Cancel) ? core::Cancel : defaultButton;
}

bool InstallQtFrenchTranslations()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    // One translator for the whole run, owned by the application object.
    const QString name = QStringLiteral("qorQtFrench");
    // The name marks the translator as already loaded, so a second call stops here.
    if (application->findChild<QTranslator *>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto *translator = new QTranslator(application);
    translator->setObjectName(name);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleting it also removes the named child, so a later call tries to load again.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace qor::app
