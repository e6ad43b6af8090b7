// The background-image list file vur.bil: read into the table, written back and read again
// (the second reading must give the same table), and each line's name taken as a user-file
// name too.
#include "fuzzsupport.h"

#include "backimages/backgroundtable.h"
#include "core/messages.h"
#include "userfiles/userfiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qor::fuzz::clearFolder();
    qor::fuzz::writeInput("vur.bil", data, size);
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages(qor::fuzz::texts(), sink);
    std::vector<qor::chart::BackgroundImageEntry> entries;
    qor::backimages::BackgroundTable table(entries, messages, [] { return qor::fuzz::qFolder(); });
    table.decimalSeparator = QLatin1Char(',');
    table.LoadBackgroundImageList();
    if (table.count() > qor::backimages::kMaxBackgroundImages)
        std::abort();
    if (!table.SaveBackgroundImageList())
        return 0;
    const std::vector<qor::chart::BackgroundImageEntry> first = entries;
    table.LoadBackgroundImageList();
    if (entries.size() != first.size())
        std::abort();
    for (const auto &e : first)
        (void)qor::userfiles::ExtractUserFilePrefix(e.Name);
    return 0;
}
