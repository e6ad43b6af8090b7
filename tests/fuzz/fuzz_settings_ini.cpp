// qor.ini (and qor.rpf, the restore point, which has the same form): read into a store, then
// written back as text as the close of the program does.
#include "fuzzsupport.h"

#include "core/settings/inifile.h"

namespace {

qor::core::SettingsEnvironment fixedEnvironment()
{
    qor::core::SettingsEnvironment env;
    env.programFolder = QStringLiteral("/opt/qor/bin");
    env.documentsFolder = QStringLiteral("/home/anne/Documents");
    env.screenWidthPx = 1600;
    env.screenHeightPx = 900;
    env.twipsPerPixel = 15.0;
    env.today = QDate(2026, 3, 7);
    env.now = QTime(21, 45, 10);
    env.textEditor = QStringLiteral("xdg-open");
    return env;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const qor::core::ParamStore defaults{fixedEnvironment()};
    const QString path = QString::fromStdString(qor::fuzz::writeInput("qor.ini", data, size));
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        qor::core::ParamStore store = defaults;
        qor::core::ReadParams(store, qor::core::kSettingsSection, path, separator);
        (void)qor::core::paramsFileText(store, qor::core::kSettingsSection, separator);
    }
    return 0;
}
