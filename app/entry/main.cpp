#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/entry/options.h"
#include "app/frame/frame.h"
#include "platform/backends/window/sdl_backend.h"
#include "platform/hosts/file_host.h"
#include "platform/hosts/host.h"
#include "platform/hosts/paths.h"
#include "platform/hosts/settings.h"
#include "platform/machine/machine.h"
#include "platform/pictures/shots.h"
#include "platform/services/graphics.h"
#include "platform/services/symbols.h"

namespace {

int usage_error(const std::string& program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%s", program.c_str(), why.c_str(), qv::usage_text(program).c_str());
  return 2;
}

bool is_directory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(qv::platform::utf8_path(path), ec);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv::platform;
  // First of all, so that a quit signal during start-up takes the quit path
  // and the lines below reach the console.
  host::use_parent_console();
  host::install_quit_signals();

  const std::string program = "quarvellon";
  const std::vector<std::string> args = host::arguments(argc, argv);
  std::vector<const char*> arg_ptrs;
  for (const std::string& a : args) arg_ptrs.push_back(a.c_str());
  qv::Options options = qv::parse_options(static_cast<int>(arg_ptrs.size()), arg_ptrs.data());
  switch (options.action) {
    case qv::Options::Help:
      std::fputs(qv::usage_text(program).c_str(), stdout);
      return 0;
    case qv::Options::Version:
      std::fputs(qv::version_text().c_str(), stdout);
      return 0;
    case qv::Options::Error:
      return usage_error(program, options.error);
    case qv::Options::Run:
      break;
  }
  if (!options.data_dir.empty() && !is_directory(options.data_dir))
    return usage_error(program, "--data-dir: no such folder '" + options.data_dir + "'");
  set_locations(choose_locations(gather_location_inputs(options.scores, options.data_dir)));
  // The game starts without the title font as it always has; the console
  // says why its titles look as they do. Only a regular file is a font.
  if (!options.data_dir.empty() && host_kind((options.data_dir + "/" + kFontName).c_str()) != HostKind::regular)
    std::fprintf(stderr, "%s: --data-dir: the title font %s is not in '%s'\n", program.c_str(), kFontName,
                 options.data_dir.c_str());

  // The colour-vision aid: as last chosen, or on for this run with
  // --symbols; F9 changes it and the choice is written back.
  const std::string settings_file = !locations().settings_file.empty()
                                        ? locations().settings_file
                                        : settings_path(std::getenv("XDG_CONFIG_HOME"), locations().home.c_str());
  const Settings settings = settings_file.empty() ? Settings{} : load_settings(settings_file);
  set_symbols(settings.symbols || options.symbols);
  set_symbols_keeper([settings_file, settings](bool on) {
    if (settings_file.empty()) return;
    Settings kept = settings;
    kept.symbols = on;
    std::string why;
    if (!save_settings(settings_file, kept, why))
      std::fprintf(stderr, "Settings not saved: %s\n", why.c_str());
  });

  WindowOptions window;
  window.fullscreen = options.fullscreen;
  window.scale = options.scale;
  // D-screenshots: F12 saves the picture as the window shows it.
  window.on_screenshot = [](const Frame& frame) {
    std::string message;
    if (save_screenshot(frame, message))
      std::fprintf(stderr, "Screenshot saved: %s\n", message.c_str());
    else
      std::fprintf(stderr, "Screenshot not saved: %s\n", message.c_str());
  };
  std::unique_ptr<Backend> backend;
  try {
    backend = make_sdl_backend(window);
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
  machine().set_backend(backend.get());
  int code = run(qv::program_main);
  if (machine().gfx.active) qv::closegraph();
  machine().set_backend(nullptr);
  return code;
}
