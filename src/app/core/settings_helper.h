#pragma once
// The settings storage: key/value pairs in section "main" of an ini file, written to
// disk the moment they change. Two program-wide storages exist: the program's own
// (Storage) and the company-wide file (ZentavioStorage), which this program creates
// and leaves empty.

#include <memory>
#include <string>

#include "rtl/DateTime.h"
#include "rtl/IniFile.h"
#include "rtl/StringList.h"

class TStorage {
 public:
  TStorage() = default;
  ~TStorage();  // flushes
  TStorage(const TStorage&) = delete;
  TStorage& operator=(const TStorage&) = delete;

  // Releases the current file (flushing it), loads aFileName and writes it back at
  // once, so that the file exists afterwards. A file that exists but cannot be read
  // gives an empty content and is never written.
  void AssignFile(const std::u16string& aFileName);
  const std::u16string& FileName() const { return FIniFileName; }
  // The folder part of the file name, with its trailing separator.
  std::u16string StorageFolder() const;
  bool HasFile() const { return FIni != nullptr; }

  // The value under key in section "main", else the default (also without a file).
  std::u16string ReadString(const std::u16string& key, const std::u16string& value) const;
  int ReadInteger(const std::u16string& key, int value) const;
  // True when the stored integer is not 0; a text that is no integer gives the default.
  bool ReadBoolean(const std::u16string& key, bool value) const;
  rtl::TDateTime ReadDate(const std::u16string& key, rtl::TDateTime value) const;
  double ReadFloat(const std::u16string& key, double value) const;

  // Store the value and flush; nothing happens without a file.
  void WriteString(const std::u16string& key, const std::u16string& value);
  void WriteInteger(const std::u16string& key, int value);
  void WriteBoolean(const std::u16string& key, bool value);
  void WriteDate(const std::u16string& key, rtl::TDateTime value);
  void WriteFloat(const std::u16string& key, double value);

  // A list is its item count under key and its items under 0, 1, ... in section
  // "main_" + key. Reading drops empty items.
  void ReadStringList(const std::u16string& key, rtl::TStringList& value) const;
  void WriteStringList(const std::u16string& key, const rtl::TStringList& value);

  void DeleteValue(const std::u16string& key);
  bool ValueStored(const std::u16string& key) const;
  void Flush();
  void Reload();

 private:
  void Release();

  std::u16string FIniFileName;
  std::unique_ptr<rtl::TMemIniFile> FIni;
};

// The settings section of this program.
inline constexpr char16_t StorageSection[] = u"main";

// Places both settings files for the application name str: each lies directly in the
// Application Support folder when it is there already, else in its "Zentavio"
// sub-folder, which is created when missing.
void InitStorage(const std::u16string& str, const std::u16string& applicationSupportFolder);

TStorage& Storage();
TStorage& ZentavioStorage();
// Flushes and frees both storages (program end; tests). The accessors create new,
// file-less storages afterwards.
void FinalizeStorages();
