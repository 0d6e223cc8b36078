// The folders every emulated machine has at fixed places, named once for the
// program table, the host that mounts them and the runtime's App.Path.
#pragma once

namespace win32 {

// Where LoadLibrary looks for a module named without a folder.
inline constexpr char16_t kSystemFolder[] = u"C:\\WINDOWS\\system32";
// Where the host shows a font file the user brought.
inline constexpr char16_t kFontsFolder[] = u"C:\\WINDOWS\\Fonts";
// The folder the one application is installed in.
inline constexpr char16_t kAppFolder[] = u"C:\\Folivex";

}  // namespace win32
