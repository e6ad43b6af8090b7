// The WDS summary reader: the input as wdsweb_summ.txt, looked up by the identifier of its
// first line and by a fixed one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vur/wdssummary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    vur::WdsPair p;
    std::int32_t error = 0;
    (void)vur::InfoWDSText(text, text.substr(0, 10), p, error);
    (void)vur::InfoWDSText(text, "00000+7530", p, error);
    return 0;
}
