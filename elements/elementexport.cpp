#include "elements/elementexport.h"

#include "core/messages.h"
#include "vur/acparsers.h"

#include <QDir>
#include <QFile>

namespace qor::elements {

std::int32_t ExportElements(core::Messages &messages, const QString &workFolder, std::int16_t kind,
                            std::int16_t scope, std::int16_t append, const QString &outPath)
{
    const QByteArray ac = QFile::encodeName(QDir(workFolder).filePath(QStringLiteral("vur.ac")));
    const std::int32_t result =
        vur::ExportACQor(ac.constData(), kind, scope == 1 ? 1 : 0, append == 1 ? 1 : 0, QFile::encodeName(outPath).constData());
    if (result >= 0)
        return result;
    const core::UiTexts &t = messages.texts();
    const bool input = result == -1;
    messages.sink().show(core::MessageIcon::Warning, t.text(670), t.text(input ? 680 : 681));
    return input ? -1 : -2;
}

} // namespace qor::elements
