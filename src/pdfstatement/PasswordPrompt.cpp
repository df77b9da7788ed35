#include "pdfstatement/PasswordPrompt.h"

#include <utility>

#include "app/core/app3.h"

namespace {

TPasswordPrompt& InstalledPrompt() {
  static TPasswordPrompt prompt;
  return prompt;
}

}  // namespace

TPasswordPrompt SetPasswordPrompt(TPasswordPrompt prompt) {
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
  return InputQuery(MyApp().Name, u"PDF Password:");
}
