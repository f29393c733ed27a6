/*
 * Wraps a Win32 list box that is the only store of its lines. Lines given at construction wait
 * until the window exists, and every later read or change is a message to the control.
 */
#include "framework/list_box.h"

#include <utility>

#include "framework/framework_strings.h"
#include "framework/out_of_resources.h"

namespace velmora::win32 {

TListBox::TListBox(std::string name, const Bounds& bounds, unsigned anchors,
                   std::vector<std::string> items)
    : TControl(std::move(name), bounds, anchors), initialItems_(std::move(items)) {}

TControl::CreateParams TListBox::MakeCreateParams() const {
  return {"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | LBS_NOTIFY,
          WS_EX_CLIENTEDGE};
}

void TListBox::AfterCreate() {
  // Add needs a window handle, so the constructor's lines wait until here. Clearing them
  // afterwards leaves the control as the one copy.
  for (const std::string& item : initialItems_) Add(item);
  initialItems_.clear();
}

void TListBox::Add(const std::string& item) {
  const LRESULT index =
      SendMessageA(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // Either error code means the line was not stored, so the caller learns of it rather than
  // working on a shorter list.
  if (index == LB_ERR || index == LB_ERRSPACE) {
    throw EOutOfResources(framework_strings::kListCapacityError);
  }
}

std::size_t TListBox::Count() const {
  const LRESULT count = SendMessageA(Handle(), LB_GETCOUNT, 0, 0);
  // LB_ERR is negative, so it reads as an empty list instead of wrapping to a huge size_t.
  return count < 0 ? 0 : static_cast<std::size_t>(count);
}

std::string TListBox::Item(std::size_t index) const {
  const auto at = static_cast<WPARAM>(index);
  const LRESULT length = SendMessageA(Handle(), LB_GETTEXTLEN, at, 0);
  if (length == LB_ERR) return {};
  // LB_GETTEXT writes the text and a closing zero, so the buffer is one byte longer than the text:
  // length 5 gives 6 bytes.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied =
      SendMessageA(Handle(), LB_GETTEXT, at, reinterpret_cast<LPARAM>(text.data()));
  // Trimmed to the count LB_GETTEXT returns, which leaves out the zero; an error gives an empty
  // string.
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return text;
}

void TListBox::Clear() {
  SendMessageA(Handle(), LB_RESETCONTENT, 0, 0);
}

void TListBox::Update() {
  UpdateWindow(Handle());
}

int TListBox::ItemHeight() const {
  return static_cast<int>(SendMessageA(Handle(), LB_GETITEMHEIGHT, 0, 0));
}

}  // namespace velmora::win32
