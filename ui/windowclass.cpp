/*
 * Looks the name up first, because registering it twice for one instance would fail.
 */
#include "ui/windowclass.h"

#include "common/errors.h"

void EnsureWindowClass(const WNDCLASSA& windowClass) {
  WNDCLASSA existing{};
  if (GetClassInfoA(windowClass.hInstance, windowClass.lpszClassName, &existing)) return;
  if (!RegisterClassA(&windowClass)) throw Exception("Error creating window class");
}
