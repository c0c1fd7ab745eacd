// The window front end. The page memory stays the designer's own; this file
// only shows it: each time the keyboard is read it looks for events and, when
// the page differs from the one last shown, converts it into the texture and
// presents it. When nothing happens it sleeps in SDL_WaitEventTimeout, so a
// program polling the keyboard in a loop costs next to nothing.
#include "platform/sdl/sdl_frontend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_keyboard.hpp"
#include "platform/sdl/window_manager.hpp"

namespace platform {

namespace {

constexpr const char* kTitle = "ZIMBELO";
constexpr const char* kWindowClass = "zimbelo";

// The beep: a square wave of 800 Hz for a quarter of a second.
constexpr int kBeepHz = 800;
constexpr double kBeepSeconds = 0.25;
constexpr int kAudioRate = 44100;
constexpr Sint16 kBeepLevel = 6000;
constexpr double kClickSeconds = 0.006;

// Presents follow each other at most this often: a drawing loop that
// polls the keyboard after every step is not slowed down to the display.
constexpr Uint32 kMinFrameMs = 8;
// A change made while the program is busy is shown after this long.
constexpr Uint32 kBusyFrameMs = 16;

struct Window {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* prescaled = nullptr;   // the page enlarged by whole numbers, a render target
  int prescaled_w = 0, prescaled_h = 0;
  std::vector<std::uint32_t> pixels;  // the page as the texture holds it
  PageMemory shown{};                 // the page last put into the texture
  bool have_shown = false;
  bool must_present = false;          // exposed or resized: present again
  int presents_owed = 0;              // after a resize of our own: presents still to make
  bool unshown = false;               // a change waits for its present
  Uint32 unshown_since = 0;           // since this tick
  Uint32 last_present = 0;
  bool fullscreen = false;
  bool own_fullscreen = false;        // full screen made here, for want of a window manager
  SDL_Rect windowed{};                // where the window was before full screen
  SDL_Rect page_rect{};               // where the page was presented, in output pixels
  // The speaker: opened on the first beep; a machine without sound stays silent.
  bool audio_tried = false;
  SDL_AudioDeviceID audio = 0;
  std::vector<Sint16> beep;
};

Window g_win;
std::string g_failure;

bool Fail() {
  g_failure = SDL_GetError();
  if (g_failure.empty()) g_failure = "SDL could not open a window";
  return false;
}

void CloseDisplay() {
  if (g_win.audio != 0) SDL_CloseAudioDevice(g_win.audio);
  if (g_win.prescaled != nullptr) SDL_DestroyTexture(g_win.prescaled);
  if (g_win.texture != nullptr) SDL_DestroyTexture(g_win.texture);
  if (g_win.renderer != nullptr) SDL_DestroyRenderer(g_win.renderer);
  if (g_win.window != nullptr) SDL_DestroyWindow(g_win.window);
  const WindowOptions options = g_win.options;
  g_win = Window{};
  g_win.options = options;
  sdl::ForgetHeldKeys();
  SDL_Quit();
}

// How long the window manager may take to frame a new window.
constexpr int kFrameTries = 10;
constexpr Uint32 kFrameTryMs = 20;

// Where the page goes in an output of w x h pixels: 720 x 348 page pixels
// shown 1.5 times as tall as wide (720 : 522), as large as fits, centred.
SDL_Rect PageRect(int w, int h) {
  int pw = w, ph = int(std::lround(double(w) * kShownPageHeight / kPageWidth));
  if (ph > h) {
    ph = h;
    pw = int(std::lround(double(h) * kPageWidth / kShownPageHeight));
  }
  pw = std::max(pw, 1);
  ph = std::max(ph, 1);
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The desktop's usable area (without panels and docks) of the display the
// window is on, or of the first one before there is a window.
SDL_Rect UsableArea() {
  const int display = g_win.window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(g_win.window)) : 0;
  SDL_Rect area{};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
    if (SDL_GetDisplayBounds(display, &area) != 0) area = SDL_Rect{0, 0, 0, 0};
  }
  return area;
}

// Sizes the new window for the usable area, its frame included, and
// centres it there: the largest window of the page's shape that fits.
void FitWindowToScreen() {
  const SDL_Rect area = UsableArea();
  if (area.w <= 0 || area.h <= 0) return;
  // The frame is known once the window manager has put it round the
  // window: a few events after the window shows.
  int top = 0, left = 0, bottom = 0, right = 0;
  const bool managed = sdl::WindowManagerRuns(g_win.window);
  for (int tries = 0; tries < kFrameTries; ++tries) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(g_win.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    if (!managed || top + left + bottom + right > 0) break;
    SDL_Delay(kFrameTryMs);
  }
  const int free_w = std::max(1, area.w - left - right), free_h = std::max(1, area.h - top - bottom);
  const SDL_Rect fit = PageRect(free_w, free_h);
  const int w = fit.w, h = fit.h;
  SDL_SetWindowSize(g_win.window, w, h);
  SDL_SetWindowPosition(g_win.window, area.x + left + (free_w - w) / 2, area.y + top + (free_h - h) / 2);
  g_win.presents_owed = 1;
}

void ToggleFullscreen() {
  SDL_Window* const window = g_win.window;
  if (!g_win.fullscreen) {
    SDL_GetWindowPosition(window, &g_win.windowed.x, &g_win.windowed.y);
    SDL_GetWindowSize(window, &g_win.windowed.w, &g_win.windowed.h);
    if (sdl::WindowManagerRuns(window)) {
      g_win.fullscreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    } else {
      // A bare X server: a window without frame over the whole display is
      // all that full screen is there.
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) == 0) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowSize(window, display.w, display.h);
        SDL_SetWindowPosition(window, display.x, display.y);
        g_win.fullscreen = g_win.own_fullscreen = true;
      }
    }
  } else {
    if (g_win.own_fullscreen) {
      SDL_SetWindowBordered(window, SDL_TRUE);
    } else {
      SDL_SetWindowFullscreen(window, 0);
    }
    // Back to the size and place from before, told again: without a window
    // manager SDL's own idea of them can be the full screen's.
    SDL_SetWindowSize(window, g_win.windowed.w, g_win.windowed.h);
    SDL_SetWindowPosition(window, g_win.windowed.x, g_win.windowed.y);
    g_win.fullscreen = g_win.own_fullscreen = false;
  }
  g_win.must_present = true;
  g_win.presents_owed = 1;
}

bool OpenDisplay() {
  g_failure.clear();
  // The X11 class (and Wayland app id) comes from the environment; SDL
  // reads it when the video subsystem starts.
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 1);
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  // Signals end the program as usual instead of posing as a window close.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A program waiting in its menu must not keep the screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail();
  // Without a display SDL falls back on drivers that show nothing (a window
  // nobody can see); those count only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && (asked == nullptr || *asked == '\0')) {
    g_failure = "no display: neither DISPLAY nor WAYLAND_DISPLAY leads to one";
    SDL_Quit();
    return false;
  }

  const WindowOptions& o = g_win.options;
  g_win.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, std::max(1, o.width),
                                  std::max(1, o.height), SDL_WINDOW_RESIZABLE);
  if (g_win.window == nullptr) {
    Fail();
    CloseDisplay();
    return false;
  }
  g_win.renderer = SDL_CreateRenderer(g_win.window, -1, 0);
  if (g_win.renderer == nullptr) {
    Fail();
    CloseDisplay();
    return false;
  }
  g_win.texture = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    kPageWidth, kPageHeight);
  if (g_win.texture == nullptr) {
    Fail();
    CloseDisplay();
    return false;
  }
  // The renderer may have made the window anew: size and place it now.
  if (o.fit_screen) FitWindowToScreen();
  // Full screen from the start goes the way Alt+Enter does, so Alt+Enter
  // finds the window it is to come back to.
  if (o.fullscreen) ToggleFullscreen();
  g_win.pixels.assign(std::size_t(kPageWidth) * kPageHeight, 0);
  g_win.have_shown = false;
  g_win.must_present = true;
  SDL_StartTextInput();
  return true;
}

// The whole-number enlargement of the page before it is smoothed to its
// shown size: the smallest that reaches that size (at most what a texture
// of the renderer can hold), so the smoothing only ever shrinks, by less
// than half, and edges stay sharp with no row doubled more than another.
int Prescale(int shown, int page, int max_texture) {
  const int reach = (shown + page - 1) / page;
  return std::max(1, std::min(reach, max_texture > 0 ? max_texture / page : reach));
}

// The page texture enlarged by whole numbers (nearest pixel) into a
// render target, which is then drawn smoothly; the page texture itself,
// smoothed, where the renderer has no render targets.
SDL_Texture* Prescaled(const SDL_Rect& shown) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(g_win.renderer, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
    SDL_SetTextureScaleMode(g_win.texture, SDL_ScaleModeLinear);
    return g_win.texture;
  }
  const int w = kPageWidth * Prescale(shown.w, kPageWidth, info.max_texture_width);
  const int h = kPageHeight * Prescale(shown.h, kPageHeight, info.max_texture_height);
  if (g_win.prescaled != nullptr && (g_win.prescaled_w != w || g_win.prescaled_h != h)) {
    SDL_DestroyTexture(g_win.prescaled);
    g_win.prescaled = nullptr;
  }
  if (g_win.prescaled == nullptr) {
    g_win.prescaled = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (g_win.prescaled == nullptr) {
      SDL_SetTextureScaleMode(g_win.texture, SDL_ScaleModeLinear);
      return g_win.texture;
    }
    SDL_SetTextureScaleMode(g_win.prescaled, SDL_ScaleModeLinear);
    g_win.prescaled_w = w;
    g_win.prescaled_h = h;
  }
  SDL_SetTextureScaleMode(g_win.texture, SDL_ScaleModeNearest);
  SDL_SetRenderTarget(g_win.renderer, g_win.prescaled);
  SDL_RenderCopy(g_win.renderer, g_win.texture, nullptr, nullptr);
  SDL_SetRenderTarget(g_win.renderer, nullptr);
  return g_win.prescaled;
}

void Present() {
  // A size the program gave the window itself reaches the GL drawable only
  // with the next frame, and no event announces it: one present more.
  g_win.must_present = g_win.presents_owed > 0;
  if (g_win.presents_owed > 0) --g_win.presents_owed;
  g_win.last_present = SDL_GetTicks();
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(g_win.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
  const SDL_Rect dst = PageRect(w, h);
  g_win.page_rect = dst;
  SDL_Texture* const shown = Prescaled(dst);
  SDL_SetRenderDrawColor(g_win.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_win.renderer);
  SDL_RenderCopy(g_win.renderer, shown, nullptr, &dst);
  SDL_RenderPresent(g_win.renderer);
}

// Shows the page when it changed (or the window needs drawing again).
// The page the user looks at is the one the program rests on while it
// waits; what it draws between two waits may be undone before the next
// (the lettering cursor is drawn, waited on, erased and drawn again), so
// a change seen while the program is busy is shown only once it has stayed
// unshown for a frame's time: a drawing loop that never waits is still
// seen moving, and a cursor that is off only between two waits is never
// presented off. True when it presented.
bool ShowPage(bool resting) {
  // A minimised window shows nothing and waits for nothing; it is drawn
  // again when restored.
  if ((SDL_GetWindowFlags(g_win.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
    g_win.unshown = false;
    return false;
  }
  const PageMemory& page = Page();
  const bool changed = !g_win.have_shown || std::memcmp(page.data(), g_win.shown.data(), page.size()) != 0;
  if (!changed && !g_win.must_present) {
    g_win.unshown = false;
    return false;
  }
  const Uint32 now = SDL_GetTicks();
  if (!g_win.unshown) {
    g_win.unshown = true;
    g_win.unshown_since = now;
  }
  if (!resting && now - g_win.unshown_since < kBusyFrameMs) return false;
  if (now - g_win.last_present < kMinFrameMs) return false;
  if (changed) {
    g_win.shown = page;
    g_win.have_shown = true;
    PageToPixels(page, PaletteFor(g_win.options.tint), g_win.pixels.data());
    SDL_UpdateTexture(g_win.texture, nullptr, g_win.pixels.data(), kPageWidth * int(sizeof(std::uint32_t)));
  }
  Present();
  g_win.unshown = false;
  return true;
}

void MakeBeep(int rate) {
  const int samples = int(rate * kBeepSeconds);
  g_win.beep.resize(std::size_t(samples));
  for (int i = 0; i < samples; ++i) {
    // Which half of the current period sample i falls into.
    const long half = (long(i) * 2 * kBeepHz) / rate;
    g_win.beep[std::size_t(i)] = (half % 2 == 0) ? kBeepLevel : Sint16(-kBeepLevel);
  }
}

void OpenAudio() {
  g_win.audio_tried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;  // samples are queued
  SDL_AudioSpec have{};
  g_win.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (g_win.audio == 0) return;
  MakeBeep(have.freq);
  SDL_PauseAudioDevice(g_win.audio, 0);
}

bool AudioReady() {
  if (g_win.window == nullptr) return false;
  if (!g_win.audio_tried) OpenAudio();
  return g_win.audio != 0;
}

void StartBeep() {
  if (!AudioReady()) return;
  SDL_QueueAudio(g_win.audio, g_win.beep.data(), Uint32(g_win.beep.size() * sizeof(Sint16)));
}

// A key lost to a full keyboard buffer: the first few milliseconds of the
// beep, and none while any sound still plays, so a held key never piles
// up sound either.
void StartClick() {
  if (!AudioReady() || SDL_GetQueuedAudioSize(g_win.audio) != 0) return;
  const std::size_t samples = std::min(g_win.beep.size(), std::size_t(kAudioRate * kClickSeconds));
  SDL_QueueAudio(g_win.audio, g_win.beep.data(), Uint32(samples * sizeof(Sint16)));
}

// The page pixel under a point of the window (window coordinates, which
// differ from output pixels on a high-density display); false off the page.
bool PagePoint(int window_x, int window_y, int& x, int& y) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(g_win.window, &ww, &wh);
  if (SDL_GetRendererOutputSize(g_win.renderer, &ow, &oh) != 0 || ww <= 0 || wh <= 0) return false;
  const SDL_Rect& page = g_win.page_rect;
  if (page.w <= 0 || page.h <= 0) return false;
  const double ox = (window_x + 0.5) * ow / ww - page.x, oy = (window_y + 0.5) * oh / wh - page.y;
  x = int(std::floor(ox * kPageWidth / page.w));
  y = int(std::floor(oy * kPageHeight / page.h));
  return x >= 0 && x < kPageWidth && y >= 0 && y < kPageHeight;
}

PointerButton ButtonOf(Uint8 button) {
  if (button == SDL_BUTTON_LEFT) return PointerButton::Left;
  if (button == SDL_BUTTON_RIGHT) return PointerButton::Right;
  return PointerButton::None;
}

// A mouse event as a pointer event on the page; false when it is none
// (off the page, another button).
bool PointerOf(const SDL_Event& event, PointerEvent& pointer) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointer.action = PointerAction::Move;
      pointer.button = (event.motion.state & SDL_BUTTON_LMASK) != 0 ? PointerButton::Left : PointerButton::None;
      return PagePoint(event.motion.x, event.motion.y, pointer.x, pointer.y);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer.action = event.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Press : PointerAction::Release;
      pointer.button = ButtonOf(event.button.button);
      return pointer.button != PointerButton::None && PagePoint(event.button.x, event.button.y, pointer.x, pointer.y);
    case SDL_MOUSEWHEEL: {
      const Sint32 turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (turn == 0) return false;
      pointer.action = turn > 0 ? PointerAction::WheelUp : PointerAction::WheelDown;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      return PagePoint(mx, my, pointer.x, pointer.y);
    }
    default: return false;
  }
}

// Handles one event; true when it gave the designer something to do.
bool HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestClose();
      return true;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestClose();
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          g_win.must_present = true;
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          sdl::ForgetHeldKeys();
          return false;
        default: return false;
      }
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device: make new ones.
      if (g_win.prescaled != nullptr) SDL_DestroyTexture(g_win.prescaled);
      g_win.prescaled = nullptr;
      SDL_DestroyTexture(g_win.texture);
      g_win.texture = SDL_CreateTexture(g_win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kPageWidth, kPageHeight);
      g_win.have_shown = false;
      return false;
    case SDL_RENDER_TARGETS_RESET:
      // The texture lost its contents: fill it again.
      g_win.have_shown = false;
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: {
      const sdl::KeyOutcome out = sdl::TranslateKeyEvent(event);
      if (out.toggle_fullscreen) ToggleFullscreen();
      bool lost = false;
      for (const KeyPress& key : out.keys) lost = !PushKey(key) || lost;
      if (lost) StartClick();
      return !out.keys.empty();
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: {
      PointerEvent pointer;
      return PointerOf(event, pointer) && PushPointer(pointer);
    }
    default: return false;
  }
}

bool HandlePendingEvents() {
  bool acted = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) acted = HandleEvent(event) || acted;
  return acted;
}

void Pump(bool may_wait, int wait_ms) {
  if (g_win.window == nullptr) {
    // No window (it could not be opened): a wait still lets time pass.
    if (may_wait && wait_ms > 0) SDL_Delay(Uint32(wait_ms));
    return;
  }
  const bool acted = HandlePendingEvents();
  if (!may_wait || acted || wait_ms <= 0) {
    ShowPage(may_wait);
    return;
  }
  // The program rests: show what it rests on, at once or, when the last
  // present was too recent, as soon as a frame's time has passed.
  if (!ShowPage(true) && g_win.unshown) {
    const Uint32 since = SDL_GetTicks() - g_win.last_present;
    wait_ms = std::min<int>(wait_ms, since >= kMinFrameMs ? 0 : int(kMinFrameMs - since));
  }
  SDL_Event event;
  const bool woken = SDL_WaitEventTimeout(&event, wait_ms) != 0;
  if (woken) {
    HandleEvent(event);
    HandlePendingEvents();
  }
  // Without an event the page is as it was before the wait.
  if (woken || g_win.unshown) ShowPage(true);
}

}  // namespace

Frontend WindowFrontend(const WindowOptions& options) {
  g_win.options = options;
  Frontend fe;
  fe.open_display = OpenDisplay;
  fe.close_display = CloseDisplay;
  fe.pump = Pump;
  fe.beep = StartBeep;
  fe.realtime = true;
  fe.shows_previews = true;
  return fe;
}

std::string WindowFailure() { return g_failure; }

}  // namespace platform
