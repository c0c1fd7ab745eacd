// The designer in the browser: the page on the <canvas> of zimbelo.html,
// keys from the page's key events, the beep through Web Audio. The page's
// script (shell.html) turns DOM key events into PC keys and mouse events
// on the canvas into pointer events on the page, and queues them;
// every pump takes them into the keyboard buffer, draws the page when it
// changed and, built with ASYNCIFY, gives the browser its turn: a wait for
// a key sleeps until a key comes or its time is up, woken by the page.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/key_script.hpp"
#include "platform/web/web_frontend.hpp"

namespace platform {

namespace {

// Keys from the page's script, one int each: the kind in the top byte.
constexpr int kKindByte = 1;     // a code page 437 byte (Alt+keypad code, control code)
constexpr int kKindScan = 2;     // an extended key's scan code
constexpr int kKindUnicode = 3;  // a typed character
// The pointer on the page: button << 22 | action << 19 | y << 10 | x, the
// action and the button numbered as PointerAction and PointerButton are.
constexpr int kKindPointer = 4;

PointerEvent PointerOf(int value) {
  return PointerEvent{PointerAction((value >> 19) & 7), value & 0x3FF, (value >> 10) & 0x1FF,
                      PointerButton((value >> 22) & 3)};
}
// The browser gets its turn at least this often while the program is busy,
// and a change made while it is busy is shown after this long.
constexpr double kYieldMs = 16;
constexpr double kBusyFrameMs = 16;

struct Canvas {
  Tint tint = Tint::White;
  PageMemory shown{};
  bool have_shown = false;
  bool unshown = false;  // the page differs from the one shown, since unshown_since
  double unshown_since = 0;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kPageWidth) * kPageHeight);
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(std::size_t(kPageWidth) * kPageHeight * 4);
  double last_yield = 0;
};
Canvas g_canvas;

EM_JS(int, PageOpen, (), { return Module["zimbeloOpen"] ? Module["zimbeloOpen"]() : 0; });
EM_JS(void, PageDraw, (const std::uint8_t* rgba, int width, int height), {
  Module["zimbeloDraw"](HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, PageNextKey, (), {
  var q = Module["zimbeloKeys"];
  return q && q.length ? q.shift() : -1;
});
// Sleeps until the page has a key (it calls Module.zimbeloWake) or the
// time is up: one timer a wait, none while keys come.
EM_ASYNC_JS(void, PageWait, (int ms), {
  if (Module["zimbeloKeys"].length) return;
  await new Promise(function(resolve) {
    var timer = setTimeout(wake, ms);
    function wake() {
      clearTimeout(timer);
      Module["zimbeloWake"] = null;
      resolve();
    }
    Module["zimbeloWake"] = wake;
  });
});
EM_JS(void, PageEnded, (), { if (Module["zimbeloEnded"]) Module["zimbeloEnded"](); });
EM_JS(void, PageReads, (double reads), { Module["zimbeloReads"] = reads; });
EM_JS(void, PageBeep, (), { if (Module["zimbeloBeep"]) Module["zimbeloBeep"](); });

bool Open() {
  g_canvas.have_shown = false;
  return PageOpen() != 0;
}

void TakeKeys() {
  for (int key = PageNextKey(); key >= 0; key = PageNextKey()) {
    const int kind = key >> 24, value = key & 0xFFFFFF;
    if (kind == kKindByte) {
      PushKey(KeyPress(1, char(value)));
    } else if (kind == kKindScan) {
      PushKey(KeyPress{'\0', char(value)});
    } else if (kind == kKindUnicode) {
      const int code = UnicodeToCp437(char32_t(value));
      if (code > 0 && code < 256) PushKey(KeyPress(1, char(code)));
    } else if (kind == kKindPointer) {
      const PointerEvent event = PointerOf(value);
      if (event.x < kPageWidth && event.y < kPageHeight && event.action <= PointerAction::WheelDown &&
          event.button <= PointerButton::Right) {
        PushPointer(event);
      }
    }
  }
}

// The page is shown when the program rests on it; a change seen while the
// program is busy only once it has stayed unshown for a frame's time, so a
// drawing loop that never waits is still seen moving and a cursor that is
// off only between two waits is never shown off (as in the window).
void ShowPage(bool resting) {
  const PageMemory& page = Page();
  if (g_canvas.have_shown && page == g_canvas.shown) {
    g_canvas.unshown = false;
    return;
  }
  const double now = emscripten_get_now();
  if (!g_canvas.unshown) {
    g_canvas.unshown = true;
    g_canvas.unshown_since = now;
  }
  if (!resting && now - g_canvas.unshown_since < kBusyFrameMs) return;
  g_canvas.unshown = false;
  g_canvas.shown = page;
  g_canvas.have_shown = true;
  PageToPixels(page, PaletteFor(g_canvas.tint), g_canvas.pixels.data());
  for (std::size_t i = 0; i < g_canvas.pixels.size(); ++i) {
    const std::uint32_t p = g_canvas.pixels[i];
    g_canvas.rgba[4 * i] = std::uint8_t(p >> 16);
    g_canvas.rgba[4 * i + 1] = std::uint8_t(p >> 8);
    g_canvas.rgba[4 * i + 2] = std::uint8_t(p);
    g_canvas.rgba[4 * i + 3] = 255;
  }
  PageDraw(g_canvas.rgba.data(), kPageWidth, kPageHeight);
}

void Pump(bool may_wait, int wait_ms) {
  PageReads(double(EmptyKeyboardReads()));
  TakeKeys();
  ShowPage(may_wait);
  const double now = emscripten_get_now();
  if (!may_wait) {
    if (now - g_canvas.last_yield >= kYieldMs) {
      emscripten_sleep(0);
      g_canvas.last_yield = emscripten_get_now();
      TakeKeys();
    }
    return;
  }
  PageWait(std::max(0, wait_ms));
  g_canvas.last_yield = emscripten_get_now();
  TakeKeys();
}

}  // namespace

Frontend WebFrontend(const WindowOptions& options) {
  g_canvas.tint = options.tint;
  Frontend frontend;
  frontend.open_display = Open;
  frontend.close_display = PageEnded;
  frontend.pump = Pump;
  frontend.beep = PageBeep;
  frontend.realtime = true;
  frontend.shows_previews = true;
  frontend.places_page = BrowserPlaces;
  frontend.run_place = BrowserRunPlace;
  return frontend;
}

std::string WebFailure() { return "the page has no canvas"; }

}  // namespace platform
