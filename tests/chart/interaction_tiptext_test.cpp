// The object tip's names of SAO stars and of user-catalogue objects.
#include "chart/interaction/tiptext.h"

#include <gtest/gtest.h>

using namespace qor::chart;

TEST(SaoTip, ProperThenBayerThenFlamsteedThenDesignation)
{
    struct Row {
        const char *name;
        bool known;
        const char *proper;
        std::int16_t constellation, bayer, superscript, flamsteed;
        const char *expected;
    };
    const Row rows[] = {
        {"proper name", true, "Bételgeuse", 60, 1, -1, 58, "Bételgeuse"},
        {"Bayer with superscript 2", true, "", 60, 16, 2, 0, "pi 2 Orionis"},
        {"Bayer alone", true, "", 60, 1, -1, 58, "alpha Orionis"},
        {"Flamsteed 61", true, "", 60, -1, -1, 61, "61 Orionis"},
        {"Flamsteed 1000", true, "", 60, -1, -1, 1000, "SAO 113271"},
        {"Flamsteed 0", true, "", 60, -1, -1, 0, "SAO 113271"},
        {"no constellation", true, "", -1, 1, -1, 58, "SAO 113271"},
        {"no details", false, "Bételgeuse", 60, 1, -1, 58, "SAO 113271"},
    };
    for (const Row &r : rows) {
        std::int32_t asked = 0;
        SaoTipSources s;
        s.infoSao = [&](std::int32_t sao, vur::SaoStarRecord &record, QString &proper) {
            asked = sao;
            record.ConstellationNumber = r.constellation;
            record.BayerLetter = r.bayer;
            record.BayerIndex = r.superscript;
            record.FlamsteedNumber = r.flamsteed;
            proper = QString::fromUtf8(r.proper);
            return r.known;
        };
        s.constellationForm = [](int c) { return c == 60 ? QStringLiteral("Orionis") : QString(); };
        s.greekName = [](int l) { return l == 1 ? QStringLiteral("alpha") : l == 16 ? QStringLiteral("pi") : QString(); };
        EXPECT_EQ(SaoTipName(QStringLiteral("SAO 113271"), s), QString::fromUtf8(r.expected)) << r.name;
        EXPECT_EQ(asked, 113271) << r.name;
    }
}

TEST(UserCatalogueTip, DesignationNameDescriptionOrTheDefaultText)
{
    const QString unknown = QStringLiteral("Objet catalogue utilisateur");
    EXPECT_EQ(UserCatalogueTipText(QStringLiteral("Mon objet"), std::nullopt, unknown), QStringLiteral("Mon objet"));
    EXPECT_EQ(UserCatalogueTipText(QString(), std::nullopt, unknown), unknown);
    EXPECT_EQ(UserCatalogueTipText(QString(), UserCatalogueObject{QStringLiteral("Doubles"), QStringLiteral("STF 1")},
                                   unknown),
              QStringLiteral("Doubles\r\nSTF 1"));
    EXPECT_EQ(UserCatalogueTipText(QString(), UserCatalogueObject{QString(), QStringLiteral("STF 1")}, unknown),
              QStringLiteral("STF 1"));
    EXPECT_EQ(UserCatalogueTipText(QString(), UserCatalogueObject{QStringLiteral("Doubles"), std::nullopt}, unknown),
              QStringLiteral("Doubles\r\n") + unknown);
}
