#pragma once
// The program line: the whole observation program as the one text the controller runs and a
// .tarv file keeps on its last line. Parts are separated by ";", items inside a part by ":",
// and ";$" closes the line:
//   roof-open:fan ; weather:power:camera-temp:parking:focuser-init:fan-stop ;
//   park:cap:warm-up:power-off:transfer ; roof-close ; start ; pause ; count ;
//   then one part per sequence, its 26 fields in the order StartAfter, EndBefore, Type, Cap …
//   ParkAndClose ; and "$".
// Program dates are Julian days of the PC's local clock ("@jd" and the number, "." decimals).
#include "observatory/programs/observationprogram.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qor::core {
class UiTexts;
}

namespace qor::observatory {

// The program line of a program. The two focuser values are the settings Tarv_focus_init_a
// and Tarv_focus_init_b, written as their shortest decimal text with ".". The roof-opening
// and start dates are the date boxes' texts with their first "," turned into "."; the pause
// and the camera temperatures go as typed. The line never carries a ";", ":", "$", CR or LF
// inside a field or item: such characters are left out (the editor refuses them on entry and
// ValidateProgram reports them), so a typed text can never cut the line or add a command.
QString BuildProgramString(const ObservationProgram &program, float focusInitA, float focusInitB);

// Where a program line is faulty. text is the UI text to show: 8452 (syntax) or 6540 (a
// weather item that is not five characters long).
struct ProgramLineError {
    int text = 8452;
    int line = 0;     // line of the file (from 1); 0 when the line did not come from a file
    int part = 0;     // ";"-separated part of the program line (from 1)
    int sequence = 0; // sequence (from 1); 0 for the program-level parts
    int field = 0;    // a sequence's SequenceField (1-26), else the item inside the part (from
                      // 1); 0 when the part as a whole is wrong (count of items, missing part)
    bool operator==(const ProgramLineError &) const = default;
};

// The message of a fault: the UI text, a line break, then where (new UI texts 10781/10782).
QString ProgramLineErrorText(const ProgramLineError &error, const core::UiTexts &texts);

struct ProgramLineResult {
    std::optional<ObservationProgram> program; // set when the whole line was read
    ProgramLineError error;                    // meaningful only without a program
    bool ok() const { return program.has_value(); }
};

// Reads a program line back into a whole program, or the first fault. descriptions: 0 the
// program's, i that of sequence i (texts missing from the list are empty; surplus ones are
// not used). The count must be a whole number from 1 to 50 and every part up to the last
// sequence must be there; anything after the last sequence's part (the closing "$") is not
// read. The two focuser values after "i" are not read back (each build takes them from the
// settings), and the camera temperature of the option not chosen comes back empty. The date
// texts come back with their first "." turned into ",", as the date boxes show them.
ProgramLineResult ParseProgramString(const QString &line, const QStringList &descriptions);

// Characters a field or item of the program line may not hold: ";", ":", "$", CR, LF.
bool HasProgramSeparator(const QString &text);
// The checks of the editor's free-text boxes (folder, file root, file index, pause, camera
// temperatures): 0 when the text is fit, else the UI text of the refusal (10780).
int CheckProgramFreeText(const QString &text);
// The pause and the camera temperatures must read as a number, with "," or "." as the
// decimal separator (an optional sign, digits, at most one separator); empty is refused too.
bool ReadsAsProgramNumber(const QString &text);

// Shortest decimal text of a single-precision value with "." (0 → "0", 0.1f → "0.1").
QString ShortestSingleText(float value);

} // namespace qor::observatory
