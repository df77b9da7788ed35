#pragma once
// The question for the password of a protected PDF file. The window installs the dialog
// that asks the user; tests install a script. With nothing installed the question counts
// as cancelled, so code below the window never blocks on a user.

#include <functional>
#include <optional>
#include <string>

// Asks with a caption and a prompt; the answer, or nothing when the user cancelled.
using TPasswordPrompt = std::function<std::optional<std::u16string>(const std::u16string& caption,
                                                                    const std::u16string& prompt)>;

// Installs the prompt for the whole program (an empty function removes it) with the
// caption its PDF password question carries (the window hands in the application's
// name), and returns the prompt it replaces.
TPasswordPrompt SetPasswordPrompt(TPasswordPrompt prompt, std::u16string caption = {});

// Asks the installed prompt; nothing when none is installed.
std::optional<std::u16string> InputQuery(const std::u16string& caption,
                                         const std::u16string& prompt);

// Asks for a PDF file's password with the installed caption and "PDF Password:" as
// prompt.
std::optional<std::u16string> AskPDFPassword();
