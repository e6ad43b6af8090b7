// The element window's list: rows, cap, order, texts.
#include "elements/elementlist.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using namespace qor;

core::OrbitalElementRecord rec(const QString &name, int number, double e = 0.1, float h = -1000.0F)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.Name = name;
    r.Number = number;
    r.Elements.Eccentricity = e;
    r.H = h;
    return r;
}

QStringList names(const core::OrbitalElementTable &t, const std::vector<std::int32_t> &rows)
{
    QStringList out;
    for (auto i : rows)
        out << t.record(i).Name.text();
    return out;
}

TEST(ElementList, RowsOfTheKindUpToThreeThousand)
{
    core::OrbitalElementTable t;
    for (int i = 0; i < 3001; ++i)
        t.append(rec(QStringLiteral("A%1").arg(i), i));
    t.record(5).InUse = 0;
    t.record(6).FilteredOut = 1;
    t.record(7).IsAsteroid = 0;
    auto list = elements::BuildElementList(t, 1);
    EXPECT_EQ(list.Rows.size(), 2998u);
    EXPECT_FALSE(list.Truncated);
    for (int i = 0; i < 3; ++i)
        t.append(rec(QStringLiteral("B"), 1));
    list = elements::BuildElementList(t, 1);
    EXPECT_EQ(list.Rows.size(), 3000u);
    EXPECT_TRUE(list.Truncated);
    EXPECT_EQ(elements::BuildElementList(t, 0).Rows, std::vector<std::int32_t>{7});
}

TEST(ElementList, SortOrders)
{
    core::OrbitalElementTable t;
    t.append(rec(QStringLiteral("beta"), 3, 0.3, 12.0F));
    t.append(rec(QStringLiteral("Alpha"), 2, 0.1));
    t.append(rec(QStringLiteral("Éole"), 1, 0.2, 10.0F));
    t.append(rec(QStringLiteral("Zeta"), 4, 0.05, 11.0F));
    const std::vector<std::int32_t> base{1, 2, 3, 4};
    struct Case {
        const char *name;
        std::int16_t code;
        QStringList expected;
    } cases[] = {
        {"name, case and accents ignored", 0, {"Alpha", "beta", "Éole", "Zeta"}},
        {"number", 1, {"Éole", "Alpha", "beta", "Zeta"}},
        {"eccentricity", 2, {"Zeta", "Alpha", "Éole", "beta"}},
        {"H, missing last", 3, {"Éole", "Zeta", "beta", "Alpha"}},
        {"no sort", 5, {"beta", "Alpha", "Éole", "Zeta"}},
    };
    for (const Case &c : cases) {
        auto rows = base;
        elements::SortElementList(t, rows, c.code);
        EXPECT_EQ(names(t, rows), c.expected) << c.name;
    }
}

TEST(ElementList, RowTexts)
{
    auto r = rec(QStringLiteral("Ceres"), 1);
    EXPECT_EQ(elements::ElementRowText(r, true), QStringLiteral("(1) Ceres"));
    EXPECT_EQ(elements::ElementRowText(r, false), QStringLiteral("Ceres"));
    r.Number = 0;
    EXPECT_EQ(elements::ElementRowText(r, true), QStringLiteral("Ceres"));
    r.Name = QString();
    r.Number = 433;
    EXPECT_EQ(elements::ElementRowText(r, false), QStringLiteral("(433)"));
    r.IsAsteroid = 0;
    EXPECT_EQ(elements::ElementRowText(r, true), QString());
}

} // namespace
