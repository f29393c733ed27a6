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

// What paint draws into dc, in a 32-bit top-down bitmap of width × height selected into it
// for the call, read back as a Picture.
template <typename Paint>
Picture PaintedPicture(HDC dc, int width, int height, Paint paint) {
  Picture picture;
  picture.Width = width;
  picture.Height = height;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  paint();
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  picture.Pixels.assign(pixels, pixels + width * height);
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  return picture;
}

// text as the font draws it, black on white, in a bitmap of its own extent.
inline Picture DrawnText(const std::string& text, HFONT font) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ previousFont = SelectObject(dc, font);
  RECT extent = {0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
            DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
  Picture picture = PaintedPicture(dc, extent.right, extent.bottom, [&] {
    FillRect(dc, &extent, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_NOPREFIX | DT_SINGLELINE);
  });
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
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  HDC source = GetWindowDC(window);
  HDC dc = CreateCompatibleDC(source);
  Picture picture = PaintedPicture(dc, width, height,
                                   [&] { BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY); });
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
