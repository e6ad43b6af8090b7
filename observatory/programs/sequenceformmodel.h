// The values of the observation-program editor's controls, with the rules that keep them
// consistent, without widgets. The editor window shows this model and hands every click to it.
//
// A click on an option or a check box is an explicit call here (selectX, clickX), which runs
// that control's rule: the rules enable, disable, empty or fill dependent boxes. Typing in a
// box is a plain assignment of its `text`. The model also holds the sequence table and the
// commands of the sequence list, so that the window only asks its questions and calls them.
#pragma once

#include "observatory/programs/observationprogram.h"

#include <QLocale>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace qor::core {
class ParamStore;
}

namespace qor::observatory {

struct FormBox {
    QString text;
    bool enabled = true; // unavailable boxes are disabled and painted light grey; text kept
};

struct FormCheck {
    bool checked = false;
    bool enabled = true;
};

struct FormCombo {
    int index = -1; // binning entry 0..3 ("1".."4"), -1 for no choice
    bool enabled = true;
};

template <int N>
struct FormOptions {
    int selected = 0;
    std::array<bool, N> enabled = [] {
        std::array<bool, N> a{};
        a.fill(true);
        return a;
    }();
};

// A date group: its options, the Julian-day box (PC local clock, "0.0####" in the locale),
// the "!" button and calendar image (enabled together with the box) and the label.
template <int N>
struct FormDateGroup {
    FormOptions<N> option;
    FormBox text;
    bool buttonsEnabled = false;
    QString label;
};

// Where the model reads its settings and the clock.
struct SequenceFormEnvironment {
    const core::ParamStore *params = nullptr; // Tarv_flat_exp, Tarv_focus_exp, Tarv_skycalibr_exposure, Date_format
    QLocale locale;
    // Julian day of the PC clock's local date and time, no zone conversion.
    std::function<double()> localJulianDayNow;
};

class SequenceFormModel {
public:
    explicit SequenceFormModel(SequenceFormEnvironment env);

    // ---- Sequence controls (the shown sequence) -------------------------------------------
    FormBox seqDescription;
    FormOptions<5> seqType;          // Light, Dark, Bias, Flat, Focus
    FormDateGroup<2> seqStartAfter;  // 0 no constraint, 1 the date
    FormDateGroup<2> seqEndBefore;
    FormOptions<3> seqCap;           // open, closed, N/A
    FormOptions<2> seqPos;           // none, specified
    std::array<FormBox, 6> seqPosBoxes; // RA h m s, Dec d m s
    bool seqPosButtonsEnabled = false;
    FormOptions<2> seqCalibr;        // yes, no
    FormCheck seqCalibrBeforeFocus, seqCalibrAfterMove;
    FormBox seqCalibrExp;
    FormOptions<2> seqFilter;        // none, specified
    std::array<FormCheck, 8> seqFilterChecks;
    FormOptions<2> seqFilterMode;    // sequential, round robin
    bool filterLettersVisible = true;
    std::array<FormBox, 8> seqExpNum, seqExpLen, seqFocusExp;
    std::array<FormCombo, 8> seqBinning;
    FormBox seqExpDelay;
    std::array<FormCheck, 3> seqAg;  // on, calibration, dithering
    FormBox seqAgExp;
    FormCheck seqFocusBeginSequence;
    FormOptions<5> seqFocus;         // none, every N, after M minutes, after T °C, compensation
    FormBox seqFocusNb, seqFocusTime, seqFocusTemp;
    FormOptions<2> seqFocusAuto;     // between two exposures after 5', continuous
    FormOptions<2> seqFocusPos;      // in place, specified
    std::array<std::array<FormBox, 6>, 8> seqFocusPosBoxes;
    std::array<bool, 8> seqFocusPosMapEnabled{};
    FormBox seqFileRoot;
    FormOptions<2> seqFileIndexOpt;  // no index, index
    FormBox seqFileIndex;
    FormCheck seqFilePrefix;
    FormOptions<3> seqSharedFolder;  // local, shared, N/A
    FormOptions<3> seqFolderOpt;     // none, date-based, specified
    FormBox seqFolder;
    FormCheck seqParkAndClose;

    // ---- Program-level controls -----------------------------------------------------------
    FormBox description;
    FormDateGroup<4> startupRoofOpen; // none, now, the date (2), at program start
    FormCheck startupActivateFan, startupWeatherMonitor, startupPowerInstruments, startupFocuserInit,
        startupFanStop, shutdownPowerInstruments, shutdownImageTransfer, shutdownRoofClose;
    std::array<FormCheck, 4> startupWMItems;
    FormOptions<3> startupCameraTemp; // none, absolute, relative
    std::array<FormBox, 2> startupCameraTempBoxes;
    FormOptions<2> startupParking, shutdownParking, shutdownCap;
    FormOptions<3> shutdownWarmup;
    FormDateGroup<2> startupStartDate; // immediate, the date
    FormBox delaySequence;

    // ---- Clicks: set the control and run its rule -----------------------------------------
    void selectType(int index);
    void selectFilter(int index);
    void clickFilterSlot(int slot, bool checked);
    void selectFilterMode(int index) { seqFilterMode.selected = index; }
    void selectFocus(int index);
    void selectFocusAuto(int index) { seqFocusAuto.selected = index; }
    void selectFocusPos(int index);
    void clickGuiding(int box, bool checked);
    void selectCalibr(int index);
    void selectPosition(int index);
    void selectFileIndex(int index);
    void selectFolder(int index);
    void selectCameraTemp(int index);
    void clickWeatherMonitor(bool checked);
    // Date groups (0 program start, 1 roof opening, 2 start after, 3 end before).
    void selectDateOption(int group, int index);
    void clickDateLabel(int group);       // selects the date option
    void setDateNow(int group);           // the "!" button
    void validateDate(int group);         // the box is left: label rebuilt when not empty
    void setDateJulianDay(int group, double jd); // a date picked in the calendar
    QString dateLabelOf(const QString &text) const;
    static constexpr int kDateGroups = 4;
    FormBox &dateBox(int group);
    QString &dateLabel(int group);
    bool dateOn(int group) const;

    // The rules themselves, callable from the window for completeness.
    void UpdateExposureRows();
    void SetFocusPositionRowEnabled(int slot, bool enabled);
    void SetGuidingControlsEnabled(bool enabled);
    void SetFocusControlsEnabled(bool enabled);

    // The six boxes of the sequence position (row -1) or of focus-position row 0..7.
    std::array<FormBox, 6> &positionBoxes(int row)
    {
        return row < 0 || row > 7 ? seqPosBoxes : seqFocusPosBoxes[std::size_t(row)];
    }

    // ---- The sequence record --------------------------------------------------------------
    // The controls as a sequence record, defaults written into some empty boxes as it reads.
    ObservationSequence readSequence();
    // Sets the controls from a record, running each click rule in the record's order.
    void showSequence(const ObservationSequence &seq);

    // ---- The table and its commands -------------------------------------------------------
    std::vector<ObservationSequence> table{ObservationSequence{}}; // sequences 1..count
    int shownIndex = 1;                                            // 1-based
    bool removeAvailable = false;    // cmdRemoveSequence, MenuItemClearSequences
    bool duplicateAvailable = true;  // MenuItemDuplicateSequence
    int count() const { return int(table.size()); }

    void StoreShownSequence();
    void ShowSequence();
    void SetSequenceDefaults();
    void SetProgramDefaults();

    void nextSequence(bool ctrlOnly);
    void previousSequence(bool ctrlOnly);
    bool addSequence();      // false at 50 sequences (nothing changed)
    void removeSequence();
    void moveDown();
    void moveUp();
    bool duplicateSequence(); // false at 50 sequences
    void clearSequences();

    enum class AdjustResult { NoStartDate, Unchanged, Shifted };
    // Moves every date of the program into the night that begins at noon of the PC clock's
    // calendar day, keeping each date's time of day.
    AdjustResult adjustDates();

    // ---- The program as a value -----------------------------------------------------------
    ProgramChoices choices() const;
    // Stores the shown sequence first.
    ObservationProgram program();
    // Description and sequences of the whole program, joined as the unsaved-changes check
    // and the file snapshot compare them.
    QString descriptionsJoined() const;
    // Sets the program-level controls (dates written before their options are selected),
    // the table, shows sequence 1. The sequence count must be 1..50.
    void applyProgram(const ObservationProgram &p);
    void applyChoices(const ProgramChoices &c);

    // "0.0####" in the locale.
    QString formatJulianDay(double jd) const;
    bool readJulianDay(const QString &text, double &jd) const;

private:
    QString numberText(double v) const;
    float flatLength(int slot) const;
    QString focusDefault(int slot) const;
    QString firstExpLen() const;
    int tickedCount() const;
    bool filtersSpecified() const { return seqFilter.selected == 1; }
    void dateStateChanged(int group);

    SequenceFormEnvironment m_env;
};

}  // namespace qor::observatory
