/*
 * Reads a header text line by line and turns its cards into numbers and texts. forEachCard opens
 * the file, splits each line and hands the card to a callback, which returns true to go on and
 * false to stop. The two single-keyword functions search that way for one card, while
 * ReadFitsImageInfoFromText compares each card with a table of fields. ReadFitsImageInfo has the
 * text file written first and reads it only when that succeeded.
 */
#include "images/fitsheader.h"

#include "core/fileio.h"
#include "core/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <cmath>
#include <functional>

namespace qor::images {

namespace {

struct Card {
    QString keyword; // upper case, trailing blanks removed
    QString value;   // from column 10, leading blanks removed
};

// Cuts a card by fixed columns: "NAXIS1  =   512 / width" gives the keyword NAXIS1 and the value
// "512 / width". Column 9 is dropped without being looked at. A line of 8 characters or fewer has
// no value part and gives no card.
std::optional<Card> splitCard(QString line)
{
    while (line.endsWith(u'\r') || line.endsWith(u'\n'))
        line.chop(1);
    if (line.size() <= 8)
        return std::nullopt;
    Card c;
    c.keyword = line.left(8);
    while (c.keyword.endsWith(u' '))
        c.keyword.chop(1);
    c.keyword = c.keyword.toUpper();
    QString v = line.mid(9);
    qsizetype i = 0;
    while (i < v.size() && v[i] == u' ')
        ++i;
    c.value = v.mid(i);
    return c;
}

// Reads every line of the header text; stop is asked after each card. 0 read to the end or
// stopped, 5063 cannot open, 5064 read error.
int forEachCard(const QString &path, const std::function<bool(const Card &)> &card)
{
    // A regular file only: a FIFO would hold the open, /dev/zero would never end.
    QFile f;
    if (!core::OpenRegularFile(f, path))
        return 5063;
    while (!f.atEnd()) {
        // The limit bounds the memory one line can take; a longer line arrives in pieces, and each
        // piece is split as a card of its own.
        const QByteArray line = f.readLine(4096);
        if (line.isEmpty() && f.error() != QFileDevice::NoError)
            return 5064;
        if (const auto c = splitCard(QString::fromLatin1(line)))
            if (!card(*c))
                break;
    }
    return f.error() == QFileDevice::NoError ? 0 : 5064;
}

void report(core::Messages *messages, int number, const QString &path)
{
    if (messages)
        messages->MsgResText(number, QDir::toNativeSeparators(path), -1);
}

} // namespace

// Walks over sign, digits, fraction and exponent while end marks the last place where the text so
// far is a complete number. "1.5D+03x" ends after the exponent and gives 1500; "12E+" has no
// exponent digits, so end stays at 2 and the result is 12.
double LeadingNumber(const QString &t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts; the test below 128 keeps to 0..9.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    qsizetype end = digits ? i : 0;
    if (i < n && t[i] == u'.') {
        ++i;
        qsizetype fraction = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            ++i;
            ++fraction;
        }
        if (digits + fraction > 0)
            end = i;
        digits += fraction;
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        qsizetype j = i + 1;
        if (j < n && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        qsizetype exponent = 0;
        while (j < n && t[j].isDigit() && t[j].unicode() < 128) {
            ++j;
            ++exponent;
        }
        if (exponent)
            end = j;
    }
    QString number = t.left(end);
    number.replace(u'D', u'E').replace(u'd', u'e');
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A number too large for a double, such as 1E999, gives 0, the same as a text without a
    // number.
    return ok && std::isfinite(v) ? v : 0.0;
}

// None means only that the field has no blank: "512 / width" gives 512 and "512" alone gives none,
// while "T / flag" gives 0 because LeadingNumber finds no number in "T".
std::optional<double> FitsNumericValue(const QString &valueField)
{
    const qsizetype blank = valueField.indexOf(u' ');
    if (blank < 0)
        return std::nullopt;
    return LeadingNumber(valueField.left(blank));
}

// Blanks inside the quotes stay: "'M 31   '" gives "M 31   ". GetFitsStringKeyword passes them on,
// ReadFitsImageInfoFromText trims them.
std::optional<QString> FitsQuotedValue(const QString &valueField)
{
    if (!valueField.startsWith(u'\''))
        return std::nullopt;
    const qsizetype close = valueField.indexOf(u'\'', 1);
    if (close < 0)
        return std::nullopt;
    return valueField.mid(1, close - 1);
}

bool GetFitsNumericKeyword(const QString &textPath, const QString &keyword, double &value, core::Messages *messages)
{
    // Brought to the form splitCard gives its keywords, because the comparison below is exact.
    const QString wanted = keyword.trimmed().toUpper();
    bool found = false;
    const int r = forEachCard(textPath, [&](const Card &c) {
        if (c.keyword != wanted)
            return true;
        if (const auto v = FitsNumericValue(c.value)) {
            // Written only here, so a caller's default in value survives when no card serves.
            value = *v;
            found = true;
            return false;
        }
        return true;
    });
    if (r) {
        report(messages, r, textPath);
        return false;
    }
    return found;
}

bool GetFitsStringKeyword(const QString &textPath, const QString &keyword, QString &value, core::Messages *messages)
{
    const QString wanted = keyword.trimmed().toUpper();
    bool found = false;
    const int r = forEachCard(textPath, [&](const Card &c) {
        if (c.keyword != wanted)
            return true;
        if (!c.value.startsWith(u'\''))
            return false; // the first card found is not a text: the search ends
        if (const auto v = FitsQuotedValue(c.value)) {
            value = *v;
            found = true;
            return false;
        }
        return true;
    });
    if (r) {
        report(messages, r, textPath);
        return false;
    }
    // A callback that stops the search is no failure to forEachCard, so found alone tells the
    // outcome, and an absent keyword is not reported to messages.
    return found;
}

// A field whose card is absent or unusable keeps what info already holds, so defaults must be set
// beforehand. Unlike the single-keyword functions, this reading goes on after a match: of two
// usable cards with the same keyword, the later one counts.
void ReadFitsImageInfoFromText(const QString &headerTextPath, FitsImageInfo &info)
{
    enum Kind { Int16, Real, Text };
    // One row of the table: kind tells which of the three member pointers is set, and the other
    // two are null. The two must agree, or the reading below would go through a null member
    // pointer.
    struct Field {
        const char *keyword;
        Kind kind;
        std::int16_t FitsImageInfo::*i;
        double FitsImageInfo::*d;
        QString FitsImageInfo::*s;
    };
    using F = FitsImageInfo;
    static const Field fields[] = {
        {"NAXIS1", Int16, &F::Naxis1, nullptr, nullptr},
        {"NAXIS2", Int16, &F::Naxis2, nullptr, nullptr},
        {"AIRMASS", Real, nullptr, &F::Airmass, nullptr},
        {"XBINNING", Int16, &F::XBinning, nullptr, nullptr},
        {"YBINNING", Int16, &F::YBinning, nullptr, nullptr},
        {"QORSCLX", Real, nullptr, &F::ScaleX, nullptr},
        {"QORSCLY", Real, nullptr, &F::ScaleY, nullptr},
        {"INSTRUME", Text, nullptr, nullptr, &F::Camera},
        {"CCD-TEMP", Real, nullptr, &F::CcdTemperature, nullptr},
        {"EMAIL", Text, nullptr, nullptr, &F::Email},
        {"EXPOSURE", Real, nullptr, &F::Exposure, nullptr},
        {"DATE-OBS", Text, nullptr, nullptr, &F::DateObs},
        {"FILTER", Text, nullptr, nullptr, &F::Filter},
        {"FOCALLEN", Real, nullptr, &F::FocalLength, nullptr},
        {"HUMIDITY", Real, nullptr, &F::Humidity, nullptr},
        {"IMAGETYP", Text, nullptr, nullptr, &F::ImageType},
        {"OBSERVAT", Text, nullptr, nullptr, &F::Observatory},
        {"OBSERVER", Text, nullptr, nullptr, &F::Observer},
        {"XPIXSZ", Real, nullptr, &F::PixelSizeX, nullptr},
        {"YPIXSZ", Real, nullptr, &F::PixelSizeY, nullptr},
        {"PRESSURE", Real, nullptr, &F::Pressure, nullptr},
        {"ST-OBS", Real, nullptr, &F::SiderealTime, nullptr},
        {"ALT-OBS", Real, nullptr, &F::SiteAltitude, nullptr},
        {"LAT-OBS", Real, nullptr, &F::SiteLatitude, nullptr},
        {"LONG-OBS", Real, nullptr, &F::SiteLongitude, nullptr},
        {"OBJCTDEC", Real, nullptr, &F::TargetDec, nullptr},
        {"OBJECT", Text, nullptr, nullptr, &F::TargetName},
        {"OBJCTRA", Real, nullptr, &F::TargetRA, nullptr},
        {"TELESCOP", Text, nullptr, nullptr, &F::Telescope},
        {"TEMPERAT", Real, nullptr, &F::AmbientTemperature, nullptr},
        {"TRAKTIME", Real, nullptr, &F::GuideExposure, nullptr},
    };
    // The result is dropped: after a read error info keeps the fields filled so far, and the
    // caller is not told.
    forEachCard(headerTextPath, [&](const Card &c) {
        for (const Field &f : fields) {
            if (c.keyword != QLatin1StringView(f.keyword))
                continue;
            if (f.kind == Text) {
                if (const auto v = FitsQuotedValue(c.value))
                    info.*f.s = v->trimmed();
                return true;
            }
            const auto v = FitsNumericValue(c.value);
            if (!v)
                return true;
            if (f.kind == Real) {
                info.*f.d = *v;
                return true;
            }
            const double rounded = std::nearbyint(*v); // halves to the even neighbour
            // Tested before the cast, because converting a double outside the 16-bit range is
            // undefined. 32767.4 rounds to 32767 and is stored; 40000 stops the reading, and the
            // cards after it are not looked at.
            if (rounded < -32768 || rounded > 32767)
                return false; // ends the collection
            info.*f.i = std::int16_t(rounded);
            return true;
        }
        return true;
    });
}

void ReadFitsImageInfo(const QString &fitsPath, FitsImageInfo &info, const QString &headerTextPath)
{
    // Done before the dump, so that a failed dump leaves the defaults and not the header values of
    // an earlier image.
    info.resetHeaderFields();
    // The header text is a work file, remade from the FITS file at each reading.
    if (voz::FitsInfo(QFile::encodeName(fitsPath).toStdString(), QFile::encodeName(headerTextPath).toStdString(),
                      voz::Durability::Scratch) != 0)
        return;
    ReadFitsImageInfoFromText(headerTextPath, info);
}

} // namespace qor::images
