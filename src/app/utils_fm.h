#pragma once
// Message boxes and the user's system folders and language.

#include <string>

// Shows text in the modal message dialog: Yes and No when flags holds the bit 4, else
// OK. Returns the button pressed: Yes 6, No 7, OK 1.
int MesBox(const std::u16string& text, int flags);
// Whether the user answered Yes to a Yes/No question.
bool MesBoxYN(const std::u16string& text);

// The first of the user's preferred languages; "en" when the system names none.
std::u16string GetOSLangID();
// The user's Downloads folder.
std::u16string GetDownloadsFolder();
// Where per-user settings files live (the XDG configuration folder on Linux).
std::u16string GetApplicationSupportFolder();
