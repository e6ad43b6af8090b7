/*
 * Holds the state of the program editor's form without any widgets: texts, ticks, selections and
 * which controls are enabled. The select and click methods apply the rules between controls, many
 * of them ending in UpdateExposureRows. The table keeps one text record per sequence, while the
 * form shows the record at shownIndex, counted from 1. StoreShownSequence copies form to table and
 * ShowSequence copies table to form, so navigation and editing store first, then change the table
 * or index, then show. A whole program leaves through program() and enters through applyProgram().
 */
#include "observatory/programs/sequenceformmodel.h"

#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "observatory/programs/programdates.h"
#include "observatory/programs/sequenceposition.h"

#include <QStringList>

#include <cmath>

namespace qor::observatory {

namespace {



// The date option of each group: program start, roof opening, start after, end before.
constexpr int kDateOption[4] = {1, 2, 1, 1};

// The leading number of a text, as a basic interpreter's Val reads it ("0.3abc" gives 0.3,
// "abc" gives 0); the decimal separator is ".".
double LeadingNumber(const QString &text)
{
    // Reading stops at the first character that does not fit, so "1.5.2" gives 1.5 and "-.5s"
    // gives -0.5. A sign or point without a digit gives 0.
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'+' || t[end] == u'-'))
        ++end;
    bool digits = false, point = false;
    while (end < t.size()) {
        if (t[end].isDigit())
            digits = true;
        else if (t[end] == u'.' && !point)
            point = true;
        else
            break;
        ++end;
    }
    if (!digits)
        return 0;
    return t.left(end).toDouble();
}

// The values between a list's parentheses, or the field alone.
QStringList ListValues(const QString &field)
{
    // "(1,2,3)" gives three values and "()" gives one empty value, because splitting an empty text
    // yields one piece. A missing closing parenthesis is tolerated.
    if (field.startsWith(u'(')) {
        QString inner = field.mid(1);
        if (inner.endsWith(u')'))
            inner.chop(1);
        return inner.split(u',');
    }
    return {field};
}

// Keeps an empty box from leaving a gap in a field or a list: the values are matched to slots by
// position.
QString OrZero(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString Joined(const QStringList &values)
{
    return u'(' + values.join(u',') + u')';
}

}  // namespace

SequenceFormModel::SequenceFormModel(SequenceFormEnvironment env) : m_env(std::move(env))
{
    // Set before any number is formatted, so that no thousands separator gets into a box whose
    // text is later read back as a number or written into a record.
    m_env.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (int g = 0; g < kDateGroups; ++g)
        dateLabel(g) = DateLabelCaption();
    // Leaves one default sequence in the table with shownIndex at 1, the state the sequence
    // methods expect from the start.
    SetProgramDefaults();
}

// ---- Numbers ---------------------------------------------------------------------------------

QString SequenceFormModel::numberText(double v) const
{
    // Seven significant digits suit values that come from a float: 0.1f widened to double is about
    // 0.1000000015, yet shows as 0.1 with the locale's decimal sign.
    return m_env.locale.toString(v, 'g', 7);
}

QString SequenceFormModel::formatJulianDay(double jd) const
{
    return FormatProgramJulianDay(jd, m_env.locale);
}

// On a text that is no number, or on an infinite or NaN value, jd keeps what the caller put in it.
bool SequenceFormModel::readJulianDay(const QString &text, double &jd) const
{
    const std::optional<double> v = ReadProgramJulianDay(text, m_env.locale);
    if (!v || !std::isfinite(*v))
        return false;
    jd = *v;
    return true;
}

float SequenceFormModel::flatLength(int slot) const
{
    // The setting must hold exactly eight comma-separated values, one per slot. Any other count,
    // and also a missing parameter store, gives 1 s for each slot. The slot is not checked here
    // and must be from 0 to 7.
    const QString setting = m_env.params ? m_env.params->get(core::StrKey::Tarv_flat_exp) : QString();
    const QStringList parts = setting.split(u',');
    if (parts.size() != 8)
        return 1.0f;
    return float(LeadingNumber(parts[slot]));
}

QString SequenceFormModel::focusDefault(int slot) const
{
    // The focus-exposure list of the observatory options, from position 0.
    static const double entries[] = {0.1, 0.2, 0.5, 1, 1.5, 2, 3, 5};
    // The setting holds positions in the list above, not seconds: with "2,3" slot 0 gets 0.5 s and
    // slot 1 gets 1 s, while slot 2 falls back to 1 s.
    const QString setting = m_env.params ? m_env.params->get(core::StrKey::Tarv_focus_exp) : QString();
    const QStringList parts = setting.split(u',');
    bool ok = false;
    const int k = slot < parts.size() ? parts[slot].trimmed().toInt(&ok) : -1;
    // A short setting or a position outside the list gives 1 s, the list's middle value.
    if (!ok || k < 0 || k > 7)
        return numberText(1);
    return numberText(entries[k]);
}

QString SequenceFormModel::firstExpLen() const
{
    // Searches by slot, whether or not the box is enabled. UpdateExposureRows uses the result for
    // a newly ticked filter, which thus starts with a length already in use.
    for (const FormBox &b : seqExpLen)
        if (!b.text.isEmpty())
            return b.text;
    return QStringLiteral("1");
}

int SequenceFormModel::tickedCount() const
{
    // Ticks count only while filters are specified; readSequence takes 0 to mean that there is no
    // filter to write.
    if (!filtersSpecified())
        return 0;
    int n = 0;
    for (const FormCheck &c : seqFilterChecks)
        n += c.checked ? 1 : 0;
    return n;
}

// ---- Rules -----------------------------------------------------------------------------------

void SequenceFormModel::selectType(int index)
{
    // The index is 0 light, 1 dark, 2 bias, 3 flat, 4 focus. It is stored before anything else
    // because the selectors called below run UpdateExposureRows, which reads the type to decide
    // what to enable and fill.
    seqType.selected = index;
    const bool light = index == 0, flat = index == 3, focus = index == 4;
    const bool withFilters = light || flat || focus;

    seqFilter.enabled = {!withFilters, withFilters};
    // For dark and bias this unticks the filters as well, so the exposure rows shrink to slot 0.
    selectFilter(withFilters ? 1 : 0);

    if (light) {
        seqPos.enabled = {true, true};
        selectPosition(1);
    } else if (flat) {
        // Flats may be taken with or without a position, so the selection made earlier is left
        // alone.
        seqPos.enabled = {true, true};
    } else {
        seqPos.enabled = {true, false};
        selectPosition(0);
    }

    if (light || focus) {
        seqCalibr.enabled = {true, true};
        seqCalibrBeforeFocus.enabled = seqCalibrAfterMove.enabled = true;
    } else {
        // Goes through the selector, not just the flag, so that the calibration exposure is
        // cleared and its box disabled too.
        selectCalibr(1);
        seqCalibr.enabled = {false, false};
        seqCalibrBeforeFocus.enabled = seqCalibrAfterMove.enabled = false;
    }

    SetGuidingControlsEnabled(light);

    SetFocusControlsEnabled(light || focus);
    // Lengths left from another type have to go, because UpdateExposureRows fills only empty
    // boxes. Once cleared, the ticked slots receive the flat lengths of the setting.
    if (flat)
        for (FormBox &b : seqExpLen)
            b.text.clear();

    // The cover is closed (1) for dark and bias and open (0) for the other types.
    seqCap.selected = (index == 1 || index == 2) ? 1 : 0;

    static const char *const roots[] = {"", "dark", "bias", "flat", ""};
    seqFileRoot.text = QString::fromLatin1(roots[index >= 0 && index < 5 ? index : 4]);

    if (light) {
        seqFocusBeginSequence.enabled = true;
    } else {
        seqFocusBeginSequence.checked = false;
        seqFocusBeginSequence.enabled = false;
    }
    seqParkAndClose.enabled = true;
    UpdateExposureRows();
}

// Brings the eight slot rows into line with type, filter ticks and focus choices. It enables or
// disables boxes and fills empty ones that are in use, but clears no text, so a slot unticked and
// ticked again gets its old values back. Any method that changes one of those inputs has to call
// it afterwards.
void SequenceFormModel::UpdateExposureRows()
{
    std::array<float, 8> flat{};
    for (int i = 0; i < 8; ++i)
        flat[std::size_t(i)] = flatLength(i);
    const bool bias = seqType.selected == 2;
    const bool focusType = seqType.selected == 4;

    // Without filters slot 0 stands for the whole sequence. Slots 1 to 7 are disabled but keep
    // their texts.
    if (!filtersSpecified()) {
        filterLettersVisible = false;
        for (int i = 0; i < 8; ++i) {
            SetFocusPositionRowEnabled(i, false);
            seqFocusExp[std::size_t(i)].enabled = false;
        }
        for (int i = 1; i < 8; ++i) {
            seqExpNum[std::size_t(i)].enabled = false;
            seqExpLen[std::size_t(i)].enabled = false;
            seqBinning[std::size_t(i)].enabled = false;
        }
        seqExpNum[0].enabled = true;
        if (seqExpNum[0].text.isEmpty())
            seqExpNum[0].text = QStringLiteral("1");
        // A bias frame has no exposure length to choose; readSequence writes "#" for it.
        if (bias) {
            seqExpLen[0].enabled = false;
        } else {
            seqExpLen[0].enabled = true;
            if (seqExpLen[0].text.isEmpty())
                seqExpLen[0].text = QStringLiteral("1");
        }
        seqBinning[0].enabled = true;
        if (seqBinning[0].index < 0)
            seqBinning[0].index = 0;
        return;
    }

    filterLettersVisible = true;
    for (int i = 0; i < 8; ++i) {
        const auto s = std::size_t(i);
        if (!seqFilterChecks[s].checked) {
            seqExpNum[s].enabled = seqExpLen[s].enabled = seqFocusExp[s].enabled = false;
            seqBinning[s].enabled = false;
            SetFocusPositionRowEnabled(i, false);
            continue;
        }
        seqExpNum[s].enabled = true;
        if (seqExpNum[s].text.isEmpty())
            seqExpNum[s].text = QStringLiteral("1");
        // A focus sequence uses the focus exposures in place of lengths and binnings, so those two
        // are switched off even for a ticked slot.
        if (focusType) {
            seqFocusExp[s].enabled = true;
            if (seqFocusExp[s].text.isEmpty())
                seqFocusExp[s].text = focusDefault(i);
            seqExpLen[s].enabled = false;
            seqBinning[s].enabled = false;
        } else {
            seqExpLen[s].enabled = true;
            // A flat takes the length set for its own slot; other types copy the first length
            // present. With 5 in slot 1, ticking slot 3 puts 5 there as well.
            if (seqExpLen[s].text.isEmpty())
                seqExpLen[s].text = seqType.selected == 3 ? numberText(flat[s]) : firstExpLen();
            seqBinning[s].enabled = true;
            if (seqBinning[s].index < 0)
                seqBinning[s].index = 0;
            if (seqFocus.selected == 0) {
                seqFocusExp[s].enabled = false;
            } else {
                seqFocusExp[s].enabled = true;
                if (seqFocusExp[s].text.isEmpty())
                    seqFocusExp[s].text = focusDefault(i);
            }
        }
        // The position boxes of a ticked slot follow the position option alone, whatever the focus
        // mode is.
        SetFocusPositionRowEnabled(i, seqFocusPos.selected == 1);
    }
}

void SequenceFormModel::SetFocusPositionRowEnabled(int slot, bool enabled)
{
    if (slot < 0 || slot > 7)
        return;
    // A row's six boxes change together with its map flag. readSequence relies on this when it
    // tests just the first box to see whether the row is in use.
    for (FormBox &b : seqFocusPosBoxes[std::size_t(slot)])
        b.enabled = enabled;
    seqFocusPosMapEnabled[std::size_t(slot)] = enabled;
}

// Ticks are kept when the group is disabled. readSequence therefore counts a tick only when its
// box is also enabled, and a dark sequence writes "000" even if guiding was ticked before.
void SequenceFormModel::SetGuidingControlsEnabled(bool enabled)
{
    if (enabled) {
        seqAg[0].enabled = true;
        const bool on = seqAg[0].checked;
        seqAg[1].enabled = seqAg[2].enabled = seqAgExp.enabled = on;
    } else {
        seqAg[0].enabled = seqAg[1].enabled = seqAg[2].enabled = false;
        seqAgExp.enabled = false;
    }
}

// Disabling resets the focus mode and the position option to 0, so no old focus choice reaches the
// record. Enabling keeps the mode but selects position option 1; a caller wanting another option
// has to set it afterwards, as SetSequenceDefaults does.
void SequenceFormModel::SetFocusControlsEnabled(bool enabled)
{
    if (!enabled) {
        seqFocus.enabled.fill(false);
        selectFocus(0);
        seqFocusAuto.enabled = {false, false};
        seqFocusPos.selected = 0;
        seqFocusPos.enabled = {false, false};
        // selectFocus has already refreshed the rows once, but the position option was changed
        // after that, so they need a second pass.
        UpdateExposureRows();
        return;
    }
    seqFocus.enabled.fill(true);
    const bool compensation = seqFocus.selected == 4;
    seqFocusAuto.enabled = {compensation, compensation};
    seqFocusPos.enabled = {true, true};
    selectFocusPos(1);
}

// Leaving option 1 erases the ticks and the mode instead of just greying them. Choosing it again
// starts with no filter ticked, hence with no row enabled.
void SequenceFormModel::selectFilter(int index)
{
    seqFilter.selected = index;
    if (index == 1) {
        for (FormCheck &c : seqFilterChecks)
            c.enabled = true;
        seqFilterMode.enabled = {true, true};
    } else {
        for (FormCheck &c : seqFilterChecks) {
            c.checked = false;
            c.enabled = false;
        }
        seqFilterMode.selected = 0;
        seqFilterMode.enabled = {false, false};
    }
    UpdateExposureRows();
}

void SequenceFormModel::clickFilterSlot(int slot, bool checked)
{
    if (slot < 0 || slot > 7)
        return;
    seqFilterChecks[std::size_t(slot)].checked = checked;
    UpdateExposureRows();
}

// Modes 1 to 4 are every so many images, every so much time, a temperature change and
// compensation; each enables only its own controls. Texts in the other boxes stay, since
// readSequence reads just the box of the selected mode.
void SequenceFormModel::selectFocus(int index)
{
    seqFocus.selected = index;
    seqFocusNb.enabled = index == 1;
    seqFocusTime.enabled = index == 2;
    seqFocusTemp.enabled = index == 3;
    seqFocusAuto.enabled = {index == 4, index == 4};
    UpdateExposureRows();
}

void SequenceFormModel::selectFocusPos(int index)
{
    seqFocusPos.selected = index;
    UpdateExposureRows();
}

// Box 0 is the master of the group: unticking it clears and disables the other two, ticking it
// only makes them available. When a saved state is replayed, box 0 must therefore be clicked
// first.
void SequenceFormModel::clickGuiding(int box, bool checked)
{
    if (box < 0 || box > 2)
        return;
    seqAg[std::size_t(box)].checked = checked;
    if (box != 0)
        return;
    if (checked) {
        seqAg[1].enabled = seqAg[2].enabled = seqAgExp.enabled = true;
    } else {
        seqAg[1].checked = seqAg[2].checked = false;
        seqAg[1].enabled = seqAg[2].enabled = seqAgExp.enabled = false;
    }
}

// Index 0 means calibration on, written as "1" in the record. An empty exposure is then filled
// from the settings, or with 30 without a store. Index 1 clears the box, so a caller with its own
// exposure text has to set it after this call.
void SequenceFormModel::selectCalibr(int index)
{
    seqCalibr.selected = index;
    if (index == 0) {
        seqCalibrExp.enabled = true;
        if (seqCalibrExp.text.isEmpty()) {
            const float v = m_env.params ? m_env.params->get(core::SngKey::Tarv_skycalibr_exposure) : 30.0f;
            seqCalibrExp.text = numberText(v);
        }
    } else {
        seqCalibrExp.enabled = false;
        seqCalibrExp.text.clear();
    }
}

// Any option but 1 wipes the six coordinate boxes, so going back to option 1 does not bring the
// old position back.
void SequenceFormModel::selectPosition(int index)
{
    seqPos.selected = index;
    const bool on = index == 1;
    for (FormBox &b : seqPosBoxes) {
        if (!on)
            b.text.clear();
        b.enabled = on;
    }
    seqPosButtonsEnabled = on;
}

void SequenceFormModel::selectFileIndex(int index)
{
    seqFileIndexOpt.selected = index;
    seqFileIndex.enabled = index == 1;
}

// Only option 2 uses the typed folder name. The text survives a change of option, unlike the
// position boxes.
void SequenceFormModel::selectFolder(int index)
{
    seqFolderOpt.selected = index;
    seqFolder.enabled = index == 2;
}

void SequenceFormModel::selectCameraTemp(int index)
{
    startupCameraTemp.selected = index;
    startupCameraTempBoxes[0].enabled = index == 1;
    startupCameraTempBoxes[1].enabled = index == 2;
}

// Switching the watch off disables the four items but keeps their ticks, and choices() still
// reports them.
void SequenceFormModel::clickWeatherMonitor(bool checked)
{
    startupWeatherMonitor.checked = checked;
    for (FormCheck &c : startupWMItems)
        c.enabled = checked;
}

// ---- Date groups -----------------------------------------------------------------------------

FormBox &SequenceFormModel::dateBox(int group)
{
    // A group outside 0 to 2 falls to the last one, here and in the other group switches; callers
    // are expected to pass 0 to 3.
    switch (group) {
    case 0: return startupStartDate.text;
    case 1: return startupRoofOpen.text;
    case 2: return seqStartAfter.text;
    default: return seqEndBefore.text;
    }
}

QString &SequenceFormModel::dateLabel(int group)
{
    switch (group) {
    case 0: return startupStartDate.label;
    case 1: return startupRoofOpen.label;
    case 2: return seqStartAfter.label;
    default: return seqEndBefore.label;
    }
}

// True only for the option that uses the date box. For the roof that is 2, so "now" (1) and
// "progstart" (3) count as off and their box is cleared.
bool SequenceFormModel::dateOn(int group) const
{
    switch (group) {
    case 0: return startupStartDate.option.selected == kDateOption[0];
    case 1: return startupRoofOpen.option.selected == kDateOption[1];
    case 2: return seqStartAfter.option.selected == kDateOption[2];
    default: return seqEndBefore.option.selected == kDateOption[3];
    }
}

// An empty result stands for a text that could not be read as a date; validateDate depends on that
// meaning. The day and month order comes from the settings, or is 0 without them.
QString SequenceFormModel::dateLabelOf(const QString &text) const
{
    const int order = m_env.params ? m_env.params->get(core::IntKey::Date_format) : 0;
    return ProgramDateLabel(text, m_env.locale, order).value_or(QString());
}

// Switching a group off erases its text and puts the label back to its caption. Switching it on
// keeps whatever the box holds, which lets a loader write the text first and have the label
// computed by selecting the option.
void SequenceFormModel::dateStateChanged(int group)
{
    FormBox &box = dateBox(group);
    bool &buttons = group == 0   ? startupStartDate.buttonsEnabled
                    : group == 1 ? startupRoofOpen.buttonsEnabled
                    : group == 2 ? seqStartAfter.buttonsEnabled
                                 : seqEndBefore.buttonsEnabled;
    if (dateOn(group)) {
        box.enabled = buttons = true;
        validateDate(group);
    } else {
        box.enabled = buttons = false;
        box.text.clear();
        dateLabel(group) = DateLabelCaption();
    }
}

void SequenceFormModel::selectDateOption(int group, int index)
{
    switch (group) {
    case 0: startupStartDate.option.selected = index; break;
    case 1: startupRoofOpen.option.selected = index; break;
    case 2: seqStartAfter.option.selected = index; break;
    default: seqEndBefore.option.selected = index; break;
    }
    dateStateChanged(group);
}

// Clicking the label chooses the date option of its group: for the roof this selects 2, for the
// other groups 1.
void SequenceFormModel::clickDateLabel(int group)
{
    selectDateOption(group, kDateOption[std::clamp(group, 0, 3)]);
}

// Replaces the text and refreshes the label but does not select the date option. Without a clock
// in the environment the day is 0.
void SequenceFormModel::setDateNow(int group)
{
    const double jd = m_env.localJulianDayNow ? m_env.localJulianDayNow() : 0.0;
    dateBox(group).text = formatJulianDay(jd);
    validateDate(group);
}

// Rounds to a multiple of 1/86400 day before formatting, which removes the noise of the
// conversion: 0.5000001 is 43200.00864 s, becomes 43200 s and so 0.5.
void SequenceFormModel::setDateJulianDay(int group, double jd)
{
    // The calendar gives whole seconds.
    jd = std::round(jd * 86400.0) / 86400.0;
    dateBox(group).text = formatJulianDay(jd);
    validateDate(group);
}

// Changes the label and leaves the text alone, even when that cannot be read. An empty box keeps
// its label too.
void SequenceFormModel::validateDate(int group)
{
    const QString &text = dateBox(group).text;
    if (text.isEmpty())
        return;
    const QString label = dateLabelOf(text);
    // A text that is not a number leaves the label as it was.
    if (!label.isEmpty())
        dateLabel(group) = label;
}

// ---- The sequence record ---------------------------------------------------------------------

ObservationSequence SequenceFormModel::readSequence()
{
    // Builds the text record from the form, writing "#" where a setting is not used and "." as the
    // decimal sign. The method is not const: where it has to supply a missing value for some
    // boxes, such as the focus interval, it also puts it into the form, so that form and record
    // agree.
    ObservationSequence s;
    s[SeqDescription] = seqDescription.text;
    static const char *const types[] = {"light", "dark", "bias", "flat"};
    s[SeqType] = seqType.selected >= 0 && seqType.selected < 4 ? QString::fromLatin1(types[seqType.selected])
                                                               : QStringLiteral("focus");
    s[SeqStartAfter] = seqStartAfter.option.selected == 0 ? QStringLiteral("#")
                                                          : QStringLiteral("@jd") + core::CommaToDot(seqStartAfter.text.text);
    s[SeqEndBefore] = seqEndBefore.option.selected == 0 ? QStringLiteral("#")
                                                        : QStringLiteral("@jd") + core::CommaToDot(seqEndBefore.text.text);
    s[SeqCap] = seqCap.selected == 0 ? QStringLiteral("o") : seqCap.selected == 1 ? QStringLiteral("c") : QStringLiteral("#");
    const auto position = [this](const std::array<FormBox, 6> &b) {
        return FormatSequencePosition(b[0].text, b[1].text, b[2].text, b[3].text, b[4].text, b[5].text, m_env.locale);
    };
    s[SeqPosition] = seqPos.selected == 0 ? QStringLiteral("#") : position(seqPosBoxes);
    s[SeqCalibr] = seqCalibr.selected == 0 ? QStringLiteral("1") : QStringLiteral("0");
    s[SeqCalibrBeforeFocus] = seqCalibrBeforeFocus.checked ? QStringLiteral("1") : QStringLiteral("0");
    s[SeqCalibrAfterMove] = seqCalibrAfterMove.checked ? QStringLiteral("1") : QStringLiteral("0");
    s[SeqCalibrExp] = seqCalibrExp.text.isEmpty() ? QStringLiteral("#") : core::CommaToDot(seqCalibrExp.text);

    const bool specified = filtersSpecified();
    const int n = tickedCount();
    int single = -1;
    // The search runs only when exactly one filter is ticked. In other cases single stays -1 and
    // must not be used as an index; the uses below are guarded by n == 1.
    for (int i = 0; i < 8 && n == 1; ++i)
        if (seqFilterChecks[std::size_t(i)].checked)
            single = i;
    // Slots count from 0 but the text counts from 1: slot 3 gives its letter followed by 4.
    // showSequence goes by that last digit.
    const auto pair = [](int slot) { return FilterLetter(slot) + QString::number(slot + 1); };

    if (n == 0) {
        s[SeqFilters] = QStringLiteral("#");
    } else if (n == 1) {
        s[SeqFilters] = pair(single);
    } else {
        QStringList pairs;
        for (int i = 0; i < 8; ++i)
            if (seqFilterChecks[std::size_t(i)].checked)
                pairs << pair(i);
        // The result looks like "@s(" or "@r(", then pairs such as "X2,Y4", then ")". showSequence
        // takes the mode from the second character and the pairs from the fourth up to the closing
        // parenthesis.
        s[SeqFilters] = QString(seqFilterMode.selected == 0 ? QStringLiteral("@s") : QStringLiteral("@r")) + Joined(pairs);
    }

    // Numbers, lengths and binnings: one box without filter or with one, the available boxes
    // as a list with several, nothing usable when filters are specified but none is ticked.
    const auto binningOf = [](FormCombo &c) {
        // An empty selection becomes binning 0 both in the form and in the record.
        if (c.index < 0)
            c.index = 0;
        return QString::number(c.index);
    };
    if (specified && n == 0) {
        s[SeqExpNum] = QString();
        s[SeqExpLen] = QStringLiteral("#");
        s[SeqBinning] = QStringLiteral("#");
    } else if (!specified || n == 1) {
        const std::size_t k = specified ? std::size_t(single) : 0;
        s[SeqExpNum] = OrZero(seqExpNum[k].text);
        s[SeqExpLen] = (!specified && seqType.selected == 2) ? QStringLiteral("#")
                                                              : OrZero(core::CommaToDot(seqExpLen[k].text));
        s[SeqBinning] = binningOf(seqBinning[k]);
    } else {
        QStringList nums, lens, bins;
        // Values are gathered by enabled box, in slot order, which is the order showSequence hands
        // them out again. A focus sequence with several filters has no enabled length or binning
        // box, so those two fields become "()".
        for (std::size_t i = 0; i < 8; ++i) {
            if (seqExpNum[i].enabled)
                nums << OrZero(seqExpNum[i].text);
            if (seqExpLen[i].enabled)
                lens << OrZero(core::CommaToDot(seqExpLen[i].text));
            if (seqBinning[i].enabled)
                bins << binningOf(seqBinning[i]);
        }
        s[SeqExpNum] = Joined(nums);
        s[SeqExpLen] = Joined(lens);
        s[SeqBinning] = Joined(bins);
    }
    s[SeqExpDelay] = OrZero(core::CommaToDot(seqExpDelay.text));

    QString ag;
    // Gives three digits, one per box: "110" is guiding with the first of its two options.
    for (const FormCheck &c : seqAg)
        ag += (c.checked && c.enabled) ? u'1' : u'0';
    s[SeqAg] = ag;
    s[SeqAgExp] = !seqAgExp.enabled        ? QStringLiteral("#")
                  : seqAgExp.text.isEmpty() ? QStringLiteral("1")
                                            : core::CommaToDot(seqAgExp.text);

    // A letter marks the mode and the value follows: "e5", "a15" or "t1.5"; compensation is "ce"
    // or "cc". An empty box gets 1, 15 or 1 before it is written.
    switch (seqFocus.selected) {
    case 0: s[SeqFocusMode] = QStringLiteral("#"); break;
    case 1:
        if (seqFocusNb.text.isEmpty())
            seqFocusNb.text = QStringLiteral("1");
        s[SeqFocusMode] = u'e' + seqFocusNb.text;
        break;
    case 2:
        if (seqFocusTime.text.isEmpty())
            seqFocusTime.text = QStringLiteral("15");
        s[SeqFocusMode] = u'a' + seqFocusTime.text;
        break;
    case 3:
        if (seqFocusTemp.text.isEmpty())
            seqFocusTemp.text = QStringLiteral("1");
        s[SeqFocusMode] = u't' + core::CommaToDot(seqFocusTemp.text);
        break;
    default: s[SeqFocusMode] = seqFocusAuto.selected == 0 ? QStringLiteral("ce") : QStringLiteral("cc"); break;
    }
    s[SeqFocusBeginSequence] = seqFocusBeginSequence.checked ? QStringLiteral("1") : QStringLiteral("0");

    // Focus positions belong to filter slots, so without a ticked filter there is none to write,
    // even when the position option is on.
    if (n == 0 || seqFocusPos.selected == 0) {
        s[SeqFocusPos] = QStringLiteral("#");
    } else if (n == 1) {
        s[SeqFocusPos] = position(seqFocusPosBoxes[std::size_t(single)]);
    } else {
        QStringList rows;
        for (std::size_t i = 0; i < 8; ++i)
            if (seqFocusPosBoxes[i][0].enabled)
                rows << position(seqFocusPosBoxes[i]);
        s[SeqFocusPos] = Joined(rows);
    }

    QStringList focusExps;
    // Collects the enabled boxes and fills empty ones with 1. One value is written bare, several
    // as "(1,2)", none as "#"; showSequence tells the forms apart by the opening parenthesis.
    for (FormBox &b : seqFocusExp) {
        if (!b.enabled)
            continue;
        if (b.text.isEmpty())
            b.text = QStringLiteral("1");
        focusExps << core::CommaToDot(b.text);
    }
    s[SeqFocusExp] = focusExps.isEmpty() ? QStringLiteral("#") : focusExps.size() == 1 ? focusExps.front() : Joined(focusExps);

    switch (seqFolderOpt.selected) {
    case 0: s[SeqFolder] = QStringLiteral("#"); break;
    case 1: s[SeqFolder] = QStringLiteral("@"); break;
    default:
        if (seqFolder.text.isEmpty())
            seqFolder.text = QStringLiteral("images");
        s[SeqFolder] = seqFolder.text;
        break;
    }
    s[SeqFilePrefix] = seqFilePrefix.checked ? QStringLiteral("1") : QStringLiteral("0");
    s[SeqFileRoot] = seqFileRoot.text.isEmpty() ? QStringLiteral("#") : seqFileRoot.text;
    if (seqFileIndexOpt.selected == 0) {
        s[SeqFileIndex] = QStringLiteral("#");
    } else {
        if (seqFileIndex.text.isEmpty())
            seqFileIndex.text = QStringLiteral("1");
        s[SeqFileIndex] = seqFileIndex.text;
    }
    s[SeqSharedFolder] = seqSharedFolder.selected == 0   ? QStringLiteral("0")
                         : seqSharedFolder.selected == 1 ? QStringLiteral("1")
                                                         : QStringLiteral("#");
    s[SeqParkAndClose] = seqParkAndClose.checked ? QStringLiteral("1") : QStringLiteral("0");
    return s;
}

// Replays a record through the same selectors a user's clicks go through, so the enabled states
// follow the usual rules. The order matters: the type comes first because it resets other groups,
// the filters come before the per-slot lists, and texts that a selector would fill or clear are
// written after it.
void SequenceFormModel::showSequence(const ObservationSequence &s)
{
    // 1-2: description and type.
    seqDescription.text = s[SeqDescription];
    const QString &type = s[SeqType];
    selectType(type == u"light" ? 0 : type == u"dark" ? 1 : type == u"bias" ? 2 : type == u"flat" ? 3 : 4);

    // 3-4: the two date constraints; the text goes in before its option is selected.
    const auto date = [this](int group, const QString &field) {
        // A text that is neither "#" nor a "@jd" date leaves the group as it was for the sequence
        // shown before.
        if (field == u"#") {
            selectDateOption(group, 0);
        } else if (field.startsWith(u"@jd")) {
            dateBox(group).text = core::DotToComma(field.mid(3));
            selectDateOption(group, 1);
            validateDate(group);
        }
    };
    date(2, s[SeqStartAfter]);
    date(3, s[SeqEndBefore]);

    // 5: cover.
    seqCap.selected = s[SeqCap] == u"o" ? 0 : s[SeqCap] == u"c" ? 1 : 2;

    // 6: position, cut by fixed columns.
    const auto cut = [](const QString &p, std::array<FormBox, 6> &boxes) {
        // The fields are 2, 2, 2, 3, 2 and 2 characters wide with one character between them,
        // hence the offsets 0, 3, 6, 9, 13 and 16. A shorter text simply leaves the later boxes
        // empty or partly filled.
        boxes[0].text = p.mid(0, 2);
        boxes[1].text = p.mid(3, 2);
        boxes[2].text = p.mid(6, 2);
        boxes[3].text = p.mid(9, 3);
        boxes[4].text = p.mid(13, 2);
        boxes[5].text = p.mid(16, 2);
    };
    if (s[SeqPosition] == u"#") {
        selectPosition(0);
    } else {
        selectPosition(1);
        cut(s[SeqPosition], seqPosBoxes);
    }

    // 7-8: calibration.
    selectCalibr(s[SeqCalibr] == u"1" ? 0 : 1);
    seqCalibrBeforeFocus.checked = s[SeqCalibrBeforeFocus] == u"1";
    seqCalibrAfterMove.checked = s[SeqCalibrAfterMove] == u"1";
    // Written after selectCalibr, which may have put in the default exposure or cleared the box;
    // the record's own text has to win.
    seqCalibrExp.text = s[SeqCalibrExp] == u"#" ? QString() : core::DotToComma(s[SeqCalibrExp]);

    // 9: filters; only the position digit of each pair counts.
    const QString &filters = s[SeqFilters];
    const auto tickPair = [this](const QString &pairText) {
        if (pairText.isEmpty())
            return;
        // digitValue gives -1 for a character that is no digit, which makes the slot -2 and fails
        // the range test.
        const int slot = pairText.back().digitValue() - 1;
        // A pair that names no slot 1..8 ticks nothing.
        if (slot >= 0 && slot <= 7)
            clickFilterSlot(slot, true);
    };
    if (filters == u"#") {
        selectFilter(0);
    } else {
        selectFilter(1);
        // Ticks of the sequence shown before would otherwise remain and mix with those of this
        // record.
        for (int i = 0; i < 8; ++i)
            clickFilterSlot(i, false);
        if (filters.startsWith(u'@')) {
            selectFilterMode(filters.mid(1, 1) == u"s" ? 0 : 1);
            // Takes off the three characters "@s(" and the closing one: "@s(X2,Y4)" has nine
            // characters, so five are taken from index 3, giving "X2,Y4". "@s()" has four and
            // gives nothing.
            const QString inner = filters.size() > 4 ? filters.mid(3, filters.size() - 4) : QString();
            for (const QString &p : inner.split(u','))
                tickPair(p);
        } else {
            tickPair(filters);
        }
    }

    // Collected only now that the filters are set; the lists below are matched to slots through
    // it.
    std::vector<std::size_t> ticked;
    for (std::size_t i = 0; i < 8; ++i)
        if (seqFilterChecks[i].checked)
            ticked.push_back(i);
    // Values of a list go to the ticked slots in order; a single value to slot 0 without
    // filter, else to the first ticked slot. Slots without a value stay empty.
    const auto distribute = [&](const QString &field, auto assign) {
        // With slots 1 and 3 ticked, "(5,10)" puts 5 in slot 1 and 10 in slot 3. Values beyond the
        // number of ticked slots are dropped.
        if (field.startsWith(u'(')) {
            const QStringList values = ListValues(field);
            for (std::size_t k = 0; k < ticked.size() && k < std::size_t(values.size()); ++k)
                assign(ticked[k], values[qsizetype(k)]);
        } else if (!filtersSpecified()) {
            assign(0, field);
        } else if (!ticked.empty()) {
            assign(ticked.front(), field);
        }
    };

    // 10-13: numbers, lengths, pause, binnings.
    for (FormBox &b : seqExpNum)
        b.text.clear();
    // The boxes are emptied first because distribute writes just the slots that have a value;
    // ticking the filters above has also filled some with defaults.
    distribute(s[SeqExpNum], [this](std::size_t i, const QString &v) { seqExpNum[i].text = v; });
    for (FormBox &b : seqExpLen)
        b.text.clear();
    if (s[SeqExpLen] != u"#")
        distribute(s[SeqExpLen], [this](std::size_t i, const QString &v) { seqExpLen[i].text = v; });
    seqExpDelay.text = core::DotToComma(s[SeqExpDelay]);
    for (FormCombo &c : seqBinning)
        c.index = -1;
    if (s[SeqBinning] != u"#") {
        distribute(s[SeqBinning], [this](std::size_t i, const QString &v) {
            bool ok = false;
            const int k = v.trimmed().toInt(&ok);
            // Binning positions run from 0 to 3; any other text leaves the combo without a
            // selection.
            seqBinning[i].index = ok && k >= 0 && k <= 3 ? k : -1;
        });
    }

    // The rules of the later steps fill empty boxes of ticked slots; a record whose list holds
    // fewer values than ticked slots shows those boxes empty, so the texts read from it are put
    // back at the end.
    std::array<QString, 8> shownNum, shownLen;
    std::array<int, 8> shownBinning{};
    for (std::size_t i = 0; i < 8; ++i) {
        shownNum[i] = seqExpNum[i].text;
        shownLen[i] = seqExpLen[i].text;
        shownBinning[i] = seqBinning[i].index;
    }

    // 14-15: guiding.
    const QString &ag = s[SeqAg];
    // Box 0 has to come first: unticking it clears the other two, which would undo what the next
    // lines set.
    clickGuiding(0, ag.size() >= 1 && ag[0] == u'1');
    clickGuiding(1, ag.size() >= 2 && ag[1] == u'1');
    clickGuiding(2, !ag.isEmpty() && ag.back() == u'1');
    seqAgExp.text = s[SeqAgExp] == u"#" ? QString() : core::DotToComma(s[SeqAgExp]);

    // 16-17: focusing.
    const QString &mode = s[SeqFocusMode];
    // A mode text that matches none of these forms leaves the focus selection as it stands.
    if (mode == u"#") {
        selectFocus(0);
    } else if (mode.startsWith(u'e')) {
        selectFocus(1);
        seqFocusNb.text = mode.mid(1);
    } else if (mode.startsWith(u'a')) {
        selectFocus(2);
        seqFocusTime.text = mode.mid(1);
    } else if (mode.startsWith(u't')) {
        selectFocus(3);
        seqFocusTemp.text = core::DotToComma(mode.mid(1));
    } else if (mode == u"ce" || mode == u"cc") {
        selectFocus(4);
        selectFocusAuto(mode == u"ce" ? 0 : 1);
    }
    // A focus sequence does not offer this option, so the tick is refused even if the record holds
    // "1".
    seqFocusBeginSequence.checked = s[SeqFocusBeginSequence] == u"1" && type != u"focus";

    // 18-19: focus positions and exposures.
    for (auto &row : seqFocusPosBoxes)
        for (FormBox &b : row)
            b.text.clear();
    if (s[SeqFocusPos] == u"#") {
        selectFocusPos(0);
    } else {
        selectFocusPos(1);
        const QString &fp = s[SeqFocusPos];
        if (fp.startsWith(u'(')) {
            const QStringList values = ListValues(fp);
            for (std::size_t k = 0; k < ticked.size() && k < std::size_t(values.size()); ++k)
                cut(values[qsizetype(k)], seqFocusPosBoxes[ticked[k]]);
        } else if (!ticked.empty()) {
            cut(fp, seqFocusPosBoxes[ticked.front()]);
        }
    }
    // The selectors just called may have filled these boxes with default exposures, so they are
    // emptied before the record's values go in.
    for (FormBox &b : seqFocusExp)
        b.text.clear();
    if (s[SeqFocusExp] != u"#") {
        const QStringList values = ListValues(s[SeqFocusExp]);
        if (s[SeqFocusExp].startsWith(u'(')) {
            for (std::size_t k = 0; k < ticked.size() && k < std::size_t(values.size()); ++k)
                seqFocusExp[ticked[k]].text = core::DotToComma(values[qsizetype(k)]);
        } else if (!ticked.empty()) {
            seqFocusExp[ticked.front()].text = core::DotToComma(s[SeqFocusExp]);
        }
    }

    const std::array<QString, 8> shownFocusExp = {seqFocusExp[0].text, seqFocusExp[1].text, seqFocusExp[2].text,
                                                  seqFocusExp[3].text, seqFocusExp[4].text, seqFocusExp[5].text,
                                                  seqFocusExp[6].text, seqFocusExp[7].text};

    // 20-25: files and the end of the sequence.
    const QString &folder = s[SeqFolder];
    if (folder == u"#") {
        selectFolder(0);
    } else if (folder == u"@") {
        selectFolder(1);
    } else {
        selectFolder(2);
        seqFolder.text = folder;
    }
    seqFilePrefix.checked = s[SeqFilePrefix] == u"1";
    seqFileRoot.text = s[SeqFileRoot] == u"#" ? QString() : s[SeqFileRoot];
    if (s[SeqFileIndex] == u"#") {
        selectFileIndex(0);
    } else {
        selectFileIndex(1);
        seqFileIndex.text = s[SeqFileIndex];
    }
    seqSharedFolder.selected = s[SeqSharedFolder] == u"0" ? 0 : s[SeqSharedFolder] == u"1" ? 1 : 2;
    seqParkAndClose.checked = s[SeqParkAndClose] == u"1";

    // For a record with lengths "(5)" and two ticked slots, the rules would have copied 5 into the
    // second box; this puts back the empty text that the record really gives.
    for (std::size_t i = 0; i < 8; ++i) {
        seqExpNum[i].text = shownNum[i];
        seqExpLen[i].text = shownLen[i];
        seqBinning[i].index = shownBinning[i];
        seqFocusExp[i].text = shownFocusExp[i];
    }
}

// ---- Table and defaults ----------------------------------------------------------------------

void SequenceFormModel::StoreShownSequence()
{
    // With shownIndex outside 1 to count() there is no record to write to, so the form is left
    // unsaved. The index counts from 1, the table from 0.
    if (shownIndex < 1 || shownIndex > count())
        return;
    table[std::size_t(shownIndex - 1)] = readSequence();
}

void SequenceFormModel::ShowSequence()
{
    if (shownIndex < 1 || shownIndex > count())
        return;
    const ObservationSequence copy = table[std::size_t(shownIndex - 1)];
    showSequence(copy);
}

// Fills the form for a new light sequence with the filter of slot 3 ticked. Program-level controls
// are not touched and nothing is stored, so callers follow it with StoreShownSequence.
void SequenceFormModel::SetSequenceDefaults()
{
    seqDescription.text.clear();
    selectType(0);
    selectDateOption(2, 0);
    selectDateOption(3, 0);
    seqCap.selected = 0;
    // Undoes the position option that selectType has just chosen for a light sequence.
    selectPosition(0);
    selectCalibr(1);
    seqCalibrBeforeFocus.checked = seqCalibrAfterMove.checked = false;
    seqCalibrExp.text.clear();
    selectFilter(1);
    for (int i = 0; i < 8; ++i)
        clickFilterSlot(i, i == 3);
    selectFilterMode(1);
    // Writes all eight rows outright, because the selectors above leave old texts in unticked
    // slots and fill only empty ones.
    for (std::size_t i = 0; i < 8; ++i) {
        seqExpNum[i].text = i == 3 ? QStringLiteral("1") : QString();
        seqExpLen[i].text = i == 3 ? QStringLiteral("1") : QString();
        seqBinning[i].index = i == 3 ? 0 : -1;
    }
    seqExpDelay.text = QStringLiteral("0");
    for (int i = 0; i < 3; ++i)
        clickGuiding(i, false);
    seqAgExp.text = QStringLiteral("1");
    seqFocusBeginSequence.checked = false;
    selectFocusAuto(0);
    selectFocus(0);
    selectFocusPos(0);
    for (FormBox &b : seqFocusExp)
        b.text.clear();
    seqFileRoot.text.clear();
    selectFileIndex(1);
    seqFileIndex.text = QStringLiteral("1");
    seqFilePrefix.checked = true;
    seqSharedFolder.selected = 0;
    selectFolder(1);
    seqFolder.text.clear();
    seqParkAndClose.checked = false;
}

void SequenceFormModel::SetProgramDefaults()
{
    description.text.clear();
    startupPowerInstruments.checked = false;
    startupFocuserInit.checked = true;
    startupFanStop.checked = true;
    for (FormCheck &c : startupWMItems)
        c.checked = false;
    clickWeatherMonitor(false);
    shutdownPowerInstruments.checked = false;
    shutdownImageTransfer.checked = false;
    startupActivateFan.checked = false;
    selectDateOption(1, 0);
    shutdownRoofClose.checked = false;
    selectCameraTemp(0);
    // In the program line this 1 is written "#" and the 0 for shut-down parking "p"; warm-up 1
    // becomes "s".
    startupParking.selected = 1;
    selectDateOption(0, 0);
    shutdownParking.selected = 0;
    shutdownCap.selected = 0;
    shutdownWarmup.selected = 1;
    delaySequence.text = QStringLiteral("0");
    // The table needs its one entry, and shownIndex its 1, before StoreShownSequence runs;
    // otherwise the defaults would not be stored.
    table.assign(1, ObservationSequence{});
    shownIndex = 1;
    removeAvailable = false;
    duplicateAvailable = true;
    SetSequenceDefaults();
    StoreShownSequence();
}

// Stores the form even when there is no next sequence, so edits are kept either way. With ctrlOnly
// it jumps to the last sequence, otherwise it goes one further.
void SequenceFormModel::nextSequence(bool ctrlOnly)
{
    StoreShownSequence();
    if (shownIndex >= count())
        return;
    shownIndex = ctrlOnly ? count() : shownIndex + 1;
    ShowSequence();
}

void SequenceFormModel::previousSequence(bool ctrlOnly)
{
    StoreShownSequence();
    if (shownIndex < 2)
        return;
    shownIndex = ctrlOnly ? 1 : shownIndex - 1;
    ShowSequence();
}

// The new sequence goes to the end of the table, wherever the shown one stands, and becomes the
// shown one. At the limit it returns false, with the current edits stored but nothing added.
bool SequenceFormModel::addSequence()
{
    StoreShownSequence();
    if (count() >= kMaxObservationSequences)
        return false;
    table.emplace_back();
    shownIndex = count();
    SetSequenceDefaults();
    StoreShownSequence();
    removeAvailable = duplicateAvailable = true;
    return true;
}

// The last remaining sequence cannot be removed, so the table does not become empty. Removing
// number 2 of 3 shows the former number 3; removing number 3 shows number 2.
void SequenceFormModel::removeSequence()
{
    StoreShownSequence();
    if (count() < 2)
        return;
    table.erase(table.begin() + (shownIndex - 1));
    if (shownIndex > count())
        shownIndex = count();
    ShowSequence();
    removeAvailable = count() >= 2;
    duplicateAvailable = true;
}

void SequenceFormModel::moveDown()
{
    StoreShownSequence();
    if (shownIndex >= count())
        return;
    // Counted from 0, shownIndex - 1 is the shown record and shownIndex the one after it. The
    // index then follows the moved sequence, so the user keeps looking at the same one.
    std::swap(table[std::size_t(shownIndex - 1)], table[std::size_t(shownIndex)]);
    ++shownIndex;
    ShowSequence();
}

void SequenceFormModel::moveUp()
{
    StoreShownSequence();
    if (shownIndex < 2)
        return;
    std::swap(table[std::size_t(shownIndex - 1)], table[std::size_t(shownIndex - 2)]);
    --shownIndex;
    ShowSequence();
}

bool SequenceFormModel::duplicateSequence()
{
    StoreShownSequence();
    if (count() >= kMaxObservationSequences)
        return false;
    const ObservationSequence copy = table[std::size_t(shownIndex - 1)];
    // The shown index counted from 1 is the place right after the original counted from 0, so the
    // copy lands directly behind it and is then shown.
    table.insert(table.begin() + shownIndex, copy);
    ++shownIndex;
    ShowSequence();
    removeAvailable = duplicateAvailable = true;
    return true;
}

// Replaces the sequences with a single default one; the program's description, start-up and
// shut-down choices stay as they are.
void SequenceFormModel::clearSequences()
{
    StoreShownSequence();
    table.assign(1, ObservationSequence{});
    shownIndex = 1;
    SetSequenceDefaults();
    StoreShownSequence();
    removeAvailable = duplicateAvailable = false;
}

// Moves the program's dates by a whole number of days so that the start falls on the current day
// and the times of day stay. It stores the form first, since the sequence dates are shifted in the
// table, and shows the sequence again at the end.
SequenceFormModel::AdjustResult SequenceFormModel::adjustDates()
{
    StoreShownSequence();
    double start = 0;
    if (startupStartDate.option.selected != 1 || startupStartDate.text.text.isEmpty() ||
        !readJulianDay(startupStartDate.text.text, start))
        return AdjustResult::NoStartDate;
    const double now = m_env.localJulianDayNow ? m_env.localJulianDayNow() : start;
    // With now 2460000.7 and start 2459990.3 this is 2460001 - 2459990 = 11, and the start becomes
    // 2460001.3. Adding 0.5 makes the day number change at midnight, as Julian days begin at noon.
    const double shift = std::floor(now + 0.5) - std::floor(start);
    if (shift == 0)
        return AdjustResult::Unchanged;
    startupStartDate.text.text = formatJulianDay(start + shift);
    validateDate(0);
    double roof = 0;
    // The roof box holds a text only while its date option is selected, as dateStateChanged
    // empties it otherwise.
    if (!startupRoofOpen.text.text.isEmpty() && readJulianDay(startupRoofOpen.text.text, roof)) {
        startupRoofOpen.text.text = formatJulianDay(roof + shift);
        validateDate(1);
    }
    // Records use "." whatever the user's language, so the form's locale must not be used for
    // them.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    for (ObservationSequence &s : table) {
        for (SequenceField f : {SeqStartAfter, SeqEndBefore}) {
            if (!s[f].startsWith(u"@jd"))
                continue;
            QString rest = s[f].mid(3);
            rest.replace(u',', u'.');
            bool ok = false;
            const double jd = rest.toDouble(&ok);
            if (!ok)
                continue;
            QString text = c.toString(jd + shift, 'f', 5);
            // Drops trailing zeros but keeps one decimal: "2460001.30000" becomes "2460001.3" and
            // "2460001.00000" becomes "2460001.0". Five decimals of a day are steps of 0.864 s.
            while (text.endsWith(u'0') && text.indexOf(u'.') < text.size() - 2)
                text.chop(1);
            s[f] = QStringLiteral("@jd") + text;
        }
    }
    ShowSequence();
    return AdjustResult::Shifted;
}

// ---- The program as a value ------------------------------------------------------------------

ProgramChoices SequenceFormModel::choices() const
{
    // Copies the controls as they stand, including both camera temperatures; BuildProgramString
    // later writes only the one that cameraTemp selects. Date texts keep the form's decimal sign
    // here.
    ProgramChoices c;
    c.roofOpen = startupRoofOpen.option.selected;
    c.roofOpenDate = startupRoofOpen.text.text;
    c.activateFan = startupActivateFan.checked;
    c.weatherMonitor = startupWeatherMonitor.checked;
    for (std::size_t i = 0; i < 4; ++i)
        c.weatherItems[i] = startupWMItems[i].checked;
    c.powerInstruments = startupPowerInstruments.checked;
    c.cameraTemp = startupCameraTemp.selected;
    c.cameraTempAbsolute = startupCameraTempBoxes[0].text;
    c.cameraTempRelative = startupCameraTempBoxes[1].text;
    c.startupParking = startupParking.selected;
    c.focuserInit = startupFocuserInit.checked;
    c.fanStop = startupFanStop.checked;
    c.shutdownParking = shutdownParking.selected;
    c.shutdownCap = shutdownCap.selected;
    c.shutdownWarmup = shutdownWarmup.selected;
    c.shutdownPowerOff = shutdownPowerInstruments.checked;
    c.imageTransfer = shutdownImageTransfer.checked;
    c.roofClose = shutdownRoofClose.checked;
    c.startDate = startupStartDate.option.selected;
    c.startDateText = startupStartDate.text.text;
    c.delaySequence = delaySequence.text;
    return c;
}

void SequenceFormModel::applyChoices(const ProgramChoices &c)
{
    // The text goes in before the option, so selecting the date option can compute its label. For
    // other options the box is cleared by the selector, and no old date remains.
    if (c.roofOpen == 2)
        startupRoofOpen.text.text = c.roofOpenDate;
    selectDateOption(1, c.roofOpen);
    startupActivateFan.checked = c.activateFan;
    clickWeatherMonitor(c.weatherMonitor);
    // Ticks are set even when the watch is off, so they are there again when the user switches it
    // on.
    for (std::size_t i = 0; i < 4; ++i)
        startupWMItems[i].checked = c.weatherItems[i];
    startupPowerInstruments.checked = c.powerInstruments;
    // The box of the option not chosen keeps its text.
    if (c.cameraTemp == 1)
        startupCameraTempBoxes[0].text = c.cameraTempAbsolute;
    else if (c.cameraTemp == 2)
        startupCameraTempBoxes[1].text = c.cameraTempRelative;
    selectCameraTemp(c.cameraTemp);
    startupParking.selected = c.startupParking;
    startupFocuserInit.checked = c.focuserInit;
    startupFanStop.checked = c.fanStop;
    shutdownParking.selected = c.shutdownParking;
    shutdownCap.selected = c.shutdownCap;
    shutdownWarmup.selected = c.shutdownWarmup;
    shutdownPowerInstruments.checked = c.shutdownPowerOff;
    shutdownImageTransfer.checked = c.imageTransfer;
    shutdownRoofClose.checked = c.roofClose;
    if (c.startDate == 1)
        startupStartDate.text.text = c.startDateText;
    selectDateOption(0, c.startDate);
    delaySequence.text = c.delaySequence;
}

ObservationProgram SequenceFormModel::program()
{
    // Edits in the form are not yet in the table; without this the returned program would hold the
    // shown sequence's old record.
    StoreShownSequence();
    ObservationProgram p;
    p.description = description.text;
    p.choices = choices();
    p.sequences = table;
    return p;
}

QString SequenceFormModel::descriptionsJoined() const
{
    // Joins in the same order as SnapshotOf, without separators, so the two texts can be compared.
    // It reads sequence descriptions from the table, so the shown sequence has to be stored first
    // for a fresh edit to count.
    QString all = description.text;
    for (const ObservationSequence &s : table)
        all += s[SeqDescription];
    return all;
}

void SequenceFormModel::applyProgram(const ObservationProgram &p)
{
    // A program without sequences or with too many is ignored as a whole, before anything in the
    // form has changed.
    if (p.sequences.empty() || int(p.sequences.size()) > kMaxObservationSequences)
        return;
    description.text = p.description;
    applyChoices(p.choices);
    // The shown sequence is deliberately not stored beforehand: the old table is replaced, and
    // storing after this line would overwrite the first new record with the old form.
    table = p.sequences;
    shownIndex = 1;
    ShowSequence();
    if (count() >= 2) {
        removeAvailable = duplicateAvailable = true;
    } else {
        removeAvailable = false;
    }
}

}  // namespace qor::observatory
