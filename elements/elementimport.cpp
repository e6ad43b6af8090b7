/*
 * Imports orbital elements from several text formats into the repository's table. Each Import
 * function gathers its inputs, has a vur parser convert the source into the scratch file vur.act,
 * and lets parseThenRead load that file into staged records. finish then reports errors and
 * skipped lines, merges the staged records into the table and deletes the scratch file. File work
 * may run on another thread through runReader, while the table changes on the calling thread. The
 * imports share one scratch file per work folder, so one must end before the next begins.
 */
#include "elements/elementimport.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/acparsers.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace qor::elements {

using core::IntKey;

ElementImport::ElementImport(ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                             ImportEnvironment env)
    : m_repository(repository), m_params(params), m_messages(messages), m_env(std::move(env))
{
}

// The reader works on files only (its input, vur.act): it may run on another thread while the
// window's events go on; the table is touched after it, on this thread.
void ElementImport::runReader(const std::function<void()> &reader)
{
    // The supplied runner must not return before the reader is done: the readers capture locals of
    // their callers by reference, and their results are used right after this call.
    if (m_env.runWhileEventsRun)
        m_env.runWhileEventsRun(reader);
    else
        reader();
}

// Returns the parser's own result, negative for failure. In that case vur.act is not read and
// staged stays empty.
std::int16_t ElementImport::parseThenRead(const std::function<std::int16_t()> &parse, ImportRecords &staged)
{
    // The table's state is read here, on its own thread; the parser's output is then read and
    // decoded where the parser ran, into memory made ready there.
    const ImportPlan plan = m_repository.importPlan();
    // Worked out before the reader starts, so the reader needs nothing from this object while it
    // runs.
    const QString act = temporaryPath();
    std::int16_t r = 0;
    runReader([&] {
        r = parse();
        if (r >= 0)
            staged = ACrepository::ReadImport(act, plan);
    });
    return r;
}

QString ElementImport::temporaryPath() const { return QDir(m_env.workFolder).filePath(QStringLiteral("vur.act")); }

bool ElementImport::RemoveScratchFile(const QString &path)
{
    bool removed = true;
    // A file that does not exist counts as removed; false means it is there and could not be
    // deleted.
    runReader([&] { removed = !QFile::exists(path) || QFile::remove(path); });
    return removed;
}

// Common end of the imports: returns 1 when the records reached the table, else 0. formatText is
// the format's own message for a bad line, and suffix names the format in the -5 message.
std::int16_t ElementImport::finish(std::int16_t result, std::int32_t line, std::int32_t ignored,
                                   const vur::ACIgnoredLines &skipped, const QString &file, const QString &suffix,
                                   int formatText, std::int16_t kind, ImportRecords &staged)
{
    const core::UiTexts &t = m_messages.texts();
    const QString title = t.text(550);
    auto warn = [&](const QString &text) { m_messages.sink().show(core::MessageIcon::Warning, title, text); };
    // Codes -5 to -1 each show one warning and return before Import, so the table keeps its
    // records.
    switch (result) {
    case -5:
        warn(t.text(5716) + suffix);
        return 0;
    // The one error that carries a line number: the first line of the general text, then the
    // format's message with the number, then text 795.
    case -4:
        // "Erreur durant l'importation." is the first line of every import error text.
        warn(t.text(552).section(QLatin1Char('\n'), 0, 0) + core::kCrLf + t.text(formatText) + QString::number(line) +
             core::kCrLf + t.text(795));
        return 0;
    case -3:
        warn(t.text(556));
        return 0;
    case -2:
        warn(t.text(555));
        return 0;
    case -1:
        warn(t.text(552));
        return 0;
    default:
        break;
    }
    // Skipped lines do not stop the import: the user is warned, then the lines that could be read
    // are merged.
    if (ignored >= 1) {
        // The count, then the first skipped lines and the source they were read from, so that
        // the user can find and mend them.
        QStringList numbers;
        for (std::int32_t n : skipped)
            numbers << QString::number(n);
        // skipped may hold fewer numbers than were ignored. With 12 ignored and 10 listed, the ten
        // numbers are followed by an ellipsis.
        if (ignored > std::int32_t(skipped.size()))
            numbers << QStringLiteral("…");
        QString text = ignored >= 2 ? QString::number(ignored) + QLatin1Char(' ') + t.text(6280)
                                    : QStringLiteral("1 ") + t.text(6281);
        if (!numbers.isEmpty())
            text += core::kCrLf + t.text(ignored >= 2 ? 9250 : 9251) + QLatin1Char(' ') +
                    numbers.join(QStringLiteral(", "));
        // m_sourceName, when set, is shown in place of the path of the file that was parsed.
        text += core::kCrLf + t.text(548) + QLatin1Char(' ') +
                (m_sourceName.isEmpty() ? QDir::toNativeSeparators(file) : m_sourceName);
        warn(text);
    }
    const QString path = temporaryPath();
    // Runs on the calling thread, after the reader has ended, because it changes the table.
    const ImportOutcome outcome = m_repository.Import(staged, kind);
    // The table's former storage is freed with the file, where the readers run (unmapping a
    // quarter of a gigabyte is not free either).
    bool removed = true;
    runReader([&] {
        removed = !QFile::exists(path) || QFile::remove(path);
        // Swapping with an empty temporary releases the storage here; clear() would keep the
        // capacity until staged is destroyed on the calling thread.
        core::OrbitalElementRecords().swap(staged.records);
    });
    // A scratch file left behind is only a warning; the result still depends on the merge alone.
    if (!removed)
        m_messages.sink().show(core::MessageIcon::Warning, t.text(667), t.text(666) + QDir::toNativeSeparators(path));
    // An outcome other than Imported gives 0 without a message from here.
    return outcome == ImportOutcome::Imported ? 1 : 0;
}

namespace {
// The parsers take char pointers, so paths are put in the system's file name encoding.
QByteArray native(const QString &path) { return QFile::encodeName(path); }
} // namespace

std::int16_t ElementImport::ImportMpcElements(std::int16_t kind, const QString &file)
{
    // The encoded paths are kept in locals, here and in the other imports, because the parser gets
    // bare pointers into them and may run on another thread.
    const QByteArray out = native(temporaryPath());
    // Without a chart date source the parser is given 0.
    const double jd = m_env.chartJulianDay ? m_env.chartJulianDay() : 0.0;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    // The setting is read before the reader starts, so the parameter store is not touched from the
    // reader's thread.
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    const QByteArray in = native(file);
    std::int16_t r = 0;
    ImportRecords staged;
    r = parseThenRead([&] { return vur::ParseACmpc(kind, ignore, in.constData(),
                                           out.constData(), jd, line, ignored, &skipped); }, staged);
    // 561 is the bad-line message, shared with the IAU import.
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (MPC)"), 561, kind, staged);
}

std::int16_t ElementImport::ImportJplElements(std::int16_t kind, const QString &file, std::int16_t numbered)
{
    const QByteArray out = native(temporaryPath());
    const double jd = m_env.chartJulianDay ? m_env.chartJulianDay() : 0.0;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    const QByteArray in = native(file);
    std::int16_t r = 0;
    ImportRecords staged;
    // numbered goes to the parser unchanged and has no part in the merge, which depends on kind
    // alone.
    r = parseThenRead([&] { return vur::ParseACjpl(kind, numbered, ignore,
                                           in.constData(), out.constData(), jd, line, ignored, &skipped); }, staged);
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (JPL)"), 8892, kind, staged);
}

std::int16_t ElementImport::ImportIauElements(std::int16_t kind, const QString &file)
{
    const QByteArray out = native(temporaryPath());
    const double jd = m_env.chartJulianDay ? m_env.chartJulianDay() : 0.0;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    const QByteArray in = native(file);
    std::int16_t r = 0;
    ImportRecords staged;
    // Same course as the MPC import, with the parser for the IAU layout.
    r = parseThenRead([&] { return vur::ParseACiau(kind, ignore, in.constData(),
                                           out.constData(), jd, line, ignored, &skipped); }, staged);
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (IAU)"), 561, kind, staged);
}

std::int16_t ElementImport::ImportTheSkyElements(std::int16_t kind, const QString &file)
{
    const QByteArray out = native(temporaryPath());
    const double jd = m_env.chartJulianDay ? m_env.chartJulianDay() : 0.0;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    const QByteArray in = native(file);
    std::int16_t r = 0;
    ImportRecords staged;
    r = parseThenRead([&] { return vur::ParseACTheSky(kind, ignore,
                                              in.constData(), out.constData(), jd, line, ignored, &skipped); }, staged);
    // A bad line is reported with this format's own text, 507.
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (AC The Sky)"), 507, kind, staged);
}

std::int16_t ElementImport::ImportBowellElements(std::int16_t mode, const QString &nameOrList, const QString &file)
{
    const QByteArray out = native(temporaryPath());
    const double jd = m_env.chartJulianDay ? m_env.chartJulianDay() : 0.0;
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    // The file name uses the system's encoding, but the names to look for go to the parser as
    // UTF-8; the two must not be swapped.
    const QByteArray in = native(file), names = nameOrList.toUtf8();
    std::int16_t r = 0;
    ImportRecords staged;
    r = parseThenRead([&] { return vur::ParseACBowell(ignore, mode, names.constData(),
                           in.constData(), out.constData(), jd, line, ignored, &skipped); }, staged);
    // This import takes no kind from the caller: the records are merged as asteroids, kind 1.
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (AC Bowell)"), 661, 1, staged);
}

std::int16_t ElementImport::ImportQorElements(std::int16_t kind, const QString &file)
{
    const QByteArray out = native(temporaryPath());
    std::int32_t line = 0, ignored = 0;
    vur::ACIgnoredLines skipped;
    const std::int16_t ignore = m_params.get(IntKey::Ac_mem_imp_ignore_errors);
    const QByteArray in = native(file);
    std::int16_t r = 0;
    ImportRecords staged;
    // Reads the format ExportElements writes. This parser takes no Julian day, so the chart date
    // has no effect here.
    r = parseThenRead([&] { return vur::ParseACQor(kind, ignore,
                                           in.constData(), out.constData(), line, ignored, &skipped); }, staged);
    return finish(r, line, ignored, skipped, file, QStringLiteral(" (AC Qor)"), 665, kind, staged);
}

} // namespace qor::elements
