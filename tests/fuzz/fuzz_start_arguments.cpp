// The start arguments: the input's lines are the tokens the system hands over.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "core/settings/startarguments.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList arguments = text.split(u'\n');
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    (void)qor::core::IsImageProcessingStart(arguments);
    (void)qor::core::IsTarvStart(arguments);
    qor::core::ProcessStartArguments(arguments, {}, messages);
    return 0;
}
