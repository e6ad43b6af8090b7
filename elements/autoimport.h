#pragma once
// The automatic element downloads: published element lists fetched and imported into the
// element table in one run (the first 500/1000/2000 asteroids, astorb.dat whole or one
// asteroid or a list of names, the minor-planet centre's lists, the JPL files, the comets).
// A kind is cleared (when asked) only once its first download is complete and valid, so a
// failed run never empties the table.
#include "elements/elementtransfer.h"

#include <QString>

#include <array>
#include <functional>

namespace qor::core {
class Messages;
class ParamStore;
} // namespace qor::core

namespace qor::elements {

class ACrepository;
class ElementImport;

// The twelve boxes, in the order of their setting: comets MPC, astorb group, all MPC, NEA,
// PHA, daily update, distant, unusual, NEA at an epoch, JPL numbered, JPL unnumbered, comets JPL.
enum AutoImportBox { CometMpc, AsteroidBowell, AllMpc, NeaMpc, PhaMpc, DailyMpc, DistantMpc, UnusualMpc,
                     NeaEpochMpc, JplNumbered, JplUnnumbered, CometJpl };

struct AutoImportChoice {
    std::array<bool, 12> boxes{};
    int bowellOption = 0;         // 0..6
    QString asteroidName, listPath;
    int neaEpoch = 15;            // combo index, i - 15 days
    bool clearBefore = true, overwrite = false;

    static AutoImportChoice read(const core::ParamStore &params);
    void write(core::ParamStore &params) const;
};

// "m00", "m05", "p03": the epoch code of the NEA file for the combo index.
QString NeaEpochCode(int index);

struct AutoImportEnvironment {
    QString workFolder;
    TransferRunner transfer; // unset: synchronous
    std::function<void(const QString &)> legend;
    std::function<void(bool)> cancelEnabled; // the cancel button during remote steps
    std::function<bool()> connected;         // the connection test; unset: not made
    QString mpcBase, jplBase, makerBase;     // "https://host" of the three web sources
    QString astorbServer, astorbFile;        // the anonymous FTP source of astorb.dat
    // On closing after an import: the element-database window's legend, and the positions of
    // one kind (1 asteroids, 0 comets) computed again once their records are all shown.
    std::function<void(const QString &)> databaseLegend;
    std::function<void(std::int16_t kind)> updatePositions;
};

// The Import button: returns 0 when every chosen step ran, 1 when the run ended early.
// autoImportDone becomes -1 once a step imported, 0 again on a cancel or an error page.
int RunAutoImport(const AutoImportChoice &choice, ACrepository &repository, ElementImport &import,
                  core::ParamStore &params, core::Messages &messages, const AutoImportEnvironment &env,
                  std::int16_t &autoImportDone);

} // namespace qor::elements
