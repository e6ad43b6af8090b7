#include "core/orbitalelementtable.h"

#include "core/textcodec.h"

#include <cstring>

namespace qor::core {

ElementName &ElementName::operator=(const QString &text)
{
    const QByteArray bytes = encodeWindows1252(text);
    std::memset(Bytes, 0, sizeof Bytes);
    std::memcpy(Bytes, bytes.constData(), static_cast<std::size_t>(std::min<qsizetype>(bytes.size(), sizeof Bytes)));
    return *this;
}

ElementName::operator QString() const
{
    int n = vur::ACNameSize;
    while (n > 0 && (Bytes[n - 1] == 0 || Bytes[n - 1] == ' '))
        --n;
    return decodeWindows1252(QByteArray(Bytes, n));
}

QString ElementName::text() const
{
    return decodeWindows1252(QByteArray(Bytes, vur::ACNameShownLength(Bytes)));
}

} // namespace qor::core
