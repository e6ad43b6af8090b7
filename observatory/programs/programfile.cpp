/*
 * Turns an observation program into the bytes of a program file and back. Reading decodes the
 * bytes, walks the lines to gather the descriptions and the program line, then hands both to
 * ParseProgramString; a path is first read whole into memory. Writing lays out the same lines and
 * replaces the file atomically. Both directions also yield a ProgramSnapshot built by the same
 * rules, so a later comparison can tell whether the program has changed since it was loaded or
 * saved.
 */
#include "observatory/programs/programfile.h"

#include "core/fileio.h"
#include "core/textcodec.h"
#include "core/uitexts.h"

#include <QFile>

namespace qor::observatory {

namespace {

QString encodeDescription(const QString &text)
{
    QString t = text;
    // The pair has to be replaced before the lone characters: otherwise its CR and its LF would
    // each become "$$", and one line break would read back as two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("$$"));
    t.replace(u'\r', QStringLiteral("$$"));
    t.replace(u'\n', QStringLiteral("$$"));
    return t;
}

} // namespace

ProgramSnapshot SnapshotOf(const ObservationProgram &program, float focusInitA, float focusInitB)
{
    ProgramSnapshot s;
    s.programString = BuildProgramString(program, focusInitA, focusInitB);
    s.descriptions = program.description;
    for (const ObservationSequence &seq : program.sequences)
        s.descriptions += seq[SeqDescription];
    return s;
}

ProgramFileResult ReadProgramText(const QByteArray &bytes, float focusInitA, float focusInitB)
{
    ProgramFileResult result;
    const QString text = core::decodeAnsiText(bytes);
    QStringList descriptions;
    QString concatenation, programLine;
    int programLineNumber = 0;
    qsizetype from = 0;
    for (int number = 1; from < text.size(); ++number) {
        qsizetype end = text.indexOf(u'\n', from);
        // Without a final line feed the last line runs to the end of the text; from then lands
        // past the end and the loop stops.
        if (end < 0)
            end = text.size();
        QString line = text.mid(from, end - from);
        from = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() < 2)
            break;
        if (line.startsWith(QStringLiteral("//")) || line.startsWith(QStringLiteral("&&")))
            continue; // comment; format version (not used)
        if (line.startsWith(QStringLiteral("%%"))) {
            QString d = line.mid(2);
            d.replace(QStringLiteral("$$"), QStringLiteral("\r\n"));
            concatenation += d;
            // Entry 0 is the program's own description, so the list may hold
            // kMaxObservationSequences + 1 entries. Surplus texts still count in the
            // concatenation, which is appended outside this test.
            if (descriptions.size() <= kMaxObservationSequences)
                descriptions << d;
            continue;
        }
        programLine = line;
        programLineNumber = number;
    }
    if (programLineNumber == 0) {
        result.errorText = 8455;
        return result;
    }
    // Parsing waits until the lines have been walked, because a later program line replaces an
    // earlier one and description lines may also follow it.
    ProgramLineResult parsed = ParseProgramString(programLine, descriptions);
    if (!parsed.ok()) {
        result.errorText = parsed.error.text;
        result.lineError = parsed.error;
        // The parser sees one line without its surroundings and leaves this number at 0; the
        // position in the file is known here.
        result.lineError.line = programLineNumber;
        return result;
    }
    // The snapshot has to be built before the move below, which gives the parsed program away.
    result.saved.programString = BuildProgramString(*parsed.program, focusInitA, focusInitB);
    result.saved.descriptions = concatenation;
    result.program = std::move(parsed.program);
    return result;
}

ProgramFileResult ReadProgramFile(const QString &path, float focusInitA, float focusInitB)
{
    // A program file is a few kilobytes; more than 1 MiB is not one. A regular file only: a
    // FIFO would hold the window, /dev/zero would never end.
    QByteArray bytes;
    const core::FileReadStatus status = core::ReadRegularFile(path, bytes, 1 << 20);
    if (status != core::FileReadStatus::Read) {
        ProgramFileResult r;
        r.errorText = 8451;
        r.readStatus = status;
        return r;
    }
    return ReadProgramText(bytes, focusInitA, focusInitB);
}

QByteArray ProgramFileBytes(const ObservationProgram &program, float focusInitA, float focusInitB)
{
    QString text = QStringLiteral("&&2\r\n%%") + encodeDescription(program.description) + QStringLiteral("\r\n");
    for (const ObservationSequence &seq : program.sequences)
        text += QStringLiteral("%%") + encodeDescription(seq[SeqDescription]) + QStringLiteral("\r\n");
    text += BuildProgramString(program, focusInitA, focusInitB) + QStringLiteral("\r\n");
    return core::encodeAnsiText(text);
}

ProgramWriteResult WriteProgramFile(const QString &path, const ObservationProgram &program, float focusInitA,
                                    float focusInitB)
{
    ProgramWriteResult r;
    r.saved = SnapshotOf(program, focusInitA, focusInitB);
    if (!core::WriteFileAtomically(path, ProgramFileBytes(program, focusInitA, focusInitB), core::Durability::Kept,
                                   &r.systemError)) {
        r.errorText = 8451;
        return r;
    }
    r.ok = true;
    return r;
}

QString ProgramFileMessage(int errorText, const ProgramLineError &lineError, const QString &path,
                           const core::UiTexts &texts, const QString &reason)
{
    if (errorText == 8451 || errorText == 8455)
        return texts.text(errorText) + u'\n' + path + (reason.isEmpty() ? QString() : u'\n' + reason);
    return ProgramLineErrorText(lineError, texts);
}

} // namespace qor::observatory
