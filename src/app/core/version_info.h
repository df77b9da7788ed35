#pragma once
// The program's version text: its base version, and the suffix the installer leaves in
// a small text file beside the program's resources.

#include <string>

inline constexpr char16_t BaseVersion[] = u"3.8.6";

// BaseVersion, followed by "-" and the first line of originFile (at most 50
// characters, blanks and control characters removed at both ends) when the file exists
// and that line is not empty. Any failure while reading gives BaseVersion.
std::u16string VersionText(const std::string& originFile);
