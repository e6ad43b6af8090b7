/*
 * Words the internal-fault message of an unconnected command and shows it in an error box; the
 * caption is only trimmed on the way, so callers strip its mnemonic with PlainCaption() first.
 */
#include "core/unwired.h"

namespace qor::core {

QString UnwiredText(const UiTexts &texts, const QString &caption, const QString &separator)
{
    return texts.text(60) + separator + texts.text(11100).arg(caption.trimmed());
}

QString PlainCaption(const QString &mnemonicText)
{
    QString s;
    s.reserve(mnemonicText.size());
    for (qsizetype i = 0; i < mnemonicText.size(); ++i) {
        if (mnemonicText.at(i) == QLatin1Char('&')) {
            // The second '&' is consumed here, so it cannot start a mnemonic itself: "&&&Open"
            // gives "&Open".
            if (i + 1 < mnemonicText.size() && mnemonicText.at(i + 1) == QLatin1Char('&'))
                s += mnemonicText.at(++i);
            continue;
        }
        s += mnemonicText.at(i);
    }
    return s;
}

void MsgUnwired(Messages &messages, const QString &caption)
{
    messages.sink().show(MessageIcon::Error, messages.texts().text(3), UnwiredText(messages.texts(), caption));
}

} // namespace qor::core
