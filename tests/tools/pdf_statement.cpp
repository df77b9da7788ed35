// Prints the transactions the statement recogniser finds in a PDF file.
//
//   pdf_statement FILE [--engine pdfium|radev] [--password PW]
//
// One line per transaction, in the recogniser's order (see StatementDump.h):
//   DATE<TAB>AMOUNT<TAB>PAYEE<TAB>MEMO<TAB>CHECKNUM
// PDFium is the default engine. The password, when given, is the answer to the password
// prompt; without it the prompt is cancelled. Exit status 0 on success (also when no
// transaction is found), 2 with a one-line message on stderr when the file cannot be
// read (or the arguments are wrong).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "StatementDump.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/PasswordPrompt.h"
#include "rtl/Strings.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf_statement: %s\n", message.c_str());
  return 2;
}

const char* const kUsage = "usage: pdf_statement FILE [--engine pdfium|radev] [--password PW]";

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string engine = "pdfium";
  std::optional<std::string> password;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--engine" && hasValue) {
      engine = argv[++i];
    } else if (arg == "--password" && hasValue) {
      password = argv[++i];
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return Fail(kUsage);
    }
  }
  if (file.empty() || (engine != "pdfium" && engine != "radev")) return Fail(kUsage);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return Fail(file + ": cannot open file");

  SetPasswordPrompt([&password](const std::u16string&, const std::u16string&) {
    return password ? std::optional<std::u16string>(rtl::FromUtf8(*password)) : std::nullopt;
  });
  rtl::TStringList engines;
  TPDFStatementParser::FillPDFLibraries(engines);
  const int index = engine == "pdfium" ? PDFiumLibraryIndex() : RadevLibraryIndex();
  TParsedTransactionList transactions;
  try {
    TPDFStatementParser parser(static_cast<std::uint8_t>(index));
    parser.Parse(rtl::FromUtf8(file), transactions, nullptr, nullptr);
  } catch (const std::exception& e) {
    return Fail(file + ": " + e.what());
  }
  std::string out;
  for (const auto& T : transactions) {
    statement_dump::FillPayeeAndMemo(*T);
    out += statement_dump::Line(*T) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
