// Helpers for the filter tests: running the command-line oracles (zlib-flate, qpdf)
// and writing small PDF files whose streams they decode.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "pdfengine/reader/RodevuPDFLibraryFlate.h"

namespace pdfengine::testing_support {

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::filesystem::path TempFile(const std::string& leaf) {
  return std::filesystem::path(::testing::TempDir()) / (leaf + "_" + std::to_string(::getpid()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command with Input on its standard input; returns its standard output.
inline std::string RunTool(const std::string& command, const std::string& input) {
  const auto in = TempFile("oracle_in");
  const auto out = TempFile("oracle_out");
  WriteFile(in, input);
  std::system((command + " <" + in.string() + " >" + out.string() + " 2>/dev/null").c_str());
  std::string result = ReadFile(out);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  return result;
}

// A PDF file with one stream object per entry (numbered from 3 on), each with the
// given /Filter value and stored data, and a correct cross-reference table.
inline std::string MakePdfWithStreams(const std::vector<std::pair<std::string, std::string>>& streams) {
  std::string pdf = "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n";
  std::vector<size_t> offsets;
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [] /Count 0 >>");
  for (const auto& [filter, data] : streams)
    object("<< /Length " + std::to_string(data.size()) + " /Filter " + filter + " >>\nstream\n" + data +
           "\nendstream");
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// What qpdf decodes from stream object Number of the file.
inline std::string QpdfFilteredStream(const std::filesystem::path& file, int number) {
  return RunTool("qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data " + file.string(), "");
}

inline TPDFFlateParms Parms(int predictor, int colors, int bits, int columns) {
  TPDFFlateParms parms;
  parms.Predictor = predictor;
  parms.Colors = colors;
  parms.BitsPerComponent = bits;
  parms.Columns = columns;
  return parms;
}

inline std::string RandomBytes(size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() % alphabet);
  return s;
}

}  // namespace pdfengine::testing_support
