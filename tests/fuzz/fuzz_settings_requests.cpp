// /ow commands and socket requests through the real settings store, then qor.ini written by
// the real writer and read back: whatever the requests hold, the file has one line per
// setting, the same keys in the same order, and nothing a request wrote adds a key. The
// first byte chooses the road: even, an /ow command; odd, a socket request; the rest is the
// text.
#include "fuzzsupport.h"

#include "automation/commandserver.h"
#include "automation/owcommand.h"
#include "automation/tcpcommands.h"
#include "core/messages.h"
#include "core/settings/inifile.h"

#include <QFile>

namespace {

class FixedClock : public qor::core::Clock {
public:
    vur::DateRecord read() const override
    {
        vur::DateRecord r;
        r.Day = 15;
        r.Month = 1;
        r.Year = 2026;
        r.Hour = 21;
        return r;
    }
};

// The keys of the file's lines, in order; a line without "=" counts as a key of its own.
QStringList fileKeys(const QByteArray &bytes)
{
    QStringList keys;
    for (const QByteArray &line : bytes.split('\n')) {
        for (const QByteArray &piece : line.split('\r')) {
            if (piece.isEmpty() || piece.startsWith('['))
                continue;
            const qsizetype eq = piece.indexOf('=');
            keys << QString::fromLatin1(eq < 0 ? piece : piece.left(eq));
        }
    }
    return keys;
}

const QStringList &storeKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (qor::core::ParamTable table : qor::core::kParamTables)
            for (int i = 0; i < qor::core::paramCount(table); ++i)
                k << QString::fromLatin1(qor::core::paramKey(table, i));
        return k;
    }();
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor::automation;
    if (size < 1)
        return 0;
    static const qor::core::ParamStore base(qor::fuzz::fixedSettingsEnvironment());
    qor::core::ParamStore params = base;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] % 2 == 0) {
        FixedClock clock;
        OwReadContext read{params, messages, clock, QLocale::c()};
        OwApplyContext apply{params, messages, qor::fuzz::qFolder(), {}, {}, QLocale::c()};
        ExecuteOwCommand(QStringLiteral("/ow ") + QString::fromLatin1(text), 1, read, apply);
    } else {
        vur::DateRecord instant;
        instant.Day = 15;
        instant.Month = 1;
        instant.Year = 2026;
        const TcpCommandState state{params, -1000.0, -1000.0, instant, 1.0};
        const TcpCommandResult r = ExecuteTcpCommands(RequestFraming::requestText(text), state);
        if (!r.error)
            ApplyTcpChanges(r.pending, params, {});
    }
    const QString path = qor::fuzz::qFolder() + QStringLiteral("/qor.ini");
    if (!qor::core::WriteParams(params, qor::core::kSettingsSection, path, u'.'))
        __builtin_trap();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        __builtin_trap();
    const QByteArray written = file.readAll();
    file.close();
    if (fileKeys(written) != storeKeys())
        __builtin_trap();
    // Read back, the store is written with the same keys again.
    qor::core::ParamStore back(qor::fuzz::fixedSettingsEnvironment());
    qor::core::ReadParams(back, qor::core::kSettingsSection, path, u'.');
    if (fileKeys(qor::core::paramsFileText(back, qor::core::kSettingsSection, u'.').toLatin1()) != storeKeys())
        __builtin_trap();
    return 0;
}
