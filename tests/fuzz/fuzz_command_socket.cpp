// The command socket's requests: the framing checks, then the command set and the
// application of a valid request to a settings store, as a client's bytes reach them.
#include "fuzzsupport.h"

#include "automation/commandserver.h"
#include "automation/tcpcommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor::automation;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)RequestFraming::complete(bytes);
    if (RequestFraming::looksLikeHttp(bytes))
        return 0;
    const QString request = RequestFraming::requestText(bytes);
    static qor::core::ParamStore params(qor::fuzz::fixedSettingsEnvironment());
    vur::DateRecord instant;
    const TcpCommandState state{params, 1.0, -0.5, instant, 2.0};
    const TcpCommandResult r = ExecuteTcpCommands(request, state);
    if (!r.reply.endsWith(QStringLiteral("\r\n")))
        __builtin_trap();
    if (!r.error)
        ApplyTcpChanges(r.pending, params, {});
    return 0;
}
