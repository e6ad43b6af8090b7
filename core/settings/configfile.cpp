#include "core/settings/configfile.h"
#include "core/fileio.h"

#include "core/settings/inifile.h"
#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qor::core {

namespace {

constexpr int kCannotOpen = 950;
constexpr int kCannotRead = 951;
constexpr int kCannotWrite = 953;
constexpr int kLineWord = 956;
constexpr int kCannotSaveImage = 5113;
constexpr int kCannotCopyList = 5117;
constexpr int kSavedListUnread = 11160;

QString join(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

// Copies a file over another through a temporary file renamed into place, so an
// interrupted copy never leaves a truncated target.
bool copyOver(const QString &source, const QString &target)
{
    return CopyRegularFile(source, target, Durability::Kept);
}

QString canonicalFolder(const QString &folder)
{
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

// True when target lies inside one of the roots, after links and ".." are resolved. The
// target itself may not be a link: the copy would then write wherever the link points.
bool isConfined(const QString &target, const QStringList &roots)
{
    const QFileInfo info(target);
    if (info.isSymLink())
        return false;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    for (const QString &root : roots) {
        if (!root.isEmpty() && (folder == root || folder.startsWith(root + u'/')))
            return true;
    }
    return false;
}

// The box of an image list that is there but cannot be read: the text, the file and why.
void sayUnreadable(Messages &messages, int text, const QString &path, FileReadStatus found, int error)
{
    messages.MsgResText(text,
                        QDir::toNativeSeparators(path) + kCrLf + FileReadStatusText(messages.texts(), found, error), -1);
}

QString backimgFolder(const ConfigurationContext &ctx)
{
    return join(ctx.workFolder, QStringLiteral("backimg"));
}

} // namespace

QString configurationBase(const QString &path)
{
    if (path.size() >= 4 && path.right(4).compare(QStringLiteral(".ccf"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - 4);
    return path;
}

bool SaveConfiguration(ConfigurationContext &ctx, const QString &path)
{
    const QString base = configurationBase(path);
    const QString list = join(ctx.workFolder, QStringLiteral("vur.bil"));
    const std::vector<BackgroundImageEntry> images =
        ctx.host.backgroundImages ? ctx.host.backgroundImages() : std::vector<BackgroundImageEntry>{};

    // Without a list (or without images) the configuration goes without one. A list that is
    // there but cannot be read is said with why, and nothing is saved: the configuration would
    // come back without its images.
    int error = 0;
    const FileReadStatus listFound = images.empty() ? FileReadStatus::Missing : RegularFileStatus(list, &error);
    if (listFound != FileReadStatus::Read && listFound != FileReadStatus::Missing) {
        sayUnreadable(ctx.messages, kCannotCopyList, list, listFound, error);
        return false;
    }
    if (listFound == FileReadStatus::Read) {
        const QString savedList = base + QStringLiteral(".bil");
        if (!CopyRegularFile(list, savedList, Durability::Kept, &error)) {
            ctx.messages.MsgFileError(kCannotCopyList, savedList, error, -1);
            return false;
        }
        const QString folder = join(backimgFolder(ctx), QFileInfo(base).fileName());
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const BackgroundImageEntry &e = images[i];
            if (e.inUse && !e.cachePath.isEmpty() && QFileInfo(e.cachePath).isFile()) {
                bool copied = copyOver(e.cachePath, join(folder, QFileInfo(e.cachePath).fileName()));
                if (copied && !e.sourcePath.isEmpty() && QFileInfo(e.sourcePath).isFile())
                    copied = copyOver(e.sourcePath, join(folder, QFileInfo(e.sourcePath).fileName()));
                if (!copied) {
                    ctx.messages.MsgResText(kCannotSaveImage, e.cachePath, -1);
                    return false;
                }
            } else if (ctx.host.removeBackgroundImage) {
                ctx.host.removeBackgroundImage(static_cast<int>(i));
            }
        }
    }

    QString text;
    text.reserve(64 * 1024);
    for (ParamTable table : kParamTables) {
        for (int i = 0; i < paramCount(table); ++i) {
            text += QLatin1StringView(paramKey(table, i));
            text += u' ';
            if (!isPasswordSetting(table, i))
                text += ctx.store.valueText(table, i, ctx.decimalSeparator);
            text += QStringLiteral("\r\n");
        }
    }
    text += QStringLiteral("$\r\n");

    core::SaveFile file(path, Durability::Kept);
    if (!file.open()) {
        ctx.messages.MsgFileError(kCannotOpen, path, file.error(), -1);
        return false;
    }
    const QByteArray bytes = encodeAnsiText(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        ctx.messages.MsgFileError(kCannotWrite, path, file.error(), -1);
        return false;
    }
    return true;
}

bool LoadConfiguration(ConfigurationContext &ctx, const QString &path, bool restart, bool askSummerTime)
{
    QByteArray bytes;
    int error = 0;
    const FileReadStatus found = ReadRegularFile(path, bytes, kDefaultReadLimit, &error);
    if (found != FileReadStatus::Read) {
        // A file that is there but cannot be read is said with why.
        ctx.messages.MsgResText(kCannotOpen,
                                found == FileReadStatus::Missing
                                    ? path
                                    : path + kCrLf + FileReadStatusText(ctx.messages.texts(), found, error),
                                -1);
        return false;
    }
    const QString text = decodeAnsiText(bytes);

    // Every line is read and checked before any setting changes: a file that fails on one
    // line leaves the settings as they were, and nothing half-applied reaches qor.ini.
    ParamStore staged = ctx.store;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line == u"$")
            break;
        // A key alone on its line is the key with an empty value, as "key " is: refused for a
        // number (with the line's message), an empty text for a text. Other lines without a
        // blank are no settings and are skipped.
        const qsizetype blank = line.indexOf(u' ');
        const auto ref = findParamKey(blank < 0 ? line : line.left(blank), Qt::CaseSensitive);
        if (!ref || configurationFlag(ref->table, ref->index) != 1 || isPasswordSetting(ref->table, ref->index))
            continue;
        const QString value = blank < 0 ? QString() : line.mid(blank + 1).toString();
        switch (staged.storeValueText(ref->table, ref->index, value, ctx.decimalSeparator)) {
        case ParamStore::TextValue::Stored: break;
        case ParamStore::TextValue::OutOfRange:
            // A number no setting of this meaning can hold (a latitude of 200°, month 13).
            staged.setValueFromText(ref->table, ref->index, staged.defaultText(ref->table, ref->index),
                                    ctx.decimalSeparator);
            break;
        case ParamStore::TextValue::NotConverted: {
            const QString detail = path + kCrLf + ctx.messages.texts().text(kLineWord) + QStringLiteral(": ") +
                                   QString::number(n + 1) + kCrLf + u'(' + line.toString() + u')';
            ctx.messages.MsgResText(kCannotRead, detail, -1);
            return false;
        }
        }
    }
    KeepCombinedSettingsMeaningful(staged);
    ctx.store = staged;

    if (askSummerTime && ctx.store.get(IntKey::Date_PC_time) == 1) {
        const QString answer = ctx.host.askSummerTime ? ctx.host.askSummerTime() : QString();
        std::int16_t summer = 0;
        if (answer == u"1")
            summer = 1;
        else if (answer.isEmpty()) {
            const int month = (ctx.host.today ? ctx.host.today() : QDate::currentDate()).month();
            summer = (month >= 4 && month <= 10) ? 1 : 0;
        }
        ctx.store.set(IntKey::Summer_time, summer);
    }

    const QString settingsFile = join(ctx.workFolder, QStringLiteral("qor.ini"));
    if (ctx.host.writeSettings)
        ctx.host.writeSettings(ctx.store, settingsFile);
    else
        WriteParams(ctx.store, kSettingsSection, settingsFile, ctx.decimalSeparator);

    const QString base = configurationBase(path);
    const QString savedList = base + QStringLiteral(".bil");
    // A configuration saved without images has no list: nothing to say. One that is there but
    // cannot be read is said with why; the work folder's list and the images stay as they are,
    // and the settings just loaded stand.
    int listError = 0;
    const FileReadStatus listFound = RegularFileStatus(savedList, &listError);
    if (listFound != FileReadStatus::Read && listFound != FileReadStatus::Missing) {
        sayUnreadable(ctx.messages, kSavedListUnread, savedList, listFound, listError);
    } else if (listFound == FileReadStatus::Read) {
        const QString list = join(ctx.workFolder, QStringLiteral("vur.bil"));
        const QString oldList = list + QStringLiteral(".old");
        if (QFileInfo::exists(oldList))
            QFile::remove(oldList);
        const bool setAside = QFileInfo::exists(list) && QFile::rename(list, oldList);
        if (!CopyRegularFile(savedList, list, Durability::Kept, &listError)) {
            // The copy left nothing in the list's place: the user's list goes back there.
            if (setAside)
                QFile::rename(oldList, list);
            ctx.messages.MsgFileError(kCannotCopyList, list, listError, -1);
            return false;
        }
        if (ctx.host.loadBackgroundImageList)
            ctx.host.loadBackgroundImageList();
        const QString folder = join(backimgFolder(ctx), QFileInfo(base).fileName());
        if (QFileInfo(folder).isDir() && ctx.host.backgroundImages) {
            // The list came with the configuration, perhaps from another user: its paths are
            // written to only inside the backimg tree and the cache folder.
            QDir().mkpath(backimgFolder(ctx));
            const QStringList roots = {canonicalFolder(backimgFolder(ctx)), canonicalFolder(ctx.backgroundCacheFolder)};
            for (const BackgroundImageEntry &e : ctx.host.backgroundImages()) {
                if (!e.inUse)
                    continue;
                for (const QString &target : {e.cachePath, e.sourcePath}) {
                    if (target.isEmpty() || !QFileInfo(target).isFile() || !isConfined(target, roots))
                        continue;
                    const QString saved = join(folder, QFileInfo(target).fileName());
                    if (QFileInfo(saved).isFile())
                        copyOver(saved, target);
                }
            }
        }
    }

    if (ctx.host.unhookWheels)
        ctx.host.unhookWheels();
    if (restart && ctx.host.restart)
        ctx.host.restart();
    return true;
}

} // namespace qor::core
