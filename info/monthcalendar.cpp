#include "info/monthcalendar.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace qor::info {

namespace {

const char *const kNames[3][7] = {{"Maa", "Din", "Woe", "Don", "Vri", "Zat", "Zon"},
                                  {"Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"},
                                  {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}};

// Gregorian for every year (proleptic before 1582).
int daysInMonth(int year, int month)
{
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return d[month - 1];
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
    // Weekday of the 1st, Monday = 1 (QDate is proleptic Gregorian).
    m_firstWeekday = QDate(m_year, m_month, 1).dayOfWeek();
    m_firstDayOffset = m_firstWeekday + 5;
    writeHeaders();
    m_dayCount = daysInMonth(m_year, m_month);
    m_selectedCell = -1;
    for (int cell = 7; cell < kCells; ++cell) {
        const int day = cell - m_firstDayOffset;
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

void MonthCalendar::setCDay(int day)
{
    if (day > m_dayCount)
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
        const bool mine = cell - m_firstDayOffset == m_day;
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
