/*
 * Translates a set of instrument settings to and from a text of tagged lines, and saves or loads
 * that text as a file. One table ties each three-character tag to a settings member and a way of
 * reading it, and both directions go through findTag. When writing, the ticks choose groups of
 * records, valueText formats each value, and the finished text is encoded before it reaches the
 * disk. When reading, the bytes are decoded, split into lines and handed one by one to applyValue,
 * which changes the settings in place. Settings whose tags do not occur in the text keep their
 * values, apart from three that LoadFieldMarkerFile resets first.
 */
#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>
#include <limits>
#include <variant>

namespace qor::chart {

namespace {

// Chooses the reading rule in applyValue. Barlow is held in a 16-bit member just like Integer, but
// has its own form because only three texts are accepted for it.
enum class Form { Single, Integer, Barlow, Text };

using Member = std::variant<float FieldMarkerSettings::*, std::int16_t FieldMarkerSettings::*,
                            QString FieldMarkerSettings::*>;

// The form must fit the member's type: applyValue picks the alternative with std::get according to
// the form, and a mismatch throws std::bad_variant_access. Two tags may share a member, as E06 and
// E08 do with the whole eyepiece value list.
struct Tag {
    const char *tag;
    Member member;
    Form form;
};

using S = FieldMarkerSettings;

// Every tag with its setting; the order of this table is not the order of writing.
const Tag kTags[] = {
    {"E01", &S::Fm_eyepiece_foc, Form::Single},
    {"E02", &S::Fm_eyepiece_efoc, Form::Single},
    {"E03", &S::Fm_eyepiece_efield, Form::Single},
    {"E04", &S::Fm_barlow, Form::Barlow},
    {"E05", &S::Fm_eyepiece_label1, Form::Text},
    {"E06", &S::Fm_eyepiece_dms, Form::Text},
    {"E07", &S::Fm_eyepiece_label2a, Form::Text},
    {"E08", &S::Fm_eyepiece_dms, Form::Text},
    {"E09", &S::Fm_eyepiece_label2b, Form::Text},
    {"F01", &S::Fm_finder_foc, Form::Single},
    {"F02", &S::Fm_finder_efoc, Form::Single},
    {"F03", &S::Fm_finder_efield, Form::Single},
    {"F04", &S::Fm_finder_label1, Form::Text},
    {"F05", &S::Fm_finder_dms, Form::Text},
    {"F06", &S::Fm_finder_label2a, Form::Text},
    {"F07", &S::Fm_finder_dms, Form::Text},
    {"F08", &S::Fm_finder_label2b, Form::Text},
    {"C01", &S::Fm_ccd_foc, Form::Single},
    {"C02", &S::Fm_ccd_x, Form::Single},
    {"C03", &S::Fm_ccd_y, Form::Single},
    {"C04", &S::Fm_ccd_rot, Form::Single},
    {"C05", &S::Fm_ccd_label1, Form::Text},
    {"C06", &S::Fm_ccd_guide, Form::Integer},
    {"C07", &S::Fm_ccd_g_d_x, Form::Single},
    {"C08", &S::Fm_ccd_g_d_y, Form::Single},
    {"C09", &S::Fm_ccd_g_x, Form::Single},
    {"C10", &S::Fm_ccd_g_y, Form::Single},
    {"C11", &S::Fm_ccd_g_rot, Form::Single},
    {"C12", &S::Fm_ccd_dms, Form::Text},
    {"C13", &S::Fm_ccd_label2a, Form::Text},
    {"C14", &S::Fm_ccd_dms, Form::Text},
    {"C15", &S::Fm_ccd_label2b, Form::Text},
    {"C16", &S::Fm_ccd_pix_x, Form::Single},
    {"C17", &S::Fm_ccd_pix_y, Form::Single},
    {"C18", &S::Fm_ccd_guide_type, Form::Integer},
    {"C19", &S::Fm_ccd_g_foc, Form::Single},
    {"C20", &S::Fm_ccd_g_ra_h, Form::Integer},
    {"C21", &S::Fm_ccd_g_ra_m, Form::Integer},
    {"C22", &S::Fm_ccd_g_ra_s, Form::Integer},
    {"C23", &S::Fm_ccd_g_ra_sign, Form::Integer},
    {"C24", &S::Fm_ccd_g_de_d, Form::Integer},
    {"C25", &S::Fm_ccd_g_de_m, Form::Integer},
    {"C26", &S::Fm_ccd_g_de_s, Form::Integer},
    {"C27", &S::Fm_ccd_g_de_sign, Form::Integer},
    {"C28", &S::Fm_ccd_g_angle, Form::Single},
    {"C29", &S::Fm_ccd_dms_rota, Form::Single},
    {"C30", &S::Fm_ccd_dms_rotb, Form::Single},
};

// The match is exact and case-sensitive, so "e01" is unknown. The result points into the static
// table and stays valid; nullptr means an unknown tag.
const Tag *findTag(const QString &tag)
{
    for (const Tag &t : kTags)
        if (tag == QLatin1String(t.tag))
            return &t;
    return nullptr;
}

// The records each ticked marker writes, in writing order.
const std::array<std::vector<const char *>, 9> kRecordsByMarker = {{
    {"E01", "E02", "E03", "E04", "E05"},
    {"E06", "E07"},
    {"E08", "E09"},
    {"F01", "F02", "F03", "F04"},
    {"F05", "F06"},
    {"F07", "F08"},
    {"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11", "C16", "C17",
     "C18", "C19", "C20", "C21", "C22", "C23", "C24", "C25", "C26", "C27", "C28"},
    {"C12", "C13", "C29"},
    {"C14", "C15", "C30"},
}};

// Formats by the member's type and ignores the form, so the Barlow setting is written as a plain
// integer, like the other 16-bit members.
QString valueText(const Tag &t, const FieldMarkerSettings &s)
{
    return std::visit(
        [&](auto member) -> QString {
            const auto &v = s.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>)
                return FormatFileSingle(v);
            else if constexpr (std::is_same_v<V, std::int16_t>)
                return QString::number(v);
            else
                return v;
        },
        t.member);
}

// What happens to an unreadable value depends on the form: integers and Barlow keep the old
// setting, while a real is overwritten with what FileSingleValue returns, which may be 0.
void applyValue(const Tag &t, const QString &value, FieldMarkerSettings &s)
{
    switch (t.form) {
    case Form::Single:
        s.*std::get<float FieldMarkerSettings::*>(t.member) = FileSingleValue(value);
        break;
    case Form::Integer: {
        std::int16_t v = 0;
        // ParseSignedInt16 refuses "70000" or "1.5", and the setting then keeps its earlier value.
        if (ParseSignedInt16(value, v))
            s.*std::get<std::int16_t FieldMarkerSettings::*>(t.member) = v;
        break;
    }
    case Form::Barlow:
        // Compared as text, so "01" or "1 " is skipped too, and toInt below sees nothing but a
        // single known digit.
        if (value == u"0" || value == u"1" || value == u"2")
            s.*std::get<std::int16_t FieldMarkerSettings::*>(t.member) = static_cast<std::int16_t>(value.toInt());
        break;
    case Form::Text:
        // Stored unchanged, blanks included. A value list gets no check here; its entries are
        // judged later by ParseValueList.
        s.*std::get<QString FieldMarkerSettings::*>(t.member) = value;
        break;
    }
}

// QByteArray copies the bytes, so the result does not depend on the local vector that ends with
// this function.
QByteArray encode1252(const QString &text)
{
    const std::vector<std::uint8_t> bytes = qor::core::StringToByteArray(text, static_cast<int>(text.size()));
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// UTF-8 is tried first because it can be recognised: a Windows-1252 "é" (byte E9) followed by a
// plain letter is not valid UTF-8 and leads to the fallback. Pure ASCII reads the same either way.
QString decodeText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the data count as an error. The decoding
    // itself runs when the result is converted to QString, so hasError must be asked after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    return qor::core::ByteArrayToString(raw, static_cast<int>(raw.size()));
}

} // namespace

QString FormatFileSingle(float value)
{
    // The file holds numbers only: nothing that reads back as something else.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Seven digits drop the binary tail of a single: 0.1f widened to double is 0.10000000149 and
    // is written as "0.1". QString::number does not depend on the locale, so the separator is
    // always ".".
    QString text = QString::number(static_cast<double>(value), 'g', 7);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // 1e-05 -> 1E-05: the exponent keeps at least two digits, as "%g" writes it.
        text[e] = u'E';
    }
    return text;
}

// Copies acceptable characters into a cleaned string until the first one that does not fit, then
// converts that string. "1 2.5x" is collected as "12.5", since blanks are skipped even between
// digits.
double LeadingNumberValue(const QString &text)
{
    QString number;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // QChar::isDigit also accepts digits of other scripts; the second test limits them to
        // ASCII.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            digits = true;
        } else if ((c == u'+' || c == u'-') &&
                   (number.isEmpty() || number.endsWith(u'E'))) {
            // A sign counts only at the start or right after the exponent mark, so "5-3" stops at
            // the minus and gives 5.
            number += c;
        } else if (c == u'.' && !point && !exponent) {
            number += c;
            point = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && digits && !exponent) {
            number += u'E';
            exponent = true;
        } else {
            break;
        }
    }
    // An exponent mark without digits after it is not part of the number.
    while (!number.isEmpty() && (number.endsWith(u'E') || number.endsWith(u'+') || number.endsWith(u'-')))
        number.chop(1);
    // Covers texts such as "", "-" or ".", where nothing numeric was collected.
    if (!digits)
        return 0.0;
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok ? v : 0.0;
}

float FileSingleValue(const QString &text)
{
    // A file written on a system with a decimal comma may hold "2,5": read as qor.ini reads
    // its reals, "." and "," alike, once the blanks (which the files ignore) are gone;
    // anything else falls back to the number the value starts with.
    QString compact = text;
    // Spaces and tabs are removed for the strict attempt only; the fallback below works on the
    // original text and skips blanks itself.
    compact.remove(u' ');
    compact.remove(u'\t');
    float value = 0.0f;
    if (qor::core::parseParamSingle(compact, u'.', value))
        return value;
    // A number a single cannot hold (1E39) is no number of the file: 0, as for a text.
    const double leading = LeadingNumberValue(text);
    // The range must be tested before the cast, because converting a double outside the range of
    // float is undefined behaviour.
    if (!std::isfinite(leading) || std::fabs(leading) > double(std::numeric_limits<float>::max()))
        return 0.0f;
    return static_cast<float>(leading);
}

// With no marker ticked the text is just the "$" line. With the first one ticked and a focal
// length of 2.5 it begins with "E01 2.5".
QString FieldMarkerFileText(const FieldMarkerSettings &s, const FieldMarkerTicks &ticks)
{
    QString out;
    // The same index selects the tick and its group in kRecordsByMarker, so both must keep the
    // same marker order.
    for (std::size_t m = 0; m < ticks.size(); ++m) {
        if (!ticks[m])
            continue;
        for (const char *tag : kRecordsByMarker[m]) {
            // The pointer is used without a test, which holds as long as each tag in
            // kRecordsByMarker also stands in kTags. A new record needs an entry in both.
            const Tag *t = findTag(QLatin1String(tag));
            out += QLatin1String(tag) + u' ' + valueText(*t, s) + QStringLiteral("\r\n");
        }
    }
    out += QStringLiteral("$\r\n");
    return out;
}

bool WriteFieldMarkerFile(const QString &path, const FieldMarkerTicks &ticks,
                          const FieldMarkerSettings &s, qor::core::Messages &messages)
{
    core::SaveFile file(path, core::Durability::Kept);
    if (!file.open()) {
        messages.MsgFileError(6121, path, file.error(), -1);
        return false;
    }
    const QByteArray bytes = encode1252(FieldMarkerFileText(s, ticks));
    // A short write counts as a failure, and || then skips commit, so an incomplete text is never
    // committed.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        messages.MsgFileError(6122, path, file.error(), -1);
        return false;
    }
    return true;
}

// Records are applied in file order, so of two that share a member, such as E06 and E08, the later
// one decides.
void ApplyFieldMarkerFileText(const QString &text, FieldMarkerSettings &s)
{
    QStringList lines = text.split(u'\n');
    // A final line end leaves one empty piece that is no line of the file.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        // Removing the CR lets files with bare LF line ends read the same, and keeps it out of the
        // "$" comparison and the text values.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line == u"$")
            break;
        // Exactly four characters are enough and give an empty value: "E05 " clears the label.
        if (line.size() < 4)
            continue; // too short to hold a tag and its separator
        // The fourth character is passed over without being checked, so "E01=2.5" reads like "E01
        // 2.5".
        const Tag *t = findTag(line.left(3));
        if (t)
            applyValue(*t, line.mid(4), s);
    }
}

bool LoadFieldMarkerFile(const QString &path, FieldMarkerSettings &s, QString &defaultDir,
                         qor::core::Messages &messages)
{
    // Set before the file is read, so the folder is remembered even when reading fails.
    defaultDir = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    QByteArray bytes;
    if (qor::core::ReadRegularFile(path, bytes) != qor::core::FileReadStatus::Read) {
        messages.MsgResText(6121, path, -1);
        return false; // the settings stay as they were
    }
    // A file without the records C16 to C18 leaves these at 0.
    s.Fm_ccd_pix_x = 0.0f;
    // The resets must come before the records are applied, otherwise they would wipe out the
    // values just read from C16 to C18.
    s.Fm_ccd_pix_y = 0.0f;
    s.Fm_ccd_guide_type = 0;
    ApplyFieldMarkerFileText(decodeText(bytes), s);
    return true;
}

} // namespace qor::chart
