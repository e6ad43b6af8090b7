#pragma once
// The paper sizes of the page set-up, numbered by their Windows paper codes (the printer's
// paper-size numbers): entry n of the list has code n + 1, and that code is what the
// setting Paper_size holds (9, A4, by default).
#include <QPageSize>
#include <QString>
#include <array>
#include <optional>

namespace qor::output {

inline constexpr int PaperSizeCount = 41;
// The 41 entries, fixed English texts, code 1 first.
const std::array<QString, PaperSizeCount> &PaperSizeList();
// The page size of a Windows paper code (1..41); none for any other code.
std::optional<QPageSize> PageSizeOfPaperCode(int code);

} // namespace qor::output
