// Type 4 functions: a small PostScript subset (numbers, 40 operators, if and ifelse
// blocks) translated once into a list of slots and run over a stack of doubles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

namespace pdfengine {

namespace {

// The operator names of the codes psOpAbs to psOpXor, in code order.
constexpr std::string_view kOperatorNames[] = {
    "abs", "add", "and", "atan", "bitshift", "ceiling", "copy", "cos", "cvi", "cvr",
    "div", "dup", "eq", "exch", "exp", "false", "floor", "ge", "gt", "idiv",
    "index", "le", "ln", "log", "lt", "mod", "mul", "ne", "neg", "not",
    "or", "pop", "roll", "round", "sin", "sqrt", "sub", "true", "truncate", "xor"};

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool IsBrace(char C) { return C == '{' || C == '}'; }

// Integral results of ceiling and floor are 32-bit; larger values saturate and NaN gives 0.
double Saturate32(double Value) {
  if (std::isnan(Value)) return 0;
  return std::clamp(Value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                    static_cast<double>(std::numeric_limits<int32_t>::max()));
}

// truncate is 64-bit; larger values saturate and NaN gives 0.
double Truncate64(double Value) {
  if (std::isnan(Value)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (Value >= kLimit) return static_cast<double>(std::numeric_limits<int64_t>::max());
  if (Value < -kLimit) return static_cast<double>(std::numeric_limits<int64_t>::min());
  return static_cast<double>(static_cast<int64_t>(Value));
}

}  // namespace

TPDFType4Function::TPDFType4Function(TPDFDictionary* Dict, std::string Stream, const TBuild& Build)
    : TPDFFunction(4, Dict, std::move(Stream), Build) {
  // The program is the text between the opening brace and the last closing one. White
  // space before the opening brace is passed over; a text without braces is taken whole.
  std::string_view text = FStream;
  size_t first = 0;
  while (first < text.size() && ZEVIsPDFWhite(text[first])) ++first;
  if (first < text.size() && text[first] == '{') text.remove_prefix(first + 1);
  const size_t last = text.rfind('}');
  if (last != std::string_view::npos) text = text.substr(0, last);
  FText = text;
  FTextPos = 0;
  int32_t slots = 0;
  // A failed translation keeps the slots stored so far; running them ends at the first
  // slot that was reserved but never filled.
  ParseFunction(slots, 0);
  FText = {};
}

std::string_view TPDFType4Function::GetToken() {
  while (FTextPos < FText.size() && ZEVIsPDFWhite(FText[FTextPos])) ++FTextPos;
  if (FTextPos >= FText.size()) return {};
  const size_t start = FTextPos;
  if (IsBrace(FText[FTextPos])) {
    ++FTextPos;
  } else {
    while (FTextPos < FText.size() && !ZEVIsPDFWhite(FText[FTextPos]) && !IsBrace(FText[FTextPos])) ++FTextPos;
  }
  return FText.substr(start, FTextPos - start);
}

bool TPDFType4Function::ResizeTokens(int32_t Index) {
  if (Index >= kPSMaxSlots) return false;
  if (static_cast<int32_t>(FTokens.size()) <= Index) FTokens.resize(static_cast<size_t>(Index) + 1);
  return true;
}

bool TPDFType4Function::ParseFunction(int32_t& P, int32_t Depth) {
  if (Depth > kPSMaxNesting) return false;
  for (;;) {
    std::string_view token = GetToken();
    if (token.empty()) return true;
    if (token == "{") {
      const int32_t op = P;
      P += 3;
      if (!ResizeTokens(op + 2)) return false;
      if (!ParseFunction(P, Depth + 1)) return false;
      int32_t elseStart = -1;
      token = GetToken();
      if (token == "{") {
        elseStart = P;
        if (!ParseFunction(P, Depth + 1)) return false;
        token = GetToken();
      }
      if (token == "if") {
        if (elseStart >= 0) return false;
        FTokens[op].ttype = psOperator;
        FTokens[op].op = psOpIf;
        FTokens[op + 2].ttype = psBlock;
        FTokens[op + 2].blk = P;
      } else if (token == "ifelse") {
        if (elseStart < 0) return false;
        FTokens[op].ttype = psOperator;
        FTokens[op].op = psOpIfelse;
        FTokens[op + 1].ttype = psBlock;
        FTokens[op + 1].blk = elseStart;
        FTokens[op + 2].ttype = psBlock;
        FTokens[op + 2].blk = P;
      } else {
        return false;
      }
    } else if (token == "}") {
      if (!ResizeTokens(P)) return false;
      FTokens[P].ttype = psOperator;
      FTokens[P].op = psOpReturn;
      ++P;
      return true;
    } else if (!(token[0] >= 'a' && token[0] <= 'z')) {
      if (!ResizeTokens(P)) return false;
      FTokens[P].ttype = psReal;
      FTokens[P].real = PelmToFloat(std::string(token));
      ++P;
    } else {
      if (!ResizeTokens(P)) return false;
      // An unknown name stays behind as an operator slot of code 0 (abs), the last slot.
      FTokens[P].ttype = psOperator;
      const auto* found = std::find(std::begin(kOperatorNames), std::end(kOperatorNames), token);
      if (found == std::end(kOperatorNames)) return false;
      FTokens[P].op = static_cast<TPDFOp>(found - std::begin(kOperatorNames));
      ++P;
    }
  }
}

// A full stack takes no more values: a program that goes deeper than the format allows
// computes with what fits instead of growing without bound.
void TPDFType4Function::Push(double Value, bool IsBool) {
  if (static_cast<int32_t>(FStack.size()) >= kPSMaxStack) return;
  FStack.push_back(Value);
  FStackBool.push_back(IsBool);
}

// An empty stack reads as 0.
double TPDFType4Function::Pop() {
  if (FStack.empty()) return 0.0;
  const double value = FStack.back();
  FStack.pop_back();
  FStackBool.pop_back();
  return value;
}

// Rounded (halves to even) and taken as a 32-bit signed value (its low 32 bits).
int32_t TPDFType4Function::PopI() {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ZEVRound(Pop()))));
}

void TPDFType4Function::CExec(int32_t Start, int32_t Depth) {
  if (Depth > kPSMaxNesting) return;
  const int32_t count = static_cast<int32_t>(FTokens.size());
  int32_t i = Start;
  while (i >= 0 && i < count) {
    const TPDFToken& slot = FTokens[i];
    if (slot.ttype == psReal) {
      Push(slot.real);
      ++i;
      continue;
    }
    if (slot.ttype != psOperator) return;
    double a, b;
    switch (slot.op) {
      case psOpAbs: Push(std::fabs(Pop())); break;
      case psOpAdd: a = Pop(); b = Pop(); Push(b + a); break;
      case psOpSub: a = Pop(); b = Pop(); Push(b - a); break;
      case psOpMul: a = Pop(); b = Pop(); Push(b * a); break;
      case psOpDiv: a = Pop(); b = Pop(); Push(b / a); break;
      case psOpAnd:
      case psOpOr:
      case psOpXor: {
        // Booleans are 1 and 0, so the bitwise result is the logical one.
        const bool bools = TopIsBool() && FStackBool.size() >= 2 && FStackBool[FStackBool.size() - 2];
        const int32_t x = PopI();
        const int32_t y = PopI();
        const int32_t r = slot.op == psOpAnd ? (y & x) : slot.op == psOpOr ? (y | x) : (y ^ x);
        Push(r, bools);
        break;
      }
      case psOpNot:
        if (TopIsBool()) {
          Push(Pop() == 0 ? 1.0 : 0.0, true);
        } else {
          Push(~PopI());
        }
        break;
      case psOpAtan: {
        a = Pop();
        b = Pop();
        double angle = std::atan2(b, a) * kDegreesPerRadian;
        if (angle < 0) angle += 360;
        Push(angle);
        break;
      }
      case psOpBitshift: {
        const int32_t shift = PopI();
        const uint32_t v = static_cast<uint32_t>(PopI());
        uint32_t r = v;
        if (shift >= 32 || shift <= -32) {
          r = 0;
        } else if (shift > 0) {
          r = v << shift;
        } else if (shift < 0) {
          r = v >> -shift;
        }
        Push(static_cast<int32_t>(r));
        break;
      }
      case psOpCeiling: Push(Saturate32(std::ceil(Pop()))); break;
      case psOpFloor: Push(Saturate32(std::floor(Pop()))); break;
      case psOpCvi:
      case psOpRound: Push(static_cast<double>(ZEVRound(Pop()))); break;
      case psOpTruncate: Push(Truncate64(Pop())); break;
      case psOpCvr: Push(Pop()); break;
      case psOpCopy: {
        const int32_t k = PopI();
        const int32_t depth = static_cast<int32_t>(FStack.size());
        // Only what the stack holds, and only where the copies fit.
        if (k <= 0 || k > depth || depth + k > kPSMaxStack) break;
        for (int32_t j = depth - k; j < depth; ++j) Push(FStack[j], FStackBool[j]);
        break;
      }
      case psOpDup:
        if (FStack.empty()) {
          Push(0.0);
        } else {
          Push(FStack.back(), FStackBool.back());
        }
        break;
      case psOpExch: {
        const bool aBool = TopIsBool();
        a = Pop();
        const bool bBool = TopIsBool();
        b = Pop();
        Push(a, aBool);
        Push(b, bBool);
        break;
      }
      case psOpIndex: {
        const int32_t k = PopI();
        const int32_t depth = static_cast<int32_t>(FStack.size());
        // Below the bottom of the stack reads as 0, as popping an empty stack does.
        if (k < 0 || k >= depth) {
          Push(0.0);
        } else {
          Push(FStack[depth - 1 - k], FStackBool[depth - 1 - k]);
        }
        break;
      }
      case psOpRoll: {
        const int64_t j = PopI();
        const int32_t k = PopI();
        const int32_t depth = static_cast<int32_t>(FStack.size());
        if (k <= 0 || k > depth) break;
        const int64_t shift = ((j % k) + k) % k;
        if (shift == 0) break;
        // j > 0 moves the top values down: the last `shift` of the k come first.
        const auto first = FStack.end() - k;
        std::rotate(first, FStack.end() - shift, FStack.end());
        const auto firstBool = FStackBool.end() - k;
        std::rotate(firstBool, FStackBool.end() - shift, FStackBool.end());
        break;
      }
      case psOpEq: a = Pop(); b = Pop(); Push(b == a, true); break;
      case psOpNe: a = Pop(); b = Pop(); Push(b != a, true); break;
      case psOpGe: a = Pop(); b = Pop(); Push(b >= a, true); break;
      case psOpGt: a = Pop(); b = Pop(); Push(b > a, true); break;
      case psOpLe: a = Pop(); b = Pop(); Push(b <= a, true); break;
      case psOpLt: a = Pop(); b = Pop(); Push(b < a, true); break;
      case psOpTrue: Push(1.0, true); break;
      case psOpFalse: Push(0.0, true); break;
      case psOpExp: a = Pop(); b = Pop(); Push(std::pow(b, a)); break;
      case psOpIdiv:
      case psOpMod: {
        const int64_t divisor = PopI();
        const int64_t dividend = PopI();
        if (divisor == 0) throw EPDFFunctionError("Division by zero");
        // In 64 bits, -2147483648 idiv -1 is 2147483648 and not a trap.
        Push(static_cast<double>(slot.op == psOpIdiv ? dividend / divisor : dividend % divisor));
        break;
      }
      case psOpLn: Push(std::log(Pop())); break;
      case psOpLog: Push(std::log10(Pop())); break;
      case psOpNeg: Push(-Pop()); break;
      case psOpPop: Pop(); break;
      case psOpSin: Push(std::sin(Pop() * kRadiansPerDegree)); break;
      case psOpCos: Push(std::cos(Pop() * kRadiansPerDegree)); break;
      case psOpSqrt: Push(std::sqrt(Pop())); break;
      case psOpIf:
      case psOpIfelse: {
        const int32_t condition = PopI();
        if (i + 2 >= count) return;
        if (condition == 1) {
          CExec(i + 3, Depth + 1);
        } else if (slot.op == psOpIfelse) {
          CExec(FTokens[i + 1].blk, Depth + 1);
        }
        // Block targets always lie after the construct, so the run moves forward.
        const int32_t next = FTokens[i + 2].blk;
        if (next <= i) return;
        i = next;
        continue;
      }
      case psOpReturn: return;
    }
    ++i;
  }
}

void TPDFType4Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  FStack.clear();
  FStackBool.clear();
  for (int32_t i = 0; i < FInputValueCount; ++i) Push(static_cast<size_t>(i) < X.size() ? X[i] : 0.0);
  CExec(0, 0);
  const int32_t n = FOutputValueCount;
  Y.resize(static_cast<size_t>(n));
  for (int32_t j = n - 1; j >= 0; --j) {
    double y = Pop();
    if (y < FRange[2 * j]) y = FRange[2 * j];
    if (y > FRange[2 * j + 1]) y = FRange[2 * j + 1];
    Y[j] = y;
  }
}

}  // namespace pdfengine
