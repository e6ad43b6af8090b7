// The observation-program editor's controls without widgets: the rules of the sequence panel
// (type, filters, focus, guiding, calibration, position, files), storing and showing a
// sequence, the date groups, the sequence-list commands and the shift of all dates.
#include "observatory/programs/sequenceformmodel.h"
#include "observatory/programs/sequenceposition.h"

#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qor::observatory {
namespace {

// Builds a Julian day from a calendar date and time. Days begin at noon, so 21:30 on 25/12/2024 is
// 2460670.39583 and the following midnight is 2460670.5. The whole numbers are narrowed to 16
// bits; seconds stay a double, so a test can pass 5.2.
double LocalJd(int y, int mo, int d, int h, int mi, double s = 0)
{
    vur::DateRecord r;
    r.Year = std::int16_t(y);
    r.Month = std::int16_t(mo);
    r.Day = std::int16_t(d);
    r.Hour = std::int16_t(h);
    r.Minute = std::int16_t(mi);
    r.Second = s;
    return vur::Date2JulianDay(r);
}

// Supplies what a form model needs from outside: the settings, a French locale and a clock the
// test can move. Google Test builds a new fixture for every test, so settings changed in one test
// don't reach the next.
class SequenceForm : public ::testing::Test {
protected:
    // Fixes the date format before a model exists; labels such as 25/12/2024 21:30:00 are checked
    // under this setting.
    SequenceForm() { params.set(core::IntKey::Date_format, 0); }

    // The environment holds a pointer to params and a function that captures this fixture, so a
    // model must not outlive the test that made it. The clock function reads `now` when it is
    // called, which lets a test change the time after making the model.
    SequenceFormModel make()
    {
        SequenceFormEnvironment env;
        env.params = &params;
        env.locale = QLocale(QLocale::French, QLocale::France);
        env.localJulianDayNow = [this] { return now; };
        return SequenceFormModel(env);
    }

    // Declared first, so it is in place before the other members are built and is released after
    // them.
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    core::ParamStore params;
    double now = LocalJd(2026, 12, 14, 15, 0);
};

// Every field of a sequence in one line, as the program line joins them (field 1 first).
QString Fields(const ObservationSequence &s)
{
    // Index 0 is left out, to match records whose first part belongs to field 1.
    QStringList f;
    for (int i = 1; i < SequenceFieldCount; ++i)
        f << s[SequenceField(i)];
    return f.join(u'|');
}

// Each row starts from a new form, picks one type, checks the controls and then the record read
// from them. Both halves matter: a control can be disabled and still hold a value, while the
// record must show "#" where the type has no use for the field.
TEST_F(SequenceForm, TypeRulesFromTheDefaultSequence)
{
    // What six position boxes without a value are stored as: right ascension, then declination
    // with its sign.
    const QString zero = QStringLiteral("00h00m00s+00d00'00\"");
    struct Row {
        const char *name;
        int type;
        bool noneEnabled, specifiedEnabled;
        int filter;
        int position;
        bool positionSpecifiedEnabled;
        bool calibrEnabled, guidingEnabled, focusEnabled, focusBeginEnabled;
        int cap;
        QString fileRoot;
        // Stored: filters, numbers, lengths, binning, focus position, focus exposure, position.
        QString filters, expNum, expLen, binning, focusPos, focusExp, pos;
    };
    // A new form has the L filter ticked. L is slot 3, and the record numbers slots from 1, hence
    // L4. Dark and bias take no filter and store "#" instead; bias also stores "#" for its length.
    // Focus differs from light in having no guiding and no target position of its own, but it
    // keeps calibration and the focusing positions.
    const Row rows[] = {
        {"light", 0, false, true, 1, 1, true, true, true, true, true, 0, "", "L4", "1", "1", "0", zero, "#", zero},
        {"dark", 1, true, false, 0, 0, false, false, false, false, false, 1, "dark", "#", "1", "1", "0", "#", "#", "#"},
        {"bias", 2, true, false, 0, 0, false, false, false, false, false, 1, "bias", "#", "1", "#", "0", "#", "#", "#"},
        {"flat", 3, false, true, 1, 0, true, false, false, false, false, 0, "flat", "L4", "1", "0.1", "0", "#", "#", "#"},
        {"focus", 4, false, true, 1, 0, false, true, false, true, false, 0, "", "L4", "1", "1", "0", zero, "0.5", "#"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SequenceFormModel m = make();
        // Ticked before the type is chosen, so that the row shows what the choice does to it:
        // light keeps the tick and the other four types remove it.
        m.seqFocusBeginSequence.checked = true;
        m.selectType(r.type);
        EXPECT_EQ(m.seqFilter.enabled[0], r.noneEnabled);
        EXPECT_EQ(m.seqFilter.enabled[1], r.specifiedEnabled);
        EXPECT_EQ(m.seqFilter.selected, r.filter);
        EXPECT_EQ(m.seqPos.selected, r.position);
        EXPECT_EQ(m.seqPos.enabled[1], r.positionSpecifiedEnabled);
        EXPECT_EQ(m.seqCalibr.enabled[0], r.calibrEnabled);
        EXPECT_EQ(m.seqCalibrAfterMove.enabled, r.calibrEnabled);
        EXPECT_EQ(m.seqAg[0].enabled, r.guidingEnabled);
        EXPECT_EQ(m.seqFocus.enabled[1], r.focusEnabled);
        EXPECT_EQ(m.seqFocusPos.enabled[1], r.focusEnabled);
        EXPECT_EQ(m.seqFocusBeginSequence.enabled, r.focusBeginEnabled);
        EXPECT_EQ(m.seqFocusBeginSequence.checked, r.type == 0);
        EXPECT_EQ(m.seqCap.selected, r.cap);
        EXPECT_EQ(m.seqFileRoot.text, r.fileRoot);
        EXPECT_TRUE(m.seqParkAndClose.enabled);
        const ObservationSequence s = m.readSequence();
        EXPECT_EQ(s[SeqFilters], r.filters);
        EXPECT_EQ(s[SeqExpNum], r.expNum);
        EXPECT_EQ(s[SeqExpLen], r.expLen);
        EXPECT_EQ(s[SeqBinning], r.binning);
        EXPECT_EQ(s[SeqFocusPos], r.focusPos);
        EXPECT_EQ(s[SeqFocusExp], r.focusExp);
        EXPECT_EQ(s[SeqPosition], r.pos);
        EXPECT_EQ(s[SeqAg], "000");
        EXPECT_EQ(s[SeqAgExp], "#");
        // An empty root is stored as "#", so light and focus, which propose no root, expect that
        // mark.
        EXPECT_EQ(s[SeqFileRoot], r.fileRoot.isEmpty() ? QStringLiteral("#") : r.fileRoot);
    }
}

// Which boxes of each slot row are available, for type × filters × focus mode.
TEST_F(SequenceForm, ExposureRowsFollowTypeFiltersAndFocus)
{
    struct Row {
        const char *name;
        int type;
        std::vector<int> ticked; // empty with filter "Aucun" when `none`
        bool none;
        int focus;
        int focusPos;
        // Per slot 0..7: "n" number, "l" length, "b" binning, "f" focus exposure, "p" position row.
        std::array<const char *, 8> available;
        QString expNum, expLen, binning, focusExp;
    };
    // The stored form depends on how many filters are ticked. R and G give a list such as (1,1),
    // Ha alone gives a bare 1, and no tick gives an empty ExpNum with "#" in the other columns.
    // Where two filters are ticked but a column doesn't apply, as with the lengths of a focus
    // sequence, the list is "()". With no filter allowed, slot 0 carries the values of the whole
    // sequence.
    const Row rows[] = {
        {"light R+G no focus", 0, {0, 1}, false, 0, 0, {"nlb", "nlb", "", "", "", "", "", ""}, "(1,1)", "(1,1)", "(0,0)", "#"},
        {"light R+G every N, positions", 0, {0, 1}, false, 1, 1, {"nlbfp", "nlbfp", "", "", "", "", "", ""}, "(1,1)", "(1,1)", "(0,0)", "(1,1)"},
        {"light Ha alone, after T", 0, {4}, false, 3, 0, {"", "", "", "", "nlbf", "", "", ""}, "1", "1", "0", "2"},
        {"focus R+G", 4, {0, 1}, false, 0, 1, {"nfp", "nfp", "", "", "", "", "", ""}, "(1,1)", "()", "()", "(1,1)"},
        {"dark no filter", 1, {}, true, 0, 0, {"nlb", "", "", "", "", "", "", ""}, "1", "1", "0", "#"},
        {"bias no filter", 2, {}, true, 0, 0, {"nb", "", "", "", "", "", "", ""}, "1", "#", "0", "#"},
        {"light specified none ticked", 0, {}, false, 0, 0, {"", "", "", "", "", "", "", ""}, "", "#", "#", "#"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SequenceFormModel m = make();
        m.selectType(r.type);
        // Dark and bias can't specify filters, so their rows leave the slots alone.
        if (!r.none) {
            // All eight slots are set, on or off. Clicking just the wanted ones would leave the
            // initial tick on L and add a fourth row of boxes to the result.
            for (int i = 0; i < 8; ++i)
                m.clickFilterSlot(i, std::find(r.ticked.begin(), r.ticked.end(), i) != r.ticked.end());
        }
        // Focusing options are chosen where the type offers them; for dark and bias the row's
        // zeros are not applied.
        if (m.seqFocus.enabled[1])
            m.selectFocus(r.focus);
        if (m.seqFocusPos.enabled[1])
            m.selectFocusPos(r.focusPos);
        for (std::size_t i = 0; i < 8; ++i) {
            const QString want = QString::fromLatin1(r.available[i]);
            // The letters are added in the order n, l, b, f, p, which the table's strings must
            // follow because they are compared as text. "p" needs both the row's own flag and its
            // first coordinate box to be enabled.
            QString got;
            if (m.seqExpNum[i].enabled) got += u'n';
            if (m.seqExpLen[i].enabled) got += u'l';
            if (m.seqBinning[i].enabled) got += u'b';
            if (m.seqFocusExp[i].enabled) got += u'f';
            if (m.seqFocusPosMapEnabled[i] && m.seqFocusPosBoxes[i][0].enabled) got += u'p';
            EXPECT_EQ(got, want) << "slot " << i;
        }
        const ObservationSequence s = m.readSequence();
        EXPECT_EQ(s[SeqExpNum], r.expNum);
        EXPECT_EQ(s[SeqExpLen], r.expLen);
        EXPECT_EQ(s[SeqBinning], r.binning);
        EXPECT_EQ(s[SeqFocusExp], r.focusExp);
    }
}

// Fills in a light sequence with filters, calibration and focusing, then switches to dark. The new
// type must actively undo these choices, not just grey them out, or they would reappear in the
// record or on the next change of type.
TEST_F(SequenceForm, DarkAfterLightClearsFiltersAndDisablesFocusAndCalibration)
{
    SequenceFormModel m = make();
    m.clickFilterSlot(0, true);
    m.clickFilterSlot(1, true);
    m.selectCalibr(0);
    m.selectFocus(2);
    m.selectType(1);
    for (const FormCheck &c : m.seqFilterChecks)
        EXPECT_FALSE(c.checked);
    EXPECT_EQ(m.seqFilterMode.selected, 0);
    EXPECT_FALSE(m.seqFilterMode.enabled[0]);
    // Without filters the first row of boxes serves the whole sequence, so slot 0 stays available
    // although R is no longer ticked, and slot 1 closes.
    EXPECT_TRUE(m.seqExpNum[0].enabled);
    EXPECT_FALSE(m.seqExpNum[1].enabled);
    EXPECT_EQ(m.seqFileRoot.text, "dark");
    EXPECT_EQ(m.seqCap.selected, 1);
    // Option 1 is calibration off. Option 0, chosen above, had filled and opened the exposure box,
    // so both effects have to be reversed.
    EXPECT_EQ(m.seqCalibr.selected, 1);
    EXPECT_TRUE(m.seqCalibrExp.text.isEmpty());
    EXPECT_FALSE(m.seqCalibrExp.enabled);
    EXPECT_EQ(m.seqFocus.selected, 0);
    EXPECT_EQ(m.seqFocusPos.selected, 0);
    EXPECT_FALSE(m.seqFocus.enabled[0]);
    EXPECT_FALSE(m.seqFocusPos.enabled[0]);
    EXPECT_FALSE(m.seqFocusTime.enabled);
}

// The setting is a list of eight lengths, one per filter slot: R reads the first part and Ha, slot
// 4, the fifth.
TEST_F(SequenceForm, FlatLengthsComeFromTheSettingOrOne)
{
    struct Row {
        const char *name;
        QString setting;
        QString r, ha;
    };
    // A list with seven or nine parts is refused as a whole and every ticked filter gets 1. With
    // eight parts each one is read by itself: "0.75x" gives 0,75 from its leading number, while
    // "abc" and an empty part give 0. The setting uses a decimal point, the box a comma.
    const Row rows[] = {
        {"default", QStringLiteral("1,0.3,0.25,0.1,20,4,30,0.1"), "1", "20"},
        {"decimals in French", QStringLiteral("2.5,1,1,1,0.75x,1,1,1"), "2,5", "0,75"},
        {"seven parts", QStringLiteral("1,0.3,0.25,0.1,20,4,30"), "1", "1"},
        {"nine parts", QStringLiteral("1,0.3,0.25,0.1,20,4,30,0.1,9"), "1", "1"},
        {"not a number", QStringLiteral("abc,1,1,1,,1,1,1"), "0", "0"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        params.set(core::StrKey::Tarv_flat_exp, r.setting);
        SequenceFormModel m = make();
        // L is unticked first, so its box must still be empty and disabled after the lengths are
        // filled in, although the setting has a value for it.
        m.clickFilterSlot(3, false);
        m.clickFilterSlot(0, true);
        m.clickFilterSlot(4, true);
        // A typed length, to show that choosing flat replaces it with the one from the setting.
        m.seqExpLen[0].text = QStringLiteral("99");
        m.selectType(3);
        EXPECT_EQ(m.seqExpLen[0].text, r.r);
        EXPECT_EQ(m.seqExpLen[4].text, r.ha);
        EXPECT_TRUE(m.seqExpLen[3].text.isEmpty());
        EXPECT_FALSE(m.seqExpLen[3].enabled);
    }
}

// L is ticked from the start, so its 120 is the length that a newly ticked filter takes over.
TEST_F(SequenceForm, NewFilterCopiesTheFirstLengthOrOne)
{
    SequenceFormModel m = make();
    m.seqExpLen[3].text = QStringLiteral("120");
    m.clickFilterSlot(5, true);
    EXPECT_EQ(m.seqExpLen[5].text, "120");
    // Empties all the boxes, including those of the filters still ticked, so that nothing is left
    // to copy and the new filter falls back to 1.
    for (FormBox &b : m.seqExpLen)
        b.text.clear();
    m.clickFilterSlot(6, true);
    EXPECT_EQ(m.seqExpLen[6].text, "1");
}

// Box 0 turns guiding on, box 1 is its calibration and box 2 dithering. The record joins them in
// that order as three digits, so "101" would be guiding with dithering but without calibration.
TEST_F(SequenceForm, GuidingTicksAndAvailability)
{
    SequenceFormModel m = make();
    m.clickGuiding(0, true);
    EXPECT_TRUE(m.seqAg[1].enabled);
    EXPECT_TRUE(m.seqAgExp.enabled);
    m.clickGuiding(1, true);
    m.clickGuiding(2, true);
    m.seqAgExp.text.clear();
    ObservationSequence s = m.readSequence();
    EXPECT_EQ(s[SeqAg], "111");
    EXPECT_EQ(s[SeqAgExp], "1");
    EXPECT_TRUE(m.seqAgExp.text.isEmpty()); // the default goes into the record only

    // A type without guiding disables the boxes but keeps their ticks; the record says off.
    m.selectType(1);
    EXPECT_TRUE(m.seqAg[0].checked && m.seqAg[1].checked && m.seqAg[2].checked);
    EXPECT_FALSE(m.seqAg[0].enabled || m.seqAg[1].enabled || m.seqAgExp.enabled);
    s = m.readSequence();
    EXPECT_EQ(s[SeqAg], "000");
    EXPECT_EQ(s[SeqAgExp], "#");

    // Back to light: the guiding boxes come back as the "on" tick says.
    m.selectType(0);
    EXPECT_TRUE(m.seqAg[1].enabled);
    // Unticking "on" unticks calibration and dithering.
    m.clickGuiding(0, false);
    EXPECT_FALSE(m.seqAg[1].checked || m.seqAg[2].checked);
    EXPECT_FALSE(m.seqAg[1].enabled || m.seqAgExp.enabled);
    // Calibration alone changes nothing else.
    m.clickGuiding(0, true);
    m.clickGuiding(1, true);
    // Dithering was ticked before guiding was turned off; turning guiding on again doesn't bring
    // the tick back.
    EXPECT_FALSE(m.seqAg[2].checked);
    EXPECT_TRUE(m.seqAgExp.enabled);
}

// Each row edits one control of a new form and checks the one field it feeds. `edit` runs before
// the record is read and `after`, where given, looks at the form once reading is done.
TEST_F(SequenceForm, StoredFieldsOfTypedValues)
{
    struct Row {
        const char *name;
        std::function<void(SequenceFormModel &)> edit;
        SequenceField field;
        QString stored;
        std::function<bool(SequenceFormModel &)> after;
    };
    // An empty box gets a default in the record, but the form is treated differently from one
    // control to another: empty minutes and an empty folder are filled in on screen with 15 and
    // "images", while an empty pause stays empty and is stored as 0. Numbers typed with a comma
    // are stored with a point.
    const Row rows[] = {
        {"focus after a change of 0,5 °C", [](SequenceFormModel &m) { m.selectFocus(3); m.seqFocusTemp.text = "0,5"; },
         SeqFocusMode, "t0.5", nullptr},
        {"empty minutes give 15", [](SequenceFormModel &m) { m.selectFocus(2); m.seqFocusTime.text.clear(); },
         SeqFocusMode, "a15", [](SequenceFormModel &m) { return m.seqFocusTime.text == "15"; }},
        {"empty count gives 1", [](SequenceFormModel &m) { m.selectFocus(1); }, SeqFocusMode, "e1", nullptr},
        {"continuous compensation", [](SequenceFormModel &m) { m.selectFocus(4); m.selectFocusAuto(1); }, SeqFocusMode, "cc", nullptr},
        {"declination -0 30'", [](SequenceFormModel &m) {
             // The minus has to come from the text. As a number, -0 equals 0 and the declination
             // of half a degree south would be stored as north.
             m.selectPosition(1);
             m.seqPosBoxes = {FormBox{"5"}, FormBox{"34"}, FormBox{"32"}, FormBox{"-0"}, FormBox{"30"}, FormBox{""}};
         }, SeqPosition, "05h34m32s-00d30'00\"", nullptr},
        {"declination 0 30'", [](SequenceFormModel &m) {
             // Empty coordinates count as zero, and a zero without a sign is stored with a plus.
             m.selectPosition(1);
             m.seqPosBoxes = {FormBox{""}, FormBox{""}, FormBox{""}, FormBox{"0"}, FormBox{"30"}, FormBox{"7"}};
         }, SeqPosition, "00h00m00s+00d30'07\"", nullptr},
        {"seconds 59,6 give 60 without carry", [](SequenceFormModel &m) {
             // Each part is rounded alone. 59,6 seconds become 60 and the 59 minutes stay as they
             // are, so "60s" is a valid stored value that must also be readable again.
             m.selectPosition(1);
             m.seqPosBoxes = {FormBox{"23"}, FormBox{"59"}, FormBox{"59,6"}, FormBox{"-12"}, FormBox{"2,5"}, FormBox{"3,5"}};
         }, SeqPosition, "23h59m60s-12d02'04\"", nullptr},
        {"specified folder empty gives images", [](SequenceFormModel &m) { m.selectFolder(2); }, SeqFolder, "images",
         [](SequenceFormModel &m) { return m.seqFolder.text == "images"; }},
        {"empty index gives 1", [](SequenceFormModel &m) { m.seqFileIndex.text.clear(); }, SeqFileIndex, "1", nullptr},
        {"no index", [](SequenceFormModel &m) { m.selectFileIndex(0); }, SeqFileIndex, "#", nullptr},
        {"calibration on the sky", [](SequenceFormModel &m) { m.selectCalibr(0); }, SeqCalibrExp, "30",
         [](SequenceFormModel &m) { return m.seqCalibrExp.text == "30" && m.seqCalibrExp.enabled; }},
        {"pause with a comma", [](SequenceFormModel &m) { m.seqExpDelay.text = "2,5"; }, SeqExpDelay, "2.5", nullptr},
        {"empty pause", [](SequenceFormModel &m) { m.seqExpDelay.text.clear(); }, SeqExpDelay, "0",
         [](SequenceFormModel &m) { return m.seqExpDelay.text.isEmpty(); }},
        {"sequential filters", [](SequenceFormModel &m) { m.clickFilterSlot(0, true); m.clickFilterSlot(7, true); m.selectFilterMode(0); },
         SeqFilters, "@s(R1,L4,N8)", nullptr},
        {"binning 4x4", [](SequenceFormModel &m) { m.seqBinning[3].index = 3; }, SeqBinning, "3", nullptr},
        {"no constraint", [](SequenceFormModel &) {}, SeqStartAfter, "#", nullptr},
        {"start after", [](SequenceFormModel &m) { m.selectDateOption(2, 1); m.seqStartAfter.text.text = "2461389,39583"; },
         SeqStartAfter, "@jd2461389.39583", nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SequenceFormModel m = make();
        r.edit(m);
        EXPECT_EQ(m.readSequence()[r.field], r.stored);
        if (r.after) {
            EXPECT_TRUE(r.after(m));
        }
    }
}

// Shows each record in a new form, reads the form back and expects the same fields. The second
// record gathers the values most easily altered on the way: 60 seconds, a declination of -00
// degrees, a length of 120.5 and three focusing positions with differing binnings.
TEST_F(SequenceForm, ShowingAStoredSequenceGivesItBack)
{
    // Records as the editor stores them: every field form, lists, dates, empty ExpNum.
    const QStringList records = {
        "light|#|#|o|05h34m32s+22d00'52\"|0|0|0|#|L4|1|1|0|0|000|#|#|0|#|#|@|1|#|1|0|0",
        "light|@jd2461389.39583|@jd2461389.9|o|23h59m60s-00d30'00\"|1|1|0|30|@r(R1,G2,B3)|(5,5,10)|(120,120.5,60)|2.5|(0,1,3)|101|2.5|e3|1|(01h02m03s+04d05'06\",07h08m09s-10d11'12\",00h00m00s+00d00'00\")|(1,0.5,2)|Nuit 1|0|M42|7|1|1",
        "dark|#|#|c|#|0|0|0|#|#|10|300|0|1|000|#|#|0|#|#|#|1|dark|#|#|0",
        "bias|#|#|c|#|0|0|0|#|#|20|#|0|0|000|#|#|0|#|#|@|1|bias|1|0|0",
        "flat|#|#|o|#|0|0|0|#|@s(H5,S7)|(15,15)|(20,30)|0|(1,1)|000|#|#|0|#|#|@|1|flat|1|1|0",
        "focus|#|#|o|#|1|0|1|12.5|@r(R1,G2)|(3,3)|()|0|()|000|#|ce|0|(01h00m00s+10d00'00\",02h00m00s+20d00'00\")|(1,2)|@|1|#|1|0|0",
        "light|#|#|o|00h00m00s+00d00'00\"|0|0|0|#|@r(R1,G2)|(1,1)|(1,1)|0|(0,0)|000|#|t0.5|0|#|(1,1)|@|1|#|1|0|0",
        "light|#|#|o|00h00m00s+00d00'00\"|0|0|0|#|#||#|0|#|000|#|#|0|#|#|@|0|#|#|0|0",
    };
    // With no filter ticked the filter option stays "Spécifiés" only through its field.
    for (const QString &rec : records) {
        SCOPED_TRACE(rec.toStdString());
        ObservationSequence seq;
        const QStringList f = rec.split(u'|');
        // Stops here if a record was edited to another number of parts; the loop below would
        // otherwise read past the end of the list.
        ASSERT_EQ(f.size(), 26);
        for (int i = 0; i < 26; ++i)
            seq[SequenceField(i + 1)] = f[i];
        // The description travels separately from the joined fields. Line breaks and accents are
        // included because it must come back unchanged.
        seq[SeqDescription] = QStringLiteral("Séquence\r\navec accents");
        // Matches the last record alone: filters "#", an empty ExpNum, then "#" for the lengths.
        if (rec.contains(QLatin1String("#||#"))) {
            // Specified with none ticked cannot come back from "#": the record shows "Aucun".
            SequenceFormModel m = make();
            m.showSequence(seq);
            EXPECT_EQ(m.seqFilter.selected, 0);
            continue;
        }
        SequenceFormModel m = make();
        m.showSequence(seq);
        const ObservationSequence back = m.readSequence();
        EXPECT_EQ(Fields(back).toStdString(), Fields(seq).toStdString());
        EXPECT_EQ(back[SeqDescription], seq[SeqDescription]);
    }
}

// Covers records that are not returned as they came, because the form reads them loosely or writes
// them in its own way.
TEST_F(SequenceForm, ShowingDifferencesTheEditorKeeps)
{
    SequenceFormModel m = make();
    // Starting from the default record keeps the fields that aren't set below valid.
    ObservationSequence seq = m.readSequence();
    // Only the position digit of a pair counts.
    seq[SeqFilters] = QStringLiteral("@r(R2,G1)");
    seq[SeqExpNum] = QStringLiteral("(4,5)");
    seq[SeqExpLen] = QStringLiteral("(1.5,2.5)");
    seq[SeqBinning] = QStringLiteral("(1,2)");
    seq[SeqFocusBeginSequence] = QStringLiteral("1");
    seq[SeqCalibrExp] = QStringLiteral("12.5");
    m.showSequence(seq);
    // The digits of R2 and G1 tick slots 1 and 0, whatever the letters say. The lists are then
    // dealt out in slot order and not in pair order: slot 0 gets length 1.5 and slot 1 gets
    // binning 2.
    EXPECT_TRUE(m.seqFilterChecks[0].checked);
    EXPECT_TRUE(m.seqFilterChecks[1].checked);
    EXPECT_FALSE(m.seqFilterChecks[3].checked);
    EXPECT_EQ(m.seqExpLen[0].text, "1.5"); // lengths keep their point
    EXPECT_EQ(m.seqCalibrExp.text, "12,5");
    EXPECT_EQ(m.seqBinning[1].index, 2);
    EXPECT_TRUE(m.seqFocusBeginSequence.checked);
    // Written back, letter and digit both come from the slot, so the pairs agree again.
    EXPECT_EQ(m.readSequence()[SeqFilters], "@r(R1,G2)");

    // A focus sequence never begins with a focusing; a pair without a slot ticks nothing;
    // short lists leave boxes empty and a list without a value keeps no binning.
    seq[SeqType] = QStringLiteral("focus");
    seq[SeqFilters] = QStringLiteral("@r(R1,Gx,B3)");
    seq[SeqExpNum] = QStringLiteral("(4)");
    seq[SeqBinning] = QStringLiteral("()");
    // The record still has the flag for an initial focusing set to 1 from above; the focus type
    // overrides it.
    m.showSequence(seq);
    EXPECT_FALSE(m.seqFocusBeginSequence.checked);
    EXPECT_TRUE(m.seqFilterChecks[0].checked && m.seqFilterChecks[2].checked);
    EXPECT_FALSE(m.seqFilterChecks[1].checked);
    // R and B are ticked but the list has one number. R, the lower slot, takes the 4 and B's box
    // is left empty rather than given a default.
    EXPECT_EQ(m.seqExpNum[0].text, "4");
    EXPECT_TRUE(m.seqExpNum[2].text.isEmpty());
    // -1 is a combo box without a choice, distinct from index 0, which is a real binning.
    EXPECT_EQ(m.seqBinning[0].index, -1);

    // An AgExp of "1" from an empty box comes back as 1; a "#" empties the box.
    seq[SeqAg] = QStringLiteral("000");
    seq[SeqAgExp] = QStringLiteral("#");
    m.showSequence(seq);
    EXPECT_TRUE(m.seqAgExp.text.isEmpty());
}

// The groups are addressed by number: 0 is the program's start, 1 the roof opening, 2 the start of
// a sequence and 3 its end. For the start of a sequence, option 0 is off and option 1 opens the
// date box.
TEST_F(SequenceForm, DateGroupsOffOnNowAndLabel)
{
    SequenceFormModel m = make();
    EXPECT_EQ(m.seqStartAfter.label, "Date et heure spécifiées");
    EXPECT_FALSE(m.seqStartAfter.text.enabled);
    // Clicking the label is a shortcut for choosing the specified date; it doesn't fill in a date,
    // so the text stays empty and the label keeps its prompt.
    m.clickDateLabel(2);
    EXPECT_EQ(m.seqStartAfter.option.selected, 1);
    EXPECT_TRUE(m.seqStartAfter.text.enabled && m.seqStartAfter.buttonsEnabled);
    EXPECT_TRUE(m.seqStartAfter.text.text.isEmpty());
    EXPECT_EQ(m.seqStartAfter.label, "Date et heure spécifiées");

    now = LocalJd(2024, 12, 25, 21, 30, 0);
    m.setDateNow(2);
    // Five decimals are kept. 0.39583 of a day after noon is 34,199.7 seconds, just short of the
    // 34,200 of 21:30, so the label must round to the nearest second to show 21:30:00 and not
    // 21:29:59.
    EXPECT_EQ(m.seqStartAfter.text.text, "2460670,39583");
    EXPECT_EQ(m.seqStartAfter.label, "25/12/2024 21:30:00");
    // Emptying the box by hand keeps the label; the off state empties and resets it.
    m.seqStartAfter.text.text.clear();
    m.validateDate(2);
    EXPECT_EQ(m.seqStartAfter.label, "25/12/2024 21:30:00");
    m.setDateJulianDay(2, LocalJd(2025, 1, 2, 3, 4, 5.2));
    EXPECT_EQ(m.seqStartAfter.label, "02/01/2025 03:04:05");
    m.selectDateOption(2, 0);
    EXPECT_TRUE(m.seqStartAfter.text.text.isEmpty());
    EXPECT_EQ(m.seqStartAfter.label, "Date et heure spécifiées");

    // The roof's date option is the third; "Au démarrage du programme" is an off state.
    m.selectDateOption(1, 2);
    EXPECT_TRUE(m.startupRoofOpen.text.enabled);
    m.startupRoofOpen.text.text = QStringLiteral("2460670,5");
    // Typing alone doesn't change the label; validating the box does. A fraction of ,5 is
    // midnight, which already belongs to the next calendar day.
    m.validateDate(1);
    EXPECT_EQ(m.startupRoofOpen.label, "26/12/2024 00:00:00");
    m.selectDateOption(1, 3);
    EXPECT_TRUE(m.startupRoofOpen.text.text.isEmpty());
    EXPECT_FALSE(m.startupRoofOpen.buttonsEnabled);

    // Five decimals give back the whole second.
    for (int sec : {0, 1, 29, 59}) {
        m.setDateJulianDay(3, LocalJd(2026, 6, 30, 23, 59, sec));
        EXPECT_TRUE(m.seqEndBefore.label.endsWith(QStringLiteral(":%1").arg(sec, 2, 10, QLatin1Char('0'))))
            << m.seqEndBefore.label.toStdString();
    }
}

// Checks the choices of a new form, then applies a changed set and reads it back.
TEST_F(SequenceForm, ProgramDefaultsAndChoicesRoundTrip)
{
    SequenceFormModel m = make();
    const ProgramChoices d = m.choices();
    EXPECT_EQ(d.roofOpen, 0);
    EXPECT_TRUE(d.focuserInit);
    EXPECT_TRUE(d.fanStop);
    EXPECT_EQ(d.startupParking, 1);
    EXPECT_EQ(d.shutdownWarmup, 1);
    EXPECT_EQ(d.delaySequence, "0");
    EXPECT_FALSE(m.startupWMItems[0].enabled);
    EXPECT_FALSE(m.startupCameraTempBoxes[0].enabled);
    EXPECT_FALSE(m.removeAvailable);
    EXPECT_TRUE(m.duplicateAvailable);

    ProgramChoices c = d;
    c.roofOpen = 2;
    c.roofOpenDate = QStringLiteral("2461389,375");
    c.weatherMonitor = true;
    c.weatherItems = {true, false, true, false};
    // Of the two temperature boxes, option 2 uses the relative one, at index 1.
    c.cameraTemp = 2;
    c.cameraTempRelative = QStringLiteral("-15,5");
    c.startDate = 1;
    c.startDateText = QStringLiteral("2461389,4");
    c.delaySequence = QStringLiteral("30");
    c.shutdownWarmup = 2;
    // Typed into the box that will not be chosen, to show that applying the choices leaves its
    // text in place.
    m.startupCameraTempBoxes[0].text = QStringLiteral("-20");
    m.applyChoices(c);
    EXPECT_TRUE(m.startupWMItems[2].enabled);
    EXPECT_TRUE(m.startupCameraTempBoxes[1].enabled);
    EXPECT_FALSE(m.startupCameraTempBoxes[0].enabled);
    // 0.375 of a day is nine hours after noon, hence 21:00. The label is refreshed by applying the
    // choices, without a separate validation.
    EXPECT_EQ(m.startupRoofOpen.label, "14/12/2026 21:00:00");
    ProgramChoices back = m.choices();
    back.cameraTempAbsolute = c.cameraTempAbsolute; // the box not chosen kept its own text
    EXPECT_EQ(back, c);
    EXPECT_EQ(m.choices().cameraTempAbsolute, "-20");
}

// The form shows one sequence of the table at a time, and shownIndex counts from 1 while the table
// counts from 0. Adding, duplicating and moving between sequences first store what is on the form,
// so the order of edits and commands matters throughout this test.
TEST_F(SequenceForm, ListCommands)
{
    SequenceFormModel m = make();
    // 50 sequences, then no more.
    for (int i = 2; i <= 50; ++i) {
        m.seqDescription.text = QStringLiteral("S%1").arg(i - 1);
        ASSERT_TRUE(m.addSequence());
        EXPECT_EQ(m.shownIndex, i);
    }
    m.seqDescription.text = QStringLiteral("S50");
    EXPECT_FALSE(m.addSequence());
    EXPECT_EQ(m.count(), 50);
    // Duplicating is bound by the same limit of 50 as adding.
    EXPECT_FALSE(m.duplicateSequence());
    EXPECT_EQ(m.count(), 50);
    EXPECT_EQ(m.table[49][SeqDescription], "S50"); // stored before refusing

    // Ctrl alone jumps, any other modifier steps.
    m.previousSequence(true);
    EXPECT_EQ(m.shownIndex, 1);
    EXPECT_EQ(m.seqDescription.text, "S1");
    m.previousSequence(false);
    EXPECT_EQ(m.shownIndex, 1);
    m.nextSequence(false);
    EXPECT_EQ(m.shownIndex, 2);
    m.nextSequence(true);
    EXPECT_EQ(m.shownIndex, 50);

    // Removing the last shows the new last; removing the first keeps index 1.
    m.removeSequence();
    EXPECT_EQ(m.count(), 49);
    EXPECT_EQ(m.shownIndex, 49);
    EXPECT_EQ(m.seqDescription.text, "S49");
    m.previousSequence(true);
    // With S1 gone, the former second sequence moves up to index 1 and the form has to be
    // refreshed to show it.
    m.removeSequence();
    EXPECT_EQ(m.shownIndex, 1);
    EXPECT_EQ(m.seqDescription.text, "S2");

    // Duplicate 3 of 5.
    m.clearSequences();
    EXPECT_FALSE(m.duplicateAvailable);
    EXPECT_FALSE(m.removeAvailable);
    // Clearing leaves one sequence, since the form must have something to show.
    EXPECT_EQ(m.count(), 1);
    m.seqDescription.text = QStringLiteral("A");
    // Adding stores the previous sequence and shows the new one, which is then named. E is so far
    // on the form alone; the jump to the first sequence stores it.
    for (const char *d : {"B", "C", "D", "E"}) {
        m.addSequence();
        m.seqDescription.text = QString::fromLatin1(d);
    }
    m.previousSequence(true);
    m.nextSequence(false);
    m.nextSequence(false);
    // Changed on the form without being stored, to show that the copy takes the latest values. C
    // is third, so its copy lands at index 4 and becomes the one shown.
    m.seqExpNum[3].text = QStringLiteral("7");
    ASSERT_TRUE(m.duplicateSequence());
    EXPECT_EQ(m.count(), 6);
    EXPECT_EQ(m.shownIndex, 4);
    QStringList order;
    for (const auto &s : m.table)
        order << s[SeqDescription];
    EXPECT_EQ(order.join(u','), "A,B,C,C,D,E");
    EXPECT_EQ(m.table[3][SeqExpNum], "7");

    // Moves follow the sequence; the ends do nothing.
    m.moveDown();
    // From A,B,C,C,D,E the copy of C at 4 changes places with D and is followed to 5. At the end E
    // can't go down and at the start A can't go up; then A moves down to 2, which gives
    // B,A,C,D,C,E.
    EXPECT_EQ(m.shownIndex, 5);
    m.nextSequence(true);
    m.moveDown();
    EXPECT_EQ(m.shownIndex, 6);
    m.previousSequence(true);
    m.moveUp();
    EXPECT_EQ(m.shownIndex, 1);
    m.moveDown();
    order.clear();
    for (const auto &s : m.table)
        order << s[SeqDescription];
    EXPECT_EQ(order.join(u','), "B,A,C,D,C,E");
    EXPECT_EQ(m.shownIndex, 2);
    EXPECT_EQ(m.seqDescription.text, "A");
}

// Shifts every date of a program by the same whole number of days, so that its start falls in the
// night that begins on the clock's date. Times of day and the intervals between the dates are
// kept.
TEST_F(SequenceForm, AdjustDatesMovesIntoTheComingNight)
{
    struct Row {
        const char *name;
        double clock, start, want;
    };
    // A start at 21:30 on the 7th moves seven days to the 14th. One at 02:00 belongs to the
    // morning after, so it moves eight days to the 15th, even when the clock says 01:00 on the
    // 14th and 02:00 that day is just an hour away.
    const Row rows[] = {
        {"21:30 a week ago, clock 15:00", LocalJd(2026, 12, 14, 15, 0), LocalJd(2026, 12, 7, 21, 30), LocalJd(2026, 12, 14, 21, 30)},
        {"21:30 a week ago, clock 01:00", LocalJd(2026, 12, 14, 1, 0), LocalJd(2026, 12, 7, 21, 30), LocalJd(2026, 12, 14, 21, 30)},
        {"02:00 a week ago, clock 15:00", LocalJd(2026, 12, 14, 15, 0), LocalJd(2026, 12, 7, 2, 0), LocalJd(2026, 12, 15, 2, 0)},
        {"02:00 a week ago, clock 01:00", LocalJd(2026, 12, 14, 1, 0), LocalJd(2026, 12, 7, 2, 0), LocalJd(2026, 12, 15, 2, 0)},
        {"already tonight", LocalJd(2026, 12, 14, 15, 0), LocalJd(2026, 12, 14, 22, 0), LocalJd(2026, 12, 14, 22, 0)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        SequenceFormModel m = make();
        now = r.clock;
        // There is nothing to measure the shift from while the start date is off, nor, below, when
        // its option is chosen but the box is empty.
        EXPECT_EQ(m.adjustDates(), SequenceFormModel::AdjustResult::NoStartDate);
        m.selectDateOption(0, 1);
        EXPECT_EQ(m.adjustDates(), SequenceFormModel::AdjustResult::NoStartDate);
        m.startupStartDate.text.text = m.formatJulianDay(r.start);
        m.selectDateOption(1, 2);
        // The roof opens 28.8 minutes before the start and, below, the first sequence may begin 2
        // hours 24 minutes after it. Both must keep that distance.
        m.startupRoofOpen.text.text = m.formatJulianDay(r.start - 0.02);
        m.selectDateOption(2, 1);
        m.seqStartAfter.text.text = m.formatJulianDay(r.start + 0.1);
        // Adding also stores the first sequence with its date in the table, where it is read next;
        // mid(3) skips the "@jd" prefix.
        m.addSequence(); // a second one without constraint
        const double storedAfter = m.table[0][SeqStartAfter].mid(3).toDouble();
        const auto result = m.adjustDates();
        const double shift = r.want - r.start;
        // The row that is already tonight uses the same call for both dates, so their difference
        // is exactly zero and can be compared without a tolerance.
        EXPECT_EQ(result, shift == 0 ? SequenceFormModel::AdjustResult::Unchanged : SequenceFormModel::AdjustResult::Shifted);
        double got = 0;
        ASSERT_TRUE(m.readJulianDay(m.startupStartDate.text.text, got));
        // The boxes hold five decimals, so the comparison with the full date allows for that
        // rounding.
        EXPECT_NEAR(got, r.want, 1e-5);
        ASSERT_TRUE(m.readJulianDay(m.startupRoofOpen.text.text, got));
        EXPECT_NEAR(got, r.want - 0.02, 1e-5);
        const QString after = m.table[0][SeqStartAfter];
        ASSERT_TRUE(after.startsWith(u"@jd"));
        // Compared with the stored value, already rounded, and not with the original date: whole
        // days leave the decimals alone, so a tighter tolerance holds. The next check makes sure
        // the addition brings no extra digits into the text.
        EXPECT_NEAR(after.mid(3).toDouble(), storedAfter + shift, 1e-6);
        EXPECT_LE(after.size() - after.indexOf(u'.') - 1, 5) << after.toStdString();
        EXPECT_EQ(m.table[1][SeqStartAfter], "#");
    }
}

// Takes a program of two sequences out of one form, loads it into another and expects an equal
// program back.
TEST_F(SequenceForm, ProgramValueRoundTripAndLoadAvailability)
{
    SequenceFormModel m = make();
    m.description.text = QStringLiteral("Nuit du 14");
    m.seqDescription.text = QStringLiteral("Un");
    m.addSequence();
    m.selectType(2);
    m.seqDescription.text = QStringLiteral("Deux");
    // "Deux" and its bias type exist on the form alone until the program is asked for, so asking
    // must store the shown sequence first.
    const ObservationProgram p = m.program();
    EXPECT_EQ(m.descriptionsJoined(), "Nuit du 14UnDeux");

    SequenceFormModel other = make();
    other.clearSequences();
    other.applyProgram(p);
    EXPECT_EQ(other.count(), 2);
    EXPECT_EQ(other.shownIndex, 1);
    EXPECT_TRUE(other.removeAvailable && other.duplicateAvailable);
    EXPECT_EQ(other.program(), p);

    // A single sequence can't be removed but can still be duplicated; loading has to set both
    // again, since the program before it had two.
    ObservationProgram one = p;
    one.sequences.resize(1);
    other.applyProgram(one);
    EXPECT_FALSE(other.removeAvailable);
    EXPECT_TRUE(other.duplicateAvailable);
}

TEST(SequencePositionText, Parts)
{
    const QLocale fr(QLocale::French, QLocale::France);
    struct Row {
        QStringList in;
        QString out;
    };
    // Halves go to the even neighbour: 12,5 gives 12, 0,5 gives 00, while 1,5 gives 02 and so does
    // 2,5. Text that isn't a number counts as zero, and "-00" keeps its minus as "-0" does.
    const Row rows[] = {
        {{"5", "34", "32", "22", "0", "52"}, "05h34m32s+22d00'52\""},
        {{"", "", "", "", "", ""}, "00h00m00s+00d00'00\""},
        {{"0", "0", "0", "-00", "1", "2"}, "00h00m00s-00d01'02\""},
        {{"0", "0", "0", "-5", "1", "2"}, "00h00m00s-05d01'02\""},
        {{"12,5", "0,5", "1,5", "+7", "x", "2,5"}, "12h00m02s+07d00'02\""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FormatSequencePosition(r.in[0], r.in[1], r.in[2], r.in[3], r.in[4], r.in[5], fr), r.out);
    QString letters;
    // Runs one step past both ends of the slots. The ten calls must yield eight letters, so -1 and
    // 8 add nothing to the text.
    for (int i = -1; i <= 8; ++i)
        letters += FilterLetter(i);
    EXPECT_EQ(letters, "RGBLHOSN");
}

}  // namespace
}  // namespace qor::observatory
