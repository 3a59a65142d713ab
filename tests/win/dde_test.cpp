/*
 * Checks TDDE and its helper classes over real DDEML conversations, first with TTestDdeServer,
 * then with no server, then with the system's program manager. The path runs from string handles
 * through a conversation to a command or a request, whose failure comes back as false or as an
 * exception with a German text. A TDDE is created before its strings and conversations, since
 * DDEML ties them to its instance.
 */
#include "system/dde.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstring>
#include <functional>

#include "common/errors.h"
#include "common/shellfolders.h"
#include "common/sysdirs.h"
#include "common/winplatform.h"
#include "tests/win/dde_testserver.h"
#include "tests/win/win_testutil.h"

namespace {

const char* const Description = "\"Ob Group\",OBGROUP.GRP,2\r\n";

// Wine's DDEML refuses every second request of a conversation (DMLERR_NOTPROCESSED although the
// server answered), so each request below has a conversation of its own.
TEST(TDDE, OwnServerCommandsAndRequests) {
  TTestDdeServer server("OBTEST", {{"Ob Group", Description}});
  TDDE dde;
  ASSERT_NE(dde.Inst, 0u);
  HSZ name = dde.CreateStringHandle("OBTEST");
  HCONV conv = dde.Connect(name, name);
  EXPECT_TRUE(dde.Execute(conv, "[Accept]", false));
  // The last argument decides how a refused command is reported: true returns false, while false
  // throws the message checked next.
  EXPECT_FALSE(dde.ExecuteString(conv, "[Refuse]", true));
  EXPECT_EQ(MessageOf([&] { dde.Execute(conv, "[Refuse]", false); }), "DDE: Befehl nicht erfolgreich ausgeführt");

  HSZ item = dde.CreateStringHandle("Ob Group");
  HDDEDATA data = nullptr;
  const BYTE* pointer = nullptr;
  DWORD size = 0;
  dde.Request(conv, item, CF_TEXT, data, pointer, size);
  EXPECT_STREQ(reinterpret_cast<const char*>(pointer), Description);
  // The server sends the terminating null as well, so the 26 characters of Description arrive as
  // 27 bytes.
  EXPECT_EQ(size, std::strlen(Description) + 1);
  // The pointer is valid only until the data is released here, and a block obtained by a request
  // is the client's to free, so reading comes before both calls.
  dde.UnaccessData(data);
  DdeFreeDataHandle(data);
  dde.Disconnect(conv);
  EXPECT_EQ(conv, nullptr);

  {
    TDDEConversation second(dde, name, name);
    EXPECT_EQ(RequestText(dde, second.Get(), item), Description);
  }
  HSZ missing = dde.CreateStringHandle("No Such Group");
  {
    TDDEConversation third(dde, name, name);
    // An item absent from the server's replies gets a null answer, which must surface as an
    // exception and not as empty data.
    EXPECT_EQ(MessageOf([&] { dde.Request(third.Get(), missing, CF_TEXT, data, pointer, size); }),
              "DDE: Fehler während Befehlsabfrage (code: 16393)");
  }
  for (HSZ* handle : {&name, &item, &missing}) {
    dde.FreeStringHandle(*handle);
    EXPECT_EQ(*handle, nullptr);
  }
}

TEST(TDDE, ConnectWithoutAServer) {
  TDDE dde;
  TDDEString name(dde, "OBNOSUCHSERVICE");
  EXPECT_EQ(MessageOf([&] { TDDEConversation conv(dde, name.Get(), name.Get()); }),
            "DDE: Konnte keine DDE-Verbindung aufbauen (code: 16394)");
}

// Wine's explorer serves the program manager once the desktop runs (it starts with the first
// window of the prefix).
TEST(TDDE, ProgramManagerGroupsAndItems) {
  InitShellIsNew();
  const std::string groupDir = ShellFolderPath(CSIDL_PROGRAMS) + "\\Ob Sys Test";
  TDDE dde;
  TDDEString progman(dde, "PROGMAN");
  {
    TDDEConversation conv(dde, progman.Get(), progman.Get());
    EXPECT_TRUE(dde.ExecuteString(conv.Get(), "[CreateGroup(\"Ob Sys Test\")]", false));
    EXPECT_TRUE(dde.ExecuteString(conv.Get(), "[ShowGroup(\"Ob Sys Test\",5)]", false));
    const std::string addItem = "[AddItem(\"" + SystemDirPath() + "\\notepad.exe\",\"Ob Note\")]";
    // AddItem names no group: it goes into the active one, so creating and showing the group must
    // come first.
    EXPECT_TRUE(dde.ExecuteString(conv.Get(), addItem, false));
    EXPECT_FALSE(dde.ExecuteString(conv.Get(), "[NoSuchCommand()]", true));

    TDDEString groups(dde, "GROUPS");
    const std::string list = RequestText(dde, conv.Get(), groups.Get());
    EXPECT_NE(list.find("Ob Sys Test\r\n"), std::string::npos) << list;
    EXPECT_TRUE(PathExists(groupDir + "\\Ob Note.lnk"));
  }
  {
    // Wine refuses the request for a group's description (asked in a conversation of its own,
    // see above).
    TDDEConversation conv(dde, progman.Get(), progman.Get());
    TDDEString group(dde, "Ob Sys Test");
    EXPECT_EQ(MessageOf([&] { RequestText(dde, conv.Get(), group.Get()); }),
              "DDE: Fehler während Befehlsabfrage (code: 16393)");
    // Takes the test's group away again; true keeps a refusal from throwing out of this cleanup.
    dde.ExecuteString(conv.Get(), "[DeleteGroup(\"Ob Sys Test\")]", true);
  }
}

}  // namespace
