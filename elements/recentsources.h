#pragma once
// The recent import sources: for each kind and source (file, web address, FTP), the last ten
// values with their element format, kept in vur.ref in the work folder (60 CR LF lines "KEY
// format value", the six keys AFIL AURL AFTP CFIL CURL CFTP ten lines each, most recent first).
// File errors are silent: an unreadable vur.ref reads as empty lists.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace qor::elements {

struct RecentSource {
    QString value; // a path, an address, or "server | file"
    std::int16_t format = 0;
    bool operator==(const RecentSource &) const = default;
};

// List types 1..6 in the order of the keys.
inline constexpr const char *RecentKeys[6] = {"AFIL", "AURL", "AFTP", "CFIL", "CURL", "CFTP"};
inline constexpr int RecentCapacity = 10;

// The six lists as stored (each up to ten entries, empty values included).
std::array<std::vector<RecentSource>, 6> ReadRecentSources(const QString &refPath);

// Puts value at the head of its key's list (an equal entry among the first nine moves up,
// else the tenth is lost) and rewrites the file. An unknown key writes nothing.
void AddRecentSource(const QString &refPath, const QString &key, const QString &value, std::int16_t format);

// The non-empty entries of list type 1..6 as the recent dialog shows them. An empty web list
// (types 2 and 5) is seeded with the minor-planet centre's list for the kind (bright asteroids
// in TheSky's format, comets in MPC's), recorded in the file. mpcHost: "https://host".
std::vector<RecentSource> RecentSourcesOfType(const QString &refPath, int type, const QString &mpcHost);

} // namespace qor::elements
