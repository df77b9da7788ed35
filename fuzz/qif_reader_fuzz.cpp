// Any bytes read as a QIF file, through the choice of reader: no crash, no hang, no read
// out of bounds, and every transaction counted is handed over or kept by its account.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtl/StringList.h"
#include "rtl/TextEncoding.h"
#include "transactions/ParsedTransaction.h"
#include "transactions/ParserHelper.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  rtl::TStringList lines;
  lines.SetText(rtl::DecodeTextAuto(std::string_view(reinterpret_cast<const char*>(data), size)).Text);
  TParsedTransactionList received, memorized;
  std::vector<std::unique_ptr<TParsedCategory>> categories;
  const int n = TParserHelper::GetImportTransactions(
      lines, u"fuzz.qif", u"d/m/y", [](int, int) { return true; },
      [&](std::unique_ptr<TParsedTransaction> T) { received.push_back(std::move(T)); },
      [&](std::unique_ptr<TParsedCategory> C) { categories.push_back(std::move(C)); },
      [&](std::unique_ptr<TParsedTransaction> T) { memorized.push_back(std::move(T)); }, {}, u"USD");
  if (n != static_cast<int>(received.size() + memorized.size())) std::abort();
  received.clear();
  memorized.clear();
  ParsedAccounts().Clear();
  FreeSecurities();
  return 0;
}
