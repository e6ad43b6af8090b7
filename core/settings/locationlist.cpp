#include "core/settings/locationlist.h"
#include "core/fileio.h"

#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <optional>

namespace qor::core {

namespace {

constexpr int kCannotOpenData = 418;
constexpr int kReadError = 421;
constexpr int kUserDefined = 422;
constexpr int kCheckPaths = 429;
constexpr int kUserFieldCount = 6134;
constexpr int kDataFieldError = 6135;
constexpr int kUserFieldError = 6136;

// Message shown when a 513th place is met. Its number in the text table, 420, holds another
// text, so the message is given here in full.
const QString kTooManyLocations = QStringLiteral(
    "Trop de localisations pré-définies dans le fichier\r\ndes localisations. Le maximum est 512.");

enum class Check { Ok, FieldError, Fatal };

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits with an optional leading sign, not a sign alone.
bool isSignedInteger(QStringView t)
{
    if (t.isEmpty())
        return false;
    qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (!isDigit(t[i]))
            return false;
    return true;
}

// Digits and at most one ".", an optional leading sign; not a sign with at most a point.
bool isSignedDecimal(QStringView t)
{
    if (t.isEmpty())
        return false;
    qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    const bool signed_ = i == 1;
    bool point = false;
    int digits = 0;
    for (; i < t.size(); ++i) {
        if (t[i] == u'.' && !point)
            point = true;
        else if (isDigit(t[i]))
            ++digits;
        else
            return false;
    }
    return digits > 0 || !signed_;
}

// 16-bit value of a text that passed isSignedInteger; nullopt beyond the range.
std::optional<std::int16_t> toInt16(QStringView t)
{
    const QByteArray a = (t.startsWith(u'+') ? t.mid(1) : t).toLatin1();
    std::int16_t v = 0;
    const auto [ptr, ec] = std::from_chars(a.constData(), a.constData() + a.size(), v);
    if (ec != std::errc() || ptr != a.constData() + a.size())
        return std::nullopt;
    return v;
}

// Value of a text that passed isSignedDecimal, "." as the decimal point; "." alone is 0.
double toDecimal(QStringView t)
{
    QByteArray a = (t.startsWith(u'+') ? t.mid(1) : t).toLatin1();
    if (a.endsWith('.'))
        a.append('0');
    if (a.startsWith('.') || a.startsWith("-."))
        a.insert(a.indexOf('.'), '0');
    double v = 0;
    std::from_chars(a.constData(), a.constData() + a.size(), v);
    return v;
}

struct Position {
    std::int16_t degrees = 0;
    std::int16_t minutes = 0;
    double seconds = 0;
    bool positive = true;
};

// 48°50'11"N or 48 50 11 N (longitude: up to 180, E or W).
Check parsePosition(QStringView f, int maxDegrees, QChar positive, QChar negative, Position &out)
{
    qsizetype p1, p2, p3;
    if (f.contains(u'°')) {
        p1 = f.indexOf(u'°');
        p2 = f.indexOf(u'\'');
        p3 = f.indexOf(u'"');
    } else {
        p1 = f.indexOf(u' ');
        p2 = p1 < 0 ? -1 : f.indexOf(u' ', p1 + 1);
        p3 = f.lastIndexOf(u' ');
    }
    if (p1 < 0 || p2 <= p1 || p3 <= p2)
        return Check::Fatal; // a part cannot be cut out
    const QStringView deg = f.left(p1);
    const QStringView min = f.mid(p1 + 1, p2 - p1 - 1);
    const QStringView sec = f.mid(p2 + 1, p3 - p2 - 1);
    const QStringView hemisphere = f.mid(p3 + 1, 1);

    if (!isSignedInteger(deg))
        return Check::FieldError;
    const auto d = toInt16(deg);
    if (!d)
        return Check::FieldError;
    if (*d < 0 || *d > maxDegrees)
        return Check::FieldError;
    if (!isSignedInteger(min))
        return Check::FieldError;
    const auto m = toInt16(min);
    if (!m)
        return Check::FieldError;
    if (*m < 0 || *m > 59)
        return Check::FieldError;
    if (!isSignedDecimal(sec))
        return Check::FieldError;
    const double s = toDecimal(sec);
    if (!(s >= 0 && s < 60))
        return Check::FieldError;
    if (hemisphere == QStringView(&positive, 1))
        out.positive = true;
    else if (hemisphere == QStringView(&negative, 1))
        out.positive = false;
    else
        return Check::FieldError;
    out.degrees = *d;
    out.minutes = *m;
    out.seconds = s;
    return Check::Ok;
}

Check parseFields(const QList<QStringView> &fields, LocationEntry &e)
{
    e.name = fields[0].toString();
    e.country = fields[1].toString();
    Position lat, lon;
    if (const Check c = parsePosition(fields[2], 90, u'N', u'S', lat); c != Check::Ok)
        return c;
    if (const Check c = parsePosition(fields[3], 180, u'E', u'W', lon); c != Check::Ok)
        return c;
    e.latitudeDegrees = lat.degrees;
    e.latitudeMinutes = lat.minutes;
    e.latitudeSeconds = lat.seconds;
    e.north = lat.positive;
    e.longitudeDegrees = lon.degrees;
    e.longitudeMinutes = lon.minutes;
    e.longitudeSeconds = lon.seconds;
    e.east = lon.positive;

    if (!isSignedInteger(fields[4]))
        return Check::FieldError;
    const auto altitude = toInt16(fields[4]);
    if (!altitude)
        return Check::FieldError;
    e.altitude = *altitude;

    const QStringView zone = fields[5];
    const QString prefix = zone.left(3).toString().toLower();
    if (prefix != u"gmt" && prefix != u"utc")
        return Check::FieldError;
    const QStringView hours = zone.mid(3);
    if (hours.isEmpty()) {
        e.timeZone = 0;
    } else {
        if (!isSignedDecimal(hours))
            return Check::FieldError;
        const double h = toDecimal(hours);
        if (h < -12 || h > 12)
            return Check::FieldError;
        e.timeZone = h;
    }
    return Check::Ok;
}

// Split at every "," with the blanks at the start of each part dropped.
QList<QStringView> splitFields(QStringView line)
{
    QList<QStringView> parts = line.split(u',');
    for (QStringView &p : parts) {
        while (!p.isEmpty() && p.front() == u' ')
            p = p.mid(1);
    }
    return parts;
}

struct Pass {
    QString path;
    bool userFile;
    int fieldCountText;
    int fieldErrorText;
};

enum class PassEnd { Continue, StopLoading };

// Line numbers shown in a list's message; the others are only counted.
constexpr int kShownLineNumbers = 5;

// The bad lines of one file, reported together in one box when the file has been read: a
// file of many bad lines (or any text file put in its place) must not ask for one click a
// line.
struct BadLines {
    int firstText = 0;   // UI text of the first bad line's fault
    QStringList shown;   // the first line numbers
    int count = 0;
    QString stopLine;    // the line at which reading stopped, when it did

    void add(int text, const QString &line)
    {
        if (count++ == 0)
            firstText = text;
        if (shown.size() < kShownLineNumbers)
            shown << line;
    }
    void report(const QString &path, Messages &messages) const
    {
        if (count == 0)
            return;
        QString detail = shown.join(QStringLiteral(", "));
        if (count > shown.size())
            detail += QStringLiteral(", …");
        detail += kCrLf + QDir::toNativeSeparators(path);
        if (count > 1)
            detail += QStringLiteral(" : %1 lignes ignorées").arg(count);
        if (!stopLine.isEmpty() && firstText != kReadError)
            detail += kCrLf + messages.texts().text(kReadError) + kCrLf + stopLine;
        messages.MsgResText(firstText, detail, -1);
    }
};

PassEnd readPass(const Pass &pass, const QStringList &lines, LocationList &list, Messages &messages)
{
    BadLines bad;
    PassEnd end = PassEnd::Continue;
    for (int n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        const QString lineNumber = QString::number(n + 1);
        if (line.startsWith(u'#'))
            continue;
        if (list.count() >= kMaxLocations) {
            bad.report(pass.path, messages);
            messages.MsgText(kTooManyLocations, -1);
            return PassEnd::StopLoading;
        }
        const QList<QStringView> fields = splitFields(line);
        const bool countOk = fields.size() == 6 || (pass.userFile && fields.size() == 7);
        if (!countOk) {
            bad.add(pass.fieldCountText, lineNumber);
            continue;
        }
        LocationEntry entry;
        const Check check = parseFields(fields, entry);
        if (check == Check::Fatal) {
            // A position without its separators: the file is not read further.
            bad.add(kReadError, lineNumber);
            bad.stopLine = lineNumber;
            end = PassEnd::StopLoading;
            break;
        }
        if (check == Check::FieldError) {
            bad.add(pass.fieldErrorText, lineNumber);
            continue;
        }
        list.entries.push_back(entry);
        if (fields.size() == 7 && isSignedInteger(fields[6])) {
            const auto digit = toInt16(fields[6]);
            if (digit && *digit >= 1 && *digit <= 9)
                list.shortcuts[static_cast<std::size_t>(*digit - 1)] = static_cast<std::int16_t>(list.count());
        }
    }
    bad.report(pass.path, messages);
    return end;
}

// The largest location list read: 512 places of a line each (a place line is well under
// 200 bytes; the supplied vur.loc about 40 kB) with their comments. A larger file is no
// location list, and reading it whole would hold up the start.
constexpr qint64 kMaxLocationListBytes = qint64(1) << 20;

std::optional<QStringList> readLines(const QString &path, FileReadStatus *why = nullptr, int *error = nullptr)
{
    // Regular files only (links to them included): opening a FIFO would wait for a writer.
    QByteArray bytes;
    const FileReadStatus status = ReadRegularFile(path, bytes, kMaxLocationListBytes, error);
    if (why)
        *why = status;
    if (status != FileReadStatus::Read)
        return std::nullopt;
    const QString text = decodeAnsiText(bytes);
    // A file of no bytes has no line (an empty line is one that ends).
    if (text.isEmpty())
        return QStringList();
    QStringList lines = text.split(u'\n');
    if (text.endsWith(u'\n'))
        lines.removeLast();
    for (QString &l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }
    return lines;
}

} // namespace

void LoadLocations(LocationList &list, const LocationSources &sources, Messages &messages)
{
    list = LocationList{};
    const QString name = QStringLiteral("user.loc");
    // The first folder where anything stands under the name holds the user's file: a file
    // that cannot be read there (a FIFO, a folder, one too large, one without access, a loop
    // of links) is said, not passed over for another folder's.
    const auto standsThere = [](const QString &path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    QString userPath = QDir(sources.documentsFolder).filePath(name);
    if (sources.documentsFolder.isEmpty() || !standsThere(userPath)) {
        userPath = QDir(sources.workFolder).filePath(name);
        if (sources.workFolder.isEmpty() || !standsThere(userPath))
            userPath = QDir(sources.catalogPath).filePath(name);
    }
    if (QFileInfo(userPath).isFile())
        list.userLocationFile = userPath;

    FileReadStatus userFound = FileReadStatus::Read;
    int userError = 0;
    if (const auto lines = readLines(userPath, &userFound, &userError)) {
        if (readPass({userPath, true, kUserFieldCount, kUserFieldError}, *lines, list, messages) ==
            PassEnd::StopLoading)
            return;
    } else if (userFound != FileReadStatus::Missing) {
        // No places of the user's this run: said with what stands there, and the places of
        // the supplied list are read all the same.
        messages.MsgResText(kCannotOpenData,
                            QDir::toNativeSeparators(userPath) + kCrLf
                                + FileReadStatusText(messages.texts(), userFound, userError),
                            -1);
    }
    const QString dataPath = QDir(sources.catalogPath).filePath(QStringLiteral("vur.loc"));
    FileReadStatus found = FileReadStatus::Read;
    int error = 0;
    const auto lines = readLines(dataPath, &found, &error);
    // A supplied list without a single line has lost its content: said like a missing one.
    if (!lines || (lines->isEmpty() || (lines->size() == 1 && lines->front().isEmpty()))) {
        // What stands there when it is no readable file (missing, a FIFO, too large...), or
        // that it is empty.
        const QString reason = kCrLf + (found == FileReadStatus::Read ? EmptyFileText(messages.texts())
                                                                       : FileReadStatusText(messages.texts(), found, error));
        if (sources.libraryMessagesOn)
            messages.MsgRes2Text(kCannotOpenData, QDir::toNativeSeparators(dataPath) + reason, kCheckPaths, -1);
        return;
    }
    readPass({dataPath, false, kReadError, kDataFieldError}, *lines, list, messages);
}

QStringList predefinedLocationItems(const LocationList &list, const UiTexts &texts)
{
    QStringList items{texts.text(kUserDefined)};
    for (const LocationEntry &e : list.entries)
        items << e.name + QStringLiteral(" (") + e.country + u')';
    return items;
}

void SelectLocation(int index, const LocationList &list, ParamStore &store, const std::function<void()> &recompute)
{
    if (index < 1 || index > list.count())
        return;
    const LocationEntry &e = list.entries[static_cast<std::size_t>(index - 1)];
    store.set(IntKey::Predef_loc, static_cast<std::int16_t>(index));
    store.set(IntKey::Longitude_d, e.longitudeDegrees);
    store.set(IntKey::Longitude_m, e.longitudeMinutes);
    store.set(DblKey::Longitude_s, e.longitudeSeconds);
    store.set(IntKey::Longitude_east, e.east ? 1 : 0);
    store.set(IntKey::Latitude_d, e.latitudeDegrees);
    store.set(IntKey::Latitude_m, e.latitudeMinutes);
    store.set(DblKey::Latitude_s, e.latitudeSeconds);
    store.set(IntKey::Latitude_south, e.north ? 0 : 1);
    store.set(IntKey::Altitude, e.altitude);
    store.set(DblKey::Delta_gmt, e.timeZone);
    if (recompute)
        recompute();
}

} // namespace qor::core
