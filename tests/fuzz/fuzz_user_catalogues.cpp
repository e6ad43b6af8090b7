// The user's catalogue files and their list: the input read as vur.ucl, as an object list
// (*.qor), as a field export (*.txt) and as a compiled catalogue (*.ccc), whose writer must
// give back what its reader kept.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vur/usercatalogues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    vur::UserCatalogueList list;
    (void)vur::ReadUserCatalogueListText(text, list);
    vur::UserCatalogue c;
    vur::ParseObjectListCatalogue(text, c);
    vur::ParseTextCatalogue(text, "fuzz.txt", c);
    if (vur::ParseCompiledCatalogue(text, c)) {
        const std::string again = vur::CompiledCatalogueBytes(c.description, c.records);
        vur::UserCatalogue back;
        if (!vur::ParseCompiledCatalogue(again, back) || back.records.size() != c.records.size())
            __builtin_trap();
    }
    return 0;
}
