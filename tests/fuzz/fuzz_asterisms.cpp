// Asterism files (asterisms*.txt of the data folder): loaded and drawn on a small chart, so
// that the values a line passes on (sizes, positions) meet the drawing too.
#include "fuzzsupport.h"

#include "chart/layers/asterisms.h"
#include "chart/layers_testchart.h"
#include "core/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qor::fuzz::writeInput("asterisms.txt", data, size);
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    qor::chart::AsterismTable table;
    qor::chart::test::TestChart chart(160, 120, 60.0, 90.0, 20.0);
    qor::chart::AsterismDrawOptions options;
    qor::chart::DrawAsterisms(chart.context(), table, qor::fuzz::qFolder(), messages, options);
    return 0;
}
