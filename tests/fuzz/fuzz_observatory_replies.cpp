// Text from the observatory's controllers: the first byte chooses the socket and how the rest
// is cut into arrivals; the rest goes through the framing, the dispatch, the handshake, the
// climate replies and the status pairs of a connected console.
#include "fuzzsupport.h"

#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "observatory/link/controllerlink.h"
#include "observatory/link/crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace qor;
    if (size == 0)
        return 0;
    static core::UiTexts texts;
    static core::ParamStore params;
    observatory::ConsoleView view;
    observatory::ControllerLink link(params, texts, view);
    link.state().enabled.insert(QStringLiteral("cmdDisconnect"), true);
    const int slot = data[0] % observatory::kSlotCount;
    const int pieces = 1 + (data[0] >> 3);
    const QString text = core::decodeWindows1252(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const qsizetype step = std::max<qsizetype>(1, text.size() / pieces);
    for (qsizetype i = 0; i < text.size(); i += step)
        link.processTarvData(slot, text.mid(i, step));
    link.ApplyStatusPairs(text);
    (void)observatory::Pc1DecryptText(QStringLiteral("jiva"), text);
    (void)observatory::ClientCodeOfAddress(text);
    return 0;
}
