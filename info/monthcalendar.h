#pragma once
// The month model of the calendar control stCalendar: 7 x 7 cells (weekday names, then
// the days of one month, Monday first, in the computation library's calendar: Julian before
// 15 October 1582), single or multiple selection, four corner marks
// per day. Geometry in twips (15 twips a pixel). The widget (windows/calendarwidget.h)
// only draws it and forwards mouse presses.
#include <QString>

#include <array>
#include <cstdint>

namespace qor::info {

class MonthCalendar {
public:
    enum CellState : std::int16_t { Header = 0, Empty = 1, Day = 2, Selected = 3 };
    static constexpr int kCells = 49;

    // Today's date as the defaults of cYear, cMonth, cDay.
    MonthCalendar(int year, int month, int day);

    // Properties.
    int cYear() const { return m_year; }
    int cMonth() const { return m_month; }
    int cDay() const { return m_day; }
    void setCYear(int year);   // clamped to 1500..3000; the day is kept
    void setCMonth(int month); // clamped to 1..12; a day above 28 becomes 1 first
    void setCDay(int day);     // ignored above DayCount and for a day the calendar skipped
    int DayCount() const { return m_dayCount; }
    int SelectionType() const { return m_selectionType; }
    void setSelectionType(int type);
    int ViewHeaderChar() const { return m_headerChar; }
    void setViewHeaderChar(int n);
    int ViewHeaderLang() const { return m_headerLang; }
    void setViewHeaderLang(int lang);

    // Methods.
    void DayMarking(int day, int markType, bool on);
    void DaySelect(int day, bool on);
    bool IsDaySel(int day) const;

    // Cells.
    const QString &cellText(int i) const { return m_text[std::size_t(i)]; }
    CellState cellState(int i) const { return m_state[std::size_t(i)]; }
    std::int16_t cellMarks(int i) const { return m_marks[std::size_t(i)]; }
    // The cell of a day of the month; -1 for a day the calendar skipped (5 to 14 October 1582).
    int cellOfDay(int day) const;
    int dayOfCell(int cell) const;
    int firstWeekday() const { return m_firstWeekday; }
    int selectedCell() const { return m_selectedCell; }

    // Geometry of a drawing surface of scaleWidth x scaleHeight twips.
    void resize(double scaleWidth, double scaleHeight);
    float cellWidth() const { return m_cellWidth; }
    float cellHeight() const { return m_cellHeight; }
    // The cell under a press at (x, y) twips, -1 when none.
    int cellAt(double x, double y) const;

    // A mouse press at (x, y) twips: false when nothing happened. `cancel` is asked
    // before anything changes (DayClicked); `selChanged` tells whether SelChanged is raised.
    struct Click {
        bool dayClicked = false; // DayClicked was raised
        int day = 0;
        bool selChanged = false;
    };
    Click press(double x, double y, bool (*cancel)(void *, int) = nullptr, void *context = nullptr);

private:
    void rebuild();
    void writeHeaders();
    void resetSingle();

    int m_year, m_month, m_day;
    int m_dayCount = 31;
    int m_selectionType = 0;
    int m_headerChar = 2;
    int m_headerLang = 2;
    int m_firstWeekday = 1;
    int m_firstDayOffset = 6;
    int m_selectedCell = -1;
    float m_cellWidth = 0, m_cellHeight = 0;
    std::array<QString, kCells> m_text;
    std::array<CellState, kCells> m_state{};
    std::array<std::int16_t, kCells> m_marks{};
};

} // namespace qor::info
