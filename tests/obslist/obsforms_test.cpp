// The observation list's forms: the item editor's checks in their order, and the list
// window's date and sequence boxes.
#include "obslist/obsforms.h"
#include "support/testsupport.h"
#include "vur/vur.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace qor;
using namespace qor::obslist;

namespace {

EditorBoxes valid()
{
    return {"M 31", "0", "42", "44", "41", "16", "9", "3,4", "", "", "", "", "", "", "belle"};
}

} // namespace

TEST(SchedulerEditor, ChecksInTheirOrder)
{
    test::ScopedLocale french(QLocale(QLocale::French, QLocale::France));
    struct Row {
        const char *name;
        std::vector<std::pair<int, const char *>> changes;
        int message;
    };
    const std::vector<Row> rows = {
        {"valid", {}, 0},
        {"empty name", {{0, ""}}, 7029},
        {"RA incomplete", {{3, ""}}, 7030},
        {"RA hours 24", {{1, "24"}}, 7032},
        {"RA seconds 15.5", {{3, "15.5"}}, 7032},
        {"DE incomplete", {{6, ""}}, 7031},
        {"DE 91", {{4, "91"}}, 7033},
        {"DE 90 0 1", {{4, "90"}, {5, "0"}, {6, "1"}}, 7033},
        {"DE 90 0 0", {{4, "90"}, {5, "0"}, {6, "0"}}, 0},
        {"magnitude 101", {{7, "101"}}, 7034},
        {"magnitude 100,4", {{7, "100,4"}}, 0},
        {"magnitude word", {{7, "brillante"}}, 7034},
        {"start incomplete", {{8, "22"}}, 7035},
        {"start 24 h", {{8, "24"}, {9, "0"}, {10, "0"}}, 7036},
        {"start 99999", {{8, "99999"}, {9, "0"}, {10, "0"}}, 7036},
        {"duration incomplete", {{12, "5"}}, 7037},
        {"duration 24 h", {{11, "24"}, {12, "0"}, {13, "0"}}, 7038},
        {"hours beyond 16 bits", {{1, "99999"}}, 7032},
    };
    for (const Row &r : rows) {
        EditorBoxes b = valid();
        for (const auto &[i, t] : r.changes)
            b[std::size_t(i)] = QString::fromUtf8(t);
        EXPECT_EQ(CheckEditorBoxes(b, false, 0).message, r.message) << r.name;
    }
    EditorBoxes b = valid();
    b[4] = QStringLiteral("-0");
    b[5] = QStringLiteral("30");
    b[6] = QStringLiteral("0");
    b[0] = QStringLiteral("a;b");
    b[14] = QStringLiteral("ligne 1\r\nligne 2;x");
    const EditorResult r = CheckEditorBoxes(b, false, 0);
    ASSERT_EQ(r.message, 0);
    EXPECT_NEAR(r.item.Declination, -0.5 * M_PI / 180.0, 1e-12);
    EXPECT_EQ(r.item.Name, QStringLiteral("a.b"));
    EXPECT_EQ(r.item.Comment, QStringLiteral("ligne 1 ligne 2.x"));
    EXPECT_DOUBLE_EQ(r.item.Magnitude, 3.4);
    EXPECT_EQ(r.item.StartTime, -1000);
}

TEST(SchedulerEditor, LocalStartTimeRoundTrip)
{
    test::ScopedLocale french(QLocale(QLocale::French, QLocale::France));
    EditorBoxes b = valid();
    b[8] = QStringLiteral("1");
    b[9] = QStringLiteral("0");
    b[10] = QStringLiteral("0");
    const EditorResult r = CheckEditorBoxes(b, true, 2.0);
    ASSERT_EQ(r.message, 0);
    EXPECT_EQ(r.item.StartTime, 82800);
    const EditorBoxes back = EditorBoxesOf(r.item, true, 2.0);
    EXPECT_EQ(back[8], QStringLiteral("1"));
    ObservationListItem negative;
    negative.Declination = -0.5 * M_PI / 180.0;
    EXPECT_EQ(EditorBoxesOf(negative, false, 0)[4], QStringLiteral("-0"));
}

TEST(SchedulerBoxes, GroupsAreCheckedApart)
{
    struct Row {
        const char *name;
        SchedulerBoxes boxes;
        std::vector<int> messages;
    };
    const SchedulerBoxes ok{"29", "2", "2024", "23", "50", "0", "1440", "0", "59", "59"};
    std::vector<Row> rows = {{"valid, 29 February of a leap year", ok, {}}};
    SchedulerBoxes b = ok;
    b.year = QStringLiteral("2023");
    rows.push_back({"29 February 2023", b, {7011}});
    b = ok;
    b.tfoH = QStringLiteral("24");
    rows.push_back({"hour 24", b, {7012}});
    b = ok;
    b.ib2oM = QStringLiteral("60");
    b.deoM = QStringLiteral("+5");
    rows.push_back({"interval 60 minutes, duration +5", b, {7014}});
    b = ok;
    b.deoM = QStringLiteral(" 5");
    b.day = QStringLiteral("");
    b.tfoS = QStringLiteral("5.0");
    b.ib2oS = QStringLiteral("-1");
    rows.push_back({"every group", b, {7011, 7012, 7013, 7014}});
    b = ok;
    b.year = QStringLiteral("1499");
    rows.push_back({"year outside the theory", b, {7011}});
    b = ok;
    b.day = QStringLiteral("10"), b.month = QStringLiteral("10"), b.year = QStringLiteral("1582");
    rows.push_back({"10 October 1582, skipped by the reform", b, {7011}});
    b.day = QStringLiteral("15");
    rows.push_back({"15 October 1582", b, {}});
    for (const Row &r : rows) {
        ObservationSettings s;
        const SchedulerStore st = StoreSchedulerBoxes(r.boxes, 1500, 2100, s);
        EXPECT_EQ(st.messages, r.messages) << r.name;
    }
    ObservationSettings s;
    s.tfoH = 7;
    b = ok;
    b.tfoH = QStringLiteral("24");
    StoreSchedulerBoxes(b, 1900, 2100, s);
    EXPECT_EQ(s.tfoH, 7);
    EXPECT_EQ(s.deoM, 1440);
}
