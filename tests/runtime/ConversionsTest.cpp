// Numeric conversions: ties round to the even neighbour, and a value that
// does not fit raises error 6 instead of wrapping.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/runtime/Conversions.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::CInt;
using runtime::CLng;

// Checks the numeric conversions where rounding meets the limits of the target type. Tables pair
// an input with the expected integer, and errorOf gives the number of the error a call raises. The
// range applies to the rounded result, so a value slightly outside the limits can still convert.
// NaN and the infinities have no integer to round to and count as overflow.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Conversions, CIntRoundsHalfToEven) {
    struct Case {
        double in;
        std::int16_t want;
    };
    // 2.5 lies between 2 and 3 and goes to the even 2, while 3.5 goes to 4. At the lower limit
    // -32768.5 is still accepted, because the tie goes to -32768.
    const Case cases[] = {
        {2.5, 2},           {3.5, 4},         {-2.5, -2},       {-3.5, -4},         {0.5, 0},
        {1.5, 2},           {-0.5, 0},        {2.4999, 2},      {2.5001, 3},        {-2.5001, -3},
        {7.0, 7},           {32767.4, 32767}, {32766.5, 32766}, {-32768.5, -32768}, {-32767.5, -32768},
        {-32768.0, -32768}, {32767.0, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CInt(c.in), c.want);
    }
}

TEST(Conversions, CIntOverflowRaisesError6) {
    // The tie at 32767.5 goes to the even 32768, one above the largest value, and -32768.6 rounds
    // to -32769, one below the smallest.
    for (double in : {32767.5, 32768.0, -32768.6, -32769.0, 1e10, -1e300, kNaN, kInf, -kInf}) {
        SCOPED_TRACE(in);
        EXPECT_EQ(errorOf([&] { CInt(in); }), 6);
    }
}

TEST(Conversions, CLngRoundsHalfToEven) {
    struct Case {
        double in;
        std::int32_t want;
    };
    // 1234567.5 and 1234568.5 both give 1234568, the even neighbour of each.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {1234567.5, 1234568},
        {1234568.5, 1234568},
        {2147483646.5, 2147483646},
        {2147483647.4, 2147483647},
        {-2147483648.5, std::numeric_limits<std::int32_t>::min()},
        {-2147483647.5, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(CLng(c.in), c.want);
    }
}

TEST(Conversions, CLngOverflowRaisesError6) {
    for (double in : {2147483647.5, 2147483648.0, -2147483649.0, -2147483648.6, 1e300, kNaN, kInf}) {
        SCOPED_TRACE(in);
        EXPECT_EQ(errorOf([&] { CLng(in); }), 6);
    }
}

TEST(Conversions, CheckedNarrowing) {
    EXPECT_EQ(runtime::checkedInt16(32767), 32767);
    EXPECT_EQ(runtime::checkedInt16(-32768), -32768);
    EXPECT_EQ(runtime::checkedInt16(0), 0);
    for (std::int64_t v : {std::int64_t{32768}, std::int64_t{-32769}, std::int64_t{65535},
                           std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        // Cut to 16 bits, 65535 would turn into -1 and 32768 into -32768, plausible numbers that
        // would hide the overflow.
        SCOPED_TRACE(v);
        EXPECT_EQ(errorOf([&] { runtime::checkedInt16(v); }), 6);
    }
    EXPECT_EQ(runtime::checkedInt32(2147483647), 2147483647);
    EXPECT_EQ(runtime::checkedInt32(-2147483648LL), std::numeric_limits<std::int32_t>::min());
    for (std::int64_t v : {std::int64_t{2147483648LL}, std::int64_t{-2147483649LL}, std::int64_t{4294967296LL}}) {
        // 4294967296 has 32 zero low bits, so plain truncation would return 0.
        SCOPED_TRACE(v);
        EXPECT_EQ(errorOf([&] { runtime::checkedInt32(v); }), 6);
    }
}

TEST(Conversions, TheOverflowErrorCarriesItsDescription) {
    try {
        CInt(40000.0);
        // Reached only if CInt returns, so a missing error fails the test instead of passing
        // without a check.
        FAIL() << "no error raised";
    } catch (const runtime::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.description(), u"Overflow");
    }
}

}  // namespace
}  // namespace runtimetest
