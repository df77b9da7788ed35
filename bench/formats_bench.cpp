// Reading generated OFX and QIF statements (bytes to transactions, as a file is read)
// and writing transactions to OFX. Sizes of 5 and 50 MB show that the cost grows with
// the size and no faster: the MB/s of both should match.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "rtl/Clock.h"
#include "rtl/StringList.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"
#include "transactions/DateHelper.h"
#include "transactions/OFXParser.h"
#include "transactions/ParsedTransaction.h"
#include "transactions/QIFParser.h"

namespace {

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// Appends every piece in turn (one long "+" chain trips a false warning of g++ 12).
template <typename... Parts>
void Append(std::string& s, const Parts&... parts) {
  (s.append(parts), ...);
}

std::string MakeOfx(size_t bytes) {
  std::string s =
      "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
      "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
      "<TRNUID>0\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>122000661\n<ACCTID>10000001\n"
      "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<DTSTART>20210101\n<DTEND>20211231\n";
  for (int i = 0; s.size() < bytes; ++i) {
    Append(s, "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>2021", Pad(i % 12 + 1, 2), Pad(i % 28 + 1, 2),
           "120000.000[-5:EST]\n<TRNAMT>-", std::to_string(i % 1000), ".", Pad(i % 100, 2),
           "\n<FITID>", std::to_string(900000000 + i), "\n<NAME>PAYEE NUMBER ",
           std::to_string(i % 5000), " &amp; CO\n<MEMO>Card purchase at store ", std::to_string(i),
           "\n</STMTTRN>\n");
  }
  s += "</BANKTRANLIST>\n<LEDGERBAL>\n<BALAMT>100.00\n<DTASOF>20211231\n</LEDGERBAL>\n</STMTRS>\n"
       "</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  return s;
}

std::string MakeQif(size_t bytes) {
  std::string s = "!Type:Bank\n";
  for (int i = 0; s.size() < bytes; ++i) {
    Append(s, "D", Pad(i % 12 + 1, 2), "/", Pad(i % 28 + 1, 2), "/2021\nT-", std::to_string(i % 1000),
           ".", Pad(i % 100, 2), "\nPPayee number ", std::to_string(i % 5000),
           "\nMCard purchase at store ", std::to_string(i), "\nN", std::to_string(1000 + i % 9000),
           "\nLFood:Groceries\nCX\n^\n");
  }
  return s;
}

// The program's state as a read leaves it, emptied outside the timing. The accounts go
// first: they let go of their transactions, which are then freed in any order.
void Release(TParsedTransactionList& list) {
  ParsedAccounts().Clear();
  FreeSecurities();
  list.clear();
}

void FixState() {
  rtl::SetFixedClock({44927.5, 1000, -300});  // 2023-01-01 12:00
  TDateHelper::ResetState();
}

using TReader = int (*)(const rtl::TStringList&, const TImportItemCallback&);

// Bytes to lines (as the window reads a file) to transactions. The lines stay out of
// the timing when they go: the window keeps them to show the file's text.
void ReadBench(benchmark::State& state, const std::string& bytes, TReader read) {
  TParsedTransactionList received;
  int count = 0;
  for (auto _ : state) {
    auto lines = std::make_unique<rtl::TStringList>();
    lines->SetText(rtl::DecodeTextAuto(bytes).Text);
    count = read(*lines, [&](std::unique_ptr<TParsedTransaction> T) { received.push_back(std::move(T)); });
    state.PauseTiming();
    lines.reset();
    Release(received);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["transactions"] = count;
}

void BM_ReadOfx(benchmark::State& state) {
  FixState();
  ReadBench(state, MakeOfx(static_cast<size_t>(state.range(0)) << 20),
            [](const rtl::TStringList& lines, const TImportItemCallback& view) {
              return TOFXParser::ParseStrings(lines, u"bench.ofx", {}, view);
            });
}
BENCHMARK(BM_ReadOfx)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_ReadQif(benchmark::State& state) {
  FixState();
  ReadBench(state, MakeQif(static_cast<size_t>(state.range(0)) << 20),
            [](const rtl::TStringList& lines, const TImportItemCallback& view) {
              return TQIFParser::ParseStrings(lines, u"bench.qif", {}, view, {}, {}, {}, u"m/d/y",
                                              u"USD");
            });
}
BENCHMARK(BM_ReadQif)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_WriteOfx(benchmark::State& state) {
  FixState();
  TOFXParser::ResetWriterSettings();
  TOFXParser::SetDeterministicReference(true);
  TParsedTransactionList owned;
  std::vector<TParsedTransaction*> list;
  TParsedAccount* A = TParsedAccount::Create(u"bench.qif");
  A->SetAccountID(u"12345");
  for (int i = 0; i < state.range(0); ++i) {
    auto T = std::make_unique<TParsedTransaction>(A);
    T->SetDate(44197 + i % 365);
    T->SetAmount(-(i % 1000) - (i % 100) / 100.0);
    T->SetPayee(u"Payee number " + rtl::FromAscii(std::to_string(i % 5000)) + u" & Co");
    T->SetMemo(u"Card purchase at store " + rtl::FromAscii(std::to_string(i)));
    list.push_back(T.get());
    owned.push_back(std::move(T));
  }
  size_t written = 0;
  for (auto _ : state) {
    rtl::TStringList lines;
    TOFXParser::AddOFXHeader(lines, u"");
    TOFXParser::AddStatements(lines, list);
    TOFXParser::AddOFXFooter(lines);
    const std::string bytes = TOFXParser::EncodeOFXLines(lines);
    written = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["transactions"] = static_cast<double>(state.range(0));
  Release(owned);
}
BENCHMARK(BM_WriteOfx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
