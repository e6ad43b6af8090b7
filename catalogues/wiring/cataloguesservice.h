#pragma once
// The additional catalogues in the running program: the user-catalogue window
// (fmUserCatalogue), the dynamic catalogues (fmDynamicCatalogues, made hidden at start-up:
// its load fills the table the chart reads and starts the one-minute schedule), the remote
// catalogue (fmRemoteCatalog), and what the object information and the chart's tips ask of
// the user catalogues.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "catalogues/windows/usercataloguedialog.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qor::chart {
class ChartEngine;
struct UserCatalogueObject;
} // namespace qor::chart

namespace qor::catalogues {

class DynamicCataloguesDialog;
class RemoteCatalogWindow;
class UserCatalogueDialog;

class CataloguesService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // Objects appended to the observation list at once; the number appended.
        std::function<int(const std::vector<ObservationListObject> &objects)> addToObservationList;
        // What the observation list holds and the most it holds after an addition.
        std::function<ObservationListFill()> observationListFill;
        // The date dialog in date-only mode, opened on a UT Julian day: the day chosen, none
        // when cancelled.
        std::function<std::optional<double>(double julianDay)> pickDate;
        // The objects of the chart's last computation that the chart shows, in list order, the
        // user catalogues' ones when the argument says they are shown: the field's objects.
        std::function<std::vector<vur::ChartObject>(bool userCatalogues)> shownObjects;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> userCatalogues;         // File menu
        core::HookSlot<void(int mode)> remoteCatalogue; // File menu (0) and the field at once (-1)
        core::HookSlot<void()> dynamicCatalogueList;   // File menu
        core::HookSlot<void()> loadDynamicCatalogues;  // start-up step
        // The object information's view of the user catalogues.
        core::HookSlot<bool(QStringList &paths)> userCatalogueList;
        core::HookSlot<std::int16_t(const QString &path, QString &description)> userCatalogueInfo;
        core::HookSlot<std::int16_t(const QString &path, std::int32_t index, QString &info, QString &name)>
            compiledObject;
        core::HookSlot<std::int16_t(const QString &path, float ra, float dec, std::int16_t kind, QString &text)>
            textObject;
        // The chart's tip on a user-catalogue object.
        core::HookSlot<std::optional<chart::UserCatalogueObject>(int place, std::int32_t index)> userCatalogueObject;
    };

    CataloguesService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links);
    ~CataloguesService();

    void wire(const Entries &entries);

    void ShowUserCatalogues();
    void ShowRemoteCatalogue(int mode);
    DynamicCataloguesDialog *dynamicCatalogues() const;

private:
    void loadDynamicCatalogues();

    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    // The start-up step, read when the list is asked for (another part's own when it set
    // one first).
    core::HookSlot<void()> m_loadStep;
    // Children of the main window: they end with it.
    QPointer<DynamicCataloguesDialog> m_dynamic;
    QPointer<RemoteCatalogWindow> m_remote;
    QPointer<UserCatalogueDialog> m_user;
};

} // namespace qor::catalogues
