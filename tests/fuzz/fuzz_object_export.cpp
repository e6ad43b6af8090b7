// The object export over chart records as the catalogue readers may leave them: any kind,
// catalogue, attribute, magnitude and designation (without its NUL), coordinates out of
// range or not numbers; band values from the input. The first byte chooses the settings.
#include "fuzzsupport.h"

#include "output/export/objectexport.h"

#include <cstring>

namespace {

class BytesBands : public qor::output::BandLookup {
public:
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    bool lookUp(std::int16_t, const qor::output::BandKey &key, float, float, float *values) override
    {
        if (size < 40 || key.number % 3 == 0)
            return false;
        std::memcpy(values, data, 40);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t s = data[0];
    std::vector<vur::ChartObject> objects((size - 1) / sizeof(vur::ChartObject));
    if (!objects.empty())
        std::memcpy(objects.data(), data + 1, objects.size() * sizeof(vur::ChartObject));
    BytesBands bands;
    bands.data = data + 1;
    bands.size = size - 1;
    qor::output::ExportInputs in;
    in.objects = objects;
    in.bands = &bands;
    in.settings.separator = std::int16_t(s % 5);
    in.settings.header = std::int16_t((s >> 3) & 1);
    in.settings.magBands = std::int16_t((s >> 4) & 1);
    in.settings.solsysDisplay = 1;
    in.settings.displayAsterisms = 1;
    in.view.largerField = double(s) / 64.0;
    in.view.centreDE = double(s) / 100.0 - 1.2;
    in.naturalSatelliteNames = {QStringLiteral("Io")};
    in.extendedObjectNames = {QStringLiteral("M 31")};
    in.asterisms = {{QStringLiteral("Cintre"), double(s), -double(s)}};
    (void)qor::output::FormatFieldObjects(in, qor::fuzz::texts());
    return 0;
}
