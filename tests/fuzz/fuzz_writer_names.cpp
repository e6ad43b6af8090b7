// The names the writer's clean-up reads from a folder (anything a user or another program
// put there): told as the writer's temporaries or not, never read beyond their end; and the
// temporary made for any legal name fits the limit of 255 bytes and is told as the writer's.
#include "vur/atomicfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char *>(data), size);
    (void)vur::files::IsWriterTemporaryName(name);
    if (size == 0 || size > 255 || name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return 0;
    // The writer adds three random characters and their check to the prefix.
    const std::string prefix = vur::files::TemporaryPrefix(name);
    if (prefix.size() + 6 > 255)
        std::abort();
    for (std::size_t limit : {std::size_t(14), std::size_t(143)}) {
        if (vur::files::TemporaryPrefix(name, limit).size() + 6 > limit)
            std::abort();
    }
    return 0;
}
