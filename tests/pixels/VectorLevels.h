// Runs a check once at every vector level this processor has, so that each
// way through the pixel loops is held to the same rules.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/pixels/VectorLevel.h"

namespace pixelstest {

inline const char* nameOf(win32::pixels::VectorLevel level) {
    switch (level) {
    case win32::pixels::VectorLevel::Baseline:
        return "baseline";
    case win32::pixels::VectorLevel::Ssse3:
        return "SSSE3";
    case win32::pixels::VectorLevel::Avx512:
        return "AVX-512";
    }
    return "?";
}

template <class Check>
void atEveryVectorLevel(Check check) {
    using win32::pixels::VectorLevel;
    struct Restore {
        ~Restore() { win32::pixels::capVectorLevel(win32::pixels::processorVectorLevel()); }
    } restore;
    for (const VectorLevel level : {VectorLevel::Baseline, VectorLevel::Ssse3, VectorLevel::Avx512}) {
        if (level > win32::pixels::processorVectorLevel()) break;
        win32::pixels::capVectorLevel(level);
        SCOPED_TRACE(std::string("vector level ") + nameOf(level));
        check();
    }
}

}  // namespace pixelstest
