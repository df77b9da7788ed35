#pragma once
// Keyword tests of the recogniser, the same as TMatchHelper::Match makes them (value and
// items normalised, an item equal to, at the start of or anywhere in the value), but with
// each list split once and the value normalised once for the many lists it is tested
// against: the walk makes dozens of tests on every word of every page.

#include <string>
#include <string_view>

namespace keywords {

// A keyword list: a constant of the recogniser or a string literal, never a text made on
// the way, as its split items are found again by the address of its text.
class List {
 public:
  List(const std::u16string& list) : text_(list) {}  // NOLINT: lists convert implicitly
  List(const char16_t* literal) : text_(literal) {}  // NOLINT
  List(std::u16string&&) = delete;
  std::u16string_view Text() const { return text_; }

 private:
  std::u16string_view text_;
};

bool Match(const std::u16string& value, List list, bool exact, bool start);
// The same test for a value made for this one test (two words joined), which is neither
// looked for among the values seen lately nor remembered.
bool MatchOnce(const std::u16string& value, List list, bool exact, bool start);

// The value as the tests compare it, the same as TMatchHelper::NormalizeValue.
std::u16string Normalized(const std::u16string& value);

}  // namespace keywords
