#include "pdfstatement/PasswordPrompt.h"

#include <utility>

namespace {

TPasswordPrompt& InstalledPrompt() {
  static TPasswordPrompt prompt;
  return prompt;
}

std::u16string& InstalledCaption() {
  static std::u16string caption;
  return caption;
}

}  // namespace

TPasswordPrompt SetPasswordPrompt(TPasswordPrompt prompt, std::u16string caption) {
  InstalledCaption() = std::move(caption);
  return std::exchange(InstalledPrompt(), std::move(prompt));
}

std::optional<std::u16string> InputQuery(const std::u16string& caption,
                                         const std::u16string& prompt) {
  // A copy, so that a prompt that installs another one while it runs stays alive.
  TPasswordPrompt ask = InstalledPrompt();
  if (!ask) return std::nullopt;
  return ask(caption, prompt);
}

std::optional<std::u16string> AskPDFPassword() {
  // A copy: the prompt may install another caption while it asks.
  const std::u16string caption = InstalledCaption();
  return InputQuery(caption, u"PDF Password:");
}
