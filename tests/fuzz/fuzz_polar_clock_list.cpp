// The polar-alignment list vur.prs as the polar clock reads it, then the clock's model and
// heading over the stars it kept. The catalogue answers from the line's bytes: names and
// numbers it knows, a catalogue that cannot be read, stars at the poles and on the equator.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "core/settings/locationlist.h"
#include "output/polarclock/polarclock.h"

#include <cmath>

namespace {

class BytesCatalogue : public qor::output::PolarClockCatalogue {
public:
    std::int16_t searchName(const QByteArray &name, double &ra, double &de, std::int32_t &sao) override
    {
        const unsigned h = qHash(name);
        if (h % 7 == 0)
            return -1;
        if (h % 97 == 0)
            return -2;
        sao = std::int32_t(h % 300000);
        place(h, ra, de);
        return 0;
    }
    std::int16_t searchNumber(std::int32_t sao, double &ra, double &de) override
    {
        if (sao % 5 == 0)
            return -1;
        place(unsigned(sao), ra, de);
        return 0;
    }
    float magnitude(std::int32_t sao) override { return sao % 3 == 0 ? 4.0f : float(sao % 100) / 10.0f; }

private:
    static void place(unsigned h, double &ra, double &de)
    {
        ra = double(h % 3600) / 3600.0 * 2 * M_PI;
        // Both poles, the equator and everything between.
        de = (double(h % 1801) / 1800.0 - 0.5) * M_PI;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    BytesCatalogue catalogue;
    const double latitude = (double(data[0]) / 255.0 - 0.5) * M_PI;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    qor::output::PolarClockList list = qor::output::ReadPolarClockList(bytes, latitude, catalogue, messages);
    if (list.stars.empty())
        return 0;
    vur::ChartInstant instant;
    instant.Date.Year = 2024;
    instant.Date.Month = std::int16_t(1 + data[0] % 12);
    instant.Date.Day = std::int16_t(1 + data[0] % 28);
    instant.Date.Hour = std::int16_t(data[0] % 24);
    vur::ObserverSite site;
    site.Latitude = latitude;
    site.TimeZone = double(int(data[0] % 25) - 12);
    qor::output::PolarClockNight night;
    night.status = std::int16_t(data[0] % 3 - 1);
    night.set = double(data[0]) / 255.0 * 2 * M_PI;
    const qor::output::PolarClockModel model =
        qor::output::ComputePolarClock(std::move(list.stars), instant, site, night, data[0] & 1, (data[0] >> 1) & 1);
    qor::core::ParamStore params(qor::fuzz::fixedSettingsEnvironment());
    qor::core::LocationList locations;
    (void)qor::output::MakePolarClockHeading(model, params, locations, 2115,
                                             [](int n) { return qor::fuzz::texts().text(n); }, QLatin1Char(','));
    return 0;
}
