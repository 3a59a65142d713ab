// A thin DDEML client, used for the program manager's "PROGMAN" service (Windows).
// Failures raise Exception with a message starting "DDE: ".
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <string>

class TDDE {
public:
  // Client-only instance; raises when DdeInitializeA fails.
  TDDE();
  virtual ~TDDE();
  TDDE(const TDDE&) = delete;
  TDDE& operator=(const TDDE&) = delete;

  HSZ CreateStringHandle(const std::string& text);
  void FreeStringHandle(HSZ& handle);  // sets handle to 0
  HCONV Connect(HSZ service, HSZ topic);
  void Disconnect(HCONV& conv);  // sets conv to 0

  // Synchronous execute transaction. A refused command (DMLERR_NOTPROCESSED) returns false when
  // tolerated and raises otherwise; every other error raises.
  bool Execute(HCONV conv, const char* command, bool tolerateNotProcessed);
  bool ExecuteString(HCONV conv, const std::string& command, bool tolerateNotProcessed);
  // Synchronous request; on return the caller owns data (pass it to UnaccessData after use).
  void Request(HCONV conv, HSZ item, UINT format, HDDEDATA& data, const BYTE*& pointer, DWORD& size);
  void UnaccessData(HDDEDATA data);

  DWORD Inst = 0;  // DDEML instance identifier; 0 when not initialised
};

// Owns a string handle of a TDDE instance.
class TDDEString {
public:
  TDDEString(TDDE& dde, const std::string& text) : dde_(dde), handle_(dde.CreateStringHandle(text)) {}
  ~TDDEString() { dde_.FreeStringHandle(handle_); }
  TDDEString(const TDDEString&) = delete;
  TDDEString& operator=(const TDDEString&) = delete;
  HSZ Get() const { return handle_; }

private:
  TDDE& dde_;
  HSZ handle_;
};

// Owns a conversation of a TDDE instance.
class TDDEConversation {
public:
  TDDEConversation(TDDE& dde, HSZ service, HSZ topic) : dde_(dde), conv_(dde.Connect(service, topic)) {}
  ~TDDEConversation() { dde_.Disconnect(conv_); }
  TDDEConversation(const TDDEConversation&) = delete;
  TDDEConversation& operator=(const TDDEConversation&) = delete;
  HCONV Get() const { return conv_; }

private:
  TDDE& dde_;
  HCONV conv_;
};

// Reads the data of a request as zero-terminated text (CF_TEXT) and releases the access.
std::string RequestText(TDDE& dde, HCONV conv, HSZ item);
