#include "common/appmutex.h"

#include "common/errors.h"

namespace {

// Names of kernel objects end at 260 characters; a hash keeps long titles apart within that.
constexpr size_t MaxTitlePart = 200;

}  // namespace

uint32_t NameHash(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::string ApplicationMutexName(const std::string& appTitle) {
  std::string title = appTitle;
  for (char& c : title) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '\\') c = '/';  // a backslash would name a namespace
  }
  return Format("OmbrelApplication:%08X:", NameHash(title)) + title.substr(0, MaxTitlePart);
}

std::string OtherRunText(const std::string& appTitle) {
  return Format("Eine Installation oder Deinstallation von %s läuft bereits. Bitte warten Sie, bis sie beendet ist.",
                appTitle.c_str());
}
