/*
 * Builds run-time errors, throws them and turns one into the end of the program. Both raiseError
 * forms throw a RuntimeError; the short one takes its source from the application's title and its
 * text from errorText. handleUnhandled shows the number and description, then throws ProgramEnd,
 * so neither it nor raiseError returns to its caller.
 */
#include "platform/runtime/Error.h"

#include "platform/runtime/App.h"
#include "platform/runtime/MsgBox.h"
#include "platform/win32/kernel/CodePage.h"

namespace runtime {

RuntimeError::RuntimeError(int number, std::u16string source, std::u16string description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
    // Built from the member, because the parameter has already been moved from.
    what_ = "run-time error " + std::to_string(number_) + ": " + win32::utf16ToUtf8(description_);
}

std::u16string errorText(int number) {
    switch (number) {
    case err::kInvalidCall:
        return u"Invalid procedure call or argument";
    case err::kOverflow:
        return u"Overflow";
    case err::kOutOfMemory:
        return u"Out of memory";
    case err::kSubscript:
        return u"Subscript out of range";
    case err::kBadFileName:
        return u"Bad file name or number";
    case err::kFileNotFound:
        return u"File not found";
    case err::kFileAlreadyOpen:
        return u"File already open";
    case err::kDiskFull:
        return u"Disk full";
    case err::kPermissionDenied:
        return u"Permission denied";
    case err::kPathFileAccess:
        return u"Path/File access error";
    case err::kPathNotFound:
        return u"Path not found";
    case err::kObjectNotSet:
        return u"Object variable or With block variable not set";
    case err::kInvalidPicture:
        return u"Invalid picture";
    // Numbers without a text of their own still get a message, so the description is not left
    // empty.
    default:
        return u"Application-defined or object-defined error";
    }
}

void raiseError(int number) { throw RuntimeError(number, App::currentTitle(), errorText(number)); }

void raiseError(int number, std::u16string source, std::u16string description, std::string detail) {
    RuntimeError error(number, std::move(source), std::move(description));
    error.setDetail(std::move(detail));
    throw error;
}

void handleUnhandled(const RuntimeError& error) {
    const std::u16string text =
        u"Run-time error '" + win32::utf8ToUtf16(std::to_string(error.number())) + u"':\n\n" + error.description();
    MsgBox(text, kMsgBoxCritical);
    // The detail is not shown in the box; it travels on only in the ProgramEnd.
    throw ProgramEnd{1, error.detail()};
}

}  // namespace runtime
