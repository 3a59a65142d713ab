/*
 * Runs a small DDE server on its own thread, which initializes DDEML, registers the service name
 * and pumps messages until WM_QUIT arrives. DDEML calls back on that thread, where the static
 * callback finds its object through a thread-local pointer and hands the transaction to Answer.
 * The list of received transactions is shared with the test's thread and guarded by a mutex.
 */
#include "tests/win/dde_testserver.h"

#include <ddeml.h>

namespace {
thread_local TTestDdeServer* currentServer = nullptr;  // the server whose thread runs the callback
}

TTestDdeServer::TTestDdeServer(const std::string& service, std::map<std::string, std::string> replies)
    : service_(service), replies_(std::move(replies)) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this, ready] { Run(ready); });
  // Waits up to 10 seconds for the registration, since a client that connects earlier finds no
  // such service.
  WaitForSingleObject(ready, 10000);
  CloseHandle(ready);
}

TTestDdeServer::~TTestDdeServer() {
  // WM_QUIT makes GetMessageA return 0, so Run leaves its loop; the join must finish before the
  // members its thread uses are destroyed.
  PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
  thread_.join();
}

std::vector<std::string> TTestDdeServer::Received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

void TTestDdeServer::Run(HANDLE ready) {
  currentServer = this;
  threadId_ = GetCurrentThreadId();
  DdeInitializeA(&instance_, Callback, APPCLASS_STANDARD, 0);
  HSZ service = DdeCreateStringHandleA(instance_, service_.c_str(), 0);
  DdeNameService(instance_, service, nullptr, DNS_REGISTER);
  SetEvent(ready);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  DdeNameService(instance_, service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(instance_, service);
  DdeUninitialize(instance_);
}

HDDEDATA CALLBACK TTestDdeServer::Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data,
                                           ULONG_PTR, ULONG_PTR) noexcept {
  // An exception must not unwind through DDEML's own frames; null tells the client that nothing
  // was processed.
  try {
    return currentServer ? currentServer->Answer(type, format, topic, item, data) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

HDDEDATA TTestDdeServer::Answer(UINT type, UINT format, HSZ topic, HSZ item, HDDEDATA data) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(Text(topic) == service_));
    case XTYP_EXECUTE: {
      char command[1024] = "";
      // At most 1023 bytes are copied, and the zeroed buffer supplies the terminator; a longer
      // command is recorded cut off.
      DdeGetData(data, reinterpret_cast<BYTE*>(command), sizeof(command) - 1, 0);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(std::string("execute ") + command);
      }
      return reinterpret_cast<HDDEDATA>(std::string(command) == "[Refuse]" ? DDE_FNOTPROCESSED : DDE_FACK);
    }
    case XTYP_REQUEST: {
      const std::string name = Text(item);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back("request " + name);
      }
      const auto reply = replies_.find(name);
      if (format != CF_TEXT || reply == replies_.end()) return nullptr;
      // The size includes the text's null. Without an ownership flag the returned block passes to
      // DDEML, which frees it.
      return DdeCreateDataHandle(instance_, reinterpret_cast<BYTE*>(const_cast<char*>(reply->second.c_str())),
                                 static_cast<DWORD>(reply->second.size() + 1), 0, item, CF_TEXT, 0);
    }
    default:
      return nullptr;
  }
}

std::string TTestDdeServer::Text(HSZ handle) const {
  char text[256] = "";
  DdeQueryStringA(instance_, handle, text, sizeof(text), CP_WINANSI);
  return text;
}
