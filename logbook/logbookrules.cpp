/*
 * Applies the rules between the fixed-width logbook records and the texts a user sees or types:
 * converting fields, checking typed values, formatting angles and dates, ordering the list and
 * filling a new entry. Text enters a record through SetFieldText() and leaves it through
 * FieldText(), while apostrophes are doubled and undoubled in place. A missing position, magnitude
 * or moon phase is held as -1000, which the checks return for an empty text.
 */
#include "logbook/logbookrules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/anglehelpers.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "vur/sexagesimal.h"
#include "vur/vur.h"

namespace qor::logbook {

QString FieldText(const char *field, std::size_t width) { return core::decodeCatalogueField(field, width); }

// The limit of width - 1 leaves a byte for the end of the text. `width` must be at least 1, as the
// unsigned subtraction would wrap at 0.
void SetFieldText(char *field, std::size_t width, const QString &text)
{
    const QByteArray b = core::encodeCatalogueField(text, width, width - 1);
    vur::SetLogbookFieldText(field, width, std::string_view(b.constData(), std::size_t(b.size())));
}

QByteArray RecordText(const QString &text) { return core::encodeCatalogueText(text); }

// The field separates names by ';', so one inside a name is stored as '/': "a;b.jpg" and "c.jpg"
// become "a/b.jpg;c.jpg". Names are expected without a '/' of their own, which would come back as
// ';'.
QString JoinImageNames(const QStringList &names)
{
    QStringList stored;
    for (QString n : names)
        stored << n.replace(QLatin1Char(';'), QLatin1Char('/'));
    return stored.join(QLatin1Char(';'));
}

QStringList SplitImageNames(const QString &field)
{
    // split() on an empty text would give one empty name, not an empty list.
    if (field.isEmpty())
        return {};
    QStringList names = field.split(QLatin1Char(';'));
    for (QString &n : names)
        n.replace(QLatin1Char('/'), QLatin1Char(';'));
    return names;
}

QString NotesText(const LogbookNotes &notes) { return FieldText(notes.data(), notes.size()); }
void SetNotesText(LogbookNotes &notes, const QString &text) { SetFieldText(notes.data(), notes.size(), text); }

namespace {

// Calls `f` with each text field and its full size. A text field added to the record has to be
// listed here, or its apostrophes are neither doubled nor undoubled.
template <typename F> void forEachText(LogbookEntry &e, LogbookNotes &n, F f)
{
    f(e.observerName, sizeof e.observerName);
    f(e.obsLocation, sizeof e.obsLocation);
    f(e.targetObject, sizeof e.targetObject);
    f(e.targetName, sizeof e.targetName);
    f(e.objectSize, sizeof e.objectSize);
    f(e.mountDesc, sizeof e.mountDesc);
    f(e.scopeDesc, sizeof e.scopeDesc);
    f(e.cameraDesc, sizeof e.cameraDesc);
    f(e.eyepieceDesc, sizeof e.eyepieceDesc);
    f(e.filterDesc, sizeof e.filterDesc);
    f(e.weather, sizeof e.weather);
    f(e.images, sizeof e.images);
    f(e.obsTag, sizeof e.obsTag);
    f(n.data(), n.size());
}

std::string doubleBytes(const std::string &s)
{
    std::string o;
    for (char c : s) {
        o += c;
        if (c == '\'')
            o += '\'';
    }
    return o;
}

// Takes two apostrophes in a row as one and keeps a lone one, so four become two.
std::string undoubleBytes(const std::string &s)
{
    std::string o;
    for (std::size_t i = 0; i < s.size(); ++i) {
        o += s[i];
        if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'')
            ++i;
    }
    return o;
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

// The doubling works on the whole fixed field: a doubled text longer than the field loses
// its end (the editing rules keep typed texts within the limit).
void DoubleEntryQuotes(LogbookEntry &e, LogbookNotes &n)
{
    forEachText(e, n, [](char *f, std::size_t w) { vur::SetLogbookFieldText(f, w, doubleBytes(vur::LogbookFieldText(f, w))); });
}

void UndoubleEntryQuotes(LogbookEntry &e, LogbookNotes &n)
{
    forEachText(e, n, [](char *f, std::size_t w) { vur::SetLogbookFieldText(f, w, undoubleBytes(vur::LogbookFieldText(f, w))); });
}

// Measures the text with its apostrophes doubled, as it will be stored, but returns it undoubled:
// at a limit of 5, "ab'cd" doubles to six characters, is cut to "ab''c" and comes back as "ab'c".
// `cut` and `wide` may be null.
QString LimitDoubledLength(const QString &text, int limit, bool *cut, bool *wide)
{
    const QString doubled = core::DoubleQuotes(text);
    const std::size_t width = std::size_t(std::max(limit, 0)) + 1;
    bool shortened = false;
    const QByteArray kept = core::encodeCatalogueField(doubled, width, width - 1, &shortened);
    if (cut)
        *cut = shortened;
    if (wide)
        *wide = core::encodeCatalogueText(doubled) != core::encodeWindows1252(doubled);
    if (!shortened)
        return text;
    // A doubled apostrophe split by the cut leaves a single one.
    return core::UndoubleQuotes(core::decodeCatalogueField(kept.constData(), std::size_t(kept.size())));
}

// An empty text is accepted as -1000; otherwise only 0 to 100 passes. Sign and leading zeros are
// removed first, so "+050" is 50, and the limit of three digits keeps toInt() from overflowing.
std::optional<std::int16_t> CheckMoonText(const QString &text)
{
    if (text.isEmpty())
        return std::int16_t(-1000);
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 3)
        return std::nullopt;
    const int v = digits.toInt() * (negative ? -1 : 1);
    if (v < 0 || v > 100)
        return std::nullopt;
    return std::int16_t(v);
}

// An empty text gives -1000. A typed number need only be finite, and is read in the default
// locale, the one the report writes it in.
std::optional<double> CheckMagnitudeText(const QString &text)
{
    if (text.isEmpty())
        return -1000.0;
    if (!core::IsDouble(text))
        return std::nullopt;
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString FormatEntryRa(double ra)
{
    std::int16_t h, m, s;
    core::RadiansToHmsRounded(ra, h, m, s);
    return two(h) + QLatin1Char('h') + two(m) + QLatin1Char('m') + two(s) + QLatin1Char('s');
}

QString FormatEntryDe(double de)
{
    std::int16_t d, m, s;
    const int minusZero = core::RadiansToDmsRounded(de, d, m, s);
    // Degrees of 0 cannot carry a minus, so a helper result of 1 supplies it here. Negative
    // degrees bring their own, -5 becoming "-05", and leave `sign` empty; the rest get a plus.
    QString sign;
    if (minusZero == 1)
        sign = QStringLiteral("-");
    else if (d >= 0)
        sign = QStringLiteral("+");
    const QString deg = d < 0 ? QLatin1Char('-') + two(-d) : two(d);
    return sign + deg + QStringLiteral("°") + two(m) + QLatin1Char('\'') + two(s) + QLatin1Char('"');
}

DmsParts SplitAzimuth(double radians)
{
    // Round the circle: an azimuth that rounds to 360 degrees is 0.
    const vur::SexagesimalParts a = vur::SplitSexagesimal(vur::R2D(radians), vur::SexagesimalField::Second, 0, 360);
    DmsParts p;
    p.degrees = std::int16_t(a.whole);
    p.minutes = std::int16_t(a.minutes);
    p.seconds = a.seconds;
    return p;
}

DmsParts SplitAltitude(double radians)
{
    DmsParts p;
    p.negative = vur::R2Dms(radians, 0, p.degrees, p.minutes, p.seconds);
    return p;
}

QString FormatPositionAngle(const DmsParts &p)
{
    // Rounded once to the whole second from the exact total, with the carries; a value that
    // rounds to 0 has no sign.
    const double total = std::abs(p.degrees) * 3600.0 + p.minutes * 60.0 + p.seconds;
    const bool negative = p.negative == 1 || p.degrees < 0;
    const vur::SexagesimalParts a = vur::SplitSexagesimalSeconds(negative ? -total : total, vur::SexagesimalField::Second);
    const QString shown = two(int(a.whole)) + QStringLiteral("° ") + two(a.minutes) + QStringLiteral("' ") +
                          two(a.seconds) + QLatin1Char('"');
    return core::DmsSign(a.negative, shown) + shown;
}

QString PositionText(const QString &azimuthWord, const DmsParts &azimuth, const QString &altitudeWord,
                     const DmsParts &altitude)
{
    return azimuthWord + QStringLiteral(": ") + FormatPositionAngle(azimuth) + QStringLiteral("   ") + altitudeWord
           + QStringLiteral(": ") + FormatPositionAngle(altitude) + QStringLiteral("\r\n");
}

QString FormatEntryDate(double julianDay, std::int16_t dateFormat)
{
    vur::DateRecord d;
    vur::JulianDay2Date(julianDay, 1, d);
    return core::FormatDate(d.Day, d.Month, d.Year, dateFormat) + QStringLiteral(" - ") + two(d.Hour) + QLatin1Char(':')
           + two(d.Minute);
}

// 1 sorts by rising date and 2 by falling; other values leave the order. `dates` runs parallel to
// `ids` and needs at least as many items.
void SortEntryList(std::vector<std::int32_t> &ids, std::vector<double> &dates, std::int16_t sort)
{
    if ((sort != 1 && sort != 2) || ids.size() < 2)
        return;
    // Sorting positions lets both lists move alike: ids 10, 20, 30 with dates 3, 1, 2 and sort 1
    // give the order 1, 2, 0, hence ids 20, 30, 10.
    std::vector<std::size_t> order(ids.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // A stable sort gives what repeated exchanges of neighbours give: equal dates keep
    // the library's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sort == 1 ? dates[a] < dates[b] : dates[a] > dates[b];
    });
    std::vector<std::int32_t> i2(ids.size());
    std::vector<double> d2(ids.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        i2[k] = ids[order[k]];
        d2[k] = dates[order[k]];
    }
    ids.swap(i2);
    dates.swap(d2);
}

// Mode 0 starts from the defaults, 1 keeps observer and equipment but clears the target, 3 skips
// all resetting, and any other value keeps the target too while renewing start, seeing, moon,
// weather, images and notes. The parts given in `t` are then laid over the entry in every mode;
// fields not written keep what the caller passed in.
void BuildNewEntry(int mode, LogbookEntry &e, LogbookNotes &notes, const EntryDefaults &d, double instant,
                   std::int16_t moon, const QString &positionText, const EntryTarget &t)
{
    if (mode != 3) {
        e.obsStart = instant;
        if (mode == 0) {
            e.obsEnd = -1000;
            SetFieldText(e.observerName, d.observerName);
            SetFieldText(e.obsLocation, d.obsLocation);
            e.obsType = d.typeObs;
            SetFieldText(e.mountDesc, d.mountDesc);
            SetFieldText(e.scopeDesc, d.scopeDesc);
            SetFieldText(e.cameraDesc, d.cameraDesc);
            SetFieldText(e.eyepieceDesc, d.eyepieceDesc);
            SetFieldText(e.filterDesc, d.filterDesc);
            SetFieldText(e.obsTag, d.obsTag);
        }
        if (mode == 0 || mode == 1) {
            SetFieldText(e.targetObject, QString());
            SetFieldText(e.targetName, QString());
            SetFieldText(e.objectSize, QString());
            e.objectType = 0;
            e.ra = e.de = e.magnitude = -1000;
            e.constellation = -1;
        }
        e.seeing = 0;
        e.moonPhase = moon;
        SetFieldText(e.weather, QString());
        SetFieldText(e.images, QString());
        SetNotesText(notes, positionText);
    }
    if (!t.object.isEmpty())
        SetFieldText(e.targetObject, t.object);
    if (!t.name.isEmpty())
        SetFieldText(e.targetName, t.name.left(63));
    if (t.ra > -1000)
        e.ra = t.ra;
    if (t.de > -1000)
        e.de = t.de;
    // Tied to the position, not to its own mark: a target with a position but no magnitude writes
    // -1000, so the former target's value does not remain.
    if (t.ra > -1000)
        e.magnitude = t.magnitude;
    // Kinds count from 0 and stored types from 1, which leaves 0 for an entry without a kind.
    if (t.kind >= 0)
        e.objectType = std::int16_t(t.kind + 1);
    if (!t.size.isEmpty())
        SetFieldText(e.objectSize, t.size);
    if (t.constellation >= 0)
        e.constellation = t.constellation;
}

void DeletedEntryStack::push(const LogbookEntry &e, const LogbookNotes &notes)
{
    // The oldest entry is dropped to make room; the newest is last.
    if (int(m_items.size()) >= kDepth)
        m_items.erase(m_items.begin());
    m_items.emplace_back(e, notes);
}

// Ignores case and the blanks after the prefix: "NGC 224" gives catalogue 1 and rest "224". A
// prefix with nothing behind it gives no result.
std::optional<TargetDesignation> ParseTargetPrefix(const QString &text)
{
    const QString t = text.toLower();
    TargetDesignation d;
    if (t.startsWith(QStringLiteral("ngc")) && t.size() > 3) {
        d.catalogue = 1;
        d.rest = t.mid(3).trimmed();
    } else if (t.startsWith(QStringLiteral("ic")) && t.size() > 2) {
        d.catalogue = 2;
        d.rest = t.mid(2).trimmed();
    } else if (t.startsWith(QStringLiteral("messier")) && t.size() > 7) {
        d.catalogue = 3;
        d.rest = t.mid(7).trimmed();
    } else if (t.startsWith(QStringLiteral("pgc")) && t.size() > 3) {
        d.catalogue = 4;
        d.rest = t.mid(3).trimmed();
    } else {
        return std::nullopt;
    }
    if (d.rest.isEmpty())
        return std::nullopt;
    // Only catalogue 1 may have letters in `rest`. isDigit() also accepts digits of other scripts,
    // hence the limit to ASCII.
    if (d.catalogue != 1) {
        for (const QChar c : d.rest)
            if (!c.isDigit() || c.unicode() > 127)
                return std::nullopt;
    }
    if (d.catalogue == 4) {
        bool ok = false;
        // Read in 64 bits so that a number above INT32_MAX is refused instead of wrapping.
        const qlonglong v = d.rest.toLongLong(&ok);
        if (!ok || v > INT32_MAX)
            return std::nullopt;
        d.pgc = std::int32_t(v);
    }
    return d;
}

// Sizes 12.5 and 8 give "12.5' x 8'"; two zeros give an empty text, which BuildNewEntry() treats
// as no size given.
QString FillSizeText(double major, double minor)
{
    QString s;
    if (major > 0)
        s = QString::number(major);
    if (minor > 0)
        s += QStringLiteral("' x ") + QString::number(minor) + QLatin1Char('\'');
    return s;
}

} // namespace qor::logbook
