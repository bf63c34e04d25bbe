// SPDX-License-Identifier: GPL-3.0-or-later
// KEYLARK: the program is the core plus this. The command line is answered
// here, before any window exists, so that --help and --version work over
// ssh as well; and where no window can be shown the program says so in one
// line, since the window system would otherwise abort it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/program.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: keylark [--help | --version]\n"
    "A desktop trainer for receiving Morse code (CW): everything is chosen in its\n"
    "window, and its files are kept in the folder it is started in.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See keylark(1).\n";

enum ExitStatus { kDone = 0, kCannotRun = 1, kWrongUse = 2 };

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether QT_QPA_PLATFORM names a platform that needs no display server
// (offscreen, minimal, vnc, linuxfb, ...): any entry of its ";" list other
// than xcb and the wayland ones, each possibly with ":options".
bool platformWithoutServer() {
  const char* value = std::getenv("QT_QPA_PLATFORM");
  if (value == nullptr) return false;
  std::string_view list(value);
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    std::string_view entry = list.substr(0, end);
    entry = entry.substr(0, entry.find(':'));
    if (!entry.empty() && entry != "xcb" && !entry.starts_with("wayland")) return true;
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return false;
}

bool canShowWindow() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || platformWithoutServer(); }

// An answer on standard output, which may be a full disk or a closed pipe.
int answer(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kDone;
  std::perror("keylark: standard output");
  return kCannotRun;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view option(argv[1]);
    if (argc == 2 && option == "--help") return answer(kUsage);
    if (argc == 2 && option == "--version") return answer("keylark " KEYLARK_VERSION "\n");
    // The first argument that is neither of the two, else the second option.
    const auto known = [](std::string_view a) { return a == "--help" || a == "--version"; };
    int wrong = 1;
    while (wrong < argc - 1 && known(argv[wrong])) ++wrong;
    std::fprintf(stderr, "keylark: %s: %s\n", known(argv[wrong]) ? "one option at a time" : "unknown argument", argv[wrong]);
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return kWrongUse;
  }
  if (!canShowWindow()) {
    std::fputs("keylark: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
    return kCannotRun;
  }
  return kl::programMain(argc, argv);
}
