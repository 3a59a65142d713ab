// The machine-readable output of build, list and verify (--json): one JSON object on standard
// output, its fields as README.md lists them. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/build.h"
#include "compiler/verify.h"
#include "startup/setupdata.h"

inline constexpr int JsonSchemaVersion = 1;

std::string JsonQuoted(std::string_view utf8);

// warnings: the manifest's and the build's, as printed.
std::string BuildJson(const BuildResult& result, const BuildOptions& options, double seconds,
                      const std::vector<std::string>& warnings);
std::string ListJson(const SetupData& data);
std::string VerifyJson(const VerifyReport& report);
// A command that failed before it had a result (exit code 1 or 2): the message, and each error and
// warning on its own (a manifest's errors are many; the message is them all, line by line).
std::string ErrorJson(const std::string& command, const std::string& message, const std::vector<std::string>& errors = {},
                      const std::vector<std::string>& warnings = {});
