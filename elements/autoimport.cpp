/*
 * Runs the chosen element imports one after another and stops at the first that fails.
 * RunAutoImport makes a Run, whose run() stores the import settings, tests the connection where
 * needed, notes which kinds are to be cleared, then does the astorb group and after it a table of
 * web lists. Each import goes through step(), which gets the file, clears the kind if that is
 * still due, calls the importer for the format and packs the table. The steps share pendingClear
 * and the caller's autoImportDone, so what a step does depends on the ones before it.
 */
#include "elements/autoimport.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "elements/acrepository.h"
#include "elements/elementimport.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace qor::elements {

using core::IntKey;
using core::StrKey;

AutoImportChoice AutoImportChoice::read(const core::ParamStore &p)
{
    AutoImportChoice c;
    const QStringList values = p.get(StrKey::Oe_autoimport_sel).split(QLatin1Char(','));
    // A setting that does not split into exactly 12 parts leaves every box off, so a value can
    // never land on the wrong box. A part counts as ticked only if it reads as 1; a 2 or plain
    // text is off.
    for (std::size_t i = 0; i < c.boxes.size(); ++i)
        c.boxes[i] = values.size() == 12 && values[qsizetype(i)].trimmed().toInt() == 1;
    const int option = p.get(IntKey::Oe_autoimport_bowell);
    // Anything outside 0 to 5 becomes 6, the list of names, which is also the default branch of
    // bowellGroup(): both -1 and 9 give 6.
    c.bowellOption = option >= 0 && option <= 5 ? option : 6;
    c.asteroidName = p.get(StrKey::Oe_autoimport_asteroid_name);
    c.listPath = p.get(StrKey::Oe_autoimport_asteroid_list);
    const int epoch = p.get(IntKey::Oe_nea_epoch);
    // An index outside the combo's 0 to 30 falls back to 15, an offset of zero days.
    c.neaEpoch = epoch >= 0 && epoch <= 30 ? epoch : 15;
    c.clearBefore = p.get(IntKey::Oe_autoimport_overwrite) == 1;
    c.overwrite = p.get(IntKey::Ac_mem_imp_overwrite) == 1;
    return c;
}

// Joins the boxes in enum order, giving the 12 parts that read() insists on. The epoch index is
// stored as it is; read() brings it back into range.
void AutoImportChoice::write(core::ParamStore &p) const
{
    QStringList values;
    for (bool b : boxes)
        values << (b ? QStringLiteral("1") : QStringLiteral("0"));
    p.set(StrKey::Oe_autoimport_sel, values.join(QLatin1Char(',')));
    p.set(IntKey::Oe_nea_epoch, std::int16_t(neaEpoch));
    p.set(IntKey::Oe_autoimport_bowell, std::int16_t(bowellOption <= 5 ? bowellOption : 6));
    p.set(StrKey::Oe_autoimport_asteroid_name, asteroidName);
    p.set(StrKey::Oe_autoimport_asteroid_list, listPath);
    p.set(IntKey::Oe_autoimport_overwrite, std::int16_t(clearBefore ? 1 : 0));
    p.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(overwrite ? 1 : 0));
}

// Two digits for the distance from index 15, after m below it and p above it: 0 gives m15, 10
// gives m05, 18 gives p03 and 30 gives p15.
QString NeaEpochCode(int index)
{
    // The general form below would give p00 for the middle index, since 15 is not less than 15.
    if (index == 15)
        return QStringLiteral("m00");
    return QString::fromLatin1(index < 15 ? "m%1" : "p%1").arg(std::abs(index - 15), 2, 10, QLatin1Char('0'));
}

namespace {

// Selects the ElementImport method that step() hands the file to.
enum Format { Own = 0, Mpc = 1, Bowell = 2, Jpl = 4 };

// One run of the imports. It holds references, so everything passed in must outlive it;
// autoImportDone is the caller's own variable and changes while the run is under way.
class Run {
public:
    Run(const AutoImportChoice &c, ACrepository &r, ElementImport &i, core::ParamStore &p, core::Messages &m,
        const AutoImportEnvironment &e, std::int16_t &done)
        : choice(c), repository(r), import(i), params(p), messages(m), env(e), autoImportDone(done)
    {
    }

    // One import step; false ends the run.
    bool step(std::int16_t kind, Format format, std::int16_t jplLayout, const QString &source, const QString &name,
              const QString &legendText, int limitSeconds)
    {
        const core::UiTexts &t = messages.texts();
        QString sourcePath, downloadPath;
        const bool web = source.startsWith(QLatin1String("http"), Qt::CaseInsensitive);
        // These are not addresses but fixed words passed by bowellGroup(); the FTP address itself
        // is put together below from the environment.
        const bool ftp = source == QLatin1String("FullRemoteBowell") || source == QLatin1String("OneRemoteBowell");
        if (web || ftp) {
            core::TransferRequest request(core::Durability::Scratch);
            if (web) {
                request.url = source;
                request.limitSeconds = limitSeconds;
                downloadPath = QDir(env.workFolder).filePath(QStringLiteral("vur.acu"));
            } else {
                QUrl url(QStringLiteral("ftp://") + env.astorbServer);
                // After a host the path must begin with a slash, or the QUrl is not valid.
                url.setPath(QLatin1Char('/') + env.astorbFile);
                request.url = url.toString();
                request.limitSeconds = 3600; // FTP gets a limit too
                downloadPath = QDir(env.workFolder).filePath(QStringLiteral("vur.aci"));
            }
            request.target = downloadPath;
            if (params.get(IntKey::Proxy_ok) == 1)
                request.proxy = params.get(StrKey::Proxy_address) + QLatin1Char(':') + params.get(StrKey::Proxy_port);
            legend(t.text(633));
            // DownloadElementFile returns only true or false. The runner keeps the transfer's
            // state here, so that a cancel, a failed transfer and a complete transfer whose
            // content was refused can be told apart afterwards.
            core::TransferState state = core::TransferState::Failed;
            const TransferRunner runner = [&](const core::TransferRequest &r) {
                const core::TransferResult result = env.transfer ? env.transfer(r) : core::TransferToFile(r);
                state = result.state;
                return result;
            };
            if (!DownloadElementFile(request, runner, messages, 6607)) {
                if (state != core::TransferState::Cancelled)
                    legend(t.text(628));
                // A cancel or a refused page undoes the news of earlier steps.
                if (state == core::TransferState::Cancelled || state == core::TransferState::Complete)
                    autoImportDone = 0;
                // After a transfer that merely failed, autoImportDone keeps the value earlier
                // steps gave it: what they imported still counts.
                return false;
            }
            autoImportDone = -1;
            sourcePath = downloadPath;
        } else if (source == QLatin1String("OneLocalBowell")) {
            // bowellGroup() calls step() with this word only after it has found the local astorb
            // file to be a readable regular file.
            sourcePath = params.get(StrKey::Solsys_astorb_path);
        } else {
            return false;
        }
        // Has to come after the download, which may fail and must then leave the old records, and
        // before the import, whose new records would otherwise be marked unused with the old ones.
        clearKind(kind);
        legend(legendText);
        switch (format) {
        case Own:
            import.ImportQorElements(kind, sourcePath);
            break;
        case Mpc:
            import.ImportMpcElements(kind, sourcePath);
            break;
        // The name is empty when the whole astorb.dat is wanted (option 3); otherwise it is the
        // one asteroid to take from the file.
        case Bowell:
            import.ImportBowellElements(0, name, sourcePath);
            break;
        case Jpl:
            import.ImportJplElements(kind, sourcePath, jplLayout);
            break;
        }
        // Pack saves vur.ac and loads it again, so the records of this step are in the file before
        // the next step starts. Places in the table change here; none may be kept from one step to
        // the next.
        repository.Pack();
        legend(t.text(6606));
        autoImportDone = -1;
        // The path is empty for the local astorb file, which belongs to the user and must not be
        // removed.
        if (!downloadPath.isEmpty())
            import.RemoveScratchFile(downloadPath);
        return true;
    }

    // A refused check: its text in the legend and as a message.
    bool refuse(int text, int messageText = 0)
    {
        // With messageText 0 the legend and the message show the same text, as in refuse(7183);
        // refuse(7181, 7182) gives each its own. The result is false so that callers can return it
        // directly.
        legend(messages.texts().text(text));
        messages.MsgRes(messageText ? messageText : text, 0);
        return false;
    }

    // Checks what the chosen option needs, then calls step(). A refused check returns before any
    // step, so pendingClear is untouched and the table keeps its records.
    bool bowellGroup()
    {
        const core::UiTexts &t = messages.texts();
        const QString maker = env.makerBase + QStringLiteral("/qor/orbel/");
        // The local Astorb file: only a name that leads nowhere is no file (7181); anything
        // else there that cannot be read is said with why before anything is cleared.
        const QString astorb = params.get(StrKey::Solsys_astorb_path);
        int astorbError = 0;
        // Looked up for every option, but only options 4 and 6, which read the local file, act on
        // the result. An empty path counts as missing without asking the file system.
        const core::FileReadStatus astorbFound =
            astorb.isEmpty() ? core::FileReadStatus::Missing : core::RegularFileStatus(astorb, &astorbError);
        const auto localFileRefused = [&] {
            if (astorbFound == core::FileReadStatus::Missing)
                return refuse(7181, 7182);
            legend(t.text(555));
            messages.MsgResText(555,
                                QDir::toNativeSeparators(astorb) + core::kCrLf
                                    + core::FileReadStatusText(t, astorbFound, astorbError),
                                0);
            return false;
        };
        const bool localFile = astorbFound == core::FileReadStatus::Read;
        switch (choice.bowellOption) {
        case 0:
            return step(1, Own, 0, maker + QStringLiteral("ast_500.qor"), {}, t.text(6598), 60);
        case 1:
            return step(1, Own, 0, maker + QStringLiteral("ast_1000.qor"), {}, t.text(6599), 60);
        case 2:
            return step(1, Own, 0, maker + QStringLiteral("ast_2000.qor"), {}, t.text(6600), 60);
        case 3:
            return step(1, Bowell, 0, QStringLiteral("FullRemoteBowell"), {}, t.text(6661), 3600);
        case 4:
        case 5:
            if (choice.asteroidName.isEmpty())
                return refuse(7183);
            if (choice.bowellOption == 4 && !localFile)
                return localFileRefused();
            if (choice.bowellOption == 4)
                cancel(false);
            // The limit of 60 has no effect here: a local file needs no transfer, and step() gives
            // FTP its own 3600 seconds.
            return step(1, Bowell, 0,
                        QLatin1String(choice.bowellOption == 4 ? "OneLocalBowell" : "OneRemoteBowell"),
                        choice.asteroidName, t.text(7184), 60);
        // Option 6: each name in the list is a step of its own, so 40 names mean 40 imports from
        // the local astorb file and 40 packs.
        default: {
            if (choice.listPath.isEmpty())
                return refuse(8392);
            // Only a name that leads nowhere is a list not found; anything else there that
            // cannot be read is said with why.
            core::FileReadStatus found = core::FileReadStatus::Read;
            int error = 0;
            QFile list;
            const bool opened = core::OpenRegularFile(list, choice.listPath, &found, &error);
            if (found == core::FileReadStatus::Missing)
                return refuse(8393);
            // The order of the checks decides which message appears: a missing list first, then an
            // unusable astorb file, then a list that exists but cannot be opened.
            if (!localFile)
                return localFileRefused();
            if (!opened) {
                legend(t.text(8394));
                messages.MsgResText(8394,
                                    QDir::toNativeSeparators(choice.listPath) + core::kCrLf
                                        + core::FileReadStatusText(t, found, error),
                                    0);
                return false;
            }
            while (!list.atEnd()) {
                const QByteArray raw = list.readLine(4096);
                // A blank line still holds its line end, so an empty result means the end of the
                // file or a read error, and error() tells which.
                if (raw.isEmpty() && list.error() != QFileDevice::NoError)
                    return refuse(8395);
                // Takes off both kinds of line end: "Ceres" followed by CR and LF becomes "Ceres".
                // Blanks stay part of the name.
                const QString line = QString::fromLatin1(raw).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                    continue;
                // Only the first name can clear the asteroids; by the second, pendingClear[1] is
                // false and the records add up. A failing name ends the run, with the earlier
                // names already packed.
                if (!step(1, Bowell, 0, QStringLiteral("OneLocalBowell"), line, t.text(8396) + line, 60))
                    return false;
            }
            // A list without names succeeds without a step, and a clear that is due then waits for
            // the next asteroid source in run().
            return true;
        }
        }
    }

    int run()
    {
        const core::UiTexts &t = messages.texts();
        params.set(IntKey::Oe_autoimport_overwrite, std::int16_t(choice.clearBefore ? 1 : 0));
        // ACrepository::Import goes by this setting rather than by the choice, so it must be
        // stored before the first step.
        params.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(choice.overwrite ? 1 : 0));
        params.set(IntKey::Oe_nea_epoch, std::int16_t(choice.neaEpoch));
        const auto &b = choice.boxes;
        bool others = false;
        for (std::size_t i = 0; i < b.size(); ++i)
            others = others || (i != AsteroidBowell && b[i]);
        const int o = choice.bowellOption;
        // Options 4 and 6 work from local files, so the test is needed with them only if another
        // box is ticked as well. It is made only when the astorb box is ticked and the hook is
        // set.
        if (b[AsteroidBowell] && (o <= 3 || o == 5 || others) && env.connected) {
            legend(t.text(6638));
            if (!env.connected()) {
                legend(t.text(6640));
                messages.MsgRes(6637, 0);
                return 1;
            }
            legend(t.text(6639));
        }
        if (choice.clearBefore) {
            // Only a kind with a ticked source is marked: with nothing but CometMpc ticked, the
            // asteroids stay.
            pendingClear[1] = b[AsteroidBowell] || b[AllMpc] || b[NeaMpc] || b[PhaMpc] || b[DailyMpc] ||
                              b[DistantMpc] || b[UnusualMpc] || b[NeaEpochMpc] || b[JplNumbered] || b[JplUnnumbered];
            pendingClear[0] = b[CometMpc] || b[CometJpl];
            // No box is ticked, so nothing is cleared; the pack just drops records already out of
            // use.
            if (!pendingClear[0] && !pendingClear[1])
                repository.Pack();
        }
        // A lambda called on the spot, so that every early return inside still reaches the
        // cancel(false) below.
        const bool ok = [&] {
            if (b[AsteroidBowell]) {
                cancel(o != 4 && o != 6);
                if (!bowellGroup())
                    return false;
            }
            cancel(true);
            const QString mpc = env.mpcBase + QStringLiteral("/iau/MPCORB/");
            const QString jpl = env.jplBase + QStringLiteral("/dat/");
            // One row for each box except AsteroidBowell. The layout matters only to the Jpl
            // format; the Mpc importer does not receive it.
            struct Source {
                AutoImportBox box;
                std::int16_t kind;
                Format format;
                std::int16_t layout;
                QString url;
                int legendText, limit;
            };
            // The order of the rows is the order of the imports: asteroid lists first, comets
            // last.
            const Source sources[] = {
                {AllMpc, 1, Mpc, 0, mpc + QStringLiteral("MPCORB.DAT"), 6601, 3600},
                {NeaMpc, 1, Mpc, 0, mpc + QStringLiteral("NEA.txt"), 6602, 60},
                {PhaMpc, 1, Mpc, 0, mpc + QStringLiteral("PHA.txt"), 6603, 60},
                {DailyMpc, 1, Mpc, 0, mpc + QStringLiteral("DAILY.DAT"), 6604, 60},
                {DistantMpc, 1, Mpc, 0, mpc + QStringLiteral("Distant.txt"), 8707, 60},
                {UnusualMpc, 1, Mpc, 0, mpc + QStringLiteral("Unusual.txt"), 8708, 60},
                {NeaEpochMpc, 1, Mpc, 0, mpc + QStringLiteral("NEA") + NeaEpochCode(choice.neaEpoch) + QStringLiteral(".txt"),
                 8711, 60},
                {JplNumbered, 1, Jpl, 0, jpl + QStringLiteral("ELEMENTS.NUMBR"), 8891, 3600},
                {JplUnnumbered, 1, Jpl, 1, jpl + QStringLiteral("ELEMENTS.UNNUM"), 8896, 3600},
                {CometMpc, 0, Mpc, 0, mpc + QStringLiteral("CometEls.txt"), 6605, 60},
                {CometJpl, 0, Jpl, -1, jpl + QStringLiteral("ELEMENTS.COMET"), 8895, 60},
            };
            for (const Source &s : sources)
                if (b[s.box] && !step(s.kind, s.format, s.layout, s.url, {}, t.text(s.legendText), s.limit))
                    return false;
            return true;
        }();
        cancel(false);
        return ok ? 0 : 1;
    }

private:
    void legend(const QString &text)
    {
        if (env.legend)
            env.legend(text);
    }
    void cancel(bool enabled)
    {
        if (env.cancelEnabled)
            env.cancelEnabled(enabled);
    }
    // Clears the kind, when asked, at its first complete download.
    void clearKind(std::int16_t kind)
    {
        // The kind is the index: 0 comets, 1 asteroids. No other value may reach this point.
        if (!pendingClear[kind])
            return;
        // Without this reset a second list of the same kind would wipe out the first, for instance
        // NEA.txt after MPCORB.DAT.
        pendingClear[kind] = false;
        // This only marks the records; they leave the table in the Pack below, which saves just
        // the records in use.
        for (auto &r : repository.table().records())
            if (r.IsAsteroid == kind)
                r.InUse = 0;
        repository.Pack();
    }

    const AutoImportChoice &choice;
    ACrepository &repository;
    ElementImport &import;
    core::ParamStore &params;
    core::Messages &messages;
    const AutoImportEnvironment &env;
    std::int16_t &autoImportDone;
    bool pendingClear[2] = {false, false};
};

} // namespace

int RunAutoImport(const AutoImportChoice &choice, ACrepository &repository, ElementImport &import,
                  core::ParamStore &params, core::Messages &messages, const AutoImportEnvironment &env,
                  std::int16_t &autoImportDone)
{
    return Run(choice, repository, import, params, messages, env, autoImportDone).run();
}

} // namespace qor::elements
