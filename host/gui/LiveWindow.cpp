#include "host/gui/LiveWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/win32/pixels/Surface.h"

namespace host::gui {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(1'000'000 / LiveWindow::kFramesPerSecond);

// Room left on the display for the window manager's frame and panels.
constexpr int kDecorationWidth = 32;
constexpr int kDecorationHeight = 64;

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

std::string sdlSays() { return std::string("SDL says: ") + SDL_GetError(); }

}  // namespace

win32::Result<std::unique_ptr<LiveWindow>> LiveWindow::open(int screenWidth, int screenHeight) {
    // Signals keep their usual meaning: Ctrl-C and kill end the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A click that brings the window the focus is still a click (on Start, say).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (isSet("SDL_VIDEODRIVER")) {
        // The user chose the driver.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            win32::Failure failure{sdlSays()};
            SDL_Quit();
            return failure;
        }
    } else {
        // Only drivers that show something to someone: left to itself SDL
        // falls back to an off-screen one when no display answers.
        std::vector<const char*> drivers;
        if (isSet("DISPLAY")) drivers.push_back("x11");
        if (isSet("WAYLAND_DISPLAY")) drivers.push_back("wayland");
        if (drivers.empty()) return win32::Failure{"DISPLAY or WAYLAND_DISPLAY is not set"};
        std::string errors;
        bool up = false;
        for (const char* driver : drivers) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
                up = true;
                break;
            }
            errors += (errors.empty() ? "" : "; ") + std::string(driver) + ": " + SDL_GetError();
        }
        if (!up) {
            SDL_Quit();
            return win32::Failure{"SDL says: " + errors};
        }
    }
    std::unique_ptr<LiveWindow> w(new LiveWindow(screenWidth, screenHeight));

    SDL_Rect usable{0, 0, screenWidth, screenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, screenWidth, screenHeight};
    Letterbox fit = fitLetterbox(screenWidth, screenHeight, std::max(usable.w - kDecorationWidth, 160),
                                 std::max(usable.h - kDecorationHeight, 128));
    if (fit.width > screenWidth) fit = Letterbox{0, 0, screenWidth, screenHeight};

    w->window_ = SDL_CreateWindow("Folivex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, fit.width, fit.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (w->window_ != nullptr) {
        SDL_SetWindowMinimumSize(w->window_, 160, 128);
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
        if (w->renderer_ == nullptr) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (w->renderer_ != nullptr)
        w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screenWidth,
                                        screenHeight);
    // The destructor gives back what was made.
    if (w->texture_ == nullptr) return win32::Failure{sdlSays()};
    return w;
}

LiveWindow::~LiveWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

void LiveWindow::present(const win32::pixels::Surface& screen) {
    lastPresent_ = Clock::now();
    pending_ = false;
    if (screen.format() != win32::pixels::Format::Bgrx32) return;
    if (screen.width() != screenWidth_ || screen.height() != screenHeight_) {
        // The machine's screen grew for larger pages: the same window shows it, scaled.
        SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                 screen.width(), screen.height());
        if (texture == nullptr) return;
        SDL_DestroyTexture(texture_);
        texture_ = texture;
        screenWidth_ = screen.width();
        screenHeight_ = screen.height();
    }
    // The screen's bytes B, G, R, X are SDL's 32-bit xRGB words on this
    // little-endian machine: the rows go up as they are.
    SDL_UpdateTexture(texture_, nullptr, screen.bits(), static_cast<int>(screen.stride()));
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Letterbox box = fitLetterbox(screenWidth_, screenHeight_, ow, oh);
    const SDL_Rect dest{box.x, box.y, box.width, box.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

void LiveWindow::presentThrottled(const win32::pixels::Surface& screen) {
    if (Clock::now() - lastPresent_ < kFrame) {
        pending_ = true;
        return;
    }
    present(screen);
}

int LiveWindow::millisecondsToNextFrame() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastPresent_ + kFrame - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void LiveWindow::setTitle(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

Letterbox LiveWindow::mouseLetterbox() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return fitLetterbox(screenWidth_, screenHeight_, w, h);
}

}  // namespace host::gui
