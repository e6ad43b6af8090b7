// The GCVS 5 text reader: the input as gcvs5.txt, each line decoded and the designation
// of its first line looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vur/gcvstext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    vur::GcvsRecord r;
    std::string name;
    (void)vur::decodeGcvs5Line(text, name, r);
    std::int32_t error = 0;
    const std::size_t bar = text.find('|');
    (void)vur::InfoGcvs5Text(text, bar == std::string::npos ? text : text.substr(bar + 1, 12), r, error);
    (void)vur::InfoGcvs5Text(text, "R And", r, error);
    return 0;
}
