#include "pdfengine/text/RodevuPDFLibraryRendererTokenizer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace pdfengine {

namespace {

// What each byte is to the tokenizer, looked up once per byte.
enum : uint8_t {
  kWhite = 1,
  // White space and the opening delimiters end a regular token; ")", ">", "{", "}" and
  // "%" do not, so "m%x" is one token.
  kEndsRegular = 2,
  // The bytes a literal string's scan has to look at: the parentheses and the backslash.
  kStringByte = 4,
  kLineEnd = 8,
};

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (const unsigned char c : {0, 9, 10, 12, 13, 32}) classes[c] |= kWhite | kEndsRegular;
  for (const unsigned char c : {'(', '/', '<', '[', ']'}) classes[c] |= kEndsRegular;
  for (const unsigned char c : {'(', ')', '\\'}) classes[c] |= kStringByte;
  for (const unsigned char c : {10, 13}) classes[c] |= kLineEnd;
  return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

bool Is(char C, uint8_t Class) { return (kByteClasses[static_cast<unsigned char>(C)] & Class) != 0; }

}  // namespace

std::string_view NextToken(std::string_view Content, int32_t& Position) {
  // Positions are 1-based; the byte after the last one reads as 0.
  const int64_t length =
      std::min<int64_t>(static_cast<int64_t>(Content.size()), std::numeric_limits<int32_t>::max() - 2);
  const char* data = Content.data();
  auto at = [&](int64_t P) -> char { return P >= 1 && P <= length ? data[P - 1] : '\0'; };
  int64_t pos = std::max<int64_t>(Position, 1);
  auto done = [&](int64_t Start, int64_t End) {
    Position = static_cast<int32_t>(pos);
    return Content.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(End - Start));
  };

  if (pos > length) {
    Position = static_cast<int32_t>(length + 1);
    return {};
  }
  for (;;) {
    while (pos <= length && Is(data[pos - 1], kWhite)) ++pos;
    // A "%" as the very last byte is an empty comment too, so a content of white space
    // and comments yields no token.
    if (pos > length || data[pos - 1] != '%') break;
    while (pos <= length && !Is(data[pos - 1], kLineEnd)) ++pos;
  }
  if (pos > length) {
    Position = static_cast<int32_t>(pos);
    return {};
  }
  const int64_t start = pos;
  if (pos == length) {
    ++pos;
    return done(start, pos);
  }

  const char first = data[pos - 1];
  if (first == '(') {
    int depth = 1;
    bool escaped = false;
    do {
      ++pos;
      const char c = data[pos - 1];
      if (escaped) {
        escaped = false;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (c == '\\') {
        escaped = true;
      } else {
        // Bytes other than parentheses and backslashes change nothing: passed in one go.
        while (pos < length && !Is(data[pos], kStringByte)) ++pos;
      }
    } while (depth != 0 && pos < length);
    ++pos;
    return done(start, pos);
  }
  if (first == '<' && at(pos + 1) == '<') {
    // Nesting is not tracked: the token ends at the first ">>".
    do {
      ++pos;
    } while (!(data[pos - 1] == '>' && at(pos + 1) == '>') && pos < length);
    // Past both closing brackets, the second one also when it is the content's last byte.
    ++pos;
    if (pos <= length) ++pos;
    return done(start, pos);
  }
  if (first == '<') {
    do {
      ++pos;
    } while (data[pos - 1] != '>' && pos < length);
    ++pos;
    return done(start, pos);
  }
  if (first == '[' || first == ']' || first == '\'') {
    ++pos;
    return done(start, pos);
  }
  do {
    ++pos;
  } while (!Is(data[pos - 1], kEndsRegular) && pos < length);
  const bool delimiter = Is(data[pos - 1], kEndsRegular);
  if (!delimiter && pos == length) {
    ++pos;
    return done(start, pos);
  }
  const std::string_view token = Content.substr(static_cast<size_t>(start - 1), static_cast<size_t>(pos - start));
  // A delimiter that is the content's last byte is passed over with the token.
  if (pos == length) ++pos;
  Position = static_cast<int32_t>(pos);
  return token;
}

}  // namespace pdfengine
