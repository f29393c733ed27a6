#pragma once

// Texts the window layer itself shows. UTF-8 sources; cp932 bytes in the Windows build.
namespace velmora::win32::framework_strings {

inline constexpr char kListCapacityError[] = "リストに項目を追加できません";
inline constexpr char kUnknownError[] = "不明なエラーが発生しました";

}  // namespace velmora::win32::framework_strings
