#include "backimages/backgroundtable.h"

#include "core/fileio.h"
#include "core/imagefiletypes.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/texthelpers.h"
#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>

namespace qor::backimages {

namespace {

// Blanks at the start of each field are dropped; nothing else is trimmed.
QStringList SplitFields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(';'));
    for (QString &f : fields) {
        qsizetype i = 0;
        while (i < f.size() && (f.at(i) == QLatin1Char(' ') || f.at(i) == QLatin1Char('\t')))
            ++i;
        f.remove(0, i);
    }
    return fields;
}

// Either "." or "," as the decimal separator, whatever the locale.
bool ToSingle(QString text, float &value)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float v = QLocale::c().toFloat(text, &ok);
    // "inf" and "nan" would be written back as "-", which no later reading accepts.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

bool ParseBackgroundLine(const QString &line, chart::BackgroundImageEntry &entry)
{
    const QStringList f = SplitFields(line);
    chart::BackgroundImageEntry e;
    e.InUse = -1;
    e.Rotation = 0;
    e.Visible = 1;
    int angles = 0;
    if (f.size() == 9 || f.size() == 7) {
        e.Name = f[0];
        e.CachedFile = f[1];
        e.SourceFile = f[2] == QLatin1String("null") ? QString() : f[2];
        angles = 3;
    } else if (f.size() == 6) {
        e.Name = f[0];
        e.CachedFile = f[1];
        angles = 2;
    } else {
        return false;
    }
    if (!ToSingle(f[angles], e.CentreRA) || !ToSingle(f[angles + 1], e.CentreDE) ||
        !ToSingle(f[angles + 2], e.FieldWidth) || !ToSingle(f[angles + 3], e.FieldHeight))
        return false;
    if (f.size() == 9) {
        if (!ToSingle(f[7], e.Rotation))
            return false;
        bool ok = false;
        const short visible = f[8].trimmed().toShort(&ok);
        if (!ok)
            return false;
        e.Visible = visible;
    }
    entry = e;
    return true;
}

QString BackgroundImageName(const QString &name) { return core::ListFieldText(name, true); }

QString BackgroundLine(const chart::BackgroundImageEntry &e, QChar separator)
{
    const auto n = [separator](float v) { return core::NumberText(v, separator); };
    // A line that starts with "#" is a comment to the reader, which also drops the blanks
    // leading each field: one blank before such a name keeps the entry and reads back as
    // the same name.
    QString name = BackgroundImageName(e.Name);
    if (name.startsWith(QLatin1Char('#')))
        name.prepend(QLatin1Char(' '));
    return QStringList{name,
                       e.CachedFile,
                       e.SourceFile.isEmpty() ? QStringLiteral("null") : e.SourceFile,
                       n(e.CentreRA),
                       n(e.CentreDE),
                       n(e.FieldWidth),
                       n(e.FieldHeight),
                       n(e.Rotation),
                       QString::number(e.Visible)}
        .join(QLatin1Char(';'));
}

bool CopyReplacing(const QString &from, const QString &to, QString *error)
{
    const QFileInfo source(from), target(to);
    if (source.isFile() && target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return true;
    int why = 0;
    if (core::CopyRegularFile(from, to, core::Durability::Kept, &why))
        return true;
    // The picture named is missing or not a file, or the copy cannot be written.
    if (error)
        *error = QDir::toNativeSeparators(why == ENOENT || why == EINVAL ? from : to);
    return false;
}

BackgroundTable::BackgroundTable(std::vector<chart::BackgroundImageEntry> &entries, core::Messages &messages,
                                 std::function<QString()> workFolder)
    : m_entries(entries), m_messages(messages), m_workFolder(std::move(workFolder))
{
    drawNumber = [] {
        // Rounded to the nearest integer, ties to even: 1 to 100,001.
        return int(std::nearbyint(QRandomGenerator::global()->generateDouble() * 100000.0 + 1.0));
    };
    decimalSeparator = QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
}

QString BackgroundTable::listPath() const
{
    return QDir(m_workFolder()).filePath(QStringLiteral("vur.bil"));
}

QString BackgroundTable::cacheFolder() const
{
    return QDir(m_workFolder()).filePath(QStringLiteral("backimg"));
}

int BackgroundTable::EntryOfListItem(int position) const
{
    int p = 0;
    for (int i = 0; i < count(); ++i) {
        if (m_entries[size_t(i)].InUse != -1)
            continue;
        if (p == position)
            return i;
        ++p;
    }
    return 0;
}

void BackgroundTable::LoadBackgroundImageList()
{
    m_entries.clear();
    const QString path = listPath();
    QByteArray bytes;
    // 64 pictures of a line each (a path and its placement, well under 4 kB a line): a
    // larger list is none, and is not read whole.
    constexpr qint64 kMaxBackgroundListBytes = qint64(kMaxBackgroundImages) * 4096 + 64 * 1024;
    int error = 0;
    const core::FileReadStatus found = core::ReadRegularFile(path, bytes, kMaxBackgroundListBytes, &error);
    if (found == core::FileReadStatus::Missing)
        return;
    if (found != core::FileReadStatus::Read) {
        // A list that is there but cannot be read is said with why, and kept aside from the
        // next save, which writes only what this run's table holds.
        QString more = QDir::toNativeSeparators(path) + QStringLiteral("\r\n")
                       + core::FileReadStatusText(m_messages.texts(), found, error);
        const QString aside = core::MoveToFreeBackupName(path);
        if (!aside.isEmpty())
            more += QStringLiteral("\r\n") + m_messages.texts().text(10300) + QStringLiteral("\r\n")
                    + QDir::toNativeSeparators(aside);
        m_messages.MsgResText(5115, more, -1);
        return;
    }
    QString text = core::decodeAnsiText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line end closes the last line; it does not open an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int number = 0;
    for (const QString &line : lines) {
        ++number;
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (count() >= kMaxBackgroundImages)
            break;
        chart::BackgroundImageEntry e;
        if (!ParseBackgroundLine(line, e)) {
            // The next save writes only the table: the unread lines are kept beside it, under
            // a backup name no older backup holds.
            const QString bak = core::KeepBackupCopy(path, bytes);
            const bool kept = !bak.isEmpty();
            QString more = QString::number(number);
            if (kept)
                more += QStringLiteral("\r\n") + m_messages.texts().text(10300) + QStringLiteral("\r\n") +
                        QDir::toNativeSeparators(bak);
            m_messages.MsgResText(5114, more, -1);
            return;
        }
        m_entries.push_back(e);
    }
}

bool BackgroundTable::SaveBackgroundImageList()
{
    const QString path = listPath();
    QString text;
    for (const chart::BackgroundImageEntry &e : m_entries)
        if (e.InUse == -1)
            text += BackgroundLine(e, decimalSeparator) + QStringLiteral("\r\n");
    int error = 0;
    if (core::WriteFileAtomically(path, core::encodeAnsiText(text), core::Durability::Kept, &error))
        return true;
    const bool cannotOpen = error == EACCES || error == ENOENT || error == EROFS || error == ENOTDIR
                            || error == vur::files::NotRegularError || error == vur::files::ReadOnlyError;
    m_messages.MsgFileError(cannotOpen ? 5115 : 5116, path, error, -1);
    return false;
}

int BackgroundTable::AddBackgroundImage(const QString &name, const QString &imagePath, const QString &sourcePath,
                                        float ra, float de, float fieldX, float fieldY, float rotation,
                                        std::int16_t visible, QString *error)
{
    int slot = -1;
    for (int i = 0; i < count(); ++i)
        if (m_entries[size_t(i)].InUse == 0) {
            slot = i;
            break;
        }
    if (slot < 0 && count() >= kMaxBackgroundImages)
        return -1;
    const QString folder = cacheFolder();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        if (error)
            *error = QDir::toNativeSeparators(folder);
        return -1;
    }
    const QString extension = imagePath.right(3).toLower();
    const QDir cache(folder);
    const auto nameOf = [](int n, const QString &ext) {
        return QStringLiteral("Img%1.%2").arg(n, 5, 10, QLatin1Char('0')).arg(ext);
    };
    // The drawn number, or the first free one after it: an old picture is never overwritten.
    int number = drawNumber();
    for (int tries = 0; tries < 100001; ++tries) {
        if (!cache.exists(nameOf(number, extension)) && !cache.exists(nameOf(number, QStringLiteral("pic"))))
            break;
        number = number >= 100001 ? 1 : number + 1;
    }
    const QString cached = cache.filePath(nameOf(number, extension));
    if (!CopyReplacing(imagePath, cached, error))
        return -1;
    QString cachedSource;
    if (!sourcePath.isEmpty() && QFileInfo(sourcePath).isFile()) {
        if (core::ImageTypeOfFile(sourcePath) == core::PicImage) {
            cachedSource = cache.filePath(nameOf(number, QStringLiteral("pic")));
            if (!CopyReplacing(sourcePath, cachedSource, error)) {
                QFile::remove(cached);
                return -1;
            }
        } else {
            m_messages.MsgResText(5256,
                                  m_messages.texts().text(10301) + QStringLiteral("\r\n") +
                                      QDir::toNativeSeparators(sourcePath),
                                  -1);
        }
    }
    if (slot < 0) {
        slot = count();
        m_entries.emplace_back();
    }
    chart::BackgroundImageEntry &e = m_entries[size_t(slot)];
    e.InUse = -1;
    e.Name = BackgroundImageName(name);
    e.CachedFile = cached;
    e.SourceFile = cachedSource;
    e.CentreRA = ra;
    e.CentreDE = de;
    e.FieldWidth = fieldX;
    e.FieldHeight = fieldY;
    e.Rotation = rotation;
    e.Visible = visible;
    SaveBackgroundImageList();
    return slot;
}

bool BackgroundTable::ReplaceBackgroundImageFile(int slot, const QString &imagePath)
{
    if (slot < 0 || slot >= count())
        return false;
    return CopyReplacing(imagePath, m_entries[size_t(slot)].CachedFile);
}

void BackgroundTable::RemoveBackgroundImage(int slot)
{
    if (slot >= 0 && slot < count())
        m_entries[size_t(slot)].InUse = 0;
}

} // namespace qor::backimages
