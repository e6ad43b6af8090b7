// Mount controller replies: the first byte chooses the controller family (and the Aude
// native mode), the rest is what the controller answered. Every reply reader and the queue's
// read-and-parse steps run over it.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "telescope/mount/commandqueue.h"
#include "telescope/mount/pulsarsetup.h"

namespace {
// Stands in for the serial line: the reply is handed out whole at every read and never used up, so
// each read step of the queue meets the same bytes. Commands sent are dropped.
class ReplyPort : public qor::telescope::MountPort {
public:
    QByteArray reply;
    bool isOpen() const override { return true; }
    QByteArray takeInput() override { return reply; }
    void send(const QByteArray &) override {}
};
// Time stands still at 0, so the difference between two readings is always 0 and runs repeat
// exactly.
class FixedClock : public qor::telescope::MonotonicClock {
public:
    qint64 nowMs() const override { return 0; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor::telescope;
    if (size == 0)
        return 0;
    // The one byte serves several choices: 0x82 is 130, 130 % 8 is 2, so the type is 3, and its
    // set top bit turns native mode on.
    const int type = 1 + data[0] % 8;
    const bool native = type == 3 && (data[0] & 0x80);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    // Latin-1 maps each byte to one character, so no input byte is lost or replaced in decoding.
    const QString reply = QString::fromLatin1(bytes);
    const auto ctl = static_cast<Controller>(type);
    (void)ParseRaReply(reply, ctl, native);
    (void)ParseDecReply(reply, ctl, native);
    (void)ParseNexStarAxes(reply, data[0] & 0x40);
    (void)ParseNexStarVersion(bytes);
    (void)GotoStartRefusal(reply, ctl, false);
    (void)StripOkPrefix(reply, ctl);
    ControllerValues values;
    for (int code = 501; code <= 508; ++code)
        (void)ApplyControllerReply(code, reply, ctl, values);
    // The Gemini set-up replies, read and written.
    PulsarParameterValues pulsar;
    for (int code = 2001; code <= 2025; ++code) {
        ApplyPulsarReply(code, {2, 0, {}}, reply, pulsar);
        // The second value varies with the input's length, the choosing byte included: 100 bytes
        // give 791900.
        ApplyPulsarReply(code, {4, static_cast<std::int32_t>(size * 7919), {}}, reply, pulsar);
    }

    // Kept between inputs, so both keys are set again each time, or the previous input's
    // controller would remain.
    static qor::core::ParamStore params(qor::fuzz::fixedSettingsEnvironment());
    params.set(qor::core::IntKey::Lx200_type, static_cast<std::int16_t>(type));
    params.set(qor::core::IntKey::Audecom_mode, native ? 1 : 2);
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    ReplyPort port;
    port.reply = bytes;
    FixedClock clock;
    TelescopeState state;
    // Holds plain pointers to the locals above, which are declared before the queue and so outlive
    // it.
    QueueContext c;
    c.params = &params;
    c.messages = &messages;
    c.texts = &qor::fuzz::texts();
    c.port = &port;
    c.clock = &clock;
    c.state = &state;
    CommandQueue queue(c);
    QueueEntries run;
    // Each operation from 5 to 22 follows its own read, 36 entries in all, so that fresh input
    // precedes every parse.
    for (std::int16_t op = 5; op <= 22; ++op)
    {
        run.push_back({OpRead, {}, true, false});
        run.push_back({op, reply, true, false});
    }
    queue.enqueueCall(run);
    queue.runStep();
    return 0;
}
