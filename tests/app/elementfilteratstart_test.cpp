// The user's filters of the element database, kept in the settings file, hold from the start:
// the ephemeris window, opened right after start, lists the asteroids and the comets that
// their filters keep, whichever kind the element window lists. The expected lists follow from
// the filters' rule (the names that hold the text, letter case ignored) applied to the element
// table the work folder holds (Ceres, Vesta and 2P/Encke).
#include "elementbodies.h"
#include "support/runningprogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {

using namespace qor;

struct FilterRow {
    const char *name;
    int listedKind;            // Ac_asteroid: 1 the element window lists asteroids, 0 comets
    const char *asteroidText;  // the asteroids' name filter, none when null
    const char *cometText;     // the comets' name filter, none when null
};

const FilterRow kRows[] = {
    {"AsteroidFilterWhileCometsAreListed", 0, "ceres", nullptr},
    {"CometFilterWhileAsteroidsAreListed", 1, nullptr, "halley"},
    {"AsteroidFilterWhileAsteroidsAreListed", 1, "VEST", nullptr},
    {"CometFilterWhileCometsAreListed", 0, nullptr, "halley"},
    {"BothFilters", 1, "ceres", "encke"},
    {"NoFilter", 0, nullptr, nullptr},
};

void PrintTo(const FilterRow &r, std::ostream *os) { *os << r.name; }

class ElementFilterAtStart : public test::RunningProgram, public ::testing::WithParamInterface<FilterRow> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        RunningProgram::SetUp();
    }
    QString extraSettings() const override
    {
        const FilterRow &r = GetParam();
        QString s = QStringLiteral("Ac_asteroid=%1\r\nAc_display_num=1\r\n").arg(r.listedKind);
        if (r.asteroidText)
            s += QStringLiteral("Ac_filter_a_on_name=1\r\nAc_filter_a_name=%1\r\n").arg(QLatin1String(r.asteroidText));
        if (r.cometText)
            s += QStringLiteral("Ac_filter_c_on_name=1\r\nAc_filter_c_name=%1\r\n").arg(QLatin1String(r.cometText));
        return s;
    }
    // The entries the window should list for a kind: the table's bodies of that kind whose
    // name holds the filter's text (any case), as "(number) name" for an asteroid.
    static QStringList kept(bool asteroids, const char *text)
    {
        QStringList names;
        for (const test::Body &b : test::kBodies) {
            if (b.asteroid != asteroids)
                continue;
            const QString name = QString::fromLatin1(b.name);
            if (text && !name.contains(QLatin1String(text), Qt::CaseInsensitive))
                continue;
            names << (asteroids ? QStringLiteral("(%1) %2").arg(b.number).arg(name) : name);
        }
        return names;
    }
    static QStringList items(const QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_P(ElementFilterAtStart, TheEphemerisWindowListsWhatTheFiltersKeep)
{
    const FilterRow &r = GetParam();
    w->entry(QStringLiteral("EphemerisMenuItem"))->trigger();
    QWidget *window = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("fmEphemeris") && t->isVisible())
                window = t;
        return window != nullptr;
    }));
    for (const char *box : {"chkObject(10)", "chkObject(11)"}) {
        auto *check = window->findChild<QCheckBox *>(QString::fromLatin1(box));
        ASSERT_NE(check, nullptr) << box;
        if (!check->isChecked())
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
        ASSERT_TRUE(check->isChecked()) << box;
    }
    const QStringList asteroids = items(window->findChild<QComboBox *>(QStringLiteral("cmbAsteroid")));
    const QStringList comets = items(window->findChild<QComboBox *>(QStringLiteral("cmbComet")));
    EXPECT_EQ(asteroids.join(QStringLiteral(" | ")).toStdString(), kept(true, r.asteroidText).join(QStringLiteral(" | ")).toStdString())
        << r.name << ": the asteroids";
    EXPECT_EQ(comets.join(QStringLiteral(" | ")).toStdString(), kept(false, r.cometText).join(QStringLiteral(" | ")).toStdString())
        << r.name << ": the comets";
}

INSTANTIATE_TEST_SUITE_P(Filters, ElementFilterAtStart, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FilterRow> &i) { return std::string(i.param.name); });

} // namespace
