// The run-time error and its default handling: a message box, then the end
// of the program with exit status 1.
#include <string>

#include "platform/runtime/App.h"
#include "platform/runtime/Error.h"
#include "platform/win32/types/UserTypes.h"
#include "tests/runtime/RuntimeTest.h"

namespace runtimetest {
namespace {

using runtime::RuntimeError;

// Raises run-time errors and checks the object that carries them and what happens when no one
// catches them. raiseError throws a RuntimeError, filling in source and description when the
// caller gives only a number. runHandler runs a callable and turns an escaping error into a
// recorded message box followed by a ProgramEnd exception. The tests catch that exception, which
// lets them read the exit status and then look at the fixture's boxes.
class ErrorTest : public RuntimeTest {};

TEST(ErrorText, TheRuntimesOwnTexts) {
    struct Case {
        int number;
        const char16_t* text;
    };
    const Case cases[] = {
        {5, u"Invalid procedure call or argument"},
        {6, u"Overflow"},
        {7, u"Out of memory"},
        {9, u"Subscript out of range"},
        {52, u"Bad file name or number"},
        {53, u"File not found"},
        {55, u"File already open"},
        {61, u"Disk full"},
        {70, u"Permission denied"},
        {75, u"Path/File access error"},
        {76, u"Path not found"},
        {91, u"Object variable or With block variable not set"},
        {481, u"Invalid picture"},
        {26001, u"Application-defined or object-defined error"},
        {12345, u"Application-defined or object-defined error"},
    };
    // Numbers without a text of their own, here 26001 and 12345, share one general text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(runtime::errorText(c.number), c.text);
    }
}

TEST(RuntimeErrorObject, CarriesNumberSourceAndDescription) {
    try {
        runtime::raiseError(53);
        FAIL() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.source(), u"Folivex") << "outside any run: the default title";
        EXPECT_EQ(e.description(), u"File not found");
        EXPECT_NE(std::string(e.what()).find("53"), std::string::npos);
    }
    {
        // The scope makes its machine the current one until the block ends, and raiseError takes
        // the default source from the title of that machine's application. The check above it runs
        // with no such scope.
        win32::MachineScope scope;
        runtime::App::of(scope.machine()).title = u"Книга";
        try {
            runtime::raiseError(53);
            FAIL() << "no error raised";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.source(), u"Книга") << "the title of the application on the current machine";
        }
    }
    try {
        // Source and description given by the caller replace the title and the table's text.
        runtime::raiseError(26001, u"Form1", u"Не удалось записать");
        FAIL() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 26001);
        EXPECT_EQ(e.source(), u"Form1");
        EXPECT_EQ(e.description(), u"Не удалось записать");
    }
}

TEST_F(ErrorTest, AnUnhandledErrorIsShownAndEndsTheProgramWithStatus1) {
    // -1 is no expected status, so it shows up in the check below if no ProgramEnd arrives.
    int exitCode = -1;
    try {
        runtime::runHandler([] { runtime::raiseError(6); });
    } catch (const runtime::ProgramEnd& end) {
        exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(boxes[0].text.rfind(u"Run-time error '6':", 0), 0u) << utf8(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(u"Overflow"), std::u16string::npos) << utf8(boxes[0].text);
    EXPECT_EQ(boxes[0].caption, runtime::App::current().title);
    // The low four bits of the style select the buttons, and icon flags lie above them, so an icon
    // would not disturb this check.
    EXPECT_EQ(boxes[0].style & 0x0F, MB_OK) << "an OK button only";
}

TEST_F(ErrorTest, TheBoxShowsTheErrorsOwnNumberAndDescription) {
    try {
        runtime::runHandler([] { runtime::raiseError(26001, u"src", u"JPEG write failed"); });
        FAIL() << "the program did not end";
    } catch (const runtime::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind(u"Run-time error '26001':", 0), 0u) << utf8(boxes[0].text);
    // The error's own description must appear, not the general text that errorText gives for
    // 26001.
    EXPECT_NE(boxes[0].text.find(u"JPEG write failed"), std::u16string::npos);
}

TEST_F(ErrorTest, AHandlerWithoutErrorShowsNothing) {
    int ran = 0;
    runtime::runHandler([&] { ++ran; });
    // The callable has run by the time runHandler returns, exactly once.
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace runtimetest
