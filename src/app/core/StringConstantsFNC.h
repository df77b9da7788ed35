#pragma once
// Messages of the save and copy commands.

inline constexpr char16_t sCannotSaveToThisFile[] = u"Cannot save to this file";
inline constexpr char16_t sCannotCopyToClipboard[] = u"Cannot copy to clipboard";
inline constexpr char16_t sCannotOpenTheFile[] =
    u"Cannot open the file. If you have it opened in Excel, please close there and try again.";
