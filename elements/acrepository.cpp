#include "elements/acrepository.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/acdomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace qor::elements {

using core::IntKey;

namespace {
constexpr int kTextPartialRecord = 9309;
constexpr int kTextRecordNumber = 9318;
constexpr int kTextDamagedRecords = 9361;
// Record numbers named in the damaged-record message; more are counted.
constexpr int kNamedRecords = 10;
} // namespace

std::string LowerNameKey(const char *bytes)
{
    std::string key(bytes, static_cast<std::size_t>(vur::ACNameShownLength(bytes)));
    for (char &ch : key)
        ch = static_cast<char>(FoldNameByte(static_cast<unsigned char>(ch)));
    return key;
}

ACrepository::ACrepository(core::OrbitalElementTable &table, core::ParamStore &params, core::Messages &messages,
                           ElementProgress progress)
    : m_table(table), m_params(params), m_messages(messages), m_progress(std::move(progress))
{
}

QString ACrepository::acPath() const { return QDir(m_workFolder).filePath(QStringLiteral("vur.ac")); }

void ACrepository::Init()
{
    HasChanged = false;
    ReachObject = -1;
    IndexLed = 4;
}

void ACrepository::legend(int text, bool visibleOnly)
{
    const bool show = visibleOnly ? (m_progress.windowVisible && m_progress.windowVisible())
                                  : (m_progress.windowOpen && m_progress.windowOpen());
    if (!show)
        return;
    if (m_progress.legend)
        m_progress.legend(m_messages.texts().text(text));
    if (m_progress.pointer)
        m_progress.pointer(true);
}

void ACrepository::done(int text, bool visibleOnly)
{
    const bool show = visibleOnly ? (m_progress.windowVisible && m_progress.windowVisible())
                                  : (m_progress.windowOpen && m_progress.windowOpen());
    if (!show)
        return;
    if (m_progress.legend)
        m_progress.legend(m_messages.texts().text(text));
    if (m_progress.pointer)
        m_progress.pointer(false);
}

bool ACrepository::reserveFor(std::int32_t total)
{
    // Two steps only: 100,000 slots, then one growth by 1,500,000 (at most 1,600,000).
    while (total > m_capacity) {
        if (m_capacity == 0) {
            m_capacity = FirstCapacity;
        } else {
            if (m_capacity + Growth > CapacityLimit)
                return false;
            m_capacity += Growth;
        }
        m_table.records().reserve(static_cast<std::size_t>(m_capacity));
    }
    return true;
}

bool ACrepository::IncrementTable()
{
    if (!reserveFor(m_table.count() + 1))
        return false;
    ++m_nameGeneration;
    m_table.records().emplace_back();
    m_table.keyFrom(m_table.count());
    noteWarm();
    return true;
}

void ACrepository::Load(const QString &path)
{
    load(path, nullptr);
}

void ACrepository::load(const QString &path, const std::vector<std::int32_t> *keys)
{
    // The storage is kept for the next load (no new pages to fault in); the capacity steps
    // start again from 0.
    m_table.clear();
    m_capacity = 0;
    ++m_nameGeneration;
    // A save killed between its write and its rename leaves its whole temporary file; the
    // file itself is the last complete save.
    QFile::remove(path + QStringLiteral(".tmp"));
    // A regular file only: a FIFO in its place would hold the start-up, a device such as
    // /dev/zero would fill the table with zeros.
    QFile file;
    core::FileReadStatus why = core::FileReadStatus::Read;
    int error = 0;
    if (!core::OpenRegularFile(file, path, &why, &error)) {
        if (why != core::FileReadStatus::Missing)
            m_messages.MsgResText(485, QDir::toNativeSeparators(path) + core::kCrLf
                                           + core::FileReadStatusText(m_messages.texts(), why, error),
                                  -1);
        return;
    }
    legend(582, true);
    const qint64 size = file.size();
    const std::int64_t whole = size / vur::ACRecordSize;
    const qint64 partial = size % vur::ACRecordSize;
    const std::int64_t maxRecords = FirstCapacity + Growth;
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(whole, maxRecords));
    reserveFor(n);
    auto &records = m_table.records();
    records.resize(static_cast<std::size_t>(n));
    // Read in blocks of records so that a read error keeps what came before it.
    constexpr std::int32_t Block = 65536;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(Block, n)) * vur::ACRecordSize);
    std::int32_t read = 0, kept = 0;
    bool failed = false;
    // Record numbers (from 1, in the file) holding values the element editor refuses.
    std::vector<std::int32_t> damaged;
    // The records a pack reads back are the ones it wrote, in their order (a read cut short
    // keeps the first of them): they keep their keys. Those of any other file take new ones.
    const std::int32_t fresh = keys ? 0 : m_table.takeKeys(n);
    while (read < n) {
        const std::int32_t want = std::min(Block, n - read);
        const qint64 got = file.read(reinterpret_cast<char *>(buffer.data()), qint64(want) * vur::ACRecordSize);
        const std::int32_t complete = got < 0 ? 0 : static_cast<std::int32_t>(got / vur::ACRecordSize);
        for (std::int32_t i = 0; i < complete; ++i) {
            auto &r = records[static_cast<std::size_t>(kept)];
            vur::DecodeACRecord(buffer.data() + std::size_t(i) * vur::ACRecordSize, r);
            // A record in use with values no orbit has (an inclination of 500 degrees, a
            // perihelion time of 1e300) would fail at every computation: left out.
            if (r.InUse == 1 && !vur::ACRecordAllowed(r)) {
                damaged.push_back(read + i + 1);
                continue;
            }
            if (!keys)
                r.Key = fresh + kept;
            else
                r.Key = std::size_t(kept) < keys->size() ? (*keys)[std::size_t(kept)] : m_table.takeKeys(1);
            ++kept;
        }
        read += complete;
        if (complete < want) {
            failed = true;
            break;
        }
    }
    noteWarm();
    records.resize(static_cast<std::size_t>(kept));
    file.close();
    const QString native = QDir::toNativeSeparators(path);
    if (failed) {
        m_messages.MsgResText(485, native + core::kCrLf
                                       + core::FileReadStatusText(m_messages.texts(), core::FileReadStatus::Unreadable),
                              -1);
    } else if (whole > maxRecords) {
        m_messages.MsgRes(8897, -1);
    } else if (!damaged.empty() || partial != 0) {
        // One box for what the reading left out: the damaged records by number, and a last
        // record cut short (a write cut short: the records before it are loaded).
        const core::UiTexts &t = m_messages.texts();
        QStringList parts;
        if (!damaged.empty()) {
            QStringList numbers;
            for (std::size_t i = 0; i < damaged.size() && i < std::size_t(kNamedRecords); ++i)
                numbers << QString::number(damaged[i]);
            QString list = numbers.join(QStringLiteral(", "));
            if (damaged.size() > std::size_t(kNamedRecords))
                list += QStringLiteral(", … (%1)").arg(damaged.size());
            parts << t.text(kTextDamagedRecords) + core::kCrLf + native + core::kCrLf + t.text(kTextRecordNumber)
                         + QLatin1Char(' ') + list;
        }
        if (partial != 0)
            parts << t.text(kTextPartialRecord) + core::kCrLf + native;
        m_messages.MsgText(parts.join(core::kCrLf + core::kCrLf), -1);
    }
    done(583, true);
}

bool ACrepository::Save(const QString &path)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray previous = target + ".sav";
    // A failure box names the file and says why (a full disk, no access, a FIFO in its
    // place...), as the settings file's does.
    auto failed = [&](int text, int error) {
        done(587, false);
        m_messages.MsgFileError(text, path, error, -1);
        return false;
    };
    vur::files::AtomicFile file(vur::files::Durability::Kept);
    if (!file.Open(target.toStdString()))
        return failed(8633, file.Error());
    legend(586, false);
    // Encoded and written in blocks of records.
    constexpr std::size_t Block = 8192;
    std::vector<unsigned char> bytes(Block * vur::ACRecordSize);
    std::size_t at = 0;
    for (const auto &r : m_table.records()) {
        if (r.InUse != 1)
            continue;
        vur::EncodeACRecord(r, bytes.data() + at);
        at += vur::ACRecordSize;
        if (at == bytes.size()) {
            if (!file.Write(bytes.data(), at))
                break;
            at = 0;
        }
    }
    if (at > 0)
        file.Write(bytes.data(), at);
    if (file.Error() != 0)
        return failed(8632, file.Error());
    // The previous file becomes the ".sav" copy without ever leaving `path` missing.
    const std::string replaced = file.TargetPath();
    if (::access(replaced.c_str(), F_OK) == 0) {
        ::unlink(previous.constData());
        int error = 0;
        if (::link(replaced.c_str(), previous.constData()) != 0
            && !core::CopyRegularFile(QFile::decodeName(QByteArray::fromStdString(replaced)),
                                      QFile::decodeName(previous), core::Durability::Kept, &error))
            return failed(8633, error);
    }
    if (!file.Commit())
        return failed(8632, file.Error());
    done(587, false);
    HasChanged = false;
    return true;
}

void ACrepository::Add(bool asteroid, const QString &name, std::int32_t number, const double elements[9], float h,
                       float g, std::int16_t magnitudeLaw, double trajectoryFrom, double trajectoryTo,
                       std::int16_t steps, std::int16_t stepUnit)
{
    if (!IncrementTable()) {
        m_messages.MsgRes(8897, -1);
        return;
    }
    auto &r = m_table.record(m_table.count());
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.ShowPosition = 0;
    r.ShowTrajectory = 0;
    r.Name = name.left(vur::ACNameSize);
    for (int i = vur::ACNameLength(r.Name.Bytes); i < vur::ACNameSize; ++i)
        r.Name.Bytes[i] = ' ';
    r.Number = number;
    vur::SetElementBlock(r.Elements, elements);
    r.H = h;
    r.G = g;
    r.MagnitudeLaw = magnitudeLaw;
    r.TrajectoryFrom = trajectoryFrom;
    r.TrajectoryTo = trajectoryTo;
    r.TrajectorySteps = steps;
    r.TrajectoryStepUnit = stepUnit;
    r.Magnitude = r.RA = r.DE = vur::ACNotComputed;
    ReachObject = m_table.count();
}

std::int32_t ACrepository::capacityStep(std::int32_t capacity, std::int64_t total)
{
    while (total > capacity && capacity + (capacity == 0 ? FirstCapacity : Growth) <= FirstCapacity + Growth)
        capacity += capacity == 0 ? FirstCapacity : Growth;
    return capacity;
}

std::int32_t ACrepository::warmSlots() const
{
    // A storage of another block (grown, swapped, or filled by another hand) is known written
    // up to its size only.
    const auto &records = m_table.records();
    return records.data() == m_warmStorage ? std::max(m_warm, m_table.count()) : m_table.count();
}

void ACrepository::noteWarm()
{
    m_warm = warmSlots();
    m_warmStorage = m_table.records().data();
}

ImportPlan ACrepository::importPlan() const
{
    return {m_table.count(), m_capacity, warmSlots(), m_params.get(IntKey::Ac_mem_imp_overwrite) == 1,
            m_table.nextKey()};
}

ImportRecords ACrepository::ReadImport(const QString &path, const ImportPlan &plan)
{
    ImportRecords staged;
    staged.path = path;
    staged.leading = plan.count;
    staged.planCapacity = plan.capacity;
    staged.firstKey = plan.firstKey;
    QFile file;
    if (!core::OpenRegularFile(file, path, &staged.status))
        return staged;
    const std::int64_t n = file.size() / vur::ACRecordSize;
    staged.fileRecords = n;
    const std::int64_t limit = std::int64_t(FirstCapacity) + Growth;
    const std::int64_t room = std::max<std::int64_t>(limit - plan.count, 0);
    // Appended records stop at the table's limit; replacements by name may come in any number,
    // so a file of more records than the largest table is left to be read in slices where the
    // table is filled.
    if (plan.overwrite && n > limit) {
        staged.complete = false;
        return staged;
    }
    const std::int64_t take = plan.overwrite ? n : std::min(n, room);
    staged.beyondRoom = take < n;
    const std::int64_t fresh = plan.count + take - plan.warm;
    if (fresh <= 0 || fresh < plan.count) {
        staged.complete = false;
        return staged;
    }
    staged.swap = true;
    const std::int32_t step = capacityStep(plan.capacity, std::min(plan.count + take, limit));
    auto &records = staged.records;
    records.reserve(static_cast<std::size_t>(std::max<std::int64_t>(step, plan.count + take)));
    // The table's slots, written here so that their pages too are faulted in on this thread.
    records.resize(static_cast<std::size_t>(plan.count));
    constexpr std::int64_t Block = 8192;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(Block, std::max<std::int64_t>(take, 1))) *
                                      vur::ACRecordSize);
    core::OrbitalElementRecord r;
    for (std::int64_t first = 0; first < take;) {
        const std::int64_t want = std::min(Block, take - first);
        const qint64 got = file.read(reinterpret_cast<char *>(buffer.data()), want * vur::ACRecordSize);
        const std::int64_t complete = got < 0 ? 0 : got / vur::ACRecordSize;
        // Decoded into a record of the stack, then copied whole: fewer stores into the fresh
        // pages than a record built in place, then written field by field.
        for (std::int64_t i = 0; i < complete; ++i) {
            vur::DecodeACRecord(buffer.data() + i * vur::ACRecordSize, r);
            // Keyed as read, from the plan's next key: the table takes these keys when it
            // takes this storage and has handed out no key since the plan.
            r.Key = plan.firstKey + static_cast<std::int32_t>(first + i);
            records.push_back(r);
        }
        first += complete;
        if (complete < want) {
            staged.readError = true;
            staged.beyondRoom = false;
            break;
        }
    }
    return staged;
}

ImportOutcome ACrepository::Import(const QString &path, std::int16_t kind)
{
    ImportRecords staged = ReadImport(path, importPlan());
    return Import(staged, kind);
}

ImportOutcome ACrepository::Import(ImportRecords &staged, std::int16_t kind)
{
    if (staged.status != core::FileReadStatus::Read) {
        m_messages.MsgResText(staged.status == core::FileReadStatus::Missing ? 557 : 558,
                              QDir::toNativeSeparators(staged.path), -1);
        return ImportOutcome::Failed;
    }
    legend(582, true);
    std::int32_t asteroids = 0, comets = 0;
    for (const auto &r : m_table.records())
        (r.IsAsteroid == 1 ? asteroids : comets) += 1;
    const std::int32_t sameKind = kind == 1 ? asteroids : comets;
    bool test = sameKind > 0;
    const bool overwrite = m_params.get(IntKey::Ac_mem_imp_overwrite) == 1;
    if (test && overwrite && sameKind > 10000) {
        const QString title = m_messages.texts().text(550);
        const core::MessageButton answer =
            m_messages.sink().ask(core::MessageIcon::Warning, title, m_messages.texts().text(7204),
                                  core::Yes | core::No | core::Cancel, core::Cancel);
        if (answer == core::Yes) {
            test = false;
        } else if (answer != core::No) {
            done(583, true);
            return ImportOutcome::Cancelled;
        }
    }
    const bool replace = test && overwrite;
    // Same result as comparing each new record with every earlier one in order: the map holds
    // the first index of each name, and a replacement keeps the name at that index.
    std::unordered_map<std::string, std::int32_t> firstByName;
    if (replace) {
        firstByName.reserve(static_cast<std::size_t>(m_table.count()) + 1024);
        for (std::int32_t i = 1; i <= m_table.count(); ++i) {
            std::string key = LowerNameKey(m_table.record(i).Name.Bytes);
            if (!key.empty())
                firstByName.emplace(std::move(key), i);
        }
    }
    const std::int64_t n = staged.fileRecords;
    const std::int64_t limit = std::int64_t(FirstCapacity) + Growth;
    bool full = false;
    bool readError = staged.readError;
    // With replacement by name, where record r goes: over the first earlier record of its name,
    // or after the last one.
    // `at` numbers the record from 1 if appended; false when the table is full.
    auto place = [&](core::OrbitalElementRecord *records, const core::OrbitalElementRecord &r, std::int32_t at,
                     bool &appended) {
        appended = false;
        std::string key = LowerNameKey(r.Name.Bytes);
        if (!key.empty()) {
            const auto it = firstByName.find(key);
            if (it != firstByName.end()) {
                // The same body with new elements: the record keeps its key.
                core::OrbitalElementRecord &kept = records[it->second - 1];
                const std::int32_t identity = kept.Key;
                kept = r;
                kept.Key = identity;
                return true;
            }
        }
        if (at > limit)
            return false;
        appended = true;
        if (!key.empty())
            firstByName.emplace(std::move(key), at);
        return true;
    };
    auto &table = m_table.records();
    // The records appended take their keys before anything else may look at the table
    // (between the slices, when the windows' events run) and at the end.
    std::int32_t keyed = m_table.count();
    auto keyAppended = [&] {
        m_table.keyFrom(keyed + 1);
        keyed = m_table.count();
    };
    // Records the plan left out for want of room may be replacements after all.
    if (replace && staged.beyondRoom)
        staged.complete = false;
    if (staged.complete && staged.swap && staged.leading == m_table.count() && staged.planCapacity == m_capacity) {
        // The storage read elsewhere becomes the table's: the records already there are copied
        // to its front, the file's records are moved down over the replaced ones, and the two
        // storages are swapped. Nothing here faults in a page the reader did not.
        auto &records = staged.records;
        std::copy(table.begin(), table.end(), records.begin());
        std::size_t count = table.size();
        if (!replace) {
            // Every record appended, up to the table's limit.
            count = std::min<std::size_t>(records.size(), static_cast<std::size_t>(limit));
            full = records.size() > count;
        }
        for (std::size_t i = count; replace && i < records.size(); ++i) {
            bool appended = false;
            if (!place(records.data(), records[i], static_cast<std::int32_t>(count + 1), appended)) {
                full = true;
                break;
            }
            if (appended) {
                if (count != i)
                    records[count] = records[i];
                ++count;
            }
        }
        records.resize(count);
        table.swap(records);
        if (m_table.nextKey() == staged.firstKey) {
            // The records keep the keys they were read with (a subset, in their order).
            m_table.takeKeys(static_cast<std::int32_t>(staged.fileRecords));
            keyed = m_table.count();
        } else {
            keyAppended();
        }
        m_capacity = capacityStep(m_capacity, static_cast<std::int64_t>(count));
        full = full || staged.beyondRoom;
        if (m_progress.step && n > 8192)
            m_progress.step(n, n);
    } else {
        // The table changed since the plan, or the file is too long to hold: records appended
        // one by one in slices of 8,192 (1.5 MB), between which the windows repaint.
        constexpr std::int64_t Block = 8192;
        QFile file;
        std::vector<unsigned char> buffer;
        if (!staged.complete) {
            core::FileReadStatus why = core::FileReadStatus::Read;
            if (!core::OpenRegularFile(file, staged.path, &why)) {
                m_messages.MsgResText(559, QDir::toNativeSeparators(staged.path), -1);
                done(583, true);
                return ImportOutcome::Imported;
            }
            buffer.resize(static_cast<std::size_t>(std::min(Block, n)) * vur::ACRecordSize);
        } else if (!replace) {
            const std::int64_t room = limit - m_table.count();
            reserveFor(m_table.count() +
                       static_cast<std::int32_t>(std::min<std::int64_t>(
                           std::int64_t(staged.records.size()) - (staged.swap ? staged.leading : 0),
                           std::max<std::int64_t>(room, 0))));
        }
        const std::int64_t front = staged.swap ? staged.leading : 0;
        const std::int64_t have = staged.complete ? std::int64_t(staged.records.size()) - front : n;
        core::OrbitalElementRecord r;
        for (std::int64_t first = 0; first < have && !full; first += Block) {
            const std::int64_t want = std::min(Block, have - first);
            std::int64_t complete = want;
            if (!staged.complete) {
                const qint64 got = file.read(reinterpret_cast<char *>(buffer.data()), want * vur::ACRecordSize);
                complete = got < 0 ? 0 : got / vur::ACRecordSize;
                readError = readError || complete < want;
            }
            for (std::int64_t i = 0; i < complete; ++i) {
                const core::OrbitalElementRecord *next = &r;
                if (staged.complete)
                    next = &staged.records[static_cast<std::size_t>(front + first + i)];
                else
                    vur::DecodeACRecord(buffer.data() + i * vur::ACRecordSize, r);
                if (replace) {
                    bool appended = false;
                    if (!place(table.data(), *next, m_table.count() + 1, appended) ||
                        (appended && !reserveFor(m_table.count() + 1))) {
                        full = true;
                        break;
                    }
                    if (appended)
                        table.push_back(*next);
                    continue;
                }
                // Appended as decoded; the capacity steps only when the slots run out, and
                // refuses a record past the table's limit.
                if (table.size() >= static_cast<std::size_t>(m_capacity) &&
                    !reserveFor(static_cast<std::int32_t>(table.size()) + 1)) {
                    full = true;
                    break;
                }
                table.push_back(*next);
            }
            if (m_progress.step && n > Block) {
                ++m_nameGeneration; // name indexes built while events run see the new records
                keyAppended();
                m_progress.step(std::min(first + Block, n), n);
            }
            if (complete < want)
                break;
        }
        full = full || (staged.complete && staged.beyondRoom);
        keyAppended();
        if (m_progress.step && n > Block)
            m_progress.step(n, n);
    }
    ++m_nameGeneration;
    noteWarm();
    if (full)
        m_messages.MsgRes(8897, -1);
    if (readError)
        m_messages.MsgResText(559, QDir::toNativeSeparators(staged.path), -1);
    done(583, true);
    return ImportOutcome::Imported;
}

bool ACrepository::Pack()
{
    // The keys of the records that come back: those Save writes and Load keeps, in order.
    std::vector<std::int32_t> keys;
    for (const auto &r : m_table.records())
        if (r.InUse == 1 && vur::ACRecordAllowed(r))
            keys.push_back(r.Key);
    const QString path = acPath();
    if (!Save(path))
        return false;
    load(path, &keys);
    return true;
}

} // namespace qor::elements
