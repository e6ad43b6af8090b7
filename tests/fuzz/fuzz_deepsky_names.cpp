// The deep-sky common names (dsonames.txt) and the distance text (vur.adi): read from the
// input file, then every look-up and the catalogue-number parser run on what was read.
#include "fuzzsupport.h"

#include "core/uitexts.h"
#include "info/deepskynames.h"
#include "info/windows/dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::writeInput("dsonames.txt", data, size);
    static const qor::core::UiTexts texts;
    qor::info::DeepSkyNames names;
    const QString file = QString::fromStdString(path);
    qor::info::DeepSkyNamesReportText(texts, file, names.LoadDeepSkyNames(file));
    for (const qor::info::DeepSkyNameEntry &e : names.DeepSkyNameTable()) {
        names.GetDeepSkyName(e.Id);
        names.FindDeepSkyIdByName(e.Name.left(3), -1);
        std::int16_t number = 0, component = 0;
        QString suffix;
        qor::info::ParseCatalogueDesignation(e.Name, number, suffix, component);
        qor::info::ParseCatalogueDesignation(e.Id, number, suffix, component);
    }
    QStringList lines;
    qor::info::ReadDistanceInformation(QString::fromStdString(path), lines);
    return 0;
}
