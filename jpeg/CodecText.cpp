/*
 * Builds failure texts ending in a code, and converts paths to the single-byte form the codec
 * takes.
 */
#include "jpeg/CodecText.h"

#include "platform/win32/Machine.h"
#include "platform/win32/kernel/CodePage.h"

namespace jpeg {

std::u16string withCode(std::u16string_view text, int code) {
    std::u16string message(text);
    message += win32::utf8ToUtf16(std::to_string(code));
    return message;
}

std::string toAnsi(std::u16string_view text) {
    // Without a current machine there is no code page to ask, so UTF-8 stands in.
    win32::Machine* machine = win32::Machine::current();
    return machine != nullptr ? machine->codePage().toAnsi(text) : win32::utf16ToUtf8(text);
}

}  // namespace jpeg
