#pragma once

#include <windows.h>

namespace velmora::win32 {

// A window message as a handler receives it; the handler sets Result when the message has one.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

}  // namespace velmora::win32
