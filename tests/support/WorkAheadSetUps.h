// The thread set-ups of the work ahead, for tests that run in each of them
// whatever cores the machine running the tests has: none, one worker, two.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/kernel/WorkAhead.h"

namespace testing_support {

using WorkAheadThreads = win32::WorkAhead::Threads;

inline auto workAheadSetUps() {
    return testing::Values(WorkAheadThreads::Off, WorkAheadThreads::OneWorker, WorkAheadThreads::TwoWorkers);
}

inline std::string setUpName(WorkAheadThreads threads) {
    switch (threads) {
    case WorkAheadThreads::Off:
        return "AheadOff";
    case WorkAheadThreads::OneWorker:
        return "OneWorker";
    case WorkAheadThreads::TwoWorkers:
        return "TwoWorkers";
    case WorkAheadThreads::ByCores:
        break;
    }
    return "ByCores";
}

// The name of a test's set-up, for INSTANTIATE_TEST_SUITE_P.
inline std::string setUpParamName(const testing::TestParamInfo<WorkAheadThreads>& info) {
    return setUpName(info.param);
}

}  // namespace testing_support
