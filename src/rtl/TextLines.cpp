/*
 * Hands out lines one at a time, either from a string list by index or from a file's bytes. For
 * the bytes, unmarked valid UTF-8 is split and decoded a line at a time, and any other file is
 * decoded whole first. In the decoded case, Next and Peek share two buffers that take turns, so
 * the line Peek returned becomes the current line without a copy.
 */
#include "rtl/TextLines.h"

#include "rtl/Strings.h"

namespace rtl {

bool TListLines::Next(std::u16string_view& line) {
  if (index_ >= list_.Count()) return false;
  line = list_[index_++];
  return true;
}

bool TListLines::Peek(std::u16string_view& line) {
  if (index_ >= list_.Count()) return false;
  line = list_[index_];
  return true;
}

template <typename Char>
bool TDecodedLines::Split(std::basic_string_view<Char> in, size_t& at,
                          std::basic_string_view<Char>& line) {
  const size_t n = in.size();
  if (at >= n) return false;
  size_t p = at;
  while (p < n && in[p] != Char('\r') && in[p] != Char('\n')) ++p;
  line = in.substr(at, p - at);
  if (p < n && in[p] == Char('\r')) ++p;
  if (p < n && in[p] == Char('\n')) ++p;
  at = p;
  return true;
}

TDecodedLines::TDecodedLines(std::string_view bytes, int fallbackCodePage) {
  size_t bomLength = 0;
  if (DetectBom(bytes, bomLength) == 0) {
    // CR and LF never stand inside a UTF-8 sequence, so the file is valid UTF-8 exactly
    // when each of its lines is.
    bool valid = true;
    std::string_view line;
    // buffers_[0] serves only as scratch here; Read overwrites it later.
    for (size_t at = 0; valid && Split(bytes, at, line);) valid = TryFromUtf8(line, buffers_[0]);
    if (valid) {
      bytes_ = bytes;
      return;
    }
  }
  TDecodedText decoded = DecodeTextAuto(bytes, fallbackCodePage);
  fellBack_ = decoded.FellBack;
  text_ = std::move(decoded.Text);
}

bool TDecodedLines::Read(std::u16string& buffer, std::u16string_view& line) {
  if (!bytes_.empty()) {
    std::string_view raw;
    if (!Split(bytes_, at_, raw)) return false;
    // These bytes passed the same check in the constructor, so the result is not looked at.
    TryFromUtf8(raw, buffer);
    line = buffer;
    return true;
  }
  return Split(std::u16string_view(text_), at_, line);
}

bool TDecodedLines::Next(std::u16string_view& line) {
  if (havePeeked_) {
    havePeeked_ = false;
    // current_ now names the buffer that holds the returned line, so a following Peek fills the
    // other buffer and leaves this view intact.
    current_ = 1 - current_;
    line = peeked_;
    return true;
  }
  return Read(buffers_[current_], line);
}

bool TDecodedLines::Peek(std::u16string_view& line) {
  if (!havePeeked_) {
    if (!Read(buffers_[1 - current_], peeked_)) return false;
    havePeeked_ = true;
  }
  line = peeked_;
  return true;
}

}  // namespace rtl
