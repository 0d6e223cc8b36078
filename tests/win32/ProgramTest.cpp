// Starting programs from the machine's program table, and loading modules
// from its system folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel32.h"
#include "platform/win32/types/UserTypes.h"
#include "tests/win32/MachineTest.h"

namespace win32test {
namespace {

namespace fs = std::filesystem;

// Checks what WinExec returns and hands on for registered and unknown programs, and how
// LoadLibraryA, GetProcAddress and FreeLibrary treat a module in the mounted system folder. A
// registered factory records its starts in `started`, so a test can compare the return value of
// WinExec with what the factory received. The module tests first copy a real module into a
// temporary host folder, because the loader reaches it through the drive path mounted there.
struct Started {
    std::u16string arguments;
    int show;
};

class ProgramTest : public MachineTest {
protected:
    // The factory captures `this` and appends to `started`, so it must not run after the fixture
    // is gone. The bare Program it returns is enough to be counted among the running ones.
    void registerProgram(std::u16string name) {
        machine.programs().add(std::move(name), [this](win32::Machine&, std::u16string_view arguments, int show) {
            started.push_back(Started{std::u16string(arguments), show});
            return std::make_unique<win32::Program>();
        });
    }
    static std::u16string trimmed(std::u16string s) {
        // For a string of spaces only, the search gives npos and everything is erased. The second
        // search then gives npos too, and npos + 1 wraps to 0, a valid position in the empty
        // string.
        s.erase(0, s.find_first_not_of(u' '));
        s.erase(s.find_last_not_of(u' ') + 1);
        return s;
    }
    std::vector<Started> started;
};

TEST_F(ProgramTest, AnUnknownProgramIsNotFound) {
    registerProgram(u"notepad");
    const char* lines[] = {"nosuchprog C:\\Text", "", "   ", "notepad2 C:\\Text", "\"C:\\x\\other.exe\" a"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        SetLastError(0);
        const UINT r = WinExec(line, SW_SHOWNORMAL);
        // WinExec signals success by a value above 31, and 2 is the code for a file not found.
        // Blank lines get the same answer, and "notepad2" must not match "notepad" by its prefix.
        EXPECT_EQ(r, 2u);
        EXPECT_LE(r, 31u);
    }
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(machine.programs().running().empty());
}

TEST_F(ProgramTest, ARegisteredProgramGetsTheRestOfTheCommandLine) {
    registerProgram(u"notepad");
    struct Case {
        const char* line;
        const char16_t* arguments;
    };
    const Case cases[] = {
        {"notepad  C:\\Text", u"C:\\Text"},
        {"NOTEPAD.EXE C:\\Work\\a.txt", u"C:\\Work\\a.txt"},
        {"C:\\WINDOWS\\notepad.exe C:\\Text", u"C:\\Text"},
        {"\"C:\\Program Files\\Notepad.exe\" \"C:\\My Text\"", u"\"C:\\My Text\""},
        {"notepad", u""},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_GT(WinExec(c.line, SW_SHOWNORMAL), 31u);
        // An ASSERT, because back() below must not be read from an empty vector, nor show the
        // entry of an earlier line.
        ASSERT_EQ(started.size(), ++n) << "the factory is called once per start";
        EXPECT_EQ(trimmed(started.back().arguments), c.arguments);
        EXPECT_EQ(started.back().show, SW_SHOWNORMAL);
    }
    // Five starts under one name leave five running programs; a later start does not replace an
    // earlier one.
    EXPECT_EQ(machine.programs().running().size(), n);
    // The line is in the code page: a Cyrillic document name arrives intact.
    WinExec(ansi(u"notepad C:\\Документ.txt").c_str(), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(trimmed(started.back().arguments), u"C:\\Документ.txt");
    EXPECT_EQ(started.back().show, SW_SHOWMINNOACTIVE);
}

class ModuleTest : public MachineTest {
protected:
    // systemFolder is constructed before this body runs, so its path can be mounted here.
    ModuleTest() { machine.drives().mount(u"C:\\WINDOWS\\system32", systemFolder.path()); }
    void install(const char* name) { fs::copy_file(FOLIVEX_TEST_MODULE, systemFolder / name); }
    testing_support::TempDir systemFolder;
};

TEST_F(ModuleTest, LoadLibraryAFindsBareNamesInTheSystemFolder) {
    install("testmod.dll");
    const HMODULE m = LoadLibraryA("testmod.dll");
    ASSERT_NE(m, 0u);
    using Answer = int (*)();
    const auto answer = reinterpret_cast<Answer>(GetProcAddress(m, "folivexTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m, "noSuchSymbol"), nullptr);
    // 127 is the Win32 code for a procedure not found; a module that cannot be loaded gives 126.
    EXPECT_EQ(GetLastError(), 127u);

    // Names resolve without regard to case; the same module comes back.
    EXPECT_EQ(LoadLibraryA("TESTMOD.DLL"), m);
    EXPECT_EQ(LoadLibraryA("C:\\windows\\SYSTEM32\\TestMod.dll"), m);
    // Three loads gave the same handle, so three releases succeed and only the fourth is refused.
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m)) << "released as often as loaded";
    EXPECT_EQ(GetProcAddress(m, "folivexTestModuleAnswer"), nullptr);
}

TEST_F(ModuleTest, LoadLibraryAFailsForAMissingOrBrokenFile) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("ijl11.dll"), 0u);
    EXPECT_EQ(GetLastError(), 126u);
    // Present elsewhere is not present in the system folder.
    fs::copy_file(FOLIVEX_TEST_MODULE, dir / "testmod.dll");
    EXPECT_EQ(LoadLibraryA("testmod.dll"), 0u);
    // A file that is no module.
    systemFolder.write("broken.dll", "MZ not really a module");
    EXPECT_EQ(LoadLibraryA("broken.dll"), 0u);
    EXPECT_EQ(GetLastError(), 126u);
}

class NoSystemFolderTest : public MachineTest {};

TEST_F(NoSystemFolderTest, LoadLibraryAFails) { EXPECT_EQ(LoadLibraryA("ijl11.dll"), 0u); }

}  // namespace
}  // namespace win32test
