// A program's manifest as Windows takes it when it creates the process: its activation context,
// and the run level it asks for.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

class ActivationContext {
public:
  explicit ActivationContext(const std::string& path) {
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.c_str();
    context.lpResourceName = MAKEINTRESOURCEA(1);
    handle_ = CreateActCtxA(&context);
  }
  ~ActivationContext() {
    if (handle_ != INVALID_HANDLE_VALUE) ReleaseActCtx(handle_);
  }
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;

  HANDLE Handle() const { return handle_; }

private:
  HANDLE handle_;
};

// The run level that the program's manifest asks for (ACTCTX_RUN_LEVEL_...); -1 when Windows
// accepts no manifest of it.
inline int RunLevelOf(const std::string& program) {
  const ActivationContext context(program);
  if (context.Handle() == INVALID_HANDLE_VALUE) return -1;
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
  return QueryActCtxW(0, context.Handle(), nullptr, RunlevelInformationInActivationContext, &runLevel,
                      sizeof runLevel, nullptr)
             ? static_cast<int>(runLevel.RunLevel)
             : -1;
}

}  // namespace e2e
