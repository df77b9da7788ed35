/*
 * Converts between the program's UTF-16 strings and Qt: message boxes go through the installed
 * dialog set, and languages and folders come from QLocale and QStandardPaths.
 */
#include "app/utils_fm.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include "app/ui_dialogs.h"

namespace {

std::u16string ToU16(const QString& s) { return s.toStdU16String(); }

}  // namespace

int MesBox(const std::u16string& text, int flags) {
  return Dialogs().Message(QApplication::activeWindow(), QString::fromStdU16String(text), flags);
}

// 36 includes the mbYesNo bit 4, so Yes and No are offered; any result other than mrYes counts as
// No.
bool MesBoxYN(const std::u16string& text) { return MesBox(text, 36) == mrYes; }

std::u16string GetOSLangID() {
  const QStringList languages = QLocale::system().uiLanguages();
  // uiLanguages lists the most preferred language first, as a tag that is returned unchanged.
  if (languages.isEmpty() || languages.first().isEmpty()) return u"en";
  return ToU16(languages.first());
}

std::u16string GetDownloadsFolder() {
  return ToU16(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

std::u16string GetApplicationSupportFolder() {
  return ToU16(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
