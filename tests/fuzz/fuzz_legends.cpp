// legends.txt: read, then every block shown in turn as the "²" key does.
#include "fuzzsupport.h"

#include "chart/layers/legends.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qor::fuzz::writeInput("legends.txt", data, size);
    qor::chart::LegendList list;
    for (int press = 0; press <= qor::chart::LegendList::MaxLines + 1; ++press)
        (void)qor::chart::ShowNextLegend(list, qor::fuzz::qFolder());
    return 0;
}
