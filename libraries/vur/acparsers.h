#pragma once
// Readers of published asteroid and comet element formats. Each reads a text file (UTF-8 or
// Windows-1252, CR LF or LF) and writes the records it understands to a temporary element
// file in the 179-byte layout of acrecord.h, in file order.
//
// Common arguments and results:
//   kind: 1 asteroids, 0 comets (the records' IsAsteroid and the line layout expected);
//   ignoreErrors: 1 skips unreadable lines and counts them in `ignored` (their first numbers
//     go to `ignoredLines` when given); any other value
//     stops at the first unreadable line, whose 1-based number goes to `line`.
//   julianDay: the chart instant (UT); the elements are stored as published, so the readers
//     only use it where a format gives no epoch.
// Result (16-bit): 1 the output was written; -1 input not opened; -2 input not read (or larger
// than 1 GiB); -3 output not written; -4 format error at `line`; -5 no object read.
// Caps: lines longer than 4096 bytes are unreadable; at most 2,000,000 records are written.
// A line whose elements lie outside the ranges of acdomain.h is unreadable like any other.
// Records carry InUse 1, ShowPosition/ShowTrajectory 0, H and G -1000 when not given, the
// computed fields -1000, and all nine elements: asteroids q = a (1 - e) and the perihelion
// time nearest the epoch; closed comet orbits a = q / (1 - e) and M at the epoch.
#include "vur/acrecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

// The 1-based numbers of the first lines a tolerant reading skipped (at most
// ACIgnoredLinesKept; an IAU block counts as its first line), for the message naming them.
using ACIgnoredLines = std::vector<std::int32_t>;
inline constexpr std::size_t ACIgnoredLinesKept = 5;

// MPC one-line formats: MPCORB.DAT and its extracts (NEA.txt, ...; packed designations and
// epochs, header up to the "-----" line skipped) for kind 1; the comet line of CometEls.txt
// for kind 0.
std::int16_t ParseACmpc(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        double julianDay, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// JPL small-body files ELEMENTS.NUMBR (kind 1, numbered 1), ELEMENTS.UNNUM (kind 1, numbered
// 0) and ELEMENTS.COMET (kind 0); epochs in MJD, perihelion times as YYYYMMDD.ddddd.
std::int16_t ParseACjpl(std::int16_t kind, std::int16_t numbered, std::int16_t ignoreErrors, const char *inPath,
                        const char *outPath, double julianDay, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// The MPC/IAU orbit block (a designation line, then "Epoch"/"T", "M"/"q", "n"/"z", "a", "e"
// lines with Peri., Node, Incl. and an optional "H ... G ..." line); blocks are separated by
// their designation lines; `line` names the block's first line.
std::int16_t ParseACiau(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        double julianDay, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// TheSky import format (Soft06 as we read it): "|"-separated fields, asteroids
// name|A|H|G|epoch (MM/DD/YYYY, Y M D.d or JD)|M|peri|node|incl|e|a|..., comets
// name|C|H|n|T (same date forms)|q|e|peri|node|incl|...
std::int16_t ParseACTheSky(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                           double julianDay, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// Lowell's astorb.dat (Bowell). mode > 0: the first `mode` asteroids of the file; mode 0 with
// an empty name: every asteroid; mode 0 with a name: the asteroid of that name or number
// (case ignored), the first match only.
std::int16_t ParseACBowell(std::int16_t ignoreErrors, std::int16_t mode, const char *name, const char *inPath,
                           const char *outPath, double julianDay, std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// Qor's own element format (*.qor): first line "QOR-ELEMENTS 1", then one record a line,
// fields separated by ";": kind (1/0); number; name; the nine elements; H; G; magnitude law;
// trajectory from; trajectory to; steps; step unit. Lines starting with "#" are comments.
// Reals are written in their shortest exact form, so export then import is exact. Records of
// the other kind are skipped silently.
std::int16_t ParseACQor(std::int16_t kind, std::int16_t ignoreErrors, const char *inPath, const char *outPath,
                        std::int32_t &line, std::int32_t &ignored,
                        ACIgnoredLines *ignoredLines = nullptr);
// Writes the records of `kind` (1 asteroids, 0 comets, 2 both) of a vur.ac-layout file that are
// in use (and, with onlyShown 1, not filtered out) in the format above, to `outPath` (appending
// when append is 1) through a temporary file renamed over it. Returns the number written
// (>= 0), -1 input not opened, -3 output not written (`error`, when given, receives the
// system's error number, or files::NotRegularError for a FIFO, a device or a folder there).
std::int32_t ExportACQor(const char *acPath, std::int16_t kind, std::int16_t onlyShown, std::int16_t append,
                         const char *outPath, int *error = nullptr);

// ---- building blocks, exposed for tests
// MPC packed number "00001", "A0001", "~0000" -> 1, 100001, 620000; -1 when not a number.
std::int32_t UnpackMpcNumber(std::string_view packed);
// MPC packed provisional designation "K07Tf8A" -> "2007 TA418", "PLS2040" -> "2040 P-L";
// empty when not a designation.
std::string UnpackMpcDesignation(std::string_view packed);
// MPC packed date "K239D" -> Julian day of 2023 Sep. 13.0 (TT); 0 when invalid.
double UnpackMpcEpoch(std::string_view packed);
// Reads one line of a format into a record; the line without its end. Returns false on a
// format error. Exposed for the fuzz targets and the speed measurements.
bool ParseMpcAsteroidLine(std::string_view line, ACRecord &r);
bool ParseMpcCometLine(std::string_view line, ACRecord &r);
// Fills the derived elements (q/T for asteroids, a/M for comets) and checks the record: false
// when any element, derived value or magnitude parameter lies outside acdomain.h's ranges.
bool CompleteACElements(ACRecord &r);
// Sets the name bytes from text (Windows-1252 or UTF-8 in; Windows-1252 out), NUL-padded.
void SetACName(ACRecord &r, std::string_view text);

} // namespace vur
