/*
 * Converts paths between wide characters and the code page, accepting a conversion only when
 * converting it back gives the same text. CodePagePath relies on TryCodePagePath, which tries the
 * path as it is and then short names of ever shorter leading parts. ShownPath is lossy and serves
 * only the error message.
 */
#include <windows.h>

#include "common/errors.h"
#include "common/widepath.h"

namespace {

bool ShortName(const std::wstring& path, std::wstring& result);

}  // namespace

bool TryCodePageText(const std::wstring& text, std::string& result) {
  result.clear();
  // WideCharToMultiByte fails on length 0, yet an empty text fits: TryCodePagePath passes an empty
  // rest when it tries the whole path.
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  result.assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, result.data(), size, nullptr, nullptr);
  return WidePath(result) == text;
}

namespace {

bool ShortName(const std::wstring& path, std::wstring& result) {
  result.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetShortPathNameW(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
    if (n == 0) return false;
    // On success n excludes the terminating null, so it is below the size; otherwise it is the
    // size needed, and the loop retries with that.
    if (n < result.size()) {
      result.resize(n);
      return true;
    }
    result.assign(n, L'\0');
  }
}

}  // namespace

std::wstring WidePath(const std::string& path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  std::wstring result(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_ACP, 0, path.data(), length, result.data(), size);
  return result;
}

std::string ShownPath(const std::wstring& path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), length, nullptr, 0, "?", nullptr);
  std::string result(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), length, result.data(), size, "?", nullptr);
  return result;
}

bool TryCodePagePath(const std::wstring& path, std::string& result) {
  // On failure result already holds the lossy text, so callers must not use it when this function
  // returns false.
  if (TryCodePageText(path, result)) return true;
  // The longest part that exists and has a short name, then the rest as it is, which must fit.
  for (size_t cut = path.size(); cut != std::wstring::npos && cut > 0; cut = path.rfind(L'\\', cut - 1)) {
    // For "C:\Ωa\new.txt" with new.txt not there yet, cut 13 finds no short name; cut 5 takes that
    // of "C:\Ωa" and appends "\new.txt".
    std::string rest;
    if (!TryCodePageText(path.substr(cut), rest)) continue;
    std::wstring shortName;
    std::string head;
    if (ShortName(path.substr(0, cut), shortName) && TryCodePageText(shortName, head)) {
      result = head + rest;
      return true;
    }
  }
  return false;
}

std::string CodePagePath(const std::wstring& path) {
  std::string result;
  if (!TryCodePagePath(path, result)) throw Exception(NoShortNameText(ShownPath(path)));
  return result;
}
