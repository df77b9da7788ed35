/*
 * Tests the standard security handler. TRevuzIZOInfo reads the trailer's /Encrypt dictionary from
 * an opened reader into FEncryption and FEncrypted, and hands out a TRevuzIZOCrypt. That crypt
 * object checks passwords, makes the file key and per-object keys, and decrypts or encrypts
 * strings and streams through object trees. Fixture files are compared with the file keys that
 * qpdf reports, and small files built with TestPdf cover how each /Encrypt entry is read.
 * TRevuzIZOCrypt objects built directly from a TRevuzIZOEncryption cover key making and the object
 * walk. The order used throughout is: construct, CheckPassword, SetPassword, then MakeKey and the
 * decrypt and encrypt calls.
 */
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"

#include <gtest/gtest.h>

#include "../../Oracles.h"
#include "../reader/TestPdf.h"
#include "CryptFixtures.h"
#include "CryptTestBytes.h"
#include "pdfengine/crypt/RodevuPDFLibraryAES.h"
#include "pdfengine/crypt/RodevuPDFLibraryEncrypt.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// The four passwords tried on each variant. Empty is accepted only when the variant's user
// password is itself empty.
enum class Kind { User, Owner, Empty, Wrong };

// Names the kind in the trace; any value other than the first three reads "wrong".
const char* KindName(Kind k) {
  switch (k) {
    case Kind::User:
      return "user";
    case Kind::Owner:
      return "owner";
    case Kind::Empty:
      return "empty";
    default:
      return "wrong";
  }
}

// Every qpdf-made variant with its user, its owner, the empty and a wrong password: the
// right ones are accepted with qpdf's file key, the others refused.
TEST(StandardSecurityHandler, KeysOfEveryRevisionAgreeWithQpdf) {
  // Without qpdf there is no expected file key, so the test is reported through MISSING_ORACLE
  // instead of comparing.
  if (!HaveTool("qpdf")) MISSING_ORACLE("qpdf is not installed");
  const std::vector<CryptVariant> variants = CryptVariants();
  ASSERT_FALSE(variants.empty());
  for (const CryptVariant& v : variants) {
    for (Kind kind : {Kind::User, Kind::Owner, Kind::Empty, Kind::Wrong}) {
      SCOPED_TRACE(v.name + " " + KindName(kind));
      // The wrong password is the owner password with "not-" in front, so it is never the owner
      // password itself.
      const std::string password = kind == Kind::User    ? v.user
                                   : kind == Kind::Owner ? v.owner
                                   : kind == Kind::Empty ? ""
                                                         : "not-" + v.owner;
      // An empty password fits only when the user password is empty, because then the empty string
      // is the user password.
      const bool accepted = kind == Kind::User || kind == Kind::Owner || (kind == Kind::Empty && v.user.empty());
      const auto opened = OpenFixture(v.name);
      const std::u16string wide = ZEVUTF8Decode(password);
      // The reader must see the file as encrypted and report the fixture's revision before any
      // password is checked.
      TRevuzIZOInfo info(&opened->reader, wide, false);
      ASSERT_EQ(info.FEncrypted, spEncrypted);
      EXPECT_EQ(info.FEncryption.R, v.revision);
      EXPECT_EQ(info.CheckPassword(wide), accepted);
      // SetPassword is called even for a refused password. FPassword then stays empty and no file
      // key is made, which the next lines check.
      info.SetPassword(wide);
      const TRevuzIZOCrypt& crypt = *info.Crypt();
      EXPECT_EQ(crypt.FPassword.empty(), !accepted);
      if (!accepted) {
        EXPECT_EQ(crypt.IndObjEncKey, "");
        continue;
      }
      // qpdf receives the password as bytes in the form its revision uses. The hex file key it
      // reports must match the key this handler derived.
      const std::string expected = QpdfFileKey(CryptFixture(v.name), PasswordBytes(password, v.revision));
      ASSERT_NE(expected, "");
      EXPECT_EQ(ToHex(crypt.IndObjEncKey), expected);
    }
  }
}

// The costly password-to-key work is done once per password and check: opening asks
// the same question three times, and decrypting objects asks none.
TEST(StandardSecurityHandler, EachPasswordIsWorkedOutOnce) {
  struct Case {
    const char* password;
    // The count of computed checks is read from ChecksComputed.
    int64_t checks;  // the user check, and the owner check when the user check fails
  };
  // A user password needs one check. The owner and wrong passwords need two, since the user check
  // fails first.
  for (const Case c : {Case{"user-r6", 1}, Case{"owner-r6", 2}, Case{"wrong", 2}}) {
    SCOPED_TRACE(c.password);
    const auto opened = OpenFixture("r6_aes256");
    const std::u16string password = ZEVUTF8Decode(c.password);
    TRevuzIZOInfo info(&opened->reader, password, false);
    // CheckPassword, SetPassword and a second CheckPassword ask the same question three times. The
    // count below must still be one or two, so results are kept per password.
    const bool fits = info.CheckPassword(password);
    info.SetPassword(password);
    EXPECT_EQ(info.CheckPassword(password), fits);
    EXPECT_EQ(info.Crypt()->ChecksComputed(), c.checks);
    // Keys for every object, object 4 included, must come from the stored file key with no further
    // password work. Asking again for object 4 gives the same key.
    const std::string key = info.Crypt()->MakeKey(4, 0);
    for (int32_t n = 1; n <= opened->reader.GetObjectCount(); ++n) info.Crypt()->MakeKey(n, 0);
    EXPECT_EQ(info.Crypt()->MakeKey(4, 0), key);
    EXPECT_EQ(info.Crypt()->ChecksComputed(), c.checks);
  }
}

TEST(StandardSecurityHandler, OnlyTheFirst127BytesOfARevision6PasswordCount) {
  std::string full;
  while (full.size() < 127) full += "0123456789";
  // Thirteen appends give 130 characters, which are cut back to 127, the longest password that
  // counts in revision 6.
  full.resize(127);
  const auto opened = OpenFixture("r6_aes256_long_password");
  TRevuzIZOInfo info(&opened->reader, u"", false);
  EXPECT_TRUE(info.CheckPassword(ZEVUTF8Decode(full)));
  // 73 extra bytes after the first 127 change nothing, while dropping the 127th byte makes the
  // password fail.
  EXPECT_TRUE(info.CheckPassword(ZEVUTF8Decode(full + std::string(73, 'x'))));
  EXPECT_FALSE(info.CheckPassword(ZEVUTF8Decode(full.substr(0, 126))));
}

// ---- /Encrypt read from hand-made files ----

// A file whose trailer names object 2 as /Encrypt (body EncryptBody) and has TrailerExtra;
// More are the bodies of objects 5, 6 and so on.
std::unique_ptr<OpenedBytes> WithEncrypt(const std::string& EncryptBody, const std::string& TrailerExtra = "",
                                         const std::vector<std::string>& More = {}) {
  // Object 3 holds the number 2 and object 4 an array with one hex string; one case points /ID at
  // object 4 with 4 0 R. Extra bodies start at object 5, so a reference such as 5 0 R in a body
  // reaches the first of them.
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog >>");
  pdf.Obj(2, EncryptBody);
  pdf.Obj(3, "2");
  pdf.Obj(4, "[<00112233>]");
  for (size_t i = 0; i < More.size(); ++i) pdf.Obj(5 + static_cast<int>(i), More[i]);
  // The trailer names /Encrypt 2 0 R first and then TrailerExtra, for example an /ID entry.
  return std::make_unique<OpenedBytes>(pdf.Classic("/Encrypt 2 0 R " + TrailerExtra));
}

TEST(StandardSecurityHandler, EncryptDictionariesAndTheirStrengths) {
  // /O and /U are 32 bytes each (64 hex digits), with permissions -4. Neither password tried below
  // fits them, so every check must fail.
  const std::string o = "/O <" + std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> /P -4";
  // Opens /CF with a /StdCF filter named by both /StmF and /StrF. Each case appends the /CFM
  // method and an optional /Length, then closes both dictionaries.
  const std::string stdCF = " /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM ";
  struct Case {
    const char* what;
    std::string body;
    TRevuzIZOEncrypted encrypted;
    int32_t r, length;
    TRevuzIZOEncryptionStrength strength;
  };
  // A dictionary that is not understood leaves R and Length at 0 and the strength at ss128Bit. A V
  // 4 AESV2 /Length counts bytes: 16 stays 16, a missing one reads 128, and 32 is taken as
  // AES-256. An RC4 /V2 filter takes its own /Length, else the dictionary's, else 40. V 5 always
  // reads 32, whatever /Length says.
  const Case cases[] = {
      {"no /V", "<< /Filter /Standard /R 2 " + o + " >>", spUnknownEncryption, 0, 0, ss128Bit},
      {"/V 0", "<< /Filter /Standard /V 0 /R 2 " + o + " >>", spUnknownEncryption, 0, 0, ss128Bit},
      {"/V as a reference is read direct only", "<< /Filter /Standard /V 3 0 R /R 3 " + o + " >>",
       spUnknownEncryption, 0, 0, ss128Bit},
      {"public-key handler", "<< /Filter /PubSec /V 2 /R 3 /Length 128 " + o + " >>", spEncrypted, 0, 0, ss128Bit},
      {"V 1 R 2 is 40 bits whatever /Length says", "<< /Filter /Standard /V 1 /R 2 /Length 128 " + o + " >>",
       spEncrypted, 2, 40, ssStd},
      {"V 1 R 3 takes /Length", "<< /Filter /Standard /V 1 /R 3 /Length 56 " + o + " >>", spEncrypted, 3, 56,
       ssVariable},
      {"V 2 R 3 without /Length", "<< /Filter /Standard /V 2 /R 3 " + o + " >>", spEncrypted, 3, 0, ss128Bit},
      {"V 2 R 5 is no combination", "<< /Filter /Standard /V 2 /R 5 /Length 128 " + o + " >>", spEncrypted, 0, 0,
       ss128Bit},
      {"V 4 with an Identity stream filter",
       "<< /Filter /Standard /V 4 /R 4 /StmF /Identity /StrF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> " + o + " >>",
       spEncrypted, 4, 128, ssAES128Bit},
      {"V 4 AESV2 of 16", "<< /Filter /Standard /V 4 /R 4" + stdCF + "/AESV2 /Length 16 >> >> " + o + " >>",
       spEncrypted, 4, 16, ssAES128Bit},
      {"V 4 AESV2 without length", "<< /Filter /Standard /V 4 /R 4" + stdCF + "/AESV2 >> >> " + o + " >>",
       spEncrypted, 4, 128, ssAES128Bit},
      {"V 4 AESV2 of 32 counts as AES-256", "<< /Filter /Standard /V 4 /R 4" + stdCF + "/AESV2 /Length 32 >> >> " +
       o + " >>", spEncrypted, 4, 32, ssAES256Bit},
      {"V 4 RC4 crypt filter", "<< /Filter /Standard /V 4 /R 4" + stdCF + "/V2 >> >> " + o + " >>", spEncrypted, 4,
       40, ssStd},
      {"V 4 RC4 crypt filter without length takes the dictionary's",
       "<< /Filter /Standard /V 4 /R 4 /Length 128" + stdCF + "/V2 >> >> " + o + " >>", spEncrypted, 4, 128,
       ss128Bit},
      {"V 4 RC4 crypt filter length comes first",
       "<< /Filter /Standard /V 4 /R 4 /Length 128" + stdCF + "/V2 /Length 40 >> >> " + o + " >>", spEncrypted, 4, 40,
       ssStd},
      {"V 4 unknown method", "<< /Filter /Standard /V 4 /R 4" + stdCF + "/None >> >> " + o + " >>", spEncrypted, 0, 0,
       ss128Bit},
      {"V 4 naming no filter is of 128 bits whatever /Length says",
       "<< /Filter /Standard /V 4 /R 4 /Length 40 /StmF /Identity " + o + " >>", spEncrypted, 4, 128, ss128Bit},
      {"V 4 naming no filter reads no /CF", "<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /AESV2 /Length 32"
       " >> >> " + o + " >>", spEncrypted, 4, 128, ss128Bit},
      {"V 5 naming no filter is AES-256", "<< /Filter /Standard /V 5 /R 5 " + o + " >>", spEncrypted, 5, 32,
       ssAES256Bit},
      {"V 5 naming no filter reads no /CF",
       "<< /Filter /Standard /V 5 /R 6 /StmF /Identity /StrF /Identity /CF << /StdCF << /CFM /AESV3 /Length 128"
       " >> >> " + o + " >>", spEncrypted, 6, 32, ssAES256BitAcroX},
      {"V 5 R 5 of 256 bits", "<< /Filter /Standard /V 5 /R 5" + stdCF + "/AESV3 /Length 256 >> >> " + o + " >>",
       spEncrypted, 5, 32, ssAES256Bit},
      {"V 5 R 6 without length", "<< /Filter /Standard /V 5 /R 6" + stdCF + "/AESV3 >> >> " + o + " >>",
       spEncrypted, 6, 32, ssAES256BitAcroX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh file, so nothing parsed in one case carries into the next.
    const auto opened = WithEncrypt(c.body);
    // Construction with the empty password alone must fill FEncrypted, FEncryption and the crypt's
    // strength.
    TRevuzIZOInfo info(&opened->reader, u"", false);
    EXPECT_EQ(info.FEncrypted, c.encrypted);
    EXPECT_EQ(info.FEncryption.R, c.r);
    EXPECT_EQ(info.FEncryption.Length, c.length);
    EXPECT_EQ(info.Crypt()->FEncryptionStrength, c.strength);
    // None of these has a password that fits.
    EXPECT_FALSE(info.CheckPassword(u""));
    EXPECT_FALSE(info.CheckPassword(u"user"));
  }
}

// The crypt filters may stand in objects of their own (qpdf, PDFium and pdftotext follow
// them); a reference that leads nowhere, or back to /Encrypt, names no filter.
TEST(StandardSecurityHandler, CryptFiltersKeptInObjectsOfTheirOwn) {
  const std::string o = " /O <" + std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> /P -4";
  // Each body is left open, so a case can add its own /CF, either direct or as a reference, and
  // then close it.
  const std::string v5 = "<< /Filter /Standard /V 5 /R 6 /StmF /StdCF /StrF /StdCF" + o;
  const std::string v4 = "<< /Filter /Standard /V 4 /R 4 /StmF /StdCF /StrF /StdCF" + o;
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> more;  // objects 5, 6, ...
    int32_t r, length;
    TRevuzIZOEncryptionStrength strength;
  };
  // In "every step a reference", objects 5 to 8 are the /CF dictionary, the filter, the name
  // /AESV3 and the number 256, and revision 6 still reads a length of 32. A version 4 /Length
  // reached through a reference keeps its byte count of 16. A failed lookup refuses the
  // dictionary, so R and Length read 0.
  const Case cases[] = {
      {"/CF a reference", v5 + " /CF 5 0 R >>", {"<< /StdCF << /CFM /AESV3 /Length 256 >> >>"}, 6, 32,
       ssAES256BitAcroX},
      {"the filter a reference", v5 + " /CF << /StdCF 5 0 R >> >>", {"<< /CFM /AESV3 >>"}, 6, 32, ssAES256BitAcroX},
      {"every step a reference", v5 + " /CF 5 0 R >>",
       {"<< /StdCF 6 0 R >>", "<< /CFM 7 0 R /Length 8 0 R >>", "/AESV3", "256"}, 6, 32, ssAES256BitAcroX},
      {"version 4, AES-128", v4 + " /CF 5 0 R >>", {"<< /StdCF 6 0 R >>", "<< /CFM /AESV2 /Length 7 0 R >>", "16"}, 4,
       16, ssAES128Bit},
      {"version 4, RC4", v4 + " /Length 128 /CF 5 0 R >>", {"<< /StdCF << /CFM /V2 >> >>"}, 4, 128, ss128Bit},
      {"a reference to no object", v5 + " /CF 9 0 R >>", {}, 0, 0, ss128Bit},
      {"a reference to the encryption dictionary", v5 + " /CF 2 0 R >>", {}, 0, 0, ss128Bit},
      {"a filter that is no dictionary", v5 + " /CF << /StdCF 5 0 R >> >>", {"[/AESV3]"}, 0, 0, ss128Bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = WithEncrypt(c.body, "", c.more);
    TRevuzIZOInfo info(&opened->reader, u"", false);
    // Even an unreadable filter leaves the file marked encrypted; only R, Length and strength show
    // that it failed.
    EXPECT_EQ(info.FEncrypted, spEncrypted);
    EXPECT_EQ(info.FEncryption.R, c.r);
    EXPECT_EQ(info.FEncryption.Length, c.length);
    EXPECT_EQ(info.Crypt()->FEncryptionStrength, c.strength);
  }
}

// /StmF and /StrF each name the crypt filter or /Identity, which stores streams or
// strings as they are and is what a use left out gets; /CF is read only for a filter
// that a use names. A file whose streams and strings are both /Identity needs no key for
// its pages. Another name, a value that is no name, or a named filter that /CF does not
// serve: no password fits, as before.
TEST(StandardSecurityHandler, StreamsAndStringsUseTheCryptFilterOrIdentity) {
  const std::string o = " /O <" + std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> /P -4";
  const std::string aesv2 = " /CF << /StdCF << /CFM /AESV2 >> >>";
  // The AESV3 filter also carries /AuthEvent and /EFF, and the expected results show they leave
  // the stream and string choices alone.
  const std::string aesv3 = " /CF << /StdCF << /CFM /AESV3 /AuthEvent /EFOpen >> >> /EFF /StdCF";
  // /CFM /None is a method that no filter serves.
  const std::string unserved = " /CF << /StdCF << /CFM /None >> >>";
  const std::string v4 = "<< /Filter /Standard /V 4 /R 4";
  const std::string v5 = "<< /Filter /Standard /V 5 /R 6";
  struct Case {
    const char* what;
    std::string body;
    int32_t r;
    bool streams, strings, needsNoKey;
  };
  // A use that names the crypt filter sets its flag true; /Identity or a use left out sets it
  // false. A refused dictionary (R 0) reads true for both, as do versions 1 and 2. NeedsNoKey is
  // true in exactly the cases where both flags are false. Identity must be a direct name, not a
  // string or a reference.
  const Case cases[] = {
      {"both the crypt filter", v4 + " /StmF /StdCF /StrF /StdCF" + aesv2 + o + " >>", 4, true, true, false},
      {"both Identity, version 4", v4 + " /StmF /Identity /StrF /Identity" + aesv2 + o + " >>", 4, false, false,
       true},
      {"both Identity, version 5", v5 + " /StmF /Identity /StrF /Identity" + aesv3 + o + " >>", 6, false, false,
       true},
      {"streams Identity", v5 + " /StmF /Identity /StrF /StdCF" + aesv3 + o + " >>", 6, false, true, false},
      {"strings Identity", v4 + " /StmF /StdCF /StrF /Identity /Length 128 /CF << /StdCF << /CFM /V2 >> >>" + o +
       " >>", 4, true, false, false},
      {"versions 1 and 2 know no crypt filters",
       "<< /Filter /Standard /V 2 /R 3 /Length 128 /StmF /Identity /StrF /Identity" + o + " >>", 3, true, true, false},
      {"both Identity, no /CF", v4 + " /StmF /Identity /StrF /Identity" + o + " >>", 4, false, false, true},
      {"both Identity, version 5, no /CF", v5 + " /StmF /Identity /StrF /Identity" + o + " >>", 6, false, false,
       true},
      {"both Identity, a StdCF filter of no known method",
       v4 + " /StmF /Identity /StrF /Identity" + unserved + o + " >>", 4, false, false, true},
      {"both left out", v4 + aesv2 + o + " >>", 4, false, false, true},
      {"both left out, version 5, no /CF", v5 + o + " >>", 6, false, false, true},
      {"/StrF missing", v4 + " /StmF /Identity" + aesv2 + o + " >>", 4, false, false, true},
      {"/StmF the crypt filter, /StrF left out", v4 + " /StmF /StdCF" + aesv2 + o + " >>", 4, true, false, false},
      {"/StrF the crypt filter, /StmF left out", v5 + " /StrF /StdCF" + aesv3 + o + " >>", 6, false, true, false},
      {"a named filter of no known method", v4 + " /StmF /StdCF /StrF /Identity" + unserved + o + " >>", 0, true,
       true, false},
      {"a named filter missing from /CF", v4 + " /StrF /StdCF /CF << /Other << /CFM /AESV2 >> >>" + o + " >>", 0,
       true, true, false},
      {"a named filter and no /CF", v5 + " /StmF /StdCF" + o + " >>", 0, true, true, false},
      {"both Identity, a public-key handler",
       "<< /Filter /PubSec /V 4 /R 4 /StmF /Identity /StrF /Identity" + aesv2 + o + " >>", 0, true, true, false},
      {"a filter of another name", v4 + " /StmF /Identity /StrF /Other" + aesv2 + o + " >>", 0, true, true, false},
      {"a filter of another name, the other left out", v5 + " /StmF /Other" + aesv3 + o + " >>", 0, true, true,
       false},
      {"Identity as a string", v4 + " /StmF (Identity) /StrF /Identity" + aesv2 + o + " >>", 0, true, true, false},
      {"Identity through a reference", v4 + " /StmF 5 0 R /StrF /Identity" + aesv2 + o + " >>", 0, true, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Object 5 holds the name /Identity, so the reference case has something to point at; a
    // reference there is still refused.
    const auto opened = WithEncrypt(c.body, "", {"/Identity"});
    TRevuzIZOInfo info(&opened->reader, u"", false);
    EXPECT_EQ(info.FEncrypted, spEncrypted);
    EXPECT_EQ(info.FEncryption.R, c.r);
    EXPECT_EQ(info.FEncryption.EncryptStreams, c.streams);
    EXPECT_EQ(info.FEncryption.EncryptStrings, c.strings);
    EXPECT_EQ(info.NeedsNoKey(), c.needsNoKey);
    // Passwords are checked as ever: none of these entries fits one.
    EXPECT_FALSE(info.CheckPassword(u""));
  }
}

TEST(StandardSecurityHandler, PermissionsMetadataFlagAndIdentifier) {
  // One-byte /O and /U keep the dictionary readable; these cases look only at /P, /EncryptMetadata
  // and the identifier.
  const std::string stdCF = " /StmF /StdCF /StrF /StdCF /CF << /StdCF << /CFM /AESV2 >> >> /O <00> /U <00> ";
  struct Case {
    const char* what;
    std::string body, trailer;
    uint32_t p;
    bool encryptMetadata;
    std::string fileID;
  };
  // /P is kept as an unsigned 32-bit value, so -3904 and 4294963392 both give 0xFFFFF0C0
  // (4294967296 - 3904), and a missing /P gives 0. The file ID is the first /ID element only when
  // /ID is a direct array starting with a string; otherwise it is empty. /EncryptMetadata false is
  // kept in version 4 but not in version 5.
  const Case cases[] = {
      {"/P negative, direct /ID", "<< /Filter /Standard /V 4 /R 4 /P -3904" + stdCF + ">>", "/ID [<0A0B> <0C>]",
       0xFFFFF0C0u, true, "\x0A\x0B"},
      {"/P as its unsigned form", "<< /Filter /Standard /V 4 /R 4 /P 4294963392" + stdCF + ">>", "", 0xFFFFF0C0u,
       true, ""},
      {"/P missing, /ID a reference", "<< /Filter /Standard /V 4 /R 4" + stdCF + ">>", "/ID 4 0 R", 0, true, ""},
      {"/EncryptMetadata false in version 4",
       "<< /Filter /Standard /V 4 /R 4 /P -4 /EncryptMetadata false" + stdCF + ">>", "/ID [(x)]", 0xFFFFFFFCu, false,
       "x"},
      {"/EncryptMetadata is not read in version 5",
       "<< /Filter /Standard /V 5 /R 6 /P -4 /EncryptMetadata false /StmF /StdCF /StrF /StdCF "
       "/CF << /StdCF << /CFM /AESV3 >> >> /O <00> /U <00> >>",
       "/ID [1 (x)]", 0xFFFFFFFCu, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto opened = WithEncrypt(c.body, c.trailer);
    TRevuzIZOInfo info(&opened->reader, u"", false);
    EXPECT_EQ(info.FEncryption.P, c.p);
    EXPECT_EQ(info.FEncryption.EncryptMetadata, c.encryptMetadata);
    EXPECT_EQ(info.GetFileID(), c.fileID);
    // The crypt object must carry the same identifier that the info reports.
    EXPECT_EQ(info.Crypt()->FFileID, c.fileID);
  }
}

TEST(StandardSecurityHandler, UnprotectedFilesTakeOnlyTheEmptyPassword) {
  TestPdf pdf;
  pdf.Obj(1, "<< /Type /Catalog >>");
  OpenedBytes opened(pdf.Classic());
  TRevuzIZOInfo info(&opened.reader, u"", false);
  // A file with no /Encrypt reads spDecrypted.
  EXPECT_EQ(info.FEncrypted, spDecrypted);
  EXPECT_TRUE(info.CheckPassword(u""));
  EXPECT_FALSE(info.CheckPassword(u"x"));
  // No password work is done for such a file, even after two checks.
  EXPECT_EQ(info.Crypt()->ChecksComputed(), 0);
}

// ---- Keys and the walk over objects ----

TEST(StandardSecurityHandler, ObjectKeysUseTheLowBytesOfNumberAndGeneration) {
  // The fields not set here keep their defaults; aes differs from rc4 only in Algorithm.
  TRevuzIZOEncryption rc4;
  rc4.Length = 128;
  TRevuzIZOEncryption aes = rc4;
  aes.Algorithm = eaAES;
  // An empty file ID is given, so only the file key set below feeds the object keys.
  TRevuzIZOCrypt a(rc4, spEncrypted, "");
  TRevuzIZOCrypt b(aes, spEncrypted, "");
  a.IndObjEncKey = b.IndObjEncKey = FromHex("000102030405060708090a0b0c0d0e0f");
  a.IsUserPassword(u"");  // sets the strength
  b.IsUserPassword(u"");
  // With a 16-byte file key the object key has 16 bytes. Only the low three bytes of the object
  // number and the low two of the generation enter it, so 2^24 + 1 gives object 1's key and
  // generation 2^16 gives generation 0's.
  EXPECT_EQ(a.MakeKey(1, 0).size(), 16u);
  EXPECT_EQ(a.MakeKey((1 << 24) + 1, 0), a.MakeKey(1, 0));
  EXPECT_EQ(a.MakeKey(1, 1 << 16), a.MakeKey(1, 0));
  EXPECT_NE(a.MakeKey(2, 0), a.MakeKey(1, 0));
  EXPECT_NE(b.MakeKey(1, 0), a.MakeKey(1, 0));  // AES keys are salted

  TRevuzIZOEncryption forty;
  forty.Length = 40;
  forty.R = 2;
  TRevuzIZOCrypt c(forty, spEncrypted, "");
  c.IsUserPassword(u"");
  c.IndObjEncKey = "\x01\x02\x03\x04\x05";
  // The object key is the file key plus five bytes, capped at 16: a 5-byte key gives 10, while the
  // 16-byte key above stays 16.
  EXPECT_EQ(c.MakeKey(7, 0).size(), 10u);
}

TEST(StandardSecurityHandler, StringsAndStreamsAreDecryptedButCrossReferenceAndClearMetadataAreNot) {
  const std::string key = "\x11\x22\x33\x44\x55";
  TRevuzIZOEncryption e;
  e.Length = 40;
  e.R = 2;
  e.EncryptMetadata = false;
  // EncryptMetadata false means streams with /Type /Metadata are to be left as stored.
  TRevuzIZOCrypt crypt(e, spEncrypted, "");
  // RC4 with the same key undoes itself, so decrypting secret with key gives "hello" again.
  const std::string secret = ARC4Encrypt(key, "hello");

  TPDFStructure s;
  // One tree holds a string in an array, a cross-reference stream, a metadata stream and a plain
  // stream, each with a string in its dictionary.
  auto* dict = s.NewDictionary();
  dict->Add("A", s.NewArray({s.NewString(secret, TPDFStringMode::smHex), s.NewNumeric(1)}));
  auto* xrefDict = s.NewDictionary();
  xrefDict->Add("Type", s.NewName("XRef"));
  xrefDict->Add("ID", s.NewString(secret, TPDFStringMode::smHex));
  auto* xref = s.NewStreamWithDict(secret, xrefDict);
  auto* metaDict = s.NewDictionary();
  metaDict->Add("Type", s.NewName("Metadata"));
  metaDict->Add("Note", s.NewString(secret, TPDFStringMode::smHex));
  auto* meta = s.NewStreamWithDict(secret, metaDict);
  auto* plainDict = s.NewDictionary();
  plainDict->Add("Note", s.NewString(secret, TPDFStringMode::smHex));
  auto* plain = s.NewStreamWithDict(secret, plainDict);
  dict->Add("X", xref);
  dict->Add("M", meta);
  dict->Add("S", plain);

  // DecryptStreamData returns a decrypted copy. A cross-reference stream, and a metadata stream
  // when EncryptMetadata is false, come back as stored.
  EXPECT_EQ(crypt.DecryptStreamData(key, xref), secret);
  EXPECT_EQ(crypt.DecryptStreamData(key, meta), secret);
  EXPECT_EQ(crypt.DecryptStreamData(key, plain), "hello");
  EXPECT_EQ(plain->FStream, secret);  // a copy: the stream is as stored

  // DecryptObject walks the dictionary, the array and each stream with its dictionary. Strings
  // inside the cross-reference and metadata dictionaries stay encrypted along with their data.
  crypt.DecryptObject(key, dict);
  const auto text = [](TPDFDictionary* d, const char* k) {
    return static_cast<TPDFString*>(d->FindValueByKeyName(k, false))->AsString();
  };
  EXPECT_EQ(static_cast<TPDFString*>(static_cast<TPDFArray*>(dict->FindValueByKeyName("A", false))->GetItem(0))
                ->AsString(),
            "hello");
  EXPECT_EQ(xref->FStream, secret);
  EXPECT_EQ(text(xrefDict, "ID"), secret);
  EXPECT_EQ(meta->FStream, secret);
  EXPECT_EQ(text(metaDict, "Note"), secret);
  EXPECT_EQ(plain->FStream, "hello");
  // /Length is rewritten to the decrypted size, here 5.
  EXPECT_EQ(plain->FDictionary->IntValue("Length", -1), 5);
  EXPECT_EQ(text(plainDict, "Note"), "hello");

  // Encrypting back leaves alone what decrypting left alone.
  crypt.EncryptObject(key, dict);
  // The skipped streams are not encrypted a second time, so they still hold the stored bytes.
  EXPECT_EQ(xref->FStream, secret);
  EXPECT_EQ(meta->FStream, secret);
  EXPECT_EQ(text(metaDict, "Note"), secret);
  // RC4 gives back exactly the stored bytes for the plain stream.
  EXPECT_EQ(plain->FStream, secret);
}

// Every stream of a protected file decrypted and encrypted back by object number: RC4
// gives the stored bytes again, AES a stored form that decrypts to the same; streams
// inside object streams, and the cross-reference stream, are left as they are.
TEST(StandardSecurityHandler, StreamsEncryptBackIntoTheirStoredForm) {
  struct Case {
    const char* fixture;
    const char16_t* password;
    bool sameBytes;
  };
  // The second fixture keeps objects inside object streams and is opened with the owner password,
  // so that path is walked too.
  for (const Case c : {Case{"r3_rc4_128", u"user-r3", true}, Case{"r3_rc4_128_objstm", u"owner-r3", true},
                       Case{"r4_aes128", u"user-aes", false}}) {
    SCOPED_TRACE(c.fixture);
    const auto opened = OpenFixture(c.fixture);
    TRevuzIZOReader& reader = opened->reader;
    TRevuzIZOInfo info(&reader, c.password, false);
    ASSERT_TRUE(info.CheckPassword(c.password));
    info.SetPassword(c.password);
    int streams = 0, contents = 0;
    for (int32_t n = 1; n <= reader.GetObjectCount(); ++n) {
      // Each object is parsed into its own structure, so changes made to one stream do not reach
      // the others.
      TPDFStructure fresh;
      TPDFStream* stream = ToStream(reader.GetObject(n, &fresh));
      if (!stream) continue;
      SCOPED_TRACE(n);
      ++streams;
      const std::string stored = stream->FStream;
      // A stream is left as stored when it lives in an object stream or has /Type /XRef; every
      // other stream must change when decrypted.
      const bool left = reader.IsCompact(n) || stream->FDictionary->DictType() == "XRef";
      info.DecryptObject(stream, n, reader.GetGenNum(n));
      const std::string clear = stream->FStream;
      EXPECT_EQ(clear == stored, left);
      // Counts streams whose decoded data begins with the page's text operators, which shows
      // decryption produced readable content.
      if (stream->GetDecodedStreamWithLookup(nullptr).rfind("BT /F1 12 Tf", 0) == 0) ++contents;
      // CryptObject encrypts the stream again with the key of its own number and generation.
      info.CryptObject(stream, n, reader.GetGenNum(n));
      // /Length follows the new stored size, which for AES differs from the clear length.
      EXPECT_EQ(stream->FDictionary->IntValue("Length", -1), static_cast<int32_t>(stream->FStream.size()));
      if (c.sameBytes || left) {
        EXPECT_EQ(stream->FStream, stored);
      } else {
        // AES gives a stored form different from the file's, so the check is that decrypting it
        // again returns the same clear data.
        EXPECT_NE(stream->FStream, stored);
        info.DecryptObject(stream, n, reader.GetGenNum(n));
        EXPECT_EQ(stream->FStream, clear);
      }
    }
    EXPECT_GE(streams, 2);
    // One is expected because the fixtures hold a single page content stream.
    EXPECT_EQ(contents, 1);  // the page's content came out in the clear once
  }
}

// Streams and strings are each decrypted and encrypted back only when they use the crypt
// filter: an /Identity stream's dictionary still holds encrypted strings, and /Identity
// strings stay as stored wherever they are.
TEST(StandardSecurityHandler, IdentityStreamsAndStringsStayAsStored) {
  const std::string key = "\x11\x22\x33\x44\x55";
  const std::string secret = ARC4Encrypt(key, "hello");
  struct Case {
    bool streams, strings;
  };
  // All four combinations of stream and string flags are tried on the same tree of a string and a
  // stream.
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
    SCOPED_TRACE(std::string(c.streams ? "streams" : "Identity streams") + ", " +
                 (c.strings ? "strings" : "Identity strings"));
    TRevuzIZOEncryption e;
    e.Length = 40;
    e.R = 2;
    // These flags alone decide what is decrypted; a version 2 dictionary is given, with no crypt
    // filters.
    e.EncryptStreams = c.streams;
    e.EncryptStrings = c.strings;
    TRevuzIZOCrypt crypt(e, spEncrypted, "");
    TPDFStructure s;
    auto* note = s.NewString(secret, TPDFStringMode::smHex);
    auto* streamDict = s.NewDictionary();
    streamDict->Add("Note", s.NewString(secret, TPDFStringMode::smHex));
    auto* stream = s.NewStreamWithDict(secret, streamDict);
    auto* array = s.NewArray({note, stream});
    const auto noteOf = [&] { return static_cast<TPDFString*>(streamDict->FindValueByKeyName("Note", false))->AsString(); };
    const std::string clearString = c.strings ? "hello" : secret;
    const std::string clearData = c.streams ? "hello" : secret;

    // IsEncryptedStream follows EncryptStreams only.
    EXPECT_EQ(crypt.IsEncryptedStream(stream), c.streams);
    EXPECT_EQ(crypt.DecryptStreamData(key, stream), clearData);
    // The stream's dictionary string follows EncryptStrings even when the stream data is left
    // alone.
    crypt.DecryptObject(key, array);
    EXPECT_EQ(note->AsString(), clearString);
    EXPECT_EQ(noteOf(), clearString);
    EXPECT_EQ(stream->FStream, clearData);
    crypt.EncryptObject(key, array);
    EXPECT_EQ(note->AsString(), secret);
    EXPECT_EQ(noteOf(), secret);
    EXPECT_EQ(stream->FStream, secret);
    // What the reader does to every object it parses.
    crypt.DecryptStrings(key, array);
    EXPECT_EQ(note->AsString(), clearString);
    EXPECT_EQ(noteOf(), clearString);
    // DecryptStrings touches only strings, those in a stream's dictionary included, and never the
    // stream data.
    EXPECT_EQ(stream->FStream, secret);
  }
}

// With AES, a string holding only its 16-byte vector and stream data that does not decrypt both
// become empty, and the stream's /Length becomes 0. Good data beside them still decrypts.
TEST(StandardSecurityHandler, UndecryptableAESDataBecomesEmpty) {
  TRevuzIZOEncryption e;
  e.Algorithm = eaAES;
  e.Length = 128;
  TRevuzIZOCrypt crypt(e, spEncrypted, "");
  const std::string key(16, '\x42');
  TPDFStructure s;
  auto* onlyVector = s.NewString(std::string(16, 'v'), TPDFStringMode::smHex);
  auto* broken = s.NewStreamWithDict(std::string(40, 'z'), s.NewDictionary());
  auto* good = s.NewString(AESEncryptString(key, "fine"), TPDFStringMode::smHex);
  auto* array = s.NewArray({onlyVector, broken, good});
  crypt.DecryptObject(key, array);
  EXPECT_EQ(onlyVector->AsString(), "");
  EXPECT_EQ(broken->FStream, "");
  EXPECT_EQ(broken->FDictionary->IntValue("Length", -1), 0);
  EXPECT_EQ(good->AsString(), "fine");
}

// ---- Revision 5 and 6 values taken apart ----

TRevuzIZOEncryption EncryptionOf(const std::string& fixture) {
  // The parsed dictionary is returned by value, so the opened file can be released on return.
  const auto opened = OpenFixture(fixture);
  TRevuzIZOInfo info(&opened->reader, u"", false);
  return info.FEncryption;
}

TEST(StandardSecurityHandler, WrappedKeysOfAnotherLengthGiveNoKey) {
  for (const char* which : {"UE", "OE"}) {
    SCOPED_TRACE(which);
    TRevuzIZOEncryption e = EncryptionOf("r6_aes256");
    std::string& wrapped = std::string(which) == "UE" ? e.UE : e.OE;
    ASSERT_EQ(wrapped.size(), 32u);
    // The wrapped key is cut from 32 to 16 bytes. The password still matches /U or /O, but the
    // file key cannot be unwrapped from it.
    wrapped.resize(16);
    TRevuzIZOCrypt crypt(e, spEncrypted, "");
    crypt.SetPassword(std::string(which) == "UE" ? u"user-r6" : u"owner-r6");
    // The password is right, but there is no key to decrypt with: everything is empty.
    EXPECT_FALSE(crypt.FPassword.empty());
    EXPECT_EQ(crypt.MakeKey(4, 0), "");
    TPDFStructure s;
    auto* stream = s.NewStreamWithDict(AESEncryptString(std::string(32, 'k'), "content"), s.NewDictionary());
    // With an empty object key, decrypting gives empty data rather than the stored bytes.
    EXPECT_EQ(crypt.DecryptStreamData(crypt.MakeKey(4, 0), stream), "");
  }
}

TEST(StandardSecurityHandler, PermsReplacePOnlyWhenTheyCarryTheirMark) {
  TRevuzIZOEncryption e = EncryptionOf("r6_aes256");
  ASSERT_EQ(e.P, 0xFFFFFFFCu);
  // P is cleared so the test can see whether the fixture's /Perms writes it back during the user
  // check.
  e.P = 0;
  {
    TRevuzIZOCrypt crypt(e, spEncrypted, "");
    EXPECT_TRUE(crypt.IsUserPassword(u"user-r6"));
    // The fixture's /Perms restores P to its value from the file.
    EXPECT_EQ(crypt.FEncryption.P, 0xFFFFFFFCu);
    EXPECT_EQ(crypt.PermKey, 0u);  // what keys are made from is not changed
  }
  // Sixteen bytes that do not carry the mark, so /Perms must not replace P.
  e.Perms = std::string(16, '\x01');
  TRevuzIZOCrypt crypt(e, spEncrypted, "");
  EXPECT_TRUE(crypt.IsUserPassword(u"user-r6"));
  EXPECT_EQ(crypt.FEncryption.P, 0u);
  // A failed check leaves the key of the last good one.
  const std::string key = crypt.EncryptionKey;
  EXPECT_FALSE(crypt.IsOwnerPassword(u"user-r6x"));
  EXPECT_EQ(crypt.EncryptionKey, key);
}

TEST(StandardSecurityHandler, ShortRevision6EntriesCountAsZeroSalts) {
  TRevuzIZOEncryption e = EncryptionOf("r6_aes256");
  // Cut to 40 bytes, /U and /O no longer let the right passwords through.
  e.U.resize(40);
  e.O.resize(40);
  TRevuzIZOCrypt crypt(e, spEncrypted, "");
  EXPECT_FALSE(crypt.IsUserPassword(u"user-r6"));
  EXPECT_FALSE(crypt.IsOwnerPassword(u"owner-r6"));
  // With /U empty, even the empty password is refused.
  e.U.clear();
  TRevuzIZOCrypt empty(e, spEncrypted, "");
  EXPECT_FALSE(empty.IsUserPassword(u""));
}

}  // namespace
}  // namespace pdfengine
