/*
 * Gives the JPEG tests their surroundings and their means of checking results. A test's
 * constructor mounts a temporary host folder as C:\Out and stops the clock; the test then picks a
 * codec by mounting its folder as the system folder, or leaves it out to have none. Earlier files
 * are made and looked up through the machine's own file calls, while results are read straight
 * from the host folder. Pictures are checked by painting a known gradient into a buffer, decoding
 * the written file with libjpeg and measuring the distance from the same gradient formula.
 */
#include "tests/jpeg/JpegTestSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "platform/runtime/App.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/Clock.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel32.h"

namespace jpegtest {

namespace fs = std::filesystem;

fakecodec::State& fake() {
    // Kept loaded for the whole run, so every machine that loads the module
    // from the same file gets this very instance.
    static fakecodec::State* state = [] {
        void* module = dlopen(FOLIVEX_FAKE_IJL_DIR "/ijl11.dll", RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "cannot load the scripted codec: %s\n", dlerror());
            std::abort();
        }
        // The pointer leads to the module's own State, so scripts set here are seen by its entry
        // points. It stays valid because the module is not closed.
        auto get = reinterpret_cast<fakecodec::State* (*)()>(dlsym(module, "fakeCodecState"));
        if (get == nullptr) std::abort();
        return get();
    }();
    return *state;
}

HostFolder::HostFolder() {
    // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
    // writable string and path_ is taken from it after the call.
    std::string pattern = (fs::temp_directory_path() / "folivex-jpeg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

HostFolder::~HostFolder() {
    std::error_code ec;
    // The overload with an error code is used because a destructor must not throw; a folder that
    // cannot be removed is left behind.
    fs::remove_all(path_, ec);
}

std::vector<std::string> HostFolder::entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    // Directory iteration has no set order, so the names are sorted to let tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

JpegTest::JpegTest() {
    machine().drives().mount(u"C:\\Out", out_.path());
    machine().clock().freeze(kNow);
}

void JpegTest::useRealCodec() { machine().drives().mount(u"C:\\WINDOWS\\system32", FOLIVEX_IJL_DIR); }

void JpegTest::useFakeCodec() {
    // The module's state outlives each machine, so script and counts of an earlier test would
    // carry over without this reset.
    fake() = fakecodec::State{};
    machine().drives().mount(u"C:\\WINDOWS\\system32", FOLIVEX_FAKE_IJL_DIR);
}

namespace {

// Splits the ticks into two 32-bit halves, as FILETIME holds them: 0x100000005 becomes high 1 and
// low 5. ticksOf() puts them together again.
FILETIME fileTime(std::int64_t ticks) {
    const auto u = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

std::int64_t ticksOf(const FILETIME& t) {
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

std::string ansi(const std::u16string& s) { return win32::Machine::current()->codePage().toAnsi(s); }

}  // namespace

// The assertions at the end read the file back through find(), so a test does not start from times
// or attributes that were not taken over. A failed ASSERT leaves this helper but not the calling
// test.
void JpegTest::writeEarlierFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes,
                                std::int64_t creation, std::int64_t lastAccess, std::int64_t lastWrite,
                                DWORD attributes) {
    const std::string name = ansi(path);
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    const FILETIME c = fileTime(creation), a = fileTime(lastAccess), w = fileTime(lastWrite);
    // The times are set after the data is written, since a write would move the last-write time
    // on. Attributes come last, after closing, so that a read-only one cannot hinder the steps
    // before it.
    ASSERT_TRUE(SetFileTime(file, &c, &a, &w));
    ASSERT_TRUE(CloseHandle(file));
    ASSERT_TRUE(SetFileAttributesA(name.c_str(), attributes));
    const auto found = find(path);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->creation, creation);
    ASSERT_EQ(found->lastAccess, lastAccess);
    ASSERT_EQ(found->lastWrite, lastWrite);
    ASSERT_EQ(found->attributes, attributes);
}

std::optional<FoundFile> find(const std::u16string& path) {
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(ansi(path).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::nullopt;
    FindClose(search);
    FoundFile f;
    f.attributes = data.dwFileAttributes;
    f.creation = ticksOf(data.ftCreationTime);
    f.lastAccess = ticksOf(data.ftLastAccessTime);
    f.lastWrite = ticksOf(data.ftLastWriteTime);
    f.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return f;
}

std::vector<std::uint8_t> readHostFile(const fs::path& path) {
    // Without touching the last-access time, which the tests compare.
    std::vector<std::uint8_t> bytes;
    // O_NOATIME is granted to the file's owner or a privileged user; otherwise the open fails. A
    // file that cannot be opened gives an empty result, just as an empty file does.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    if (fd < 0) return bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

// Each channel runs from 30 to at most 210. At width 101 the divisor is 100, so blue reaches 210
// at x = 100; at width 8 it is held at 90, so blue ends at 30 + 7 * 2 = 44.
Rgb gradientPixel(int x, int y, int width, int height) {
    // At most two levels a pixel, whatever the size, so small pictures stay smooth too.
    const int w = std::max(width - 1, 90);
    const int h = std::max(height - 1, 90);
    return Rgb{30 + (x + y) * 180 / (w + h), 30 + y * 180 / h, 30 + x * 180 / w};
}

void fillGradient(dib::cDIBSection& dib) {
    const int width = dib.Width();
    const int height = dib.Height();
    const auto stride = static_cast<std::size_t>(dib.BytesPerScanLine());
    for (int y = 0; y < height; ++y) {
        // The section is stored bottom row first, so picture row 0 goes to memory row height - 1.
        // Pixels are three bytes in the order blue, green, red.
        std::uint8_t* row = dib.DIBSectionBitsPtr() + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const Rgb p = gradientPixel(x, y, width, height);
            row[x * 3] = static_cast<std::uint8_t>(p.blue);
            row[x * 3 + 1] = static_cast<std::uint8_t>(p.green);
            row[x * 3 + 2] = static_cast<std::uint8_t>(p.red);
        }
        for (std::size_t i = static_cast<std::size_t>(width) * 3; i < stride; ++i) row[i] = 0xEE;
    }
}

namespace {

// The manager must stay the first member: libjpeg hands back a pointer to it, and onError() casts
// that pointer to the whole trap to reach the jump buffer.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1); }
// Keeps libjpeg's warnings off stderr. Warnings do not end the decoding, so a stream that libjpeg
// can patch up, such as a cut one, may still come back with ok set.
void onMessage(j_common_ptr /*info*/) {}

}  // namespace

DecodedJpeg decodeJpeg(const std::vector<std::uint8_t>& data) {
    DecodedJpeg result;
    if (data.size() < 4) return result;
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = onError;
    trap.manager.output_message = onMessage;
    // Armed before the first call that can fail, because onError() jumps here instead of
    // returning. info starts zeroed, so destroying it is harmless even when its creation failed.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        result.ok = false;
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Set between reading the header, which fills in a default, and starting the decoder, which
    // acts on it. num_components still tells how many components the stream itself has.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    result.components = info.num_components;
    result.rgb.resize(static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height) * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(result.width) * 3;
    while (info.output_scanline < info.output_height) {
        // output_scanline moves on with each row read, so the target address is worked out anew on
        // every pass.
        JSAMPROW row = result.rgb.data() + static_cast<std::size_t>(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

Difference compareWithGradient(const DecodedJpeg& image) {
    Difference d;
    long long total = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb want = gradientPixel(x, y, image.width, image.height);
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
            const std::uint8_t* got = image.rgb.data() + at * 3;
            const int diffs[3] = {std::abs(got[0] - want.red), std::abs(got[1] - want.green),
                                  std::abs(got[2] - want.blue)};
            for (int v : diffs) {
                d.largest = std::max(d.largest, v);
                total += v;
            }
        }
    }
    const long long samples = 3LL * image.width * image.height;
    // An image without pixels gives 0 for both figures, just like a perfect match, so ok has to be
    // tested separately.
    d.mean = samples > 0 ? static_cast<double>(total) / static_cast<double>(samples) : 0.0;
    return d;
}

std::u16string codecSource() { return runtime::App::current().exeName + u".mJPEGLibrary"; }

std::u16string decimal(int value) { return win32::utf8ToUtf16(std::to_string(value)); }

}  // namespace jpegtest
