/*
 * Produces the .qor element files in the output folder, each from a list that is downloaded or
 * already on disk. RunBatchUpdate works in a table and folder of its own, which it removes at the
 * end. It takes the rows of Steps in order: get the source, empty the table, import, pack, export
 * one file. The three astorb rows share one download through sourcePath, so their order matters.
 * The first failed download ends the run with 1.
 */
#include "elements/batchupdate.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "elements/acrepository.h"
#include "elements/elementexport.h"
#include "elements/elementimport.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace qor::elements {

using core::StrKey;

BatchUpdateSources BatchUpdateSources::read(const core::ParamStore &p)
{
    BatchUpdateSources s;
    s.outputDir = p.get(StrKey::Oe_out_dir);
    s.astorb = p.get(StrKey::Oe_path_astorb);
    s.bright = p.get(StrKey::Oe_path_astbrgt);
    s.critical = p.get(StrKey::Oe_path_astcrit);
    s.nearEarth = p.get(StrKey::Oe_path_astnea);
    s.distant = p.get(StrKey::Oe_path_astdist);
    s.comets = p.get(StrKey::Oe_path_comobs);
    const QStringList values = p.get(StrKey::Oe_upd_sel).split(QLatin1Char(','));
    // Unlike the boxes of the automatic import, a setting that does not have exactly 8 parts
    // selects everything.
    for (std::size_t i = 0; i < s.select.size(); ++i)
        s.select[i] = values.size() != 8 || values[qsizetype(i)].trimmed().toInt() == 1;
    return s;
}

void BatchUpdateSources::write(core::ParamStore &p) const
{
    QStringList values;
    for (bool b : select)
        values << (b ? QStringLiteral("1") : QStringLiteral("0"));
    p.set(StrKey::Oe_upd_sel, values.join(QLatin1Char(',')));
    p.set(StrKey::Oe_out_dir, outputDir);
    p.set(StrKey::Oe_path_astorb, astorb);
    p.set(StrKey::Oe_path_astbrgt, bright);
    p.set(StrKey::Oe_path_astcrit, critical);
    p.set(StrKey::Oe_path_astnea, nearEarth);
    p.set(StrKey::Oe_path_astdist, distant);
    p.set(StrKey::Oe_path_comobs, comets);
}

namespace {
// One output file and how to make it. With fetch false, a step whose source is an address uses the
// download left by the step before; remove deletes that download after the export.
struct Step {
    int box;
    // A pointer to member lets the constant table name a source whose path is known only when
    // RunBatchUpdate gets its argument.
    QString BatchUpdateSources::*source;
    const char *output;
    std::int16_t kind;
    std::int16_t count; // 0: MPC list; N: the first N asteroids of astorb.dat
    bool fetch, remove;
};
// The astorb rows must stay together and in this order: the first fetches, the second reuses the
// file, the third removes it. They share box and source, so they run or are skipped together.
const Step Steps[] = {
    {4, &BatchUpdateSources::critical, "ast_crit.qor", 1, 0, true, true},
    {5, &BatchUpdateSources::nearEarth, "ast_nea.qor", 1, 0, true, true},
    {6, &BatchUpdateSources::distant, "ast_dist.qor", 1, 0, true, true},
    {7, &BatchUpdateSources::comets, "com_obs.qor", 0, 0, true, true},
    {0, &BatchUpdateSources::astorb, "ast_500.qor", 1, 500, true, false},
    {0, &BatchUpdateSources::astorb, "ast_1000.qor", 1, 1000, false, false},
    {0, &BatchUpdateSources::astorb, "ast_2000.qor", 1, 2000, false, true},
};
} // namespace

int RunBatchUpdate(const BatchUpdateSources &sources, core::ParamStore &params, core::Messages &messages,
                   const BatchUpdateEnvironment &env)
{
    const core::UiTexts &t = messages.texts();
    if (sources.outputDir.isEmpty()) {
        messages.sink().show(core::MessageIcon::Warning, t.text(5019), t.text(5018));
        return 1;
    }
    // The update's own table and vur.ac.
    const QString own = QDir(env.workFolder).filePath(QStringLiteral("orbel-update"));
    QDir().mkpath(own);
    core::OrbitalElementTable table;
    ACrepository repository(table, params, messages);
    // Pack writes vur.ac in the repository's work folder, so this must be set before the first
    // Pack, or the update would not keep to its own file.
    repository.setWorkFolder(own);
    repository.Init();
    ElementImport import(repository, params, messages, {own, {}, env.runWhileEventsRun});
    const QString download = QDir(env.workFolder).filePath(QStringLiteral("vur.acu"));
    // Declared outside the loop because the second and third astorb steps rely on the path set by
    // the first.
    QString sourcePath;
    int status = 0;
    auto legend = [&](const QString &text) {
        if (env.legend)
            env.legend(text);
    };
    for (const Step &step : Steps) {
        const QString source = sources.*step.source;
        if (!sources.select[std::size_t(step.box)] || source.isEmpty())
            continue;
        if (core::NamesAnAddress(source)) {
            if (step.fetch) {
                core::TransferRequest request(core::Durability::Scratch);
                request.target = download;
                if (source.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
                    request.url = source;
                    request.limitSeconds = 30;
                } else {
                    // astorb.dat comes from its anonymous FTP server, whatever the box names.
                    QUrl url(QStringLiteral("ftp://") + env.astorbServer);
                    url.setPath(QLatin1Char('/') + env.astorbFile);
                    request.url = url.toString();
                    request.limitSeconds = 3600;
                }
                if (params.get(core::IntKey::Proxy_ok) == 1)
                    request.proxy = params.get(StrKey::Proxy_address) + QLatin1Char(':') + params.get(StrKey::Proxy_port);
                legend(t.text(633));
                if (!DownloadElementFile(request, env.transfer, messages, 5021)) {
                    legend(t.text(628));
                    status = 1;
                    // Leaves only the loop, so the update's folder is still removed below. Files
                    // exported by earlier steps remain.
                    break;
                }
                sourcePath = download;
            }
        } else {
            sourcePath = source;
        }
        legend(t.text(5020) + source);
        // Imports add to the table, so it is emptied for each step; otherwise ast_dist.qor would
        // also hold the near-earth asteroids of the step before.
        for (auto &r : table.records())
            r.InUse = 0;
        repository.Pack();
        if (step.count == 0)
            import.ImportMpcElements(step.kind, sourcePath);
        else
            import.ImportBowellElements(step.count, QString(), sourcePath);
        // ExportElements is given the folder, not the table, so the imported records must be in
        // vur.ac before it is called.
        repository.Pack();
        ExportElements(messages, own, step.kind, 0, 0, QDir(sources.outputDir).filePath(QString::fromLatin1(step.output)));
        legend(t.text(5017));
        // The comparison protects a local source: a list on the user's disk is kept even where
        // remove is set.
        if (step.remove && sourcePath == download)
            import.RemoveScratchFile(download);
    }
    QDir(own).removeRecursively();
    return status;
}

} // namespace qor::elements
