/*
 * Keeps program settings as key/value text in an in-memory ini file and writes the whole file back
 * after each change. TStorage owns at most one TMemIniFile at a time, which AssignFile and Reload
 * replace. Every read falls back to the caller's default when there is no file or no usable value,
 * and the scalar writes turn their value into text and go through WriteString, which flushes. A
 * list is stored as a count key plus a numbered side section. InitStorage chooses both file
 * locations and binds the two lazily created program-wide storages; FinalizeStorages destroys
 * them, and each destructor flushes.
 */
#include "app/core/settings_helper.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "rtl/FormatSettings.h"
#include "rtl/Numbers.h"
#include "rtl/Strings.h"

namespace {

std::filesystem::path ToPath(const std::u16string& s) { return std::filesystem::path(rtl::ToUtf8(s)); }

std::u16string WithSeparator(std::u16string folder) {
  // Appends '/' only when it is missing, so "/x" and "/x/" both give "/x/"; an empty folder gives
  // "/".
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder;
}

bool FileExists(const std::u16string& name) {
  // The error_code overload does not throw; a failed check counts as a missing file, which sends
  // that file to the sub-folder.
  std::error_code ec;
  return std::filesystem::exists(ToPath(name), ec);
}

// The sub-folder the settings go to when they are not in the folder itself.
std::u16string SubFolder(const std::u16string& folder) {
  std::u16string sub = folder + u"Zentavio/";
  std::error_code ec;
  // Creation errors are swallowed, and the sub-folder path is returned either way.
  std::filesystem::create_directories(ToPath(sub), ec);
  return sub;
}

// For key "recent" the items go to section "main_recent".
std::u16string ListSection(const std::u16string& key) { return std::u16string(StorageSection) + u"_" + key; }

// Shortest text that reads back to the same value, with the settings' decimal separator.
std::u16string FloatText(double value) {
  char buffer[64];
  // With no format given, std::to_chars writes the shortest text that round-trips, such as "0.1"
  // for 0.1, and 64 characters hold any double.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::u16string out = rtl::FromAscii(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
  // Only '.' is replaced, so with ',' as the separator 2.5 is stored as "2,5".
  for (char16_t& c : out)
    if (c == u'.') c = rtl::FormatSettings().DecimalSeparator;
  return out;
}

// A date in the short date format: its numbers in the order the format names them.
bool TryReadShortDate(const std::u16string& s, rtl::TDateTime& date) {
  std::vector<char16_t> order;
  // Each run of y, m or d letters counts once, so "dd/mm/yyyy" gives d, m, y; a format that
  // repeats a letter in two places gives more than three entries and fails below.
  for (char16_t c : rtl::LowerCase(rtl::FormatSettings().ShortDateFormat))
    if ((c == u'y' || c == u'm' || c == u'd') && (order.empty() || order.back() != c)) order.push_back(c);
  std::vector<int> numbers;
  int n = -1;
  // The blank appended at the end closes the last digit run so that it is pushed too; any
  // non-digit separates two numbers.
  for (char16_t c : s + u" ") {
    if (rtl::IsDigit(c)) {
      n = (n < 0 ? 0 : n) * 10 + (c - u'0');
      // Capping a run at five digits keeps n from overflowing; a longer run rejects the whole
      // text.
      if (n > 99999) return false;
    } else if (n >= 0) {
      numbers.push_back(n);
      n = -1;
    }
  }
  if (order.size() != 3 || numbers.size() != 3) return false;
  int y = 0, m = 0, d = 0;
  for (std::size_t i = 0; i < 3; ++i) (order[i] == u'y' ? y : order[i] == u'm' ? m : d) = numbers[i];
  // Two-digit years fall in 2000 to 2099: with the order d, m, y the text "31/12/24" gives d=31,
  // m=12, y=2024.
  if (y < 100) y += 2000;
  return rtl::TryEncodeDate(y, m, d, date);
}

std::unique_ptr<TStorage>& StorageHolder() {
  // A function-local static is created on first use, so Storage() works before InitStorage and
  // then has no file.
  static std::unique_ptr<TStorage> holder;
  return holder;
}

std::unique_ptr<TStorage>& ZentavioHolder() {
  static std::unique_ptr<TStorage> holder;
  return holder;
}

}  // namespace

TStorage::~TStorage() { Release(); }

void TStorage::Release() {
  Flush();
  FIni.reset();
}

void TStorage::AssignFile(const std::u16string& aFileName) {
  // Release flushes the previous file before FIni is replaced.
  Release();
  FIniFileName = aFileName;
  FIni = std::make_unique<rtl::TMemIniFile>(rtl::ToUtf8(aFileName));
  // Writing at once creates the file even when no setting is stored yet.
  Flush();
}

std::u16string TStorage::StorageFolder() const {
  // For "/a/b/x.ini" the last slash is at position 5, and Copy keeps "/a/b/".
  const int slash = rtl::LastPos(u'/', FIniFileName);
  return rtl::Copy(FIniFileName, 1, slash);
}

std::u16string TStorage::ReadString(const std::u16string& key, const std::u16string& value) const {
  if (!FIni) return value;
  return FIni->ReadString(StorageSection, key, value);
}

int TStorage::ReadInteger(const std::u16string& key, int value) const {
  if (!FIni || !FIni->ValueExists(StorageSection, key)) return value;
  // Only a key that is present is parsed; trimming makes " 42 " read as 42, while "4x" gives the
  // default.
  return rtl::StrToIntDef(rtl::Trim(FIni->ReadString(StorageSection, key, u"")), value);
}

bool TStorage::ReadBoolean(const std::u16string& key, bool value) const {
  // The default goes in as 1 or 0, so a missing value or one that is not an integer keeps it; any
  // other integer, such as 2 or -1, reads as true.
  return ReadInteger(key, value ? 1 : 0) != 0;
}

rtl::TDateTime TStorage::ReadDate(const std::u16string& key, rtl::TDateTime value) const {
  if (!FIni) return value;
  rtl::TDateTime date = 0;
  return TryReadShortDate(FIni->ReadString(StorageSection, key, u""), date) ? date : value;
}

double TStorage::ReadFloat(const std::u16string& key, double value) const {
  if (!FIni) return value;
  double v = 0;
  return rtl::TryStrToFloat(FIni->ReadString(StorageSection, key, u""), v) ? v : value;
}

void TStorage::WriteString(const std::u16string& key, const std::u16string& value) {
  if (!FIni) return;
  FIni->WriteString(StorageSection, key, value);
  Flush();
}

void TStorage::WriteInteger(const std::u16string& key, int value) { WriteString(key, rtl::IntToStr(value)); }

void TStorage::WriteBoolean(const std::u16string& key, bool value) { WriteString(key, value ? u"1" : u"0"); }

void TStorage::WriteDate(const std::u16string& key, rtl::TDateTime value) {
  WriteString(key, rtl::FormatDateTime(u"ddddd", value));
}

void TStorage::WriteFloat(const std::u16string& key, double value) { WriteString(key, FloatText(value)); }

void TStorage::ReadStringList(const std::u16string& key, rtl::TStringList& value) const {
  if (!FIni) return;
  value.Clear();
  const int n = ReadInteger(key, 0);
  const std::u16string section = ListSection(key);
  for (int i = 0; i < n; ++i) {
    std::u16string item = FIni->ReadString(section, rtl::IntToStr(i), u"");
    // Because empty items are dropped, a list read back can be shorter than its stored count.
    if (!item.empty()) value.Add(std::move(item));
  }
}

void TStorage::WriteStringList(const std::u16string& key, const rtl::TStringList& value) {
  if (!FIni) return;
  // An empty list removes the count key, so ValueStored then reports the key as absent.
  if (value.Count() > 0)
    FIni->WriteString(StorageSection, key, rtl::IntToStr(value.Count()));
  else
    FIni->DeleteKey(StorageSection, key);
  const std::u16string section = ListSection(key);
  // Erasing first removes items at indexes above the new count that a longer earlier list left
  // behind.
  FIni->EraseSection(section);
  for (int i = 0; i < value.Count(); ++i) FIni->WriteString(section, rtl::IntToStr(i), value[i]);
  Flush();
}

void TStorage::DeleteValue(const std::u16string& key) {
  if (!FIni) return;
  FIni->DeleteKey(StorageSection, key);
  Flush();
}

bool TStorage::ValueStored(const std::u16string& key) const {
  return FIni && FIni->ValueExists(StorageSection, key);
}

void TStorage::Flush() {
  if (FIni) FIni->UpdateFile();
}

void TStorage::Reload() {
  Release();
  FIni = std::make_unique<rtl::TMemIniFile>(rtl::ToUtf8(FIniFileName));
}

void InitStorage(const std::u16string& str, const std::u16string& applicationSupportFolder) {
  const std::u16string a = WithSeparator(applicationSupportFolder);
  std::u16string p = a, c = a;
  // Each file is checked on its own, so one of them can stay directly in the folder while the
  // other goes to the sub-folder.
  if (!FileExists(a + str + u".ini")) p = SubFolder(a);
  if (!FileExists(a + u"zentavio.ini")) c = SubFolder(a);
  Storage().AssignFile(p + str + u".ini");
  ZentavioStorage().AssignFile(c + u"zentavio.ini");
}

TStorage& Storage() {
  auto& holder = StorageHolder();
  if (!holder) holder = std::make_unique<TStorage>();
  return *holder;
}

TStorage& ZentavioStorage() {
  auto& holder = ZentavioHolder();
  if (!holder) holder = std::make_unique<TStorage>();
  return *holder;
}

void FinalizeStorages() {
  // Each destructor flushes before its storage goes; the accessors then create new storages that
  // have no file.
  ZentavioHolder().reset();
  StorageHolder().reset();
}
