#pragma once
// NMEA 0183 sentences of a GPS receiver: RMC (UTC time, position, date) and GGA
// (altitude), from any talker ("$GPRMC" of a GPS receiver, "$GNRMC" of one that combines
// several systems, ...). A line buffer keeps a sentence split between two reads; a
// sentence whose "*hh" checksum is wrong, an RMC whose status is not "A" or whose
// latitude passes 90 degrees or longitude 180, whose time is no time of day or whose date
// no day of the calendar (month 13, 32 March, a sign), and a GGA whose fix quality is below 1
// are not used (they still count as seen); an RMC without "N" or "S" and "E" or "W" gives
// no position, and a reading that got only such RMC sentences ends saying the unit has no
// fix. Numbers are read with "." whatever the locale; the minutes of a position
// are rounded to the whole second of arc, carried into the minutes and degrees.
#include <QByteArray>
#include <QString>
#include <optional>

namespace qor::options {

struct NmeaPosition {
    int longitudeDegrees = 0, longitudeMinutes = 0, longitudeSeconds = 0;
    bool east = true;
    int latitudeDegrees = 0, latitudeMinutes = 0, latitudeSeconds = 0;
    bool north = true;
};

struct NmeaDateTime {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// One RMC sentence read for a mode: 1 the position, 2 and 3 the date and time.
struct NmeaRmc {
    std::optional<NmeaPosition> position; // set when the position fields are well formed
    std::optional<NmeaDateTime> dateTime; // set when the time and date fields give a real instant
};

// True when `sentence` begins with a sentence of `type` ("RMC", "GGA") from any talker:
// "$", two capital letters other than a maker's "$P", then the type.
bool IsNmeaSentence(const QByteArray &sentence, const char *type);

// True when the sentence ("$...*hh", without the line end) carries a matching checksum:
// the XOR of the characters between "$" and "*" equals the two hexadecimal digits.
bool NmeaChecksumOk(const QByteArray &sentence);

// The fields of an RMC sentence (checksum and status already accepted); nullopt when its
// field count is not 12 to 14.
std::optional<NmeaRmc> ParseRmc(const QByteArray &sentence);
// The rounded altitude of a GGA sentence of exactly 15 fields with a fix; nullopt else.
std::optional<int> ParseGgaAltitude(const QByteArray &sentence);

// The reading of one request: both sentences wanted; mode 1 needs the position of the
// RMC sentence and the GGA altitude, modes 2 and 3 the RMC date and time.
class NmeaReading {
public:
    explicit NmeaReading(int mode) : m_mode(mode) {}

    // Adds received bytes; complete lines are examined at once.
    void feed(const QByteArray &bytes);
    bool done() const { return m_rmcDone && m_ggaDone; }
    bool rmcDone() const { return m_rmcDone; }
    bool ggaDone() const { return m_ggaDone; }
    bool seen() const { return m_seen; }
    const std::optional<NmeaPosition> &position() const { return m_position; }
    const std::optional<NmeaDateTime> &dateTime() const { return m_dateTime; }
    const std::optional<int> &altitude() const { return m_altitude; }
    // UI text of the closing message (0: none): 7671 no GGA, 7670 no RMC sentence at all
    // (only GGA), 8646 sentences without a fix (among them RMC sentences whose status,
    // position or date could not be used, whatever the GGA said), 7669 no NMEA data.
    int closingMessage() const;

private:
    void line(const QByteArray &sentence);

    int m_mode;
    QByteArray m_buffer;
    bool m_rmcDone = false, m_ggaDone = false, m_seen = false;
    bool m_rmcWithoutFix = false; // a whole RMC sentence came that gave nothing usable
    std::optional<NmeaPosition> m_position;
    std::optional<NmeaDateTime> m_dateTime;
    std::optional<int> m_altitude;
};

} // namespace qor::options
