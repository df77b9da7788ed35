// PDF functions: m input numbers to n output numbers. Text extraction needs them for the
// tint transforms of Separation and DeviceN colour spaces, whose results become the
// colour keys of text runs. Types 0 (sampled), 2 (exponential), 3 (stitching) and 4
// (PostScript calculator, in RodevuPDFLibraryFunctionsPostScript.cpp).
//
// Functions come from the file and are hostile: the factory gives nothing for a
// dictionary whose arrays do not fit together, stitching functions are built to a
// bounded depth and size, and evaluation never reads outside its arrays. Only the
// calculator raises, for an integer division by zero.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdfengine/reader/RodevuPDFLibraryPlatform.h"
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

namespace pdfengine {

using TPDFDoubleArray = std::vector<double>;

// An evaluation that cannot go on (idiv or mod by zero). The interpreter ends the
// content stream it was running with the message.
class EPDFFunctionError : public EZEVError {
 public:
  using EZEVError::EZEVError;
};

// Limits on what a function dictionary can make the engine do; real functions stay far
// below them.
// Sampled functions interpolate between 2^m grid points per output.
constexpr int32_t kPDFMaxSampledInputs = 16;
// A DeviceN space has at most 32 colorants, so no function needs more outputs.
constexpr int32_t kPDFMaxSampledOutputs = 32;
// Samples a sampled function may address (outputs times the grid): positions stay 32-bit.
constexpr int64_t kPDFMaxSampleCount = (int64_t{1} << 31) - 1;
// Stitching functions nested in one another (a /Functions entry that names its own
// function ends here), and functions built for one tint transform in all.
constexpr int32_t kPDFMaxFunctionDepth = 16;
constexpr int32_t kPDFMaxFunctionNodes = 1024;
// Decoded stream bytes read for the functions of one tint transform in all.
constexpr int64_t kPDFMaxFunctionBytes = int64_t{64} << 20;

// The decoded bytes of a stream: through OnStreamBytes when it is given (which decrypts a
// copy in a protected file), else the stream's own decoding.
std::string ReadPDFStreamBytes(TPDFStream* Stream, TPDFIndRef* Ref, const TPDFStreamBytesEvent& OnStreamBytes,
                               const TPDFFindObjectEvent& OnFindObject);

class TPDFFunction {
 public:
  // A new function for a function stream or dictionary (Source may be the reference that
  // names it), or nullptr for anything else, an unknown type and a dictionary whose
  // entries do not fit together. Streams are read through OnStreamBytes when it is
  // given, with the reference they were named by.
  static std::unique_ptr<TPDFFunction> FunctionFactory(TPDFObject* Source, const TPDFFindObjectEvent& OnFindObject,
                                                       const TPDFStreamBytesEvent& OnStreamBytes = {});

  virtual ~TPDFFunction() = default;
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;

  // X holds the inputs (missing ones read as 0). Types 0, 2 and 4 give Y
  // OutputValueCount values; a stitching function hands Y to the function it selects
  // and leaves it as it was when none is selected.
  virtual void RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) = 0;

  int32_t FunctionType() const { return FFunctionType; }
  int32_t InputValueCount() const { return FInputValueCount; }
  int32_t OutputValueCount() const { return FOutputValueCount; }
  int32_t Steps() const { return FSteps; }

  // What one factory call may still build; shared by the functions of a stitching tree.
  struct TBuild {
    TPDFFindObjectEvent OnFindObject;
    TPDFStreamBytesEvent OnStreamBytes;
    int32_t Depth = 0;
    int32_t NodesLeft = kPDFMaxFunctionNodes;
    int64_t BytesLeft = kPDFMaxFunctionBytes;
  };

 protected:
  TPDFFunction(int32_t FunctionType, TPDFDictionary* Dict, std::string Stream, const TBuild& Build);

  TPDFDoubleArray ReadArray(const char* Key) const;
  double ReadDouble(const char* Key, double Default) const;
  int32_t ReadInteger(const char* Key, int32_t Default) const;
  // Whether the dictionary's entries fit together; the factory drops a function that
  // is not valid.
  virtual bool IsValid() const { return true; }

  int32_t FFunctionType;
  TPDFDictionary* FDict;  // the document's; not owned
  std::string FStream;    // decoded stream data; empty for a plain dictionary
  TPDFDoubleArray FDomain;
  TPDFDoubleArray FRange;
  int32_t FInputValueCount = 0;
  int32_t FOutputValueCount = 0;
  int32_t FSteps = 2;
  TPDFFindObjectEvent FOnFindObject;

 private:
  static std::unique_ptr<TPDFFunction> Build(TPDFObject* Source, TBuild& Build);
  friend class TPDFType3Function;
};

// Sampled function: multilinear interpolation between the samples around the input.
class TPDFType0Function : public TPDFFunction {
 public:
  TPDFType0Function(TPDFDictionary* Dict, std::string Stream, const TBuild& Build);
  void RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 protected:
  bool IsValid() const override { return FValid; }

 private:
  // Sample K of the stream as an unsigned integer; bits past the end read as 0. Samples
  // are read from the packed data at each evaluation, not unpacked once into doubles:
  // unpacked, the 1-bit samples of a stream at kPDFMaxFunctionBytes would take 4 GB,
  // and reading one costs a few shifts.
  double ReadSample(int64_t K) const;
  double InterpolateSample(int32_t D, int64_t Base) const;

  std::vector<int64_t> FSize;
  int32_t FBitsPerSample = 0;
  int32_t FOrder = 1;
  TPDFDoubleArray FEncode;
  TPDFDoubleArray FDecode;
  std::vector<int64_t> FStrides;
  bool FValid = false;
  // Grid cell of the input being evaluated, per input.
  std::vector<int64_t> FLo, FHi;
  std::vector<double> FFraction;
};

// Exponential interpolation: C0 + x^N * (C1 - C0).
class TPDFType2Function : public TPDFFunction {
 public:
  TPDFType2Function(TPDFDictionary* Dict, const TBuild& Build);
  void RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 private:
  TPDFDoubleArray FC0;
  TPDFDoubleArray FC1;
  double FN = 1.0;
};

// Stitching function: the domain cut at Bounds, each piece mapped through Encode onto
// one sub-function.
class TPDFType3Function : public TPDFFunction {
 public:
  TPDFType3Function(TPDFDictionary* Dict, TBuild& Build);
  void RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

 protected:
  bool IsValid() const override { return FValid; }

 private:
  TPDFDoubleArray FBounds;  // "Bounds" plus the domain's upper limit
  TPDFDoubleArray FEncode;
  std::vector<std::unique_ptr<TPDFFunction>> FNArray;  // an entry may be empty
  bool FValid = false;
};

// PostScript calculator function, translated once into a list of slots.
enum TPDFTokenType : uint8_t { psBool, psInt, psReal, psOperator, psBlock };

enum TPDFOp : uint8_t {
  psOpAbs, psOpAdd, psOpAnd, psOpAtan, psOpBitshift, psOpCeiling, psOpCopy, psOpCos, psOpCvi, psOpCvr,
  psOpDiv, psOpDup, psOpEq, psOpExch, psOpExp, psOpFalse, psOpFloor, psOpGe, psOpGt, psOpIdiv,
  psOpIndex, psOpLe, psOpLn, psOpLog, psOpLt, psOpMod, psOpMul, psOpNe, psOpNeg, psOpNot,
  psOpOr, psOpPop, psOpRoll, psOpRound, psOpSin, psOpSqrt, psOpSub, psOpTrue, psOpTruncate, psOpXor,
  psOpIf, psOpIfelse, psOpReturn
};

// One slot of a translated program. A reserved slot that was never filled keeps the
// type psBool and ends the run that reaches it.
struct TPDFToken {
  TPDFTokenType ttype = psBool;
  TPDFOp op = psOpAbs;
  int32_t blk = 0;  // the slot a psBlock slot points to
  double real = 0;  // the number of a psReal slot
};

// Limits of the calculator: the operand stack (the format's own limit), the nesting of
// blocks, and the slots one program may fill.
constexpr int32_t kPSMaxStack = 100;
constexpr int32_t kPSMaxNesting = 100;
constexpr int32_t kPSMaxSlots = 65536;

class TPDFType4Function : public TPDFFunction {
 public:
  TPDFType4Function(TPDFDictionary* Dict, std::string Stream, const TBuild& Build);
  // Raises EPDFFunctionError for idiv or mod by zero. The only evaluator: a second one
  // over the program text, splicing block text in at every if, would serve no caller and
  // only give hostile programs another way in.
  void RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) override;

  const std::vector<TPDFToken>& Tokens() const { return FTokens; }

 private:
  std::string_view GetToken();
  bool ParseFunction(int32_t& P, int32_t Depth);
  bool ResizeTokens(int32_t Index);
  void CExec(int32_t Start, int32_t Depth);
  void Push(double Value, bool IsBool = false);
  double Pop();
  int32_t PopI();
  bool TopIsBool() const { return !FStackBool.empty() && FStackBool.back(); }

  TPDFDoubleArray FStack;
  // Which stack entries are booleans (results of comparisons, true and false), so that
  // "not" negates a boolean and complements an integer.
  std::vector<bool> FStackBool;
  std::vector<TPDFToken> FTokens;
  // The program text while it is translated.
  std::string_view FText;
  size_t FTextPos = 0;
};

}  // namespace pdfengine
