// The application object: its title, the application window (zero-sized, it owns the forms and
// stands for the program in the task bar), the message loop, the main form, minimising and
// restoring, hooks on the application window's messages, and the last handler of errors raised
// while the loop runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/callback.h"

class TForm;

class TApplication {
public:
  // A hook sees every message of the application window before it is handled; returning true
  // consumes the message.
  using THook = Callback<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

  TApplication() = default;
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const std::string& Title() const noexcept { return title_; }
  void SetTitle(const std::string& title);

  // The application window, created on first use (so a program that ends during startup never
  // creates a window).
  HWND Handle();
  bool HandleAllocated() const noexcept { return handle_ != nullptr; }

  // Shows the main form (unless show is false: a run without windows) and dispatches messages
  // until Terminate has been called (closing the main form calls it).
  void Run(TForm& mainForm, bool show = true);
  TForm* MainForm() const noexcept { return mainForm_; }
  // Dispatches every pending message and returns; used to stay responsive during long work.
  void ProcessMessages();
  // Dispatches one message, waiting for one when none is pending.
  void HandleMessage();
  // Ends Run once the messages posted before have been handled.
  void Terminate();
  bool Terminated() const noexcept { return terminated_; }

  // Minimising hides the application's forms and leaves its button; restoring shows them again
  // and fires OnRestore.
  void Minimize();
  void Restore();
  bool Minimized();

  void HookMainWindow(int id, THook hook);
  void UnhookMainWindow(int id) noexcept;

  // The application became active (another program's window was active before).
  Callback<void()> OnActivate;
  Callback<void()> OnRestore;

  // Reports the error being handled, one that reached the top of an event: EAbort silently,
  // everything else in a message box captioned with the title. Never throws; to be called only
  // inside a catch block.
  void HandleException() noexcept;
  // Sees each error message that HandleException reports, before its box; returning true
  // suppresses the box (a run without windows).
  Callback<bool(const std::string& message)> OnErrorMessage;

  // The system's message box owned by the application window. Every other enabled top-level
  // window of this thread is disabled while it is open, so the box is modal for the whole program.
  int MessageBox(const char* text, const char* caption, UINT flags);

  // The forms alive, in the order they were created.
  const std::vector<TForm*>& Forms() const noexcept { return forms_; }

private:
  friend class TForm;
  void AddForm(TForm* form) { forms_.push_back(form); }
  void RemoveForm(TForm* form) noexcept;
  bool ProcessMessage();
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  std::string title_;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<TForm*> forms_;
  std::vector<std::pair<int, THook>> hooks_;
  std::vector<HWND> hiddenByMinimize_;
};

extern TApplication Application;
