// Dumps the text elements of a PDF file as the statement recogniser receives them.
//
//   pdf_elements FILE [--engine pdfium|radev] [--password PW] [--level pieces|words]
//
// For every page a line "page N WIDTH HEIGHT", then one line per piece (the raw pieces
// of the text source, before they are joined into words) or per word (the default),
// tab-separated (see ElementsDump.h). PDFium is the default engine; radev is the built-in
// one. The password, when given, is the answer to the password prompt; without it the
// prompt is cancelled.
// Exit status 0 on success, 2 with a one-line message on stderr when the file cannot be
// read (or the arguments are wrong).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "ElementsDump.h"
#include "pdfstatement/PDFExtractorPDFium.h"
#include "pdfstatement/PDFExtractorRodevu.h"
#include "pdfstatement/PasswordPrompt.h"
#include "rtl/Strings.h"
#include "transactions/DateHelper.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf_elements: %s\n", message.c_str());
  return 2;
}

const char* const kUsage =
    "usage: pdf_elements FILE [--engine pdfium|radev] [--password PW] [--level pieces|words]";

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string engine = "pdfium";
  std::optional<std::string> password;
  elements_dump::Level level = elements_dump::Level::Words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--engine" && hasValue) {
      engine = argv[++i];
    } else if (arg == "--password" && hasValue) {
      password = argv[++i];
    } else if (arg == "--level" && hasValue) {
      const std::string value = argv[++i];
      if (value == "pieces") {
        level = elements_dump::Level::Pieces;
      } else if (value == "words") {
        level = elements_dump::Level::Words;
      } else {
        return Fail(kUsage);
      }
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return Fail(kUsage);
    }
  }
  if (file.empty()) return Fail(kUsage);
  if (engine != "pdfium" && engine != "radev") return Fail(kUsage);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return Fail(file + ": cannot open file");

  SetPasswordPrompt([&password](const std::u16string&, const std::u16string&) {
    return password ? std::optional<std::u16string>(rtl::FromUtf8(*password)) : std::nullopt;
  });
  // As at the start of reading a statement.
  TDateHelper::ConsiderDotAsSeparator(true);
  TTextArena arena;
  TPageList pages;
  try {
    if (engine == "radev")
      TPDFExtractorRodevu().Process(rtl::FromUtf8(file), pages, arena, nullptr);
    else
      TPDFExtractorPDFium().Process(rtl::FromUtf8(file), pages, arena, nullptr);
  } catch (const std::exception& e) {
    return Fail(file + ": " + e.what());
  }
  const std::string dump = elements_dump::Dump(pages, level);
  std::fwrite(dump.data(), 1, dump.size(), stdout);
  return 0;
}
