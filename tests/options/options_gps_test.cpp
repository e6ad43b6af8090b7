// GPS receiver: the NMEA sentences against the worked example, bad checksums, receivers
// without a fix, two-digit years, split lines; the serial reading through a pty fed by this
// test (silence, split lines) and by gpsd's FakePTY replaying recorded logs; the dialog's
// position and fixed-date readings.
#include "optionsfixture.h"

#include "options/gpsreader.h"
#include "options/nmea.h"
#include "options/windows/optionsdialog.h"
#include "support/deviceshapes.h"
#include "support/ordinaryrights.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace qor;
using namespace qor::options;

namespace {

// A sentence with its checksum and line end.
QByteArray sentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

const QByteArray kRmc = sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const QByteArray kGga = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// A position reading fed the worked example's RMC with these latitude and longitude fields
// (value and hemisphere), then its GGA.
NmeaReading readPosition(const QByteArray &latitude, const QByteArray &longitude)
{
    NmeaReading r(1);
    r.feed(sentence("GPRMC,123519,A," + latitude + "," + longitude + ",022.4,084.4,230394,003.1,W") + kGga);
    return r;
}

TEST(Nmea, WorkedExampleChecksumsMatchTheRecordedOnes)
{
    EXPECT_EQ(kRmc, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    EXPECT_EQ(kGga, "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
}

TEST(Nmea, PositionOfTheWorkedExample)
{
    NmeaReading r(1);
    r.feed(kRmc + kGga);
    ASSERT_TRUE(r.done());
    const NmeaPosition &p = *r.position();
    EXPECT_EQ(p.longitudeDegrees, 11);
    EXPECT_EQ(p.longitudeMinutes, 31);
    EXPECT_EQ(p.longitudeSeconds, 0);
    EXPECT_TRUE(p.east);
    EXPECT_EQ(p.latitudeDegrees, 48);
    EXPECT_EQ(p.latitudeMinutes, 7);
    EXPECT_EQ(p.latitudeSeconds, 2); // 0.038 minute is 2.28 seconds
    EXPECT_TRUE(p.north);
    EXPECT_EQ(*r.altitude(), 545);
    EXPECT_EQ(r.closingMessage(), 0);
}

struct DateCase {
    const char *name;
    QByteArray date;
    int year;
};

class NmeaYears : public ::testing::TestWithParam<DateCase> {};

TEST_P(NmeaYears, TwoDigitYears)
{
    NmeaReading r(3);
    r.feed(sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4," + GetParam().date + ",003.1,W"));
    ASSERT_TRUE(r.dateTime());
    EXPECT_EQ(r.dateTime()->year, GetParam().year);
}

INSTANTIATE_TEST_SUITE_P(Rmc, NmeaYears,
                         ::testing::Values(DateCase{"Year94", "230394", 1994}, DateCase{"Year59", "230359", 2059},
                                           DateCase{"Year60", "230360", 1960}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Nmea, DateAndTimeOfTheWorkedExample)
{
    NmeaReading r(3);
    r.feed(kRmc);
    const NmeaDateTime &t = *r.dateTime();
    EXPECT_EQ(t.day, 23);
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.year, 1994);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 35);
    EXPECT_EQ(t.second, 19);
    EXPECT_EQ(r.closingMessage(), 7671); // no GGA yet
}

// Receivers write the time of day with as many decimals of the second as their clock gives
// (none, one, two, three, six...): every one of them gives the date and the whole second,
// and only a time that is no time is refused.
TEST(Nmea, TheTimeOfDayGivesTheDateWhateverItsDecimals)
{
    const struct {
        const char *name;
        QByteArray time;
        bool read;
    } rows[] = {
        {"none", "123519", true},          {"a point alone", "123519.", true},
        {"one", "123519.5", true},         {"two", "123519.50", true},
        {"three", "123519.500", true},     {"four", "123519.5000", true},
        {"six", "123519.999999", true},
        {"a letter after the point", "123519.5a", false}, {"two points", "123519.5.0", false},
        {"five digits", "12351.5", false}, {"a sign", "+23519.5", false},
        {"seconds beyond 59", "123560.0", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto rmc = ParseRmc("GPRMC," + row.time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
        ASSERT_TRUE(rmc.has_value() || !row.read);
        const bool read = rmc.has_value() && rmc->dateTime.has_value();
        ASSERT_EQ(read, row.read);
        if (!read)
            continue;
        EXPECT_EQ(rmc->dateTime->day, 23);
        EXPECT_EQ(rmc->dateTime->month, 3);
        EXPECT_EQ(rmc->dateTime->year, 1994);
        EXPECT_EQ(rmc->dateTime->hour, 12);
        EXPECT_EQ(rmc->dateTime->minute, 35);
        EXPECT_EQ(rmc->dateTime->second, 19);
    }
}

struct RejectCase {
    const char *name;
    QByteArray bytes;
    int message;
};

class NmeaRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(NmeaRejects, NothingTakenAndTheMessageSaysWhy)
{
    NmeaReading r(1);
    r.feed(GetParam().bytes);
    EXPECT_FALSE(r.position());
    EXPECT_EQ(r.closingMessage(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, NmeaRejects,
    ::testing::Values(
        RejectCase{"BadChecksum", QByteArray(kRmc).replace("*6A", "*6B"), 8646},
        RejectCase{"NoChecksum", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n", 8646},
        RejectCase{"StatusV", sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 8646},
        RejectCase{"NoFixEmptyFields", sentence("GPRMC,,V,,,,,,,,,,N") + sentence("GPGGA,,,,,,0,00,99.99,,,,,,"), 8646},
        RejectCase{"WithoutLineEnd", kRmc.left(kRmc.size() - 2), 8646},
        RejectCase{"NotNmea", "hello\r\nworld\r\n", 7669},
        RejectCase{"GgaQualityZero", sentence("GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,"), 8646}),
    [](const auto &info) { return std::string(info.param.name); });

// Fields no receiver writes (minutes of 60 or more, an altitude of 1e30 m) are damaged
// sentences, never converted to a wrapped integer.
TEST(Nmea, ImpossibleMinutesAndAltitudeAreRefused)
{
    EXPECT_FALSE(ParseRmc("GPRMC,123519,A,4877777777777777777777777.5,N,01131.000,E,022.4,084.4,230394,003.1,W")
                     ->position.has_value());
    EXPECT_FALSE(ParseRmc("GPRMC,123519,A,4860.000,N,01131.000,E,022.4,084.4,230394,003.1,W")->position.has_value());
    EXPECT_FALSE(ParseGgaAltitude("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,1e30,M,46.9,M,,").has_value());
    EXPECT_EQ(ParseGgaAltitude("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,").value_or(0), 545);
}

// Receivers that combine several systems send RMC and GGA under their own talker; a
// maker's own sentence ("$P...") is no RMC whatever its letters.
TEST(Nmea, RmcAndGgaOfAnyTalker)
{
    struct Row {
        const char *name;
        QByteArray talker;
        bool taken;
    } rows[] = {{"GPS", "GP", true},     {"several systems", "GN", true}, {"GLONASS", "GL", true},
                {"Galileo", "GA", true}, {"BeiDou", "GB", true},          {"BeiDou (old)", "BD", true},
                {"maker's own", "PG", false}, {"lower case", "gn", false}};
    for (const Row &r : rows) {
        NmeaReading reading(1);
        reading.feed(sentence(r.talker + "RMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")
                     + sentence(r.talker + "GGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(reading.done(), r.taken) << r.name;
        EXPECT_EQ(reading.position().has_value(), r.taken) << r.name;
        EXPECT_EQ(reading.closingMessage(), r.taken ? 0 : 7669) << r.name;
    }
}

// A position beyond the sphere (latitude past 90 degrees, longitude past 180, degrees and
// minutes together) is a damaged sentence even with a good checksum: nothing of it is
// taken, and a unit that sends only such sentences has given no fix; the poles and the
// antimeridian themselves are taken.
TEST(Nmea, AnglesBeyondTheSphereAreRefusedWhole)
{
    struct Row {
        const char *name;
        QByteArray latitude, longitude;
        bool taken;
        int latD, latM, lonD, lonM;
    } rows[] = {
        {"latitude 95", "9500.000,N", "01131.000,E", false, 0, 0, 0, 0},
        {"longitude 200", "4807.038,N", "20000.000,E", false, 0, 0, 0, 0},
        {"latitude 90 and a half minute", "9000.500,S", "01131.000,E", false, 0, 0, 0, 0},
        {"longitude 180 and a minute", "4807.038,N", "18001.000,W", false, 0, 0, 0, 0},
        {"negative degrees", "-507.038,N", "01131.000,E", false, 0, 0, 0, 0},
        {"north pole", "9000.000,N", "00000.000,E", true, 90, 0, 0, 0},
        {"antimeridian", "0000.000,S", "18000.000,W", true, 0, 0, 180, 0},
        {"just inside", "8959.000,N", "17959.000,E", true, 89, 59, 179, 59},
        {"just inside, rounding to the limit", "8959.999,N", "17959.999,E", true, 90, 0, 180, 0},
    };
    for (const Row &r : rows) {
        const NmeaReading reading = readPosition(r.latitude, r.longitude);
        ASSERT_EQ(reading.position().has_value(), r.taken) << r.name;
        EXPECT_EQ(reading.closingMessage(), r.taken ? 0 : 8646) << r.name;
        if (r.taken) {
            EXPECT_EQ(reading.position()->latitudeDegrees, r.latD) << r.name;
            EXPECT_EQ(reading.position()->latitudeMinutes, r.latM) << r.name;
            EXPECT_EQ(reading.position()->longitudeDegrees, r.lonD) << r.name;
            EXPECT_EQ(reading.position()->longitudeMinutes, r.lonM) << r.name;
        }
    }
}

TEST(Nmea, MinutesJustBelowSixtyAndNegativeAltitude)
{
    NmeaReading r(1);
    r.feed(sentence("GPRMC,123519,A,4859.9999,N,01131.000,E,022.4,084.4,230394,003.1,W") +
           sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-12.6,M,46.9,M,,"));
    ASSERT_TRUE(r.done());
    // 48° 59.9999' is 48° 59' 59.994": 49° 00' 00" to the second, not 48° 59' 59".
    EXPECT_EQ(r.position()->latitudeDegrees, 49);
    EXPECT_EQ(r.position()->latitudeMinutes, 0);
    EXPECT_EQ(r.position()->latitudeSeconds, 0);
    EXPECT_EQ(*r.altitude(), -13);
}

// The position to the nearest second of arc: the minutes' fraction is rounded once and
// carried into the minutes and the degrees.
TEST(Nmea, PositionIsRoundedToTheNearestSecondWithACarry)
{
    const struct {
        const char *name;
        QByteArray latitude, longitude;
        int latD, latM, latS, lonD, lonM, lonS;
    } rows[] = {
        {"worked example", "4807.038,N", "01131.000,E", 48, 7, 2, 11, 31, 0},
        {"50.9999' carries into the minutes", "5050.9999,N", "00250.9999,E", 50, 51, 0, 2, 51, 0},
        {"59.9999' carries into the degrees", "4559.9999,S", "07359.9999,W", 46, 0, 0, 74, 0, 0},
        {"59.991' rounds down", "4559.991,N", "07359.991,W", 45, 59, 59, 73, 59, 59},
        {"0.45 second rounds down", "1000.0075,N", "01000.0075,E", 10, 0, 0, 10, 0, 0},
    };
    for (const auto &row : rows) {
        const NmeaReading r = readPosition(row.latitude, row.longitude);
        ASSERT_TRUE(r.position().has_value()) << row.name;
        const NmeaPosition &p = *r.position();
        EXPECT_EQ(std::vector<int>({p.latitudeDegrees, p.latitudeMinutes, p.latitudeSeconds}),
                  std::vector<int>({row.latD, row.latM, row.latS}))
            << row.name;
        EXPECT_EQ(std::vector<int>({p.longitudeDegrees, p.longitudeMinutes, p.longitudeSeconds}),
                  std::vector<int>({row.lonD, row.lonM, row.lonS}))
            << row.name;
    }
}

// A position is taken only with both hemispheres given: a blank (a receiver still
// searching) or unknown letter is no "S" or "W".
TEST(Nmea, PositionWithoutItsHemispheresIsNoPosition)
{
    const struct {
        const char *name;
        QByteArray latitude, longitude;
        bool taken, north, east;
    } rows[] = {
        {"both given, north-east", "5054.000,N", "00420.000,E", true, true, true},
        {"both given, south-west", "3351.000,S", "07012.000,W", true, false, false},
        {"no N or S", "5054.000,", "00420.000,E", false, false, false},
        {"no E or W", "5054.000,N", "00420.000,", false, false, false},
        {"neither", "5054.000,", "00420.000,", false, false, false},
        {"unknown letters", "5054.000,X", "00420.000,Y", false, false, false},
        {"lower case", "5054.000,n", "00420.000,e", false, false, false},
    };
    for (const auto &row : rows) {
        const NmeaReading r = readPosition(row.latitude, row.longitude);
        ASSERT_EQ(r.position().has_value(), row.taken) << row.name;
        EXPECT_EQ(r.closingMessage(), row.taken ? 0 : 8646) << row.name;
        if (row.taken) {
            EXPECT_EQ(r.position()->north, row.north) << row.name;
            EXPECT_EQ(r.position()->east, row.east) << row.name;
        }
    }
}

TEST(Nmea, SentenceSplitBetweenTwoReadsIsKept)
{
    NmeaReading r(1);
    r.feed(kGga + kRmc.left(20));
    EXPECT_FALSE(r.rmcDone());
    r.feed(kRmc.mid(20));
    EXPECT_TRUE(r.done());
}

// ---- Serial line through a pseudo-terminal ---------------------------------------------------

struct Pty {
    int master = -1, slave = -1;
    QString path;
    Pty()
    {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    void write(const QByteArray &b) { ASSERT_EQ(::write(master, b.constData(), b.size()), b.size()); }
    // The reader opened on the far end of the line, at `baud`.
    bool openedBy(GpsReader &reader, int baud = 9600) const { return !path.isEmpty() && reader.open(path, baud); }
};

void runReader(GpsReader &reader, int timeoutMs)
{
    QEventLoop loop;
    QObject::connect(&reader, &GpsReader::finished, &loop, &QEventLoop::quit);
    reader.start(timeoutMs);
    if (!reader.reading().done())
        loop.exec();
}

TEST(GpsLine, SilenceEndsAfterTheTimeLimitWithNoData)
{
    Pty pty;
    GpsReader reader(1);
    ASSERT_TRUE(pty.openedBy(reader));
    QElapsedTimer t;
    t.start();
    runReader(reader, 300);
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_EQ(reader.reading().closingMessage(), 7669);
    EXPECT_TRUE(reader.close());
}

TEST(GpsLine, SplitLinesArriveInPiecesAndTheReadingEndsEarly)
{
    Pty pty;
    GpsReader reader(1);
    ASSERT_TRUE(pty.openedBy(reader, 4800));
    const QByteArray all = kGga + kRmc;
    for (int i = 0; i < all.size(); i += 7)
        QTimer::singleShot(5 * (i / 7), [&pty, all, i] { pty.write(all.mid(i, 7)); });
    QElapsedTimer t;
    t.start();
    runReader(reader, 5000);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(reader.reading().done());
    EXPECT_EQ(reader.reading().position()->latitudeDegrees, 48);
}

// A receiver on the line that first sends its position without hemispheres, then with
// them: the reading waits for the whole position and takes that one.
TEST(GpsLine, PositionWithoutHemispheresIsPassedOverForTheNextOne)
{
    Pty pty;
    GpsReader reader(1);
    ASSERT_TRUE(pty.openedBy(reader));
    pty.write(sentence("GPRMC,123518,A,5054.000,,00420.000,,022.4,084.4,230394,003.1,W") + kGga +
              sentence("GPRMC,123519,A,5054.000,N,00420.000,E,022.4,084.4,230394,003.1,W"));
    runReader(reader, 5000);
    ASSERT_TRUE(reader.reading().done()) << reader.reading().closingMessage();
    const NmeaPosition &p = *reader.reading().position();
    EXPECT_TRUE(p.north);
    EXPECT_TRUE(p.east);
    EXPECT_EQ(p.latitudeDegrees, 50);
    EXPECT_EQ(p.longitudeMinutes, 20);
    EXPECT_TRUE(reader.close());
}

// The receiver's line goes away in the middle of a reading (the pty's master closed, as a USB
// adapter pulled out): the reading ends at once and says the line was lost, not that the
// receiver sent nothing.
TEST(GpsLine, ALineThatGoesAwayEndsTheReadingAsLost)
{
    Pty pty;
    GpsReader reader(1);
    ASSERT_TRUE(pty.openedBy(reader));
    QTimer::singleShot(20, [&pty] { pty.write(kRmc.left(20)); });
    QTimer::singleShot(120, [&pty] {
        ::close(pty.master);
        pty.master = -1;
    });
    QElapsedTimer t;
    t.start();
    runReader(reader, 8000);
    EXPECT_LT(t.elapsed(), 4000) << "the reading waited for its time limit";
    EXPECT_TRUE(reader.lost());
    EXPECT_FALSE(reader.reading().done());
    reader.close();
}

// What a receiver sends, once a second, and the box the position reading closes with: a
// receiver that answers with its RMC sentence but gives no usable position (status "V", a
// blank hemisphere) has no fix; only a line without any RMC sentence says none came.
TEST(GpsLine, ClosingMessageOfEachReceiver)
{
    const struct {
        const char *name;
        QByteArray second; // the sentences of one second
        int message;
    } rows[] = {
        {"valid fix", kRmc + kGga, 0},
        {"no fix, status V", sentence("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + kGga,
         8646},
        {"no fix, empty fields", sentence("GPRMC,,V,,,,,,,,,,N") + sentence("GPGGA,,,,,,0,00,99.99,,,,,,"), 8646},
        {"missing N/S", sentence("GPRMC,123519,A,4807.038,,01131.000,E,022.4,084.4,230394,003.1,W") + kGga, 8646},
        {"missing E/W", sentence("GPRMC,123519,A,4807.038,N,01131.000,,022.4,084.4,230394,003.1,W") + kGga, 8646},
        {"missing both", sentence("GPRMC,123519,A,4807.038,,01131.000,,022.4,084.4,230394,003.1,W") + kGga, 8646},
        {"GGA only", kGga, 7670},
        {"RMC only", kRmc, 7671},
        {"garbage", QByteArray("\x01\x7f garbage $$$ ,,,\r\nnot nmea at all\r\n"), 7669},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Pty pty;
        GpsReader reader(1);
        ASSERT_TRUE(pty.openedBy(reader));
        // Two seconds of the receiver within the reading's time, then silence; the second
        // one is dropped with this row when the reading ended on the first.
        QObject thisRow;
        pty.write(row.second);
        QTimer::singleShot(100, &thisRow, [&pty, &row] { pty.write(row.second); });
        runReader(reader, 400);
        EXPECT_EQ(reader.reading().closingMessage(), row.message);
        EXPECT_EQ(reader.reading().position().has_value(), row.message == 0 || row.message == 7671);
        EXPECT_TRUE(reader.close());
    }

}

// A receiver on the line whose RMC sentence (good checksum, status "A") carries a time or a
// date that is no instant: the date and time reading takes none of it and ends saying the
// unit gave no fix; the last instants of a day, a month and a leap year are taken.
TEST(GpsLine, DateAndTimeOutOfTheirRangesAreRefused)
{
    const struct {
        const char *name;
        QByteArray time, date;
        bool taken;
        int day, month, year, hour, minute, second;
    } rows[] = {
        {"hour 25, minute 61, second 99, day 32, month 13", "256199.00", "321399", false, 0, 0, 0, 0, 0, 0},
        {"all zero date", "123519", "000000", false, 0, 0, 0, 0, 0, 0},
        {"negative day", "123519", "-10126", false, 0, 0, 0, 0, 0, 0},
        {"negative hour", "-23519", "230394", false, 0, 0, 0, 0, 0, 0},
        {"hour 24", "240000", "230394", false, 0, 0, 0, 0, 0, 0},
        {"second 60", "235960", "231294", false, 0, 0, 0, 0, 0, 0},
        {"31 April", "123519", "310494", false, 0, 0, 0, 0, 0, 0},
        {"29 February of a common year", "123519", "290223", false, 0, 0, 0, 0, 0, 0},
        {"month 0", "123519", "230094", false, 0, 0, 0, 0, 0, 0},
        {"letters in the time", "12a519", "230394", false, 0, 0, 0, 0, 0, 0},
        {"letters in the fraction", "123519.x5", "230394", false, 0, 0, 0, 0, 0, 0},
        {"plus sign in the date", "123519", "+30394", false, 0, 0, 0, 0, 0, 0},
        {"29 February of a leap year", "235959.999", "290224", true, 29, 2, 2024, 23, 59, 59},
        {"last second of a year", "235959", "311259", true, 31, 12, 2059, 23, 59, 59},
        {"first second of a year", "000000.00", "010160", true, 1, 1, 1960, 0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Pty pty;
        GpsReader reader(3);
        ASSERT_TRUE(pty.openedBy(reader));
        const QByteArray rmc =
            sentence("GPRMC," + row.time + ",A,4807.038,N,01131.000,E,022.4,084.4," + row.date + ",003.1,W");
        pty.write(rmc + kGga);
        runReader(reader, 400);
        ASSERT_EQ(reader.reading().dateTime().has_value(), row.taken);
        EXPECT_EQ(reader.reading().closingMessage(), row.taken ? 0 : 8646);
        if (row.taken) {
            const NmeaDateTime &t = *reader.reading().dateTime();
            EXPECT_EQ(std::vector<int>({t.day, t.month, t.year, t.hour, t.minute, t.second}),
                      std::vector<int>({row.day, row.month, row.year, row.hour, row.minute, row.second}));
        }
        EXPECT_TRUE(reader.close());
    }
}

TEST(GpsLine, NoDeviceCannotOpen)
{
    GpsReader reader(1);
    EXPECT_FALSE(reader.open(QString(), 9600));
    EXPECT_FALSE(reader.open(QStringLiteral("/nonexistent/tty"), 9600));
}

// ---- gpsd's FakePTY replaying recorded logs --------------------------------------------------

struct FakeGps {
    QProcess process;
    QString device;
    explicit FakeGps(const QString &log)
    {
        process.start(QStringLiteral("/usr/bin/python3"),
                      {test::sourceDir() + QStringLiteral("/tests/options/gps_fakepty.py"), log});
        if (process.waitForReadyRead(60000))
            device = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~FakeGps()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(1000);
    }
};

bool fakePtyAvailable()
{
    return QFileInfo::exists(QStringLiteral("/usr/lib/python3/dist-packages/gps/fake.py"));
}

TEST(GpsFakePty, RecordedFixGivesThePositionAndAltitude)
{
    if (!fakePtyAvailable())
        GTEST_SKIP() << "python3-gps is not installed";
    FakeGps gps(test::sourceDir() + QStringLiteral("/tests/options/data/gps_fix.log"));
    ASSERT_FALSE(gps.device.isEmpty());
    GpsReader reader(1);
    ASSERT_TRUE(reader.open(gps.device, 9600));
    runReader(reader, 8000);
    ASSERT_TRUE(reader.reading().done());
    EXPECT_EQ(reader.reading().position()->longitudeMinutes, 31);
    EXPECT_EQ(*reader.reading().altitude(), 545);
}

TEST(GpsFakePty, RecordedSearchWithoutFixSaysSo)
{
    if (!fakePtyAvailable())
        GTEST_SKIP() << "python3-gps is not installed";
    FakeGps gps(test::sourceDir() + QStringLiteral("/tests/options/data/gps_nofix.log"));
    ASSERT_FALSE(gps.device.isEmpty());
    GpsReader reader(1);
    ASSERT_TRUE(reader.open(gps.device, 9600));
    runReader(reader, 1500);
    EXPECT_FALSE(reader.reading().done());
    EXPECT_EQ(reader.reading().closingMessage(), 8646);
}

// A receiver replayed by gpsd's FakePTY whose RMC sentences say "A" but leave both
// hemispheres blank: no position is taken and the reading says the unit has no fix.
TEST(GpsFakePty, RecordedPositionWithoutHemispheresSaysNoFix)
{
    if (!fakePtyAvailable())
        GTEST_SKIP() << "python3-gps is not installed";
    FakeGps gps(test::sourceDir() + QStringLiteral("/tests/options/data/gps_nohemisphere.log"));
    ASSERT_FALSE(gps.device.isEmpty());
    GpsReader reader(1);
    ASSERT_TRUE(reader.open(gps.device, 9600));
    runReader(reader, 1500);
    EXPECT_FALSE(reader.reading().done());
    EXPECT_FALSE(reader.reading().position().has_value());
    EXPECT_EQ(reader.reading().closingMessage(), 8646);
}

// A receiver combining GPS, GLONASS and Galileo, replayed by gpsd's FakePTY: its $GNRMC
// (NMEA 4.10, 14 fields) and $GNGGA among the satellites-in-view sentences of each system.
TEST(GpsFakePty, MultiConstellationReceiverGivesThePosition)
{
    if (!fakePtyAvailable())
        GTEST_SKIP() << "python3-gps is not installed";
    FakeGps gps(test::sourceDir() + QStringLiteral("/tests/options/data/gps_fix_gn.log"));
    ASSERT_FALSE(gps.device.isEmpty());
    GpsReader reader(1);
    ASSERT_TRUE(reader.open(gps.device, 9600));
    runReader(reader, 8000);
    ASSERT_TRUE(reader.reading().done()) << "closing message " << reader.reading().closingMessage();
    const NmeaPosition &p = *reader.reading().position();
    EXPECT_EQ(p.latitudeDegrees, 33);
    EXPECT_EQ(p.latitudeMinutes, 51);
    EXPECT_EQ(p.latitudeSeconds, 50); // 0.828 minute is 49.68 seconds
    EXPECT_FALSE(p.north);
    EXPECT_EQ(p.longitudeDegrees, 151);
    EXPECT_EQ(p.longitudeMinutes, 12);
    EXPECT_EQ(p.longitudeSeconds, 33);
    EXPECT_TRUE(p.east);
    EXPECT_EQ(*reader.reading().altitude(), 58);
}

// ---- The dialog's readings -------------------------------------------------------------------

// The options dialog with a receiver on a pseudo-terminal as its GPS port, as each reading
// below starts; a test sets the fields it needs before the dialog shows its values.
class GpsDialog : public ::testing::Test {
protected:
    GpsDialog() { f.state.values.misc.gpsPort = pty.path; }

    test::OptionsFixture f;
    OptionsDialog dialog{f.state, f.context, {}};
    Pty pty;
};

TEST_F(GpsDialog, PositionFillsTheLocationFieldsAndFixedDateTheDateTab)
{
    f.state.flags.OptionsDialogFilled = 0;
    dialog.showValues();
    QTimer::singleShot(20, [this] { pty.write(kRmc + kGga); });
    dialog.ReadGpsNmea(1);
    EXPECT_EQ(f.params.get(core::StrKey::Gps_nmea_device), pty.path);
    EXPECT_EQ(f.state.values.location.lonD, QStringLiteral("11"));
    EXPECT_EQ(f.state.values.location.latS, QStringLiteral("2"));
    EXPECT_EQ(f.state.values.location.altitude, QStringLiteral("545"));
    EXPECT_TRUE(f.sink.boxes().empty());

    QTimer::singleShot(20, [this] { pty.write(kRmc + kGga); });
    dialog.ReadGpsNmea(3);
    EXPECT_EQ(f.state.values.date.source, 1);
    EXPECT_EQ(f.state.values.date.inputScale, 0);
    EXPECT_EQ(f.state.values.date.fixed[2], QStringLiteral("1994"));
    EXPECT_EQ(f.state.values.date.fixed[5], QStringLiteral("19"));
}

// A sentence with a good checksum whose latitude is 95 degrees leaves every location
// field as it was (no minutes, no hemisphere) and says the unit gave no usable fix.
TEST_F(GpsDialog, PositionBeyondTheSphereLeavesTheSiteAlone)
{
    LocationTab &loc = f.state.values.location;
    loc.lonD = QStringLiteral("2");
    loc.lonM = QStringLiteral("20");
    loc.lonS = QStringLiteral("14");
    loc.east = 0;
    loc.latD = QStringLiteral("48");
    loc.latM = QStringLiteral("51");
    loc.latS = QStringLiteral("24");
    loc.south = 1;
    dialog.showValues();
    const LocationTab before = loc;
    const QByteArray bad = sentence("GPRMC,123519,A,9507.038,S,01131.000,W,022.4,084.4,230394,003.1,W");
    QTimer::singleShot(20, [this, bad] { pty.write(bad + kGga); });
    QTimer::singleShot(1500, [this, bad] { pty.write(bad + kGga); });
    dialog.ReadGpsNmea(1);
    EXPECT_EQ(loc.lonD, before.lonD);
    EXPECT_EQ(loc.lonM, before.lonM);
    EXPECT_EQ(loc.lonS, before.lonS);
    EXPECT_EQ(loc.east, before.east);
    EXPECT_EQ(loc.latD, before.latD);
    EXPECT_EQ(loc.latM, before.latM);
    EXPECT_EQ(loc.latS, before.latS);
    EXPECT_EQ(loc.south, before.south);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8646"));
}

// A receiver whose RMC sentences come without N/S and E/W: the location fields stay as
// they were and the one box says the unit was found without a fix.
TEST_F(GpsDialog, PositionWithoutHemispheresSaysNoFix)
{
    LocationTab &loc = f.state.values.location;
    loc.lonD = QStringLiteral("2");
    loc.east = 0;
    loc.latD = QStringLiteral("48");
    loc.south = 1;
    dialog.showValues();
    const LocationTab before = loc;
    const QByteArray blank = sentence("GPRMC,123519,A,4807.038,,01131.000,,022.4,084.4,230394,003.1,W");
    QTimer::singleShot(20, [this, blank] { pty.write(blank + kGga); });
    QTimer::singleShot(1100, [this, blank] { pty.write(blank + kGga); });
    dialog.ReadGpsNmea(1);
    EXPECT_EQ(loc.lonD, before.lonD);
    EXPECT_EQ(loc.east, before.east);
    EXPECT_EQ(loc.latD, before.latD);
    EXPECT_EQ(loc.south, before.south);
    EXPECT_EQ(loc.altitude, before.altitude);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8646"));
}

TEST_F(GpsDialog, ClockIsSetOnlyAfterTheQuestionAndNtpIsReported)
{
    dialog.showValues();
    int sets = 0;
    dialog.hooks.setClock = [&sets](const NmeaDateTime &t) {
        ++sets;
        EXPECT_EQ(t.year, 1994);
        return ClockSetResult::NtpActive;
    };
    f.sink.presetAnswer(core::No);
    QTimer::singleShot(20, [this] { pty.write(kRmc + kGga); });
    dialog.ReadGpsNmea(2);
    EXPECT_EQ(sets, 0);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(QStringLiteral("23/03/1994 12:35:19 UTC")));
    f.sink.clear();
    f.sink.presetAnswer(core::Yes);
    QTimer::singleShot(20, [this] { pty.write(kRmc + kGga); });
    dialog.ReadGpsNmea(2);
    EXPECT_EQ(sets, 1);
    ASSERT_EQ(f.sink.boxes().size(), 2u);
    EXPECT_EQ(f.sink.boxes()[1].text, QStringLiteral("9612"));
}

// A receiver whose RMC sentences give 32/13/1999 25:61:99: the fixed-date reading leaves the
// date tab as it was, the clock reading neither asks nor sets the clock; one box says the unit
// gave no fix.
TEST_F(GpsDialog, ADateThatIsNoInstantReachesNeitherTheBoxesNorTheClock)
{
    dialog.showValues();
    const auto before = f.state.values.date;
    int sets = 0;
    dialog.hooks.setClock = [&sets](const NmeaDateTime &) {
        ++sets;
        return ClockSetResult::Set;
    };
    const QByteArray bad = sentence("GPRMC,256199.00,A,4807.038,N,01131.000,E,022.4,084.4,321399,003.1,W");
    for (int mode : {3, 2}) {
        SCOPED_TRACE(mode);
        f.sink.clear();
        f.sink.presetAnswer(core::Yes);
        QTimer::singleShot(20, [this, bad] { pty.write(bad + kGga); });
        QTimer::singleShot(1100, [this, bad] { pty.write(bad + kGga); });
        dialog.ReadGpsNmea(mode);
        EXPECT_EQ(f.state.values.date.source, before.source);
        EXPECT_EQ(f.state.values.date.inputScale, before.inputScale);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.state.values.date.fixed[i], before.fixed[i]) << i;
        EXPECT_EQ(sets, 0);
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("8646"));
    }
}

// A reading whose line goes away: one box, the lost line and its device, instead of "no NMEA
// data" (7669) that would send the user checking the receiver's speed.
TEST_F(GpsDialog, ALineLostDuringTheReadingIsSaidLost)
{
    dialog.showValues();
    QTimer::singleShot(50, [this] {
        ::close(pty.master);
        pty.master = -1;
    });
    QElapsedTimer t;
    t.start();
    dialog.ReadGpsNmea(1);
    EXPECT_LT(t.elapsed(), 4000);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_TRUE(f.sink.boxes()[0].text.startsWith(QStringLiteral("9218"))) << f.sink.boxes()[0].text.toStdString();
    EXPECT_TRUE(f.sink.boxes()[0].text.contains(pty.path)) << f.sink.boxes()[0].text.toStdString();
}

// The three GPS buttons of the dialog, clicked with a device typed in the GPS port field that
// is not there: each says the device and why, in one box.
TEST_F(GpsDialog, EachGpsButtonSaysTheDeviceThatDidNotOpenAndWhy)
{
    dialog.showValues();
    dialog.show();
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("txtGPSComPortNumber"));
    ASSERT_NE(field, nullptr);
    const QString device = QStringLiteral("/dev/qor-unplugged-gps");
    field->clear();
    QTest::keyClicks(field, device);
    for (const char *name : {"cmdGPSNMEAPosition", "cmdSyncGPSNMEADateAndTime", "cmdSetGPSNMEADateAndTime"}) {
        SCOPED_TRACE(name);
        auto *b = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        f.sink.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        const QString said = f.sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("7666"))) << said.toStdString();
        EXPECT_TRUE(said.contains(device)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("9442"))) << "the box does not say why: " << said.toStdString();
    }
}

// A GPS port that does not open is said with its device and the system's reason, whatever
// stands at its path; a port number the system does not list is said as such.
TEST_F(GpsDialog, APortThatCannotOpenIsSaidWithItsDeviceAndTheReason)
{
    QTemporaryDir dir;
    test::HeldPty held;
    ASSERT_FALSE(held.path.isEmpty());
    std::vector<test::DeviceShape> shapes = test::deviceShapes(held);
    shapes.push_back({"a port number the system does not list", [](const QString &) { return QStringLiteral("999"); },
                      9441, false});
    int n = 0;
    for (const test::DeviceShape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString device = shape.prepare(dir.filePath(QStringLiteral("gps%1").arg(++n)));
        if (device.isEmpty()) {
            ADD_FAILURE() << "the shape could not be made";
            continue;
        }
        f.sink.clear();
        f.params.set(core::StrKey::Gps_nmea_device, QString());
        f.state.values.misc.gpsPort = device;
        dialog.showValues();
        if (shape.ordinaryUser) {
            const test::OrdinaryRights rights(dir.path());
            if (!rights.held() || ::geteuid() == 0) {
                if (::geteuid() == 0)
                    ADD_FAILURE() << "no ordinary user's rights could be taken";
                continue;
            }
            dialog.ReadGpsNmea(1);
        } else {
            dialog.ReadGpsNmea(1);
        }
        ASSERT_EQ(f.sink.boxes().size(), 1u);
        const QString said = f.sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("7666"))) << said.toStdString();
        if (device.startsWith(QLatin1Char('/'))) {
            EXPECT_TRUE(said.contains(device)) << "the box does not name the device: " << said.toStdString();
        }
        EXPECT_TRUE(said.contains(QString::number(shape.reason))) << "the box does not say why: " << said.toStdString();
    }
}

} // namespace
