// The socket command set: replies, error texts in check order, reply forms, and what the
// application of a valid request writes.
#include "automation/tcpcommands.h"

#include "support/fixedsettings.h"
#include "support/sexagesimalcases.h"

#include <gtest/gtest.h>

#include <cmath>

// Failing rows print the texts, not their bytes.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace qor::automation;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::ParamStore;
using qor::core::ParamTable;
using qor::core::SngKey;
using qor::core::StrKey;

namespace {

// The degree sign is built from its code point, so the expected texts do not depend on how the
// source file is encoded. It is defined above the row tables because namespace-scope objects in
// one file are initialised in order of definition, and the tables copy it into their expected
// replies.
const QString kDeg = QString(QChar(0xB0));

// Centre 12 h 30 m 0 s, +45° 0' 0"; field 2° x 2°; a field map; Paris-like site.
std::unique_ptr<ParamStore> makeStore()
{
    // Starts from a fixed environment and then sets what the replies and change checks below rely
    // on. Altering a value here moves expected texts throughout the file: 12 h 30 m is the
    // "12.500000" that getra answers, and 12.5 is also the value sent where no change is expected.
    auto p = std::make_unique<ParamStore>(qor::test::fixedSettingsEnvironment());
    p->set(IntKey::Ra_h, 12);
    p->set(IntKey::Ra_m, 30);
    p->set(IntKey::Ra_s, 0);
    p->set(IntKey::De_d, 45);
    p->set(IntKey::De_m, 0);
    p->set(IntKey::De_s, 0);
    // A declination between -1 and 0 has zero whole degrees, and an integer zero cannot carry a
    // minus sign, so this separate flag does. It starts at 0 because the centre is at +45°.
    p->set(IntKey::De_negzero, 0);
    p->set(IntKey::Field_x_d, 2);
    p->set(IntKey::Field_x_m, 0);
    p->set(IntKey::Field_x_s, 0);
    p->set(IntKey::Field_y_d, 2);
    p->set(IntKey::Field_y_m, 0);
    p->set(IntKey::Field_y_s, 0);
    p->set(IntKey::Field_square, 1);
    // 1 is the map type reported as "field" and 0 the one reported as "horizon". Mirrors and
    // rotation take effect on the field map, so the store starts with it.
    p->set(IntKey::Map_field, 1);
    p->set(IntKey::Map_symmetry_H, 0);
    p->set(IntKey::Map_symmetry_V, 0);
    p->set(SngKey::Map_field_rotation, 0.0f);
    // The site is 48°50'11" north, answered as 48 + 50/60 + 11/3600 = 48.836389. Degrees, minutes
    // and seconds are magnitudes; the hemisphere is in the flag, here 0 for north.
    p->set(IntKey::Latitude_d, 48);
    p->set(IntKey::Latitude_m, 50);
    p->set(DblKey::Latitude_s, 11.0);
    p->set(IntKey::Latitude_south, 0);
    p->set(IntKey::Longitude_d, 2);
    p->set(IntKey::Longitude_m, 20);
    p->set(DblKey::Longitude_s, 14.0);
    // The longitude flag runs the other way from the latitude one: 1 means east and a positive
    // reply, 0 means west and a negative one. 2°20'14" east is answered as 2.337222.
    p->set(IntKey::Longitude_east, 1);
    // A non-zero listed location, so that a test can tell whether a request cleared it. A changed
    // site sets it to 0, while sending the same site again leaves 3.
    p->set(IntKey::Predef_loc, 3);
    p->set(IntKey::Date_PC_time, 1);
    p->set(IntKey::Date_local_time, 0);
    return p;
}

// Every setting as its file text, to compare a store with its snapshot.
QStringList snapshot(const ParamStore &p)
{
    // Walks the tables and their indices rather than a list of keys, so a write to an unexpected
    // setting shows up too. The decimal separator is fixed to a point, which keeps the texts
    // independent of the locale.
    QStringList all;
    for (ParamTable t : qor::core::kParamTables)
        for (int i = 0; i < qor::core::paramCount(t); ++i)
            all << p.valueText(t, i, u'.');
    return all;
}

// Stands in for the application around the command code: it owns the settings, supplies the
// selected object, the instant and the time zone, and counts the calls made to the hooks. The
// counters add up over the life of one Session, so a test that sends several requests checks
// running totals.
struct Session {
    std::unique_ptr<ParamStore> params = makeStore();
    // Both coordinates at -1000 mean that no object is selected, and the getselected commands then
    // answer an error. A test that needs a selection assigns radians to both.
    double selectedRa = -1000.0;
    double selectedDe = -1000.0;
    vur::DateRecord instant;
    // Hours added to universal time for the local reply: 21:04:09 is answered as 23:04:09.
    double zone = 2.0;
    int recomputes = 0;
    int redraws = 0;
    int markerUpdates = 0;
    int rectangular = 0;
    int siteUpdates = 0;
    int instantUpdates = 0;

    // Runs one request in two stages: the commands are checked and answered first, and the changes
    // they collected are written afterwards. A get therefore answers with the settings as they
    // were before its own request, and tests read a new value back in a second request.
    TcpCommandResult send(const QString &request)
    {
        TcpCommandState state{*params, selectedRa, selectedDe, instant, zone};
        // Requests are filled with blanks up to the fixed length, as the command code takes them.
        // leftJustified does not cut a longer text. The blanks after the last semicolon are not
        // reported as a command, which is why "getra" without one is answered by a bare OK.
        TcpCommandResult r = ExecuteTcpCommands(request.leftJustified(kRequestLength, u' '), state);
        // A request with an error is not applied at all, so the hooks stay uncalled and the valid
        // commands that came before the error have no effect.
        if (!r.error) {
            TcpApplyHooks h;
            h.recomputeChart = [this] { ++recomputes; };
            h.requestChartRedraw = [this] { ++redraws; };
            h.fieldMarkersChanged = [this] { ++markerUpdates; };
            h.showRectangularField = [this] { ++rectangular; };
            h.updateObserverSite = [this] { ++siteUpdates; };
            h.updateChartInstant = [this] { ++instantUpdates; };
            ApplyTcpChanges(r.pending, *params, h);
        }
        return r;
    }
    // The reply without its closing CR LF.
    QString reply(const QString &request)
    {
        const QString r = send(request).reply;
        EXPECT_TRUE(r.endsWith(QStringLiteral("\r\n"))) << r.toStdString();
        return r.chopped(2);
    }
};

// One request and its whole expected reply, without the closing CR LF that Session::reply removes
// after checking it.
struct ReplyRow {
    const char *name;
    const char *request;
    QString reply;
};

class Replies : public testing::TestWithParam<ReplyRow> {};

TEST_P(Replies, AnswerAsTheClientsExpect)
{
    Session s;
    s.selectedRa = 3.14159265359 / 2; // 6 h
    // Half a degree south, in radians. The whole degrees are zero here, so the expected "-00"
    // shows that the sign is taken from the value and not from its integer part.
    s.selectedDe = -0.5 * 3.141592653589793 / 180.0;
    s.instant.Day = 5;
    s.instant.Month = 1;
    s.instant.Year = 2025;
    s.instant.Hour = 21;
    s.instant.Minute = 4;
    // 9.4 s rounds down to the 09 in the date replies. The case that rounds up and carries into
    // the next day is in the sexagesimal test below.
    s.instant.Second = 9.4;
    const ReplyRow &row = GetParam();
    EXPECT_EQ(s.reply(QString::fromUtf8(row.request)), row.reply) << row.request;
}

// A successful reply lists the answers in request order and ends with OK; an error replaces
// everything collected so far. "setra=5;getra;" answers 12.500000 because the change is not
// written yet. Command names match in either case, but an unknown name is echoed as typed,
// including a trailing blank. Numbers take a decimal point, not a comma, and no leading blank. The
// upper limits differ: 24 is refused for the right ascension, while 200 is accepted for the field.
const ReplyRow kReplyRows[] = {
    {"GetRaDe", "getra;getde;", QStringLiteral("12.500000;45.000000;OK")},
    {"NoSemicolonNoCommand", "getra", QStringLiteral("OK")},
    {"UpperCaseName", "GETRA;", QStringLiteral("12.500000;OK")},
    {"ValueOnGetIgnored", "getra=5;", QStringLiteral("12.500000;OK")},
    {"BlankAfterName", "getra ;", QStringLiteral("Error;Unknow command: getra ")},
    {"UnknownKeepsCase", "Foo=1;", QStringLiteral("Error;Unknow command: Foo")},
    {"EmptyCommand", "getra;;", QStringLiteral("Error;Unknow command: ")},
    {"GetsReadStateBefore", "setra=5;getra;", QStringLiteral("12.500000;OK")},
    {"ErrorDropsCollected", "getra;setra=abc;", QStringLiteral("Error;Ra value is not a valid number.")},
    {"DecimalComma", "setra=1,5;", QStringLiteral("Error;Ra value is not a valid number.")},
    {"BlankInNumber", "setra= 5;", QStringLiteral("Error;Ra value is not a valid number.")},
    {"RaRange", "setra=25;getra;", QStringLiteral("Error;Ra value is invalid (must be between 0 and 24).")},
    {"RaTwentyFour", "setra=24;", QStringLiteral("Error;Ra value is invalid (must be between 0 and 24).")},
    {"RaHms", "getrahms;", QStringLiteral("12h30m00s;OK")},
    {"DeDms", "getdedms;", QStringLiteral("45") + kDeg + QStringLiteral("00'00\";OK")},
    {"FieldX", "getfieldx;getfieldxdms;", QStringLiteral("2.000000;02") + kDeg + QStringLiteral("00'00\";OK")},
    {"Latitude", "getlatitude;getlatitudedms;",
     QStringLiteral("48.836389;48") + kDeg + QStringLiteral("50'11\";OK")},
    {"LongitudePlain", "getlongitude;getlongitudedms;",
     QStringLiteral("2.337222;2") + kDeg + QStringLiteral("20'14\";OK")},
    {"SelectedRa", "getselectedra;getselectedrahms;", QStringLiteral("6.000000;06h00m00s;OK")},
    {"SelectedDe", "getselectedde;getselecteddedms;", QStringLiteral("-.500000;-00") + kDeg + QStringLiteral("30'00\";OK")},
    {"DateUt", "getdatetimeut;", QStringLiteral("05/01/2025 21:04:09;OK")},
    {"DateLocal", "getdatetimelocal;", QStringLiteral("05/01/2025 23:04:09;OK")},
    {"Zone", "getdeltagmt;getdeltautc;", QStringLiteral("2.000000;2.000000;OK")},
    {"MapType", "getmaptype;gethsymmetry;getvsymmetry;getrotation;",
     QStringLiteral("field;false;false;.000000;OK")},
    {"Quit", "quit;", QStringLiteral("OK")},
    {"QuitThenUnknown", "quit;foo;", QStringLiteral("Error;Unknow command: foo")},
    {"SetFieldTooSmall", "setfieldx=0.005;",
     QStringLiteral("Error;Field width is invalid (must be between 30\" and 200") + kDeg + QStringLiteral(").")},
    {"SetFieldTwoHundred", "setfieldx=200;", QStringLiteral("OK")},
    {"MarkerId", "setfieldmarker=c,1,1,0;", QStringLiteral("Error;Incorrect Field Marker ID (must be A or B).")},
    {"MarkerCount", "setfieldmarker=a,1,1;",
     QStringLiteral("Error;Incorrect number of arguments in the SetFieldMarker command.")},
    {"DateNotFixedForm", "setdatetime=5/1/2025 21:04:09;", QStringLiteral("Error;Invalid Date and Time.")},
    {"DateNotInCalendar", "setdatetime=99/99/2025 21:04:09;", QStringLiteral("Error;Invalid Date and Time.")},
    {"DateFebruary30", "setdatetime=30/02/2025 21:04:09;", QStringLiteral("Error;Invalid Date and Time.")},
    {"DateHour24", "setdatetime=05/01/2025 24:00:00;", QStringLiteral("Error;Invalid Date and Time.")},
    {"DateValid", "setdatetime=05/01/2025 21:04:09;", QStringLiteral("OK")},
};
// The row's name becomes part of the test's name, so it must be unique within its table and hold
// only characters that GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, Replies, testing::ValuesIn(kReplyRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Every check's error, in the order of its row; a request holding it changes nothing.
struct ErrorRow {
    const char *name;
    // Must end with its own semicolon: the test puts valid commands directly before and after it,
    // and without the semicolon the text would run into setmaptype.
    const char *request;
    QString error;
};
class Errors : public testing::TestWithParam<ErrorRow> {};

TEST_P(Errors, ReplyTheirTextAndChangeNothing)
{
    Session s;
    const QStringList before = snapshot(*s.params);
    // The faulty command sits between valid ones. The two before it must lose their effect, and
    // the one after it must not be reached or applied.
    const TcpCommandResult r = s.send(QStringLiteral("setra=5;setde=10;") + QString::fromUtf8(GetParam().request)
                                      + QStringLiteral("setmaptype=horizon;"));
    EXPECT_EQ(r.reply, GetParam().error + QStringLiteral("\r\n"));
    EXPECT_TRUE(r.error);
    EXPECT_FALSE(r.quit);
    // Session::send does not apply a request with an error, so a difference here would mean that
    // the checking stage itself wrote to the store.
    EXPECT_EQ(snapshot(*s.params), before);
    EXPECT_EQ(s.recomputes, 0);
    // The gets answer as before.
    EXPECT_EQ(s.reply(QStringLiteral("getra;getde;getmaptype;")), QStringLiteral("12.500000;45.000000;field;OK"));
}

const QString kE = QStringLiteral("Error;");
// Several rows hold more than one fault to pin the order of the checks. "a,x,y,z" is answered for
// X although Y and the rotation are no numbers either, and "a,91,y,z" shows that X is checked for
// its range before Y is read. An exponent such as 1e5 does not count as a number, and a set
// command without a value gets the same text as one with a bad value.
const ErrorRow kErrorRows[] = {
    {"RaNotNumber", "setra=x;", kE + "Ra value is not a valid number."},
    {"RaEmpty", "setra;", kE + "Ra value is not a valid number."},
    {"RaNegative", "setra=-1;", kE + "Ra value is invalid (must be between 0 and 24)."},
    {"DeNotNumber", "setde=1e5;", kE + "De value is not a valid number."},
    {"DeRange", "setde=90.5;", kE + "De value is invalid (must be between -90 and 90)."},
    {"NoObjectRa", "getselectedra;", kE + "No object selected."},
    {"NoObjectRaHms", "getselectedrahms;", kE + "No object selected."},
    {"NoObjectDe", "getselectedde;", kE + "No object selected."},
    {"NoObjectDeDms", "getselecteddedms;", kE + "No object selected."},
    {"FieldXNotNumber", "setfieldx=--1;", kE + "Field width value is not a valid number."},
    {"FieldXRange", "setfieldx=200.1;", kE + "Field width is invalid (must be between 30\" and 200" + kDeg + ")."},
    {"FieldYNotNumber", "setfieldy=-;", kE + "Field height value is not a valid number."},
    {"FieldYRange", "setfieldy=0;", kE + "Field height is invalid (must be between 30\" and 200" + kDeg + ")."},
    {"LatNotNumber", "setlatitude=4 5;", kE + "Latitude value is not a valid number."},
    {"LatRange", "setlatitude=-90.01;", kE + "Latitude is invalid (must be between -90" + kDeg + " and +90" + kDeg + ")."},
    {"LonNotNumber", "setlongitude=e;", kE + "Longitude value is not a valid number."},
    {"LonRange", "setlongitude=180.5;",
     kE + "Longitude is invalid (must be between -180" + kDeg + " and +180" + kDeg + ")."},
    {"Date", "setdatetime=now;", kE + "Invalid Date and Time."},
    {"MapType", "setmaptype=polar;", kE + "Invalid Field Type value."},
    {"HSym", "sethsymmetry=1;", kE + "Invalid Horizontal Symmetry."},
    {"VSym", "setvsymmetry=yes;", kE + "Invalid Vertical Symmetry."},
    {"RotNotNumber", "setrotation=;", kE + "Field Rotation value is not a number."},
    {"RotRange", "setrotation=360;",
     kE + "Invalid Field Rotation value (must be between -359.999" + kDeg + " and +359.999" + kDeg + ")."},
    {"MarkerCount", "setfieldmarker=a;", kE + "Incorrect number of arguments in the SetFieldMarker command."},
    {"MarkerId", "setfieldmarker=,1,1,1;", kE + "Incorrect Field Marker ID (must be A or B)."},
    {"MarkerXNotNumber", "setfieldmarker=a,x,y,z;", kE + "X Axis value for Field Marker is not a number."},
    {"MarkerXRange", "setfieldmarker=a,91,y,z;",
     kE + "Invalid X Axis value for Field Marker (must be between 0 and 90" + kDeg + ")."},
    {"MarkerYNotNumber", "setfieldmarker=a,1,y,z;", kE + "Y Axis value for Field Marker is not a number."},
    {"MarkerYRange", "setfieldmarker=b,1,-1,z;",
     kE + "Invalid Y Axis value for Field Marker (must be between 0 and 90" + kDeg + ")."},
    {"MarkerRotNotNumber", "setfieldmarker=b,1,1,z;", kE + "Rotation value for Field Marker is not a number."},
    {"MarkerRotRange", "setfieldmarker=b,1,1,360;",
     kE + "Invalid Rotation value for Field Marker (must be between 0 and 360" + kDeg + ")."},
    {"Unknown", "setra2=1;", kE + "Unknow command: setra2"},
};
INSTANTIATE_TEST_SUITE_P(Table, Errors, testing::ValuesIn(kErrorRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Decimals have six places and no zero before the point, so 0.5 is ".500000" and -0.25 is
// "-.250000". The two-digit form pads the number without counting its sign and leaves longer
// numbers whole.
TEST(TcpReplyForms, DecimalAndTwoDigits)
{
    EXPECT_EQ(FormatDecimal(12.5), QStringLiteral("12.500000"));
    EXPECT_EQ(FormatDecimal(0.5), QStringLiteral(".500000"));
    EXPECT_EQ(FormatDecimal(-0.25), QStringLiteral("-.250000"));
    EXPECT_EQ(FormatDecimal(0), QStringLiteral(".000000"));
    // Rounded to six places this is zero, and the reply must not keep a minus sign in front of it.
    EXPECT_EQ(FormatDecimal(-0.0000001), QStringLiteral(".000000"));
    EXPECT_EQ(FormatDecimal(12.6997222222), QStringLiteral("12.699722"));
    EXPECT_EQ(FormatTwoDigits(5), QStringLiteral("05"));
    EXPECT_EQ(FormatTwoDigits(-5), QStringLiteral("-05"));
    EXPECT_EQ(FormatTwoDigits(120), QStringLiteral("120"));
    EXPECT_EQ(FormatTwoDigits(0), QStringLiteral("00"));
}

TEST(TcpCommands, RightAscensionPartsAreRoundedOnceWithTheirCarries)
{
    Session s;
    // 12.7 h is 12 h 42 min 00 s, not the 12 h 41 min 59.99999 s of its binary value cut.
    EXPECT_EQ(s.reply(QStringLiteral("setra=12.7;")), QStringLiteral("OK"));
    EXPECT_EQ(s.params->get(IntKey::Ra_h), 12);
    EXPECT_EQ(s.params->get(IntKey::Ra_m), 42);
    EXPECT_EQ(s.params->get(IntKey::Ra_s), 0);
    EXPECT_EQ(s.reply(QStringLiteral("getra;")), QStringLiteral("12.700000;OK"));
    // The first reply still shows 12h42m00s, because the get is answered before the .5 of the same
    // request is written. The next request shows it as 00h30m00s.
    EXPECT_EQ(s.reply(QStringLiteral("setra=.5;getrahms;")), QStringLiteral("12h42m00s;OK"));
    EXPECT_EQ(s.reply(QStringLiteral("getrahms;")), QStringLiteral("00h30m00s;OK"));
}

TEST(TcpCommands, SmallNegativeDeclinationKeepsItsSignInTheFlag)
{
    Session s;
    EXPECT_EQ(s.reply(QStringLiteral("setde=-0.5;")), QStringLiteral("OK"));
    // The stored degrees are a plain 0, the same as for +0.5; only De_negzero tells the two apart.
    EXPECT_EQ(s.params->get(IntKey::De_d), 0);
    EXPECT_EQ(s.params->get(IntKey::De_m), 30);
    EXPECT_EQ(s.params->get(IntKey::De_negzero), 1);
    EXPECT_EQ(s.reply(QStringLiteral("getde;getdedms;")),
              QStringLiteral("-.500000;-00") + kDeg + QStringLiteral("30'00\";OK"));
    // Seconds that round to 60 carry into the minutes and the degrees.
    EXPECT_EQ(s.reply(QStringLiteral("setde=10.99999;getdedms;")), QStringLiteral("-00") + kDeg + QStringLiteral("30'00\";OK"));
    EXPECT_EQ(s.reply(QStringLiteral("getdedms;")), QStringLiteral("11") + kDeg + QStringLiteral("00'00\";OK"));
    EXPECT_EQ(s.reply(QStringLiteral("setde=-12.5;getdedms;")), QStringLiteral("11") + kDeg + QStringLiteral("00'00\";OK"));
    EXPECT_EQ(s.reply(QStringLiteral("getdedms;")), QStringLiteral("-12") + kDeg + QStringLiteral("30'00\";OK"));
}

// Every sexagesimal reply at every carry boundary, against the exact integer rounding of
// the value sent: the centre set by setra and setde, the selected object, the site set by
// setlatitude and setlongitude or kept with a fraction of a second, and the chart's instant.
TEST(TcpCommands, SexagesimalRepliesRoundOnceAtEveryBoundary)
{
    using qor::test::Digits;
    using qor::test::ExactSexagesimal;
    using qor::test::RoundExactly;
    Session s;
    // Fixed notation, since the commands refuse a number written with an exponent, which a very
    // small value could otherwise get.
    auto number = [](double v) { return QString::number(v, 'f', 10); };
    auto hms = [](const ExactSexagesimal &e) {
        return Digits(e.whole) + 'h' + Digits(e.minutes) + 'm' + Digits(e.seconds) + 's';
    };
    auto dms = [](const ExactSexagesimal &e) {
        return (e.negative ? QStringLiteral("-") : QString()) + Digits(e.whole) + kDeg + Digits(e.minutes) + '\'' +
               Digits(e.seconds) + '"';
    };
    // Each value is checked along two paths: stored by setra as hours, minutes and seconds and
    // read back, then given in radians as the selected object. Both must agree with the same exact
    // rounding.
    for (const auto &c : qor::test::HourCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 24);
        EXPECT_EQ(s.reply(QStringLiteral("setra=") + number(c.value()) + ';'), QStringLiteral("OK")) << c.name;
        EXPECT_EQ(s.reply(QStringLiteral("getrahms;")), hms(e) + QStringLiteral(";OK")) << c.name;
        s.selectedRa = c.hourRadians();
        s.selectedDe = 0.0;
        EXPECT_EQ(s.reply(QStringLiteral("getselectedrahms;")), hms(e) + QStringLiteral(";OK")) << c.name;
    }
    // The same angles go to the declination, the selected object, the latitude and the longitude.
    // They must therefore stay within -90 to 90, the narrowest of the accepted ranges, or the sets
    // would not answer OK.
    for (const auto &c : qor::test::PolarAngleCases()) {
        const ExactSexagesimal e = RoundExactly(c.micro, false);
        EXPECT_EQ(s.reply(QStringLiteral("setde=") + number(c.value()) + ';'), QStringLiteral("OK")) << c.name;
        EXPECT_EQ(s.reply(QStringLiteral("getdedms;")), dms(e) + QStringLiteral(";OK")) << c.name;
        s.selectedRa = 0.0;
        s.selectedDe = c.degreeRadians();
        EXPECT_EQ(s.reply(QStringLiteral("getselecteddedms;")), dms(e) + QStringLiteral(";OK")) << c.name;
        EXPECT_EQ(s.reply(QStringLiteral("setlatitude=") + number(c.value()) + ';'), QStringLiteral("OK")) << c.name;
        EXPECT_EQ(s.reply(QStringLiteral("getlatitudedms;")), dms(e) + QStringLiteral(";OK")) << c.name;
        EXPECT_EQ(s.reply(QStringLiteral("setlongitude=") + number(c.value()) + ';'), QStringLiteral("OK")) << c.name;
        // The longitude reply does not pad its parts with zeros, unlike the latitude and the
        // declination, so its text is built here with plain numbers: 2°21'0" and not 02°21'00".
        EXPECT_EQ(s.reply(QStringLiteral("getlongitudedms;")),
                  (e.negative ? QStringLiteral("-") : QString()) + QString::number(e.whole) + kDeg +
                      QString::number(e.minutes) + '\'' + QString::number(e.seconds) + QStringLiteral("\";OK"))
            << c.name;
    }
    // A site kept with a fraction of a second (the options' boxes take one).
    s.params->set(IntKey::Latitude_d, 48);
    // Written directly to the store because setlatitude keeps whole seconds. 59.5 s rounds to 60,
    // which makes 60 minutes and then 49°, and the south flag gives the minus sign.
    s.params->set(IntKey::Latitude_m, 59);
    s.params->set(DblKey::Latitude_s, 59.5);
    s.params->set(IntKey::Latitude_south, 1);
    EXPECT_EQ(s.reply(QStringLiteral("getlatitudedms;")), QStringLiteral("-49") + kDeg + QStringLiteral("00'00\";OK"));
    s.params->set(IntKey::Longitude_d, 2);
    s.params->set(IntKey::Longitude_m, 20);
    // 59.7 s rounds to 60 and carries once, from 20 to 21 minutes, while the degrees stay at 2.
    // The east flag at 0 makes the reply negative.
    s.params->set(DblKey::Longitude_s, 59.7);
    s.params->set(IntKey::Longitude_east, 0);
    EXPECT_EQ(s.reply(QStringLiteral("getlongitudedms;")), QStringLiteral("-2") + kDeg + QStringLiteral("21'0\";OK"));
    // The instant at 23:59:59.6 on 31 December is 1 January at 00:00:00.
    s.instant.Day = 31;
    s.instant.Month = 12;
    s.instant.Year = 2024;
    s.instant.Hour = 23;
    s.instant.Minute = 59;
    s.instant.Second = 59.6;
    EXPECT_EQ(s.reply(QStringLiteral("getdatetimeut;")), QStringLiteral("01/01/2025 00:00:00;OK"));
    // Just below the half second nothing carries, and the same evening keeps its day, month and
    // year.
    s.instant.Second = 59.4;
    EXPECT_EQ(s.reply(QStringLiteral("getdatetimeut;")), QStringLiteral("31/12/2024 23:59:59;OK"));
}

TEST(TcpCommands, EqualValuesChangeNothingAndCauseNoRecomputation)
{
    Session s;
    // Every value equals what the store already holds, although some are sent in another form:
    // 12.5 is stored as 12 h 30 m 0 s. The comparison is made on the stored parts, so nothing
    // counts as changed.
    EXPECT_EQ(s.reply(QStringLiteral("setra=12.5;setde=45;setfieldx=2;setmaptype=field;setrotation=0;")),
              QStringLiteral("OK"));
    EXPECT_EQ(s.recomputes, 0);
    // The intermediate value 1 differs from the store but is replaced before anything is written,
    // so the request as a whole changes nothing.
    EXPECT_EQ(s.reply(QStringLiteral("setra=1;setra=12.5;")), QStringLiteral("OK")); // the last one wins
    EXPECT_EQ(s.recomputes, 0);
    EXPECT_EQ(s.reply(QStringLiteral("setra=5;setde=-10;")), QStringLiteral("OK"));
    EXPECT_EQ(s.recomputes, 1); // once for the request
}

TEST(TcpCommands, DifferentWidthAndHeightMakeARectangularField)
{
    Session s;
    // The store starts with a square field of 2° by 2°. Unequal sides must clear the square flag
    // and turn on FullFieldVisible, and the rectangular-field hook is called once for the two
    // commands together.
    EXPECT_EQ(s.reply(QStringLiteral("setfieldx=3;setfieldy=1.5;")), QStringLiteral("OK"));
    EXPECT_EQ(s.params->get(IntKey::Field_square), 0);
    EXPECT_EQ(s.params->get(IntKey::FullFieldVisible), 1);
    EXPECT_EQ(s.rectangular, 1);
    EXPECT_EQ(s.reply(QStringLiteral("getfieldx;getfieldydms;")),
              QStringLiteral("3.000000;01") + kDeg + QStringLiteral("30'00\";OK"));
}

struct SiteRow {
    const char *name;
    const char *request;
    int d, m;
    double s;
    // Expected hemisphere flag, whose meaning depends on the row: for a latitude 1 is south, a
    // negative value, and for a longitude 1 is east, a positive one. The degrees and minutes above
    // are magnitudes.
    int flag;
    bool latitude;
};
class SiteRounding : public testing::TestWithParam<SiteRow> {};

TEST_P(SiteRounding, CarriesIntoMinutesAndDegreesAndHoldsAtTheLimit)
{
    Session s;
    const SiteRow &row = GetParam();
    EXPECT_EQ(s.reply(QString::fromUtf8(row.request)), QStringLiteral("OK"));
    const ParamStore &p = *s.params;
    if (row.latitude) {
        EXPECT_EQ(p.get(IntKey::Latitude_d), row.d);
        EXPECT_EQ(p.get(IntKey::Latitude_m), row.m);
        // Compared exactly, without a tolerance, because the seconds must have been rounded to a
        // whole number before they are stored.
        EXPECT_EQ(p.get(DblKey::Latitude_s), row.s);
        EXPECT_EQ(p.get(IntKey::Latitude_south), row.flag);
    } else {
        EXPECT_EQ(p.get(IntKey::Longitude_d), row.d);
        EXPECT_EQ(p.get(IntKey::Longitude_m), row.m);
        EXPECT_EQ(p.get(DblKey::Longitude_s), row.s);
        EXPECT_EQ(p.get(IntKey::Longitude_east), row.flag);
    }
    // The store started with listed location 3; a site set by coordinates no longer matches the
    // list, so the choice returns to 0.
    EXPECT_EQ(p.get(IntKey::Predef_loc), 0);
    EXPECT_EQ(s.siteUpdates, 1);
}

// -33.86° is 33° and 51.6', hence 51' and 36". 89.99999° is 89°59'59.964" and carries all the way
// to 90°0'0", which must stop exactly at the limit; -179.99999 does the same at 180° and stays
// west.
const SiteRow kSiteRows[] = {
    {"NearNorthPole", "setlatitude=89.99999;", 90, 0, 0.0, 0, true},
    {"NorthOf46South", "setlatitude=-45.99999;", 46, 0, 0.0, 1, true},
    {"Sydney", "setlatitude=-33.86;", 33, 51, 36.0, 1, true},
    {"EastPositive", "setlongitude=2.5;", 2, 30, 0.0, 1, false},
    {"West", "setlongitude=-71.25;", 71, 15, 0.0, 0, false},
    {"Antimeridian", "setlongitude=-179.99999;", 180, 0, 0.0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Table, SiteRounding, testing::ValuesIn(kSiteRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TcpCommands, TheSameSiteTwiceLeavesTheListedLocationAlone)
{
    Session s;
    // 48.836389° is about 48°50'11.0004", which rounds to the stored 11". The site is compared
    // after the rounding, so the six decimals that getlatitude answers can be sent back without
    // losing the listed location.
    EXPECT_EQ(s.reply(QStringLiteral("setlatitude=48.836389;")), QStringLiteral("OK")); // 48°50'11"
    EXPECT_EQ(s.params->get(IntKey::Predef_loc), 3);
    EXPECT_EQ(s.siteUpdates, 0);
    EXPECT_EQ(s.recomputes, 0);
}

TEST(TcpCommands, MarkersKeepTheOtherMarkersValues)
{
    Session s;
    ParamStore &p = *s.params;
    // An unreadable marker text must not block the command. It is replaced by a full list in which
    // the marker that was not given has -1 in its six places.
    p.set(StrKey::Fm_ccd_dms, QStringLiteral("garbage"));
    EXPECT_EQ(s.reply(QStringLiteral("setfieldmarker=A,0.5,0.25,10;")), QStringLiteral("OK"));
    // Twelve numbers: degrees, minutes and seconds of X and then Y for marker A, followed by the
    // same for marker B. 0.5° becomes 0,30,0 and 0.25° becomes 0,15,0.
    EXPECT_EQ(p.get(StrKey::Fm_ccd_dms), QStringLiteral("0,30,0,0,15,0,-1,-1,-1,-1,-1,-1"));
    EXPECT_EQ(p.get(SngKey::Fm_ccd_dms_rota), 10.0f);
    EXPECT_EQ(p.get(IntKey::Fm_type), 2);
    EXPECT_EQ(p.get(IntKey::Fm_ccd_1), 1);
    EXPECT_EQ(s.markerUpdates, 1);
    EXPECT_EQ(s.recomputes, 0);
    // Markers are drawn over the chart, so a redraw is asked for and no recomputation.
    EXPECT_EQ(s.redraws, 1);
    // Both markers in one request, B first: each fills its own half of the list whatever the order
    // of the commands.
    EXPECT_EQ(s.reply(QStringLiteral("setfieldmarker=b,1,2,359.5;setfieldmarker=a,0.5,0.25,10;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(StrKey::Fm_ccd_dms), QStringLiteral("0,30,0,0,15,0,1,0,0,2,0,0"));
    EXPECT_EQ(p.get(SngKey::Fm_ccd_dms_rotb), 359.5f);
}

TEST(TcpCommands, MirrorsAndRotationOnAHorizonMapAreAcceptedWithoutEffect)
{
    Session s;
    // The store still holds a field map when this request arrives, so it is the map type asked for
    // in the same request that makes the mirror and the rotation ineffective. They are answered
    // with OK rather than an error.
    EXPECT_EQ(s.reply(QStringLiteral("setmaptype=horizon;sethsymmetry=true;setrotation=30;")), QStringLiteral("OK"));
    EXPECT_EQ(s.params->get(IntKey::Map_field), 0);
    EXPECT_EQ(s.params->get(IntKey::Map_symmetry_H), 0);
    EXPECT_EQ(s.params->get(SngKey::Map_field_rotation), 0.0f);
    EXPECT_EQ(s.reply(QStringLiteral("gethsymmetry;getrotation;getmaptype;")), QStringLiteral("N/A;N/A;horizon;OK"));
    // The reverse case: the return to the field map in the same request lets the mirror and the
    // rotation take effect. The words "field" and "true" are accepted in capitals too.
    EXPECT_EQ(s.reply(QStringLiteral("setmaptype=FIELD;setvsymmetry=TRUE;setrotation=-12.5;")), QStringLiteral("OK"));
    EXPECT_EQ(s.reply(QStringLiteral("getvsymmetry;getrotation;")), QStringLiteral("true;-12.500000;OK"));
}

TEST(TcpCommands, FixedDateAndClockChoices)
{
    Session s;
    ParamStore &p = *s.params;
    EXPECT_EQ(s.reply(QStringLiteral("setdatetime=05/01/2025 21:04:09;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(IntKey::Date_PC_time), 0);
    // The date is read day first: 05/01 is 5 January, not 1 May.
    EXPECT_EQ(p.get(IntKey::Date_day), 5);
    EXPECT_EQ(p.get(IntKey::Date_month), 1);
    EXPECT_EQ(p.get(IntKey::Date_year), 2025);
    EXPECT_EQ(p.get(IntKey::Date_hours), 21);
    EXPECT_EQ(p.get(IntKey::Date_minutes), 4);
    EXPECT_EQ(p.get(IntKey::Date_seconds), 9);
    EXPECT_EQ(s.instantUpdates, 1);
    EXPECT_EQ(s.reply(QStringLiteral("setdatetime=CurrentLoc;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(IntKey::Date_PC_time), 1);
    EXPECT_EQ(p.get(IntKey::Date_local_time), 1);
    EXPECT_EQ(s.reply(QStringLiteral("setdatetime=currentut;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(IntKey::Date_local_time), 0);
    // One update for the fixed date and one for each of the two clock choices. The second choice
    // counts as a change although the clock was already running, because it goes from local to
    // universal time.
    EXPECT_EQ(s.instantUpdates, 3);
    // The same fixed date again stops the clock again.
    EXPECT_EQ(s.reply(QStringLiteral("setdatetime=05/01/2025 21:04:09;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(IntKey::Date_PC_time), 0);
    // A fixed date and a clock choice in one request end with the clock.
    EXPECT_EQ(s.reply(QStringLiteral("setdatetime=06/01/2025 00:00:00;setdatetime=currentut;")), QStringLiteral("OK"));
    EXPECT_EQ(p.get(IntKey::Date_PC_time), 1);
}

TEST(TcpCommands, QuitIsReportedOnlyForAValidRequest)
{
    Session s;
    // A valid quit sets the flag for the caller. An error later in the request cancels it, and
    // without its semicolon "quit" is not a command at all.
    EXPECT_TRUE(s.send(QStringLiteral("quit;")).quit);
    EXPECT_FALSE(s.send(QStringLiteral("quit;foo;")).quit);
    EXPECT_FALSE(s.send(QStringLiteral("quit")).quit);
}

TEST(TcpCommands, ByteValuesOfAnyKindAreAnsweredNotCrashedOn)
{
    Session s;
    QString odd;
    // The characters include ";" itself (59), so the first command ends there and consists of the
    // characters 0 to 58. "=" is 61 and comes later, so that whole run is taken as the name.
    for (int c = 0; c < 256; ++c)
        odd += QChar(c);
    const TcpCommandResult r = s.send(odd + QStringLiteral(";"));
    EXPECT_TRUE(r.error);
    // Compared by its beginning only, since the echoed name that follows holds control characters,
    // starting with a null character.
    EXPECT_TRUE(r.reply.startsWith(QStringLiteral("Error;Unknow command: ")));
}

} // namespace
