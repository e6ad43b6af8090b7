// The reference lists that the data folder may override: constellation names
// (constellations_fr.txt, then the active list of each naming mode), the chart colours'
// order and captions (colorlkp.txt) and the dynamic catalogues' addresses
// (dynamic_catalogues.txt). The first byte chooses the file.
#include "fuzzsupport.h"

#include "chart/compute/referencelists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0: {
        const QString path = QString::fromStdString(qor::fuzz::writeInput("constellations_fr.txt", data + 1, size - 1));
        qor::chart::ConstellationNameTable table;
        qor::chart::LoadConstellationNames(table, path, qor::fuzz::texts());
        for (int mode = 0; mode < 3; ++mode) {
            qor::chart::BuildConstellationNameList(table, mode);
            for (int code = -1; code <= qor::chart::kConstellationCount; ++code)
                (void)table.activeName(code);
        }
        break;
    }
    case 1: {
        const QString path = QString::fromStdString(qor::fuzz::writeInput("colorlkp.txt", data + 1, size - 1));
        (void)qor::chart::LoadColourLookup(path, qor::fuzz::texts());
        break;
    }
    default: {
        const QString path = QString::fromStdString(qor::fuzz::writeInput("dynamic_catalogues.txt", data + 1, size - 1));
        qor::chart::DynamicCatalogueAddresses addresses;
        qor::chart::LoadDynamicCatalogueList(addresses, path);
        break;
    }
    }
    return 0;
}
