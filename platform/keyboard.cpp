// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard buffer, the key script feed, the speaker and the clock. The
// front end pumps its events from here, so a polling program keeps the
// window alive and, when nothing happens, lets the machine rest.
#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "platform/frontend.hpp"

namespace platform {

namespace {

// The keyboard buffer: typed keys and pointer events in the order they
// came. The keys a pointer event stood for are read before the rest.
struct Input {
  KeyPress key;
  std::optional<PointerEvent> pointer;
};
std::deque<Input> g_buffer;
std::size_t g_buffered_keys = 0;
std::size_t g_buffered_pointer = 0;
std::deque<KeyPress> g_pointer_keys;
PointerReader g_pointer_reader;
KeyScript g_script;
std::size_t g_script_pos = 0;
bool g_end_when_done = false;
bool g_close_requested = false;
bool g_in_close_hook = false;
CloseHook g_close_hook = nullptr;
int g_empty_polls = 0;
std::uint64_t g_beeps = 0;
std::uint64_t g_empty_reads = 0;
double g_virtual_now = 0.0;
const auto g_start = std::chrono::steady_clock::now();

// Polls that may find nothing before the front end may wait for an event.
constexpr int kBusyPolls = 3;
// How long an idle poll may wait for the next event: about one frame, and
// once the program has polled in vain for about half a second, a tenth of
// a second. An event ends the wait at once, so keys are never late; only a
// loop that watches the clock between polls sees the longer step.
constexpr int kIdleWaitMs = 16;
constexpr int kRestingPolls = kBusyPolls + 32;
constexpr int kRestingWaitMs = 100;
// WaitKey wakes only for events; this bounds a wait all the same.
constexpr int kKeyWaitMs = 500;

void Pump(bool may_wait, int wait_ms) {
  const Frontend& fe = CurrentFrontend();
  if (fe.pump != nullptr) fe.pump(may_wait, wait_ms);
}

void HandleCloseRequest() {
  if (!g_close_requested || g_in_close_hook || g_close_hook == nullptr) return;
  g_close_requested = false;
  g_in_close_hook = true;
  struct Reset {
    ~Reset() { g_in_close_hook = false; }
  } reset;
  g_close_hook();
}

bool ScriptDone() { return g_script_pos >= g_script.size(); }

// Brings the next script step into the empty buffer. Returns false when the
// step was IDLE (this read finds no key) or the script is used up.
bool FeedScript(bool pass_idle) {
  while (!ScriptDone()) {
    const ScriptStep& step = g_script[g_script_pos++];
    if (step.idle) {
      if (pass_idle) continue;
      return false;
    }
    for (const KeyPress& key : step.keys) {
      if (g_buffered_keys >= kScriptGroupKeys) continue;
      g_buffer.push_back(Input{key, std::nullopt});
      ++g_buffered_keys;
    }
    for (const PointerEvent& event : step.pointer) PushPointer(event);
    return true;
  }
  if (g_end_when_done) throw ProgramEnd{0};
  return false;
}

bool BufferEmpty() { return g_pointer_keys.empty() && g_buffer.empty(); }

// The next key: one a pointer event stood for, else the next in the
// buffer. A pointer event that stands for no key gives the empty key.
KeyPress PopKey() {
  if (g_pointer_keys.empty()) {
    Input input = std::move(g_buffer.front());
    g_buffer.pop_front();
    if (!input.pointer) {
      --g_buffered_keys;
      return input.key;
    }
    --g_buffered_pointer;
    if (g_pointer_reader) {
      for (KeyPress& key : g_pointer_reader(*input.pointer)) g_pointer_keys.push_back(std::move(key));
    }
    if (g_pointer_keys.empty()) return {};
  }
  KeyPress key = std::move(g_pointer_keys.front());
  g_pointer_keys.pop_front();
  return key;
}

}  // namespace

bool PushKey(const KeyPress& key) {
  if (g_buffered_keys >= kKeyBufferSize) return false;
  g_buffer.push_back(Input{key, std::nullopt});
  ++g_buffered_keys;
  return true;
}

bool PushPointer(const PointerEvent& event) {
  if (!g_pointer_reader) return false;
  if (event.action == PointerAction::Move && !g_buffer.empty() && g_buffer.back().pointer &&
      g_buffer.back().pointer->action == PointerAction::Move && g_buffer.back().pointer->button == event.button) {
    g_buffer.back().pointer = event;
    return true;
  }
  if (g_buffered_pointer >= kPointerBufferSize) return false;
  g_buffer.push_back(Input{{}, event});
  ++g_buffered_pointer;
  return true;
}

PointerReader UsePointerReader(PointerReader reader) {
  std::swap(reader, g_pointer_reader);
  return reader;
}

void ClearKeyBuffer() {
  g_buffer.clear();
  g_pointer_keys.clear();
  g_buffered_keys = g_buffered_pointer = 0;
}

void UseKeyScript(KeyScript script) {
  g_script = std::move(script);
  g_script_pos = 0;
}

void EndWhenScriptDone(bool end) { g_end_when_done = end; }

void RequestClose() { g_close_requested = true; }
void SetCloseHook(CloseHook hook) { g_close_hook = hook; }
std::uint64_t BeepCount() { return g_beeps; }
std::uint64_t EmptyKeyboardReads() { return g_empty_reads; }

// How long this empty poll may wait: a running key script keeps the short
// step, so its IDLE reads take no longer than before.
int IdleWait() { return g_empty_polls >= kRestingPolls && ScriptDone() ? kRestingWaitMs : kIdleWaitMs; }

KeyPress ReadKeyNow() {
  Pump(g_empty_polls >= kBusyPolls, IdleWait());
  HandleCloseRequest();
  if (BufferEmpty()) ++g_empty_reads;
  if (BufferEmpty()) FeedScript(false);
  if (BufferEmpty()) {
    g_empty_polls = std::min(g_empty_polls + 1, kRestingPolls);
    return {};
  }
  g_empty_polls = 0;
  return PopKey();
}

bool KeyWaiting() {
  Pump(false, 0);
  HandleCloseRequest();
  return g_pointer_keys.empty() && !g_buffer.empty() && !g_buffer.front().pointer;
}

void DropTypedAhead() {
  Pump(false, 0);
  g_buffer.clear();
}

KeyPress WaitKey() {
  for (;;) {
    Pump(false, 0);
    HandleCloseRequest();
    if (BufferEmpty()) ++g_empty_reads;
    if (BufferEmpty()) FeedScript(true);
    while (!BufferEmpty()) {
      g_empty_polls = 0;
      KeyPress key = PopKey();
      if (!key.empty()) return key;
    }
    Pump(true, kKeyWaitMs);
  }
}

void Beep() {
  ++g_beeps;
  const Frontend& fe = CurrentFrontend();
  if (fe.beep != nullptr) fe.beep();
  // The tone lasts a quarter of a second; beeps in a row follow each other.
  Pause(0.25);
}

void Pause(double seconds) {
  if (seconds <= 0) return;
  const Frontend& fe = CurrentFrontend();
  if (!fe.realtime) {
    g_virtual_now += seconds;
    Pump(false, 0);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    // Rounded up: a wait that ends a fraction early would cost a second one.
    const int left_ms = int(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
    // The front end wakes early for an event; nothing else needs it.
    if (fe.pump != nullptr) {
      fe.pump(true, std::max(1, left_ms));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, left_ms)));
    }
  }
  g_empty_polls = 0;
}

void PauseUntilInput(double seconds) {
  Pause(seconds);
  const Frontend& fe = CurrentFrontend();
  if (!fe.realtime || fe.pump == nullptr) return;
  while (BufferEmpty() && ScriptDone() && !g_end_when_done && !g_close_requested) fe.pump(true, kKeyWaitMs);
}

double Now() {
  if (!CurrentFrontend().realtime) return g_virtual_now;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

}  // namespace platform
