// Pages of positioned words, as any PDF could give them, go through the whole statement
// walk and the conversion into transactions; nothing may crash, hang or read out of
// bounds. The input is a page dump as pdf_elements writes it (so the fixtures' dumps are
// the seeds):
//   page<TAB>N<TAB>WIDTH<TAB>HEIGHT
//   TOP<TAB>LEFT<TAB>HEIGHT<TAB>WIDTH<TAB>KIND<TAB>TEXT
// Lines that do not read are passed over; the kind is decided again from the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdfstatement/PDFStatementParser.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

// Real statements have a few hundred words a page and a few dozen pages.
constexpr size_t kMaxInput = 65536;
constexpr size_t kMaxWords = 4000;
// Coordinates beyond any page, negative ones included, are allowed; larger ones are cut
// to this, as the text sources cut theirs.
constexpr int kMaxCoordinate = 1000000;

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

int Number(const std::string& text) {
  const int value = rtl::StrToIntDef(rtl::FromUtf8(text), 0);
  return std::max(-kMaxCoordinate, std::min(value, kMaxCoordinate));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  TDateHelper::ResetState();
  TTextElement::ForgetClassifications();
  TDateHelper::ConsiderDotAsSeparator(true);
  TPDFStatementParser parser{std::unique_ptr<TPDFExtractor>()};
  TPageList pages;
  size_t words = 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(in, line) && words < kMaxWords;) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() >= 4 && f[0] == "page") {
      pages.push_back(std::make_unique<TPage>(parser.Arena()));
      TPage& page = *pages.back();
      page.Number = static_cast<int>(pages.size());
      page.Width = Number(f[2]);
      page.Height = Number(f[3]);
      if (pages.size() == 1 && f.size() > 4) page.Filename = rtl::FromUtf8(f[4]);
    } else if (f.size() >= 6 && !pages.empty()) {
      std::string text = f[5];
      for (size_t k = 6; k < f.size(); ++k) text += "\t" + f[k];
      pages.back()->Texts.push_back(parser.Arena().NewElement(
          rtl::FromUtf8(text), Number(f[0]), Number(f[1]), Number(f[2]), Number(f[3])));
      ++words;
    }
  }
  TParsedTransactionList transactions;
  parser.Run(pages, transactions);
  return 0;
}
