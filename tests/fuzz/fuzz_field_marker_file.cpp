// Field-marker files (.cfm): loaded into the field-marker settings as the load command does.
#include "fuzzsupport.h"

#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "core/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = QString::fromStdString(qor::fuzz::writeInput("fuzz.cfm", data, size));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    qor::chart::FieldMarkerSettings settings;
    QString defaultDir;
    qor::chart::LoadFieldMarkerFile(path, settings, defaultDir, messages);
    return 0;
}
