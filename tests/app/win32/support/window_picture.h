#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::win32::testing {

// The pixels of a bitmap, top row first, 32 bits each.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  friend bool operator==(const Picture&, const Picture&) = default;
};

// text as the font draws it, black on white, in a bitmap of its own extent.
inline Picture DrawnText(const std::string& text, HFONT font) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ previousFont = SelectObject(dc, font);
  RECT extent = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  Picture picture;
  picture.Width = extent.right;
  picture.Height = extent.bottom;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
  FillRect(dc, &extent, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_NOPREFIX | DT_SINGLELINE);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  picture.Pixels.assign(pixels, pixels + picture.Width * picture.Height);
  SelectObject(dc, previousBitmap);
  DeleteObject(bitmap);
  SelectObject(dc, previousFont);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return picture;
}

// What window shows, its frame included, read back from its own surface (under Wine the
// screen's device context does not read back what a window drew).
inline Picture WindowSurface(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  Picture picture;
  picture.Width = rect.right - rect.left;
  picture.Height = rect.bottom - rect.top;
  HDC source = GetWindowDC(window);
  HDC dc = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, picture.Width, picture.Height, source, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  picture.Pixels.assign(pixels, pixels + picture.Width * picture.Height);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(window, source);
  return picture;
}

// The part of picture that child, a window anywhere inside top, covers.
inline Picture PartUnder(const Picture& picture, HWND top, HWND child) {
  RECT outer, inner;
  GetWindowRect(top, &outer);
  GetWindowRect(child, &inner);
  Picture part;
  part.Width = inner.right - inner.left;
  part.Height = inner.bottom - inner.top;
  for (int y = 0; y < part.Height; ++y) {
    const auto row = picture.Pixels.begin() + (inner.top - outer.top + y) * picture.Width +
                     (inner.left - outer.left);
    part.Pixels.insert(part.Pixels.end(), row, row + part.Width);
  }
  return part;
}

inline int InkedPixels(const Picture& picture) {
  int inked = 0;
  for (std::uint32_t pixel : picture.Pixels) inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
  return inked;
}

}  // namespace velmora::win32::testing
