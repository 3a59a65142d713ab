// The uninstaller's texts. Portable.
#pragma once

#include <string>

// The application's title, the progress window's caption and the caption of every box.
extern const char* const UninstallCaption;

// The application as the texts name it: the log's application name, or a general term when the
// log carries none.
std::string ShownAppName(const std::string& appName);

std::string ConfirmUninstallText(const std::string& appName);
std::string AlreadyRunningText(const std::string& appName);
std::string RemovingText(const std::string& appName);
std::string AllRemovedText(const std::string& appName);
std::string PartsLeftText(const std::string& appName);

// The log cannot serve: it is missing, damaged, or cannot be read (reason: the error's message,
// which names the file).
std::string LogMissingText(const std::string& logFile);
std::string LogUnusableText(const std::string& reason);
