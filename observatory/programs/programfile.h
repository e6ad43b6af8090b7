#pragma once
// Observation-program files (*.tarv): text lines ending in CR LF, Windows-1252 on write
// (UTF-8 when a character has no byte there), UTF-8 or Windows-1252 accepted on read:
//   "&&2"                  format version
//   "%%" description       the program's, then one per sequence in order; a line break of a
//                          description is written "$$" and "$$" reads back as CR LF
//   the program line       as BuildProgramString writes it (ends in ";$")
// Reading: a line of fewer than 2 characters ends the reading; "//" lines are comments; the
// last program line wins; the "%%" lines give descriptions 0, 1, 2… in their own order.
#include "core/fileio.h"
#include "observatory/programs/observationprogram.h"
#include "observatory/programs/programstring.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qor::core {
class UiTexts;
}

namespace qor::observatory {

// What the unsaved-changes check compares: the program line, and the program description
// directly followed by each sequence's description (real line breaks, no separator).
struct ProgramSnapshot {
    QString programString;
    QString descriptions;
    bool operator==(const ProgramSnapshot &) const = default;
};
ProgramSnapshot SnapshotOf(const ObservationProgram &program, float focusInitA, float focusInitB);

struct ProgramFileResult {
    // A whole program, or nothing: a faulty file changes nothing in the editor.
    std::optional<ObservationProgram> program;
    // After a load: the program line rebuilt from the program read (not the line of the
    // file) and the concatenation of every description the file held, surplus ones included.
    ProgramSnapshot saved;
    // 0, or the UI text of the failure: 8451 (cannot open), 8455 (no program line), 8452 or
    // 6540 (faulty program line; lineError says where, its line being the file's line).
    int errorText = 0;
    ProgramLineError lineError;
    // With 8451: what the reading found in the file's place.
    core::FileReadStatus readStatus = core::FileReadStatus::Read;
    bool ok() const { return program.has_value(); }
};

// Reads a file's bytes (the fuzzed entry). focusInitA/B: the focuser settings, used only to
// rebuild the saved program line.
ProgramFileResult ReadProgramText(const QByteArray &bytes, float focusInitA, float focusInitB);
ProgramFileResult ReadProgramFile(const QString &path, float focusInitA, float focusInitB);

// The bytes the writer puts in a file. A description's CR LF, and a lone CR or LF, become "$$".
QByteArray ProgramFileBytes(const ObservationProgram &program, float focusInitA, float focusInitB);

struct ProgramWriteResult {
    bool ok = false;
    int errorText = 0;      // 8451 on failure
    int systemError = 0;    // with it, the system's error number (core::FileErrorText)
    ProgramSnapshot saved;  // what the file now holds; apply it only when ok, so that a failed
                            // save still counts as unsaved changes
};
// Writes through a temporary file in the same folder renamed over the old one: on failure the
// old file is left as it was.
ProgramWriteResult WriteProgramFile(const QString &path, const ObservationProgram &program, float focusInitA,
                                    float focusInitB);

// The message of a failed read or write: the UI text, a line break and the path (8451,
// 8455) and, when given, a line break and what happened; or the program line's fault with
// its place.
QString ProgramFileMessage(int errorText, const ProgramLineError &lineError, const QString &path,
                           const core::UiTexts &texts, const QString &reason = QString());

} // namespace qor::observatory
