#include "observatory/programs/timetable.h"

#include "libraries/vur/vur.h"
#include "observatory/programs/programdates.h"

#include <QStringBuilder>
#include <QStringTokenizer>

#include <charconv>
#include <cmath>
#include <optional>

namespace qor::observatory {

namespace {

// Numbers of the program line ("." decimals); what does not read counts as 0.
double number(QStringView text)
{
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        text = text.trimmed();
    const qsizetype n = text.size();
    if (n == 0 || n >= 64)
        return 0.0;
    // Plain decimals of at most 15 digits: the digits as an exact integer divided by an exact
    // power of ten, one correctly rounded operation.
    {
        static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const QChar *c = text.data();
        const bool negative = c[0] == u'-';
        qsizetype i = negative || c[0] == u'+' ? 1 : 0;
        std::int64_t mantissa = 0;
        int digits = 0, decimals = -1;
        for (; i < n && digits <= 15; ++i) {
            const char16_t u = c[i].unicode();
            if (u >= u'0' && u <= u'9') {
                mantissa = mantissa * 10 + (u - u'0');
                ++digits;
                if (decimals >= 0)
                    ++decimals;
            } else if (u == u'.' && decimals < 0) {
                decimals = 0;
            } else {
                break;
            }
        }
        if (i == n && digits > 0 && digits <= 15) {
            // (x / 1 is x: whole numbers, most of the fields, skip the division.)
            const double v = decimals <= 0 ? double(mantissa) : double(mantissa) / kPow10[decimals];
            return negative ? -v : v;
        }
    }
    // Anything else through std::from_chars on the ASCII text (QString::toDouble goes through
    // the locale machinery); a text that is not all ASCII does not read.
    char buffer[64];
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u > 0x7F)
            return 0.0;
        buffer[i] = char(u);
    }
    const char *first = buffer[0] == '+' ? buffer + 1 : buffer;
    double v = 0;
    const auto r = std::from_chars(first, buffer + n, v);
    return r.ec == std::errc() && r.ptr == buffer + n && std::isfinite(v) ? v : 0.0;
}

// Whole seconds of a duration or a pause, rounded halves to even. Fields far from what the
// editor writes can sum to more than an int holds, or to an infinity in single precision: the
// value is held within ±10^8 s (about three years), which keeps the clock's sums in range.
int wholeSeconds(double seconds)
{
    constexpr double kLimit = 1e8;
    const double r = vur::NearestInt(seconds);
    if (std::isnan(r))
        return 0;
    return int(r > kLimit ? kLimit : r < -kLimit ? -kLimit : r);
}

int integer(QStringView text)
{
    const double v = number(text);
    return v > 32767 ? 32767 : v < -32768 ? -32768 : int(v);
}

// A box's text in the user's locale: "," or "." as the decimal separator.
std::optional<double> boxNumber(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Position text: hours 1-2, minutes 4-5, seconds 7-8, sign 10, degrees 11-12, arcminutes
// 14-15, arcseconds 17-18.
void readPosition(const QString &text, double &ra, double &dec)
{
    auto at = [&](int from, int n) { return QStringView(text).mid(from - 1, n); };
    ra = vur::Hms2R(std::int16_t(integer(at(1, 2))), std::int16_t(integer(at(4, 2))), number(at(7, 2)));
    dec = vur::Dms2R(at(10, 1) == u"-" ? 1 : 0, std::int16_t(integer(at(11, 2))), std::int16_t(integer(at(14, 2))),
                     number(at(17, 2)));
}

} // namespace

TimeTable ProduceTimeTable(const ObservationProgram &program, const TimeTableInput &in)
{
    TimeTable table;
    table.entries.reserve(program.sequences.size() + 1);
    const ProgramChoices &c = program.choices;

    // Program start and reference date.
    int clock = 0;
    vur::DateRecord reference;
    const std::optional<double> start = c.startDate == 1 ? boxNumber(c.startDateText) : std::nullopt;
    if (!start) {
        if (!in.chartFollowsPcClock)
            table.notices.push_back(8618);
        clock = in.hour * 3600 + in.minute * 60 + int(vur::NearestInt(in.second));
        reference.Year = std::int16_t(in.year);
        reference.Month = std::int16_t(in.month);
        reference.Day = std::int16_t(in.day);
        reference.Hour = std::int16_t(in.hour);
    } else {
        if (*start < in.chartJulianDay)
            table.notices.push_back(in.chartFollowsPcClock ? 8619 : 8620);
        vur::JulianDay2Date(*start, 1, reference);
        clock = LegalJulianDayToUtSecondOfDay(*start, in.zoneHours);
    }
    clock %= 86400;

    // Night date: the day of an afternoon or evening start, else the day before.
    vur::DateRecord night = reference;
    if (reference.Hour <= 12) {
        vur::DateRecord midday = reference;
        midday.Hour = 12;
        midday.Minute = 0;
        midday.Second = 0;
        vur::JulianDay2Date(vur::Date2JulianDay(midday) - 1, 1, night);
    }
    table.nightDay = night.Day;
    table.nightMonth = night.Month;
    table.nightYear = night.Year;

    const int pause = c.delaySequence.trimmed().isEmpty() ? 0 : wholeSeconds(boxNumber(c.delaySequence).value_or(0));
    double lastRa = 0, lastDec = 0;
    bool warned = false;

    // The start-after rule: a later instant moves the clock on; one more than 12 h earlier
    // moves it back.
    auto startAfter = [&](const QString &field, bool warn) {
        if (field == u"#")
            return;
        const double jd = number(QStringView(field).mid(3));
        if (warn && !warned && jd < in.chartJulianDay) {
            table.notices.push_back(in.chartFollowsPcClock ? 8622 : 8621);
            warned = true;
        }
        const int s = LegalJulianDayToUtSecondOfDay(jd, in.zoneHours);
        if (s > clock || clock - s > 43200)
            clock = s;
    };
    auto write = [&](TimeTableEntry &&e, float duration) {
        e.start = clock;
        e.duration = wholeSeconds(duration);
        lastRa = e.ra;
        lastDec = e.dec;
        clock += e.duration + pause;
        table.entries.push_back(std::move(e));
        clock %= 86400;
        if (clock < 0)
            clock += 86400;
    };

    for (std::size_t n = 1; n <= program.sequences.size(); ++n) {
        const ObservationSequence &s = program.sequences[n - 1];
        const auto name = [n] { return QStringLiteral("Sequence ") + QString::number(n); };
        if (s[SeqType] == u"light") {
            if (s[SeqFilters] == u"#") {
                table.errorText = 8482;
                table.errorSequence = int(n);
                return table;
            }
            const bool guiding = s[SeqAg].startsWith(u'1');
            float t = 0;
            if (s[SeqCalibr] == u"1" && s[SeqCalibrExp] != u"#")
                t = float(number(s[SeqCalibrExp]) + 25);
            t += 30;
            if (guiding)
                t += 135;
            int exposures = 0;
            if (s[SeqFilters].startsWith(u'@')) {
                // The lists without their parentheses ("@s(" / "@r(" for the filters).
                const QStringView nums = QStringView(s[SeqExpNum]).mid(1, s[SeqExpNum].size() - 2);
                const QStringView lens = QStringView(s[SeqExpLen]).mid(1, s[SeqExpLen].size() - 2);
                const QStringView filterSlots = QStringView(s[SeqFilters]).mid(3, s[SeqFilters].size() - 4);
                if (nums.count(u',') != lens.count(u',') || nums.count(u',') != filterSlots.count(u',')) {
                    table.errorText = 8483;
                    table.errorSequence = int(n);
                    return table;
                }
                auto len = qTokenize(lens, u',').begin();
                for (QStringView num : qTokenize(nums, u',')) {
                    t += float((number(*len) + 15) * number(num));
                    exposures += integer(num);
                    ++len;
                }
            } else {
                t += float(number(s[SeqExpNum]) * (number(s[SeqExpLen]) + 15));
                exposures = integer(s[SeqExpNum]);
            }
            if (!s[SeqExpDelay].isEmpty() && exposures >= 2)
                t += float(vur::NearestInt(number(s[SeqExpDelay])) * (exposures - 1));
            if (s[SeqFocusBeginSequence] == u"1")
                t += 240 + (guiding ? 20 : 0) + 10;
            if (s[SeqFocusMode].startsWith(u'e')) {
                const int every = integer(QStringView(s[SeqFocusMode]).mid(1));
                if (every >= 1) {
                    const int k = exposures / every;
                    t += float(240 * k + (guiding ? 20 * k : 0) + 10 * k);
                }
            }
            if (s[SeqPosition] == u"#") {
                table.errorText = 8484;
                table.errorSequence = int(n);
                return table;
            }
            TimeTableEntry e;
            e.name = name();
            readPosition(s[SeqPosition], e.ra, e.dec);
            e.comment = s[SeqFileRoot] % QStringLiteral(" (") % s[SeqExpNum] % QStringLiteral(" x ") % s[SeqExpLen] % QStringLiteral("s)");
            startAfter(s[SeqStartAfter], true);
            write(std::move(e), t);
        } else if (s[SeqType] == u"focus") {
            // With several filters the numbers are a list: the focusing runs once per filter,
            // so every number counts, as the exposures of a light sequence with several filters
            // do; the delay separates consecutive focusing exposures.
            int count = 0;
            float t = 30;
            if (s[SeqExpNum].startsWith(u'(')) {
                const QStringView nums = QStringView(s[SeqExpNum]).mid(1, s[SeqExpNum].size() - 2);
                for (QStringView num : qTokenize(nums, u',')) {
                    t += float(240 * number(num));
                    count += integer(num);
                }
            } else {
                t += float(240 * number(s[SeqExpNum]));
                count = integer(s[SeqExpNum]);
            }
            if (!s[SeqExpDelay].isEmpty() && count >= 2)
                t += float(vur::NearestInt(number(s[SeqExpDelay])) * (count - 1));
            TimeTableEntry e;
            e.name = name();
            e.comment = QStringLiteral("Focus");
            const QString pos = s[SeqFocusPos].startsWith(u'(') ? s[SeqFocusPos].mid(1) : s[SeqFocusPos];
            if (pos.startsWith(u'#') || pos.isEmpty()) {
                e.ra = lastRa;
                e.dec = lastDec;
            } else {
                readPosition(pos, e.ra, e.dec);
            }
            startAfter(s[SeqStartAfter], false);
            write(std::move(e), t);
        }
    }
    TimeTableEntry end;
    end.name = QStringLiteral("End");
    end.ra = lastRa;
    end.dec = lastDec;
    end.start = clock;
    end.duration = 1;
    end.comment = QStringLiteral("Observation Program End");
    table.entries.push_back(end);
    return table;
}

} // namespace qor::observatory
