#pragma once
// The batch update of the program's own element files: ast_crit, ast_nea, ast_dist, com_obs
// (from the minor-planet centre's lists) and ast_500, ast_1000, ast_2000 (the first numbered
// asteroids of astorb.dat), each built by an import into a work table and an export. The work
// table and its vur.ac are the update's own, in a folder of their own: the user's element
// database is never touched.
#include "elements/elementtransfer.h"

#include <QString>

#include <array>
#include <functional>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::elements {

struct BatchUpdateSources {
    QString outputDir, astorb, bright, critical, nearEarth, distant, comets;
    // 500, 1000, 2000 first asteroids, bright, critical, near-Earth, distant, comets.
    std::array<bool, 8> select{true, true, true, true, true, true, true, true};

    static BatchUpdateSources read(const core::ParamStore &params);
    void write(core::ParamStore &params) const;
};

struct BatchUpdateEnvironment {
    QString workFolder;               // vur.acu (downloads) and the update's own folder
    TransferRunner transfer;          // unset: synchronous
    std::function<void(const QString &)> legend;
    QString astorbServer, astorbFile; // the anonymous FTP source of astorb.dat
    // Runs each list's reading off the calling thread while the window's events go on (unset:
    // in line), as the import dialog's readings do.
    std::function<void(const std::function<void()> &)> runWhileEventsRun;
};

// Runs the seven steps in order (a step runs when its box is ticked and its source given); a
// failed download ends the run. Returns 0 when every step ran, 1 when the run ended early or
// had no output folder (UI texts 5018/5019).
int RunBatchUpdate(const BatchUpdateSources &sources, core::ParamStore &params, core::Messages &messages,
                   const BatchUpdateEnvironment &env);

} // namespace qor::elements
