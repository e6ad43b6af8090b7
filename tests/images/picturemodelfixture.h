#pragma once
// The picture window's one loader over temporary work and program folders, its boxes recorded:
// the fixture of the tests that open pictures through it.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/picturemodel.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qor::test::images {

struct PictureModelFixture : ::testing::Test {
    QTemporaryDir work;
    QTemporaryDir program;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    std::unique_ptr<qor::images::PictureModel> model;

    void SetUp() override
    {
        model = std::make_unique<qor::images::PictureModel>(
            messages, params, qor::images::PictureEnvironment{work.path(), program.path(), 0, 20000});
    }
    QString file(const QString &name) const { return work.filePath(name); }
    // Every box shown, one after the other.
    QString boxes() const
    {
        QStringList all;
        for (const auto &b : sink.boxes())
            all << b.text;
        return all.join(QStringLiteral(" | "));
    }
};

} // namespace qor::test::images
