#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdfengine {
namespace {

std::vector<std::string> Tokens(std::string_view content) {
  std::vector<std::string> tokens;
  int32_t position = 1;
  for (;;) {
    const std::string_view token = NextToken(content, position);
    if (token.empty()) break;
    tokens.emplace_back(token);
  }
  EXPECT_EQ(position, static_cast<int32_t>(content.size()) + 1) << content;
  return tokens;
}

struct TokenCase {
  const char* content;
  std::vector<std::string> tokens;
};

TEST(ContentTokenizer, SplitsContentIntoExactTokens) {
  const TokenCase cases[] = {
      {"BT /F1 12 Tf 72 712 Td (Hello) Tj ET", {"BT", "/F1", "12", "Tf", "72", "712", "Td", "(Hello)", "Tj", "ET"}},
      // Strings: escapes, nesting, and an escaped backslash before the closing parenthesis.
      {"(a\\)b) Tj", {"(a\\)b)", "Tj"}},
      {"(a(b)c)Tj", {"(a(b)c)", "Tj"}},
      {"(a\\\\)b", {"(a\\\\)", "b"}},
      {"<48656C6C6F>Tj", {"<48656C6C6F>", "Tj"}},
      // Dictionaries end at the first ">>"; the rest is tokenized normally.
      {"/P <</MCID 0>> BDC", {"/P", "<</MCID 0>>", "BDC"}},
      {"<< /A << /B 1 >> >> BDC", {"<< /A << /B 1 >>", ">>", "BDC"}},
      // A dictionary that ends the content keeps both closing brackets.
      {"/OC <</A 1>>", {"/OC", "<</A 1>>"}},
      // Names, brackets and the apostrophe operator.
      {"/F1/F2", {"/F1", "/F2"}},
      {"[(Hel) -20 (lo)]TJ", {"[", "(Hel)", "-20", "(lo)", "]", "TJ"}},
      {"(a)'", {"(a)", "'"}},
      {"12.5 -3 \"", {"12.5", "-3", "\""}},
      {"1 2 (x)\"", {"1", "2", "(x)", "\""}},
      // Comments between tokens, several in a row; "%" inside a regular token is not one.
      {"q % save\n% again\r1 0 0 1 0 0 cm Q", {"q", "1", "0", "0", "1", "0", "0", "cm", "Q"}},
      {"0 0 m%x", {"0", "0", "m%x"}},
      {"  % only a comment\n\t ", {}},
      {" \n%", {}},
      // One byte at the very end, after white space or right after a closing token.
      {"q Q", {"q", "Q"}},
      {"<41>'", {"<41>", "'"}},
      {"<<>>Q", {"<<>>", "Q"}},
      {"[]Q", {"[", "]", "Q"}},
      // Unterminated strings run to the end.
      {"(abc", {"(abc"}},
      {"<414", {"<414"}},
      {"<</A 1", {"<</A 1"}},
      {"", {}},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(Tokens(c.content), c.tokens);
  }
}

TEST(ContentTokenizer, TokensAreViewsIntoTheContent) {
  const std::string content = "BT (abc) Tj ET";
  int32_t position = 1;
  NextToken(content, position);
  const std::string_view string = NextToken(content, position);
  EXPECT_EQ(string.data(), content.data() + 3);
  EXPECT_EQ(position, 9);
}

}  // namespace
}  // namespace pdfengine
