/*
 * Loads a statement file as lines of text and refuses a file larger than MaxStatementFileSize,
 * checked both before and after the bytes are read. The text is decoded by its byte-order mark,
 * else as UTF-8, else in the code page AnsiCodePageForLanguage gives for the language; SetText
 * then splits it into lines.
 */
#include "app/core/statement_file.h"

#include <filesystem>
#include <system_error>

#include "app/core/ansi_codepage.h"
#include "rtl/Strings.h"
#include "rtl/TextEncoding.h"

bool ReadStatementLines(const std::u16string& fileName, const std::u16string& language, rtl::TStringList& lines) {
  lines.Clear();
  const std::string path = rtl::ToUtf8(fileName);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > MaxStatementFileSize) return false;
  std::string bytes;
  if (!rtl::ReadFileBytes(path, bytes)) return true;
  if (bytes.size() > MaxStatementFileSize) return false;

  std::u16string text;
  std::size_t bomLength = 0;
  const int bomCodePage = rtl::DetectBom(bytes, bomLength);
  if (bomCodePage != 0) {
    text = rtl::DecodeText(std::string_view(bytes).substr(bomLength), bomCodePage);
  } else if (!rtl::TryDecodeText(bytes, rtl::cpUtf8, text) &&
             !rtl::TryDecodeText(bytes, AnsiCodePageForLanguage(language), text)) {
    return false;
  }
  lines.SetText(text);
  return true;
}
