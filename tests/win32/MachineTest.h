// A fresh emulated machine per test, with a temporary folder mounted as C:\Work.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/win32/Machine.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/kernel/CodePage.h"
#include "tests/support/TempDir.h"

namespace win32test {

class MachineTest : public ::testing::Test {
protected:
    MachineTest() { machine.drives().mount(u"C:\\Work", dir.path()); }

    // A string in the machine's ANSI code page, as the ...A functions take it.
    std::string ansi(std::u16string_view text) { return machine.codePage().toAnsi(text); }

    win32::MachineScope scope;
    win32::Machine& machine = scope.machine();
    testing_support::TempDir dir;
};

}  // namespace win32test
