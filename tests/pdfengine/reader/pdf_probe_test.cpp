// The probe's contract: later checks call it by name and read its output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "../crypt/CryptFixtures.h"
#include "FilterOracles.h"
#include "QpdfOracle.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// Joins the fixture name to STAVRENE_TEST_DATA and adds ".pdf", so a name with no file behind it,
// such as "no_such_file", still gives a path that the probe can be asked to open.
std::string Fixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/reader/fixtures/" + name + ".pdf";
}

struct ProbeRun {
  int status;
  std::string out, err;
};

// Runs pdf_probe through the shell with args pasted in unquoted, so callers quote paths themselves
// (as the qpdf tests do). Stdout and stderr go to temporary files, which are read back and
// removed.
ProbeRun Probe(const std::string& args) {
  const auto out = TempFile("probe_out");
  const auto err = TempFile("probe_err");
  const int raw = std::system((std::string(STAVRENE_BIN_DIR) + "/pdf_probe " + args + " >" + out.string() + " 2>" +
                               err.string()).c_str());
  // A probe that ended by a signal gets status -1, which matches neither the 0 nor the 2 that the
  // tests expect.
  ProbeRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// Splits on '\n' with getline: "a\nb\n" gives two lines with no empty third one, and empty text
// gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The output is the version, then one tab-separated line per entry (number, generation, kind,
// offset or place), then the trailer dictionary one entry per line, ending with ">>".
TEST(PdfProbe, VersionEntriesAndTrailer) {
  const ProbeRun run = Probe(Fixture("incremental"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "1.7");
  EXPECT_EQ(lines[1], "1\t0\tused\t15");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "15\t1\tfree\t0"), lines.end());
  EXPECT_EQ(lines[lines.size() - 1], ">>");
  // The trailer shown carries /Prev, so it belongs to a section that points back to an earlier
  // one.
  EXPECT_NE(run.out.find("<<\n/Size 19\n/Root 1 0 R\n/Info 10 0 R\n/Prev "), std::string::npos);

  const ProbeRun compressed = Probe(Fixture("objstm"));
  EXPECT_NE(compressed.out.find("\n2\t0\tcompressed\tstream 1 index 0\n"), std::string::npos);
}

TEST(PdfProbe, DecodedStreamDataAgreesWithQpdf) {
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  for (const char* name : {"base", "objstm", "linearized_objstm"}) {
    for (int n : {5, 6, 8, 13, 15, 16, 17}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
      const ProbeRun run = Probe(Fixture(name) + " --stream " + std::to_string(n));
      // rfind at position 0 is a prefix test: only output that begins with "Object is stream"
      // counts.
      const bool stream =
          RunTool("qpdf --show-object=" + std::to_string(n) + " " + Fixture(name), "").rfind("Object is stream", 0) == 0;
      EXPECT_EQ(run.status, stream ? 0 : 2);
      if (stream) {
        EXPECT_EQ(run.out, QpdfFilteredStream(Fixture(name), n));
      }
    }
  }
}

// Each digit adds 6 bits. Once 8 or more are pending, the top 8 become a byte. For "TWE=": T and W
// give 12 bits and emit 'M', E brings 10 bits and emits 'a', and the 2 bits left over are dropped.
std::string FromBase64(const std::string& text) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const size_t value = digits.find(c);
    if (value == std::string::npos) continue;  // the pad and line ends
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return bytes;
}

// Every stream of every protected fixture, decrypted and decoded with the user password,
// is the data qpdf gives for it with that password (its JSON form holds every stream but
// the cross-reference stream, which it shows on its own).
TEST(PdfProbe, DecryptedStreamsAgreeWithQpdf) {
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  int compared = 0;
  for (const CryptVariant& v : CryptVariants()) {
    const std::string file = CryptFixture(v.name);
    const std::string qpdf = "qpdf --password='" + v.user + "' ";
    const Json objects =
        JsonReader(RunTool(qpdf + "--json=2 --json-key=qpdf --json-stream-data=inline '" + file + "'", "")).Read();
    const Json* all = objects.Find("qpdf");
    // The "qpdf" key holds two items, and objects are looked up by "obj:N 0 R" in the second one.
    ASSERT_TRUE(all && all->items.size() == 2) << v.name;
    std::istringstream xref(RunTool(qpdf + "--show-xref '" + file + "'", ""));
    for (std::string line; std::getline(xref, line);) {
      if (line.find("uncompressed") == std::string::npos) continue;  // no stream is compressed
      // The object number is the text before the '/' of a show-xref line such as "5/0:
      // uncompressed; offset = 15".
      const std::string n = line.substr(0, line.find('/'));
      SCOPED_TRACE(v.name + " " + n);
      const Json* object = all->items[1].Find("obj:" + n + " 0 R");
      const Json* stream = object ? object->Find("stream") : nullptr;
      std::string expected;
      // Three cases: a stream in the JSON gives its base64 data; an object absent from the JSON
      // gives qpdf's filtered stream data; a listed object that is no stream is skipped.
      if (stream) {
        expected = FromBase64(stream->Find("data")->text);
      } else if (!object) {
        expected = RunTool(qpdf + "--show-object=" + n + " --filtered-stream-data '" + file + "'", "");
      }
      if (!stream && object) continue;  // no stream: the probe's refusal is tested below
      // An attachment is encrypted through /EFF or a crypt filter of its own, which the
      // engine's filters pass over: pages never read one.
      const Json* dict = stream ? stream->Find("dict") : nullptr;
      const Json* type = dict ? dict->Find("/Type") : nullptr;
      if (type && type->text == "/EmbeddedFile") continue;
      const ProbeRun run = Probe("'" + file + "' --password '" + v.user + "' --stream " + n);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, expected);
      ++compared;
    }
  }
  // Each fixture has a content and a metadata stream at least.
  EXPECT_GE(compared, 2 * static_cast<int>(CryptVariants().size()));
}

// Each argument list must fail with status 2, write nothing to stdout and exactly one line to
// stderr. The lists cover bad files, bad or repeated --stream values, an extra option, and a wrong
// or absent password.
TEST(PdfProbe, FailuresExitWithStatusTwoAndOneLine) {
  for (const std::string& args :
       {Fixture("no_such_file"), Fixture("prev_to_itself"), Fixture("base") + " --stream 7",
        Fixture("base") + " --stream 99", Fixture("base") + " --stream x", Fixture("base") + " --stream",
        Fixture("base") + " --stream 5 --stream 6", Fixture("base") + " --pages 1",
        CryptFixture("r4_aes128") + " --password not-it --stream 4", CryptFixture("r6_aes256") + " --stream 4"}) {
    SCOPED_TRACE(args);
    const ProbeRun run = Probe(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u);
  }
}

// Optional: on the shared cases that qpdf reads without a warning, the probe lists the
// entries qpdf lists.
TEST(PdfProbe, EntriesOfTheSharedCasesAgreeWithQpdf) {
  const std::filesystem::path folder = test_oracles::Cases() / "reader";
  if (!std::filesystem::is_directory(folder)) MISSING_ORACLE("no cases at " << folder);
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = "'" + entry.path().string() + "'";
    // Files that qpdf warns about are left out, so only files that both programs read as valid are
    // compared.
    if (!QpdfReadsCleanly(path)) continue;
    SCOPED_TRACE(path);
    const ProbeRun run = Probe(path);
    ASSERT_EQ(run.status, 0) << run.err;
    // The probe's in-use entries in qpdf's words.
    std::string ours;
    for (const std::string& line : Lines(run.out)) {
      // Rewrites each probe line in the form that qpdf --show-xref uses. Free entries, the version
      // and trailer lines match neither pattern and are dropped. The two texts are compared whole,
      // so the order of entries must match too.
      long long n = 0, g = 0, where = 0, index = 0;
      if (std::sscanf(line.c_str(), "%lld\t%lld\tused\t%lld", &n, &g, &where) == 3)
        ours += std::to_string(n) + "/" + std::to_string(g) + ": uncompressed; offset = " + std::to_string(where) + "\n";
      else if (std::sscanf(line.c_str(), "%lld\t%lld\tcompressed\tstream %lld index %lld", &n, &g, &where, &index) == 4)
        ours += std::to_string(n) + "/" + std::to_string(g) + ": compressed; stream = " + std::to_string(where) +
                ", index = " + std::to_string(index) + "\n";
    }
    EXPECT_EQ(ours, RunTool("qpdf --show-xref " + path, ""));
    ++compared;
  }
  // Requires at least one comparison, so a folder where qpdf warns about every file does not pass
  // unnoticed.
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace pdfengine
