// The remote USNO-B1.0 query's pieces: the VizieR query string of a box, byte for byte, and
// the grids of boxes that cover a field.
#include <gtest/gtest.h>

#include "catalogues/remotequery.h"

using namespace qor::catalogues;

// The centre is written with six decimals and the box in arcseconds: 5/60 of a degree is 300, a
// quarter degree 900. A plus sign goes out as %2b, since a bare plus in a query string can read as
// a blank; a minus serves as it is.
TEST(VizierQuery, StringsByteForByte)
{
    const QString tail = QStringLiteral(
        "&-c.eq=J2000&-c.u=arcsec&-oc.form=dec&-sort=USNO-B1.0&-out.form=ascii&-out.max=u&-source=I/284/out"
        "&-out=USNO-B1.0&-out=RAJ2000&-out=DEJ2000&-out=R1mag&-out=B1mag&-out=Epoch&-out=e_RAJ2000&-out=e_DEJ2000"
        "&-out=pmRA&-out=pmDE&-out=e_pmRA&-out=e_pmDE&-out=Flags&-out=Tycho-2");
    struct Case {
        const char *name;
        double ra, de, w, h;
        const char *head;
    } cases[] = {
        {"defaults", 0, 0, 5 / 60.0, 5 / 60.0, "?-c=0.000000%2b0.000000&-c.geom=b&-c.bs=300x300"},
        {"minusHalfDegree", 0, -0.5, 0.25, 0.25, "?-c=0.000000-0.500000&-c.geom=b&-c.bs=900x900"},
        {"crab", 83.63308, 22.0145, 0.1, 0.05, "?-c=83.633080%2b22.014500&-c.geom=b&-c.bs=360x180"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VizierQueryString(c.ra, c.de, c.w, c.h), QLatin1String(c.head) + tail) << c.name;
    // The server's final slash is not doubled before the path.
    EXPECT_EQ(VizierQueryUrl(QStringLiteral("https://vizier.example/"), 0, 0, 0.1, 0.1).left(40),
              QStringLiteral("https://vizier.example/viz-bin/VizieR?-c"));
}

TEST(VizierQuery, GridsAndCentres)
{
    struct Case {
        const char *name;
        double w, h;
        int columns, rows;
        double boxW, boxH;
    } cases[] = {
        {"thirtyMinutes", 0.5, 0.5, 3, 3, 0.25, 0.25},
        {"fourByOne", 4.0, 1.0, 17, 5, 0.25, 0.25},
        {"quarterDegree", 0.25, 0.25, 1, 1, 0.25, 0.25},
        {"small", 5 / 60.0, 0.1, 1, 1, 5 / 60.0, 0.1},
    };
    for (const Case &c : cases) {
        const QueryGrid g = GridForField(c.w, c.h);
        EXPECT_EQ(g.columns, c.columns) << c.name;
        EXPECT_EQ(g.rows, c.rows) << c.name;
        EXPECT_DOUBLE_EQ(g.boxWidth, c.boxW) << c.name;
        EXPECT_DOUBLE_EQ(g.boxHeight, c.boxH) << c.name;
    }
    // Centred on 0 h: the first columns wrap to just below 360 degrees; rows from the north.
    const std::vector<BoxCentre> centres = EdgeToEdgeCentres(0.0, 89.9, GridForField(0.5, 0.5));
    // Centres come column by column, three rows each: entries 0, 3 and 6 step the right ascension
    // by 0.25, and the top row at 89.9 + 0.25 = 90.15 is cut to 90.
    ASSERT_EQ(centres.size(), 9u);
    EXPECT_DOUBLE_EQ(centres[0].ra, 359.75);
    EXPECT_DOUBLE_EQ(centres[3].ra, 0.0);
    EXPECT_DOUBLE_EQ(centres[6].ra, 0.25);
    EXPECT_DOUBLE_EQ(centres[0].de, 90.0) << "held at the pole";
    EXPECT_DOUBLE_EQ(centres[1].de, 89.9);
    EXPECT_DOUBLE_EQ(centres[2].de, 89.65);
}
