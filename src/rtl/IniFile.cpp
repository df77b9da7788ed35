/*
 * Keeps an ini file in memory as ordered sections of ordered entries, and moves it between disk,
 * text and that list. The constructor reads the bytes, Decode picks the encoding and SetText
 * parses the lines. Text and Encode turn the list back into text and bytes, and UpdateFile writes
 * them through a temporary file. Every lookup goes through FindSection and FindEntry, which
 * compare with SameText and return the first match. readFailed_ is set only while constructing and
 * stops UpdateFile.
 */
#include "rtl/IniFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"

namespace rtl {

namespace {

// A CR LF pair becomes one blank and a lone CR or LF becomes another, so "a\r\nb" gives "a b";
// dropping the LF first leaves the CR at i for the next line to blank.
std::u16string OneLine(std::u16string_view value) {
  std::u16string out(value);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'\r' && i + 1 < out.size() && out[i + 1] == u'\n') out.erase(i + 1, 1);
    if (out[i] == u'\r' || out[i] == u'\n') out[i] = u' ';
  }
  return out;
}

}  // namespace

TMemIniFile::TMemIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::error_code ec;
  const std::filesystem::path path(fileName_);
  const auto status = std::filesystem::status(path, ec);
  // A missing file, seen either as a not-found status or as the not-found error, leaves the
  // content empty with readFailed_ false; any other error marks the read as failed.
  if (ec || !std::filesystem::exists(status)) {
    if (ec && ec != std::errc::no_such_file_or_directory) readFailed_ = true;
    return;
  }
  if (!std::filesystem::is_regular_file(status) || std::filesystem::file_size(path, ec) > MaxFileSize || ec) {
    readFailed_ = true;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    readFailed_ = true;
    return;
  }
  std::string bytes;
  char buffer[65536];
  // The loop also takes the last short chunk, where read fails but gcount is above zero; the size
  // is checked again because the file may grow after file_size was taken.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > MaxFileSize) {
      readFailed_ = true;
      return;
    }
  }
  if (in.bad()) {
    readFailed_ = true;
    return;
  }
  SetText(Decode(bytes, encoding_));
}

std::u16string TMemIniFile::Decode(std::string_view bytes, TEncoding& encoding) {
  size_t bomLength = 0;
  // Anything but a UTF-16 mark maps to Utf8Bom, so a file read without a mark is written back with
  // one; a zero result decodes as UTF-8.
  const int bom = DetectBom(bytes, bomLength);
  encoding = bom == cpUtf16LE ? TEncoding::Utf16LE : bom == cpUtf16BE ? TEncoding::Utf16BE : TEncoding::Utf8Bom;
  return DecodeText(bytes.substr(bomLength), bom ? bom : cpUtf8);
}

void TMemIniFile::SetText(std::u16string_view text) {
  sections_.clear();
  Section* current = nullptr;
  std::size_t start = 0;
  // Using <= lets the text after the last break, even when it is empty, be handled as a final
  // line.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n')
      ++start;
    if (line.empty() || line[0] == u';') continue;
    // A repeated header, in any case, reopens the first section of that name instead of adding
    // another one.
    if (line.front() == u'[' && line.back() == u']') {
      const std::u16string name = Trim(std::u16string_view(line).substr(1, line.size() - 2));
      current = FindSection(name);
      if (!current) current = &sections_.emplace_back(Section{name, {}});
      continue;
    }
    if (!current) continue;  // a line before any section belongs to none
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    std::u16string key = Trim(std::u16string_view(line).substr(0, eq));
    // The key ends at the first =, so a value may contain = signs; for a repeated key the first
    // line wins.
    if (key.empty() || FindEntry(*current, key)) continue;
    current->entries.push_back({std::move(key), Trim(std::u16string_view(line).substr(eq + 1))});
  }
}

// Comments and skipped lines were never stored, so they are not written back.
std::u16string TMemIniFile::Text() const {
  std::u16string out;
  for (const Section& s : sections_) {
    out += u"[" + s.name + u"]\n";
    for (const Entry& e : s.entries) out += e.key + u"=" + e.value + u"\n";
    out += u"\n";
  }
  return out;
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::u16string_view name) const {
  for (const Section& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

TMemIniFile::Section* TMemIniFile::FindSection(std::u16string_view name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const TMemIniFile::Entry* TMemIniFile::FindEntry(const Section& s, std::u16string_view key) {
  for (const Entry& e : s.entries)
    if (SameText(e.key, key)) return &e;
  return nullptr;
}

std::u16string TMemIniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view def) const {
  // def comes back only for a missing section or key; a stored empty value is returned as empty.
  const Section* s = FindSection(section);
  const Entry* e = s ? FindEntry(*s, key) : nullptr;
  return e ? e->value : std::u16string(def);
}

void TMemIniFile::WriteString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
  const std::u16string k = OneLine(Trim(key));
  if (k.empty()) return;
  Section* s = FindSection(section);
  if (!s) s = &sections_.emplace_back(Section{OneLine(Trim(section)), {}});
  std::u16string v = OneLine(value);
  // An existing key keeps its place and spelling and only gets the new value.
  if (auto* e = const_cast<Entry*>(FindEntry(*s, k)))
    e->value = std::move(v);
  else
    s->entries.push_back({k, std::move(v)});
}

bool TMemIniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
  const Section* s = FindSection(section);
  return s && FindEntry(*s, key);
}

bool TMemIniFile::SectionExists(std::u16string_view section) const {
  return FindSection(section) != nullptr;
}

void TMemIniFile::DeleteKey(std::u16string_view section, std::u16string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  std::erase_if(s->entries, [&](const Entry& e) { return SameText(e.key, key); });
}

void TMemIniFile::EraseSection(std::u16string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
}

std::string TMemIniFile::Encode() const {
  switch (encoding_) {
    case TEncoding::Utf16LE:
      return EncodeText(Text(), cpUtf16LE, true);
    case TEncoding::Utf16BE:
      return EncodeText(Text(), cpUtf16BE, true);
    case TEncoding::Utf8Bom:
      break;
  }
  return EncodeText(Text(), cpUtf8, true);
}

bool TMemIniFile::UpdateFile() const {
  if (readFailed_ || fileName_.empty()) return false;
  const std::string bytes = Encode();
  const std::filesystem::path path(fileName_);
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    // The stream lives in this block so that it is closed before the rename; on a write failure
    // the partial temporary file is removed and the old file stays as it was.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  // rename replaces the existing target with the finished file in one step.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace rtl
