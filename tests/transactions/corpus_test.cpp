// Runs over public sample statements (skipped when the folder is absent, except in CI):
// every file reads without a crash, and where libofx finds an OFX file well-formed we
// find as many transactions as it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "../Oracles.h"
#include "reader_fixture.h"
#include "rtl/Strings.h"
#include "transactions/OFXParser.h"
#include "transactions/QIFParser.h"

namespace {

namespace fs = std::filesystem;

// Collects regular files under the corpus subfolder whose lower-cased extension equals one of
// exts, so ".OFX" and ".ofx" both count. A missing folder yields an empty list.
std::vector<fs::path> Files(const std::string& folder, std::initializer_list<const char*> exts) {
  std::vector<fs::path> out;
  const fs::path root = test_oracles::Corpus() / folder;
  if (!fs::is_directory(root)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : exts)
      if (ext == e) out.push_back(entry.path());
  }
  // Sorting gives the same order of files, and so of failures, on every run, whatever order the
  // directory walk returns.
  std::sort(out.begin(), out.end());
  return out;
}

// ofxdump's transaction count, or -1 when it reports an error.
int OfxdumpCount(const fs::path& file) {
  // Runs ofxdump through the shell with stderr merged into the read output, so the error marker
  // and the per-transaction lines both land in out.
  const std::string command = "ofxdump '" + file.string() + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return -1;
  std::string out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  if (out.find("LibOFX ERROR") != std::string::npos) return -1;
  int count = 0;
  // Each match of the per-transaction marker counts once; ++at moves past the found position so
  // the same match is not counted again.
  for (size_t at = 0; (at = out.find("ofx_proc_transaction():", at)) != std::string::npos; ++at)
    ++count;
  return count;
}

using CorpusTest = ReaderTest;

TEST_F(CorpusTest, OfxFilesReadLikeLibofxReadsThem) {
  const auto files = Files("ofx", {".ofx", ".qfx", ".qbo", ".ofc", ".aso", ".xml", ".sgml"});
  if (files.empty()) MISSING_ORACLE("no OFX sample files in " << test_oracles::Corpus());
  const bool haveOfxdump = test_oracles::HaveCommand("ofxdump");
  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    // ParseFile returns the count of transactions, and Keep() gathers each handed-over transaction
    // into received, so the two must agree.
    const int ours = TOFXParser::ParseFile(rtl::FromUtf8(file.string()), {}, Keep());
    EXPECT_EQ(static_cast<size_t>(ours), received.size());
    if (haveOfxdump) {
      const int theirs = OfxdumpCount(file);
      // A negative count means ofxdump could not run or reported an error. Such files are only
      // checked for reading without a crash.
      if (theirs >= 0) {
        EXPECT_EQ(ours, theirs);
        ++compared;
      }
    }
    // The account list and securities are program-wide, so they are emptied before the next file
    // to keep the counts per file.
    received.clear();
    ParsedAccounts().Clear();
    FreeSecurities();
  }
  if (!haveOfxdump) MISSING_ORACLE("ofxdump is not installed");
  // When ofxdump exists, at least one file must have been compared, or the libofx check would pass
  // without checking anything.
  EXPECT_GT(compared, 0);
}

TEST_F(CorpusTest, QifFilesReadWithoutHarm) {
  const auto files = Files("qif", {".qif", ".qmtf"});
  if (files.empty()) MISSING_ORACLE("no QIF sample files in " << test_oracles::Corpus());
  int total = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const int n = TQIFParser::ParseFile(rtl::FromUtf8(file.string()), {}, Keep(), {}, {}, {},
                                        u"m/d/y", u"USD");
    // Memorized transactions count too but stay with their account.
    EXPECT_LE(received.size(), static_cast<size_t>(n));
    total += n;
    received.clear();
    ParsedAccounts().Clear();
    FreeSecurities();
  }
  // At least one QIF transaction must have been read across all sample files.
  EXPECT_GT(total, 0);
}

}  // namespace
