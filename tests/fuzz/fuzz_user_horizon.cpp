// The user horizon profile (User_horizon_path): read, then its skyline looked up all round.
#include "fuzzsupport.h"

#include "vur/computeobjects_internal.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::writeInput("horizon.txt", data, size);
    vur::detail::UserHorizon horizon;
    std::string detail;
    std::int16_t detailNumber = 0;
    if (vur::detail::readUserHorizon(path, horizon, detail, detailNumber) == 0) {
        for (int i = -4; i <= 364; ++i)
            (void)horizon.altitudeAt(i * M_PI / 180.0);
    }
    return 0;
}
