// The program's one window: the canvas, the label and the Start button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/CommandButton.h"
#include "platform/runtime/Form.h"
#include "platform/runtime/Label.h"
#include "platform/runtime/PictureBox.h"
#include "platform/win32/types/BaseTypes.h"

namespace app {

// The four edges of the capture region, each a signed 16-bit value.
struct CaptureEdges {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

class Form1 : public runtime::Form {
public:
    Form1();

    runtime::PictureBox& Picture2;
    runtime::Label& Label1;
    runtime::CommandButton& Command7;

    // Kept from pass to pass and from run to run.
    RECT WindowRect{};
    CaptureEdges CaptureRegion{};

    // Outlines a rectangle in red straight on the screen, then yields.
    void DrawRect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

    // Where a run pins Notepad for the application's page size.
    RECT notepadPlacement() const;

    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void Command7_Click();

    bool running() const { return running_; }
    // Number of the last page file the latest run wrote, 0 before any.
    std::int32_t lastPageIndex() const { return lastPageIndex_; }

private:
    bool running_ = false;
    std::int32_t lastPageIndex_ = 0;
    HWND notepad_ = 0;  // the run's Notepad window
    bool closeRequested_ = false;
};

// Where page n of a run is stored.
std::u16string pagePath(std::int32_t pageIndex);

}  // namespace app
