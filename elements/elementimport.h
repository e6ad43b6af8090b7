#pragma once
// The import wrappers: one per element format. Each runs its parser into vur.act in the work
// folder, reports the parser's failure or its ignored lines (title UI text 550), appends
// vur.act to the table and deletes it.
#include "elements/acrepository.h"
#include "vur/acparsers.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace qor::elements {

struct ImportEnvironment {
    QString workFolder;
    std::function<double()> chartJulianDay;   // Julian day (UT) of the chart instant
    // Runs a parser and its reader off the calling thread while the window's events go on
    // (unset: in line).
    std::function<void(const std::function<void()> &)> runWhileEventsRun;
};

class ElementImport {
public:
    ElementImport(ACrepository &repository, core::ParamStore &params, core::Messages &messages, ImportEnvironment env);

    // 1 when the parser produced records and they were imported; 0 otherwise (parser failure,
    // import cancelled at the large-table question, or the parser output unreadable).
    std::int16_t ImportMpcElements(std::int16_t kind, const QString &file);
    std::int16_t ImportJplElements(std::int16_t kind, const QString &file, std::int16_t numbered);
    std::int16_t ImportIauElements(std::int16_t kind, const QString &file);
    std::int16_t ImportTheSkyElements(std::int16_t kind, const QString &file);
    std::int16_t ImportBowellElements(std::int16_t mode, const QString &nameOrList, const QString &file);
    std::int16_t ImportQorElements(std::int16_t kind, const QString &file);

    QString temporaryPath() const;
    // Removes a file of the import's own (vur.act, downloaded or pasted data) where the
    // readers run: a downloaded MPCORB is a quarter of a gigabyte of cached pages, whose
    // release holds the calling thread a tenth of a second. True when the file is gone.
    bool RemoveScratchFile(const QString &path);
    // How the messages of the next imports name their source when it is not the file read
    // (a web address, an FTP source, the clipboard); empty: the file's path.
    void setSourceName(const QString &name) { m_sourceName = name; }

private:
    std::int16_t finish(std::int16_t result, std::int32_t line, std::int32_t ignored,
                        const vur::ACIgnoredLines &skipped, const QString &file, const QString &suffix,
                        int formatText, std::int16_t kind, ImportRecords &staged);
    // Runs the parser, then reads its output for the table, both where the readers run.
    std::int16_t parseThenRead(const std::function<std::int16_t()> &parse, ImportRecords &staged);
    QString m_sourceName;

    ACrepository &m_repository;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    ImportEnvironment m_env;
    void runReader(const std::function<void()> &reader);
};

} // namespace qor::elements
