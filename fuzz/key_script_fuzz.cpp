// Key scripts: any text as the --keys file.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzzing;
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::KeyScript script;
  platform::KeyScriptError error;
  if (!platform::ParseKeyScript(text, script, error)) {
    Check(error.line >= 1 && !error.message.empty(), "a refused script without a line and a reason");
    return 0;
  }
  for (const platform::ScriptStep& step : script) {
    Check(!step.idle || (step.keys.empty() && step.pointer.empty()), "an IDLE step that carries keys");
    Check(step.keys.empty() || step.pointer.empty(), "a step with keys and pointer events");
    Check(step.idle || !step.keys.empty() || !step.pointer.empty(), "an empty step that is not IDLE");
    for (const platform::KeyPress& key : step.keys) {
      Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "a key that is neither a character nor a scan code");
    }
  }
  // The keys reach the program one step at a time, however they were typed.
  Fresh();
  platform::UseKeyScript(script);
  std::size_t keys = 0;
  try {
    for (;;) {
      if (!platform::ReadKeyNow().empty()) ++keys;
    }
  } catch (const platform::ProgramEnd&) {
  }
  std::size_t expected = 0;
  // A brace group brings at most its first kScriptGroupKeys keys.
  for (const platform::ScriptStep& step : script) expected += std::min(step.keys.size(), platform::kScriptGroupKeys);
  Check(keys == expected, "keys lost or made up between the script and the keyboard");
  return 0;
}
