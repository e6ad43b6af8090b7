#pragma once
// A test suite whose tests share one theory file, written once into a temporary
// folder: Range gives the first and last Julian days (static constexpr First, Last).
#include "vur/theoryfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace qor::test {

template <typename Range> class TheoryFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder() = std::make_unique<QTemporaryDir>();
        file() = folder()->filePath("vur.b98").toStdString();
        std::string error;
        ASSERT_TRUE(vur::theory::writeTheoryFile(file(), Range::First, Range::Last, 0, &error)) << error;
    }
    static void TearDownTestSuite() { folder().reset(); }
    static std::unique_ptr<QTemporaryDir> &folder()
    {
        static std::unique_ptr<QTemporaryDir> f;
        return f;
    }
    static std::string &file()
    {
        static std::string path;
        return path;
    }
};

} // namespace qor::test
