#pragma once
// The QIF (and QMTF) reader: field lines of one code letter and a value, "^" ending a
// record, "!" lines opening sections (transactions of an account type, account lists,
// categories, memorized transactions, securities).

#include <string>

#include "rtl/StringList.h"
#include "transactions/ParsedTransaction.h"

// One field line taken apart: the code ("K" and "X" codes have two letters), the text
// after it, and for "M" and "!" lines the part before the first colon and the rest.
struct TQIFValue {
  std::u16string Tag, SubTag, Value, FullValue;
};
TQIFValue getQIFValue(const std::u16string& line);

class TQIFParser {
 public:
  // Reads the lines; every finished transaction goes to ViewCallback at once (memorized
  // ones to ViewMemorizedCallback), categories to ViewCategoryCallback. Returns the
  // number of transactions read. Problems (dates or amounts that do not read, a record
  // left open at the end) are written to the log. An error raised by a callback passes
  // on after the closing steps.
  static int ParseStrings(const rtl::TStringList& list, const std::u16string& filename,
                          const TLoadCallback& LoadCallback, const TImportItemCallback& ViewCallback,
                          const TImportCategoryItemCallback& ViewCategoryCallback,
                          const TImportMemorizedItemCallback& ViewMemorizedCallback,
                          const TImportResetCallback& ResetCallback,
                          const std::u16string& aDateFormat, const std::u16string& aCurrency);
  // Reads the file (by byte-order mark, else UTF-8, else Windows-1252); any failure
  // gives 0.
  static int ParseFile(const std::u16string& filename, const TLoadCallback& LoadCallback,
                       const TImportItemCallback& ViewCallback,
                       const TImportCategoryItemCallback& ViewCategoryCallback,
                       const TImportMemorizedItemCallback& ViewMemorizedCallback,
                       const TImportResetCallback& ResetCallback,
                       const std::u16string& aDateFormat, const std::u16string& aCurrency);

  // Field swaps applied to every transaction read (RemapTransaction); all 0: none.
  static void SetRemap(unsigned char PayeeAs, unsigned char MemoAs, unsigned char CheckAs,
                       unsigned char CategoryAs);
};
