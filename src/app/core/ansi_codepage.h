#pragma once
// The Windows 8-bit code page that belongs to a language: what a file written on a
// Windows machine in that language is most likely encoded in.

#include <string>

// language: an ISO 639 code, optionally followed by "-" or "_" and a region or script
// ("pl", "zh-TW", "sr_Cyrl_RS"). 1252 for a language the table does not know.
int AnsiCodePageForLanguage(const std::u16string& language);
