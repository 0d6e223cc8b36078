// The record's life: initial values, and calls on records that are null,
// never initialised or already released.
#include <memory>

#include "tests/ijl/IjlTest.h"

namespace ijltest {
namespace {

using RecordTest = IjlTest;

// Looks at the fields before any caller sets them, so these are the values a caller gets by
// leaving them alone.
TEST_F(RecordTest, InitGivesThreeChannelBgrPixels) {
    Record record;
    ASSERT_EQ(record.initStatus(), kIjlOk);
    EXPECT_EQ(record->DIBColor, kIjlColorBgr);
    EXPECT_EQ(record->DIBChannels, 3);
    EXPECT_EQ(record->JPGColor, kIjlColorYCbCr);
    EXPECT_EQ(record->jquality, kIjlDefaultQuality);
}

TEST_F(RecordTest, NullRecordIsRejectedByEveryCall) {
    EXPECT_EQ(ijl().init(nullptr), kIjlNullRecord);
    EXPECT_EQ(ijl().free(nullptr), kIjlNullRecord);
    EXPECT_EQ(ijl().read(nullptr, kIjlReadMemoryParams), kIjlNullRecord);
    EXPECT_EQ(ijl().write(nullptr, kIjlWriteMemoryImage), kIjlNullRecord);
}

TEST_F(RecordTest, ZeroedRecordIsNotInitialised) {
    // make_unique value-initialises the structure, so the record is all zeros without init ever
    // having run.
    auto record = std::make_unique<JPEG_CORE_PROPERTIES>();
    unsigned char data[16] = {0xFF, 0xD8};
    // Data and size are filled in so that the missing init, not a null pointer or empty input, is
    // what the read has to report.
    record->JPGBytes = data;
    record->JPGSizeBytes = sizeof data;
    EXPECT_EQ(ijl().read(record.get(), kIjlReadMemoryParams), kIjlNotInitialised);
    EXPECT_EQ(ijl().write(record.get(), kIjlWriteMemoryImage), kIjlNotInitialised);
    EXPECT_EQ(ijl().free(record.get()), kIjlNotInitialised);
}

// Calls init and free directly on a bare structure because it needs explicit control over the
// release. Free must leave the record in a state the module recognises, so that a second free is
// refused with a code.
TEST_F(RecordTest, ReleasedRecordIsNotInitialised) {
    auto record = std::make_unique<JPEG_CORE_PROPERTIES>();
    ASSERT_EQ(ijl().init(record.get()), kIjlOk);
    ASSERT_EQ(ijl().free(record.get()), kIjlOk);
    EXPECT_EQ(ijl().free(record.get()), kIjlNotInitialised);
    EXPECT_EQ(ijl().read(record.get(), kIjlReadMemoryParams), kIjlNotInitialised);
    EXPECT_EQ(ijl().write(record.get(), kIjlWriteMemoryImage), kIjlNotInitialised);
}

TEST_F(RecordTest, InitAgainMakesAReleasedRecordUsable) {
    auto record = std::make_unique<JPEG_CORE_PROPERTIES>();
    ASSERT_EQ(ijl().init(record.get()), kIjlOk);
    ASSERT_EQ(ijl().free(record.get()), kIjlOk);
    ASSERT_EQ(ijl().init(record.get()), kIjlOk);
    // Only a live record can be freed with success, so this shows that the second init took
    // effect.
    EXPECT_EQ(ijl().free(record.get()), kIjlOk);
}

struct ModeCase {
    bool write;
    int mode;
};

class InvalidModeTest : public IjlParamTest<ModeCase> {};

// The record is initialised but no pixels or JPEG data are described, so the mode has to be judged
// ahead of those fields.
TEST_P(InvalidModeTest, IsRejected) {
    Record record;
    ASSERT_EQ(record.initStatus(), kIjlOk);
    const ModeCase& c = GetParam();
    const int status = c.write ? ijl().write(record.get(), c.mode) : ijl().read(record.get(), c.mode);
    EXPECT_EQ(status, kIjlInvalidMode);
}

// Two of the modes are real ones passed to the wrong function: a write mode to read and a read
// mode to write. ModeCase has no name field, so the cases keep GoogleTest's numbered names.
INSTANTIATE_TEST_SUITE_P(Modes, InvalidModeTest,
                         testing::Values(ModeCase{false, -1}, ModeCase{false, 4}, ModeCase{false, kIjlWriteMemoryImage},
                                         ModeCase{true, kIjlReadMemoryImage}, ModeCase{true, 7}, ModeCase{true, 10}));

}  // namespace
}  // namespace ijltest
