#pragma once
// Opening a web page in the user's browser.

#include <string>

// Hands an http or https address to the desktop, which opens it in the default
// browser. Any other address (a file, a program, a script) is ignored: nothing is
// ever run through a shell.
void BrowseURL(const std::u16string& url);
