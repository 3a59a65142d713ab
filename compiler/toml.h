// toml++ with its internal checks kept in every build. toml++ 3.3 turns a failed check into an
// optimiser assumption when NDEBUG is set (and into an assertion otherwise), and some manifest
// texts do fail them (found by fuzzing: an unexpected character at the start of a table name).
// Here a failed check, or code reached that the library took for unreachable, raises
// TomlParserFault instead, which the manifest reader reports as unreadable text.
#pragma once

#include <stdexcept>

#include <toml++/impl/preprocessor.h>

struct TomlParserFault : std::logic_error {
  using std::logic_error::logic_error;
};

#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) \
  ((expr) ? static_cast<void>(0) : throw TomlParserFault("toml++ internal check failed: " #expr))
#undef TOML_UNREACHABLE
#define TOML_UNREACHABLE throw TomlParserFault("toml++ reached code it took for unreachable")

// In the library's noexcept functions the throw ends the program: a clean stop in place of
// undefined behaviour.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wexceptions"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
#endif
#include <toml++/toml.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
