/*
 * Converts an observation program to its one-line text and back, and checks the texts typed for
 * it. BuildProgramString writes seven program-level parts, then one part per sequence, stripping
 * separators from free text so that the structure stays intact. ParseProgramString splits the line
 * into views at ";" and each part at ":", and returns at the first fault with its place. Both
 * directions walk the sequence fields through kLineOrder, so the two stay in step when that table
 * changes. The numeric codes in ProgramChoices must likewise match in builder and parser.
 */
#include "observatory/programs/programstring.h"

#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QVarLengthArray>

#include <array>
#include <charconv>

namespace qor::observatory {

namespace {

// The fields of a sequence in the order the line holds them.
constexpr std::array<SequenceField, 26> kLineOrder = {
    SeqStartAfter, SeqEndBefore, SeqType, SeqCap, SeqPosition, SeqCalibr, SeqCalibrBeforeFocus,
    SeqCalibrAfterMove, SeqCalibrExp, SeqFilters, SeqExpNum, SeqExpLen, SeqExpDelay, SeqBinning,
    SeqAg, SeqAgExp, SeqFocusMode, SeqFocusBeginSequence, SeqFocusPos, SeqFocusExp, SeqFolder,
    SeqFilePrefix, SeqFileRoot, SeqFileIndex, SeqSharedFolder, SeqParkAndClose};

// These are the characters that give the line its structure or end it. The builder's cleaning and
// the checks on typed text share this test, so they agree on what is refused.
bool isSeparator(QChar c)
{
    return c == u';' || c == u':' || c == u'$' || c == u'\r' || c == u'\n';
}

// A field as it may stand in the line, appended to it: its separators are left out.
void appendClean(QString &line, QStringView text)
{
    // Copies whole runs between separators instead of single characters. For "a;b:c" the loop
    // appends "a" and "b", and the append after it adds the last run "c", giving "abc".
    const QChar *begin = text.data(), *end = begin + text.size();
    const QChar *from = begin;
    for (const QChar *c = begin; c != end; ++c) {
        if (isSeparator(*c)) {
            line.append(from, c - from);
            from = c + 1;
        }
    }
    line.append(from, end - from);
}

QString clean(const QString &text)
{
    // The usual text holds no separator and is handed back as it is, without building a second
    // string.
    if (!HasProgramSeparator(text))
        return text;
    QString out;
    appendClean(out, text);
    return out;
}

// The sequences' fields are copied out of the line one by one; the one-character texts the
// editor writes most ("#", "0", "1", "@", "o", "c") share one static text instead of each
// getting an allocation of its own.
QString fieldText(QStringView text)
{
    if (text.size() == 1) {
        switch (text[0].unicode()) {
        case u'#': return QStringLiteral("#");
        case u'0': return QStringLiteral("0");
        case u'1': return QStringLiteral("1");
        case u'@': return QStringLiteral("@");
        case u'o': return QStringLiteral("o");
        case u'c': return QStringLiteral("c");
        default: break;
        }
    }
    return text.toString();
}

// Splits `text` at `separator` into `out` (emptied first), as QString::split does, without
// copying any piece.
template <typename Out>
void splitView(QStringView text, QChar separator, Out &out)
{
    // There is one more piece than there are separators, and empty pieces are kept: "a::b" gives
    // three, an empty text gives one. The item counts tested in ParseProgramString rely on this.
    out.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            out.push_back(text.mid(from));
            return;
        }
        out.push_back(text.mid(from, at - from));
        from = at + 1;
    }
}

QString tick(bool on, QChar letter)
{
    return on ? QString(letter) : QStringLiteral("#");
}

QString dateItem(const QString &boxText)
{
    // The comma is converted first, then separators are dropped: "2460000,5" becomes
    // "@jd2460000.5". An empty box gives a bare "@jd".
    return QStringLiteral("@jd") + clean(core::CommaToDot(boxText));
}

} // namespace

bool HasProgramSeparator(const QString &text)
{
    for (QChar c : text)
        if (isSeparator(c))
            return true;
    return false;
}

int CheckProgramFreeText(const QString &text)
{
    return HasProgramSeparator(text) ? 10780 : 0;
}

bool ReadsAsProgramNumber(const QString &text)
{
    // "-1,5" and "+.5" pass. "1,2,3" fails at the second separator, whichever of the two signs it
    // is, and "-" or "," alone fails because no digit was seen.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool digits = false, separator = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if ((c == u',' || c == u'.') && !separator)
            separator = true;
        else
            return false;
    }
    return digits;
}

QString ShortestSingleText(float value)
{
    char buffer[32];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // float, whatever the locale. It adds no terminating zero, so the length comes from r.ptr.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString BuildProgramString(const ObservationProgram &program, float focusInitA, float focusInitB)
{
    const ProgramChoices &c = program.choices;
    QString s;
    // 160 is an allowance for the program-level parts; the loop adds each field and its separator.
    // This only spares reallocations: a longer line still grows as needed.
    qsizetype size = 160;
    for (const ObservationSequence &seq : program.sequences)
        for (SequenceField f : kLineOrder)
            size += seq[f].size() + 1;
    s.reserve(size);
    // Part 1: roof opening, fan 2.
    switch (c.roofOpen) {
    case 1: s += QStringLiteral("now"); break;
    case 2: s += dateItem(c.roofOpenDate); break;
    case 3: s += QStringLiteral("progstart"); break;
    default: s += u'#'; break;
    }
    s += u':';
    s += tick(c.activateFan, u'f');
    // Part 2: weather watch, power, camera temperature, parking, focuser, fan stop.
    s += u';';
    s += c.weatherMonitor ? u'1' : u'0';
    for (bool item : c.weatherItems)
        s += item ? u'1' : u'0';
    s += u':';
    s += tick(c.powerInstruments, u'p');
    s += u':';
    // The leading "@" is what tells a relative temperature from an absolute one when the line is
    // parsed: "-10" is absolute, "@-10" relative.
    if (c.cameraTemp == 1)
        s += clean(c.cameraTempAbsolute);
    else if (c.cameraTemp == 2)
        s += u'@' + clean(c.cameraTempRelative);
    else
        s += u'#';
    s += u':';
    // Here 0 is the choice that writes the letter, unlike the ticks around it; the same holds for
    // parking, cap and warm-up in part 3.
    s += c.startupParking == 0 ? QStringLiteral("p") : QStringLiteral("#");
    s += u':';
    if (c.focuserInit)
        s += QStringLiteral("i,") + core::CommaToDot(ShortestSingleText(focusInitA)) + u',' +
             core::CommaToDot(ShortestSingleText(focusInitB));
    else
        s += u'#';
    s += u':';
    s += tick(c.fanStop, u's');
    // Part 3: shut-down.
    s += u';';
    s += c.shutdownParking == 0 ? QStringLiteral("p") : QStringLiteral("#");
    s += u':';
    s += c.shutdownCap == 0 ? QStringLiteral("c") : QStringLiteral("#");
    s += u':';
    s += c.shutdownWarmup == 0 ? QStringLiteral("w") : c.shutdownWarmup == 1 ? QStringLiteral("s") : QStringLiteral("#");
    s += u':';
    s += tick(c.shutdownPowerOff, u'p');
    s += u':';
    s += tick(c.imageTransfer, u't');
    // Parts 4 to 7: roof closing, start, pause, count.
    s += u';';
    s += tick(c.roofClose, u'c');
    s += u';';
    s += c.startDate == 1 ? dateItem(c.startDateText) : QStringLiteral("#");
    s += u';';
    s += clean(c.delaySequence);
    s += u';';
    // The parser takes this number as the count of sequence parts to expect. A program without
    // sequences gives "0", which ParseProgramString refuses.
    s += QString::number(program.sequences.size());
    for (const ObservationSequence &seq : program.sequences) {
        s += u';';
        // The first field goes in without a ":" before it, so 26 fields are joined by 25
        // separators and split back into exactly 26 items.
        appendClean(s, seq[kLineOrder[0]]);
        for (std::size_t k = 1; k < kLineOrder.size(); ++k) {
            s += u':';
            appendClean(s, seq[kLineOrder[k]]);
        }
    }
    s += QStringLiteral(";$");
    return s;
}

ProgramLineResult ParseProgramString(const QString &line, const QStringList &descriptions)
{
    ProgramLineResult result;
    // Fills the error and returns the result while its program is still unset. The file line stays
    // 0 here; ReadProgramText fills it in for a line that came from a file.
    auto fault = [&](int part, int sequence, int field, int text = 8452) {
        result.error = ProgramLineError{text, 0, part, sequence, field};
        return result;
    };
    auto description = [&](int i) { return i < descriptions.size() ? descriptions[i] : QString(); };

    ObservationProgram p;
    ProgramChoices &c = p.choices;
    p.description = description(0);
    // The pieces are views into line and copy nothing, so line must outlive them. Texts that go
    // into the program are turned into strings of their own.
    QVarLengthArray<QStringView, 64> parts;
    splitView(QStringView(line), u';', parts);
    // The number reported is that of the first missing part: a line with two parts is faulty at
    // part 3.
    if (parts.size() < 7)
        return fault(parts.size() + 1, 0, 0);

    // Part 1.
    QVarLengthArray<QStringView, 32> items;
    splitView(parts[0], u':', items);
    if (items.size() != 2)
        return fault(1, 0, 0);
    // The numbers 0 to 3 given here are the cases of the switch in BuildProgramString; a change to
    // one needs the same change to the other.
    if (items[0] == u"#")
        c.roofOpen = 0;
    else if (items[0] == u"now")
        c.roofOpen = 1;
    else if (items[0].startsWith(u"@jd")) {
        c.roofOpenDate = core::DotToComma(items[0].mid(3).toString());
        c.roofOpen = 2;
    } else if (items[0] == u"progstart")
        c.roofOpen = 3;
    else
        return fault(1, 0, 1);
    if (items[1] == u"#" || items[1] == u"f")
        c.activateFan = items[1] == u"f";
    else
        return fault(1, 0, 2);

    // Part 2.
    splitView(parts[1], u':', items);
    if (items.size() != 6)
        return fault(2, 0, 0);
    // One character for the watch itself and four for its items: "10100" means watch on, items one
    // and three on. Any character other than "0" counts as on.
    if (items[0].size() != 5)
        return fault(2, 0, 1, 6540);
    c.weatherMonitor = items[0][0] != u'0';
    for (int i = 0; i < 4; ++i)
        c.weatherItems[std::size_t(i)] = items[0][i + 1] != u'0';
    if (items[1] == u"#" || items[1] == u"p")
        c.powerInstruments = items[1] == u"p";
    else
        return fault(2, 0, 2);
    // What is neither "#" nor marked with "@" is taken as an absolute temperature, even an empty
    // text, so this item raises no fault.
    if (items[2] == u"#")
        c.cameraTemp = 0;
    else if (items[2].startsWith(u'@')) {
        c.cameraTemp = 2;
        c.cameraTempRelative = items[2].mid(1).toString();
    } else {
        c.cameraTemp = 1;
        c.cameraTempAbsolute = items[2].toString();
    }
    if (items[3] == u"#")
        c.startupParking = 1;
    else if (items[3] == u"p")
        c.startupParking = 0;
    else
        return fault(2, 0, 4);
    if (items[4] == u"#")
        c.focuserInit = false;
    else if (items[4].startsWith(u'i'))
        c.focuserInit = true;
    else
        return fault(2, 0, 5);
    if (items[5] == u"#")
        c.fanStop = false;
    else if (items[5].startsWith(u's'))
        c.fanStop = true;
    else
        return fault(2, 0, 6);

    // Part 3.
    splitView(parts[2], u':', items);
    if (items.size() != 5)
        return fault(3, 0, 0);
    if (items[0] == u"#" || items[0] == u"p")
        c.shutdownParking = items[0] == u"p" ? 0 : 1;
    else
        return fault(3, 0, 1);
    if (items[1] == u"#" || items[1] == u"c")
        c.shutdownCap = items[1] == u"c" ? 0 : 1;
    else
        return fault(3, 0, 2);
    if (items[2] == u"w")
        c.shutdownWarmup = 0;
    else if (items[2] == u"s")
        c.shutdownWarmup = 1;
    else if (items[2] == u"#")
        c.shutdownWarmup = 2;
    else
        return fault(3, 0, 3);
    if (items[3] == u"#" || items[3] == u"p")
        c.shutdownPowerOff = items[3] == u"p";
    else
        return fault(3, 0, 4);
    if (items[4] == u"#" || items[4] == u"t")
        c.imageTransfer = items[4] == u"t";
    else
        return fault(3, 0, 5);

    // Part 4.
    splitView(parts[3], u':', items);
    if (items.size() != 1)
        return fault(4, 0, 0);
    if (items[0] == u"#" || items[0] == u"c")
        c.roofClose = items[0] == u"c";
    else
        return fault(4, 0, 1);

    // Parts 5 to 7.
    if (parts[4] == u"#")
        c.startDate = 0;
    else if (parts[4].startsWith(u"@jd")) {
        c.startDateText = core::DotToComma(parts[4].mid(3).toString());
        c.startDate = 1;
    } else
        return fault(5, 0, 1);
    c.delaySequence = parts[5].toString();
    const QStringView countText = parts[6];
    // At most three digits are let through, so toInt cannot overflow. Empty or non-digit text
    // becomes 0 and fails the range test below; "007" is read as 7.
    bool digits = !countText.isEmpty() && countText.size() <= 3;
    for (QChar ch : countText)
        digits = digits && ch >= u'0' && ch <= u'9';
    const int count = digits ? countText.toInt() : 0;
    if (count < 1 || count > kMaxObservationSequences)
        return fault(7, 0, 1);

    // The sequences.
    p.sequences.resize(std::size_t(count));
    for (int i = 1; i <= count; ++i) {
        // Parts are numbered from 1 and seven of them belong to the program, so sequence 1 is part
        // 8, found at parts[7].
        const int part = 7 + i;
        if (part > parts.size())
            return fault(part, i, 0);
        splitView(parts[part - 1], u':', items);
        if (items.size() != 26)
            return fault(part, i, 0);
        ObservationSequence &seq = p.sequences[std::size_t(i - 1)];
        seq[SeqDescription] = description(i);
        // Of the 26 fields only the two date constraints are checked for form. The fault names the
        // SequenceField value, not the position in the line.
        for (int k = 0; k < 2; ++k)
            if (items[k] != u"#" && !items[k].startsWith(u"@jd"))
                return fault(part, i, kLineOrder[std::size_t(k)]);
        // Field texts are stored as they stand in the line, with "." decimals where the builder's
        // caller wrote them; the editor's form converts them for display.
        for (std::size_t k = 0; k < kLineOrder.size(); ++k)
            seq[kLineOrder[k]] = fieldText(items[qsizetype(k)]);
    }
    // The program is handed over only after the last sequence, so an earlier return cannot leave
    // half a program in the result.
    result.program = std::move(p);
    return result;
}

QString ProgramLineErrorText(const ProgramLineError &e, const core::UiTexts &texts)
{
    QString where = e.sequence > 0 ? texts.text(10781).arg(e.line).arg(e.sequence).arg(e.field)
                                   : texts.text(10782).arg(e.line).arg(e.part).arg(e.field);
    return texts.text(e.text) + u'\n' + where;
}

} // namespace qor::observatory
