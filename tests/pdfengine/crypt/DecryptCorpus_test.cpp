// The protected files of the shared corpus (pdf-engine/, passwords in its passwords.txt)
// open with their passwords, with qpdf's file key, and refuse a wrong one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "CryptFixtures.h"
#include "CryptTestBytes.h"
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

namespace pdfengine {
namespace {

using namespace testing_support;

struct CorpusEntry {
  std::string file;
  std::vector<std::string> passwords;  // known user and owner passwords, UTF-8
  bool emptyUser = false;
};

// "(empty)" is the empty password, "?" one not known, "same" the user password again.
std::vector<CorpusEntry> ReadPasswords(const std::filesystem::path& list) {
  std::ifstream in(list);
  std::vector<CorpusEntry> entries;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    CorpusEntry e;
    std::string user, owner;
    std::getline(fields, e.file, '\t');
    std::getline(fields, user, '\t');
    std::getline(fields, owner, '\t');
    if (owner == "same") owner = user;
    for (const std::string& p : {user, owner}) {
      if (p == "?") continue;
      e.passwords.push_back(p == "(empty)" ? "" : p);
    }
    e.emptyUser = user == "(empty)";
    entries.push_back(e);
  }
  return entries;
}

TEST(DecryptCorpus, ProtectedFilesOpenWithTheirPasswords) {
  const std::filesystem::path folder = test_oracles::Corpus() / "pdf-engine";
  if (!std::filesystem::exists(folder / "passwords.txt")) MISSING_ORACLE("no corpus at " << folder);
  const bool qpdf = HaveTool("qpdf");
  int opened = 0;
  for (const CorpusEntry& e : ReadPasswords(folder / "passwords.txt")) {
    const std::string path = (folder / e.file).string();
    if (!std::filesystem::exists(path)) {
      if (test_oracles::Required()) ADD_FAILURE() << e.file << " is listed but not in the corpus";
      continue;
    }
    SCOPED_TRACE(e.file);
    for (const std::string& password : e.passwords) {
      SCOPED_TRACE(password);
      TRevuzIZOLink link(ZEVUTF8Decode(path), ZEVUTF8Decode(password), true);
      EXPECT_TRUE(link.FOkay) << static_cast<int>(link.FOpenProblem);
      if (!link.FOkay) continue;
      ++opened;
      const TRevuzIZOCrypt& crypt = *link.FInfo->Crypt();
      // A file without /ID was decrypted ahead and reads as unprotected afterwards.
      if (!qpdf || crypt.FEncrypted != spEncrypted) continue;
      const std::string key = QpdfFileKey(path, PasswordBytes(password, crypt.FEncryption.R));
      if (!key.empty()) {
        EXPECT_EQ(ToHex(crypt.IndObjEncKey), key);
      }
    }
    if (!e.emptyUser) {
      TRevuzIZOLink wrong(ZEVUTF8Decode(path), u"wrongpw_123", true);
      EXPECT_FALSE(wrong.FOkay);
    }
  }
  std::printf("opened %d protected corpus files\n", opened);
  if (!qpdf) MISSING_ORACLE("qpdf is not installed");
}

// Writers' files that encrypt only their attachments (streams and strings /Identity)
// open without a password and with their own, are refused with a wrong one, and give
// every page's words as pdftotext reads them.
TEST(DecryptCorpus, AttachmentOnlyProtectionOpensWithoutAPassword) {
  struct Case {
    const char* file;
    const char16_t* password;
  };
  for (const Case c : {Case{"qpdf_enc-XI-R6_V5_U-attachment_encrypted-attachments.pdf", u"attachment"},
                       Case{"qpdf_nontrivial-crypt-filter.pdf", u"asdfqwer"}}) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = test_oracles::Corpus() / "pdf-engine" / c.file;
    if (!std::filesystem::exists(file)) MISSING_ORACLE("no corpus file " << file);
    const std::u16string path = ZEVUTF8Decode(file.string());
    for (const char16_t* password : {u"", c.password}) {
      TRodevuPDFLibrary facade;
      EXPECT_NE(facade.DAOpenFileReadOnly(path, password), 0);
    }
    TRodevuPDFLibrary facade;
    EXPECT_EQ(facade.DAOpenFileReadOnly(path, u"wrongpw_123"), 0);
    EXPECT_EQ(facade.LastErrorCode(), kDAErrorBadPassword);

    const int32_t h = facade.DAOpenFileReadOnly(path, u"");
    ASSERT_NE(h, 0);
    ASSERT_GT(facade.DAGetPageCount(h), 0);
    if (!HaveTool("pdftotext")) MISSING_ORACLE("pdftotext is not installed");
    for (int32_t page = 1; page <= facade.DAGetPageCount(h); ++page) {
      SCOPED_TRACE(page);
      const std::string theirs = RunTool(
          "pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + file.string() + "' -", "");
      EXPECT_EQ(Words(ZEVUTF8Encode(facade.DAExtractPageText(h, facade.DAFindPage(h, page), 8))), Words(theirs));
    }
  }
}

}  // namespace
}  // namespace pdfengine
