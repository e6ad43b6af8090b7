// The /ow command as the socket or the command line hands it over: the pairs read into a
// settings store, then the fifteen steps with nothing behind their hooks.
#include "fuzzsupport.h"

#include "automation/owcommand.h"
#include "core/messages.h"

namespace {

class FixedClock : public qor::core::Clock {
public:
    vur::DateRecord read() const override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor::automation;
    const QString text = QStringLiteral("/ow ")
                         + QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    static qor::core::ParamStore params(qor::fuzz::fixedSettingsEnvironment());
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    FixedClock clock;
    OwReadContext read{params, messages, clock, QLocale::c()};
    OwApplyContext apply{params, messages, qor::fuzz::qFolder(), {}, {}, QLocale::c()};
    ExecuteOwCommand(text, 1, read, apply);
    return 0;
}
