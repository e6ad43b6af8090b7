#include "info/monthcalendar.h"

#include "vur/vur.h"

#include <algorithm>
#include <cmath>

namespace qor::info {

namespace {

const char *const kNames[3][7] = {{"Maa", "Din", "Woe", "Don", "Vri", "Zat", "Zon"},
                                  {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"},
                                  {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}};

// The calendar of the computation library, which gives the chosen day its Julian day: Julian
// before 15 October 1582, Gregorian from then on. October 1582 goes from Thursday 4 to
// Friday 15: the ten days between are no cells.
constexpr int kReformYear = 1582, kReformMonth = 10, kLastJulianDay = 4, kSkippedDays = 10;

bool reformMonth(int year, int month) { return year == kReformYear && month == kReformMonth; }

// Monday = 1 to Sunday = 7, from the Julian day of the date at 0 h.
int weekdayOf(int year, int month, int day)
{
    vur::DateRecord d;
    d.Year = std::int16_t(year);
    d.Month = std::int16_t(month);
    d.Day = std::int16_t(day);
    const long long n = static_cast<long long>(std::floor(vur::Date2JulianDay(d) + 0.5));
    return int(((n % 7) + 7) % 7) + 1;
}

} // namespace

MonthCalendar::MonthCalendar(int year, int month, int day)
    : m_year(std::clamp(year, 1500, 3000)), m_month(std::clamp(month, 1, 12)), m_day(day)
{
    rebuild();
}

void MonthCalendar::writeHeaders()
{
    for (int i = 0; i < 7; ++i) {
        QString name;
        if (m_headerLang >= 0 && m_headerLang <= 2)
            name = QString::fromLatin1(kNames[m_headerLang][i]).left(m_headerChar);
        m_text[std::size_t(i)] = name.leftJustified(3, QLatin1Char(' '));
        m_state[std::size_t(i)] = Header;
    }
}

void MonthCalendar::rebuild()
{
    m_text.fill(QString());
    m_state.fill(Empty);
    m_marks.fill(0);
    m_firstWeekday = weekdayOf(m_year, m_month, 1);
    m_firstDayOffset = m_firstWeekday + 5;
    writeHeaders();
    m_dayCount = vur::DaysInMonth(std::int16_t(m_month), std::int16_t(m_year));
    // A day the month lacks (the skipped days of October 1582, reached by a change of month
    // or year) gives way to the next day of the calendar.
    if (!vur::IsCalendarDate(m_day, m_month, m_year) && m_day >= 1 && m_day <= m_dayCount)
        m_day = kLastJulianDay + kSkippedDays + 1;
    m_selectedCell = -1;
    for (int cell = 7; cell < kCells; ++cell) {
        const int day = dayOfCell(cell);
        if (day < 1 || day > m_dayCount) {
            m_text[std::size_t(cell)] = QStringLiteral("   ");
            m_state[std::size_t(cell)] = Empty;
            continue;
        }
        m_text[std::size_t(cell)] = QString::number(day).leftJustified(3, QLatin1Char(' '));
        if (day == m_day) {
            m_state[std::size_t(cell)] = Selected;
            m_selectedCell = cell;
        } else {
            m_state[std::size_t(cell)] = Day;
        }
    }
}

void MonthCalendar::setCYear(int year)
{
    m_year = std::clamp(year, 1500, 3000);
    rebuild();
}

void MonthCalendar::setCMonth(int month)
{
    if (m_day > 28)
        setCDay(1);
    m_month = std::clamp(month, 1, 12);
    rebuild();
}

int MonthCalendar::cellOfDay(int day) const
{
    if (reformMonth(m_year, m_month) && day > kLastJulianDay) {
        if (day <= kLastJulianDay + kSkippedDays)
            return -1;
        day -= kSkippedDays;
    }
    return day + m_firstDayOffset;
}

int MonthCalendar::dayOfCell(int cell) const
{
    int day = cell - m_firstDayOffset;
    if (reformMonth(m_year, m_month) && day > kLastJulianDay)
        day += kSkippedDays;
    return day;
}

void MonthCalendar::setCDay(int day)
{
    if (day > m_dayCount || !vur::IsCalendarDate(day, m_month, m_year))
        return;
    if (m_selectionType == 0) {
        if (m_selectedCell >= 0)
            m_state[std::size_t(m_selectedCell)] = Day;
        const int cell = cellOfDay(day);
        if (cell >= 7 && cell < kCells) {
            m_state[std::size_t(cell)] = Selected;
            m_selectedCell = cell;
        }
    } else {
        DaySelect(day, !IsDaySel(day));
    }
    m_day = day;
}

void MonthCalendar::setSelectionType(int type)
{
    m_selectionType = type;
    if (type == 0)
        resetSingle();
}

void MonthCalendar::resetSingle()
{
    m_selectedCell = -1;
    for (int cell = 7; cell < kCells; ++cell) {
        if (m_state[std::size_t(cell)] == Empty)
            continue;
        const bool mine = dayOfCell(cell) == m_day;
        m_state[std::size_t(cell)] = mine ? Selected : Day;
        if (mine)
            m_selectedCell = cell;
    }
}

void MonthCalendar::setViewHeaderChar(int n)
{
    m_headerChar = std::clamp(n, 1, 3);
    writeHeaders();
}

void MonthCalendar::setViewHeaderLang(int lang)
{
    m_headerLang = lang;
    writeHeaders();
}

void MonthCalendar::DayMarking(int day, int markType, bool on)
{
    const int cell = cellOfDay(day);
    if (cell < 7 || cell >= kCells)
        return;
    const std::int16_t bit = std::int16_t(1 << std::clamp(markType, 0, 3));
    std::int16_t &m = m_marks[std::size_t(cell)];
    m = on ? std::int16_t(m | bit) : std::int16_t(m & ~bit);
}

void MonthCalendar::DaySelect(int day, bool on)
{
    const int cell = cellOfDay(day);
    if (cell >= 7 && cell < kCells)
        m_state[std::size_t(cell)] = on ? Selected : Day;
}

bool MonthCalendar::IsDaySel(int day) const
{
    const int cell = cellOfDay(day);
    return cell >= 7 && cell < kCells && m_state[std::size_t(cell)] == Selected;
}

void MonthCalendar::resize(double scaleWidth, double scaleHeight)
{
    m_cellWidth = float((scaleWidth - 15.0) / 7.0);
    m_cellHeight = float((scaleHeight - 15.0) / 7.0);
}

int MonthCalendar::cellAt(double x, double y) const
{
    const double w = std::round(double(m_cellWidth)), h = std::round(double(m_cellHeight));
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return -1;
    const int column = int(std::round(x) / w);
    const int row = int(std::round(y) / h);
    const int cell = column + 7 * row;
    return cell > 48 ? -1 : cell;
}

MonthCalendar::Click MonthCalendar::press(double x, double y, bool (*cancel)(void *, int), void *context)
{
    Click r;
    const int cell = cellAt(x, y);
    if (cell < 0 || m_state[std::size_t(cell)] == Empty)
        return r;
    const bool isDay = m_state[std::size_t(cell)] == Day || m_state[std::size_t(cell)] == Selected;
    const int day = isDay ? m_text[std::size_t(cell)].trimmed().toInt() : 0;
    if (isDay) {
        r.dayClicked = true;
        r.day = day;
        if (cancel && cancel(context, day))
            return r;
    }
    if (m_selectionType == 0) {
        if (!isDay || cell == m_selectedCell)
            return r;
        if (m_selectedCell >= 0)
            m_state[std::size_t(m_selectedCell)] = Day;
        m_state[std::size_t(cell)] = Selected;
        m_selectedCell = cell;
        m_day = day;
        r.selChanged = true;
    } else if (m_selectionType == 1) {
        if (!isDay) {
            const int column = cell % 7;
            for (int c = 7; c < kCells; ++c)
                if (m_state[std::size_t(c)] != Empty)
                    m_state[std::size_t(c)] = (c % 7 == column) ? Selected : Day;
        } else {
            m_state[std::size_t(cell)] = m_state[std::size_t(cell)] == Selected ? Day : Selected;
            m_day = day;
        }
        r.selChanged = true;
    } else {
        r.selChanged = true;
    }
    return r;
}

} // namespace qor::info
