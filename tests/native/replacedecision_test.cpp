// Keeping or replacing an existing destination file: every rule of the decision, through a host
// that records what was asked of the system and of the user.
#include "install/replacedecision.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"

namespace {

// What the existing file is like, and how the user answers; set up by chained calls.
struct Existing {
  std::optional<std::pair<int32_t, int32_t>> version;  // none: no version resource
  std::optional<uint64_t> localTime;                   // none: the time cannot be read
  bool keepNewer = false;                              // answer to the "newer" question
  bool overwrite = false;                              // answer to the overwrite question
  // ClearReadOnly counts this down, and the file reads as read-only while it is above zero. 0
  // means it was writable from the start.
  int readOnlyRounds = 0;                              // read-only until cleared this often
  // Used up in order, one for each question: true is Ignore, false is Retry. Asking more often
  // than there are answers ends in EAbort.
  std::vector<bool> readOnlyIgnore;                    // answers to the read-only question

  Existing& Version(int32_t ms, int32_t ls) {
    version = {ms, ls};
    return *this;
  }
  Existing& Time(uint64_t time) {
    localTime = time;
    return *this;
  }
  Existing& KeepsNewer() {
    keepNewer = true;
    return *this;
  }
  Existing& Overwrites() {
    overwrite = true;
    return *this;
  }
  // The two arguments go together: ReadOnly(2, {false, false}) describes a file that is still
  // read-only after the first Retry and writable after the second, so two answers are needed.
  Existing& ReadOnly(int rounds, std::vector<bool> ignoreAnswers) {
    readOnlyRounds = rounds;
    readOnlyIgnore = std::move(ignoreAnswers);
    return *this;
  }
};

// Plays both the system and the user for KeepExistingFile. It answers from its own copy of an
// Existing and logs each read, question and attribute change in calls, so a test can check the
// order as well as the result. The read-only state and the question index change as it answers, so
// one host serves one decision.
class RecordingHost : public ReplaceHost {
 public:
  explicit RecordingHost(Existing existing) : e_(std::move(existing)) {}

  std::vector<std::string> calls;
  std::string stepText;

  bool ExistingVersion(int32_t& ms, int32_t& ls) override {
    calls.push_back("version");
    // The attempt is logged before it fails, so a case without a version resource still expects
    // "version" in its calls. The two outputs stay as they were.
    if (!e_.version) return false;
    ms = e_.version->first;
    ls = e_.version->second;
    return true;
  }
  bool ExistingLocalTime(uint64_t& time) override {
    calls.push_back("time");
    if (!e_.localTime) return false;
    time = *e_.localTime;
    return true;
  }
  bool AskKeepNewer() override {
    calls.push_back("ask newer");
    return e_.keepNewer;
  }
  bool AskOverwrite() override {
    calls.push_back("ask overwrite");
    return e_.overwrite;
  }
  // Not logged, so the expected call lists show the questions and clearings but not how often the
  // attribute was looked at.
  bool ExistingIsReadOnly() override { return e_.readOnlyRounds > 0; }
  bool AskReadOnlyIgnore() override {
    calls.push_back("ask read-only");
    const size_t index = readOnlyQuestions_++;
    // Running out of answers stands for the user choosing Abort. It also ends a loop that asks
    // more often than the case foresees, instead of letting it run on.
    if (index >= e_.readOnlyIgnore.size()) throw EAbort();
    return e_.readOnlyIgnore[index];
  }
  void ClearReadOnly() override {
    calls.push_back("clear read-only");
    // This alone ends the Retry loop: with two rounds the first clearing leaves 1, the file still
    // counts as read-only and the question comes again.
    --e_.readOnlyRounds;
  }
  void SetStepText(const std::string& text) override { stepText = text; }

 private:
  Existing e_;
  size_t readOnlyQuestions_ = 0;
};

// File version 1.0.0.1 (MS 00010000h, LS 1) dated at time 1000.
FileRecord NewFile(uint8_t replaceMode, uint8_t flags = 0, uint8_t flags2 = ff2HasVersion) {
  FileRecord file;
  file.ReplaceMode = replaceMode;
  file.FileFlags = flags;
  file.FileFlags2 = flags2;
  file.VersionMS = 0x00010000;
  file.VersionLS = 1;
  // The time cases lie just around this value: 999 is earlier, 1000 equal and 1001 later.
  file.FileTimeLow = 1000;
  return file;
}

struct Case {
  const char* name;
  FileRecord file;
  Existing existing;
  bool kept;
  // The exact calls in order; an empty list means the decision was made without asking the system
  // or the user anything that is logged.
  std::vector<std::string> calls;
};

TEST(ReplaceDecision, Rules) {
  // The cases follow the order of the decision: mode, version, time if the versions are equal, the
  // "newer" question, the overwrite question and last the read-only question. Answers not set in a
  // case are No, so Version(0x00020000, 0) without KeepsNewer() replaces the file after "ask
  // newer".
  const Case cases[] = {
      {"install only if missing: kept without reading it",
       NewFile(ReplaceIfMissing),
       Existing().Version(0, 0),
       true,
       {}},
      {"existing 1.0.0.0 is older than 1.0.0.1",
       NewFile(ReplaceNormal),
       Existing().Version(0x00010000, 0),
       false,
       {"version"}},
      {"existing 2.0 is newer: Yes keeps it",
       NewFile(ReplaceNormal),
       Existing().Version(0x00020000, 0).KeepsNewer(),
       true,
       {"version", "ask newer"}},
      {"existing 2.0 is newer: No replaces it",
       NewFile(ReplaceNormal),
       Existing().Version(0x00020000, 0),
       false,
       {"version", "ask newer"}},
      {"newer, No, then the overwrite question",
       NewFile(ReplaceNormal, ffConfirmReplace),
       Existing().Version(0x00020000, 0).Overwrites(),
       false,
       {"version", "ask newer", "ask overwrite"}},
      {"unless newer: a newer file is kept without asking",
       NewFile(ReplaceUnlessNewer),
       Existing().Version(0x00010000, 2),
       true,
       {"version"}},
      {"versions compare signed: 80000000h is below 1.0",
       NewFile(ReplaceUnlessNewer),
       Existing().Version(INT32_MIN, 0),
       false,
       {"version"}},
      {"the low part compares signed too",
       NewFile(ReplaceUnlessNewer),
       Existing().Version(0x00010000, -1),
       false,
       {"version"}},
      {"equal versions without the time rule: kept",
       NewFile(ReplaceNormal),
       Existing().Version(0x00010000, 1),
       true,
       {"version"}},
      {"equal versions, equal time: kept",
       NewFile(ReplaceNormal, 0, ff2HasVersion | ff2CompareTimeIfSameVersion),
       Existing().Version(0x00010000, 1).Time(1000),
       true,
       {"version", "time"}},
      {"equal versions, later time: asked",
       NewFile(ReplaceNormal, 0, ff2HasVersion | ff2CompareTimeIfSameVersion),
       Existing().Version(0x00010000, 1).Time(1001).KeepsNewer(),
       true,
       {"version", "time", "ask newer"}},
      {"equal versions, later time, unless newer: kept",
       NewFile(ReplaceUnlessNewer, 0, ff2HasVersion | ff2CompareTimeIfSameVersion),
       Existing().Version(0x00010000, 1).Time(1001),
       true,
       {"version", "time"}},
      {"equal versions, earlier time: replaced",
       NewFile(ReplaceNormal, 0, ff2HasVersion | ff2CompareTimeIfSameVersion),
       Existing().Version(0x00010000, 1).Time(999),
       false,
       {"version", "time"}},
      {"equal versions, unreadable time: replaced",
       NewFile(ReplaceNormal, 0, ff2HasVersion | ff2CompareTimeIfSameVersion),
       Existing().Version(0x00010000, 1),
       false,
       {"version", "time"}},
      {"no version in the entry: nothing compared",
       NewFile(ReplaceNormal, 0, 0),
       Existing().Version(0x00090000, 0),
       false,
       {}},
      {"always: nothing compared", NewFile(ReplaceAlways), Existing().Version(0x00090000, 0), false, {}},
      {"no version resource in the existing file", NewFile(ReplaceUnlessNewer), Existing(), false, {"version"}},
      {"confirm: No keeps",
       NewFile(ReplaceAlways, ffConfirmReplace),
       Existing().Version(0, 0),
       true,
       {"ask overwrite"}},
      {"confirm: Yes replaces",
       NewFile(ReplaceAlways, ffConfirmReplace),
       Existing().Version(0, 0).Overwrites(),
       false,
       {"ask overwrite"}},
      {"read-only: Ignore keeps",
       NewFile(ReplaceAlways),
       Existing().Version(0, 0).ReadOnly(1, {true}),
       true,
       {"ask read-only"}},
      {"read-only: Retry clears it and asks again while it stays",
       NewFile(ReplaceAlways),
       Existing().Version(0, 0).ReadOnly(2, {false, false}),
       false,
       {"ask read-only", "clear read-only", "ask read-only", "clear read-only"}},
  };
  for (const Case& c : cases) {
    // A new host for each case, since a decision uses up its read-only rounds and answers and adds
    // to its calls.
    RecordingHost host(c.existing);
    EXPECT_EQ(c.kept, KeepExistingFile(c.file, host)) << c.name;
    // Comparing the whole list also catches a superfluous question, which the result alone would
    // not show.
    EXPECT_EQ(c.calls, host.calls) << c.name;
  }
}

TEST(ReplaceDecision, StepTextNamesWhatIsBeingDone) {
  // An Existing without a version leads to replacement with no question asked, so the text for
  // reading is the last one set.
  RecordingHost reading(Existing{});
  KeepExistingFile(NewFile(ReplaceNormal), reading);
  EXPECT_EQ(StepReadingExisting, reading.stepText);

  // stepText holds only the latest text, so this shows that the text for attributes is set after
  // the one for reading.
  RecordingHost attributes(Existing().ReadOnly(1, {false}));
  KeepExistingFile(NewFile(ReplaceNormal), attributes);
  EXPECT_EQ(StepChangingAttributes, attributes.stepText);
}

TEST(ReplaceDecision, AbortInTheReadOnlyQuestionPassesThrough) {
  // With no answers prepared, the first read-only question throws. The exception has to leave
  // KeepExistingFile, as a caught one would turn the abort into a decision to keep or replace.
  RecordingHost host(Existing().ReadOnly(1, {}));
  EXPECT_THROW(KeepExistingFile(NewFile(ReplaceNormal), host), EAbort);
}

}  // namespace
