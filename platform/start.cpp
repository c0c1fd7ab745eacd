// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start on the host: sets up the host side (workspace,
// drives, printer, front end, key script) from the command line and runs
// the designer.
#include "platform/start.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>

#include "platform/command_line.hpp"
#include "platform/exit_codes.hpp"
#include "platform/frontend.hpp"
#include "platform/headless.hpp"
#include "platform/key_script.hpp"
#include "platform/printable.hpp"
#include "platform/workspace.hpp"

namespace platform {

namespace {


// The window front end's own opener; the one main() installs gives the
// reason no window could be opened to the failure raised then, whose one
// line on standard error comes at once, before the start-up check's
// message and pause:
//   zimbelo: open the window: no display: ...; use --headless with --keys
//   to run without a display (code 5)
bool (*g_open_window)() = nullptr;
std::string (*g_window_failure)() = nullptr;

bool OpenWindowOrSay() {
  if (g_open_window()) return true;
  platform::NoteReason(g_window_failure() + "; use --headless with --keys to run without a display");
  return false;
}

}  // namespace

int Start(int argc, char** argv, const Designer& designer) {
  Options options;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::cerr << "zimbelo: " << PrintableText(error) << "\nTry 'zimbelo --help'.\n";
    return kExitBadCommandLine;
  }
  ChooseMessageLanguage(options.lang);
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "zimbelo " << designer.version << "\n";
    return 0;
  }
  if (options.init_workspace) {
    if (!platform::CreateWorkspace(*options.init_workspace, error)) {
      std::cerr << "zimbelo: " << PrintableText(error) << "\n";
      return kExitBadCommandLine;
    }
    std::cout << "Workspace created in " << options.init_workspace->string() << "\n";
    return 0;
  }

  std::filesystem::path workdir;
  if (!platform::FindWorkspace(options.workdir, workdir, error)) {
    std::cerr << "zimbelo: " << PrintableText(error) << "\n";
    return kExitBadCommandLine;
  }

  platform::HostSetup setup;
  setup.workdir = workdir;
  setup.drives = options.drives;
  // Out of the box a print run becomes files to look at; a printer is one
  // option away.
  setup.printer = options.printer.value_or("preview:" + (workdir / "druck").string());
  setup.look = options.look;
  setup.keep_history = !options.no_history;
  platform::UseHostSetup(setup);
  platform::ReportFailures(true, workdir / platform::kFailureLogName);

  if (options.keys) {
    std::string text, why;
    if (!platform::ReadKeyScriptFile(*options.keys, text, why)) {
      std::cerr << "zimbelo: cannot read the key script " << PrintableText(*options.keys) << ": " << why << "\n";
      return kExitBadCommandLine;
    }
    platform::KeyScript script;
    platform::KeyScriptError script_error;
    if (!platform::ParseKeyScript(text, script, script_error)) {
      std::cerr << "zimbelo: " << PrintableText(*options.keys) << ":" << script_error.line << ": "
                << PrintableText(script_error.message) << "\n";
      return kExitBadCommandLine;
    }
    platform::UseKeyScript(std::move(script));
  }

  const int scale_x = options.scale, scale_y = ScaleDown(options.scale);
  if (options.headless) {
    platform::UseFrontend(platform::HeadlessFrontend(options.realtime));
    platform::EndWhenScriptDone(true);
  } else {
    platform::WindowOptions window;
    if (options.width > 0) {
      window.width = options.width;
      window.height = options.height;
    } else {
      window.width = kPageWidth * options.scale;
      window.height = kShownPageHeight * options.scale;
    }
    window.fit_screen = !options.scale_given && options.width == 0;
    window.tint = options.tint;
    window.fullscreen = options.fullscreen;
    platform::Frontend frontend = designer.window(window);
    g_open_window = frontend.open_display;
    g_window_failure = designer.window_failure;
    frontend.open_display = OpenWindowOrSay;
    platform::UseFrontend(frontend);
    platform::SetCloseHook(designer.close_question);
  }

  int status = 0;
  try {
    designer.run();
  } catch (const platform::ProgramEnd& end) {
    status = end.status;
  }
  std::string dump_failure;
  if (options.dump &&
      !platform::WritePageImage(*options.dump, platform::Page(), options.tint, scale_x, scale_y, &dump_failure)) {
    std::cerr << "zimbelo: cannot write " << PrintableText(options.dump->string()) << ": " << PrintableText(dump_failure)
              << "\n";
    if (status == 0) status = 1;
  }
  platform::RestoreVideoMode();
  platform::CloseAllFiles();
  return status;
}

}  // namespace platform
