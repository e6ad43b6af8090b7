// The nearby-star reader: the input as catalog.dat, looked up by the designation of its
// first line and by a fixed one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vur/gliese.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    vur::GlieseStar s;
    std::int32_t error = 0;
    (void)vur::InfoGlieseText(text, text.substr(0, 10), 0.5f, 0.2f, s, error);
    (void)vur::InfoGlieseText(text, "Gl 411", 0.0f, 0.0f, s, error);
    return 0;
}
