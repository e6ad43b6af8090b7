// vur.ac as the element database loads it, then imports it (same-name replacement on) and
// saves it: any bytes, any length.
#include "fuzzsupport.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "elements/acrepository.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static qor::core::UiTexts texts;
    static qor::core::RecordingMessageSink sink;
    static qor::core::Messages messages(texts, sink);
    static qor::core::ParamStore params(qor::fuzz::fixedSettingsEnvironment());
    params.set(qor::core::IntKey::Ac_mem_imp_overwrite, 1);
    // The table and its storage are made once: each Load empties the table and keeps its
    // storage, as the program's own reloads do (a new table would allocate and clear its
    // 100,000 first records at every input).
    static qor::core::OrbitalElementTable table;
    static qor::elements::ACrepository repo(table, params, messages);
    static const bool folderSet = (repo.setWorkFolder(qor::fuzz::qFolder()), true);
    (void)folderSet;
    const QString path = QString::fromStdString(qor::fuzz::writeInput("vur.ac", data, size));
    repo.Load(path);
    repo.Import(path, 1);
    repo.Import(path, 0);
    repo.Pack();
    sink.clear();
    qor::fuzz::clearFolder();
    return 0;
}
