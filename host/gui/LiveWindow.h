// The live window: the emulated screen shown in a real window on the host's
// display, scaled to fit with its aspect kept.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/gui/Letterbox.h"
#include "platform/win32/Result.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace win32::pixels {
class Surface;
}

namespace host::gui {

class LiveWindow {
public:
    // At most this many presents a second, so drawing never holds a run up for more.
    static constexpr int kFramesPerSecond = 60;

    // Opens a window for a screen of the given size, as large as the host
    // display allows up to one host pixel per screen pixel, or says why not:
    // "DISPLAY or WAYLAND_DISPLAY is not set" or "SDL says: ...".
    static win32::Result<std::unique_ptr<LiveWindow>> open(int screenWidth, int screenHeight);
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Uploads the 32-bit screen and shows it letterboxed, now; a screen of
    // another size than before is shown from then on.
    void present(const win32::pixels::Surface& screen);
    // Presents unless the last present is less than a frame old; a frame
    // skipped so stays pending until a later call presents it.
    void presentThrottled(const win32::pixels::Surface& screen);
    bool framePending() const { return pending_; }
    // Milliseconds until presentThrottled will present again (0: now).
    int millisecondsToNextFrame() const;

    // Shows `title` on the window's title bar, when it is not shown already.
    void setTitle(const std::string& title);

    // Where the screen lies in window coordinates, as mouse events give them.
    Letterbox mouseLetterbox() const;
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

private:
    LiveWindow(int screenWidth, int screenHeight) : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

    int screenWidth_;
    int screenHeight_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::chrono::steady_clock::time_point lastPresent_{};
    bool pending_ = false;
    std::string title_ = "Folivex";
};

}  // namespace host::gui
