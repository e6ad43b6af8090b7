#include "core/settings/paramkeys.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qor::core {

namespace {

struct TableView {
    const detail::ParamKeyRow *rows;
    int count;
    int sortedCount; // the first rows, in folded order; added keys follow unsorted
};

TableView tableView(ParamTable table)
{
    switch (table) {
    case ParamTable::Int: return {detail::kIntParamRows, kIntKeyCount, kIntKeySortedCount};
    case ParamTable::Sng: return {detail::kSngParamRows, kSngKeyCount, kSngKeySortedCount};
    case ParamTable::Dbl: return {detail::kDblParamRows, kDblKeyCount, kDblKeySortedCount};
    case ParamTable::Str: return {detail::kStrParamRows, kStrKeyCount, kStrKeySortedCount};
    case ParamTable::Lng: return {detail::kLngParamRows, kLngKeyCount, kLngKeySortedCount};
    }
    return {detail::kIntParamRows, 0, 0};
}

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// Compares a stored ASCII key with a text, letters folded to lower case: <0, 0, >0.
int compareFolded(const char *key, QStringView text)
{
    qsizetype i = 0;
    for (; key[i] != '\0' && i < text.size(); ++i) {
        const char16_t a = foldAscii(static_cast<unsigned char>(key[i]));
        const char16_t b = foldAscii(text[i].unicode());
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (key[i] == '\0')
        return i == text.size() ? 0 : -1;
    return 1;
}

bool equalsExactly(const char *key, QStringView text)
{
    qsizetype i = 0;
    for (; key[i] != '\0'; ++i) {
        if (i >= text.size() || text[i].unicode() != static_cast<unsigned char>(key[i]))
            return false;
    }
    return i == text.size();
}

} // namespace

const detail::ParamKeyRow &detail::paramRow(ParamTable table, int index)
{
    return tableView(table).rows[index];
}

int paramCount(ParamTable table)
{
    return tableView(table).count;
}

int paramSortedCount(ParamTable table)
{
    return tableView(table).sortedCount;
}

const char *paramKey(ParamTable table, int index)
{
    return tableView(table).rows[index].key;
}

int configurationFlag(ParamTable table, int index)
{
    return tableView(table).rows[index].configurationFlag;
}

int paramIndex(ParamTable table, QStringView key, Qt::CaseSensitivity cs)
{
    const TableView view = tableView(table);
    int lo = 0;
    int hi = view.sortedCount - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = compareFolded(view.rows[mid].key, key);
        if (c == 0) {
            if (cs == Qt::CaseSensitive && !equalsExactly(view.rows[mid].key, key))
                return -1;
            return mid;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    for (int i = view.sortedCount; i < view.count; ++i) {
        if (compareFolded(view.rows[i].key, key) == 0)
            return (cs == Qt::CaseSensitive && !equalsExactly(view.rows[i].key, key)) ? -1 : i;
    }
    return -1;
}

std::optional<ParamRef> findParamKey(QStringView key, Qt::CaseSensitivity cs)
{
    for (ParamTable table : kParamTables) {
        const int index = paramIndex(table, key, cs);
        if (index >= 0)
            return ParamRef{table, index};
    }
    return std::nullopt;
}

std::optional<ParamRange> paramRange(ParamTable table, int index)
{
    // A short table read only when a value comes from a file: a plain scan is enough.
    for (int i = 0; i < detail::kParamRangeRowCount; ++i) {
        const detail::ParamRangeRow &r = detail::kParamRangeRows[i];
        if (r.table == table && r.index == index)
            return ParamRange{r.lowest, r.highest};
    }
    return std::nullopt;
}

bool isInParamRange(ParamTable table, int index, double value)
{
    if (!std::isfinite(value))
        return false;
    const std::optional<ParamRange> range = paramRange(table, index);
    return !range || (value >= range->lowest && value <= range->highest);
}

bool isPasswordSetting(ParamTable table, int index)
{
    if (table != ParamTable::Str)
        return false;
    static constexpr std::array kPasswords = {
        StrKey::Ac_imp_a_ftp_password, StrKey::Ac_imp_c_ftp_password, StrKey::Tarv_connect_password,
        StrKey::Tarv_ftp_password,     StrKey::Tarv_ipps_password,    StrKey::Tarv_ipvideo_admin_password,
        StrKey::Tarv_ipvideo_password, StrKey::Tarv_roof_password,
    };
    return std::find(kPasswords.begin(), kPasswords.end(), static_cast<StrKey>(index)) != kPasswords.end();
}

} // namespace qor::core
