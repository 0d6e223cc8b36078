/*
 * Resolves the codec's entry points once per process and wraps a record's lifetime around them.
 * When loading fails, the reason stays in loadError and records skip the calls.
 */
#include "tests/ijl/IjlModule.h"

#include "tests/ijl/TestPictures.h"

#include <dlfcn.h>

namespace ijltest {
namespace {

IjlModule load() {
    IjlModule module;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. The handle is
    // never closed, so the function pointers stay valid.
    void* handle = dlopen(FOLIVEX_IJL_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        module.loadError = dlerror();
        return module;
    }
    module.init = reinterpret_cast<IjlModule::RecordCall>(dlsym(handle, "ijlInit"));
    module.free = reinterpret_cast<IjlModule::RecordCall>(dlsym(handle, "ijlFree"));
    module.read = reinterpret_cast<IjlModule::ModeCall>(dlsym(handle, "ijlRead"));
    module.write = reinterpret_cast<IjlModule::ModeCall>(dlsym(handle, "ijlWrite"));
    if (!module.init || !module.free || !module.read || !module.write) {
        module.loadError = "the module lacks one of ijlInit, ijlFree, ijlRead, ijlWrite";
    }
    return module;
}

}  // namespace

const IjlModule& ijl() {
    static const IjlModule module = load();
    return module;
}

Record::Record()
    : props_(std::make_unique<JPEG_CORE_PROPERTIES>()),
      initStatus_(ijl().loaded() ? ijl().init(props_.get()) : kIjlNotInitialised) {}

void Record::describePixels(Dib& dib) {
    // Borrowed, not copied: `dib` has to outlive the codec call.
    props_->DIBBytes = dib.bytes.data();
    props_->DIBWidth = dib.width;
    props_->DIBHeight = dib.dibHeight();
    props_->DIBPadBytes = dib.pad;
}

Record::~Record() {
    if (ijl().loaded()) {
        ijl().free(props_.get());
    }
}

}  // namespace ijltest
