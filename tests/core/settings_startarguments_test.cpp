/*
 * Checks how the words of the command line are sorted into one kind of start and passed to the
 * matching handler. A table of argument lists covers the classification and the two early
 * questions, whether this is an image or a console start. The later tests run
 * ProcessStartArguments with handlers that note their calls in a list, and with a message sink
 * that records boxes instead of showing them. They cover the dispatch itself, relative file names,
 * unset handlers and the stand-alone modes.
 */
#include "core/settings/startarguments.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace qor::core;
using K = StartArgumentKind;

namespace {

// One argument list with all that is expected of it. An empty path means that no file is reported,
// which also holds for switches and ignored words.
struct Row {
    const char *name;
    QStringList args;
    K kind;
    QString path;
    bool imageStart;
    bool tarvStart;
};

// Rows with several words fix the precedence: the update wins over "/tarv", image processing over
// "/ow", "/ow" over "/tarv", and an image over a configuration even when it is named second.
// Switches are case-sensitive, file extensions are not.
const Row kRows[] = {
    {"empty", {}, K::None, {}, false, false},
    {"updateElements", {"/update_orbel"}, K::UpdateElements, {}, false, false},
    {"imageProcessing", {"/image_processing"}, K::ImageProcessing, {}, true, false},
    {"imageProcessingBeforeOw", {"/ow", "ra=1;", "/image_processing"}, K::ImageProcessing, {}, true, false},
    {"updateBeforeEverything", {"/tarv", "/update_orbel"}, K::UpdateElements, {}, false, true},
    {"owWithPairs", {"/ow", "ra=9,3;de=3,1;"}, K::OwCommand, {}, false, false},
    {"owInOneToken", {"/ow ra=9,3;eventTime=02/11/2020 00:54:18;"}, K::OwCommand, {}, false, false},
    {"owBeforeTarv", {"/tarv", "/ow", "x=1;"}, K::OwCommand, {}, false, true},
    {"tarv", {"/tarv"}, K::Console, {}, false, true},
    {"tarvUpperCaseIgnored", {"/TARV"}, K::None, {}, false, false},
    {"owUpperCaseIgnored", {"/OW"}, K::None, {}, false, false},
    // Paths that hold the switch texts are paths, not switches.
    {"pathWithOw", {"/home/owen/cartes/nuit.ccf"}, K::ConfigurationFile, "/home/owen/cartes/nuit.ccf", false, false},
    {"pathWithTarv", {"/data/tarv2/m31.fits"}, K::ImageFile, "/data/tarv2/m31.fits", true, false},
    {"pathWithImageProcessing", {"/srv/image_processing/notes.txt"}, K::None, {}, false, false},
    {"pathWithUpdate", {"/update_orbel/x"}, K::None, {}, false, false},
    {"owPathNoExtension", {"/owncloud/carte"}, K::None, {}, false, false},
    {"imageUpperCase", {"/img/M42.FITS"}, K::ImageFile, "/img/M42.FITS", true, false},
    {"quotedImage", {"\"/img/ngc 7000.jpg\""}, K::ImageFile, "/img/ngc 7000.jpg", true, false},
    {"picAloneIsNotAnImage", {".pic"}, K::None, {}, false, false},
    {"ccfAloneIsAConfiguration", {".ccf"}, K::ConfigurationFile, ".ccf", false, false},
    {"ccfUpperCase", {"/cfg/SOIR.CCF"}, K::ConfigurationFile, "/cfg/SOIR.CCF", false, false},
    {"otherExtensionIgnored", {"/img/m31.png"}, K::None, {}, false, false},
    {"imageBeforeConfiguration", {"a.ccf", "b.gif"}, K::ImageFile, "b.gif", true, false},
    // Every kind the picture window opens, by its whole extension.
    {"jpegImage", {"/img/m31.jpeg"}, K::ImageFile, "/img/m31.jpeg", true, false},
    {"pgmImage", {"/img/dark.PGM"}, K::ImageFile, "/img/dark.PGM", true, false},
    {"compressedPic", {"/img/m31.cps"}, K::ImageFile, "/img/m31.cps", true, false},
    {"cameraRaw", {"/img/IMG_0042.CR2"}, K::ImageFile, "/img/IMG_0042.CR2", true, false},
    {"fts2IsNoImage", {"/img/m31.fts2"}, K::None, {}, false, false},
    {"itsIsNoImage", {"/img/m31.its"}, K::None, {}, false, false},
    {"dotInTheFolderOnly", {"/img.fits/notes"}, K::None, {}, false, false},
};

} // namespace

TEST(StartArguments, ClassifiesTokens)
{
    for (const Row &row : kRows) {
        // An empty expected path is compared as it is, since resolving it against the current
        // folder would give that folder instead of an empty text.
        const StartArgument a = classifyStartArguments(row.args);
        EXPECT_EQ(a.kind, row.kind) << row.name;
        // A file named relative to the starting folder is kept by its whole path.
        EXPECT_EQ(a.path, row.path.isEmpty() ? QString() : QDir::current().absoluteFilePath(row.path)) << row.name;
        EXPECT_EQ(IsImageProcessingStart(row.args), row.imageStart) << row.name;
        // This answer does not follow from the kind: for "/tarv" with "/update_orbel" the kind is
        // UpdateElements, yet the start still counts as a console start.
        EXPECT_EQ(IsTarvStart(row.args), row.tarvStart) << row.name;
    }
}

TEST(StartArguments, DispatchCallsTheMatchingTarget)
{
    // All handlers below append to this list by reference, so it has to outlive them. Its order is
    // the order of the calls.
    QStringList calls;
    StartArgumentHandlers h;
    h.updateElements = [&] { calls << "update"; };
    h.imageProcessing = [&] { calls << "imageProcessing"; };
    h.owCommand = [&](const QString &t) { calls << "ow:" + t; };
    h.console = [&] { calls << "console"; };
    h.openImage = [&](const QString &p, const QString &ext) { calls << "image:" + p + ":" + ext; };
    h.loadConfiguration = [&](const QString &p) { calls << "ccf:" + p; };
    UiTexts texts;
    RecordingMessageSink sink;
    Messages messages(texts, sink);

    // The shell has split the command at its blank. The handler gets the words joined again with
    // single blanks, "/ow" included, so the time is back behind its date.
    ProcessStartArguments({"/ow", "ra=9,3;eventTime=02/11/2020", "00:54:18;"}, h, messages);
    // The quotes are removed and the path keeps its case, while the extension is handed over in
    // lower case without its dot: "fits".
    ProcessStartArguments({"\"/img/M42.FITS\""}, h, messages);
    ProcessStartArguments({"/data/tarv2/soir.ccf"}, h, messages);
    ProcessStartArguments({"/tarv"}, h, messages);
    // Neither a switch nor a known extension: nothing is called, so five starts leave four
    // entries, and no message appears either.
    ProcessStartArguments({"/home/owen/notes.txt"}, h, messages);
    EXPECT_EQ(calls, (QStringList{"ow:/ow ra=9,3;eventTime=02/11/2020 00:54:18;", "image:/img/M42.FITS:fits",
                                  "ccf:/data/tarv2/soir.ccf", "console"}));
    EXPECT_TRUE(sink.boxes().empty());
}

// "cd W; qor data/field.fits": every file named on the command line relative to the folder the
// program was started in reaches its handler as the whole path from that folder, so that an
// outside program started elsewhere (the plate solver in its own folder) and a setting read in
// a later session find the same file.
TEST(StartArguments, FilesNamedRelativeToTheStartingFolderReachTheirHandlersWhole)
{
    QTemporaryDir w;
    ASSERT_TRUE(w.isValid());
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that run afterwards.
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(w.path()));
    const QString here = QDir::currentPath(); // the folder as the system names it
    // The expected call is built from the folder read above, so this table has to come after the
    // change of folder. The "../up.pgm" case expects a cleaned path, with the ".." resolved and
    // not left inside it.
    struct Case {
        const char *name;
        QStringList args;
        QString call;
    } cases[] = {
        {"image in a sub-folder", {"data/field.fits"}, "image:" + here + "/data/field.fits"},
        {"image beside", {"m42.fit"}, "image:" + here + "/m42.fit"},
        {"quoted image with a blank", {"\"data/ngc 7000.jpg\""}, "image:" + here + "/data/ngc 7000.jpg"},
        {"image from the folder above", {"../up.pgm"}, "image:" + QDir::cleanPath(here + "/../up.pgm")},
        {"camera raw by ./", {"./IMG_1.CR2"}, "image:" + here + "/IMG_1.CR2"},
        {"configuration", {"cartes/soir.ccf"}, "ccf:" + here + "/cartes/soir.ccf"},
        {"absolute image stays", {"/img/M42.FITS"}, "image:/img/M42.FITS"},
    };
    for (const Case &c : cases) {
        // Fresh list and handlers for each case. Only the two file handlers are set, as no case
        // holds a switch.
        QStringList calls;
        StartArgumentHandlers h;
        h.openImage = [&](const QString &p, const QString &) { calls << "image:" + p; };
        h.loadConfiguration = [&](const QString &p) { calls << "ccf:" + p; };
        UiTexts texts;
        RecordingMessageSink sink;
        Messages messages(texts, sink);
        ProcessStartArguments(c.args, h, messages);
        // Comparing with a list of one entry also demands that the handler ran exactly once.
        EXPECT_EQ(calls, QStringList{c.call}) << c.name;
    }
    // Done before the temporary folder is removed at the end of the scope. The loop uses only
    // EXPECT checks, which do not leave the test early, so a failed case still gets here.
    QDir::setCurrent(started);
}

// The program sets every target; one found unset is a fault of the program, said as one (error
// icon, "Erreur interne" naming the argument), never as a feature that is not there.
TEST(StartArguments, MissingTargetIsAFaultOfTheProgram)
{
    // The last field is the text the message must name: the switch itself, or the path for a file.
    // The paths are absolute, so they appear just as they were given.
    struct Row {
        const char *name;
        QStringList args;
        K kind;
        const char *named;
    } rows[] = {
        {"element update", {"/update_orbel"}, K::UpdateElements, "/update_orbel"},
        {"image processing", {"/image_processing"}, K::ImageProcessing, "/image_processing"},
        {"command", {"/ow", "ra=9,3;"}, K::OwCommand, "/ow"},
        {"console", {"/tarv"}, K::Console, "/tarv"},
        {"image", {"/img/M42.FITS"}, K::ImageFile, "/img/M42.FITS"},
        {"configuration", {"/data/soir.ccf"}, K::ConfigurationFile, "/data/soir.ccf"},
    };
    for (const Row &r : rows) {
        UiTexts texts;
        RecordingMessageSink sink;
        Messages messages(texts, sink);
        // The handlers are all unset here. The kind is still returned, so the caller learns what
        // was asked for although nothing was run.
        EXPECT_EQ(ProcessStartArguments(r.args, StartArgumentHandlers{}, messages), r.kind) << r.name;
        // An ASSERT, because the checks below read the first box and must not run on an empty
        // list.
        ASSERT_EQ(sink.boxes().size(), 1u) << r.name;
        EXPECT_EQ(sink.boxes()[0].icon, MessageIcon::Error) << r.name;
        EXPECT_EQ(sink.boxes()[0].text,
                  QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.")
                      .arg(QString::fromUtf8(r.named)))
            << r.name;
    }
}

// The stand-alone modes hide the main window and hand the run to their window; without that
// window the run would have no window at all and never end.
TEST(StartArguments, StandAloneModesNeedTheirWindow)
{
    // Three sets of handlers: nothing set, only the picture window's targets, only the console.
    // The empty lambdas do nothing; what counts is that the target is set.
    StartArgumentHandlers none;
    StartArgumentHandlers picture;
    picture.imageProcessing = [] {};
    picture.openImage = [](const QString &, const QString &) {};
    StartArgumentHandlers console;
    console.console = [] {};
    struct Case {
        const char *name;
        QStringList args;
        // Points to one of the sets above, which therefore have to be declared before the table
        // and live as long as it.
        const StartArgumentHandlers *handlers;
        bool imageStart;
        bool tarvStart;
    };
    const Case cases[] = {
        {"image_without_picture_window", {"m42.jpg"}, &none, false, false},
        {"switch_without_picture_window", {"/image_processing"}, &none, false, false},
        {"tarv_without_console", {"/tarv"}, &none, false, false},
        {"image_with_picture_window", {"m42.jpg"}, &picture, true, false},
        {"switch_with_picture_window", {"/image_processing"}, &picture, true, false},
        {"tarv_with_console", {"/tarv"}, &console, false, true},
        {"tarv_with_picture_window_only", {"/tarv"}, &picture, false, false},
        {"configuration_is_no_stand_alone_mode", {"nuit.ccf"}, &picture, false, false},
    };
    // With handlers passed in, a start counts as stand-alone only if its own target is set:
    // "m42.jpg" gives false with none and true with picture, and "/tarv" stays false when only the
    // picture targets are there.
    for (const Case &c : cases) {
        EXPECT_EQ(IsImageProcessingStart(c.args, *c.handlers), c.imageStart) << c.name;
        EXPECT_EQ(IsTarvStart(c.args, *c.handlers), c.tarvStart) << c.name;
    }
}
