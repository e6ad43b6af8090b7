// The image atlas's information texts: the input read as an INF text (description and hot
// spots), then as a folder index of the GIF edition searched for two names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <QByteArray>

#include "atlas/atlasfiles.h"
#include "vur/imageatlas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString description;
    QVector<qor::atlas::AtlasHotSpot> spots;
    (void)qor::atlas::ParseAtlasInf(bytes, 15, 15, description, spots);
    const std::string_view index(reinterpret_cast<const char *>(data), size);
    std::string inf;
    (void)vur::FindInfInIndex(index, "M42_1", inf);
    const std::size_t blank = index.find(' ');
    if (index.size() > 1 && index.front() == '*' && blank != std::string_view::npos)
        (void)vur::FindInfInIndex(index, index.substr(1, blank - 1), inf);
    return 0;
}
