#include <objbase.h>

#include <cstdlib>

#include "common/errors.h"
#include "startup/cominit.h"

namespace {
void UninitializeCom() { CoUninitialize(); }
}  // namespace

void InitCom() {
  std::atexit(UninitializeCom);
  // S_FALSE (already initialised on this thread) is accepted.
  if (FAILED(CoInitialize(nullptr))) throw Exception("CoInitialize fehlgeschlagen");
}
