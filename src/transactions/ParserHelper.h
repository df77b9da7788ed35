#pragma once
// The entry through which the window reads every statement file that is not a PDF: the
// reader is chosen by the file's extension.

#include <string>

#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

class TParserHelper {
 public:
  // OFX, QFX, OFC, QBO and ASO files (and files without extension) go to the OFX
  // reader, QIF and QMTF files to the QIF reader; any other extension reads nothing and
  // gives 0. Returns the number of transactions read.
  static int GetImportTransactions(const rtl::TStringList& list, const std::u16string& filename,
                                   const std::u16string& aDateFormat,
                                   const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   const TImportCategoryItemCallback& ViewCategoryCallback,
                                   const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                   const TImportResetCallback& ResetCallback,
                                   const std::u16string& aCurrency);
};
