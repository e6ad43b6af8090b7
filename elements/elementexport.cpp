/*
 * Exports one kind of element record to a text file by way of the vur parser library, and turns a
 * failure into a warning box. The records come from vur.ac on disk, not from the table in memory,
 * so changes must be saved there first.
 */
#include "elements/elementexport.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "vur/acparsers.h"

#include <QDir>
#include <QFile>

namespace qor::elements {

std::int32_t ExportElements(core::Messages &messages, const QString &workFolder, std::int16_t kind,
                            std::int16_t scope, std::int16_t append, const QString &outPath)
{
    const QString acPath = QDir(workFolder).filePath(QStringLiteral("vur.ac"));
    const QByteArray ac = QFile::encodeName(acPath);
    int error = 0;
    // Any scope or append other than 1 counts as 0. The encoded output name is a temporary that
    // lives until this call returns.
    const std::int32_t result = vur::ExportACQor(ac.constData(), kind, scope == 1 ? 1 : 0, append == 1 ? 1 : 0,
                                                 QFile::encodeName(outPath).constData(), &error);
    if (result >= 0)
        return result;
    // The box names the file and says what happened.
    const core::UiTexts &t = messages.texts();
    // -1 means the input could not be opened; any other negative result is treated as an output
    // failure and returned as -2.
    const bool input = result == -1;
    // For the input the reason comes from checking the file again now, for the output from the
    // error code the exporter filled in.
    const QString reason = input ? core::FileReadStatusText(t, core::RegularFileStatus(acPath))
                                 : core::FileErrorText(t, error);
    messages.sink().show(core::MessageIcon::Warning, t.text(670),
                         t.text(input ? 680 : 681) + core::kCrLf + QDir::toNativeSeparators(input ? acPath : outPath)
                             + (reason.isEmpty() ? QString() : core::kCrLf + reason));
    return input ? -1 : -2;
}

} // namespace qor::elements
