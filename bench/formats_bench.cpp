// Reading generated OFX and QIF statement files (file to transactions) and writing
// transactions to OFX. Sizes of 5 and 50 MB show that the cost grows with the size and
// no faster: the MB/s of both should match, and the larger size prints how its time
// grew. Reading also prints the peak heap it held as a multiple of the file's size and,
// for QIF, how many times faster it is than Perl's Finance::QIF on the same file
// (skipped when that module is not installed). Writing prints its time against reading
// the file it wrote. The ratios compare CPU times of the middle pass (BenchSupport.h).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "BenchSupport.h"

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

// Heap held by the program's objects: every operator new counted, its peak kept.
std::atomic<size_t> gLive{0}, gPeak{0};

void Count(void* p) {
  const size_t now = gLive += malloc_usable_size(p);
  size_t peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// The counting pair hands malloc's memory to free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  gLive -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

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

using TReader = int (*)(const std::u16string& path, const TImportItemCallback&);

int ReadOfxFile(const std::u16string& path, const TImportItemCallback& view) {
  return TOFXParser::ParseFile(path, {}, view);
}

int ReadQifFile(const std::u16string& path, const TImportItemCallback& view) {
  return TQIFParser::ParseFile(path, {}, view, {}, {}, {}, u"m/d/y", u"USD");
}

// Peak heap of one read above what was held before it, as a multiple of the file's size.
double PeakPerFileByte(const bench::TTempFile& file, TReader read) {
  TParsedTransactionList received;
  const size_t before = gLive.load();
  gPeak = before;
  read(file.wide(), [&](std::unique_ptr<TParsedTransaction> T) { received.push_back(std::move(T)); });
  const double peak = static_cast<double>(gPeak.load() - before);
  Release(received);
  return peak / static_cast<double>(std::filesystem::file_size(file.path()));
}

struct TFileFigures {
  std::unique_ptr<bench::TTempFile> File;
  double PeakPerByte = 0;
  double PeerSeconds = -1;  // negative: no peer
};

// A file of the benchmark's size, written once for the run (the framework calls a
// benchmark several times), with the figures that do not change between calls.
TFileFigures& Figures(const std::string& name, size_t megabytes, std::string (*make)(size_t),
                      TReader read, const std::string& peerCommand) {
  static std::map<std::pair<std::string, size_t>, TFileFigures> figures;
  TFileFigures& f = figures[{name, megabytes}];
  if (f.File) return f;
  f.File = std::make_unique<bench::TTempFile>(name + std::to_string(megabytes), make(megabytes << 20));
  f.PeakPerByte = PeakPerFileByte(*f.File, read);
  if (!peerCommand.empty())
    f.PeerSeconds = bench::CommandSeconds(peerCommand + " " + f.File->path().string(), 2);
  return f;
}

// A file to transactions, as the readers read one, the transactions handed to a list
// that is emptied outside the timing. One read before the timing leaves the caches and
// the allocator as every later read finds them.
void ReadBench(benchmark::State& state, const std::string& name, std::string (*make)(size_t),
               TReader read, const std::string& peerCommand) {
  FixState();
  const TFileFigures& f = Figures(name, static_cast<size_t>(state.range(0)), make, read, peerCommand);
  const std::u16string path = f.File->wide();
  TParsedTransactionList received;
  const TImportItemCallback view = [&](std::unique_ptr<TParsedTransaction> T) {
    received.push_back(std::move(T));
  };
  int count = read(path, view);
  Release(received);
  bench::TPassTimes passes;
  for (auto _ : state) {
    const double start = bench::CpuNow();
    count = read(path, view);
    passes.Add(bench::CpuNow() - start);
    state.PauseTiming();
    Release(received);
    state.ResumeTiming();
  }
  const size_t bytes = std::filesystem::file_size(f.File->path());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  const double typical = passes.Median();
  state.counters["transactions"] = count;
  state.counters["peak_heap_x_file"] = f.PeakPerByte;
  bench::TGrowth::Keep(name, static_cast<double>(bytes), typical);
  const auto [grew, sized] = bench::TGrowth::Against(name, static_cast<double>(bytes));
  if (grew > 0) state.counters["time_growth_per_size_growth"] = grew / sized;
  if (f.PeerSeconds > 0) state.counters["x_faster_than_peer"] = f.PeerSeconds / typical;
}

void BM_ReadOfx(benchmark::State& state) { ReadBench(state, "ofx", MakeOfx, ReadOfxFile, ""); }
BENCHMARK(BM_ReadOfx)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The peer: Perl's Finance::QIF taking every record of the file.
std::string PerlQifCommand() {
  const std::string perl =
      "perl -MFinance::QIF -e 'my $q = Finance::QIF->new(file => $ARGV[0]); my $n = 0; "
      "$n++ while $q->next; exit($n ? 0 : 1)'";
  static const bool installed = bench::Succeeds("perl -MFinance::QIF -e 1");
  return installed ? perl : "";
}

void BM_ReadQif(benchmark::State& state) {
  ReadBench(state, "qif", MakeQif, ReadQifFile, PerlQifCommand());
}
BENCHMARK(BM_ReadQif)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The CPU seconds of reading a file of OFX bytes, fastest of three.
double ReadOfxSeconds(const std::string& bytes) {
  const bench::TTempFile file("written.ofx", bytes);
  TParsedTransactionList received;
  return bench::FastestSeconds(3, [&] {
    ReadOfxFile(file.wide(), [&](std::unique_ptr<TParsedTransaction> T) { received.push_back(std::move(T)); });
    Release(received);
    return true;
  });
}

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
  auto write = [&] {
    rtl::TStringList lines;
    TOFXParser::AddOFXHeader(lines, u"");
    TOFXParser::AddStatements(lines, list);
    TOFXParser::AddOFXFooter(lines);
    return TOFXParser::EncodeOFXLines(lines);
  };
  std::string bytes = write();  // the steady state's first pass, untimed
  bench::TPassTimes passes;
  for (auto _ : state) {
    const double start = bench::CpuNow();
    bytes = write();
    passes.Add(bench::CpuNow() - start);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  const double typical = passes.Median();
  state.counters["transactions"] = static_cast<double>(state.range(0));
  Release(owned);
  static std::map<int64_t, double> readSeconds;  // of each size's file, once a run
  double& read = readSeconds[state.range(0)];
  if (read <= 0) read = ReadOfxSeconds(bytes);
  state.counters["write_over_read"] = typical / read;
  bench::TGrowth::Keep("write", static_cast<double>(state.range(0)), typical);
  const auto [grew, sized] = bench::TGrowth::Against("write", static_cast<double>(state.range(0)));
  if (grew > 0) state.counters["time_growth_per_size_growth"] = grew / sized;
}
BENCHMARK(BM_WriteOfx)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace
