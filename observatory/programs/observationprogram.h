// An observation program: what the observatory's controller runs unattended during a night.
// Plain values only; the program line, the .tarv files, the checks and the time table work on
// these, and the editor window shows them.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace qor::observatory {

inline constexpr int kMaxObservationSequences = 50;

// The texts of one sequence, numbered as the record holds them: 0 the description (never in the
// program line), 1 to 26 the fields, each already in its program-line encoding ("." decimals,
// "#" for none).
enum SequenceField : int {
    SeqDescription = 0,
    SeqType,
    SeqStartAfter,
    SeqEndBefore,
    SeqCap,
    SeqPosition,
    SeqCalibr,
    SeqCalibrBeforeFocus,
    SeqCalibrAfterMove,
    SeqCalibrExp,
    SeqFilters,
    SeqExpNum,
    SeqExpLen,
    SeqExpDelay,
    SeqBinning,
    SeqAg,
    SeqAgExp,
    SeqFocusMode,
    SeqFocusBeginSequence,
    SeqFocusPos,
    SeqFocusExp,
    SeqFolder,
    SeqFilePrefix,
    SeqFileRoot,
    SeqFileIndex,
    SeqSharedFolder,
    SeqParkAndClose,
    SequenceFieldCount
};

struct ObservationSequence {
    std::array<QString, SequenceFieldCount> texts;

    QString &operator[](SequenceField f) { return texts[f]; }
    const QString &operator[](SequenceField f) const { return texts[f]; }
    bool operator==(const ObservationSequence &) const = default;
};

// The program-level choices, as the editor's controls hold them (option indices, ticks and the
// texts as typed). Their defaults are the editor's at load.
struct ProgramChoices {
    int roofOpen = 0;              // optStartupRoofOpen: 0 none, 1 now, 2 at roofOpenDate, 3 at program start
    QString roofOpenDate;          // txtStartupRoofOpen (the date box's text)
    bool activateFan = false;      // chkStartupActivateFan
    bool weatherMonitor = false;   // chkStartupWeatherMonitor
    std::array<bool, 4> weatherItems{};  // chkStartupWMItem 0-3: clouds, rain, brightness, wind
    bool powerInstruments = false; // chkStartupPowerInstruments
    int cameraTemp = 0;            // optStartupCameraTemp: 0 none, 1 absolute, 2 relative
    QString cameraTempAbsolute;    // txtStartupCameraTemp(0), as typed
    QString cameraTempRelative;    // txtStartupCameraTemp(1), as typed
    int startupParking = 0;        // optStartupParking: 0 parked ("p"), 1 left as is ("#")
    bool focuserInit = false;      // chkStartupFocuserInit
    bool fanStop = false;          // chkStartupFanStop
    int shutdownParking = 0;       // optShutdownParking: 0 yes ("p"), 1 no ("#")
    int shutdownCap = 0;           // optShutdownCap: 0 closed ("c"), 1 left as is ("#")
    int shutdownWarmup = 0;        // optShutdownWarmup: 0 "w", 1 "s", 2 none ("#")
    bool shutdownPowerOff = false; // chkShutdownPowerInstruments
    bool imageTransfer = false;    // chkShutdownImageTransfer
    bool roofClose = false;        // chkShutdownRoofClose
    int startDate = 0;             // optStartupStartDate: 0 immediate, 1 at startDateText
    QString startDateText;         // txtStartupStartDate
    QString delaySequence;         // txtDelaySequence, as typed

    bool operator==(const ProgramChoices &) const = default;
};

struct ObservationProgram {
    QString description;                        // txtDescription (description 0 of a file)
    ProgramChoices choices;
    std::vector<ObservationSequence> sequences; // sequences 1..count, count 1 to 50

    bool operator==(const ObservationProgram &) const = default;
};

}  // namespace qor::observatory
