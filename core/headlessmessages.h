#pragma once
// Boxes of a run that nobody watches (a socket request being served, the element update
// started from the command line): texts to standard error, questions answered with their
// default button (the first of the box when it names none).
#include "core/messages.h"

namespace qor::core {

class HeadlessMessageSink : public MessageSink {
public:
    void show(MessageIcon icon, const QString &title, const QString &text) override;
    MessageButton ask(MessageIcon icon, const QString &title, const QString &text, int buttons,
                      MessageButton defaultButton) override;
};

} // namespace qor::core
