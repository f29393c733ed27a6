#pragma once

// The program's own message texts. The sources are UTF-8; the Windows build compiles them with
// the ANSI code page as execution character set, so these are cp932 bytes there.
namespace velmora::resource_strings {

inline constexpr char kDateEncodeError[] = "日付に変換できない値が渡されました";
inline constexpr char kTimeEncodeError[] = "時刻に変換できない値が渡されました";
inline constexpr char kInvalidOp[] = "不正な浮動小数点数演算命令";
inline constexpr char kIntDivError[] = "整数除算のオーバーフロー";

// Every text above, for a writer that finds them in its messages to write them in another
// character set (the command, in its locale's). A new text goes here too.
inline constexpr const char* kAll[] = {kDateEncodeError, kTimeEncodeError, kInvalidOp,
                                       kIntDivError};

}  // namespace velmora::resource_strings
