// The logbook itself: any bytes in Logbook.sqlite's place are opened as the program opens its
// logbook; a file that opens is listed and read back, one that is refused must leave nothing
// of the opening's beside it (no journal, no file made) and say why it was refused.
#include "fuzzsupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "vur/logbookstore.h"

namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string db = qor::fuzz::writeInput("Logbook.sqlite", data, size);
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        ::unlink((db + suffix).c_str());
    vur::LogbookStore store;
    if (const std::int16_t refused = store.LogbookOpen(db)) {
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            if (exists(db + suffix))
                std::abort(); // a refused opening left SQLite's file behind
        if (refused == 7529 && store.LastFileError() == 0 && store.LastOpenFault() == vur::LogbookFault::None)
            std::abort(); // refused without a reason
        return 0;
    }
    vur::LogbookEntry filter = vur::EmptyLogbookFilter();
    std::vector<std::int32_t> ids(vur::kLogbookMaxListed);
    std::vector<double> dates(vur::kLogbookMaxListed);
    std::int32_t count = 0;
    store.LogbookListEntries(filter, ids.data(), dates.data(), count);
    std::vector<char> notes(vur::kLogbookNotesSize);
    for (std::int32_t i = 0; i < count && i < 64; ++i) {
        vur::LogbookEntry e;
        e.entryId = ids[std::size_t(i)];
        store.LogbookLookupEntry(e, notes.data());
    }
    store.LogbookLookupName("ngc 224");
    store.LogbookClose();
    return 0;
}
