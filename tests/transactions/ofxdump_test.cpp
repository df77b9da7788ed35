// libofx's ofxdump, the reader behind several finance programs, judges what we write:
// for every target and every encoding it must read our files without an error and
// report the transactions we wrote.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "../Oracles.h"
#include "ofx_samples.h"
#include "rtl/TextEncoding.h"
#include "transactions/QIFParser.h"

namespace {

// One transaction as both sides report it: the four texts ofxdump prints, with the date cut to its
// calendar day so the time and zone ofxdump adds play no part. The defaulted == lets EXPECT_EQ
// compare whole vectors of them.
struct TSeen {
  std::string fitid, date, amount, name;  // date as yyyy-mm-dd
  bool operator==(const TSeen&) const = default;
};

// Lets gtest print each TSeen as readable text when two vectors differ.
std::ostream& operator<<(std::ostream& os, const TSeen& s) {
  return os << "{" << s.fitid << ", " << s.date << ", " << s.amount << ", " << s.name << "}";
}

// Runs ofxdump on the file and returns everything it prints. The 2>&1 joins stderr to stdout, so
// any "LibOFX ERROR" line the tests look for lands in the same text. If popen fails the result is
// empty, which ParseDump reads as no transactions; the pclose deleter closes the pipe on either
// return.
std::string RunOfxdump(const std::string& path) {
  const std::string command = "ofxdump '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string out;
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
  return out;
}

bool HaveOfxdump() { return test_oracles::HaveCommand("ofxdump"); }

// "Mon Jan 12 10:59:00 2026 UTC" -> "2026-01-12"
std::string DumpDate(const std::string& text) {
  // The index plus one is the month number; a month word not in the table leaves m at 0, giving
  // "yyyy-00-dd".
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::istringstream in(text);
  std::string weekday, month, time, year;
  int day = 0;
  in >> weekday >> month >> day >> time >> year;
  int m = 0;
  for (int i = 0; i < 12; ++i)
    if (month == months[i]) m = i + 1;
  char out[32];
  std::snprintf(out, sizeof out, "%s-%02d-%02d", year.c_str(), m, day);
  return out;
}

// Turns ofxdump's output into one TSeen per transaction callback, in printed order. Every
// "ofx_proc_" line starts a new callback section, and only a transaction section collects fields,
// so statement or account sections are not mixed into a transaction.
std::vector<TSeen> ParseDump(const std::string& dump) {
  std::vector<TSeen> seen;
  std::istringstream in(dump);
  std::string line;
  bool inTransaction = false;
  const auto field = [&](const std::string& key, std::string& into) {
    const std::string prefix = "    " + key + ": ";
    // Only a four-space-indented "key: value" line matches; the value is everything after the
    // prefix.
    if (line.rfind(prefix, 0) == 0) into = line.substr(prefix.size());
  };
  while (std::getline(in, line)) {
    if (line.rfind("ofx_proc_", 0) == 0) {
      inTransaction = line == "ofx_proc_transaction():";
      if (inTransaction) seen.emplace_back();
      continue;
    }
    if (!inTransaction) continue;
    // seen is never empty here, because inTransaction turns true only right after emplace_back.
    TSeen& s = seen.back();
    field("Financial institution's ID for this transaction", s.fitid);
    field("Total money amount", s.amount);
    field("Name of payee or transaction description", s.name);
    std::string date;
    field("Date posted", date);
    // Converted only when the key was found, so a transaction printed without a posted date keeps
    // an empty date.
    if (!date.empty()) s.date = DumpDate(date);
  }
  return seen;
}

// Undoes the three entity escapes. &amp; goes last so that an escaped "&amp;lt;" ends as the
// literal text "&lt;" and is not turned on into "<".
std::u16string Unescape(const std::u16string& s) {
  std::u16string t = rtl::ReplaceAll(s, u"&lt;", u"<");
  t = rtl::ReplaceAll(t, u"&gt;", u">");
  return rtl::ReplaceAll(t, u"&amp;", u"&");
}

// What we wrote, as ofxdump should report it: the bytes of each text in the file's code
// page, read back the way libofx reads them. libofx knows the 8-bit charsets 1252 and
// 8859-1 only and reads every other one (1250, 1255, 932) as Windows-1252; that those
// bytes are right for their code page EncodingsWriteWhatTheHeaderDeclares shows.
std::vector<TSeen> Written(const rtl::TStringList& lines, int codePage) {
  std::vector<TSeen> out;
  const int readAs = codePage == rtl::cpUtf8 ? rtl::cpUtf8 : rtl::cpWestern;
  const auto text = [&](const std::u16string& v) {
    // Round trip of one text: the unescaped value is encoded in the file's code page and those
    // bytes are decoded as readAs. A Hebrew or Japanese name is therefore expected as whatever
    // Western letters its bytes make, just as ofxdump prints it.
    return rtl::ToUtf8(rtl::DecodeText(rtl::EncodeText(Unescape(v), codePage), readAs));
  };
  for (int i = 0; i < lines.Count(); ++i) {
    const std::u16string& line = lines[i];
    const auto value = [&](const char16_t* tag) -> std::u16string {
      // A tag matches only at the start of a line, and the value is the rest of that line, so each
      // element must stand alone on its line.
      return rtl::StartsStr(tag, line) ? line.substr(std::u16string_view(tag).size()) : u"";
    };
    // Each <STMTTRN> starts a new transaction; lines before the first one, such as the header and
    // account data, are skipped by the next check.
    if (line == u"<STMTTRN>") out.emplace_back();
    if (out.empty()) continue;
    TSeen& s = out.back();
    if (!value(u"<FITID>").empty()) s.fitid = text(value(u"<FITID>"));
    // The amount is taken as written, without the code-page round trip the texts get.
    if (!value(u"<TRNAMT>").empty()) s.amount = rtl::ToUtf8(value(u"<TRNAMT>"));
    if (!value(u"<NAME>").empty()) s.name = text(value(u"<NAME>"));
    const std::string d = rtl::ToUtf8(value(u"<DTPOSTED>"));
    // DTPOSTED starts with yyyymmdd; for example "20210105120000" becomes "2021-01-05". Shorter
    // values leave the date empty.
    if (d.size() >= 8) s.date = d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
  }
  return out;
}

// Writes the sample book for each OFX version the parser lists and each of six encodings, runs
// ofxdump on the file, and requires no error and exactly the transactions Written derives from the
// same lines.
TEST_F(WriterTest, OfxdumpReadsEveryTargetAndEncoding) {
  if (!HaveOfxdump()) MISSING_ORACLE("ofxdump is not installed");
  rtl::TStringList targets;
  TOFXParser::FillOFXVersions(targets);
  const std::vector<std::u16string> encodings = {u"Western",  u"Western (ANSI)", u"UTF8",
                                                 u"Polish",   u"Hebrew",         u"Japanese"};
  const std::string path = testing::TempDir() + "stavrene_ofxdump.ofx";
  for (int target = 0; target < targets.Count(); ++target) {
    for (const std::u16string& encoding : encodings) {
      SCOPED_TRACE(rtl::ToUtf8(targets[target] + u" / " + encoding));
      // Each combination starts with no parsed accounts, so accounts from the previous book do not
      // pile up.
      ParsedAccounts().Clear();
      TOFXParser::SetOFXVersion(target);
      TOFXParser::SetEncoding(encoding);
      // Even targets write a deterministic reference and odd ones do not, so ofxdump reads both
      // ways across the loop.
      TOFXParser::SetDeterministicReference(target % 2 == 0);
      TSampleBook book;
      book.Fill();
      const rtl::TStringList lines = book.Write();
      // The lines reach disk through the same encoder the program uses, so ofxdump reads the bytes
      // of the selected encoding.
      ASSERT_TRUE(rtl::WriteFileBytes(path, TOFXParser::EncodeOFXLines(lines)));
      const std::string dump = RunOfxdump(path);
      EXPECT_EQ(dump.find("LibOFX ERROR"), std::string::npos) << dump;
      const std::vector<TSeen> expected = Written(lines, TOFXParser::OFXCodePage(encoding));
      ASSERT_EQ(expected.size(), 11u);  // 9 listed, a split in two parts
      // Order matters: ParseDump and Written both list transactions in file order.
      EXPECT_EQ(ParseDump(dump), expected);
    }
  }
  std::remove(path.c_str());
}

// QIF records that once lost money or texts on their way to the file: a split whose
// parts carry the money while its own total is 0, investment trades whose QIF total
// is positive whichever way the cash goes, and control characters in a payee.
TEST_F(WriterTest, QifRecordsReachOfxdumpWithTheirMoneyAndTexts) {
  if (!HaveOfxdump()) MISSING_ORACLE("ofxdump is not installed");
  // One QIF input, the encodings to write it in, and, in order, what ofxdump must print for each
  // transaction. An empty expected name means only the amount is checked.
  struct Case {
    const char* what;
    std::u16string qif;
    std::vector<std::u16string> encodings;
    std::vector<std::pair<std::string, std::string>> seen;  // amount and name by ofxdump
  };
  const std::vector<std::u16string> all = {u"Western",  u"Western (ANSI)", u"UTF8",
                                           u"Polish",   u"Hebrew",         u"Japanese"};
  const std::vector<Case> cases = {
      {"split of total 0",
       u"!Type:Bank\nD01/05/2021\nT0.00\nPMove\nSFood\n$-50.00\nSIncome\n$50.00\n^\n",
       {u"UTF8"},
       {{"-50.00", "Food- Move"}, {"50.00", "Income- Move"}}},
      {"investment trades",
       u"!Type:Invst\nD01/05/2021\nNBuy\nYIBM\nI100\nQ10\nT1000.00\n^\n"
       u"D01/06/2021\nNBuyX\nYIBM\nQ1\nT100.00\n^\n"
       u"D01/07/2021\nNSell\nYIBM\nI110\nQ5\nT550.00\n^\n"
       u"D01/08/2021\nNDiv\nYIBM\nT12.00\n^\n"
       u"D01/09/2021\nNMiscExp\nT3.00\n^\n",
       {u"UTF8"},
       {{"-1000.00", ""}, {"-100.00", ""}, {"550.00", ""}, {"12.00", ""}, {"-3.00", ""}}},
      {"control characters",
       u"!Type:Bank\nD01/05/2021\nT-5.00\nPA\tB\u0001C\nMone\u001Ftwo\n^\n",
       all,
       {{"-5.00", "A B C"}}},
  };
  const std::string path = testing::TempDir() + "stavrene_qif_ofxdump.ofx";
  for (const Case& c : cases) {
    // ASSERT_* returns from the function it sits in, which is this lambda, so the next encoding
    // and case still run.
    for (const std::u16string& encoding : c.encodings) [&] {  // a failed case ends only itself
      SCOPED_TRACE(std::string(c.what) + " / " + rtl::ToUtf8(encoding));
      ParsedAccounts().Clear();
      TOFXParser::SetEncoding(encoding);
      TParsedTransactionList read;
      rtl::TStringList qif;
      qif.SetText(c.qif);
      // QIF dates are read as month/day/year and amounts as USD; every transaction the parser
      // hands over is kept in read, which owns it until the lambda ends.
      TQIFParser::ParseStrings(qif, u"book.qif", {},
                               [&](std::unique_ptr<TParsedTransaction> T) { read.push_back(std::move(T)); },
                               {}, {}, {}, u"m/d/y", u"USD");
      // AddStatements takes raw pointers, so the transactions stay owned by read.
      std::vector<TParsedTransaction*> listed;
      for (const auto& T : read) listed.push_back(T.get());
      rtl::TStringList lines;
      TOFXParser::AddOFXHeader(lines, u"3000");
      TOFXParser::AddStatements(lines, listed);
      TOFXParser::AddOFXFooter(lines);
      for (int i = 0; i < lines.Count(); ++i)
        for (char16_t ch : lines[i]) ASSERT_GE(ch, 0x20) << rtl::ToUtf8(lines[i]);
      ASSERT_TRUE(rtl::WriteFileBytes(path, TOFXParser::EncodeOFXLines(lines)));
      const std::string dump = RunOfxdump(path);
      EXPECT_EQ(dump.find("LibOFX ERROR"), std::string::npos) << dump;
      const std::vector<TSeen> seen = ParseDump(dump);
      // Both checks must hold: ofxdump must agree with what the lines say, and the lines must
      // carry the money and names the case lists.
      EXPECT_EQ(seen, Written(lines, TOFXParser::OFXCodePage(encoding)));
      ASSERT_EQ(seen.size(), c.seen.size());
      for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].amount, c.seen[i].first);
        // The investment trades list no names, so for them only the amounts are compared.
        if (!c.seen[i].second.empty()) {
          EXPECT_EQ(seen[i].name, c.seen[i].second);
        }
      }
    }();
  }
  std::remove(path.c_str());
}

}  // namespace
