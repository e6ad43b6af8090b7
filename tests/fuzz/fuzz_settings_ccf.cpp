// Configuration files (.ccf): loaded into a store with the summer-time question, which also
// writes qor.ini in the work folder.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "core/settings/configfile.h"

#include <QDate>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const qor::core::ParamStore defaults{qor::fuzz::fixedSettingsEnvironment()};
    qor::fuzz::clearFolder();
    const QString path = QString::fromStdString(qor::fuzz::writeInput("fuzz.ccf", data, size));
    qor::core::ParamStore store = defaults;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    qor::core::ConfigurationContext ctx{store, messages, qor::fuzz::qFolder(), qor::fuzz::qFolder(), {}, u'.'};
    ctx.host.today = [] { return QDate(2026, 7, 14); };
    qor::core::LoadConfiguration(ctx, path, false, true);
    return 0;
}
