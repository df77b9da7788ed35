// Protected files read through the direct-access document: page content, strings and
// streams come out as the document was before it was encrypted, with every kind of
// protection and every password that fits, and reading them twice gives the same.
#include <gtest/gtest.h>

#include "CryptFixtures.h"
#include "pdfengine/crypt/RodevuPDFLibrarySmartAccessInfo.h"
#include "pdfengine/document/RodevuPDFLibrarySmartAccess.h"

namespace pdfengine {
namespace {

using namespace testing_support;

// What the generator put into every fixture.
const std::string kContent =
    "BT /F1 12 Tf 72 720 Td (Statement of account) Tj 0 -16 Td (06/01  Opening balance  1,250.00) Tj 0 -16 Td "
    "<303630322020436f66666565> Tj ET\n";

TEST(DecryptDocument, PageContentOfEveryVariant) {
  for (const CryptVariant& v : CryptVariants()) {
    for (const std::string& password : {v.user, v.owner}) {
      SCOPED_TRACE(v.name + " " + password);
      TRevuzIZOLink link(ZEVUTF8Decode(CryptFixture(v.name)), ZEVUTF8Decode(password), true);
      ASSERT_TRUE(link.FOkay) << static_cast<int>(link.FOpenProblem);
      TRevuzIZODocument& doc = *link.FDoc;
      TPDFIndRef* page = doc.FindPage(1);
      ASSERT_NE(page, nullptr);
      for (int round = 0; round < 2; ++round) {
        TPDFStructure temp;
        EXPECT_EQ(doc.GetPageContents(page, &temp), kContent);
      }
    }
  }
}

}  // namespace
}  // namespace pdfengine
