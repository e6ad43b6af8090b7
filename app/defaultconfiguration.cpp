#include "app/defaultconfiguration.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qor::app {

namespace {

// The element files' failures: the default's element file that cannot be read, the user's
// database that cannot be replaced, the database that cannot be saved with the default.
constexpr int kTextDefaultElementsUnread = 11120;
constexpr int kTextElementsNotReplaced = 11121;
constexpr int kTextElementsNotSaved = 11122;

QString inWork(const QString &work, const QString &name) { return QDir(work).filePath(name); }

// The box of a failure on `path`: the text, the file and the reason.
void sayFileFailure(core::Messages &messages, int text, const QString &path, const QString &reason)
{
    messages.MsgResText(text, QDir::toNativeSeparators(path) + core::kCrLf + reason, -1);
}

} // namespace

bool SaveDefaultConfiguration(const QString &work, core::Messages &messages, const DefaultConfigurationHooks &h)
{
    const core::UiTexts &texts = messages.texts();
    if (messages.sink().ask(core::MessageIcon::Warning, texts.text(8834), texts.text(8833), core::Yes | core::No,
                            core::No) != core::Yes)
        return false;
    // Without an element database there is nothing to keep with the default: its element
    // file of an earlier save stays. One that cannot be read, or a default element file that
    // cannot be written, is said: the default would come back without the user's elements.
    // The database is looked at before anything is written, so a refusal leaves the earlier
    // default whole.
    const QString elements = inWork(work, QStringLiteral("vur.ac"));
    const QString acf = inWork(work, QStringLiteral("qor_default.acf"));
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(elements, &error);
    if (found != core::FileReadStatus::Read && found != core::FileReadStatus::Missing) {
        sayFileFailure(messages, kTextElementsNotSaved, elements, core::FileReadStatusText(messages.texts(), found, error));
        return false;
    }
    // The old image set moves aside and comes back when the new one cannot be written.
    const QString images = inWork(work, QStringLiteral("backimg/qor_default"));
    const QString aside = images + QStringLiteral(".old");
    QDir(aside).removeRecursively();
    const bool hadImages = QFileInfo(images).isDir();
    if (hadImages && !QDir().rename(images, aside))
        return false;
    const bool saved = h.save && h.save(inWork(work, QStringLiteral("qor_default.ccf")));
    if (!saved) {
        QDir(images).removeRecursively();
        if (hadImages)
            QDir().rename(aside, images);
        return false;
    }
    QDir(aside).removeRecursively();
    if (found == core::FileReadStatus::Read
        && !core::ReplaceFileKeepingBackup(elements, acf, QString(), core::Durability::Kept, &error)) {
        sayFileFailure(messages, kTextElementsNotSaved, acf, core::FileErrorText(messages.texts(), error));
        return false;
    }
    if (h.status)
        h.status(messages.texts().text(8842));
    return true;
}

bool LoadDefaultConfiguration(const QString &work, core::Messages &messages, const DefaultConfigurationHooks &h)
{
    const QString ccf = inWork(work, QStringLiteral("qor_default.ccf"));
    // Only a name that leads nowhere is no default configuration; anything else in its place
    // that cannot be read (a folder, a FIFO, a loop of links, no right) is said with why, as
    // the configuration reader says it, and nothing is replaced.
    int error = 0;
    const core::FileReadStatus found = core::RegularFileStatus(ccf, &error);
    if (found == core::FileReadStatus::Missing) {
        messages.MsgRes(8835, 0);
        return false;
    }
    if (found != core::FileReadStatus::Read) {
        messages.MsgResText(950, ccf + core::kCrLf + core::FileReadStatusText(messages.texts(), found, error), -1);
        return false;
    }
    if (h.load)
        h.load(ccf);
    // A default saved without elements has no element file: nothing to say. Anything else
    // there that cannot be read is said, and the user's database stays.
    const QString acf = inWork(work, QStringLiteral("qor_default.acf"));
    const core::FileReadStatus acfFound = core::RegularFileStatus(acf, &error);
    if (acfFound != core::FileReadStatus::Read && acfFound != core::FileReadStatus::Missing) {
        sayFileFailure(messages, kTextDefaultElementsUnread, acf,
                       core::FileReadStatusText(messages.texts(), acfFound, error));
        return true;
    }
    if (acfFound == core::FileReadStatus::Read) {
        const QString elements = inWork(work, QStringLiteral("vur.ac"));
        // The element database replaced stays beside as vur.ac.bak; an older one kept there
        // moves to vur.ac.bak.1, .2... rather than being lost.
        if (!core::ReplaceFileKeepingBackup(acf, elements, elements + QStringLiteral(".bak"), core::Durability::Kept,
                                            &error)) {
            sayFileFailure(messages, kTextElementsNotReplaced, elements, core::FileErrorText(messages.texts(), error));
            return true;
        }
        if (h.reloadElements)
            h.reloadElements(elements);
        if (h.refreshChart)
            h.refreshChart();
    }
    if (h.status)
        h.status(messages.texts().text(8843));
    return true;
}

} // namespace qor::app
