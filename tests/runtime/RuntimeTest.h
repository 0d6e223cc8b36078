// A fresh emulated machine per test, with C:\Work mounted on a temporary
// folder and every message box recorded and answered with OK.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Error.h"
#include "platform/win32/Hooks.h"
#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/types/UserTypes.h"
#include "tests/support/TempDir.h"

namespace runtimetest {

struct ShownBox {
    std::u16string caption;
    std::u16string text;
    UINT style;
};

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest() {
        machine.drives().mount(u"C:\\Work", dir.path());
        machine.hooks().messageBox = [this](std::u16string_view caption, std::u16string_view text, UINT style) {
            boxes.push_back(ShownBox{std::u16string(caption), std::u16string(text), style});
            return IDOK;
        };
    }

    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    testing_support::TempDir dir;
    std::vector<ShownBox> boxes;
};

// The number of the run-time error the call raises, or 0 when it raises none.
template <class F>
int errorOf(F&& call) {
    try {
        call();
    } catch (const runtime::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

inline std::string utf8(std::u16string_view s) { return win32::utf16ToUtf8(s); }

}  // namespace runtimetest
