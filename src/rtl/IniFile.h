#pragma once
// An ini file held in memory: sections of key=value lines, found without regard to case.
// It is read once and written back whole, so every change reaches the disk in one step.
//
// Reading: by the byte-order mark (UTF-8, UTF-16 LE or BE), else as UTF-8. Lines are
// trimmed; empty lines and lines starting with ";" are skipped; names and values are
// trimmed around the first "=". Writing: in the encoding the file was read with; a new
// file, or one read without a byte-order mark, becomes UTF-8 with its mark. Every line
// ends with a line feed and every section is followed by an empty line.
//
// A file that exists but cannot be read is never written: saving it would replace the
// user's settings with an empty file.

#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TMemIniFile {
 public:
  enum class TEncoding { Utf8Bom, Utf16LE, Utf16BE };

  // Reads the file; an absent file gives an empty content.
  explicit TMemIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }
  // The file existed but could not be read (or is too big to be a settings file).
  bool ReadFailed() const { return readFailed_; }
  TEncoding Encoding() const { return encoding_; }

  std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                            std::u16string_view def) const;
  // A line break in the value becomes a blank: one value is always one line.
  void WriteString(std::u16string_view section, std::u16string_view key,
                   std::u16string_view value);
  bool ValueExists(std::u16string_view section, std::u16string_view key) const;
  bool SectionExists(std::u16string_view section) const;
  void DeleteKey(std::u16string_view section, std::u16string_view key);
  void EraseSection(std::u16string_view section);

  // The content as the file holds it (without the byte-order mark).
  std::u16string Text() const;
  void SetText(std::u16string_view text);

  // Writes the whole content through a temporary file that replaces the old one.
  // False when writing failed or when the file could not be read.
  bool UpdateFile() const;

  // The bytes UpdateFile writes.
  std::string Encode() const;
  // Decodes file bytes by their byte-order mark, else as UTF-8.
  static std::u16string Decode(std::string_view bytes, TEncoding& encoding);

  // Settings files are small; anything larger is not one of ours.
  static constexpr std::size_t MaxFileSize = 16u << 20;

 private:
  struct Entry {
    std::u16string key, value;
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
  };
  const Section* FindSection(std::u16string_view name) const;
  Section* FindSection(std::u16string_view name);
  static const Entry* FindEntry(const Section& s, std::u16string_view key);

  std::string fileName_;
  bool readFailed_ = false;
  TEncoding encoding_ = TEncoding::Utf8Bom;
  std::vector<Section> sections_;
};

}  // namespace rtl
