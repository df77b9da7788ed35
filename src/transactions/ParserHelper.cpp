#include "transactions/ParserHelper.h"

#include "rtl/Strings.h"
#include "transactions/OFXParser.h"
#include "transactions/QIFParser.h"

int TParserHelper::GetImportTransactions(const rtl::TStringList& list,
                                         const std::u16string& filename,
                                         const std::u16string& aDateFormat,
                                         const TLoadCallback& LoadCallback,
                                         const TImportItemCallback& ViewCallback,
                                         const TImportCategoryItemCallback& ViewCategoryCallback,
                                         const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                         const TImportResetCallback& ResetCallback,
                                         const std::u16string& aCurrency) {
  // The extension of the name part only: a point in a folder name is no extension.
  const int slash = std::max(rtl::LastPos(u'/', filename), rtl::LastPos(u'\\', filename));
  const std::u16string name = rtl::CopyFrom(filename, slash + 1);
  const int dot = rtl::LastPos(u'.', name);
  const std::u16string ext = dot > 0 ? rtl::UpperCase(rtl::CopyFrom(name, dot + 1)) : u"";
  // A substring test, as the extensions have always been matched: a file without
  // extension goes to the OFX reader too.
  if (rtl::ContainsStr(u"OFX,QFX,OFC,QBO,ASO,", ext + u","))
    return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback);
  if (ext == u"QIF" || ext == u"QMTF")
    return TQIFParser::ParseStrings(list, filename, LoadCallback, ViewCallback,
                                    ViewCategoryCallback, ViewMemorizedCallback, ResetCallback,
                                    aDateFormat, aCurrency);
  return 0;
}
