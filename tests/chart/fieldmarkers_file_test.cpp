// Field-marker files: what the writer puts in for each ticked marker, and how the reader
// takes records back (unknown tags, Barlow codes, decimal commas, records after "$").
#include "chart/fieldmarkers/fieldmarkerfile.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace qor::chart;

namespace {

QStringList recordTags(const QString &text)
{
    QStringList tags;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        tags << line.left(3);
    return tags;
}

FieldMarkerTicks only(int index)
{
    FieldMarkerTicks t{};
    t[static_cast<std::size_t>(index)] = true;
    return t;
}

struct Boxes {
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QStringLiteral("3\tQor\n6121\tImpossible d'ouvrir le fichier de repères de champs Qor :\n"
                       "6122\tErreur durant l'écriture du fichier de repères de champs :\n"));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
};

} // namespace

TEST(FieldMarkerFile, RecordsWrittenPerMarker)
{
    FieldMarkerSettings s;
    struct Row {
        const char *name;
        FieldMarkerTicks ticks;
        QStringList tags;
    } rows[] = {
        {"nothing ticked", FieldMarkerTicks{}, {"$"}},
        {"eyepiece circle 1", only(0), {"E01", "E02", "E03", "E04", "E05", "$"}},
        {"finder circle 2B", only(5), {"F07", "F08", "$"}},
        {"CCD rectangle 1",
         only(6),
         {"C01", "C02", "C03", "C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11", "C16", "C17",
          "C18", "C19", "C20", "C21", "C22", "C23", "C24", "C25", "C26", "C27", "C28", "$"}},
        {"CCD rectangles 2A and 2B",
         [] { FieldMarkerTicks t{}; t[7] = t[8] = true; return t; }(),
         {"C12", "C13", "C29", "C14", "C15", "C30", "$"}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(recordTags(FieldMarkerFileText(s, r.ticks)), r.tags) << r.name;
}

TEST(FieldMarkerFile, ValueFormsAsWritten)
{
    FieldMarkerSettings s;
    s.Fm_eyepiece_foc = 2.5f;
    s.Fm_eyepiece_efoc = 0.00001f;
    s.Fm_eyepiece_efield = 82.0f;
    s.Fm_barlow = 1;
    s.Fm_eyepiece_label1 = QStringLiteral(" Ethos 13");
    s.Fm_ccd_g_d_x = -1000.0f;
    s.Fm_ccd_dms = QStringLiteral("0,30,0,0,20,0,-1,-1,-1,-1,-1,-1");
    FieldMarkerTicks t{};
    t[0] = t[6] = t[7] = true;
    const QString text = FieldMarkerFileText(s, t);
    EXPECT_TRUE(text.startsWith(QStringLiteral("E01 2.5\r\nE02 1E-05\r\nE03 82\r\nE04 1\r\nE05  Ethos 13\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nC07 -1000\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nC12 0,30,0,0,20,0,-1,-1,-1,-1,-1,-1\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n$\r\n")));
}

TEST(FieldMarkerFile, ReaderRules)
{
    struct Row {
        const char *name;
        const char *text;
        float foc;
        std::int16_t barlow;
        const char *label1;
    } rows[] = {
        {"decimal point", "E01 2.5\r\n$\r\n", 2.5f, 0, ""},
        {"decimal comma", "E01 2,5\r\n$\r\n", 2.5f, 0, ""},
        {"decimal comma and exponent", "E01 1,5E+1\r\n$\r\n", 15.0f, 0, ""},
        {"number followed by text", "E01 12 mm\r\n$\r\n", 12.0f, 0, ""},
        {"two separators: the leading number", "E01 1,2.5\r\n$\r\n", 1.0f, 0, ""},
        {"empty single stores 0", "E01 \r\n$\r\n", 0.0f, 0, ""},
        {"blanks inside a number are ignored", "E01  1 2\r\n$\r\n", 12.0f, 0, ""},
        {"exponent", "E01 1.5E+1\r\n$\r\n", 15.0f, 0, ""},
        {"lower-case tag is unknown", "e01 2.5\r\n$\r\n", 9.0f, 0, ""},
        {"records after $ are ignored", "E01 3\r\n$\r\nE01 4\r\n", 3.0f, 0, ""},
        {"no $: read to the end", "E01 3\r\nE04 2", 3.0f, 2, ""},
        {"Barlow 3 is skipped", "E04 3\r\n$\r\n", 9.0f, 0, ""},
        {"Barlow with a blank is skipped", "E04 1 \r\n$\r\n", 9.0f, 0, ""},
        {"label keeps its blanks", "E05  Ethos \r\n$\r\n", 9.0f, 0, " Ethos "},
        {"empty label", "E05 \r\n$\r\n", 9.0f, 0, ""},
        {"later record wins", "E01 1\r\nE01 2\r\n$\r\n", 2.0f, 0, ""},
        {"fourth character skipped whatever it is", "E01x7\r\n$\r\n", 7.0f, 0, ""},
        {"short line skipped", "E0\r\nE01 5\r\n$\r\n", 5.0f, 0, ""},
        {"LF line ends", "E01 6\n$\n", 6.0f, 0, ""},
        {"beyond a single's range is no number", "E01 1E39\r\n$\r\n", 0.0f, 0, ""},
        {"beyond, negative", "E01 -3.5E38\r\n$\r\n", 0.0f, 0, ""},
        {"a comma ends the leading number", "E01 -3,5E38\r\n$\r\n", -3.0f, 0, ""},
        {"just beyond the largest single", "E01 3.4028236E38\r\n$\r\n", 0.0f, 0, ""},
        {"the largest single", "E01 3.402823E38\r\n$\r\n", 3.402823e38f, 0, ""},
        {"infinity is no number", "E01 inf\r\n$\r\n", 0.0f, 0, ""},
    };
    for (const Row &r : rows) {
        FieldMarkerSettings s;
        s.Fm_eyepiece_foc = 9.0f;
        ApplyFieldMarkerFileText(QString::fromUtf8(r.text), s);
        EXPECT_FLOAT_EQ(s.Fm_eyepiece_foc, r.foc) << r.name;
        EXPECT_EQ(s.Fm_barlow, r.barlow) << r.name;
        EXPECT_EQ(s.Fm_eyepiece_label1, QString::fromUtf8(r.label1)) << r.name;
    }
}

TEST(FieldMarkerFile, WhatIsReadIsWrittenAndReadBackTheSame)
{
    // What a damaged or hand-edited file gives must survive a save and a load unchanged.
    const char *values[] = {"1E39", "-1E39", "inf", "-inf", "nan", "3.4028236E38", "1E-46", "-0", "1e38 x",
                            "0x10", "1,5E+1", "  -2.5  "};
    FieldMarkerTicks all{};
    all.fill(true);
    for (const char *v : values) {
        for (const char *tag : {"E01", "F02", "C04", "C28", "C30"}) {
            FieldMarkerSettings first;
            ApplyFieldMarkerFileText(QString::fromLatin1(tag) + u' ' + QString::fromLatin1(v) + QStringLiteral("\r\n$\r\n"),
                                     first);
            const QString written = FieldMarkerFileText(first, all);
            EXPECT_FALSE(written.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) << tag << ' ' << v;
            EXPECT_FALSE(written.contains(QStringLiteral("nan"), Qt::CaseInsensitive)) << tag << ' ' << v;
            FieldMarkerSettings second;
            ApplyFieldMarkerFileText(written, second);
            EXPECT_EQ(FieldMarkerFileText(second, all), written) << tag << ' ' << v;
        }
    }
    FieldMarkerSettings overflowed;
    overflowed.Fm_ccd_rot = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(FieldMarkerFileText(overflowed, only(6)).contains(QStringLiteral("C04 0\r\n")));
}

TEST(FieldMarkerFile, IntegerRecordsOutside16BitsAreSkipped)
{
    FieldMarkerSettings s;
    s.Fm_ccd_g_ra_h = 5;
    ApplyFieldMarkerFileText(QStringLiteral("C20 70000\r\nC21 -3\r\nC22 x\r\n$\r\n"), s);
    EXPECT_EQ(s.Fm_ccd_g_ra_h, 5);
    EXPECT_EQ(s.Fm_ccd_g_ra_m, -3);
    EXPECT_EQ(s.Fm_ccd_g_ra_s, 0);
}

TEST(FieldMarkerFile, RoundTripThroughDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Boxes boxes;
    FieldMarkerSettings a;
    a.Fm_eyepiece_foc = 1.2f;
    a.Fm_eyepiece_efoc = 13.0f;
    a.Fm_eyepiece_efield = 100.0f;
    a.Fm_barlow = 2;
    a.Fm_eyepiece_label1 = QStringLiteral(" Éthos 13 mm");
    a.Fm_eyepiece_dms = QStringLiteral("1,30,0,0,20,0");
    a.Fm_eyepiece_label2a = QStringLiteral("Cercle A");
    a.Fm_ccd_foc = 0.53f;
    a.Fm_ccd_x = 23.5f;
    a.Fm_ccd_y = 15.6f;
    a.Fm_ccd_rot = 12.25f;
    a.Fm_ccd_pix_x = 3.76f;
    a.Fm_ccd_pix_y = 3.76f;
    a.Fm_ccd_guide = 1;
    a.Fm_ccd_guide_type = 1;
    a.Fm_ccd_g_ra_sign = 1;
    a.Fm_ccd_g_de_d = -12;
    a.Fm_ccd_dms_rota = 33.5f;
    FieldMarkerTicks ticks{};
    ticks.fill(true);
    const QString path = dir.filePath(QStringLiteral("setup.cfm"));
    ASSERT_TRUE(WriteFieldMarkerFile(path, ticks, a, boxes.messages));

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("E05  \xC9thos 13 mm\r\n")) << "written in Windows-1252";

    FieldMarkerSettings b;
    b.Fm_type = 2;
    b.Fm_ccd_0 = 1;
    QString folder;
    ASSERT_TRUE(LoadFieldMarkerFile(path, b, folder, boxes.messages));
    EXPECT_EQ(folder, QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(b.Fm_eyepiece_label1, a.Fm_eyepiece_label1);
    EXPECT_EQ(b.Fm_eyepiece_dms, a.Fm_eyepiece_dms);
    EXPECT_EQ(b.Fm_barlow, 2);
    EXPECT_FLOAT_EQ(b.Fm_ccd_foc, 0.53f);
    EXPECT_FLOAT_EQ(b.Fm_ccd_rot, 12.25f);
    EXPECT_FLOAT_EQ(b.Fm_ccd_pix_x, 3.76f);
    EXPECT_EQ(b.Fm_ccd_guide_type, 1);
    EXPECT_EQ(b.Fm_ccd_g_de_d, -12);
    EXPECT_FLOAT_EQ(b.Fm_ccd_dms_rota, 33.5f);
    // Switches and the active kind are never carried by a file.
    EXPECT_EQ(b.Fm_type, 2);
    EXPECT_EQ(b.Fm_ccd_0, 1);
    EXPECT_EQ(b.Fm_eyepiece_0, 0);
    EXPECT_TRUE(boxes.sink.boxes().empty());
}

TEST(FieldMarkerFile, LoadingResetsPixelSizesAndGuideType)
{
    QTemporaryDir dir;
    Boxes boxes;
    const QString path = dir.filePath(QStringLiteral("empty.cfm"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("$\r\n");
    }
    FieldMarkerSettings s;
    s.Fm_ccd_pix_x = 5.4f;
    s.Fm_ccd_pix_y = 5.4f;
    s.Fm_ccd_guide_type = 1;
    s.Fm_ccd_foc = 2.0f;
    QString folder;
    ASSERT_TRUE(LoadFieldMarkerFile(path, s, folder, boxes.messages));
    EXPECT_EQ(s.Fm_ccd_pix_x, 0.0f);
    EXPECT_EQ(s.Fm_ccd_pix_y, 0.0f);
    EXPECT_EQ(s.Fm_ccd_guide_type, 0);
    EXPECT_EQ(s.Fm_ccd_foc, 2.0f);
}

TEST(FieldMarkerFile, FailuresAreReportedAndKeepTheOldFile)
{
    QTemporaryDir dir;
    Boxes boxes;
    FieldMarkerSettings s;
    s.Fm_ccd_pix_x = 5.4f;
    s.Fm_ccd_pix_y = 3.8f;
    s.Fm_ccd_guide_type = 1;
    QString folder;
    const QString missing = dir.filePath(QStringLiteral("absent.cfm"));
    EXPECT_FALSE(LoadFieldMarkerFile(missing, s, folder, boxes.messages));
    EXPECT_EQ(s.Fm_ccd_pix_x, 5.4f) << "a file that cannot be opened changes no setting";
    EXPECT_EQ(s.Fm_ccd_pix_y, 3.8f);
    EXPECT_EQ(s.Fm_ccd_guide_type, 1);
    ASSERT_EQ(boxes.sink.boxes().size(), 1u);
    EXPECT_EQ(boxes.sink.boxes()[0].icon, qor::core::MessageIcon::Error);
    EXPECT_TRUE(boxes.sink.boxes()[0].text.contains(missing));
    EXPECT_EQ(folder, QDir::toNativeSeparators(dir.path())) << "the folder is remembered even on failure";

    boxes.sink.clear();
    const QString badPath = dir.filePath(QStringLiteral("no/such/folder/x.cfm"));
    EXPECT_FALSE(WriteFieldMarkerFile(badPath, FieldMarkerTicks{}, s, boxes.messages));
    ASSERT_EQ(boxes.sink.boxes().size(), 1u);
    EXPECT_TRUE(boxes.sink.boxes()[0].text.startsWith(QStringLiteral("Impossible d'ouvrir")));
}

TEST(FieldMarkerFile, ImpossibleValuesReachTheSettingsAsTheirDefaults)
{
    struct Row {
        const char *name;
        const char *record;
        const char *key;
        const char *expected; // value text in the settings store after the load
    };
    const Row rows[] = {
        {"guideHour25", "C20 25", "Fm_ccd_g_ra_h", "0"},
        {"guideMinute61", "C25 61", "Fm_ccd_g_de_m", "0"},
        {"guideDeclination200", "C24 200", "Fm_ccd_g_de_d", "0"},
        {"focalBeyondASingle", "C01 1e39", "Fm_ccd_foc", "0"},
        {"meaningfulHourKept", "C20 23", "Fm_ccd_g_ra_h", "23"},
        {"meaningfulFocalKept", "C01 800", "Fm_ccd_foc", "800"},
    };
    for (const Row &row : rows) {
        qor::core::ParamStore store;
        FieldMarkerSettings s = FieldMarkerSettings::fromStore(store);
        ApplyFieldMarkerFileText(QString::fromLatin1(row.record) + QStringLiteral("\r\n$\r\n"), s);
        s.toStore(store);
        const auto ref = *qor::core::findParamKey(QString::fromLatin1(row.key), Qt::CaseSensitive);
        EXPECT_EQ(store.valueText(ref.table, ref.index, u'.'), QString::fromLatin1(row.expected)) << row.name;
    }
}
