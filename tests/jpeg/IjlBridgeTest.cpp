// Loading the codec: through the machine's system folder, once per machine,
// and the runtime's own errors when it cannot be had.
#include <filesystem>
#include <string>
#include <vector>

#include "jpeg/mJPEGLibrary.h"
#include "platform/runtime/App.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/types/FileTypes.h"
#include "tests/jpeg/JpegTestSupport.h"

namespace jpegtest {
namespace {

const std::vector<std::uint8_t> kBitmapBytes = {'B', 'M', 9, 9, 9};

using IjlBridgeTest = JpegTest;

TEST_F(IjlBridgeTest, MissingLibraryRaisesFileNotFoundBeforeAnythingIsTouched) {
    // No C:\WINDOWS\system32 at all on this machine.
    writeEarlierFile(u"C:\\Out\\B10000.jpg", kBitmapBytes, kEarlierWrite, kEarlierWrite, kEarlierWrite,
                     FILE_ATTRIBUTE_ARCHIVE);
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);

    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10000.jpg", 90); });
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.description(), u"File not found: ijl11.dll");
    EXPECT_EQ(e.source(), runtime::App::current().title);
    EXPECT_EQ(readHostFile(host("B10000.jpg")), kBitmapBytes);
    EXPECT_EQ(outEntries(), std::vector<std::string>{"B10000.jpg"});
    EXPECT_EQ(find(u"C:\\Out\\B10000.jpg")->lastWrite, kEarlierWrite);
}

TEST_F(IjlBridgeTest, MissingLibraryFailsTheBufferWriterAndKeepsTheSize) {
    HostFolder emptySystem;
    machine().drives().mount(u"C:\\WINDOWS\\system32", emptySystem.path());
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    std::vector<std::uint8_t> block(64, 0xEE);
    std::int32_t size = 64;
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegBuffer(dib, block.data(), size, 90); });
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.description(), u"File not found: ijl11.dll");
    EXPECT_EQ(size, 64);
    EXPECT_EQ(block, std::vector<std::uint8_t>(64, 0xEE));
}

TEST_F(IjlBridgeTest, ModuleWithoutTheEntryPointRaisesItsOwnError) {
    // A loadable module under the library's name that exports none of its calls.
    HostFolder system;
    std::filesystem::create_symlink(FOLIVEX_WIN32_LIBRARY, system.path() / "ijl11.dll");
    machine().drives().mount(u"C:\\WINDOWS\\system32", system.path());
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    const runtime::RuntimeError e = raisedBy([&] { jpeg::WriteJpegFile(dib, u"C:\\Out\\B10001.jpg", 90); });
    EXPECT_EQ(e.number(), 453);
    EXPECT_EQ(e.description(), u"Can't find DLL entry point ijlInit in ijl11.dll");
    EXPECT_TRUE(outEntries().empty());
}

// Each machine loads the module from its own system folder; what an earlier
// machine loaded is never used, even when the new machine sits at the same
// address.
TEST(IjlBridgePerMachine, EveryMachineResolvesTheLibraryAnew) {
    HostFolder out;
    auto writeOnce = [&](const char* system) {
        win32::MachineScope scope;
        scope.machine().drives().mount(u"C:\\Out", out.path());
        if (system != nullptr) scope.machine().drives().mount(u"C:\\WINDOWS\\system32", std::filesystem::path(system));
        dib::cDIBSection dib;
        if (dib.Create(8, 8) != runtime::True) throw std::runtime_error("no buffer");
        return jpeg::WriteJpegFile(dib, u"C:\\Out\\B.jpg", 90);
    };
    const char* real = FOLIVEX_IJL_DIR;
    const char* scripted = FOLIVEX_FAKE_IJL_DIR;

    EXPECT_EQ(writeOnce(real), runtime::True);
    EXPECT_EQ(readHostFile(out.path() / "B.jpg").at(0), 0xFF);

    const runtime::RuntimeError e = raisedBy([&] { writeOnce(nullptr); });
    EXPECT_EQ(e.number(), 53);

    fake() = fakecodec::State{};
    fake().script.writeBytes = 3;
    EXPECT_EQ(writeOnce(scripted), runtime::True);
    EXPECT_EQ(fake().seen.initCalls, 1);
    EXPECT_EQ(readHostFile(out.path() / "B.jpg"), std::vector<std::uint8_t>(3, fakecodec::kFillByte));

    EXPECT_EQ(writeOnce(real), runtime::True);
    EXPECT_EQ(fake().seen.initCalls, 1) << "the scripted module was used on a later machine";
    EXPECT_EQ(readHostFile(out.path() / "B.jpg").at(0), 0xFF);
}

TEST_F(IjlBridgeTest, OneMachineLoadsTheLibraryOnceAndKeepsIt) {
    useFakeCodec();
    fake().script.writeBytes = 3;
    dib::cDIBSection dib;
    ASSERT_EQ(dib.Create(8, 8), runtime::True);
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\A.jpg", 90), runtime::True);
    // The system folder goes away; the loaded module stays in use on this machine.
    HostFolder emptySystem;
    machine().drives().mount(u"C:\\WINDOWS\\system32", emptySystem.path());
    EXPECT_EQ(jpeg::WriteJpegFile(dib, u"C:\\Out\\B.jpg", 90), runtime::True);
    EXPECT_EQ(fake().seen.initCalls, 2);
}

}  // namespace
}  // namespace jpegtest
