#pragma once
// Export of element records to the program's own element text format (the format the Qor
// import reads back), from vur.ac in the work folder.
#include <QString>

#include <cstdint>

namespace qor::core {
class Messages;
}

namespace qor::elements {

// Writes the records of kind (1 asteroids, 0 comets) of vur.ac in workFolder to outPath:
// scope 0 every record of the kind, 1 those the filter keeps (the list's records); append 1
// adds to the end of an existing file. The element file not opened: UI text 680; the output
// not written: 681 (both titled 670). Returns the number of records written, or -1 / -2.
std::int32_t ExportElements(core::Messages &messages, const QString &workFolder, std::int16_t kind,
                            std::int16_t scope, std::int16_t append, const QString &outPath);

} // namespace qor::elements
