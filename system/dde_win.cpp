#include "system/dde.h"

#include <cstring>

#include "common/errors.h"

namespace {

constexpr DWORD TransactionTimeout = 7500;  // ms

// The client answers no transaction; nothing here can raise.
HDDEDATA CALLBACK IgnoreTransactions(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) noexcept {
  return nullptr;
}

}  // namespace

TDDE::TDDE() {
  const UINT code = DdeInitializeA(&Inst, IgnoreTransactions, APPCMD_CLIENTONLY, 0);
  if (code != DMLERR_NO_ERROR) {
    Inst = 0;
    throw Exception(Format("DDE: Konnte DDE nicht initialisieren (code: %d)", static_cast<int>(code)));
  }
}

TDDE::~TDDE() {
  if (Inst != 0) DdeUninitialize(Inst);
  Inst = 0;
}

HSZ TDDE::CreateStringHandle(const std::string& text) {
  HSZ handle = DdeCreateStringHandleA(Inst, text.c_str(), 0);
  if (!handle) throw Exception("DDE: Konnte Stringhandle nicht erzeugen");
  return handle;
}

void TDDE::FreeStringHandle(HSZ& handle) {
  DdeFreeStringHandle(Inst, handle);
  handle = nullptr;
}

HCONV TDDE::Connect(HSZ service, HSZ topic) {
  HCONV conv = DdeConnect(Inst, service, topic, nullptr);
  if (!conv)
    throw Exception(Format("DDE: Konnte keine DDE-Verbindung aufbauen (code: %d)",
                           static_cast<int>(DdeGetLastError(Inst))));
  return conv;
}

void TDDE::Disconnect(HCONV& conv) {
  DdeDisconnect(conv);
  conv = nullptr;
}

bool TDDE::Execute(HCONV conv, const char* command, bool tolerateNotProcessed) {
  DdeClientTransaction(reinterpret_cast<BYTE*>(const_cast<char*>(command)), static_cast<DWORD>(std::strlen(command) + 1),
                       conv, nullptr, 0, XTYP_EXECUTE, TransactionTimeout, nullptr);
  const UINT code = DdeGetLastError(Inst);
  if (code == DMLERR_NO_ERROR) return true;
  if (code == DMLERR_NOTPROCESSED) {
    if (tolerateNotProcessed) return false;
    throw Exception("DDE: Befehl nicht erfolgreich ausgeführt");
  }
  throw Exception(Format("DDE: Fehler während Programmausführung (code: %d)", static_cast<int>(code)));
}

bool TDDE::ExecuteString(HCONV conv, const std::string& command, bool tolerateNotProcessed) {
  return Execute(conv, command.c_str(), tolerateNotProcessed);
}

void TDDE::Request(HCONV conv, HSZ item, UINT format, HDDEDATA& data, const BYTE*& pointer, DWORD& size) {
  data = DdeClientTransaction(nullptr, 0, conv, item, format, XTYP_REQUEST, TransactionTimeout, nullptr);
  if (!data)
    throw Exception(Format("DDE: Fehler während Befehlsabfrage (code: %d)", static_cast<int>(DdeGetLastError(Inst))));
  pointer = DdeAccessData(data, &size);
  if (!pointer)
    throw Exception(Format("DDE: Fehler beim Datenzugriff (code: %d)", static_cast<int>(DdeGetLastError(Inst))));
}

void TDDE::UnaccessData(HDDEDATA data) { DdeUnaccessData(data); }

std::string RequestText(TDDE& dde, HCONV conv, HSZ item) {
  HDDEDATA data = nullptr;
  const BYTE* pointer = nullptr;
  DWORD size = 0;
  try {
    dde.Request(conv, item, CF_TEXT, data, pointer, size);
  } catch (...) {
    if (data) DdeFreeDataHandle(data);
    throw;
  }
  const char* text = reinterpret_cast<const char*>(pointer);
  std::string result(text, strnlen(text, size));
  dde.UnaccessData(data);
  DdeFreeDataHandle(data);  // the client owns the data of a synchronous request
  return result;
}
