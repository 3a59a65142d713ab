// Format: the printf subset the engine's texts use, done here rather than by the C run-time. The
// run-times of older Windows versions know no 64-bit conversions, and mingw's replacement for
// them brings a floating-point formatter of some 45 KB into every program; this one is the same
// in every build and small.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "common/errors.h"
#include "common/format.h"

namespace {

struct Field {
  bool left = false, zero = false, plus = false, space = false, alternate = false;
  int width = 0;
  int precision = -1;  // none given
};

void Pad(std::string& out, size_t count, char c) { out.append(count, c); }

// The body (sign or prefix, then digits) padded to the width as the flags say.
void PutPadded(std::string& out, const std::string& prefix, const std::string& digits, const Field& field) {
  const size_t length = prefix.size() + digits.size();
  const size_t fill = field.width > 0 && static_cast<size_t>(field.width) > length ? field.width - length : 0;
  if (field.left) {
    out += prefix;
    out += digits;
    Pad(out, fill, ' ');
  } else if (field.zero) {
    out += prefix;
    Pad(out, fill, '0');
    out += digits;
  } else {
    Pad(out, fill, ' ');
    out += prefix;
    out += digits;
  }
}

void PutInteger(std::string& out, uint64_t magnitude, bool negative, char conversion, Field field) {
  const unsigned base = conversion == 'x' || conversion == 'X' ? 16 : conversion == 'o' ? 8 : 10;
  const char* figures = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  for (uint64_t v = magnitude; v != 0; v /= base) digits.insert(digits.begin(), figures[v % base]);
  // A precision is the least number of digits; 0 with precision 0 prints none.
  const size_t least = field.precision >= 0 ? static_cast<size_t>(field.precision) : 1;
  if (digits.size() < least) digits.insert(0, least - digits.size(), '0');
  if (field.precision >= 0) field.zero = false;
  std::string prefix;
  if (conversion == 'd' || conversion == 'i') {
    if (negative) prefix = "-";
    else if (field.plus) prefix = "+";
    else if (field.space) prefix = " ";
  } else if (field.alternate && magnitude != 0) {
    if (base == 16) prefix = conversion == 'X' ? "0X" : "0x";
    else if (base == 8 && digits[0] != '0') digits.insert(0, 1, '0');
  }
  PutPadded(out, prefix, digits, field);
}

}  // namespace

std::string FormatList(const char* format, va_list args) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      continue;
    }
    Field field;
    for (;; ++p) {
      if (*p == '-') field.left = true;
      else if (*p == '0') field.zero = true;
      else if (*p == '+') field.plus = true;
      else if (*p == ' ') field.space = true;
      else if (*p == '#') field.alternate = true;
      else break;
    }
    if (*p == '*') {
      field.width = va_arg(args, int);
      if (field.width < 0) {
        field.left = true;
        field.width = -field.width;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') field.width = field.width * 10 + (*p++ - '0');
    }
    if (*p == '.') {
      ++p;
      field.precision = 0;
      if (*p == '*') {
        field.precision = va_arg(args, int);  // a negative one counts as none
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') field.precision = field.precision * 10 + (*p++ - '0');
      }
    }
    if (field.left) field.zero = false;
    int longs = 0;  // 1 for l, 2 for ll; h and hh narrow after the promotion to int
    int shorts = 0;
    bool size = false;
    for (;; ++p) {
      if (*p == 'l') ++longs;
      else if (*p == 'h') ++shorts;
      else if (*p == 'z') size = true;
      else break;
    }
    const char conversion = *p;
    if (conversion == 'd' || conversion == 'i') {
      int64_t value;
      if (longs >= 2) value = va_arg(args, long long);
      else if (longs == 1) value = va_arg(args, long);
      else if (size) value = static_cast<int64_t>(va_arg(args, size_t));
      else value = va_arg(args, int);
      if (shorts == 1) value = static_cast<short>(value);
      else if (shorts >= 2) value = static_cast<signed char>(value);
      const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      PutInteger(out, magnitude, value < 0, conversion, field);
    } else if (conversion == 'u' || conversion == 'x' || conversion == 'X' || conversion == 'o') {
      uint64_t value;
      if (longs >= 2) value = va_arg(args, unsigned long long);
      else if (longs == 1) value = va_arg(args, unsigned long);
      else if (size) value = va_arg(args, size_t);
      else value = va_arg(args, unsigned);
      if (shorts == 1) value = static_cast<unsigned short>(value);
      else if (shorts >= 2) value = static_cast<unsigned char>(value);
      PutInteger(out, value, false, conversion, field);
    } else if (conversion == 'c') {
      const std::string one(1, static_cast<char>(va_arg(args, int)));
      field.zero = false;
      PutPadded(out, "", one, field);
    } else if (conversion == 's') {
      const char* text = va_arg(args, const char*);
      std::string shown = text ? text : "(null)";
      if (field.precision >= 0 && shown.size() > static_cast<size_t>(field.precision)) shown.resize(field.precision);
      field.zero = false;
      PutPadded(out, "", shown, field);
    } else {
      // Not a conversion of this subset: the text stands as written.
      out.append(start, p + (*p ? 1 : 0));
      if (!*p) break;
    }
  }
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatList(format, args);
  va_end(args);
  return text;
}
