// Shared fixture: every test needs the module loaded.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/ijl/IjlModule.h"

namespace ijltest {

class IjlTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ijl().loaded()) << ijl().loadError; }
};

template <typename Param>
class IjlParamTest : public testing::TestWithParam<Param> {
protected:
    void SetUp() override { ASSERT_TRUE(ijl().loaded()) << ijl().loadError; }
};

// Names table cases after their `name` member.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& parameter) {
    return parameter.param.name;
}

}  // namespace ijltest
