#include "platform/win32/user/Desktop.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/ObjectTable.h"
#include "platform/win32/files/DriveTable.h"
#include "platform/win32/gdi/SurfaceDC.h"

namespace win32 {

Desktop::Desktop(ObjectTable& objects)
    : objects_(objects), screen_(kScreenWidth, kScreenHeight, pixels::Format::Bgrx32) {
    screen_.fill(screen_.bounds(), kBackground);
    auto w = std::make_unique<Window>();
    Window* raw = w.get();
    // The desktop window gets a handle but no place in order_, so it is never composed, hit or
    // found by title.
    desktop_ = objects_.add(std::move(w));
    raw->handle = desktop_;
    raw->rect = RECT{0, 0, kScreenWidth, kScreenHeight};
    raw->visible = true;
}

pixels::Surface& Desktop::screen() {
    showPainted();
    return screen_;
}

pixels::Surface& Desktop::screenAt(const pixels::Rect& area) {
    showPaintedIn(area);
    return screen_;
}

// The waiting area is shown first, since pixels the caller draws into the backing would otherwise
// reach the screen with the late copy. A child has no picture of its own and gives nullptr.
pixels::Surface* Desktop::backingOf(HWND window) {
    Window* w = get(window);
    if (w == nullptr) return nullptr;
    showPainted(*w);
    return &w->backing;
}

namespace {

// An empty rectangle adds nothing, so a union can start from a default one. {0,0,10,10} with
// {20,5,30,15} gives {0,0,30,15}, including space that neither covers.
pixels::Rect bounding(const pixels::Rect& a, const pixels::Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return pixels::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
}

}  // namespace

// The loop ends because showing a window takes it off the list. That step is skipped when
// `unshown` is empty, so a listed window must have a non-empty area.
void Desktop::showPainted() {
    // Each one's own pixels: in any order.
    while (!unshownWindows_.empty()) showPainted(*unshownWindows_.back());
    unshownBounds_ = pixels::Rect{};
}

void Desktop::showPaintedIn(const pixels::Rect& area) {
    if (pixels::intersect(unshownBounds_, area).empty()) return;
    // Walks a copy, as showPainted erases from the list itself.
    for (Window* w : std::vector<Window*>(unshownWindows_))
        if (!pixels::intersect(w->unshown, area).empty()) showPainted(*w);
    // Rebuilt from the windows still waiting, so that the early return above works again for the
    // part just shown.
    pixels::Rect left;
    for (const Window* w : unshownWindows_) left = bounding(left, w->unshown);
    unshownBounds_ = left;
}

void Desktop::showPainted(Window& w) {
    if (w.unshown.empty()) return;
    const pixels::Rect area = w.unshown;
    w.unshown = pixels::Rect{};
    std::erase(unshownWindows_, &w);
    composeVisible(w, area);
    // Set on the screen as it is or was: the screen only ever grows.
    for (const Window::ScreenPixel& p : w.drawnOver) screen_.setInside32(p.x, p.y, p.colour);
    w.drawnOver.clear();
}

void Desktop::setScreenPixel(int x, int y, COLORREF colour) {
    if (unshownBounds_.contains(x, y)) {
        for (Window* w : unshownWindows_)
            if (w->unshown.contains(x, y)) w->drawnOver.push_back(Window::ScreenPixel{x, y, colour});
    }
    screen_.setInside32(x, y, colour);
}

bool Desktop::copyUnshown(pixels::Surface& dst, int x, int y, const pixels::Rect& from) const {
    // A pixel set on a 24- or 32-bit surface is the screen's pixel copied there.
    if (from.empty() || dst.format() == pixels::Format::Mono1 || pixels::intersect(from, screen_.bounds()) != from ||
        pixels::intersect(from, unshownBounds_).empty())
        return false;
    const Window* owner = nullptr;
    for (const Window* w : unshownWindows_) {
        if (pixels::intersect(w->unshown, from).empty()) continue;
        if (owner != nullptr) return false;  // two of them
        owner = w;
    }
    // Possible although the bounds met `from`: they may also span gaps between the waiting areas.
    if (owner == nullptr) return false;
    bool above = false;
    // order_ runs bottom to top, so whatever follows the owner lies above it. A visible window
    // there could hide part of the painting, and the backing would then give the wrong pixels.
    for (HWND h : order_) {
        const Window* w = get(h);
        if (w == owner) {
            above = true;
        } else if (above && w != nullptr && w->visible && !pixels::intersect(w->screenRect(), from).empty()) {
            return false;  // a window above it
        }
    }
    // `from` is cut into this part and four strips around it. With from {0,0,100,50} and part
    // {20,10,60,40}, the strips are {0,0,100,10}, {0,40,100,50}, {0,10,20,40} and {60,10,100,40}.
    const pixels::Rect part = pixels::intersect(owner->unshown, from);
    // left and top are the screen position of the source's first pixel: 0, 0 for the screen
    // itself, the window's corner for its backing.
    const auto copy = [&](const pixels::Surface& source, const pixels::Rect& r, int left, int top) {
        if (!r.empty())
            pixels::blit(dst, x + (r.left - from.left), y + (r.top - from.top), r.width(), r.height(), &source,
                         r.left - left, r.top - top, SRCCOPY, 0, pixels::MonoColours{});
    };
    // The screen as it is around the painting, the painting, the pixels set over it.
    copy(screen_, pixels::Rect{from.left, from.top, from.right, part.top}, 0, 0);
    copy(screen_, pixels::Rect{from.left, part.bottom, from.right, from.bottom}, 0, 0);
    copy(screen_, pixels::Rect{from.left, part.top, part.left, part.bottom}, 0, 0);
    copy(screen_, pixels::Rect{part.right, part.top, from.right, part.bottom}, 0, 0);
    copy(owner->backing, part, owner->rect.left, owner->rect.top);
    for (const Window::ScreenPixel& p : owner->drawnOver)
        if (part.contains(p.x, p.y)) dst.setPixel(x + (p.x - from.left), y + (p.y - from.top), p.colour);
    return true;
}

void Desktop::growScreen(int width, int height) {
    showPainted();
    // A size below the present one is raised to it, so the screen never shrinks.
    width = std::clamp(width, screen_.width(), kLargestScreen);
    height = std::clamp(height, screen_.height(), kLargestScreen);
    if (width == screen_.width() && height == screen_.height()) return;
    const int oldWidth = screen_.width();
    const int oldHeight = screen_.height();
    pixels::Surface larger(width, height, pixels::Format::Bgrx32);
    // Copied row by row because the two surfaces differ in width; a Bgrx32 pixel takes 4 bytes.
    for (int y = 0; y < oldHeight; ++y)
        std::memcpy(larger.row(y), screen_.row(y), static_cast<std::size_t>(oldWidth) * 4);
    screen_ = std::move(larger);
    // Fetched from objects_ directly, because window() answers nullptr for the desktop.
    if (Window* d = objects_.get<Window>(desktop_)) d->rect = RECT{0, 0, width, height};
    // Only the new rows and columns are painted: windows that reached past
    // the old edges show there now.
    repaintArea(pixels::Rect{oldWidth, 0, width, oldHeight});
    // The two bands do not overlap: growing 800x600 to 1024x768 repaints {800,0,1024,600} and then
    // {0,600,1024,768}.
    repaintArea(pixels::Rect{0, oldHeight, width, height});
}

HWND Desktop::create(std::u16string title, const RECT& rect, WindowClient* client) {
    auto w = std::make_unique<Window>();
    Window* raw = w.get();
    const HWND h = objects_.add(std::move(w));
    raw->handle = h;
    raw->title = std::move(title);
    raw->rect = rect;
    raw->client = client;
    raw->backing = pixels::Surface(raw->width(), raw->height(), pixels::Format::Bgrx32);
    order_.push_back(h);
    // Moves the new window from the very end to below the top-most ones.
    restack(h);
    return h;
}

// A child is not in order_ and get() does not return it, so show, move, raise and invalidate do
// nothing for its handle. The parent may itself be a child.
HWND Desktop::createChild(HWND parent, std::u16string className, const RECT& rect, WindowClient* client) {
    Window* p = window(parent);
    if (p == nullptr) return 0;
    auto w = std::make_unique<Window>();
    Window* raw = w.get();
    const HWND h = objects_.add(std::move(w));
    raw->handle = h;
    raw->parent = parent;
    raw->className = std::move(className);
    raw->rect = rect;
    raw->client = client;
    raw->visible = true;
    p->children.push_back(h);
    return h;
}

Window* Desktop::window(HWND window) const {
    if (window == desktop_) return nullptr;
    return objects_.get<Window>(window);
}

// parent == 0 is what marks a window as top-level.
Window* Desktop::get(HWND window) const {
    Window* w = this->window(window);
    return w != nullptr && w->parent == 0 ? w : nullptr;
}

void Desktop::destroy(HWND window) {
    Window* any = this->window(window);
    // Walks a copy, since each child erases itself from this window's list as it goes.
    if (any == nullptr) return;
    // A window's children go with it.
    for (const HWND child : std::vector<HWND>(any->children)) destroy(child);
    if (any->parent != 0) {
        if (Window* p = this->window(any->parent)) std::erase(p->children, window);
        objects_.remove(window);
        return;
    }
    // Must come before the removal: unshownWindows_ holds plain pointers, and one to this window
    // would be left dangling.
    showPainted();
    Window* w = any;
    // The area and visibility are read now because w may not be used after objects_.remove.
    const pixels::Rect area = w->screenRect();
    const bool wasVisible = w->visible;
    order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
    objects_.remove(window);
    // Losing either the active or the focused window moves both roles to the highest visible
    // window left, or to 0 if there is none.
    if (active_ == window || focus_ == window) {
        active_ = focus_ = 0;
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            Window* c = get(*it);
            if (c != nullptr && c->visible) {
                active_ = focus_ = *it;
                break;
            }
        }
    }
    if (wasVisible) repaintArea(area);
}

void Desktop::show(HWND window, bool visible) {
    Window* w = get(window);
    if (w == nullptr || w->visible == visible) return;
    // Done before the flag changes, so that waiting paintings are composed against the old set of
    // visible windows.
    showPainted();
    w->visible = visible;
    if (visible) {
        invalidate(window);
        paintInto(*w);
        composeVisible(*w, screen_.bounds());
    } else {
        // Hiding names no successor, unlike destroy.
        if (active_ == window) active_ = 0;
        if (focus_ == window) focus_ = 0;
        // The window is already marked hidden, so this draws only the background and the other
        // windows.
        repaintArea(w->screenRect());
    }
}

void Desktop::move(HWND window, const RECT& rect) {
    Window* w = get(window);
    if (w == nullptr) return;
    // Waiting areas are in screen coordinates of the old position, so they are shown before rect
    // changes.
    showPainted();
    const pixels::Rect old = w->screenRect();
    const bool resized = (rect.right - rect.left) != w->width() || (rect.bottom - rect.top) != w->height();
    w->rect = rect;
    if (resized) {
        // The new backing holds none of the old picture, hence the full invalidation; the client
        // learns the new size before it is asked to paint.
        w->backing = pixels::Surface(w->width(), w->height(), pixels::Format::Bgrx32);
        invalidate(window);
        if (w->client != nullptr) w->client->onResize(w->width(), w->height());
    }
    // A hidden window keeps its new place, and show paints it later.
    if (!w->visible) return;
    // The window already has its new rect here, so the old place is refilled from what lies there
    // now. The two calls after it cover the new place, which may not touch the old one.
    repaintArea(old);
    paintInto(*w);
    composeVisible(*w, screen_.bounds());
}

void Desktop::restack(HWND window) {
    Window* w = get(window);
    if (w == nullptr) return;
    order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
    // Top of its band: normal windows stay below every top-most one.
    auto pos = order_.end();
    // With A, B and top-most T from bottom to top, restacking A gives B, A, T; a top-most window
    // goes to the very end.
    if (!w->topmost) {
        pos = std::find_if(order_.begin(), order_.end(), [&](HWND h) {
            const Window* o = get(h);
            return o != nullptr && o->topmost;
        });
    }
    order_.insert(pos, window);
}

void Desktop::raise(HWND window, bool topmost) {
    Window* w = get(window);
    if (w == nullptr) return;
    showPainted();
    w->topmost = topmost;
    restack(window);
    if (w->visible) composeVisible(*w, screen_.bounds());
}

void Desktop::activate(HWND window) {
    Window* w = get(window);
    // A handle get() does not return, such as a child's, takes the focus while the active window
    // stays as it is.
    if (w == nullptr || active_ == window) {
        focus_ = window;
        return;
    }
    // Both captions change colour.
    invalidate(active_);
    invalidate(window);
    active_ = focus_ = window;
}

void Desktop::invalidate(HWND window) {
    if (Window* w = get(window)) {
        w->dirty = true;
        w->damage = pixels::Rect{0, 0, w->width(), w->height()};
    }
}

void Desktop::invalidate(HWND window, const RECT& area) {
    Window* w = get(window);
    if (w == nullptr) return;
    const pixels::Rect r = pixels::intersect(pixels::Rect{area.left, area.top, area.right, area.bottom},
                                             pixels::Rect{0, 0, w->width(), w->height()});
    if (r.empty()) return;
    w->dirty = true;
    // Damage is one rectangle: marking two opposite corners makes the whole window due for
    // repainting.
    w->damage = bounding(w->damage, r);
}

void Desktop::present(HWND window) {
    showPainted();
    // Copies the backing as it stands; a dirty window stays dirty.
    if (Window* w = get(window); w != nullptr && w->visible) composeVisible(*w, screen_.bounds());
}

void Desktop::paintPending() {
    // Clients must not create, raise or destroy windows while painting, since this loop walks
    // order_ itself.
    for (HWND h : order_) paintNow(h);
}

void Desktop::paintNow(HWND window) {
    Window* w = get(window);
    if (w == nullptr || !w->visible || !w->dirty) return;
    // Only what changed goes to the screen, when the screen is next used
    // there. What was painted before and is not shown yet goes first, unless
    // this painting covers it.
    const pixels::Rect damage = w->damage.empty() ? pixels::Rect{0, 0, w->width(), w->height()} : w->damage;
    // Damage is in window coordinates and `area` in screen ones: for a window at (100, 50),
    // {5,5,20,10} becomes {105,55,120,60}.
    const pixels::Rect area = pixels::intersect(pixels::Rect{w->rect.left + damage.left, w->rect.top + damage.top,
                                                             w->rect.left + damage.right, w->rect.top + damage.bottom},
                                                w->screenRect());
    // A waiting {0,0,50,50} is dropped if the new area is {0,0,100,100}, but shown first if it is
    // {0,0,40,40}. An empty new area also shows it, which takes the window off the list before
    // `unshown` becomes empty.
    if (!w->unshown.empty() && pixels::intersect(w->unshown, area) != w->unshown) showPainted(*w);
    // Pixels set over the painting covered now are covered again when it shows.
    w->drawnOver.clear();
    paintInto(*w);
    w->unshown = area;
    if (area.empty()) return;
    // A window whose waiting painting was just replaced is still listed.
    if (std::find(unshownWindows_.begin(), unshownWindows_.end(), w) == unshownWindows_.end())
        unshownWindows_.push_back(w);
    unshownBounds_ = bounding(unshownBounds_, area);
}

HWND Desktop::windowAt(int x, int y) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Window* w = get(*it);
        if (w != nullptr && w->visible && w->screenRect().contains(x, y)) return *it;
    }
    return 0;
}

HWND Desktop::findByTitle(std::u16string_view title) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Window* w = get(*it);
        // Hidden windows match too; among equal titles the highest window wins.
        if (w != nullptr && namesEqualIgnoreCase(w->title, title)) return *it;
    }
    return 0;
}

void Desktop::paintInto(Window& w) {
    if (!w.dirty) return;
    // Both marks are cleared before the client runs, so anything it invalidates while painting is
    // kept for the next round.
    w.dirty = false;
    const pixels::Rect d = w.damage.empty() ? pixels::Rect{0, 0, w.width(), w.height()} : w.damage;
    w.damage = pixels::Rect{};
    if (w.client == nullptr || !w.backing.valid()) return;
    // The DC draws on the backing and lives only for this call, so the client must not keep it.
    const HDC dc = gdi::createSurfaceDC(objects_, &w.backing);
    // Damage covering the whole window goes to paint, anything smaller to paintDamage with the
    // rectangle.
    if (d.left == 0 && d.top == 0 && d.right == w.width() && d.bottom == w.height()) {
        w.client->paint(dc, w.width(), w.height());
    } else {
        w.client->paintDamage(dc, w.width(), w.height(), RECT{d.left, d.top, d.right, d.bottom});
    }
    gdi::deleteSurfaceDC(objects_, dc);
}

void Desktop::composeVisible(Window& w, const pixels::Rect& limit) {
    // Clipping to both the window and the screen keeps the row and column offsets below inside
    // both surfaces.
    const pixels::Rect area = pixels::intersect(pixels::intersect(w.screenRect(), limit), screen_.bounds());
    if (area.empty() || !w.backing.valid()) return;

    // Rectangles of the visible windows above this one.
    std::vector<pixels::Rect> above;
    bool seen = false;
    for (HWND h : order_) {
        if (h == w.handle) {
            seen = true;
            continue;
        }
        if (!seen) continue;
        const Window* o = get(h);
        if (o != nullptr && o->visible) {
            const pixels::Rect r = pixels::intersect(o->screenRect(), area);
            if (!r.empty()) above.push_back(r);
        }
    }

    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<int, int>> next;  // kept across rows: no allocation per row
    for (int y = area.top; y < area.bottom; ++y) {
        // Each row starts as one span, and every window above cuts its part out. [0,100) under a
        // window covering [30,60) leaves [0,30) and [60,100); a fully covered row leaves none.
        spans.assign(1, {area.left, area.right});
        for (const auto& r : above) {
            if (y < r.top || y >= r.bottom) continue;
            next.clear();
            for (auto [a, b] : spans) {
                if (r.right <= a || r.left >= b) {
                    next.emplace_back(a, b);
                    continue;
                }
                if (r.left > a) next.emplace_back(a, r.left);
                if (r.right < b) next.emplace_back(r.right, b);
            }
            spans.swap(next);
        }
        // Screen positions become backing positions by subtracting the window's corner: with
        // rect.left at -20, screen column 0 reads backing column 20.
        const std::uint8_t* src = w.backing.row(y - w.rect.top);
        std::uint8_t* dst = screen_.row(y);
        for (auto [a, b] : spans)
            std::memcpy(dst + static_cast<std::size_t>(a) * 4, src + static_cast<std::size_t>(a - w.rect.left) * 4,
                        static_cast<std::size_t>(b - a) * 4);
    }
}

void Desktop::repaintArea(const pixels::Rect& area) {
    showPainted();
    const pixels::Rect a = pixels::intersect(area, screen_.bounds());
    if (a.empty()) return;
    // Pixels drawn straight onto the screen are lost here, as no backing holds them.
    screen_.fill(a, kBackground);
    // Bottom to top, each window copies only what those above leave free, and only within `a`.
    for (HWND h : order_) {
        Window* w = get(h);
        if (w == nullptr || !w->visible) continue;
        if (pixels::intersect(w->screenRect(), a).empty()) continue;
        paintInto(*w);
        composeVisible(*w, a);
    }
}

}  // namespace win32
