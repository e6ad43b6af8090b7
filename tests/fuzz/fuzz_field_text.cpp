// The texts of fixed byte fields (vur/fieldtext.h), from bytes of outside files: any bytes
// read as a text, and every text written into fields of every width reads back as its
// longest start that fits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vur/fieldtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    for (const bool full : {false, true}) {
        const std::string text = vur::FieldBytesToUtf8(bytes, full);
        if (!vur::IsValidUtf8(text))
            std::abort();
    }
    const std::string text = vur::FieldBytesToUtf8(bytes, false);
    for (std::size_t width : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(24), std::size_t(64)}) {
        for (const std::size_t limit : {width - 1, width}) {
            bool cut = false;
            const std::string stored = vur::Utf8ToFieldBytes(text, width, limit, &cut);
            if (stored.size() > limit)
                std::abort();
            std::string field(width, '\0');
            field.replace(0, stored.size(), stored);
            const std::string back = vur::FieldToUtf8(field.data(), width);
            const std::string whole = text.substr(0, text.find('\0'));
            if (whole.compare(0, back.size(), back) != 0 || cut != (back != whole))
                std::abort();
        }
    }
    return 0;
}
