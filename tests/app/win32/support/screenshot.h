#pragma once

#include <windows.h>
// GDI+ builds on windows.h.
#include <gdiplus.h>

#include <string>

namespace velmora::win32::testing {

// Writes what the screen shows of window, its frame included, to path as a PNG picture.
inline bool SaveScreenshot(HWND window, const std::wstring& path) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The window's own surface, frame included: under Wine the screen's device context does not
  // read back what the window drew.
  HDC source = GetWindowDC(window);
  HDC dc = CreateCompatibleDC(source);
  HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
  SelectObject(dc, previous);

  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  bool saved = false;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    {
      Gdiplus::Bitmap picture(bitmap, nullptr);
      // The PNG encoder of GDI+.
      const CLSID png = {
          0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
      saved = picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(window, source);
  return saved;
}

}  // namespace velmora::win32::testing
