#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/naming/system_locale.h"
#include "framework/form.h"

namespace velmora::win32 {

// The application object: the program's title and icon, its hidden top-level window that
// receives the system's broadcasts, its forms (the first is the main window), the message loop
// and the error display. One per process; `Application` refers to it while it lives.
class TApplication {
 public:
  // locale: the text rules the title and the error texts are read by, loaded before this.
  explicit TApplication(const SystemLocale& locale);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Destroys the forms, the main window last, then the hidden window.
  ~TApplication();

  void Initialize() {}

  // Whether the main window holds the program's task-bar entry; set before it is created.
  bool MainFormOnTaskBar = false;
  // Runs first whenever the hidden window receives a settings-change notice or "TaskbarCreated".
  std::function<void()> OnSettingChange;

  // Constructs a form owned by the application, stores it in reference and creates its native
  // window; the first form created is the main window.
  template <class Form, class... Args>
  void CreateForm(Form*& reference, Args&&... args) {
    auto form = std::make_unique<Form>(*this, std::forward<Args>(args)...);
    reference = form.get();
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    created->HandleNeeded();
    if (mainForm_ == nullptr) mainForm_ = created;
  }

  // Shows the main window by the start-up show request, then handles messages until the
  // program is told to terminate.
  void Run(int showCommand);
  // The show request: 3 (maximised) opens the window maximised, 7 (minimised, not activated)
  // as a task-bar button the user can restore; any other is the ordinary show.
  void ShowMainForm(int showCommand);
  // Handles every message waiting in the queue, then returns (the loop's body without the wait).
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // The end of the user's logon or shutdown has come: the exit steps at once, then the end.
  [[noreturn]] void EndSession();

  // The error display: the modal error box, titled with the application title.
  void ReportError(const std::string& message);
  void HandleException(const std::exception& error);

  const std::string& Title() const { return title_; }
  HICON Icon() const { return icon_; }
  HWND Handle() const { return handle_; }
  TForm* MainForm() const { return mainForm_; }
  UINT TaskbarCreatedMessage() const { return taskbarCreated_; }

  // Runs a window procedure's body inside the catch every window of the program has: an error
  // goes to the error display and the message counts as handled.
  template <class Body>
  static LRESULT Guarded(Body&& body) {
    try {
      return body();
    } catch (const std::exception& error) {
      HandleEscaped(&error);
    } catch (...) {
      HandleEscaped(nullptr);
    }
    return 0;
  }

 private:
  static LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static void HandleEscaped(const std::exception* error);
  LRESULT HiddenWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ProcessMessage(MSG& message);
  void DestroyForms();

  const SystemLocale& locale_;
  std::string title_;
  HICON icon_ = nullptr;
  HWND handle_ = nullptr;
  UINT taskbarCreated_ = 0;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication* Application;

}  // namespace velmora::win32
