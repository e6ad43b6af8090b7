/*
 * Converts record names between text and their fixed Windows-1252 bytes, and finds or renews the
 * keys of the table's records. The bisection depends on keys rising along the table, which is why
 * renewal always runs through to the last record.
 */
#include "core/orbitalelementtable.h"

#include "core/textcodec.h"

#include <algorithm>
#include <cstring>

namespace qor::core {

ElementName &ElementName::operator=(const QString &text)
{
    const QByteArray bytes = encodeWindows1252(text);
    // Clears the rest of a longer earlier name. A name of 48 bytes or more fills the field and
    // leaves no closing NUL.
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

std::int32_t OrbitalElementTable::indexOf(std::int32_t key) const
{
    if (key <= 0)
        return 0;
    const auto it = std::lower_bound(m_records.begin(), m_records.end(), key,
                                     [](const OrbitalElementRecord &r, std::int32_t k) { return r.Key < k; });
    // The bisection stops at the first key not below the one sought, which may belong to another
    // record.
    if (it == m_records.end() || it->Key != key || it->InUse != 1)
        return 0;
    return static_cast<std::int32_t>(it - m_records.begin()) + 1;
}

void OrbitalElementTable::keyFrom(std::int32_t first)
{
    const std::size_t from = static_cast<std::size_t>(std::max(first, 1) - 1);
    if (from >= m_records.size())
        return;
    // Takes the whole run at once: with 5 records and `first` 4, two keys are reserved, both above
    // every key handed out before.
    std::int32_t key = takeKeys(static_cast<std::int32_t>(m_records.size() - from));
    for (std::size_t i = from; i < m_records.size(); ++i)
        m_records[i].Key = key++;
}

} // namespace qor::core
