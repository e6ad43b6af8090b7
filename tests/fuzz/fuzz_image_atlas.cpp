// The image atlas's index: the input parsed as vur.bti, then written as the data folder's
// vur.bti and looked up at a few places as the information's atlas step does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzzsupport.h"
#include "vur/catalogstore.h"
#include "vur/imageatlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vur::AtlasIndex index;
    vur::parseAtlasIndex(std::string_view(reinterpret_cast<const char *>(data), size), index);
    qor::fuzz::writeInput("vur.bti", data, size);
    vur::catalog::libraryStore().setFolder(qor::fuzz::folder());
    char name[9], other[10], comment[14], image[9];
    std::int16_t number = 0;
    std::int32_t error = 0;
    const float places[][2] = {{0.0f, 0.0f}, {0.1865f, 0.7203f}, {6.2831f, -1.5707f}};
    for (const auto &p : places)
        (void)vur::InfoBTinField(p[0], p[1], 1, name, other, comment, image, number, error);
    for (std::size_t i = 0; i < index.objects.size() && i < 4; ++i)
        (void)vur::InfoBTinField(float(index.objects[i].ra), float(index.objects[i].dec), 0, name, other, comment,
                                 image, number, error);
    return 0;
}
