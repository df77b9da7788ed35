// Protected files read through the direct-access document: page content, strings and
// streams come out as the document was before it was encrypted, with every kind of
// protection and every password that fits, and reading them again gives the same.
#include <gtest/gtest.h>

#include "CryptFixtures.h"
#include "../../Oracles.h"
#include <set>
#include <sstream>

#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/document/RodevuPDFLibrary.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// What the generator put into every fixture.
const std::string kContent =
    "BT /F1 12 Tf 72 720 Td (Statement of account) Tj 0 -16 Td (06/01  Opening balance  1,250.00) Tj 0 -16 Td "
    "<303630322020436f66666565> Tj ET\n";
const std::string kMetadataStart = "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";

std::string StringOf(TPDFDictionary* Dict, const char* Key, const TPDFFindObjectEvent& Lookup) {
  const TPDFString* value = Dict ? Dict->GetStringFor(Key, Lookup) : nullptr;
  return value ? value->AsString() : "(none)";
}

TEST(DecryptDocument, EveryVariantReadsAsTheDocumentItProtects) {
  for (const CryptVariant& v : CryptVariants()) {
    for (const std::string& password : {v.user, v.owner}) {
      SCOPED_TRACE(v.name + " " + password);
      TRevuzIZOLink link(ZEVUTF8Decode(CryptFixture(v.name)), ZEVUTF8Decode(password), true);
      ASSERT_TRUE(link.FOkay) << static_cast<int>(link.FOpenProblem);
      TRevuzIZODocument& doc = *link.FDoc;
      const TPDFFindObjectEvent lookup = [&doc](TPDFIndRef* Ref) { return doc.DirectFindObject(Ref); };
      TPDFIndRef* page = doc.FindPage(1);
      ASSERT_NE(page, nullptr);
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TPDFStructure temp;
        EXPECT_EQ(doc.GetPageContents(page, &temp), kContent);

        // Strings of objects read from the file, and of those read from object streams.
        EXPECT_EQ(StringOf(doc.FInfoDict, "Title", lookup), "Checking statement June");
        TPDFArray* annots = doc.PageDictFromRef(page)->GetArrayFor("Annots", lookup);
        ASSERT_NE(annots, nullptr);
        TPDFDictionary* note = ToDictionary(ResolveObject(annots->GetItem(0), lookup));
        EXPECT_EQ(StringOf(note, "Contents", lookup), "Paid in full (late)");
        EXPECT_EQ(StringOf(note, "T", lookup), std::string("\xFE\xFF\0N\0o\0t\0e", 10));
        // A fresh parse is decrypted as well.
        TPDFIndRef* noteRef = ToIndRef(annots->GetItem(0));
        ASSERT_NE(noteRef, nullptr);
        EXPECT_EQ(StringOf(ToDictionary(doc.GetObject(noteRef->ObjNum, &temp)), "NM", lookup), "note-1");

        // The metadata, whether it was stored encrypted or in the clear.
        TPDFStream* metadata = doc.FRootDict->GetStreamFor("Metadata", lookup);
        ASSERT_NE(metadata, nullptr);
        TPDFIndRef* metadataRef = ToIndRef(doc.FRootDict->FindValueByKeyName("Metadata", false));
        EXPECT_EQ(doc.GetDecodedStreamBytes(metadata, metadataRef).substr(0, kMetadataStart.size()),
                  kMetadataStart);
      }
      // Each object stream was decrypted and decoded once.
      const auto* reader = link.FReader.get();
      EXPECT_EQ(reader->ObjectStreamDecodings(), reader->KeptObjectStreams());
    }
  }
}

// A file whose crypt filters stand in an object of their own opens without a password
// and gives the words pdftotext reads (qpdf finds it sound).
TEST(DecryptDocument, AReferencedCryptFilterOpensWithTheEmptyPassword) {
  const std::string path = CryptFixture("r6_aes256_cf_reference");
  TRodevuPDFLibrary facade;
  const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(path), u"");
  ASSERT_NE(h, 0) << facade.LastErrorCode();
  const std::string ours = Words(ZEVUTF8Encode(facade.DAExtractPageText(h, facade.DAFindPage(h, 1), 8)));
  EXPECT_EQ(ours, "Statement of account 06/01 Opening balance 1,250.00 0602 Coffee");
  if (!HaveTool("qpdf") || !HaveTool("pdftotext")) MISSING_ORACLE("qpdf or pdftotext is not installed");
  EXPECT_EQ(std::system(("qpdf --check '" + path + "' >/dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(Words(RunTool("pdftotext '" + path + "' -", "")), ours);
}

const char* const kPageWords = "Statement of account 06/01 Opening balance 1,250.00 0602 Coffee";

// The fixtures whose streams and strings are both /Identity, named so or left out: at
// most their attachment is encrypted.
const std::set<std::string> kPagesNeedNoKey = {
    "r6_aes256_identity",   "r4_aes128_identity",   "r4_aes128_no_filters", "r4_rc4_128_no_filters",
    "r6_aes256_no_filters", "r4_identity_cfm_none", "r6_identity_cfm_none", "r4_identity_no_cf",
    "r6_identity_no_cf",    "r6_identity_unused_cf"};

// Every variant with no password, its user and its owner password, and a wrong one: a
// file whose pages need no key opens without a password (as pdftotext opens most of
// them); a password given is checked as for any protected file, so a wrong one is
// refused (as qpdf refuses it); every other file needs its password, whichever of
// streams and strings use the crypt filter.
TEST(DecryptDocument, EveryVariantOpensWithThePasswordsThatFitIt) {
  for (const CryptVariant& v : CryptVariants()) {
    const bool needsNoKey = kPagesNeedNoKey.count(v.name) > 0;
    const struct {
      std::string password;
      bool opens;
    } tries[] = {{"", needsNoKey || v.user.empty()}, {v.user, true}, {v.owner, true}, {"not-" + v.owner, false}};
    for (const auto& t : tries) {
      SCOPED_TRACE(v.name + " '" + t.password + "'");
      TRodevuPDFLibrary facade;
      const int32_t h = facade.DAOpenFileReadOnly(ZEVUTF8Decode(CryptFixture(v.name)), ZEVUTF8Decode(t.password));
      EXPECT_EQ(h != 0, t.opens);
      if (h == 0) {
        EXPECT_EQ(facade.LastErrorCode(), kDAErrorBadPassword);
        continue;
      }
      EXPECT_EQ(Words(ZEVUTF8Encode(facade.DAExtractPageText(h, facade.DAFindPage(h, 1), 8))), kPageWords);
    }
  }
}

// The peers on the files whose pages need no key: qpdf asks for a password as for any
// protected file and takes the user password; pdftotext reads them without one, as we
// do, but for revision 6 files that leave both filters out or have no /CF, which it
// refuses.
TEST(DecryptDocument, PeersOnFilesWhosePagesNeedNoKey) {
  if (!HaveTool("qpdf") || !HaveTool("pdftotext")) MISSING_ORACLE("qpdf or pdftotext is not installed");
  const std::set<std::string> popplerRefuses = {"r6_aes256_no_filters", "r6_identity_no_cf"};
  for (const CryptVariant& v : CryptVariants()) {
    if (!kPagesNeedNoKey.count(v.name)) continue;
    SCOPED_TRACE(v.name);
    const std::string path = CryptFixture(v.name);
    const auto qpdfTakes = [&](const std::string& password) {
      return RunTool("qpdf --password='" + password + "' --show-encryption '" + path + "'", "")
                 .find("Supplied password is user password") != std::string::npos;
    };
    EXPECT_FALSE(qpdfTakes(""));
    EXPECT_TRUE(qpdfTakes(v.user));
    if (!popplerRefuses.count(v.name)) EXPECT_EQ(Words(RunTool("pdftotext '" + path + "' -", "")), kPageWords);
  }
}

// The encryption dictionary is stored in the clear: reading it decrypts nothing.
TEST(DecryptDocument, TheEncryptionDictionaryStaysAsStored) {
  const auto opened = OpenFixture("r4_aes128");
  const std::string stored = opened->reader.FindDict("Encrypt")->Output();
  TRevuzIZOInfo info(&opened->reader, u"user-aes", false);
  ASSERT_TRUE(info.CheckPassword(u"user-aes"));
  info.SetPassword(u"user-aes");
  TPDFStructure fresh;
  const TPDFIndRef* ref = opened->reader.FindDictRef("Encrypt");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(opened->reader.GetObject(ref->ObjNum, &fresh)->Output(), stored);
  EXPECT_EQ(info.FEncryption.O.size(), 32u);
}

}  // namespace
}  // namespace pdfengine
