#include "options/nmea.h"

#include "core/texthelpers.h"
#include "vur/vur.h"

#include <QList>
#include <cmath>

namespace qor::options {

namespace {

// Longest line kept while waiting for its end: a receiver's sentence is at most 82
// characters, so anything longer is noise.
constexpr int kMaxLine = 512;

double dotNumber(const QByteArray &text)
{
    return QString::fromLatin1(text).toDouble();
}

bool isInteger(const QByteArray &t) { return core::IsSignedInteger(QString::fromLatin1(t)); }
bool isDecimal(const QByteArray &t) { return core::IsSignedDecimal(QString::fromLatin1(t)); }

// Degrees in the first `degreeDigits` characters, minutes and their fraction after them;
// the angle (degrees and minutes together) at most `limit` degrees: 90 for a latitude, 180
// for a longitude. Anything else is a damaged sentence, refused whole so that no part of
// it (minutes, hemisphere) reaches the site.
bool splitAngle(const QByteArray &field, int degreeDigits, double limit, int &degrees, int &minutes, int &seconds)
{
    if (field.size() <= degreeDigits)
        return false;
    const QByteArray d = field.left(degreeDigits);
    const QByteArray rest = field.mid(degreeDigits);
    if (!isInteger(d) || !isDecimal(rest))
        return false;
    degrees = d.toInt();
    const double m = dotNumber(rest);
    // Minutes of arc below 60; anything else is a damaged sentence.
    if (!(m >= 0.0 && m < 60.0))
        return false;
    if (degrees < 0 || degrees + m / 60.0 > limit)
        return false;
    // Rounded once to the whole second, then carried: 50.9999' is 51' 00", and 59.9999'
    // one more degree (never past the limit, which the angle itself is within).
    const long total = static_cast<long>(vur::NearestInt(m * 60.0)) + 3600L * degrees;
    degrees = static_cast<int>(total / 3600);
    minutes = static_cast<int>(total / 60 % 60);
    seconds = static_cast<int>(total % 60);
    return true;
}

// The UTC time "hhmmss" (with or without decimals of the second after a ".", as many as
// the receiver gives: "hhmmss.s", "hhmmss.ss", "hhmmss.sss"...; the whole second is kept)
// and date "ddmmyy" of an RMC sentence,
// two digits a field: a time of day (second 60 of a leap second is not kept, the next
// sentence gives 00) and a day of the month, years 1960 to 2059. A sign, a letter or a field
// out of its range is a damaged sentence, refused whole: nothing of it reaches the
// fixed-date boxes or the clock.
std::optional<NmeaDateTime> readDateTime(const QByteArray &time, const QByteArray &date)
{
    auto digits = [](const QByteArray &t, qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            if (t[i] < '0' || t[i] > '9')
                return false;
        return true;
    };
    if (time.size() < 6 || date.size() != 6 || !digits(time, 0, 6) || !digits(date, 0, 6))
        return std::nullopt;
    if (time.size() > 6 && (time[6] != '.' || !digits(time, 7, time.size() - 7)))
        return std::nullopt;
    NmeaDateTime t;
    t.day = date.left(2).toInt();
    t.month = date.mid(2, 2).toInt();
    const int yy = date.mid(4, 2).toInt();
    t.year = yy < 60 ? 2000 + yy : 1900 + yy;
    t.hour = time.left(2).toInt();
    t.minute = time.mid(2, 2).toInt();
    t.second = time.mid(4, 2).toInt();
    if (!vur::IsCalendarDate(t.day, t.month, t.year) || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

QList<QByteArray> fieldsOf(const QByteArray &sentence)
{
    return sentence.split(',');
}

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Where a sentence of `type` ("RMC", "GGA") from any talker starts in `text`, or -1.
qsizetype findSentence(const QByteArray &text, const char *type, qsizetype from = 0)
{
    for (qsizetype at = text.indexOf('$', from); at >= 0; at = text.indexOf('$', at + 1))
        if (IsNmeaSentence(text.mid(at, 6), type))
            return at;
    return -1;
}

} // namespace

bool IsNmeaSentence(const QByteArray &sentence, const char *type)
{
    // "$", a two-letter talker (GP GPS, GL GLONASS, GA Galileo, GB or BD BeiDou, GN
    // several systems, ...), then the type. "$P" starts a maker's own sentence instead.
    return sentence.size() >= 6 && sentence[0] == '$' && isUpperLetter(sentence[1]) && sentence[1] != 'P'
           && isUpperLetter(sentence[2]) && sentence.mid(3, 3) == type;
}

bool NmeaChecksumOk(const QByteArray &sentence)
{
    if (!sentence.startsWith('$'))
        return false;
    const qsizetype star = sentence.lastIndexOf('*');
    if (star < 1 || sentence.size() - star != 3)
        return false;
    unsigned char sum = 0;
    for (qsizetype i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(sentence[i]);
    bool ok = false;
    const int given = sentence.mid(star + 1, 2).toInt(&ok, 16);
    return ok && given == sum;
}

std::optional<NmeaRmc> ParseRmc(const QByteArray &sentence)
{
    const QList<QByteArray> f = fieldsOf(sentence);
    // 12 fields up to NMEA 2.2, 13 with the mode (2.3), 14 with the navigational status (4.10).
    if (f.size() < 12 || f.size() > 14)
        return std::nullopt;
    NmeaRmc out;
    NmeaPosition p;
    // A position without its hemispheres is no position: a blank "N"/"S" or "E"/"W" (a
    // receiver still searching) would otherwise put the site south and west.
    const bool hemispheres = (f[4] == "N" || f[4] == "S") && (f[6] == "E" || f[6] == "W");
    p.east = f[6] == "E";
    p.north = f[4] == "N";
    if (hemispheres && splitAngle(f[5], 3, 180.0, p.longitudeDegrees, p.longitudeMinutes, p.longitudeSeconds)
        && splitAngle(f[3], 2, 90.0, p.latitudeDegrees, p.latitudeMinutes, p.latitudeSeconds))
        out.position = p;
    if (const auto t = readDateTime(f[1], f[9]))
        out.dateTime = *t;
    return out;
}

std::optional<int> ParseGgaAltitude(const QByteArray &sentence)
{
    const QList<QByteArray> f = fieldsOf(sentence);
    if (f.size() != 15 || !isInteger(f[6]) || f[6].toInt() < 1 || !isDecimal(f[9]))
        return std::nullopt;
    // Metres above the geoid; a value no receiver gives (beyond ±100 km) is a damaged sentence.
    const double altitude = dotNumber(f[9]);
    if (!(std::fabs(altitude) <= 100000.0))
        return std::nullopt;
    return static_cast<int>(vur::NearestInt(altitude));
}

void NmeaReading::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < m_buffer.size(); ++i)
            if (m_buffer[i] == '\r' || m_buffer[i] == '\n') {
                end = i;
                break;
            }
        if (end < 0)
            break;
        const QByteArray text = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (!text.isEmpty())
            line(text);
    }
    if (m_buffer.size() > kMaxLine)
        m_buffer = m_buffer.right(kMaxLine);
    // A wanted sentence still waiting for its line end counts as seen.
    if ((!m_rmcDone && findSentence(m_buffer, "RMC") >= 0) || (!m_ggaDone && findSentence(m_buffer, "GGA") >= 0))
        m_seen = true;
}

void NmeaReading::line(const QByteArray &raw)
{
    const qsizetype start = raw.indexOf('$');
    if (start < 0)
        return;
    const QByteArray sentence = raw.mid(start);
    const bool isRmc = IsNmeaSentence(sentence, "RMC");
    const bool isGga = IsNmeaSentence(sentence, "GGA");
    if ((isRmc && !m_rmcDone) || (isGga && !m_ggaDone))
        m_seen = true;
    else
        return;
    if (!NmeaChecksumOk(sentence))
        return;
    const QByteArray body = sentence.left(sentence.lastIndexOf('*'));
    if (isRmc) {
        const auto rmc = ParseRmc(body);
        if (!rmc)
            return;
        // A whole RMC sentence that cannot give what the mode needs (status "V", blank or
        // damaged position, time or date fields) comes from a unit without a fix.
        m_rmcWithoutFix = true;
        if (fieldsOf(body)[2] != "A")
            return;
        if (m_mode == 1) {
            if (!rmc->position)
                return;
            m_position = rmc->position;
        } else if (m_mode == 2 || m_mode == 3) {
            if (!rmc->dateTime)
                return;
            m_dateTime = rmc->dateTime;
        }
        m_rmcDone = true;
    } else {
        const auto altitude = ParseGgaAltitude(body);
        if (!altitude)
            return;
        if (m_mode == 1)
            m_altitude = altitude;
        m_ggaDone = true;
    }
}

int NmeaReading::closingMessage() const
{
    if (m_rmcDone && m_ggaDone)
        return 0;
    if (m_rmcDone)
        return 7671;
    if (m_ggaDone && !m_rmcWithoutFix)
        return 7670;
    return m_seen ? 8646 : 7669;
}

} // namespace qor::options
