// The catalogue builders seen from the object information: the registered codes, and one
// result written into ObjectInfo (lines, items, captions, tips, colour groups, message).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <cstring>
#include <vector>

#include "core/uitexts.h"
#include "info/cataloguebuilders.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/publishedstars.h"
#include "vur/findsearch.h"
#include "vur/urat1.h"

namespace {

using namespace qor::info;

TEST(CatalogueBuilders, RegisteredCodes)
{
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    // Builders are called through the pointer that find() returns, and find() gives a null pointer
    // for an unknown code, so a missing registration must show up here first.
    for (int code : {4, 5, 11, 12, 15, 16, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 30, 31, 32, 33, 34})
        EXPECT_NE(registry.find(code), nullptr) << code;
    // Catalogues whose builder needs a table of the running program are registered there.
    for (int code : {26, 35})
        EXPECT_EQ(registry.find(code), nullptr) << code;
}

TEST(CatalogueBuilders, ResultWrittenIntoObjectInfo)
{
    const qor::core::UiTexts texts;
    ObjectInfo info = ClearedObjectInformation(texts);
    // The first detail line has no line break before it and the builder's line follows after one,
    // hence "common\r\na". The other text starts empty and still gets a break in front of "b".
    info.AppendDetailLine(QStringLiteral("common"));
    CatalogueInfo r;
    r.line(QStringLiteral("a"));
    r.other(QStringLiteral("b"));
    // With four arguments the cell gets number, caption, text and tool tip. The three-argument
    // form below leaves out the caption, so the default one stays.
    r.cell(20, QStringLiteral("Page"), QStringLiteral("3"), QStringLiteral("Page 3"));
    r.cell(27, QStringLiteral("12"), QStringLiteral("12 mas"));
    // Cell number, then style: 4 arrives in backStyle of cell 20. The text style below works in
    // the same way on cell 15.
    r.colourGroups.push_back({20, 4});
    r.colourGroups.push_back({40, 4}); // outside the panel: ignored
    r.textStyles.push_back({15, 3});
    r.messageFirst = 7933;
    r.messageSecond = 7932;
    // A magnitude supplied by the builder fills the box and enables its label, which a cleared
    // information does not have to offer.
    r.magnitudeBox = QStringLiteral("3,4");
    WriteCatalogueInfo(r, info);
    EXPECT_EQ(info.txtInfoMag, QStringLiteral("3,4"));
    EXPECT_TRUE(info.lblInfoMagEnabled);
    EXPECT_EQ(info.txtInfoMisc, QStringLiteral("common\r\na"));
    EXPECT_EQ(info.OtherInfoText, QStringLiteral("\r\nb"));
    EXPECT_EQ(info.cells[20].caption, QStringLiteral("Page"));
    EXPECT_EQ(info.cells[20].tip, QStringLiteral("Page 3"));
    EXPECT_EQ(info.cells[20].backStyle, 4);
    EXPECT_EQ(info.cells[27].caption, texts(5969)) << "default caption kept";
    EXPECT_EQ(info.cells[27].tip, QStringLiteral("12 mas"));
    EXPECT_EQ(info.cells[15].textStyle, 3);
    ASSERT_EQ(info.errors.size(), 1u);
    EXPECT_EQ(info.errors[0], (ErrorBox{7933, 7932}));
}

// The registered CMC15 and PPMXL builders read the published files of the chart's folders
// through the program's look-ups: no "not available" text, the record's values shown.
TEST(CatalogueBuilders, PublishedLookUpsAreWired)
{
    const qor::core::UiTexts texts;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the record is on disk before a look-up opens it.
    std::ofstream(folder + "/cmc15_18.dat")
        << "J004000.00+020000.0  10.0000000   2.0000000   35   42  1234  12  11  10 12.500 0.021 11.250 10.875 "
           "10.500 1\n";
    // The folder is kept by the library and not by the registry or the services. It must be set
    // before the builders run and is emptied at the end, because the temporary directory goes away
    // with this test.
    vur::UseCmc15Folders(folder, std::string());
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    // Just the texts are supplied; the record comes through the look-ups wired in at registration.
    InfoServices services;
    services.texts = &texts;
    // Both rows are asked at the same place and differ in the last digit of the designation, so
    // nearness alone must not count as a match. The magnitude 12.500 of the file is shown as 12.5.
    const struct {
        const char *name, *designation;
        QString expected;
        int error;
    } rows[] = {
        {"found", "J004000.00+020000.0", texts(8264) + QStringLiteral("12.5"), 0},
        {"not found", "J004000.00+020000.1", QString(), 8255},
    };
    for (const auto &r : rows) {
        vur::ChartObject o{};
        o.Catalogue = 32;
        std::strncpy(o.Designation, r.designation, sizeof o.Designation - 1);
        o.RightAscension = 10.0 * M_PI / 180.0;
        o.Declination = 2.0 * M_PI / 180.0;
        ObjectInfo info = ClearedObjectInformation(texts);
        // The context refers to `info`, so what the builder writes is read back from that variable
        // after the call.
        BuildContext c{o, services, info};
        (*registry.find(32))(c);
        EXPECT_FALSE(qor::test::saysUnconnected(info.txtInfoMisc)) << r.name;
        if (r.error == 0) {
            EXPECT_TRUE(info.txtInfoMisc.contains(r.expected)) << r.name << ": " << info.txtInfoMisc.toStdString();
            EXPECT_TRUE(info.errors.empty()) << r.name;
        } else {
            ASSERT_EQ(info.errors.size(), 1u) << r.name;
            EXPECT_EQ(info.errors[0], (ErrorBox{8255, r.error})) << r.name;
        }
    }
    vur::UseCmc15Folders(std::string(), std::string());
}

TEST(CatalogueBuilders, DownloadedListLookUps)
{
    QTemporaryDir dir;
    const QString met = dir.filePath(QStringLiteral("vur.met")), etd = dir.filePath(QStringLiteral("vur.etd"));
    // Fields are separated by bars and the line that starts with a colon is a heading. The two
    // numbers IAUNo and AdNo together identify a shower: 7 and 0 find the Perseids, 7 and 1 find
    // nothing.
    std::ofstream(met.toStdString()) << ":LP|IAUNo|AdNo|shower name|dRa|dDe|Vg|Parent body\n"
                                        "1|7|0|Perseids|1.35|0.12|59.1|109P/Swift-Tuttle\n";
    // Fields are separated by semicolons, the first being the number asked for and the last the
    // duration. The line ends in CR LF, so the CR must not spoil the reading of 109.5.
    std::ofstream(etd.toStdString()) << "3;tres-1 b;p;lyr;1;a;b;c;1.0;0.5;1;2453186.5;1;1;109.5\r\n";
    MeteorShowerRecord m;
    MeteorShowerLookUp(met)(7, 0, m);
    EXPECT_EQ(m.name, QStringLiteral("Perseids"));
    EXPECT_EQ(m.parentBody, QStringLiteral("109P/Swift-Tuttle"));
    EXPECT_DOUBLE_EQ(m.velocity, 59.1);
    MeteorShowerRecord none;
    MeteorShowerLookUp(met)(7, 1, none);
    EXPECT_TRUE(none.name.isEmpty()) << "a shower not in the list leaves the initial values";
    EXPECT_EQ(none.velocity, 0.0);
    EtdRecord e;
    ASSERT_EQ(EtdLookUp(etd)(3, e), 0);
    EXPECT_EQ(e.constellation, QStringLiteral("lyr"));
    EXPECT_DOUBLE_EQ(e.duration, 109.5);
    // Zero means found. A number that is not listed and a file that does not exist both give
    // another status.
    EXPECT_NE(EtdLookUp(etd)(4, e), 0);
    EXPECT_NE(EtdLookUp(etd + QStringLiteral(".none"))(3, e), 0);
}

// A URAT1 star put on a small-field chart from a folder in the published layout, then
// its information built as a double-click does: the registry's builder reads the record
// through the computation library's look-up of the chart's folder.
TEST(CatalogueBuilders, ChartStarOfAPublishedFolderFillsDetailsAndPanel)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    // The chart computation below takes its program folder, catalogues and Milky Way file from
    // this directory, so there is no point in going on without it.
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.hip"))) << "no data folder";
    QTemporaryDir dir;
    constexpr double Deg = M_PI / 180.0;
    unsigned char rec[vur::catalog::Urat1RecordSize] = {};
    // Writes the low byte first on every machine. Going through an unsigned 32-bit value gives
    // negative numbers their two's complement form.
    auto put32 = [](unsigned char *p, std::int64_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
    };
    auto put16 = [](unsigned char *p, int v) {
        p[0] = std::uint8_t(v & 0xFF);
        p[1] = std::uint8_t((v >> 8) & 0xFF);
    };
    // Angles are stored in milliarcseconds: 83.82 × 3,600,000 is 301,752,000. The declination is
    // counted from the south pole and so stays positive: 84.56° is 304,416,000.
    put32(rec, std::llround(83.82 * 3.6e6));
    put32(rec + 4, std::llround((-5.44 + 90.0) * 3.6e6));
    // The scatter in mas, expected again in the detail text as "21 mas".
    put16(rec + 8, 21);
    // In thousandths of a magnitude: 11000 is 11.0, well inside the limit of 16 requested below.
    put16(rec + 16, 11000);
    put16(rec + 18, 45);
    // This flag gives the "both coordinates used as reference star" text checked at the end.
    rec[21] = 1;
    // Zones are 0.2° high and numbered from 1 at the south pole: 84.56 / 0.2 is 422.8, which falls
    // in zone 423. A star of another declination needs another file name.
    QFile zone(dir.filePath(QStringLiteral("z423")));
    ASSERT_TRUE(zone.open(QIODevice::WriteOnly));
    zone.write(reinterpret_cast<const char *>(rec), sizeof rec);
    // Closed before the chart is computed, so the record has left the buffer when the library
    // reads the file.
    zone.close();

    vur::ChartRequest r;
    r.ProgramFolder = data;
    r.Catalog_path = data;
    r.MilkyWayPath = data + "/vur.mkw";
    // The field is centred on the star itself, so it lies inside even at half a degree.
    r.CentreRA = float(83.82 * Deg);
    r.CentreDE = float(-5.44 * Deg);
    r.Field = float(0.5 * Deg);
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.StarMagnitudeLimit = 16.0f;
    // The capacities must not exceed the sizes of the arrays created below (1000, 3500, 2500, 800
    // and 1400), because the computation receives bare pointers and learns the room from here.
    r.ObjectCapacity = 1000;
    r.GridCapacity = 3500;
    r.ConstellationLineCapacity = 2500;
    r.HorizonCapacity = 800;
    r.MilkyWayCapacity = 1400;
    r.FieldOnly = 1;
    r.Urat1Displayed = 1;
    r.Urat1_path = dir.path().toStdString();
    std::vector<vur::ChartObject> objects(1000);
    std::vector<double> grid(3500), lines(2500), horizon(800), milky(1400);
    vur::ObserverSite site;
    site.Latitude = 48.85 * Deg;
    ASSERT_EQ(vur::ComputeObjectsPositions(r, 1.0, 2026.0, site, objects.data(), grid.data(), lines.data(),
                                           horizon.data(), milky.data()),
              0);
    // Picks the star by catalogue, since the list may hold objects from other sources. The pointer
    // goes into `objects`, which must not be resized while it is in use.
    const vur::ChartObject *star = nullptr;
    for (int i = 0; i < r.ObjectCount; ++i)
        if (objects[std::size_t(i)].Catalogue == vur::CatalogueCode::Urat1)
            star = &objects[std::size_t(i)];
    ASSERT_NE(star, nullptr);

    const qor::core::UiTexts texts;
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    const CatalogueBuilder *builder = registry.find(vur::CatalogueCode::Urat1);
    ASSERT_NE(builder, nullptr);
    InfoServices services;
    services.texts = &texts;
    ObjectInfo info = ClearedObjectInformation(texts);
    BuildContext context{*star, services, info};
    (*builder)(context);
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.cells[1].text, QStringLiteral("URAT1"));
    EXPECT_TRUE(info.txtInfoMisc.contains(QStringLiteral("Erreur sur la position (scatter) : 21 mas")))
        << info.txtInfoMisc.toStdString();
    EXPECT_EQ(info.cells[27].caption, QStringLiteral("Scatter"));
    EXPECT_TRUE(info.OtherInfoText.contains(QStringLiteral("O.K, both coordinates used as reference star")));
}


// A GCVS star of the default data, found as Find finds it and built by the registry's
// builder: constellation, number, variability cell and magnitudes; cell 22 has no tool tip.
TEST(CatalogueBuilders, GcvsStarOfTheDefaultDataFillsDetailsAndPanel)
{
    const std::string data = QDir(qor::test::dataDir()).absolutePath().toStdString();
    ASSERT_TRUE(QFile::exists(QString::fromStdString(data + "/vur.gcv"))) << "no data folder";
    // The name search and the builder both read from this store, so the folder is set before
    // either is used.
    vur::catalog::libraryStore().setFolder(data);
    vur::ChartObject star{};
    std::int32_t error = 0;
    // The search fills in the star's position, which goes to the builder together with the name.
    ASSERT_EQ(vur::SearchGCVSbyName("R Leo", star.RightAscension, star.Declination, error), 0);
    std::strcpy(star.Designation, "R Leo");
    star.Catalogue = vur::CatalogueCode::Gcvs;

    const qor::core::UiTexts texts;
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    const CatalogueBuilder *builder = registry.find(vur::CatalogueCode::Gcvs);
    ASSERT_NE(builder, nullptr);
    InfoServices services;
    services.texts = &texts;
    ObjectInfo info = ClearedObjectInformation(texts);
    BuildContext context{star, services, info};
    (*builder)(context);
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.cells[1].text, QStringLiteral("GCVS"));
    // Variable star names begin with R in each constellation, so R Leo is number 1 in Leo.
    EXPECT_TRUE(info.txtInfoMisc.contains(QStringLiteral("Numéro 1 dans "))) << info.txtInfoMisc.toStdString();
    EXPECT_TRUE(info.txtInfoMisc.contains(QStringLiteral("Magnitude maximale : "))) << info.txtInfoMisc.toStdString();
    EXPECT_EQ(info.cells[24].caption, QStringLiteral("Max M"));
    EXPECT_EQ(info.cells[21].caption, QStringLiteral("Période"));
    EXPECT_EQ(info.cells[22].text, QStringLiteral("Oui"));
    EXPECT_TRUE(info.cells[22].tip.isEmpty());

    // An unknown name: the message with the library's reason, nothing else of the star.
    std::strcpy(star.Designation, "ZZ Nowhere");
    ObjectInfo missing = ClearedObjectInformation(texts);
    BuildContext failed{star, services, missing};
    (*builder)(failed);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], (ErrorBox{6350, 6352}));
    EXPECT_EQ(missing.cells[1].text, QStringLiteral("GCVS"));
    EXPECT_TRUE(missing.cells[22].text.isEmpty());
}

// UCAC1 and LONEOS stars built by the registry's builders through the computation
// library's readers: the UCAC1 file of the options, the LONEOS file of the data folder
// (its texts in Windows-1252).
TEST(CatalogueBuilders, Ucac1AndLoneosStarsFillDetailsAndPanel)
{
    QTemporaryDir dir;
    unsigned char rec[vur::catalog::Ucac1RecordSize] = {};
    auto put32 = [](unsigned char *p, std::int64_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
    };
    put32(rec, std::llround(123.456789 * 3.6e6));
    put32(rec + 4, std::llround((-12.345678 + 90.0) * 3.6e6));
    // Low byte first: 0x04D2 is 1234, in hundredths of a magnitude.
    rec[8] = 0xD2; rec[9] = 0x04;   // 12.34 mag
    rec[10] = 21;                   // mas
    rec[12] = 34;
    rec[14] = 5;
    // Comes back as "Nbre positions : 3".
    rec[15] = 3;
    // In tenths of a mas per year, and negative to check the sign: -1234 must read "-123.4" in
    // cell 29.
    put32(rec + 20, -1234);         // -123.4 mas/yr
    // The star's number, which is the designation the builder is given below.
    put32(rec + 32, 7654);
    const QString ucac1 = dir.filePath(QStringLiteral("UCAC1.DAT"));
    {
        QFile f(ucac1);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(rec), sizeof rec);
    }
    std::string line(150, ' ');
    // Columns count from 1, as in a format description, and string positions from 0. Replacing as
    // many characters as are put in keeps the later columns in place; the text has to end within
    // the 150 blanks.
    auto put = [&](std::size_t column, const std::string &text) { line.replace(column - 1, text.size(), text); };
    put(1, "SA 98-978");
    put(22, "05 35 17.30");
    put(34, "-05 23 28.0");
    put(46, "GSC");
    put(51, "11.00");
    put(57, "0.650");
    put(85, "4774 00123");
    put(102, "Skiff 2007");
    // Single Windows-1252 bytes for é and ô. A hexadecimal escape takes in all hexadecimal digits
    // that follow, which works here because "t" and "l" are none; another word may need the
    // literal split.
    put(127, "\xE9toile de contr\xF4le");
    {
        // Binary mode writes the bytes and the line feed as they are on every platform.
        std::ofstream f(dir.filePath(QStringLiteral("loneos.phot")).toStdString(), std::ios::binary);
        f << line << "\n";
    }
    // The store is shared by the whole test program, so its folder is remembered here and put back
    // at the end, before the temporary directory is removed.
    const std::string previous = vur::catalog::libraryStore().folder();
    vur::catalog::libraryStore().setFolder(dir.path().toStdString());
    vur::UseUcac1File(ucac1.toStdString());

    const qor::core::UiTexts texts;
    CatalogueBuilderRegistry registry;
    RegisterCatalogueInformationBuilders(registry);
    InfoServices services;
    services.texts = &texts;
    // The information of a chart star of `code` at a place (degrees) by its designation.
    auto build = [&](std::int16_t code, double ra, double dec, const char *designation) {
        vur::ChartObject star{};
        star.RightAscension = ra * M_PI / 180.0;
        star.Declination = dec * M_PI / 180.0;
        std::strcpy(star.Designation, designation);
        star.Catalogue = code;
        ObjectInfo info = ClearedObjectInformation(texts);
        BuildContext context{star, services, info};
        (*registry.find(code))(context);
        return info;
    };
    const ObjectInfo info = build(vur::CatalogueCode::Ucac1, 123.456789, -12.345678, "7654");
    EXPECT_TRUE(info.errors.empty());
    EXPECT_EQ(info.cells[1].text, QStringLiteral("UCAC1"));
    EXPECT_EQ(info.cells[27].text, QStringLiteral("21"));
    EXPECT_EQ(info.cells[29].text, QStringLiteral("-123.4"));
    // 123.456789° divided by 15 is 8.23045 hours, or 08h 13m 49.6s. The check stops at the whole
    // seconds and so does not depend on the decimals shown.
    EXPECT_TRUE(info.OtherInfoText.contains(QStringLiteral("08h 13m 49"))) << info.OtherInfoText.toStdString();
    EXPECT_TRUE(info.OtherInfoText.contains(QStringLiteral("-12\u00B0 20' 44"))) << info.OtherInfoText.toStdString();
    EXPECT_TRUE(info.OtherInfoText.contains(QStringLiteral("Nbre positions : 3")));
    // A number the file does not hold: silent, only the catalogue cell.
    const ObjectInfo silent = build(vur::CatalogueCode::Ucac1, 123.456789, -12.345678, "7655");
    EXPECT_TRUE(silent.errors.empty());
    EXPECT_EQ(silent.cells[1].text, QStringLiteral("UCAC1"));
    EXPECT_TRUE(silent.cells[27].text.isEmpty());

    // The place in degrees of the file's 05 35 17.30 and -05 23 28.0.
    const ObjectInfo loneos = build(vur::CatalogueCode::Loneos, 83.822, -5.391, "SA 98-978");
    EXPECT_TRUE(loneos.errors.empty());
    EXPECT_EQ(loneos.cells[1].text, QStringLiteral("Loneos"));
    // Trailing zeros are dropped: 11.00 becomes "11" and 0.650 becomes "0.65".
    EXPECT_EQ(loneos.cells[24].text, QStringLiteral("11"));
    EXPECT_EQ(loneos.cells[25].text, QStringLiteral("0.65"));
    EXPECT_TRUE(loneos.cells[26].text.isEmpty()) << "U-B is blank in the file";
    EXPECT_EQ(loneos.cells[14].text, QStringLiteral("4774 00123"));
    EXPECT_EQ(loneos.cells[16].text, QStringLiteral("\u00E9toile de contr\u00F4le"));
    // A name the file does not hold: the catalogue's failure and the library's text.
    const ObjectInfo missing = build(vur::CatalogueCode::Loneos, 83.822, -5.391, "SA 98-979");
    EXPECT_EQ(missing.errors, (std::vector<ErrorBox>{{6432, 6434}}));
    EXPECT_TRUE(missing.cells[24].text.isEmpty());
    vur::catalog::libraryStore().setFolder(previous);
    vur::UseUcac1File(std::string());
}

} // namespace
