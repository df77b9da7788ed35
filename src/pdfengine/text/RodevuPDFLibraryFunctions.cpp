// The function factory, the base class and the sampled, exponential and stitching
// functions. The calculator is in RodevuPDFLibraryFunctionsPostScript.cpp.
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

#include <cmath>
#include <limits>

#include "pdfengine/reader/RodevuPDFLibraryExtra.h"

namespace pdfengine {

std::string ReadPDFStreamBytes(TPDFStream* Stream, TPDFIndRef* Ref, const TPDFStreamBytesEvent& OnStreamBytes,
                               const TPDFFindObjectEvent& OnFindObject) {
  if (!Stream) return {};
  if (OnStreamBytes) return OnStreamBytes(Stream, Ref);
  return Stream->GetDecodedStreamWithLookup(OnFindObject);
}

// ---- Factory and base ----

std::unique_ptr<TPDFFunction> TPDFFunction::FunctionFactory(TPDFObject* Source, const TPDFFindObjectEvent& OnFindObject,
                                                            const TPDFStreamBytesEvent& OnStreamBytes) {
  TBuild build;
  build.OnFindObject = OnFindObject;
  build.OnStreamBytes = OnStreamBytes;
  return Build(Source, build);
}

std::unique_ptr<TPDFFunction> TPDFFunction::Build(TPDFObject* Source, TBuild& Build) {
  // Checked before anything is resolved, so that a huge /Functions array costs nothing
  // once the budget is spent.
  if (Build.NodesLeft <= 0 || Build.Depth > kPDFMaxFunctionDepth) return nullptr;
  TPDFIndRef* ref = ToIndRef(Source);
  TPDFObject* object = ResolveObject(Source, Build.OnFindObject);
  TPDFStream* stream = ToStream(object);
  TPDFDictionary* dict = stream ? stream->FDictionary : ToDictionary(object);
  if (!dict) return nullptr;
  --Build.NodesLeft;

  int32_t type = -1;
  if (TPDFNumeric* value = dict->GetNumericFor("FunctionType", Build.OnFindObject)) type = value->AsInteger();
  // Only the sampled and the calculator functions read their stream's data.
  std::string data;
  if (stream && (type == 0 || type == 4)) {
    if (Build.BytesLeft <= 0) return nullptr;
    data = ReadPDFStreamBytes(stream, ref, Build.OnStreamBytes, Build.OnFindObject);
    if (static_cast<int64_t>(data.size()) > Build.BytesLeft) return nullptr;
    Build.BytesLeft -= static_cast<int64_t>(data.size());
  }

  std::unique_ptr<TPDFFunction> result;
  switch (type) {
    case 0: result = std::make_unique<TPDFType0Function>(dict, std::move(data), Build); break;
    case 2: result = std::make_unique<TPDFType2Function>(dict, Build); break;
    case 3: result = std::make_unique<TPDFType3Function>(dict, Build); break;
    case 4: result = std::make_unique<TPDFType4Function>(dict, std::move(data), Build); break;
    default: return nullptr;
  }
  if (!result->IsValid()) return nullptr;
  return result;
}

TPDFFunction::TPDFFunction(int32_t FunctionType, TPDFDictionary* Dict, std::string Stream, const TBuild& Build)
    : FFunctionType(FunctionType), FDict(Dict), FStream(std::move(Stream)), FOnFindObject(Build.OnFindObject) {
  if (!FDict) return;
  FDomain = ReadArray("Domain");
  FInputValueCount = static_cast<int32_t>(FDomain.size() / 2);
  FRange = ReadArray("Range");
  FOutputValueCount = static_cast<int32_t>(FRange.size() / 2);
}

TPDFDoubleArray TPDFFunction::ReadArray(const char* Key) const {
  TPDFDoubleArray result;
  TPDFArray* array = FDict->GetArrayFor(Key, FOnFindObject);
  if (!array) return result;
  result.reserve(array->Items.size());
  for (TPDFObject* item : array->Items) {
    const TPDFNumeric* number = ToNumeric(item);
    result.push_back(number ? number->AsDouble() : 0.0);
  }
  return result;
}

double TPDFFunction::ReadDouble(const char* Key, double Default) const {
  const TPDFNumeric* number = FDict->GetNumericFor(Key, FOnFindObject);
  return number ? number->AsDouble() : Default;
}

int32_t TPDFFunction::ReadInteger(const char* Key, int32_t Default) const {
  const TPDFNumeric* number = FDict->GetNumericFor(Key, FOnFindObject);
  return number ? number->AsInteger() : Default;
}

namespace {

// Raised to Low, then lowered to High.
double Clip(double Value, double Low, double High) {
  if (Value < Low) Value = Low;
  if (Value > High) Value = High;
  return Value;
}

double Interpolate(double X, double XMin, double XMax, double YMin, double YMax) {
  if (XMax - XMin == 0) return YMin;
  return YMin + (YMax - YMin) * (X - XMin) / (XMax - XMin);
}

int32_t SaturatedAdd(int32_t A, int32_t B) {
  const int64_t sum = int64_t{A} + B;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

}  // namespace

// ---- Type 0: sampled ----

TPDFType0Function::TPDFType0Function(TPDFDictionary* Dict, std::string Stream, const TBuild& Build)
    : TPDFFunction(0, Dict, std::move(Stream), Build) {
  if (!FDict) return;
  const TPDFDoubleArray size = ReadArray("Size");
  FBitsPerSample = ReadInteger("BitsPerSample", 0);
  FOrder = ReadInteger("Order", 1);
  FEncode = ReadArray("Encode");
  FDecode = ReadArray("Decode");
  const int32_t m = FInputValueCount;
  const int32_t n = FOutputValueCount;
  if (m < 1 || m > kPDFMaxSampledInputs || n < 1 || n > kPDFMaxSampledOutputs) return;
  if (FBitsPerSample < 1 || FBitsPerSample > 32) return;
  if (static_cast<int32_t>(size.size()) < m) return;
  for (int32_t i = 0; i < m; ++i) {
    int32_t samples = 0;
    if (!ZEVTryRoundInt(size[i], samples) || samples < 1) return;
    FSize.push_back(samples);
  }
  FSteps = static_cast<int32_t>(FSize[0]);
  if (FEncode.empty()) {
    for (int32_t i = 0; i < m; ++i) {
      FEncode.push_back(0);
      FEncode.push_back(static_cast<double>(FSize[i] - 1));
    }
  } else if (static_cast<int32_t>(FEncode.size()) < 2 * m) {
    return;
  }
  if (FDecode.empty()) FDecode = FRange;
  if (static_cast<int32_t>(FDecode.size()) < 2 * n) return;
  // The first input varies fastest: stride i is n times the sizes of the inputs before i.
  int64_t stride = n;
  for (int32_t i = 0; i < m; ++i) {
    FStrides.push_back(stride);
    if (stride > kPDFMaxSampleCount / FSize[i]) return;
    stride *= FSize[i];
  }
  FLo.assign(m, 0);
  FHi.assign(m, 0);
  FFraction.assign(m, 0);
  FValid = true;
}

double TPDFType0Function::ReadSample(int64_t K) const {
  // Only whole samples count: the data holds trunc(8 * length / bits) of them.
  if (K >= static_cast<int64_t>(FStream.size()) * 8 / FBitsPerSample) return 0;
  const uint64_t bit = static_cast<uint64_t>(K) * static_cast<uint64_t>(FBitsPerSample);
  size_t index = static_cast<size_t>(bit >> 3);
  int offset = static_cast<int>(bit & 7);
  int remaining = FBitsPerSample;
  uint64_t value = 0;
  while (remaining > 0) {
    const uint8_t byte = index < FStream.size() ? static_cast<uint8_t>(FStream[index]) : 0;
    const int available = 8 - offset;
    const int take = remaining < available ? remaining : available;
    const uint8_t part = static_cast<uint8_t>((byte >> (available - take)) & ((1u << take) - 1));
    value = (value << take) | part;
    remaining -= take;
    offset = 0;
    ++index;
  }
  return static_cast<double>(value);
}

// The interpolation along input D between the grid points around the input, each of
// them the interpolation along the inputs below D; Base is the position of the grid
// point in the inputs above D. An input whose two grid points coincide needs one.
double TPDFType0Function::InterpolateSample(int32_t D, int64_t Base) const {
  const int64_t low = Base + FLo[D] * FStrides[D];
  const double a = D == 0 ? ReadSample(low) : InterpolateSample(D - 1, low);
  if (FLo[D] == FHi[D]) return a;
  const int64_t high = Base + FHi[D] * FStrides[D];
  const double b = D == 0 ? ReadSample(high) : InterpolateSample(D - 1, high);
  return a + (b - a) * FFraction[D];
}

void TPDFType0Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  const int32_t n = FOutputValueCount;
  if (!FValid) {
    Y.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    return;
  }
  const int32_t m = FInputValueCount;
  for (int32_t i = 0; i < m; ++i) {
    const double low = FDomain[2 * i];
    const double high = FDomain[2 * i + 1];
    const double x = Clip(static_cast<size_t>(i) < X.size() ? X[i] : 0.0, low, high);
    double e = Interpolate(x, low, high, FEncode[2 * i], FEncode[2 * i + 1]);
    // NaN (from a NaN input or infinite limits) counts as the first sample.
    if (!(e >= 0)) e = 0;
    if (e > static_cast<double>(FSize[i] - 1)) e = static_cast<double>(FSize[i] - 1);
    const double floorE = std::floor(e);
    FLo[i] = static_cast<int64_t>(floorE);
    FHi[i] = static_cast<int64_t>(std::ceil(e));
    FFraction[i] = e - floorE;
  }
  const double maxSample = std::ldexp(1.0, FBitsPerSample) - 1;
  Y.resize(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    const double v = InterpolateSample(m - 1, j);
    const double y = maxSample == 0 ? FDecode[2 * j] : FDecode[2 * j] + v * (FDecode[2 * j + 1] - FDecode[2 * j]) / maxSample;
    Y[j] = Clip(y, FRange[2 * j], FRange[2 * j + 1]);
  }
}

// ---- Type 2: exponential ----

TPDFType2Function::TPDFType2Function(TPDFDictionary* Dict, const TBuild& Build) : TPDFFunction(2, Dict, {}, Build) {
  if (!FDict) return;
  FC0 = ReadArray("C0");
  if (FC0.empty()) FC0 = {0.0};
  FC1 = ReadArray("C1");
  if (FC1.empty()) FC1 = {1.0};
  FN = ReadDouble("N", 1.0);
  if (FOutputValueCount == 0) FOutputValueCount = static_cast<int32_t>(FC0.size());
}

void TPDFType2Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  const size_t n = static_cast<size_t>(FOutputValueCount);
  Y.resize(n);
  const double power = std::pow(X.empty() ? 0.0 : X[0], FN);
  for (size_t i = 0; i < n; ++i) {
    // A Range longer than C0 or C1 reads their defaults for the missing entries.
    const double c0 = i < FC0.size() ? FC0[i] : 0.0;
    const double c1 = i < FC1.size() ? FC1[i] : 1.0;
    Y[i] = c0 + power * (c1 - c0);
  }
}

// ---- Type 3: stitching ----

TPDFType3Function::TPDFType3Function(TPDFDictionary* Dict, TBuild& Build) : TPDFFunction(3, Dict, {}, Build) {
  if (!FDict || FDomain.size() < 2) return;
  FBounds = ReadArray("Bounds");
  FEncode = ReadArray("Encode");
  if (FEncode.empty()) FEncode = {0.0, 1.0};
  TPDFArray* functions = FDict->GetArrayFor("Functions", FOnFindObject);
  const size_t k = functions ? functions->Items.size() : 0;
  // k sub-functions need k - 1 bounds and an Encode pair each. Read leniently, as every
  // other entry is: bounds to spare, or a /Functions that is not an array, still make a
  // function, and an input that no piece serves leaves the outputs as the caller set them.
  if (k > 0 && (FBounds.size() < k - 1 || FEncode.size() < 2 * k)) return;
  FBounds.push_back(FDomain[1]);
  ++Build.Depth;
  for (size_t i = 0; i < k; ++i) {
    FNArray.push_back(TPDFFunction::Build(functions->Items[i], Build));
    if (FNArray.back()) FSteps = SaturatedAdd(FSteps, FNArray.back()->Steps());
  }
  --Build.Depth;
  FValid = true;
}

void TPDFType3Function::RunFunction(const TPDFDoubleArray& X, TPDFDoubleArray& Y) {
  if (!FValid) return;
  TPDFDoubleArray t = X;
  if (t.empty()) t.push_back(0.0);
  const double x = Clip(t[0], FDomain[0], FDomain[1]);
  double low = FDomain[0];
  // Both limits are inclusive and the first match wins: an input on a bound goes to
  // the function below it.
  for (size_t i = 0; i < FNArray.size(); ++i) {
    const double high = FBounds[i];
    if (low <= x && x <= high) {
      t[0] = Interpolate(x, low, high, FEncode[2 * i], FEncode[2 * i + 1]);
      if (FNArray[i]) FNArray[i]->RunFunction(t, Y);
      return;
    }
    low = high;
  }
}

}  // namespace pdfengine
