#pragma once

namespace velmora::win32 {

// The layout is stated for 96 pixels per inch, where the window's font writes "0" 13 pixels
// high. Elsewhere the font grows with the screen and every edge with the font's text height.
inline constexpr int kDesignPixelsPerInch = 96;
inline constexpr int kDesignFontCharacterHeight = 11;  // Tahoma 8 points at 96 pixels per inch
inline constexpr int kDesignTextHeight = 13;

// a × b ÷ c taken to the nearest whole number, halves away from zero. c > 0.
constexpr int MulDivRounded(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long magnitude = ((product < 0 ? -product : product) * 2 + c) / (2LL * c);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

// The window font's character height on a screen of pixelsPerInch.
constexpr int ScaledFontCharacterHeight(int pixelsPerInch) {
  return MulDivRounded(kDesignFontCharacterHeight, pixelsPerInch, kDesignPixelsPerInch);
}

// One edge of the layout (a left, top, right or bottom, or a size of the client area) for a font
// whose "0" is textHeight pixels high.
constexpr int ScaleEdge(int edge, int textHeight) {
  return MulDivRounded(edge, textHeight, kDesignTextHeight);
}

static_assert(ScaledFontCharacterHeight(96) == 11);
static_assert(ScaledFontCharacterHeight(120) == 14);  // 13.75
static_assert(ScaledFontCharacterHeight(144) == 17);  // 16.5, a half taken away from zero
static_assert(ScaleEdge(421, 13) == 421);
static_assert(ScaleEdge(1, 19) == 1 && ScaleEdge(13, 26) == 26);

}  // namespace velmora::win32
