// A machine whose C:\Work is a fresh host folder, and the codec's file
// write as the system makes it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "tests/ijl/IjlTest.h"
#include "tests/ijl/TestPictures.h"

namespace ijltest {

// Google Test builds a new fixture object for each test, so no test sees files left by another.
class FileFixture : public IjlTest {
protected:
    void SetUp() override {
        IjlTest::SetUp();
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/ijl-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        scope_.machine().drives().mount(u"C:\\Work", folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The JPEG takes its size from `dib`, so nothing is scaled. The record keeps only the pointer
    // to `path`.
    static int writeFile(const char* path, Dib& dib, int quality) {
        Record record;
        record.describePixels(dib);
        record->JPGWidth = dib.width;
        record->JPGHeight = dib.height;
        record->JPGFile = path;
        record->jquality = quality;
        return ijl().write(record.get(), kIjlWriteFileImage);
    }

    // A file that cannot be opened gives an empty vector, which never equals a real JPEG.
    static std::vector<unsigned char> hostBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    win32::MachineScope scope_;
    std::filesystem::path folder_;
};

}  // namespace ijltest
