#include "core/unwired.h"

namespace qor::core {

QString UnwiredText(const UiTexts &texts, const QString &caption, const QString &separator)
{
    QString c = caption;
    c.remove(QLatin1Char('&'));
    return texts.text(60) + separator +
           QStringLiteral("« %1 » n'est relié à aucune commande du programme.").arg(c.trimmed());
}

void MsgUnwired(Messages &messages, const QString &caption)
{
    messages.sink().show(MessageIcon::Error, messages.texts().text(3), UnwiredText(messages.texts(), caption));
}

} // namespace qor::core
