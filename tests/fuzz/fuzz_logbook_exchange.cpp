// The logbook's exchange file: imported into a fresh database, then the stored entries read
// back and exported again (the bad lines skipped, the good ones kept).
#include "fuzzsupport.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "vur/logbookstore.h"

// One store carries the whole run, and its calls build on each other: the import fills the
// database, the listing yields the ids and count, and both the look-ups and the export work from
// those. Results are not compared, so a run fails only by crashing or by a sanitizer's report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = qor::fuzz::writeInput("in.lgb", data, size);
    const std::string folder = input.substr(0, input.find_last_of('/'));
    const std::string db = folder + "/fuzz_logbook.sqlite";
    // The empty suffix removes the database itself, so entries of the previous input cannot pile
    // up. SQLite's side files go too, before the opening, since a leftover write-ahead log belongs
    // to the deleted database.
    for (const char *suffix : {"", "-wal", "-shm"})
        ::unlink((db + suffix).c_str());
    vur::LogbookStore store;
    if (store.LogbookOpen(db) != 0)
        return 0;
    std::vector<int> bad;
    store.LogbookImportEntries(input, &bad);
    vur::LogbookEntry filter = vur::EmptyLogbookFilter();
    // Sized in full beforehand, because the listing receives bare pointers without a length.
    std::vector<std::int32_t> ids(vur::kLogbookMaxListed);
    std::vector<double> dates(vur::kLogbookMaxListed);
    std::int32_t count = 0;
    store.LogbookListEntries(filter, ids.data(), dates.data(), count);
    const std::string out = folder + "/out.lgb";
    store.LogbookExportOpen(count, out);
    std::vector<char> notes(vur::kLogbookNotesSize);
    for (std::int32_t i = 0; i < count; ++i) {
        vur::LogbookEntry e;
        e.entryId = ids[std::size_t(i)];
        store.LogbookLookupEntry(e, notes.data());
        store.LogbookExportEntry(ids[std::size_t(i)]);
    }
    store.LogbookExportClose();
    std::vector<char> values(vur::kLogbookValuesSize);
    std::int32_t n = 0;
    store.LogbookListValuesStr("observerName", values.data(), std::int32_t(values.size()), n);
    store.LogbookLookupName("ngc 224");
    return 0;
}
