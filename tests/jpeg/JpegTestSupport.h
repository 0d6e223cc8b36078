// Shared pieces of the JPEG writer tests: a fresh machine with its clock
// stopped, the output folder C:\Out on a temporary host folder, the codec
// (the real one, the scripted one or none) in C:\WINDOWS\system32, and ways
// to look at what was written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dib/cDIBSection.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/types/BaseTypes.h"
#include "tests/jpeg/FakeCodec.h"

namespace jpegtest {

// Machine times used by the tests, in FILETIME ticks.
constexpr std::int64_t kDay = 86'400LL * 10'000'000LL;
constexpr std::int64_t kEarlierWrite = 132'000'000'000'000'000LL;  // 2019
constexpr std::int64_t kNow = kEarlierWrite + 40 * kDay;

// The scripted codec's state, shared by every machine that loads it.
fakecodec::State& fake();

// A temporary host folder, removed with everything in it.
class HostFolder {
public:
    HostFolder();
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Names in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

class JpegTest : public testing::Test {
protected:
    JpegTest();

    win32::Machine& machine() { return scope_.machine(); }
    void useRealCodec();
    void useFakeCodec();  // also resets its script and counts

    // The host file behind C:\Out\<name>.
    std::filesystem::path host(const std::string& utf8Name) const { return out_.path() / utf8Name; }
    // The names in the host folder once the machine has let go of the file
    // it keeps for reuse after a replacement (as a run does at its end).
    std::vector<std::string> outEntries() {
        machine().drives().releaseSpares();
        return out_.entries();
    }

    // Writes a file through the machine, then gives it these times and attributes.
    void writeEarlierFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes, std::int64_t creation,
                          std::int64_t lastAccess, std::int64_t lastWrite, DWORD attributes);

private:
    win32::MachineScope scope_;
    HostFolder out_;
};

struct FoundFile {
    DWORD attributes = 0;
    std::int64_t creation = 0;
    std::int64_t lastAccess = 0;
    std::int64_t lastWrite = 0;
    std::uint64_t size = 0;
};

// What FindFirstFileA reports of a path of the current machine.
std::optional<FoundFile> find(const std::u16string& path);

std::vector<std::uint8_t> readHostFile(const std::filesystem::path& path);

// A buffer filled with a smooth picture: blue grows to the right, green
// downwards, red along the diagonal. The bytes after each row's pixels are
// set to 0xEE, which a codec must not take for pixels.
void fillGradient(dib::cDIBSection& dib);
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};
Rgb gradientPixel(int x, int y, int width, int height);

struct DecodedJpeg {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> rgb;  // top row first
};
DecodedJpeg decodeJpeg(const std::vector<std::uint8_t>& data);

// Largest and mean difference of the decoded pixels from the gradient.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference compareWithGradient(const DecodedJpeg& image);

// Runs the call and returns the error it raised; fails the test when none.
template <class F>
runtime::RuntimeError raisedBy(F&& call) {
    try {
        call();
    } catch (const runtime::RuntimeError& e) {
        return e;
    }
    ADD_FAILURE() << "no run-time error raised";
    return runtime::RuntimeError(0, u"", u"");
}

std::u16string codecSource();
std::u16string decimal(int value);

}  // namespace jpegtest
