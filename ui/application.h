// The application object: its title, the hidden window that owns every top-level form and message
// box, the message loop, and the last handler of errors raised while the loop runs.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

class TForm;

class TApplication {
public:
  TApplication() = default;
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  const std::string& Title() const noexcept { return title_; }
  void SetTitle(const std::string& title);

  // The application window, created on first use (so a program that ends during startup never
  // creates a window). Hidden; it owns the forms, so they get no task-bar buttons of their own.
  HWND Handle();
  bool HandleAllocated() const noexcept { return handle_ != nullptr; }

  // Dispatches messages until Terminate has been called.
  void Run();
  // Dispatches every pending message and returns; used to stay responsive during long work.
  void ProcessMessages();
  // Ends Run once the messages posted before have been handled.
  void Terminate();
  bool Terminated() const noexcept { return terminated_; }

  // Reports an error that reached the top of an event: EAbort silently, everything else in a
  // message box captioned with the title. Never throws.
  void HandleException(std::exception_ptr error = std::current_exception()) noexcept;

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

  HWND handle_ = nullptr;
  std::string title_;
  bool terminated_ = false;
  std::vector<TForm*> forms_;
};

extern TApplication Application;
