#include "find/findgroups.h"

#include "core/textcodec.h"
#include "find/nametables.h"
#include "vur/findsearch.h"

namespace qor::find {

QStringList ConstellationDesignations(const QString &constellation, bool flamsteed, bool *ok)
{
    const QByteArray name = core::encodeWindows1252(constellation);
    std::int16_t flags[200] = {};
    std::int32_t error = 0;
    const std::int16_t status = flamsteed ? vur::ConstellationFlamsRef(name.constData(), flags, error)
                                          : vur::ConstellationBayerRef(name.constData(), flags, error);
    if (ok)
        *ok = status >= 0;
    QStringList list;
    if (status < 0)
        return list;
    for (int i = 0; i < (flamsteed ? 200 : 24); ++i)
        if (flags[i] == 1)
            list << (flamsteed ? QString::number(i + 1) : GreekLetterNames()[i]);
    return list;
}

} // namespace qor::find
