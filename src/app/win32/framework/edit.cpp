#include "framework/edit.h"

namespace velmora::win32 {

TControl::CreateParams TEdit::MakeCreateParams() const {
  return {"EDIT", WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE};
}

// A limit of 0 lifts the system's default of 32,767 characters to the most it can hold.
void TEdit::AfterCreate() {
  SendMessageA(Handle(), EM_LIMITTEXT, 0, 0);
}

}  // namespace velmora::win32
