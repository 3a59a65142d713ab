// Owner of one reference to a COM interface (Windows).
#pragma once

#include <objbase.h>

template <typename Interface>
class TComInterface {
public:
  TComInterface() = default;
  ~TComInterface() {
    if (interface_) interface_->Release();
  }
  TComInterface(const TComInterface&) = delete;
  TComInterface& operator=(const TComInterface&) = delete;

  Interface* operator->() const { return interface_; }
  Interface* Get() const { return interface_; }
  // Where CoCreateInstance or QueryInterface stores the interface it returns.
  void** Out() { return reinterpret_cast<void**>(&interface_); }

private:
  Interface* interface_ = nullptr;
};
