#pragma once
// Lines handed out one at a time, for readers that take a file line by line: the lines
// of a string list, or the lines of a file's bytes decoded one at a time, so that a
// large file is never held a second time as a whole text and a list of lines.

#include <string>
#include <string_view>

#include "rtl/StringList.h"
#include "rtl/TextEncoding.h"

namespace rtl {

class TLineSource {
 public:
  virtual ~TLineSource() = default;
  // The next line; false at the end. The view stays valid until Next is called again.
  virtual bool Next(std::u16string_view& line) = 0;
  // The line Next gives next, without taking it; false at the end. The view stays
  // valid until Next has been called twice.
  virtual bool Peek(std::u16string_view& line) = 0;
};

class TListLines : public TLineSource {
 public:
  explicit TListLines(const TStringList& list) : list_(list) {}
  bool Next(std::u16string_view& line) override;
  bool Peek(std::u16string_view& line) override;

 private:
  const TStringList& list_;
  int index_ = 0;
};

// A file's bytes as lines, decoded as DecodeTextAuto decodes the whole: by a byte-order
// mark, else as UTF-8 when every byte sequence is valid UTF-8, else in the fallback code
// page. Lines end at CR, LF or CR LF, as TStringList::SetText splits a text. Valid
// UTF-8 without a mark (by far the most common) is decoded a line at a time; any other
// file is decoded whole first. The bytes must outlive the object.
class TDecodedLines : public TLineSource {
 public:
  explicit TDecodedLines(std::string_view bytes, int fallbackCodePage = cpWestern);
  bool Next(std::u16string_view& line) override;
  bool Peek(std::u16string_view& line) override;
  bool FellBack() const { return fellBack_; }

 private:
  // The next line of `in_` from `at_` on; false at its end.
  template <typename Char>
  static bool Split(std::basic_string_view<Char> in, size_t& at, std::basic_string_view<Char>& line);
  bool Read(std::u16string& buffer, std::u16string_view& line);

  std::string_view bytes_;  // valid UTF-8 read a line at a time; empty otherwise
  std::u16string text_;     // the whole text of any other file
  size_t at_ = 0;
  bool fellBack_ = false;
  // The current line and the peeked one take turns in two buffers, so a view of either
  // stays where it points.
  std::u16string buffers_[2];
  int current_ = 0;
  std::u16string_view peeked_;
  bool havePeeked_ = false;
};

}  // namespace rtl
