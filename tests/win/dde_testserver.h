// A DDE server of the tests' own, on a thread of its own, for what Wine's program manager does
// not answer: it refuses the command "[Refuse]" and accepts every other command, answers a
// request in plain text for the items it was given, and records what it received.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TTestDdeServer {
public:
  // service is also the only topic it accepts; replies maps request items to their text.
  TTestDdeServer(const std::string& service, std::map<std::string, std::string> replies);
  ~TTestDdeServer();
  TTestDdeServer(const TTestDdeServer&) = delete;
  TTestDdeServer& operator=(const TTestDdeServer&) = delete;

  // What the server received so far, in order: "execute <command>" and "request <item>".
  std::vector<std::string> Received();

private:
  void Run(HANDLE ready);
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                                    ULONG_PTR) noexcept;
  HDDEDATA Answer(UINT type, UINT format, HSZ topic, HSZ item, HDDEDATA data);
  std::string Text(HSZ handle) const;

  const std::string service_;
  const std::map<std::string, std::string> replies_;
  DWORD instance_ = 0;
  DWORD threadId_ = 0;
  std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};
