// Extended objects drawn from outlines that a scripted library returns: smooth closed
// curves, hatch fills through a seed beside the outline, labels, and failures reported once.
#include "chart/layers/extendedobjects.h"
#include "core/messages.h"
#include "layers_testchart.h"

#include <gtest/gtest.h>
#include <map>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {

// Message texts and a recording sink for one test. messages is built from the two members above
// it, so the declaration order matters.
struct Boxes {
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(QStringLiteral(
        "3\tQor\n5842\tOuverture du fichier de données des objets étendus impossible\n"
        "5846\tErreur lors de l'acquisition des objets étendus\n5847\tErreur pendant l'acquisition des noms d'objets étendus\n"
        "5848\tErreur interne: séquence de point incorrecte dans un objet étendu\n"
        "5849\tErreur interne: pas assez de points dans une zone d'un objet étendu\n"));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
};

// A library whose answers are scripted per object name (blanks trimmed).
struct ScriptedLibrary {
    // Tests fill this by position: result, outline values, then the label place. A row that leaves
    // out the label keeps -1000 for both coordinates.
    struct Answer {
        std::int16_t result = 0;
        std::vector<double> values;
        double labelX = -1000, labelY = -1000;
    };
    std::map<QString, Answer> answers;
    // Counts outline requests, so a test can tell an object that was skipped from one that was
    // asked for and not drawn.
    int calls = 0;
    QString listText;
    std::int16_t listCount = 0;

    // The callbacks capture this, so the ScriptedLibrary must outlive every source made from it
    // and must not be moved meanwhile. In return, answers and list texts changed later are seen by
    // sources that already exist.
    ExtendedObjectSource source()
    {
        ExtendedObjectSource s;
        s.getExtendedObject = [this](const QByteArray &name, std::int32_t, double *outline, std::int16_t &count,
                                     float &ra, float &de, double &lx, double &ly, std::int32_t &error) {
            ++calls;
            // The name comes as Latin-1 bytes that may be padded, so it is trimmed before the
            // lookup in answers.
            const auto it = answers.find(QString::fromLatin1(name).trimmed());
            // An unscripted name acts as a library failure: result -1 with an error number.
            // TableAndNameList relies on this to stop its loop.
            if (it == answers.end()) {
                error = 5842;
                return std::int16_t(-1);
            }
            // The count is in doubles and includes the part code: a square of four points gives 1
            // + 4 x 2 = 9.
            count = std::int16_t(it->second.values.size());
            // The caller's buffer comes without a size and the copy does not check one, so
            // scripted outlines have to stay short.
            std::copy(it->second.values.begin(), it->second.values.end(), outline);
            // Every scripted object gets this same position, and the table test looks for the 1.0.
            ra = 1.0f;
            de = 0.5f;
            lx = it->second.labelX;
            ly = it->second.labelY;
            return it->second.result;
        };
        s.buildExtendedObjectList = [this](std::int32_t, std::int16_t &count, char *buffer, std::int32_t &) {
            const QByteArray b = listText.toLatin1();
            // The bytes are copied without a closing NUL. The number of names is scripted apart
            // from the text, so a test can make the two disagree.
            std::copy(b.begin(), b.end(), buffer);
            count = listCount;
            return std::int16_t(0);
        };
        return s;
    }
};

// A square part of half side h (chart-plane units) about the centre.
std::vector<double> square(double code, double h, int points = 4)
{
    // A part is its code followed by x, y pairs. The corners run (-h,-h), (h,-h), (h,h), (-h,h),
    // which is counter-clockwise with y upwards. The arrays hold four corners, so points must not
    // exceed 4; fewer gives an incomplete part.
    std::vector<double> v{code};
    const double xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
    for (int i = 0; i < points; ++i) {
        v.push_back(xs[i]);
        v.push_back(ys[i]);
    }
    return v;
}

int countColour(const TestChart &c, QRgb colour) { return c.count(colour); }

} // namespace

TEST(ExtendedObjects, FilledPartIsOutlinedHatchedAndLabelled)
{
    // On this 400-pixel chart one chart-plane unit is 200 pixels, so the half side of 0.3 becomes
    // 60 pixels.
    TestChart c(400, 300, 4.0);
    Boxes b;
    ScriptedLibrary lib;
    // Corners taken counter-clockwise in the chart plane: the inside lies left of travel.
    lib.answers[QStringLiteral("Rosette")] = {0, square(-1003, 0.3), 0.0, 0.0};
    ExtendedObjectDrawer drawer;
    ExtendedObjectOptions options;
    options.deepskyLabelNames = true;
    const QRgb outline = qRgb(255, 0, 0), fill = qRgb(0, 0, 255);
    EXPECT_TRUE(drawer.ProjectExtendedObject(c.context(), QStringLiteral("Rosette"), outline, fill, qRgb(0, 0, 0),
                                             QStringLiteral("Nébuleuse de la Rosette"), true, options, lib.source(),
                                             b.messages));
    // The smooth curve passes through the square's corners (60 px from the centre) and
    // bulges out between them: 1.3 half-sides at the middle of a side (Bezier at t = 0.5).
    EXPECT_TRUE(c.near(260, 210, outline));
    EXPECT_TRUE(c.near(140, 90, outline));
    // The bulge at the middle of the right side: 1.3 x 60 = 78 pixels from the centre.
    EXPECT_TRUE(c.near(278, 150, outline));
    // A straight side would pass through this point, so an outline drawn as a plain polygon fails
    // here.
    EXPECT_FALSE(c.near(260, 150, outline, 2));
    EXPECT_GT(countColour(c, fill), 200) << "hatched inside";
    EXPECT_EQ(c.px(380, 20), qRgb(0, 0, 0)) << "not outside";
    EXPECT_EQ(c.labels.queueCount(), 1);
    // The label place 0, 0 is the chart centre (200, 150), and a pixel of its mark lies 3 to the
    // right.
    EXPECT_EQ(c.px(203, 150), c.colours[34] | 0xFF000000u) << "label mark";
    EXPECT_TRUE(b.sink.boxes().empty());
}

// The part code decides the fill: -1001 draws the outline alone, -1002 puts the seed right of
// travel and -1003 left. The square runs counter-clockwise, so left is inside. A wide field or a
// tiny outline cancels the fill whatever the code: a half side of 0.04 is 8 pixels, with corners
// 16 apart.
TEST(ExtendedObjects, WhenPartsAreNotFilled)
{
    struct Row {
        const char *name;
        double code;
        double fieldDeg;
        double half;
        std::int16_t mirrorH;
        bool insideFilled;
    } rows[] = {
        {"drawn-only code", -1001, 4.0, 0.3, 0, false},
        {"field of 60 degrees or more", -1003, 60.0, 0.3, 0, false},
        {"outline under 20 pixels", -1003, 4.0, 0.04, 0, false},
        {"left seed side", -1003, 4.0, 0.3, 0, true},
        {"right seed side is outside", -1002, 4.0, 0.3, 0, false},
        {"one mirror swaps right to left", -1002, 4.0, 0.3, 1, true},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, r.fieldDeg);
        Boxes b;
        ScriptedLibrary lib;
        lib.answers[QStringLiteral("X")] = {0, square(r.code, r.half)};
        ExtendedObjectDrawer drawer;
        ExtendedObjectOptions options;
        options.mapField = 1;
        // One mirror reverses the sense of rotation, so the right of travel becomes the inside.
        // The square looks the same mirrored, which leaves the seed side as the difference.
        options.symmetryH = r.mirrorH;
        drawer.ProjectExtendedObject(c.context(), QStringLiteral("X"), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0),
                                     QString(), false, options, lib.source(), b.messages);
        // The outline must appear in all rows, so that a missing fill cannot come from an object
        // that was not drawn at all.
        EXPECT_GT(c.count(qRgb(255, 0, 0)), 0) << r.name;
        // Looks for fill in the 20 x 20 pixels about the centre, well inside the large squares. A
        // fill seeded outside the outline does not reach them.
        int inside = 0;
        for (int y = 150 - 10; y < 150 + 10; ++y)
            for (int x = 200 - 10; x < 200 + 10; ++x)
                inside += c.px(x, y) == qRgb(0, 0, 255);
        EXPECT_EQ(inside > 0, r.insideFilled) << r.name;
    }
}

TEST(ExtendedObjects, SeedSideFollowsTheDirectionOfTravel)
{
    // Screen coordinates with y downwards; m is the middle of the segment. The seed is moved 15
    // along both axes, and its y tells the side: +15 for the right of eastward travel, -15 for the
    // left. Swapping the ends turns the right side over to -15.
    const QPointF a(0, 0), b(100, 0), m(50, 0);
    EXPECT_EQ(SeedCandidate(a, b, m, true, 15, 15), QPointF(35, 15)) << "right of eastward travel is below";
    EXPECT_EQ(SeedCandidate(a, b, m, false, 15, 15), QPointF(65, -15));
    EXPECT_EQ(SeedCandidate(b, a, m, true, 15, 15), QPointF(35, -15));
}

TEST(ExtendedObjects, FailuresAreReportedOncePerRun)
{
    struct Row {
        const char *name;
        ScriptedLibrary::Answer answer;
        // The expected text number. An object outside the view is a normal answer and must not
        // raise a box.
        int message; // 0: silent
    } rows[] = {
        {"outside the view (result 1)", {1, {}}, 0},
        {"library failure", {-1, {}}, 5846},
        {"three points", {0, square(-1001, 0.3, 3)}, 5849},
        {"bad code", {0, {-999, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.1, 0.3}}, 5848},
        {"missing y", {0, {-1001, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.1}}, 5848},
    };
    for (const Row &r : rows) {
        TestChart c(200, 150, 4.0);
        Boxes b;
        ScriptedLibrary lib;
        lib.answers[QStringLiteral("X")] = r.answer;
        ExtendedObjectDrawer drawer;
        // The same drawer makes all three attempts, and the repeated failure must leave one box,
        // not three.
        for (int i = 0; i < 3; ++i)
            drawer.ProjectExtendedObject(c.context(), QStringLiteral("X"), qRgb(255, 0, 0), qRgb(0, 0, 255),
                                         qRgb(0, 0, 0), QString(), false, {}, lib.source(), b.messages);
        if (r.message == 0) {
            EXPECT_TRUE(b.sink.boxes().empty()) << r.name;
        } else {
            ASSERT_EQ(b.sink.boxes().size(), 1u) << r.name;
            EXPECT_TRUE(b.sink.boxes()[0].text.startsWith(b.texts.text(r.message))) << r.name;
        }
    }
}

TEST(ExtendedObjects, TableAndNameList)
{
    Boxes b;
    ScriptedLibrary lib;
    // These are the first three names of the built-in table, so the load succeeds for entries 0 to
    // 2 and fails at entry 3.
    for (const char *id : {"Rosette", "Ced214", "Cone"})
        lib.answers[QString::fromLatin1(id)] = {0, {}};
    ExtendedObjectTable table;
    EXPECT_FALSE(LoadExtendedObjects(table, lib.source(), -1, b.messages));
    // The table keeps all 37 names after a failed load; what is lacking is the positions from the
    // failure onwards.
    ASSERT_EQ(table.Count(), 37);
    EXPECT_EQ(table.entries[0].DisplayName, QStringLiteral("Nébuleuse de la Rosette"));
    EXPECT_EQ(table.entries[36].Id, QStringLiteral("SMC"));
    EXPECT_FLOAT_EQ(table.entries[2].RightAscension, 1.0f);
    EXPECT_EQ(table.entries[3].RightAscension, 0.0f) << "the first failure stops the loop";
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    b.sink.clear();
    // The same failure with 0 in place of -1 as the third argument gives no box.
    LoadExtendedObjects(table, lib.source(), 0, b.messages);
    EXPECT_TRUE(b.sink.boxes().empty()) << "silent once the data folder was reported";

    // A file the library could not read is named with the reason.
    ExtendedObjectSource named = lib.source();
    // The detail is appended to the message on a line of its own, after a CR LF.
    named.failureDetail = [] { return QStringLiteral("/data/vur.ext : fichier tronqué"); };
    LoadExtendedObjects(table, named, -1, b.messages);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_TRUE(b.sink.boxes()[0].text.endsWith(QStringLiteral("\r\n/data/vur.ext : fichier tronqué")))
        << b.sink.boxes()[0].text.toStdString();
    b.sink.clear();

    // The names are separated by #, and the number of pieces must equal the count. A closing #
    // adds an empty fourth piece, so a count of 3 no longer fits. A mismatch empties the whole
    // list and shows one box.
    struct Row {
        const char *name;
        const char *text;
        std::int16_t count;
        int expected;
    } rows[] = {
        {"three names", "M42#NGC 7000#IC 1396", 3, 3},
        {"count of four", "M42#NGC 7000#IC 1396", 4, 0},
        {"trailing separator", "M42#NGC 7000#IC 1396#", 3, 0},
    };
    for (const Row &r : rows) {
        Boxes bb;
        lib.listText = QString::fromLatin1(r.text);
        lib.listCount = r.count;
        ExtendedObjectNameList list;
        LoadExtendedObjectNames(list, lib.source(), -1, bb.messages);
        EXPECT_EQ(list.Count(), r.expected) << r.name;
        EXPECT_EQ(bb.sink.boxes().size(), r.expected ? 0u : 1u) << r.name;
        if (r.expected) {
            EXPECT_TRUE(list.IsExtendedObjectName(QStringLiteral("NGC 7000")));
            // The lookup is exact: neither letter case nor a trailing blank is forgiven.
            EXPECT_FALSE(list.IsExtendedObjectName(QStringLiteral("ngc 7000")));
            EXPECT_FALSE(list.IsExtendedObjectName(QStringLiteral("M42 ")));
        }
    }
}

// The narrower the field, the larger an outline appears and the more steps its curves get: 5 at 60
// degrees, 10 at 20 and 50 at 0.4.
TEST(ExtendedObjects, StepCountByField)
{
    struct Row {
        double deg;
        int steps;
    } rows[] = {{90, 5}, {60, 5}, {45, 7}, {30, 7}, {20, 10}, {10, 10}, {7, 20}, {3, 30}, {1, 30}, {0.7, 40}, {0.4, 50}};
    for (const Row &r : rows)
        EXPECT_EQ(ExtendedObjectStepCount(float(r.deg * kDeg)), r.steps) << r.deg << " degrees";
}

TEST(ExtendedObjects, PassDrawsOnlyCentresInTheWindow)
{
    TestChart c(400, 300, 4.0);
    Boxes b;
    ScriptedLibrary lib;
    lib.answers[QStringLiteral("In")] = {0, square(-1001, 0.1)};
    lib.answers[QStringLiteral("Out")] = {0, square(-1001, 0.1)};
    ExtendedObjectTable table;
    table.entries = {{QStringLiteral("In"), QStringLiteral("Dedans"), c.view.CentreRA, c.view.CentreDE},
                     {QStringLiteral("Out"), QStringLiteral("Dehors"), c.view.CentreRA + float(10 * kDeg), c.view.CentreDE}};
    ExtendedObjectDrawer drawer;
    ExtendedObjectOptions options;
    options.deepskyLabelNames = true;
    drawer.DrawExtendedObjects(c.context(), table, 0, c.surface->width(), 0, c.surface->height(), qRgb(255, 0, 0),
                               qRgb(0, 0, 255), qRgb(0, 0, 0), options, lib.source(), b.messages);
    // One call for two objects shows that the window test comes before the library is asked. Out
    // lies 10 degrees of right ascension away from the centre.
    EXPECT_EQ(lib.calls, 1);
    EXPECT_GT(c.count(qRgb(255, 0, 0)), 0);
}
