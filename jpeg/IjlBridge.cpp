#include "jpeg/IjlBridge.h"

#include <string>

#include "platform/runtime/App.h"
#include "platform/runtime/CurrentMachine.h"
#include "platform/runtime/Error.h"
#include "platform/win32/Machine.h"
#include "platform/win32/kernel32.h"

namespace jpeg {

namespace {

constexpr char kModuleName[] = "ijl11.dll";
constexpr int kErrEntryPointMissing = 453;

// The module as loaded on one machine, kept with that machine. Only the
// handle is kept, never the entry points: each call asks the module for its
// own, and one the module lacks makes us load it afresh before giving up.
struct LoadedModule {
    HMODULE module = 0;
};

HMODULE loadModule(LoadedModule& cache, win32::Machine& machine) {
    cache = LoadedModule{};
    const HMODULE module = LoadLibraryA(kModuleName);
    if (module == 0)
        runtime::raiseError(runtime::err::kFileNotFound, runtime::App::of(machine).title, u"File not found: ijl11.dll");
    cache.module = module;
    return module;
}

void* entryPoint(const char* name) {
    win32::Machine& machine = runtime::currentMachine();
    LoadedModule& cache = machine.slot<LoadedModule>();
    if (cache.module != 0) {
        if (void* call = GetProcAddress(cache.module, name)) return call;
    }
    if (void* call = GetProcAddress(loadModule(cache, machine), name)) return call;
    std::u16string text = u"Can't find DLL entry point ";
    for (const char* c = name; *c != '\0'; ++c) text += static_cast<char16_t>(*c);
    text += u" in ijl11.dll";
    runtime::raiseError(kErrEntryPointMissing, runtime::App::of(machine).title, text);
}

template <class Call>
Call resolve(const char* name) {
    return reinterpret_cast<Call>(entryPoint(name));
}

}  // namespace

// The library defines its calls on its own declaration of the record: the
// same layout under another name. The calls cross the module boundary as
// plain C calls, which clang's function-type check (UBSan "function") would
// take for calls through a wrong type; it is off for these four callers.
#if defined(__clang__)
#define FOLIVEX_MODULE_BOUNDARY_CALL __attribute__((no_sanitize("function")))
#else
#define FOLIVEX_MODULE_BOUNDARY_CALL
#endif

FOLIVEX_MODULE_BOUNDARY_CALL int ijlInit(JPEG_CORE_PROPERTIES* record) {
    return resolve<IjlRecordCall>("ijlInit")(record);
}

FOLIVEX_MODULE_BOUNDARY_CALL int ijlFree(JPEG_CORE_PROPERTIES* record) {
    return resolve<IjlRecordCall>("ijlFree")(record);
}

FOLIVEX_MODULE_BOUNDARY_CALL int ijlRead(JPEG_CORE_PROPERTIES* record, int mode) {
    return resolve<IjlModeCall>("ijlRead")(record, mode);
}

FOLIVEX_MODULE_BOUNDARY_CALL int ijlWrite(JPEG_CORE_PROPERTIES* record, int mode) {
    return resolve<IjlModeCall>("ijlWrite")(record, mode);
}

}  // namespace jpeg
