// Any bytes read as an OFX statement: no crash, no hang, no read out of bounds. What is
// read is written as OFX again and read back: the second reading must find every
// transaction the writer wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtl/StringList.h"
#include "rtl/TextEncoding.h"
#include "transactions/OFXParser.h"
#include "transactions/ParsedTransaction.h"

namespace {
// Statement files are far smaller; larger inputs only repeat work.
constexpr size_t kMaxInput = 1 << 20;

int Read(const rtl::TStringList& lines, TParsedTransactionList& into) {
  return TOFXParser::ParseStrings(lines, u"fuzz.ofx", [](int, int) { return true; },
                                  [&](std::unique_ptr<TParsedTransaction> T) { into.push_back(std::move(T)); });
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  rtl::TStringList lines;
  lines.SetText(rtl::DecodeTextAuto(std::string_view(reinterpret_cast<const char*>(data), size)).Text);
  TParsedTransactionList first;
  Read(lines, first);

  std::vector<TParsedTransaction*> list;
  for (const auto& T : first) list.push_back(T.get());
  rtl::TStringList written;
  TOFXParser::AddOFXHeader(written, u"");
  TOFXParser::AddStatements(written, list, &Securities());
  TOFXParser::AddOFXFooter(written);
  int blocks = 0;
  for (int i = 0; i < written.Count(); ++i) blocks += written[i] == u"<STMTTRN>";
  rtl::TStringList back;
  back.SetText(rtl::DecodeText(TOFXParser::EncodeOFXLines(written), rtl::cpWestern));
  TParsedTransactionList second;
  if (Read(back, second) != blocks) std::abort();

  ParsedAccounts().Clear();
  FreeSecurities();
  return 0;
}
