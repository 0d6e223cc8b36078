// A Result holds its value or the reason it has none, and reading the one it
// does not hold is refused with std::logic_error rather than read as garbage.
#include "platform/win32/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using win32::Failure;
using win32::Result;

Result<int> half(int n) {
    if (n % 2 != 0) return Failure{std::to_string(n) + " is odd"};
    return n / 2;
}

// The message of the std::logic_error `read` throws, or empty when it throws none.
template <typename Read>
std::string logicErrorOf(Read read) {
    try {
        read();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return {};
}

TEST(Result, HoldsTheValueOrTheReason) {
    const Result<int> even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_EQ(*even, 4);
    const Result<int> odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), "7 is odd");

    // A string value is a value: only a Failure makes a failure.
    const Result<std::string> text = std::string("no such file");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 12u);

    // A value that can only be moved moves out.
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    const std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);
}

TEST(Result, ReadingWhatIsNotThereThrowsLogicError) {
    const Result<int> odd = half(3);
    const Result<int> even = half(2);
    const Result<void> failed = Failure{"the disk is full"};
    const Result<void> done;
    EXPECT_EQ(logicErrorOf([&] { (void)odd.value(); }), "the value of a call that failed was asked for: 3 is odd");
    EXPECT_EQ(logicErrorOf([&] { (void)*odd; }), "the value of a call that failed was asked for: 3 is odd");
    const std::string noReason = "the reason of a call that did not fail was asked for";
    EXPECT_EQ(logicErrorOf([&] { (void)even.error(); }), noReason);
    EXPECT_EQ(logicErrorOf([&] { (void)done.error(); }), noReason);
    EXPECT_EQ(failed.error(), "the disk is full");
    EXPECT_TRUE(done);
    EXPECT_FALSE(failed);
}

}  // namespace
