#include "shell/graphics_host.h"

#include <SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdio>

#include "hostos/display.h"
#include "hostos/thread.h"
#include "hostos/x11_window.h"
#include "shell/exit_error.h"
#include "shell/services.h"
#include "ui/ui_services.h"
#include "vantor/game_registry.h"

namespace tollan64 {

SDL_Window* main_window = nullptr;

namespace {

using Tarq::ApplicationWindow;

// While no game runs, a pump with nothing to do waits this long for the
// window's next event. Events and the other threads' requests end the wait
// at once; the bound is for what SDL notices only while it pumps (a
// controller plugged in, a quit signal that arrived on another thread) and
// for a quit asked for elsewhere, which the runtime sees after the turn.
// A running game keeps the plain poll: the renderer's present thread reads
// the same X connection and may take an input event off the socket before
// a waiting poll sees it, which would delay that event to the wait's end.
constexpr int idle_wait_ms = 50;

// The event type a request from another thread pushes to end the main
// thread's wait; 0 until SDL's video is up. Only the pump sees it.
std::atomic<Uint32> wake_up_event{0};

void wake_the_main_thread() {
    const Uint32 type = wake_up_event.load();
    if (type == 0) {
        return;
    }
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

// Requests of other threads, carried out on the main thread by the pump.
class PumpedWindowHost final : public ApplicationWindow::Host {
public:
    std::optional<ApplicationWindow::Placement> getPlacement() override {
        return ask<ApplicationWindow::Placement>([](Host& host) { return host.getPlacement(); });
    }
    void enterFullScreen() override {
        post([](Host& host) { host.enterFullScreen(); });
    }
    void leaveFullScreen(const ApplicationWindow::Placement& restore) override {
        post([restore](Host& host) { host.leaveFullScreen(restore); });
    }
    std::optional<std::int32_t> getDisplayRefreshRate() override {
        return ask<std::int32_t>([](Host& host) { return host.getDisplayRefreshRate(); });
    }

    // The main thread, once the window exists.
    void set_main_thread(std::uint32_t id) { main_thread_.store(id); }

    // One pump's turn: what was asked before it.
    void carry_out() {
        std::deque<std::function<void(Host&)>> jobs;
        {
            std::lock_guard lock(mutex_);
            jobs.swap(queue_);
        }
        for (auto& job : jobs) {
            job(direct());
        }
    }

    // No pump will come: waiting callers go on without an answer.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        queue_.clear();
        answered_.notify_all();
    }

    // Any job for the main thread's next turn (at once on the main thread).
    void post_job(std::function<void(Host&)> job) { post(std::move(job)); }

private:
    bool on_main_thread() const {
        return main_thread_.load() != 0 && hostos::current_thread_id() == main_thread_.load();
    }

    Host& direct() {
        if (!direct_) {
            direct_ = ApplicationWindow::makeDirectHost(main_window);
        }
        return *direct_;
    }

    void post(std::function<void(Host&)> job) {
        if (on_main_thread()) {
            job(direct());
            return;
        }
        {
            std::lock_guard lock(mutex_);
            if (stopped_) {
                return;
            }
            queue_.push_back(std::move(job));
        }
        wake_the_main_thread();
    }

    template <typename T>
    std::optional<T> ask(std::function<std::optional<T>(Host&)> question) {
        if (on_main_thread()) {
            return question(direct());
        }
        // Shared with the job, which may outlive a caller that gave up.
        struct Answer {
            bool given = false;
            std::optional<T> value;
        };
        auto answer = std::make_shared<Answer>();
        std::unique_lock lock(mutex_);
        if (stopped_) {
            return std::nullopt;
        }
        queue_.push_back([this, answer, question](Host& host) {
            std::optional<T> value = question(host);
            std::lock_guard answer_lock(mutex_);
            answer->value = value;
            answer->given = true;
            answered_.notify_all();
        });
        wake_the_main_thread();
        // The runtime stops pumping once a quit was asked for; nobody marks
        // that moment, so the wait looks again now and then.
        while (!answer->given && !stopped_ && !vantor::exit_requested()) {
            answered_.wait_for(lock, std::chrono::milliseconds(20));
        }
        return answer->value;
    }

    std::atomic<std::uint32_t> main_thread_{0};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<std::function<void(Host&)>> queue_;
    bool stopped_ = false;
    // Main thread only.
    std::unique_ptr<Host> direct_;
};

PumpedWindowHost pumped_host;

// Main thread only: where the window was before full screen.
std::optional<ApplicationWindow::Placement> windowed_placement;

std::atomic<int> window_x{0};
std::atomic<int> window_y{0};
std::atomic<int> window_width{0};
std::atomic<int> window_height{0};
std::atomic<bool> window_fullscreen{false};
std::atomic<int> window_refresh_rate{0};

// Main thread only until the runtime has ended.
bool display_lost = false;

// The window or the connection to the window system is gone: a quit, so the
// runtime ends its threads and the save writer writes what is pending.
// Nothing is asked of SDL's video any more.
void check_display() {
    if (hostos::display_loss() == hostos::DisplayLoss::none) {
        return;
    }
    display_lost = true;
    pumped_host.stop();
    std::fprintf(stderr, "[aesk] The display is gone: %s. The program quits; saves and settings are written.\n",
                 hostos::display_loss_text().c_str());
    vantor::request_exit();
}

void carry_out_requests() {
    pumped_host.carry_out();
}

// Main thread only: the window's X connection and id, when it is on X.
void* x11_connection = nullptr;
unsigned long x11_window = 0;

// How long a window manager has to act on a request for full screen. SDL
// reports the window full screen as soon as it was asked to, whether or not
// anyone acted on it (with no window manager nobody does), so the window
// system is asked where the window really is.
constexpr std::chrono::seconds full_screen_grace{3};

// Main thread only. While SDL reports the window full screen: until when
// the window system has to show it so, and whether that was settled (seen,
// or given up and the settings put back).
std::optional<std::chrono::steady_clock::time_point> full_screen_deadline;
bool full_screen_settled = false;

// Whether the window covers its whole display, as the window system has it
// (as SDL has it where the window system cannot be asked).
bool window_covers_display() {
    const int display = SDL_GetWindowDisplayIndex(main_window);
    SDL_Rect bounds{};
    if (x11_connection == nullptr || display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return true;
    }
    const std::optional<hostos::X11WindowArea> area = hostos::x11_window_area(x11_connection, x11_window);
    return area && area->x <= bounds.x && area->y <= bounds.y &&
           area->x + static_cast<long long>(area->width) >= bounds.x + bounds.w &&
           area->y + static_cast<long long>(area->height) >= bounds.y + bounds.h;
}

// A window that was asked to go full screen and did not in time stays
// windowed, and the settings say so: otherwise they would keep a full
// screen that was never had, and every start would ask for it again.
void check_full_screen() {
    if (main_window == nullptr || (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN) == 0) {
        full_screen_deadline.reset();
        full_screen_settled = false;
        return;
    }
    if (full_screen_settled) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!full_screen_deadline) {
        full_screen_deadline = now + full_screen_grace;
    }
    if (window_covers_display()) {
        full_screen_settled = true;
        return;
    }
    if (now < *full_screen_deadline) {
        return;
    }
    full_screen_settled = true;
    std::fprintf(stderr,
                 "[aesk] The window did not become full screen: the window system did not act on the request "
                 "(is a window manager running?). It stays windowed.\n");
    shell_ui().window_stayed_windowed();
}

// Main thread only: whether the window was fitted to the usable area with
// the window manager's frame around it (or never needs to be).
bool frame_fitted = true;

// The frame's size is known once the manager has framed the window, some
// pumps after it was made: then, once, the window with its frame is made
// to fit the usable area and centred in it, so that its title bar is on
// the screen.
void fit_to_frame() {
    if (frame_fitted || main_window == nullptr) {
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(main_window, &top, &left, &bottom, &right) != 0 || top + left + bottom + right <= 0) {
        return;
    }
    frame_fitted = true;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 ||
        (SDL_GetWindowFlags(main_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    const WindowSize room{usable.w - left - right, usable.h - top - bottom};
    const WindowSize framed = fit_window_size({default_window_width, default_window_height}, room);
    int width = 0, height = 0;
    SDL_GetWindowSize(main_window, &width, &height);
    if (framed.width != width || framed.height != height) {
        SDL_SetWindowSize(main_window, framed.width, framed.height);
    }
    SDL_SetWindowPosition(main_window, usable.x + left + (room.width - framed.width) / 2,
                          usable.y + top + (room.height - framed.height) / 2);
}

void publish_window_state() {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(main_window, &x, &y);
    SDL_GetWindowSize(main_window, &width, &height);
    window_x.store(x);
    window_y.store(y);
    window_width.store(width);
    window_height.store(height);
    window_fullscreen.store((SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN) != 0);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(main_window);
    window_refresh_rate.store(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0);
}

}  // namespace

void set_sdl_hints() {
    static bool set = false;
    if (set) {
        return;
    }
    set = true;
    SDL_SetHint("SDL_WINDOWS_DPI_AWARENESS", "permonitorv2");
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS4_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5_RUMBLE, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Closing the window comes only as the window's close event, so a quit
    // event is a quit signal: the pump quits on the one and asks on the other.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

veskor::GraphicsHostHandle create_gfx() {
    set_sdl_hints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) < 0) {
        exit_error("Failed to initialize SDL2: %s\n", SDL_GetError());
    }
    std::printf("SDL Video Driver: %s\n", SDL_GetCurrentVideoDriver());
    if (wake_up_event.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        // Without a type of its own the pump still wakes after idle_wait_ms.
        if (type != static_cast<Uint32>(-1)) {
            wake_up_event.store(type);
        }
    }
    return nullptr;
}

WindowSize fit_window_size(WindowSize wanted, WindowSize room) {
    if (wanted.width <= 0 || wanted.height <= 0 || room.width <= 0 || room.height <= 0) {
        return wanted;
    }
    if (wanted.width <= room.width && wanted.height <= room.height) {
        return wanted;
    }
    // The narrower of the two fits decides; the other side follows it.
    if (static_cast<long long>(room.width) * wanted.height <= static_cast<long long>(room.height) * wanted.width) {
        return {room.width, static_cast<int>(static_cast<long long>(room.width) * wanted.height / wanted.width)};
    }
    return {static_cast<int>(static_cast<long long>(room.height) * wanted.width / wanted.height), room.height};
}

veskor::HostWindowRef create_window(veskor::GraphicsHostHandle) {
    constexpr WindowSize wanted{default_window_width, default_window_height};
    // A window larger than the screen has its title bar and edges out of
    // reach: it is made no larger than the display's usable area.
    SDL_Rect usable{};
    const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const WindowSize size = known ? fit_window_size(wanted, {usable.w, usable.h}) : wanted;
    main_window = SDL_CreateWindow("Aeskyra - Vantored", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                   size.height, SDL_WINDOW_RESIZABLE);
    if (main_window == nullptr) {
        exit_error("Failed to create window: %s\n", SDL_GetError());
    }
    frame_fitted = !known;
    fit_to_frame();
    // Declares the SDL headers this program was built with, so SDL fills the
    // record in the layout the program expects; the window is still usable
    // through SDL when the system details are not available.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(main_window, &info) != SDL_TRUE) {
        std::fprintf(stderr, "Failed to get window system information: %s\n", SDL_GetError());
    } else if (info.subsystem == SDL_SYSWM_X11) {
        // A window destroyed by another client shows only as an X event, so
        // SDL is asked to pass the window system's events on.
        hostos::watch_x11_display(info.info.x11.display, info.info.x11.window);
        x11_connection = info.info.x11.display;
        x11_window = info.info.x11.window;
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    pumped_host.set_main_thread(hostos::current_thread_id());
    return {main_window, hostos::current_thread_id()};
}

void pump_sdl_events(veskor::GraphicsHostHandle) {
    if (display_lost) {
        return;
    }
    if (main_window != nullptr) {
        if (!vantor::game_has_started()) {
            // Returns once an event is pending, without taking it.
            SDL_WaitEventTimeout(nullptr, idle_wait_ms);
        }
        carry_out_requests();
        fit_to_frame();
        check_full_screen();
    }
    pump_sdl_events_impl();
    if (main_window != nullptr) {
        publish_window_state();
    }
    check_display();
}

void note_window_system_event(const SDL_SysWMmsg& message) {
    if (message.subsystem == SDL_SYSWM_X11) {
        hostos::note_x11_event(&message.msg.x11.event);
    }
}

bool is_pump_wake_up(const SDL_Event& event) {
    const Uint32 type = wake_up_event.load();
    return type != 0 && event.type == type;
}

bool display_was_lost() {
    return display_lost;
}

void request_window_fullscreen(bool on) {
    // Queued as one job so the placement is read and the window changed in
    // the same turn, in the order of the requests.
    pumped_host.post_job([on](ApplicationWindow::Host& host) {
        const bool fullscreen = (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (on && !fullscreen) {
            windowed_placement = host.getPlacement();
            host.enterFullScreen();
        } else if (!on && fullscreen) {
            if (windowed_placement) {
                host.leaveFullScreen(*windowed_placement);
            } else {
                SDL_SetWindowFullscreen(main_window, 0);
            }
        }
    });
}

Tarq::ApplicationWindow::Host& main_window_host() {
    return pumped_host;
}

WindowState published_window_state() {
    return {window_x.load(),          window_y.load(),         window_width.load(),
            window_height.load(),     window_fullscreen.load(), window_refresh_rate.load()};
}

}  // namespace tollan64
