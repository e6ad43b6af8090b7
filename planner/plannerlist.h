#pragma once
// The observation planner's list: 2,000 PlannerEntry records with their count, the edits of
// one entry, and the texts of the records' byte fields (Windows-1252, or UTF-8 for a text
// the code page cannot hold).
#include "core/settings/paramstore.h"
#include "vur/planner.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::planner {

inline constexpr int kPlannerCapacity = 2000;

struct PlannerList {
    std::array<vur::PlannerEntry, kPlannerCapacity> entries{};
    std::int32_t count = 0;

    vur::PlannerEntry &at(int i) { return entries[std::size_t(i)]; }
    const vur::PlannerEntry &at(int i) const { return entries[std::size_t(i)]; }
};

// Texts of the byte fields.
QString EntryName(const vur::PlannerEntry &e);
QString EntryName2(const vur::PlannerEntry &e);
QString EntrySpectralType(const vur::PlannerEntry &e);
void SetEntryText(char *field, std::size_t width, const QString &text);

// The deep-sky kinds the RNGC/IC search selects: 8, 10, 11, 12, 14 and 16.
bool IsDeepSkyType(int kind);

// The values of one appended entry.
struct NewPlannerEntry {
    float ra = 0, de = 0; // J2000, radians
    std::int16_t kind = 0;
    float magnitude = 1000, magnitude2 = 1000, size = -1000, distance = -1, separation = -1;
    QString name, name2, spectralType;
};

// Appends with Catalogue 11 and the horizontal position at `sky`; false when the list is full
// (the caller shows message 7223).
bool AppendPlannerEntry(PlannerList &list, const NewPlannerEntry &e, const vur::PlannerSky &sky,
                        std::int16_t southOrigin);
// Removes entries first..last (1-based, inclusive, already clamped by the caller).
void DeletePlannerEntries(PlannerList &list, int first, int last);

// Recomputes azimuth and altitude of every entry for `sky` (the Refresh command), each
// place read in the frame it was found in (South_origin_az and Solsys_equinox_date).
void RefreshPlannerPositions(PlannerList &list, const vur::PlannerSky &sky, const core::ParamStore &params);

} // namespace qor::planner
