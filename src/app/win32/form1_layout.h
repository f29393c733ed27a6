#pragma once

#include <initializer_list>

#include "framework/anchors.h"

namespace velmora::win32 {

// The layout of Form1 as data, in the order the layout lists its controls; the window reads it
// when it is constructed. Positions are pixels at 96 pixels per inch within the parent's client
// area. The UTF-8 texts are cp932 bytes in the Windows build.
enum class ControlKind { Label, ListBox, Edit, GroupBox, RadioButton };

struct ControlLayout {
  const char* Name;
  ControlKind Kind;
  const char* Parent;  // nullptr: the window
  Bounds Position;
  unsigned Anchors;
  const char* Text;
  std::initializer_list<const char*> Items;
  bool Enabled;
  bool Checked;
  int TabOrder;  // -1: takes no focus
};

inline constexpr int kForm1ClientWidth = 421;
inline constexpr int kForm1ClientHeight = 265;
inline constexpr char kForm1Caption[] = "Velmora";

inline const ControlLayout kForm1Layout[] = {
    {"Label1",
     ControlKind::Label,
     nullptr,
     {4, 64, 60, 13},
     akLeft | akTop,
     "対象拡張子",
     {},
     false,
     false,
     -1},
    {"Label2",
     ControlKind::Label,
     nullptr,
     {8, 40, 120, 13},
     akLeft | akTop,
     "ファイル名フォーマット形式",
     {},
     true,
     false,
     -1},
    {"Label3",
     ControlKind::Label,
     nullptr,
     {304, 40, 106, 13},
     akLeft | akTop,
     "(formatdatetime依存)",
     {},
     true,
     false,
     -1},
    {"Label4",
     ControlKind::Label,
     nullptr,
     {8, 8, 104, 13},
     akLeft | akTop,
     "ファイルドロップを行うと",
     {},
     true,
     false,
     -1},
    {"Label5",
     ControlKind::Label,
     nullptr,
     {280, 8, 125, 13},
     akLeft | akTop,
     "でファイル名を変更します。",
     {},
     true,
     false,
     -1},
    {"ListBox1",
     ControlKind::ListBox,
     nullptr,
     {136, 80, 282, 181},
     akLeft | akTop | akRight | akBottom,
     "",
     {},
     true,
     false,
     0},
    {"FilterListBox",
     ControlKind::ListBox,
     nullptr,
     {4, 80, 129, 181},
     akLeft | akTop | akBottom,
     "",
     {"bmp", "jpg", "png"},
     false,
     false,
     1},
    {"Edit1",
     ControlKind::Edit,
     nullptr,
     {136, 36, 165, 21},
     akLeft | akTop,
     "yyyymmddhhnnss",
     {},
     true,
     false,
     2},
    {"GroupBox1",
     ControlKind::GroupBox,
     nullptr,
     {116, 4, 157, 25},
     akLeft | akTop,
     "",
     {},
     true,
     false,
     3},
    {"RadioButton2",
     ControlKind::RadioButton,
     "GroupBox1",
     {80, 4, 69, 17},
     akLeft | akTop,
     "更新日時",
     {},
     true,
     true,
     0},
    {"RadioButton1",
     ControlKind::RadioButton,
     "GroupBox1",
     {4, 4, 73, 17},
     akLeft | akTop,
     "作成日時",
     {},
     true,
     false,
     1},
};

}  // namespace velmora::win32
