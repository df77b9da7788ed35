#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../Oracles.h"
#include "FunctionObjects.h"
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

namespace pdfengine {
namespace {

using testing_support::PDFObjects;

// A calculator function of Inputs inputs and Outputs outputs with wide limits.
std::unique_ptr<TPDFFunction> Calculator(PDFObjects& Objects, const std::string& Program, int Inputs, int Outputs,
                                         const std::string& Range = "") {
  // Object syntax has no exponents: the limits are written out.
  std::string dict = "<< /FunctionType 4 /Domain [";
  for (int i = 0; i < Inputs; ++i) dict += " -1000000000 1000000000";
  dict += "] /Range [";
  if (Range.empty()) {
    for (int i = 0; i < Outputs; ++i) dict += " -1000000000000000000000000000000 1000000000000000000000000000000";
  } else {
    dict += Range;
  }
  dict += "] >>";
  return TPDFFunction::FunctionFactory(Objects.Stream(dict, Program), {});
}

TPDFDoubleArray Evaluate(TPDFFunction& Function, const TPDFDoubleArray& X) {
  TPDFDoubleArray y;
  Function.RunFunction(X, y);
  return y;
}

struct KnownCase {
  const char* program;
  TPDFDoubleArray x;
  std::string range;  // "lo hi" pairs, one per output
  TPDFDoubleArray y;
};

TEST(PostScriptFunctions, KnownAnswers) {
  const KnownCase cases[] = {
      {"{ 1 exch sub }", {0.25}, "0 1", {0.75}},
      {"{ dup 0.5 gt { pop 1 } { 2 mul } ifelse }", {0.7}, "0 1", {1}},
      {"{ dup 0.5 gt { pop 1 } { 2 mul } ifelse }", {0.2}, "0 1", {0.4}},
      {"{ dup 0.5 lt { 10 add } if }", {0.2}, "0 100", {10.2}},
      {"{ dup 0.5 lt { 10 add } if }", {0.7}, "0 100", {0.7}},
      {"{ pop 1 0 atan }", {0}, "0 360", {90}},
      {"{ pop 0 -1 atan }", {0}, "0 360", {180}},
      {"{ pop -1 0 atan }", {0}, "0 360", {270}},
      {"{ pop 2 3 exp }", {0}, "0 100", {8}},
      {"{ pop 7 2 idiv }", {0}, "-10 10", {3}},
      {"{ pop -7 2 mod }", {0}, "-10 10", {-1}},
      // round and cvi round halves to even; truncate goes toward zero.
      {"{ pop 2.5 round 3.5 round 2.5 cvi -2.7 truncate }", {0}, "-9 9 -9 9 -9 9 -9 9", {2, 4, 2, -2}},
      {"{ pop 1 4 bitshift 16 -2 bitshift }", {0}, "0 99 0 99", {16, 4}},
      {"{ pop 1 2 3 3 1 roll }", {0}, "0 9 0 9 0 9", {3, 1, 2}},
      {"{ pop 1 2 3 3 -1 roll }", {0}, "0 9 0 9 0 9", {2, 3, 1}},
      {"{ pop 0.2 0.8 }", {0}, "0 1 0 1", {0.2, 0.8}},
      {"{ pop pop }", {0.5}, "0 1", {0}},
      // The translation stops at the unknown name; its slot stays as "abs".
      {"{ 2 mul foo }", {-0.25}, "-1 1", {0.5}},
      {"{ 0.5 }", {0.9}, "0 1", {0.5}},
      // Numbers as the engine reads them: any "-" negates, "+" and exponents end the number.
      {"{ pop -.5 +1 1e3 }", {0}, "-9 9 -9 9 -9 9", {-0.5, 0, 1}},
      // White space before the opening brace, and text after the last closing one.
      {"\n { 3 mul } % trailing", {2}, "0 9", {6}},
      // "not" negates a boolean and complements an integer.
      {"{ pop 1 2 lt not 7 not true not }", {0}, "-9 9 -9 9 -9 9", {0, -8, 0}},
  };
  PDFObjects objects;
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.program);
    const int outputs = static_cast<int>(c.y.size());
    std::unique_ptr<TPDFFunction> function = Calculator(objects, c.program, static_cast<int>(c.x.size()), outputs, c.range);
    ASSERT_NE(function, nullptr);
    const TPDFDoubleArray y = Evaluate(*function, c.x);
    ASSERT_EQ(y.size(), c.y.size());
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.y[i], 1e-12) << "output " << i;
  }
}

TEST(PostScriptFunctions, TranslatesOnceIntoSlots) {
  PDFObjects objects;
  std::unique_ptr<TPDFFunction> function = Calculator(objects, "{ dup 0.5 gt { pop 1 } { 2 mul } ifelse }", 1, 1);
  ASSERT_NE(function, nullptr);
  const auto& slots = static_cast<TPDFType4Function&>(*function).Tokens();
  ASSERT_EQ(slots.size(), 12u);
  EXPECT_EQ(slots[3].op, psOpIfelse);
  EXPECT_EQ(slots[4].ttype, psBlock);
  EXPECT_EQ(slots[4].blk, 9);   // the else block
  EXPECT_EQ(slots[5].blk, 12);  // after the construct
  EXPECT_EQ(slots[8].op, psOpReturn);
  EXPECT_EQ(slots[11].op, psOpReturn);
}

// Integer division by zero is an evaluation error the interpreter reports, never a trap;
// the most negative integer divided by -1 is computed, not overflowed.
TEST(PostScriptFunctions, IntegerDivisionEdges) {
  PDFObjects objects;
  for (const char* program : {"{ 0 idiv }", "{ 0 mod }", "{ 0.4 idiv }"}) {
    SCOPED_TRACE(program);
    std::unique_ptr<TPDFFunction> function = Calculator(objects, program, 1, 1);
    ASSERT_NE(function, nullptr);
    EXPECT_THROW(Evaluate(*function, {7}), EPDFFunctionError);
  }
  std::unique_ptr<TPDFFunction> function = Calculator(objects, "{ dup -1 idiv exch -1 mod }", 1, 2);
  ASSERT_NE(function, nullptr);
  EXPECT_EQ(Evaluate(*function, {-2147483648.0}), (TPDFDoubleArray{2147483648.0, 0}));
}

// Operands out of reach of the stack, values beyond the integer range, shifts of 32 and
// more, and programs nested or grown beyond the limits all give defined results.
TEST(PostScriptFunctions, HostileOperandsAndPrograms) {
  std::string deep = "{ ";
  for (int i = 0; i < kPSMaxNesting + 50; ++i) deep += "1 { ";
  deep += "5 ";
  for (int i = 0; i < kPSMaxNesting + 50; ++i) deep += "} if ";
  deep += "}";
  std::string tall = "{";
  for (int i = 0; i < kPSMaxStack + 50; ++i) tall += " " + std::to_string(i);
  tall += " }";
  const KnownCase cases[] = {
      {"{ 1 2 5 copy }", {}, "", {1, 2}},
      {"{ 1 2 -1 copy }", {}, "", {1, 2}},
      {"{ 1 2 5 index }", {}, "", {1, 2, 0}},
      {"{ 1 2 -1 index }", {}, "", {1, 2, 0}},
      {"{ 1 2 3 5 1 roll }", {}, "", {1, 2, 3}},
      {"{ 1 2 3 0 1 roll }", {}, "", {1, 2, 3}},
      {"{ 1 2 3 3 -2147483648 roll }", {}, "", {3, 1, 2}},
      {"{ dup }", {}, "", {0}},
      {"{ 1 exch }", {}, "", {1, 0}},
      {"{ 10 20 exp ceiling 10 20 exp neg floor 10 20 exp floor }", {}, "", {2147483647, -2147483648.0, 2147483647}},
      {"{ 10 300 exp cvi 10 300 exp neg round 10 300 exp truncate -1 0 div cvi 0 0 div cvi }", {},
       "", {9223372036854775807.0, -9223372036854775808.0, 9223372036854775807.0, -9223372036854775808.0, 0}},
      {"{ 1 32 bitshift 1 -32 bitshift 1 40 bitshift -1 -1 bitshift }", {}, "", {0, 0, 0, 2147483647}},
      {"{ 4000000000 1 and }", {}, "", {0}},
      // Nesting beyond the limit stops the translation; the run ends at the first
      // construct, which was never filled in.
      {deep.c_str(), {}, "", {1}},
      // A full stack takes no more values.
      {tall.c_str(), {}, "", {kPSMaxStack - 1}},
  };
  PDFObjects objects;
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(c.program);
    std::unique_ptr<TPDFFunction> function = Calculator(objects, c.program, 0, static_cast<int>(c.y.size()));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(Evaluate(*function, c.x), c.y);
  }
}

// ---- Ghostscript as the oracle ----

// Programs whose results Ghostscript computes with the same operators. Left out where
// this calculator differs on purpose: round and cvi round halves to even (Ghostscript
// rounds them up), cvi rounds where Ghostscript truncates, a negative bitshift count
// shifts zeros in (Ghostscript keeps the sign), ceiling and floor are 32-bit and
// saturate, and Ghostscript computes reals in single precision (hence the tolerance).
struct OracleCase {
  const char* inputs;
  const char* program;
};

const OracleCase kOracleCases[] = {
    {"", "0.3 0.4 add 5 3 sub 2.5 4 mul 1 3 div"},
    {"", "7 2 idiv -7 2 idiv 7 -2 idiv -7 2 mod 7 -2 mod 12 5 mod"},
    {"", "3 neg -2.5 abs 2 sqrt 2 3 exp 2 0.5 exp 100 log 10 ln"},
    {"", "30 sin 60 cos 90 sin 180 cos"},
    {"", "1 0 atan 0 -1 atan -1 0 atan 1 1 atan -1 -1 atan 1 -1 atan 0 1 atan"},
    {"", "2.3 ceiling -2.3 ceiling 2.7 floor -2.7 floor 2.7 round -2.7 round 2.2 round"},
    {"", "2.7 truncate -2.7 truncate 3 cvi -4 cvi 3 cvr"},
    {"", "12 10 and 12 10 or 12 10 xor 1 4 bitshift 16 -2 bitshift 7 not -1 not"},
    {"", "1 2 eq 1 1 eq 2 1 gt 1 2 ge 2 2 le 1 2 ne 1 2 lt 3 2 lt"},
    {"", "true not false not 1 2 lt not true false and true false or true true xor"},
    {"", "1 2 3 3 1 roll 4 5 6 3 -1 roll 7 8 9 10 4 2 roll"},
    {"", "1 2 3 2 copy 4 5 0 copy 1 index 3 index 1 2 exch 9 dup 7 8 pop"},
    {"0.7", "dup 0.5 gt { pop 1 } { 2 mul } ifelse"},
    {"0.2", "dup 0.5 gt { pop 1 } { 2 mul } ifelse"},
    {"0.2 0.9", "2 copy gt { exch } if sub abs 1 exch sub"},
    {"0.3 0.6 0.1", "3 copy add add 3 div 4 1 roll 0.5 mul exch 0.25 mul add exch 0.25 mul add"},
    {"0.4", "dup 0.25 le { 4 mul 0 } { dup 0.75 le { 0.5 sub 2 mul 1 } { pop 1 2 } ifelse } ifelse"},
};

bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// Runs every case in one Ghostscript process; the values each case leaves on the stack,
// bottom first (booleans as 1 and 0).
std::vector<std::vector<double>> GhostscriptResults(const std::vector<OracleCase>& Cases) {
  char scriptName[] = "/tmp/stavrene_calcXXXXXX";
  const int fd = mkstemp(scriptName);
  if (fd < 0) return {};
  close(fd);
  {
    std::ofstream script(scriptName);
    for (const OracleCase& c : Cases)
      script << "(=case=) = clear " << c.inputs << " { " << c.program
             << " } exec count array astore { == } forall\n";
  }
  const std::string command = std::string("gs -q -dNODISPLAY -dBATCH -dNOPAUSE ") + scriptName + " 2>&1";
  std::vector<std::vector<double>> results;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text(line);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      if (text == "=case=") {
        results.emplace_back();
      } else if (!results.empty()) {
        results.back().push_back(text == "true" ? 1 : text == "false" ? 0 : std::strtod(text.c_str(), nullptr));
      }
    }
    pclose(pipe);
  }
  std::remove(scriptName);
  return results;
}

int CountInputs(const char* Inputs) {
  std::istringstream in(Inputs);
  int count = 0;
  for (std::string word; in >> word;) ++count;
  return count;
}

TEST(PostScriptFunctions, AgreesWithGhostscript) {
  if (!HaveGhostscript()) MISSING_ORACLE("Ghostscript (gs) is not installed");
  const std::vector<OracleCase> cases(std::begin(kOracleCases), std::end(kOracleCases));
  const std::vector<std::vector<double>> expected = GhostscriptResults(cases);
  ASSERT_EQ(expected.size(), cases.size());
  PDFObjects objects;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].inputs) + " { " + cases[i].program + " }");
    const int inputs = CountInputs(cases[i].inputs);
    std::unique_ptr<TPDFFunction> function =
        Calculator(objects, std::string("{ ") + cases[i].program + " }", inputs, static_cast<int>(expected[i].size()));
    ASSERT_NE(function, nullptr);
    TPDFDoubleArray x;
    std::istringstream in(cases[i].inputs);
    for (double value; in >> value;) x.push_back(value);
    const TPDFDoubleArray y = Evaluate(*function, x);
    ASSERT_EQ(y.size(), expected[i].size());
    for (size_t j = 0; j < y.size(); ++j)
      EXPECT_NEAR(y[j], expected[i][j], 1e-6 * std::max(1.0, std::fabs(expected[i][j]))) << "value " << j;
  }
}

}  // namespace
}  // namespace pdfengine
