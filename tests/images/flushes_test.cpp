// The picture window's files by their class: a FITS opened and its thresholds changed write
// the work files (the converted picture, its rendering, the header text) whole, and never
// flush them to the disk, a flush costing milliseconds of the window thread each; a picture
// the user saves is flushed with its folder.
#include "images/picturemodel.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "imagefixtures.h"
#include "support/synccounter.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace qor;
using namespace qor::images;

TEST(PictureFlushes, AFitsOpenedAndRenderedFlushesNothingAPictureSavedIsFlushed)
{
    QTemporaryDir work, program, user;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    PictureModel model(messages, params, PictureEnvironment{work.path(), program.path(), 0, 20000});
    const QString fits = user.filePath(QStringLiteral("m51.fits"));
    ASSERT_TRUE(test::images::writeFits16(fits, 200, 150, test::images::skyImage(200, 150, 1000, {{60, 70, 2.0, 20000}})));

    const long before = test::SyncCalls();
    ASSERT_TRUE(model.OpenFile(fits)) << (sink.boxes().empty() ? std::string() : sink.boxes().front().text.toStdString());
    ASSERT_TRUE(model.Render(900, 3000));
    ASSERT_TRUE(model.Render(950, 2500));
    model.renderer().flush();
    EXPECT_EQ(test::SyncCalls() - before, 0);
    for (const char *name : {kRenderedBmp, kFitsHeaderText})
        EXPECT_TRUE(QFileInfo(QDir(work.path()).filePath(QString::fromLatin1(name))).size() > 0) << name;

    const long saving = test::SyncCalls();
    ASSERT_TRUE(model.SaveAs(user.filePath(QStringLiteral("m51.pic")), 2));
    EXPECT_GE(test::SyncCalls() - saving, 2) << "the saved picture and its folder";
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace
