/*
 * Prints message boxes to standard error and answers questions itself, so a run never waits for a
 * click. Both methods first hand title and text to ReportEmptyBox.
 */
#include "core/headlessmessages.h"

#include <cstdio>

namespace qor::core {

void HeadlessMessageSink::show(MessageIcon, const QString &title, const QString &text)
{
    ReportEmptyBox(title, text);
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

MessageButton HeadlessMessageSink::ask(MessageIcon, const QString &title, const QString &text, int buttons,
                                       MessageButton defaultButton)
{
    ReportEmptyBox(title, text);
    MessageButton answer = defaultButton;
    // A default missing from the box is not used: with Yes and No shown and Cancel as default, the
    // loop answers Yes.
    if (answer == NoButton || (buttons & answer) == 0) {
        // The first button of the box, in the order the boxes lay them out.
        answer = Ok;
        for (MessageButton b : {Yes, Ok, Abort, Retry, No, Cancel, Ignore})
            if (buttons & b) {
                answer = b;
                break;
            }
    }
    std::fprintf(stderr, "%s: %s [%d]\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData(),
                 static_cast<int>(answer));
    return answer;
}

} // namespace qor::core
