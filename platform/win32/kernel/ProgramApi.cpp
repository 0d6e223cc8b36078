// Starting programs from the machine's program table and loading modules
// from its system folder.
#include <string>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/files/KnownFolders.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/kernel/ModuleTable.h"
#include "platform/win32/kernel/ProgramTable.h"
#include "platform/win32/kernel/WorkAhead.h"
#include "platform/win32/kernel32.h"

using namespace win32;

namespace {

constexpr DWORD kErrorModNotFound = 126;
constexpr DWORD kErrorProcNotFound = 127;

// Splits a command line into the program's name and the rest.
void splitCommandLine(std::u16string_view line, std::u16string& name, std::u16string& rest) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == u' ') ++i;
    std::size_t end = i;
    if (i < line.size() && line[i] == u'"') {
        end = line.find(u'"', i + 1);
        // Without a closing quote the whole remainder is the name and the rest is empty.
        if (end == std::u16string_view::npos) end = line.size();
        name = std::u16string(line.substr(i + 1, end - i - 1));
        if (end < line.size()) ++end;
    } else {
        while (end < line.size() && line[end] != u' ') ++end;
        name = std::u16string(line.substr(i, end - i));
    }
    // The rest keeps its leading space: pad.exe a.txt gives the name pad and the rest " a.txt". A
    // factory receives it in that form.
    rest = std::u16string(line.substr(end));
    // A path to the program: its file name counts.
    const std::size_t slash = name.find_last_of(u"\\/");
    if (slash != std::u16string::npos) name = name.substr(slash + 1);
    // The name must be longer than the suffix, so a bare ".exe" is not cut down to nothing.
    if (name.size() > 4 && namesEqualIgnoreCase(std::u16string_view(name).substr(name.size() - 4), u".exe"))
        name.resize(name.size() - 4);
}

}  // namespace

extern "C" {

UINT WinExec(LPCSTR commandLine, UINT show) {
    Machine* m = Machine::current();
    if (m == nullptr || commandLine == nullptr) return 0;
    std::u16string name, rest;
    splitCommandLine(m->codePage().fromAnsi(commandLine), name, rest);
    const ProgramFactory* factory = m->programs().find(name);
    if (factory == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ERROR_FILE_NOT_FOUND;
    }
    auto program = (*factory)(*m, rest, static_cast<int>(show));
    // A factory may decline by returning no program; nothing is then added to the running ones.
    if (!program) return ERROR_FILE_NOT_FOUND;
    m->programs().start(std::move(program));
    // WinExec reports success by a value above 31, and callers test for that; the error codes
    // returned above lie below it.
    return 33;
}

HMODULE LoadLibraryA(LPCSTR name) {
    Machine* m = Machine::current();
    if (m == nullptr || name == nullptr) return 0;
    std::u16string path = m->codePage().fromAnsi(name);
    // A bare name is looked for in the system folder alone, and no extension is added to it.
    if (path.find_first_of(u"\\/") == std::u16string::npos) path = std::u16string(kSystemFolder) + u"\\" + path;
    const auto r = m->drives().resolve(path);
    if (!r || !r->exists) {
        SetLastError(kErrorModNotFound);
        return 0;
    }
    // Modules are shared by host path, so names that resolve to the same file give the same handle
    // and one more reference.
    const Result<HMODULE> h = m->modules().load(r->host.string());
    if (!h) {
        // The loader's own reason is dropped: a file that will not load looks to the program like
        // one that is absent.
        SetLastError(kErrorModNotFound);
        return 0;
    }
    return *h;
}

void* GetProcAddress(HMODULE module, LPCSTR name) {
    Machine* m = Machine::current();
    if (m == nullptr || name == nullptr) return nullptr;
    // Null stands for an unknown module as well as a missing name, so both set the same error.
    void* p = m->modules().symbol(module, name);
    if (p == nullptr) SetLastError(kErrorProcNotFound);
    return p;
}

BOOL FreeLibrary(HMODULE module) {
    Machine* m = Machine::current();
    if (m == nullptr) return FALSE;
    // Work a module started ahead runs in its code: it ends first.
    m->workAhead().forget();
    // This gives up one reference; the code stays loaded while others remain, though the work
    // ahead has been ended either way.
    return m->modules().release(module) ? TRUE : FALSE;
}

}  // extern "C"
