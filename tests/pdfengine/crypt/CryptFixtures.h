// The protected-file fixtures (made by fixtures/generate): their table of passwords, a
// reader over one of them, and qpdf's answers about them.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../reader/FilterOracles.h"
#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibrarySmartAccessReader.h"

namespace pdfengine::testing_support {

struct CryptVariant {
  std::string name;
  std::string user, owner;  // UTF-8
  int revision = 0;
};

inline std::string CryptFixture(const std::string& name) {
  return std::string(STAVRENE_TEST_DATA) + "/pdfengine/crypt/fixtures/" + name + ".pdf";
}

inline std::vector<CryptVariant> CryptVariants() {
  std::ifstream in(std::string(STAVRENE_TEST_DATA) + "/pdfengine/crypt/fixtures/variants.tsv");
  std::vector<CryptVariant> variants;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    CryptVariant v;
    std::string revision;
    std::getline(fields, v.name, '\t');
    std::getline(fields, v.user, '\t');
    std::getline(fields, v.owner, '\t');
    std::getline(fields, revision, '\t');
    v.revision = std::stoi(revision);
    variants.push_back(v);
  }
  return variants;
}

// A reader over bytes held in memory, with the stream it reads.
struct OpenedBytes {
  explicit OpenedBytes(std::string bytes) : stream(std::move(bytes)), reader(stream) {}
  TZEVMemoryStream stream;
  TRevuzIZOReader reader;
};

inline std::unique_ptr<OpenedBytes> OpenFixture(const std::string& name) {
  return std::make_unique<OpenedBytes>(ReadFile(CryptFixture(name)));
}

// The bytes a password is hashed as: UTF-8 for revisions 5 and 6, the engine's 8-bit
// code page before.
inline std::string PasswordBytes(const std::string& utf8, int revision) {
  return revision >= 5 ? utf8 : ZEVWideToCodePage(ZEVUTF8Decode(utf8));
}

// The words of a text, one blank between each: how page text compares with pdftotext's.
inline std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// qpdf's file key for the password (given as the bytes the handler hashes), in lower-case
// hexadecimal; empty when qpdf refuses the password.
inline std::string QpdfFileKey(const std::string& file, const std::string& passwordBytes) {
  const auto password = TempFile("qpdf_password");
  WriteFile(password, passwordBytes + "\n");
  const std::string out = RunTool("qpdf --password-mode=bytes --password-file=" + password.string() +
                                      " --show-encryption --show-encryption-key '" + file + "'",
                                  "");
  std::filesystem::remove(password);
  const std::string label = "Encryption key = ";
  const size_t at = out.find(label);
  if (at == std::string::npos) return {};
  return out.substr(at + label.size(), out.find('\n', at) - at - label.size());
}

}  // namespace pdfengine::testing_support
