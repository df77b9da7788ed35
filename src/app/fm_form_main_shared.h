#pragma once
// What the window's modules share: text conversions and the settings keys.

#include <QDir>
#include <QString>

#include <string>

#include "app/ui_dialogs.h"

namespace fm_main {

inline QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
inline std::u16string U(const QString& s) { return s.toStdU16String(); }

// The full name a dialog stands at: its folder with its file name, or the folder with
// a trailing separator when no file was chosen, so that the folder is never lost.
inline QString DialogPath(const TFileDialogRequest& dialog) {
  if (dialog.InitialDir.isEmpty()) return dialog.FileName;
  if (dialog.FileName.isEmpty()) {
    const QString folder = QDir(dialog.InitialDir).path();
    return folder.endsWith(u'/') ? folder : folder + u'/';
  }
  return QDir(dialog.InitialDir).filePath(dialog.FileName);
}

inline constexpr char16_t kPdfLib[] = u"pdflib";
inline constexpr char16_t kGenerateUniqueReferences[] = u"generateuniquereferences";
inline constexpr char16_t kDeterministicReference[] = u"deterministicreference";
inline constexpr char16_t kInputDateFormat[] = u"inputdateformat";
inline constexpr char16_t kOFXVersion[] = u"ofxversion";
inline constexpr char16_t kOutputEncoding[] = u"outputencoding";
inline constexpr char16_t kDefaultBankID[] = u"DefaultBankID";
inline constexpr char16_t kBranchNumber[] = u"BranchNumber";
inline constexpr char16_t kDefaultCurrency[] = u"DefaultCurrency";
inline constexpr char16_t kMemoPayeeDuplicate[] = u"memopayeeduplicate";
inline constexpr char16_t kShowDates[] = u"showdates";
inline constexpr char16_t kLoadPath[] = u"loadpath";
inline constexpr char16_t kSavePath[] = u"savepath";
inline constexpr char16_t kOpenAfterSave[] = u"OpenAfterSave";
inline constexpr char16_t kNoBodyDetection[] = u"nobodydetection";
inline constexpr char16_t kFormWidth[] = u"formwidth";
inline constexpr char16_t kFormHeight[] = u"formheight";
inline constexpr char16_t kFormLeft[] = u"formleft";
inline constexpr char16_t kFormTop[] = u"formtop";
inline constexpr char16_t kMaximized[] = u"Maximized";
inline constexpr char16_t kDefaultAccountType[] = u"DefaultAccountType";
inline constexpr char16_t kDefaultAccountNumber[] = u"DefaultAccountNumber";

}  // namespace fm_main
