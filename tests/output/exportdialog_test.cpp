// fmExport and fmOptionsExportImages offscreen, driven by real mouse and key events: the
// options stored at Export (also when the save box is cancelled), the replace question,
// a failed export that keeps the old file and opens nothing, Escape.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/export/objectexport.h"
#include "output/windows/exportdialog.h"
#include "output/windows/exportimagesdialog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace qor;
using core::IntKey;
using core::StrKey;

// Finds a child by its Qt object name, such as "optSeparator(2)". A wrong name records a failure
// and yields null instead of stopping, because the fatal assertions need a void function; a caller
// that dereferences the result directly would then crash.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The window as the user sees it, into QOR_TEST_SCREENSHOTS when it is set.
void shot(QWidget &w, const char *name)
{
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QString::fromLatin1(name)));
}

// ASSERT_NE leaves this helper, not the calling test, so after a missing button the test runs on.
// mouseClick sends real press and release events, so check boxes toggle and radio buttons switch
// as they do for a user.
void click(QWidget &w, const char *name)
{
    QAbstractButton *b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_params.set(StrKey::Export_path, m_dir.path());
        // Stands in for the save box: it keeps the filter and folder it was offered, counts the
        // call and returns m_answer, where an empty string means that the user cancelled.
        m_hooks.saveFileName = [this](const QString &filter, const QString &folder) {
            m_filter = filter;
            m_folder = folder;
            ++m_asked;
            return m_answer;
        };
        m_hooks.repaintMainWindow = [this] { ++m_repaints; };
        m_hooks.exportObjects = [this](const QString &path) {
            m_exported << path;
            // Empty inputs with the solar system off give the header line alone, so a successful
            // export has a known content of 20 bytes.
            output::ExportInputs in;
            in.settings.solsysDisplay = 0;
            // The real export runs here and reports through m_messages, so a failed write shows up
            // in m_sink after the dialog's own question.
            return output::ExportFieldObjects(path, in, m_messages);
        };
        m_hooks.shellOpen = [this](const QString &path) { m_opened << path; };
    }

    core::ParamStore m_params;
    core::UiTexts m_texts;
    core::RecordingMessageSink m_sink;
    // Built from m_texts and m_sink, which must stay declared above it because members are
    // initialised in declaration order.
    core::Messages m_messages{m_texts, m_sink};
    output::ExportDialogHooks m_hooks;
    QTemporaryDir m_dir;
    QString m_answer, m_filter, m_folder;
    int m_asked = 0, m_repaints = 0;
    QStringList m_exported, m_opened;
};

TEST_F(ExportDialogTest, CancelledSaveBoxKeepsTheOptionsPressedWithExport)
{
    m_params.set(IntKey::Export_separator, 7);
    m_params.set(IntKey::Export_header, 1);
    m_params.set(IntKey::Export_mag_bands, 1);
    output::ExportDialog d(m_params, m_messages, m_hooks);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // A stored 7 shows the blank option.
    EXPECT_TRUE(child<QRadioButton>(d, "optSeparator(0)")->isChecked());
    click(d, "optSeparator(2)");
    // Header and bands were stored as 1, so these clicks clear them, while chkOpen goes from clear
    // to ticked. An option left unchanged would not prove that Export wrote it.
    click(d, "chkHeader");
    click(d, "chkMagnitudeBands");
    click(d, "chkOpen");
    shot(d, "fmExport.png");
    click(d, "cmdExport");
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_filter, QStringLiteral("Fichiers texte (*.txt);;Tous les fichiers (*)"));
    EXPECT_EQ(m_folder, m_dir.path());
    EXPECT_FALSE(d.isVisible());
    // m_answer is still empty, so the save box was cancelled, yet the options are stored: the
    // dialog does not wait for a file name before writing them.
    EXPECT_EQ(m_params.get(IntKey::Export_separator), 2);
    EXPECT_EQ(m_params.get(IntKey::Export_header), 0);
    EXPECT_EQ(m_params.get(IntKey::Export_mag_bands), 0);
    EXPECT_EQ(m_params.get(IntKey::Export_open), 1);
    EXPECT_TRUE(m_exported.isEmpty());

    // Shown again: the stored options; Escape and Cancel change nothing.
    d.show();
    EXPECT_TRUE(child<QRadioButton>(d, "optSeparator(2)")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(d, "chkHeader")->isChecked());
    // These two clicks would store 3 and 1; the 2 and 0 checked at the end show that Escape drops
    // them.
    click(d, "optSeparator(3)");
    click(d, "chkHeader");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    d.show();
    // The stored 1 shows as a ticked box, so this click would leave 0 behind if Cancel stored
    // anything.
    click(d, "chkOverwrite");
    click(d, "cmdCancel");
    EXPECT_EQ(m_params.get(IntKey::Export_separator), 2);
    EXPECT_EQ(m_params.get(IntKey::Export_header), 0);
    EXPECT_EQ(m_params.get(IntKey::Export_overwrite), 1);
    EXPECT_EQ(m_asked, 1);
}

TEST_F(ExportDialogTest, NoToTheQuestionLeavesTheOldFileAndAMissingFolderIsNotOffered)
{
    const QString path = m_dir.filePath(QStringLiteral("objets.txt"));
    test::writeFile(path, "ancien\r\n");
    m_answer = path;
    m_sink.presetAnswer(core::No);
    output::ExportDialog d(m_params, m_messages, m_hooks);
    d.show();
    click(d, "cmdExport");
    ASSERT_EQ(m_sink.boxes().size(), 1u);
    EXPECT_EQ(m_sink.boxes()[0].title, QStringLiteral("Exportation vers un fichier"));
    EXPECT_EQ(m_sink.boxes()[0].text, path + QStringLiteral("\nCe fichier existe déjà.\n\nVoulez vous le remplacer ?"));
    EXPECT_EQ(m_sink.boxes()[0].buttons, core::Yes | core::No);
    EXPECT_EQ(test::readFile(path), QByteArray("ancien\r\n"));
    EXPECT_TRUE(m_exported.isEmpty());

    // The folder changes after the dialog was built, so it has to be read at Export time. As
    // "gone" does not exist, the save box gets an empty folder; m_folder still held the first
    // click's folder, so the empty value cannot be a leftover.
    m_params.set(StrKey::Export_path, m_dir.filePath(QStringLiteral("gone")));
    m_answer.clear();
    d.show();
    click(d, "cmdExport");
    EXPECT_EQ(m_folder, QString());
}

TEST_F(ExportDialogTest, WithoutConfirmationTheFileIsReplacedAndOpened)
{
    // The chosen name is used as it stands: no ".txt" is appended before the export or the
    // opening.
    const QString path = m_dir.filePath(QStringLiteral("sans_extension"));
    test::writeFile(path, "ancien\r\n");
    m_params.set(IntKey::Export_overwrite, 0);
    m_params.set(IntKey::Export_open, 1);
    // This folder exists but is not m_dir, so finding m_dir in the store at the end proves that
    // the folder of the chosen file was remembered.
    m_params.set(StrKey::Export_path, QStringLiteral("/"));
    m_answer = path;
    output::ExportDialog d(m_params, m_messages, m_hooks);
    d.show();
    click(d, "cmdExport");
    EXPECT_TRUE(m_sink.boxes().empty());
    EXPECT_EQ(m_exported, QStringList{path});
    EXPECT_EQ(m_repaints, 1);
    EXPECT_EQ(test::readFile(path), QByteArray("AD DE Type Mag Nom\r\n"));
    EXPECT_EQ(m_opened, QStringList{path});
    EXPECT_EQ(m_params.get(StrKey::Export_path), m_dir.path());
}

TEST_F(ExportDialogTest, AFailedWriteKeepsTheOldFileAndOpensNothing)
{
    const QString path = m_dir.filePath(QStringLiteral("objets.txt"));
    test::writeFile(path, "ancien\r\n");
    m_params.set(IntKey::Export_open, 1);
    m_answer = path;
    // The Yes answers the question about replacing, which is box 0; the failure report is then box
    // 1.
    m_sink.presetAnswer(core::Yes);
    output::ExportDialog d(m_params, m_messages, m_hooks);
    d.show();
    {
        // The limit of 4 is below the 20 bytes of the header line, so the write must fail. The
        // block lifts the limit again before the checks.
        test::ScopedFileSizeLimit full(4);
        click(d, "cmdExport");
    }
    ASSERT_EQ(m_sink.boxes().size(), 2u);
    // The box names the file and says the disk is full.
    const QString box = m_sink.boxes()[1].text;
    EXPECT_TRUE(box.startsWith(QStringLiteral("Ouverture du fichier d'exportation impossible"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
    EXPECT_TRUE(box.contains(m_texts.text(9307))) << box.toStdString();
    EXPECT_EQ(test::readFile(path), QByteArray("ancien\r\n"));
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("objets.txt")});
}

TEST(ExportImagesDialogTest, ShowsStoresAndEscapeKeeps)
{
    core::ParamStore p;
    core::UiTexts texts;
    // Formats have options 0 to 3 and qualities 0 to 2 here, so both stored values fall outside.
    // Closing writes back what is shown, which turns 5 and 3 into 0 and 0.
    p.set(IntKey::Exportimages_format, 5);
    p.set(IntKey::Exportimages_jpeg_quality, 3);
    output::ExportImagesDialog d(p, texts);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Options sur l'exportation des images"));
    // Values outside the options show the first one.
    EXPECT_TRUE(child<QRadioButton>(d, "optExportImagesFormat(0)")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "optExportImagesJpegQuality(0)")->isChecked());
    shot(d, "fmOptionsExportImages.png");
    click(d, "cmdClose");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(p.get(IntKey::Exportimages_format), 0);
    EXPECT_EQ(p.get(IntKey::Exportimages_jpeg_quality), 0);

    d.show();
    // Unlike in the export dialog, Escape here stores the clicked options: 3 and 2 are expected
    // although cmdClose was not pressed.
    click(d, "optExportImagesFormat(3)");
    click(d, "optExportImagesJpegQuality(2)");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(p.get(IntKey::Exportimages_format), 3);
    EXPECT_EQ(p.get(IntKey::Exportimages_jpeg_quality), 2);

    d.show();
    EXPECT_TRUE(child<QRadioButton>(d, "optExportImagesFormat(3)")->isChecked());
    click(d, "optExportImagesFormat(1)");
    click(d, "optExportImagesJpegQuality(1)");
    click(d, "cmdClose");
    EXPECT_EQ(p.get(IntKey::Exportimages_format), 1);
    EXPECT_EQ(p.get(IntKey::Exportimages_jpeg_quality), 1);
}

} // namespace
