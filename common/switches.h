// The switches of unattended runs, which setup.exe and the uninstaller share: how much of the
// user interface shows, restarts, the run's log, and the help. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Full: every window and question. Passive: only the progress window, no questions. Quiet: no
// window and no box at all. Without a window every question takes the answer that keeps the
// system safe and the run going.
enum class UiLevel : uint8_t { Full, Passive, Quiet };

struct RunSwitches {
  UiLevel Ui = UiLevel::Full;
  bool NoRestart = false;
  bool ForceRestart = false;
  bool NoIcons = false;
  bool Help = false;
  std::string LogFile;               // empty: no log
  std::vector<std::string> Unknown;  // parameters that nothing recognised, in order
};

// Which program reads the switches: the uninstaller knows no icons and never restarts.
enum class SwitchOwner : uint8_t { Setup, Uninstaller };

// Takes param into switches when it is one of the shared switches (names ignoring case, "/LOG="
// with the file name after it); false when it is not.
bool TakeRunSwitch(const std::string& param, SwitchOwner owner, RunSwitches& switches);

// Whether text starts with prefix, ignoring the case of ASCII letters.
bool StartsWithIgnoringCase(const std::string& text, const char* prefix);

// The help box's text: every switch of the program with a line on what it does.
std::string SwitchHelpText(SwitchOwner owner);
// The message for parameters that nothing recognised: the first MaxListedUnknownSwitches of them,
// then how many more there are.
inline constexpr size_t MaxListedUnknownSwitches = 20;
std::string UnknownSwitchesText(const std::vector<std::string>& unknown, SwitchOwner owner);

// How much of the user interface this run shows; set once from the command line.
extern UiLevel RunUi;
inline bool RunsUnattended() { return RunUi != UiLevel::Full; }
// The box answer that keeps the system safe and the run going when nobody can be asked, for the
// system's button flags: OK, Abort for Retry / Ignore / Abort, else No or Cancel.
int SafeAnswerFor(unsigned buttonFlags);
