#pragma once
// The checks of the observation list's two forms as pure functions: the item editor's
// fifteen boxes turned into an item (the first failing check's message), the boxes an item
// fills, and the list window's date and sequence boxes turned into settings.
#include "obslist/observationlist.h"

#include <QLocale>
#include <array>
#include <optional>

namespace qor::obslist {

// Boxes 0 name, 1-3 RA h m s, 4-6 DE d m s, 7 magnitude, 8-10 start h m s, 11-13 duration,
// 14 comment.
using EditorBoxes = std::array<QString, 15>;

struct EditorResult {
    int message = 0; // 0 accepted, else the UI text of the first failing check (7029-7038)
    ObservationListItem item;
};
EditorResult CheckEditorBoxes(const EditorBoxes &boxes, bool localTime, double timeZone,
                              const QLocale &locale = QLocale());
EditorBoxes EditorBoxesOf(const ObservationListItem &item, bool localTime, double timeZone,
                          const QLocale &locale = QLocale());

// A 16-bit integer box (digits after at most one sign); nothing when empty, not an integer,
// beyond 16 bits or outside lo..hi.
std::optional<int> BoxInteger(const QString &text, int lo, int hi);

// The list window's boxes.
struct SchedulerBoxes {
    QString day, month, year;
    QString tfoH, tfoM, tfoS;
    QString deoM, deoS;
    QString ib2oM, ib2oS;
};
struct SchedulerStore {
    bool dateOk = true, timeOk = true, durationOk = true, intervalOk = true;
    bool ok() const { return dateOk && timeOk && durationOk && intervalOk; }
    // Messages in their order (7011, 7012, 7013, 7014).
    std::vector<int> messages;
};
// Validates each group and writes the valid ones into `s`; the others keep their values.
SchedulerStore StoreSchedulerBoxes(const SchedulerBoxes &b, int firstYear, int lastYear, ObservationSettings &s);

} // namespace qor::obslist
