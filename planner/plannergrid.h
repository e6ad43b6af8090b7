#pragma once
// What the planner grid shows: the column layout of each object source, the text and
// alignment of every cell (a pure function of an entry and the display settings), the comb
// sort of the list, and the planner's files: the object list (*.qor) lines and the aligned
// text listing that the text export and the printout share.
#include "planner/plannerlist.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qor::core {
class UiTexts;
}

namespace qor::planner {

enum class CellContent { Name, Name2, KindCaption, SpectralType, Magnitude, Magnitude2, Size, Distance, Separation,
                         Azimuth, Altitude };

struct PlannerColumn {
    int header = 0;     // UI text
    CellContent content;
    double widthFactor = 0;
    int sortKey = 0;
    int textWidth = 0;  // characters in the text listing
    bool written = true; // written to the text listing
};

// The columns of a source (0 solar system ... 5 user catalogues; other values as 5).
const std::vector<PlannerColumn> &PlannerColumns(int source);
// Last column of the selection: 4 solar system, 6 WDS, 5 the others.
int PlannerLastColumn(int source);

enum class CellAlign { Left, Centre, Right };
struct PlannerCell {
    QString text;
    CellAlign align = CellAlign::Left;
};

struct PlannerDisplay {
    int source = 1;
    bool azimuthDms = false, altitudeDms = false;
    // Caption of an ObjectKind code.
    std::function<QString(int kind)> kindCaption;
    QLocale locale;
};

PlannerCell PlannerCellOf(const vur::PlannerEntry &e, CellContent content, const PlannerDisplay &d);
// The texts of the numbers, as the grid writes them.
QString MagnitudeText(float m, const QLocale &locale);
QString AngleText(float radians, bool dms, bool azimuth, const QLocale &locale);

// Comb sort in place by key 0..10 and direction (0 ascending); texts by the French collation,
// ignoring case; one collation key per entry and key.
void SortPlannerList(PlannerList &list, int key, int direction, const PlannerDisplay &d);

// One line of the object list for an entry ("" when its kind is not written).
QString PlannerFileLine(const vur::PlannerEntry &e);
// The magnitude and size numbers of that file: rounded to a tenth, "." as separator, no
// trailing zeros, no leading zero, a blank before a value of 0 or more (" 8.4", " .5", "-1.5").
QString PlannerFileNumber(float v);
// All lines of the object list (deep-sky entries only).
QStringList PlannerFileLines(const PlannerList &list);
// The text listing: header, dash line, one line per entry (used columns, padded, joined by
// two blanks).
QStringList PlannerTextLines(const PlannerList &list, const PlannerDisplay &d, const core::UiTexts &texts);

} // namespace qor::planner
