#include "elements/recentsources.h"
#include "core/fileio.h"

#include "core/textcodec.h"

#include <QFile>

namespace qor::elements {

namespace {
int keyIndex(const QString &key)
{
    for (int i = 0; i < 6; ++i)
        if (key == QLatin1String(RecentKeys[i]))
            return i;
    return -1;
}

// Lines of at most this length are read; vur.ref values are paths and addresses.
constexpr qint64 MaxLine = 4096;
} // namespace

std::array<std::vector<RecentSource>, 6> ReadRecentSources(const QString &refPath)
{
    std::array<std::vector<RecentSource>, 6> lists;
    // A regular file only: a FIFO would hold the open, a device such as /dev/zero would
    // never end.
    QFile f;
    if (!core::OpenRegularFile(f, refPath))
        return lists;
    while (!f.atEnd()) {
        QByteArray raw = f.readLine(MaxLine);
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = core::decodeWindows1252(raw);
        if (line.size() < 7)
            break;
        const int k = keyIndex(line.left(4));
        if (k < 0)
            continue;
        bool ok = false;
        const int format = line.mid(5, 2).trimmed().toInt(&ok);
        if (!ok)
            break;
        if (lists[std::size_t(k)].size() >= std::size_t(RecentCapacity))
            break;
        lists[std::size_t(k)].push_back({line.mid(7), std::int16_t(format)});
    }
    return lists;
}

void AddRecentSource(const QString &refPath, const QString &key, const QString &value, std::int16_t format)
{
    auto lists = ReadRecentSources(refPath);
    const int k = keyIndex(key);
    if (k < 0)
        return;
    auto &list = lists[std::size_t(k)];
    list.resize(RecentCapacity);
    int found = RecentCapacity - 1; // the tenth is lost when the value is not among the first nine
    for (int i = 0; i < RecentCapacity - 1; ++i)
        if (list[std::size_t(i)].value == value) {
            found = i;
            break;
        }
    list.erase(list.begin() + found);
    list.insert(list.begin(), RecentSource{value, format});
    core::SaveFile f(refPath, core::Durability::Kept);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QByteArray out;
    for (int i = 0; i < 6; ++i) {
        lists[std::size_t(i)].resize(RecentCapacity);
        for (const RecentSource &e : lists[std::size_t(i)]) {
            out += RecentKeys[i];
            out += ' ' + QByteArray::number(e.value.isEmpty() ? 0 : e.format) + ' ';
            out += core::encodeWindows1252(e.value) + "\r\n";
        }
    }
    f.write(out);
    f.commit();
}

std::vector<RecentSource> RecentSourcesOfType(const QString &refPath, int type, const QString &mpcHost)
{
    std::vector<RecentSource> rows;
    if (type < 1 || type > 6)
        return rows;
    // The table is kept for the loop: iterating a member of the temporary would read freed rows.
    const auto table = ReadRecentSources(refPath);
    for (const RecentSource &e : table[std::size_t(type - 1)])
        if (!e.value.isEmpty())
            rows.push_back(e);
    if (!rows.empty() || (type != 2 && type != 5))
        return rows;
    const RecentSource seed =
        type == 2 ? RecentSource{mpcHost + QStringLiteral("/iau/Ephemerides/Bright/2001/Soft06Bright.txt"), 3}
                  : RecentSource{mpcHost + QStringLiteral("/iau/Ephemerides/Comets/Soft00Cmt.txt"), 1};
    AddRecentSource(refPath, QLatin1String(RecentKeys[type - 1]), seed.value, seed.format);
    rows.push_back(seed);
    return rows;
}

} // namespace qor::elements
