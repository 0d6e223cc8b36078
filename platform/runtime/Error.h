// The runtime's error: a number, a source and a description, carried as an
// exception to the first handler or to the default handling.
#pragma once

#include <exception>
#include <string>

namespace runtime {

class RuntimeError : public std::exception {
public:
    RuntimeError(int number, std::u16string source, std::u16string description);
    int number() const { return number_; }
    const std::u16string& source() const { return source_; }
    const std::u16string& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }
    // Which file and what the system said, when the error stands for a
    // failed file operation ("" otherwise). Not part of the message box.
    const std::string& detail() const { return detail_; }
    void setDetail(std::string detail) { detail_ = std::move(detail); }

private:
    int number_;
    std::u16string source_;
    std::u16string description_;
    std::string what_;
    std::string detail_;
};

// Ends the program with an exit status; thrown through the event loop to the front end.
struct ProgramEnd {
    int exitCode = 0;
    std::string detail;  // the ending error's detail, for the front end to print after its message
};

// The runtime's own text for an error number ("Overflow" for 6, ...).
std::u16string errorText(int number);

// Raises error `number` with the runtime's text and the application's title as source.
[[noreturn]] void raiseError(int number);
[[noreturn]] void raiseError(int number, std::u16string source, std::u16string description, std::string detail = {});

// Error numbers the runtime raises.
namespace err {
constexpr int kInvalidCall = 5;
constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
constexpr int kSubscript = 9;
constexpr int kBadFileName = 52;
constexpr int kFileNotFound = 53;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDiskFull = 61;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
constexpr int kObjectNotSet = 91;
constexpr int kInvalidPicture = 481;
}  // namespace err

// The default handling: shows "Run-time error 'N':" and the description in a
// message box, then ends the program with exit status 1.
[[noreturn]] void handleUnhandled(const RuntimeError& error);

// Runs an event handler; an error it does not handle gets the default handling.
template <class F>
void runHandler(F&& handler) {
    try {
        handler();
    } catch (const RuntimeError& e) {
        handleUnhandled(e);
    }
}

}  // namespace runtime
