#pragma once
// The text dump of pdf_elements, shared with the tests that compare pages against
// expected dumps:
//   page<TAB>N<TAB>WIDTH<TAB>HEIGHT
//   TOP<TAB>LEFT<TAB>HEIGHT<TAB>WIDTH<TAB>KIND<TAB>TEXT      (one line per element)
// in recogniser units; KIND is text, number or date; TEXT is UTF-8 with control
// characters written as \xNN so that every element stays on one line.

#include <cstdio>
#include <string>

#include "pdfstatement/PDFStatementText.h"
#include "rtl/Strings.h"

namespace elements_dump {

enum class Level { Pieces, Words };

inline std::string Field(const std::u16string& text) {
  std::u16string visible;
  for (char16_t c : text) {
    if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      visible += rtl::FromAscii(escaped);
    } else {
      visible += c;
    }
  }
  return rtl::ToUtf8(visible);
}

inline std::string Dump(const TPageList& pages, Level level) {
  std::string out;
  for (const auto& page : pages) {
    out += "page\t" + std::to_string(page->Number) + "\t" + std::to_string(page->Width) + "\t" +
           std::to_string(page->Height) + "\n";
    const TTextElementList& elements = level == Level::Pieces ? page->Chars : page->Texts;
    for (const TTextElement* e : elements) {
      out += std::to_string(e->Top) + "\t" + std::to_string(e->Left) + "\t" +
             std::to_string(e->Height) + "\t" + std::to_string(e->Width) + "\t" +
             rtl::ToUtf8(e->ElementTypeAsString()) + "\t" + Field(e->Value()) + "\n";
    }
  }
  return out;
}

}  // namespace elements_dump
