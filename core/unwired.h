#pragma once
// A command, button, look-up or window that the program's own wiring always connects, found
// unconnected: a fault of the program, said as one (UI text 60 "Erreur interne", then which
// command), never as a feature to come. Hooks that the program may leave empty are listed,
// with what does the work instead, beside the hook check (tests/wiring/hooks_left_empty.txt);
// these helpers are for the others.
#include "core/messages.h"

namespace qor::core {

// The text, with the caption as shown (see PlainCaption). The separator joins the two parts:
// CR LF in a box, " : " in a line of text.
QString UnwiredText(const UiTexts &texts, const QString &caption, const QString &separator = kCrLf);

// A control's text as the user reads it: the '&' of a mnemonic dropped, "&&" read as "&".
QString PlainCaption(const QString &mnemonicText);

// The internal-fault box (error icon) of a command found unconnected.
void MsgUnwired(Messages &messages, const QString &caption);

} // namespace qor::core
