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

// Degrees in the first `degreeDigits` characters, minutes and their fraction after them.
bool splitAngle(const QByteArray &field, int degreeDigits, int &degrees, int &minutes, int &seconds)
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
    minutes = static_cast<int>(m);
    seconds = static_cast<int>(vur::NearestInt((m - minutes) * 60.0));
    if (seconds >= 60)
        seconds = 59;
    return true;
}

QList<QByteArray> fieldsOf(const QByteArray &sentence)
{
    return sentence.split(',');
}

} // namespace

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
    if (f.size() != 12 && f.size() != 13)
        return std::nullopt;
    NmeaRmc out;
    NmeaPosition p;
    p.east = f[6] == "E";
    p.north = f[4] == "N";
    if (splitAngle(f[5], 3, p.longitudeDegrees, p.longitudeMinutes, p.longitudeSeconds)
        && splitAngle(f[3], 2, p.latitudeDegrees, p.latitudeMinutes, p.latitudeSeconds))
        out.position = p;
    const QByteArray &time = f[1];
    const QByteArray &date = f[9];
    if (isDecimal(time) && isInteger(date) && (time.size() == 6 || time.size() == 9 || time.size() == 10)
        && date.size() == 6) {
        NmeaDateTime t;
        t.day = date.left(2).toInt();
        t.month = date.mid(2, 2).toInt();
        const int yy = date.mid(4, 2).toInt();
        t.year = yy < 60 ? 2000 + yy : 1900 + yy;
        t.hour = time.left(2).toInt();
        t.minute = time.mid(2, 2).toInt();
        t.second = time.mid(4, 2).toInt();
        out.dateTime = t;
    }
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
    if ((!m_rmcDone && m_buffer.contains("$GPRMC")) || (!m_ggaDone && m_buffer.contains("$GPGGA")))
        m_seen = true;
}

void NmeaReading::line(const QByteArray &raw)
{
    const qsizetype start = raw.indexOf('$');
    if (start < 0)
        return;
    const QByteArray sentence = raw.mid(start);
    const bool isRmc = sentence.startsWith("$GPRMC");
    const bool isGga = sentence.startsWith("$GPGGA");
    if ((isRmc && !m_rmcDone) || (isGga && !m_ggaDone))
        m_seen = true;
    else
        return;
    if (!NmeaChecksumOk(sentence))
        return;
    const QByteArray body = sentence.left(sentence.lastIndexOf('*'));
    if (isRmc) {
        const QList<QByteArray> f = fieldsOf(body);
        if (f.size() < 3 || f[2] != "A")
            return;
        const auto rmc = ParseRmc(body);
        if (!rmc)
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
    if (m_ggaDone)
        return 7670;
    return m_seen ? 8646 : 7669;
}

} // namespace qor::options
