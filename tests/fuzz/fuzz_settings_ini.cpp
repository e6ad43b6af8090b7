// qor.ini (and qor.rpf, the restore point, which has the same form): read into a store, then
// written back as text as the close of the program does.
#include "fuzzsupport.h"

#include "core/settings/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const qor::core::ParamStore defaults{qor::fuzz::fixedSettingsEnvironment()};
    const QString path = QString::fromStdString(qor::fuzz::writeInput("qor.ini", data, size));
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        qor::core::ParamStore store = defaults;
        qor::core::ReadParams(store, qor::core::kSettingsSection, path, separator);
        (void)qor::core::paramsFileText(store, qor::core::kSettingsSection, separator);
    }
    return 0;
}
