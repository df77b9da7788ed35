/*
 * Tests for the function factory and the sampled, exponential, stitching and calculator function
 * kinds. Each test builds dictionaries or streams with the PDFObjects helper and passes them to
 * TPDFFunction::FunctionFactory, which the tests expect to return null for unusable input. The
 * built function is then run through RunFunction and its outputs are compared with expected
 * values. The stitching tests also resolve references through the helper's lookup and count those
 * lookups to show that cyclic definitions stop.
 */
#include "pdfengine/text/RodevuPDFLibraryFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FunctionObjects.h"

namespace pdfengine {
namespace {

using testing_support::PDFObjects;

// Starts from an empty output array, so the size checks in the callers rely on RunFunction filling
// it with one value per output.
TPDFDoubleArray Evaluate(TPDFFunction& Function, TPDFDoubleArray X) {
  TPDFDoubleArray y;
  Function.RunFunction(X, y);
  return y;
}

// One evaluation: the input values and the outputs expected for them.
struct EvalCase {
  TPDFDoubleArray x;
  TPDFDoubleArray y;
};

// An output count that does not match ends this helper through ASSERT, skipping any later cases in
// the list; each value must match within 1e-12, and the trace names the input.
void ExpectEvaluations(TPDFFunction& Function, const std::vector<EvalCase>& Cases) {
  for (const EvalCase& c : Cases) {
    SCOPED_TRACE(::testing::PrintToString(c.x));
    const TPDFDoubleArray y = Evaluate(Function, c.x);
    ASSERT_EQ(y.size(), c.y.size());
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], c.y[i], 1e-12) << "output " << i;
  }
}

// ---- Factory ----

TEST(PDFFunctions, FactoryPicksTheClassByFunctionType) {
  PDFObjects objects;
  struct Case {
    TPDFObject* source;
    // A type of -1 means the factory must return null.
    int32_t type;  // -1: no function
  };
  // Types 0 and 4 are built as streams because their samples or program are the stream body. Type
  // 1, a name as the type, a missing type, an array and a null source must all give no function.
  const Case cases[] = {
      {objects.Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>", "\x00\xFF"), 0},
      {objects.Parse("<< /FunctionType 2 /Domain [0 1] /N 1 >>"), 2},
      {objects.Parse("<< /FunctionType 3 /Domain [0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >>] >>"), 3},
      {objects.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", "{ }"), 4},
      {objects.Parse("<< /FunctionType 1 /Domain [0 1] >>"), -1},
      {objects.Parse("<< /FunctionType /Two /Domain [0 1] >>"), -1},
      {objects.Parse("<< /Domain [0 1] >>"), -1},
      {objects.Parse("[/FunctionType 2]"), -1},
      {nullptr, -1},
  };
  for (const Case& c : cases) {
    // The source's own text serves as the trace; a null source has no text to print.
    SCOPED_TRACE(c.source ? c.source->Output() : "nullptr");
    // The empty lookup resolves no references, and none of these cases uses one.
    std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(c.source, {});
    if (c.type < 0) {
      EXPECT_EQ(function, nullptr);
    } else {
      ASSERT_NE(function, nullptr);
      EXPECT_EQ(function->FunctionType(), c.type);
    }
  }
}

// A function stream named by a reference is read through the stream-reading routine,
// with that reference (in a protected file the routine decrypts a copy with its key).
TEST(PDFFunctions, StreamsAreReadThroughTheStreamEvent) {
  PDFObjects objects;
  // The stored bytes are not a program, so evaluation only succeeds if the program comes from the
  // callback.
  TPDFStream* stream = objects.Stream("<< /FunctionType 4 /Domain [0 1] /Range [0 10] >>", "stored, still encrypted");
  // Registers the stream as object 7 so that "7 0 R" resolves through Lookup().
  objects.Number(7, stream);
  TPDFObject* ref = objects.Parse("7 0 R");
  std::vector<int32_t> refs;
  // Checks that it receives the stored stream and records the reference's object number, or 0
  // without one. The returned program maps input 3 to 3*2+1 = 7.
  const TPDFStreamBytesEvent read = [&](TPDFStream* s, TPDFIndRef* r) -> std::string {
    EXPECT_EQ(s, stream);
    refs.push_back(r ? r->ObjNum : 0);
    return "{ 2 mul 1 add }";
  };
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(ref, objects.Lookup(), read);
  ASSERT_NE(function, nullptr);
  // The callback ran exactly once, with reference 7.
  EXPECT_EQ(refs, std::vector<int32_t>{7});
  EXPECT_EQ(Evaluate(*function, {3}), TPDFDoubleArray{7});
  // The factory leaves the stream's stored bytes unchanged.
  EXPECT_EQ(stream->FStream, "stored, still encrypted");
}

// ---- Type 0 ----

TEST(PDFFunctions, SampledInterpolatesBetweenSamples) {
  PDFObjects objects;
  struct Case {
    const char* name;
    const char* dict;
    std::string data;
    std::vector<EvalCase> evaluations;
  };
  // First case: the bytes 0, 255 and 0x33 decode to 0, 1 and 0.2. Input 0.75 lies halfway between
  // the last two samples, giving 0.6, and inputs -5 and 5 clip to the domain ends. The 1-bit byte
  // 0xA0 is 10100000, so the samples alternate 1, 0, 1, 0. With "Decode and Range clip", sample 0
  // decodes to 1 and Range then clips it to 0.5.
  const Case cases[] = {
      {"one input, 8 bits", "<< /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
       std::string("\x00\xFF\x33", 3),
       {{{0}, {0}}, {{0.25}, {0.5}}, {{0.5}, {1}}, {{0.75}, {0.6}}, {{1}, {0.2}}, {{-5}, {0}}, {{5}, {0.2}}}},
      // The first input varies fastest: samples (0,0) (1,0) (0,1) (1,1).
      {"two inputs", "<< /Domain [0 1 0 1] /Range [0 255] /Size [2 2] /BitsPerSample 8 /Decode [0 255] >>",
       std::string("\x00\x64\xC8\xFA", 4),
       {{{0.5, 0.5}, {137.5}}, {{1, 0}, {100}}, {{0, 1}, {200}}, {{1, 1}, {250}}, {{0.5, 0}, {50}}}},
      {"two outputs", "<< /Domain [0 1] /Range [0 255 0 255] /Size [2] /BitsPerSample 8 /Decode [0 255 0 255] >>",
       "\x0A\x14\x1E\x28", {{{0.5}, {20, 30}}, {{0}, {10, 20}}}},
      {"12 bits", "<< /Domain [0 1] /Range [0 4095] /Size [2] /BitsPerSample 12 /Decode [0 4095] >>",
       "\xAB\xC1\x23", {{{0}, {0xABC}}, {{1}, {0x123}}}},
      {"32 bits", "<< /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 32 >>",
       std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8), {{{0}, {1}}, {{1}, {0}}, {{0.5}, {0.5}}}},
      {"1 bit", "<< /Domain [0 1] /Range [0 1] /Size [8] /BitsPerSample 1 >>", "\xA0",
       {{{0}, {1}}, {{1.0 / 7}, {0}}, {{2.0 / 7}, {1}}, {{3.0 / 7}, {0}}}},
      // Samples past the end of the data read as 0.
      {"short data", "<< /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>", "\xFF", {{{0.5}, {0}}, {{0}, {1}}}},
      {"reversed Encode", "<< /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 /Encode [1 0] >>",
       std::string("\x00\xFF", 2), {{{0}, {1}}, {{1}, {0}}}},
      {"Decode and Range clip", "<< /Domain [0 1] /Range [0 0.5] /Size [2] /BitsPerSample 8 /Decode [1 0] >>",
       std::string("\x00\xFF", 2), {{{0}, {0.5}}, {{1}, {0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Adding 2 skips the case's leading "<<", so /FunctionType 0 goes inside the same dictionary.
    TPDFStream* stream = objects.Stream(std::string("<< /FunctionType 0 ") + (c.dict + 2), c.data);
    std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(stream, {});
    ASSERT_NE(function, nullptr);
    ExpectEvaluations(*function, c.evaluations);
  }
}

// Dictionaries whose entries do not fit together give no function, so nothing reads
// outside an array, divides by a zero sample width or walks 2^m grid points.
TEST(PDFFunctions, SampledRejectsEntriesThatDoNotFit) {
  PDFObjects objects;
  // The single data byte is too short for four samples, yet the function is still built because
  // missing samples read as 0.
  const char* const valid = "/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8";
  ASSERT_NE(TPDFFunction::FunctionFactory(objects.Stream(std::string("<< /FunctionType 0 ") + valid + " >>", "\x01"), {}),
            nullptr);
  // The rejected dictionaries have BitsPerSample 0, 33 or missing, a zero or negative Size, a Size
  // shorter than the input count, an odd-length Encode, a Decode shorter than Range, no Range, no
  // Domain, too large a grid, or 17 inputs even when each Size is 1.
  const char* const rejected[] = {
      "/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 0",
      "/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 33",
      "/Domain [0 1 0 1] /Range [0 1] /Size [2 2]",
      "/Domain [0 1 0 1] /Range [0 1] /Size [2 0] /BitsPerSample 8",
      "/Domain [0 1 0 1] /Range [0 1] /Size [-3 2] /BitsPerSample 8",
      "/Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8",
      "/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8 /Encode [0 1 0]",
      "/Domain [0 1 0 1] /Range [0 1 0 1] /Size [2 2] /BitsPerSample 8 /Decode [0 1]",
      "/Domain [0 1 0 1] /Size [2 2] /BitsPerSample 8",
      "/Range [0 1] /Size [2 2] /BitsPerSample 8",
      // 2^16 * 2^16 samples do not fit 32-bit positions.
      "/Domain [0 1 0 1] /Range [0 1] /Size [65536 65536] /BitsPerSample 8",
      "/Domain [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] /Range [0 1] "
      "/Size [1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1] /BitsPerSample 8",
  };
  for (const char* entries : rejected) {
    SCOPED_TRACE(entries);
    EXPECT_EQ(TPDFFunction::FunctionFactory(objects.Stream(std::string("<< /FunctionType 0 ") + entries + " >>", "\x01"), {}),
              nullptr);
  }
}

// ---- Type 2 ----

TEST(PDFFunctions, ExponentialInterpolatesFromC0ToC1) {
  PDFObjects objects;
  struct Case {
    const char* dict;
    int32_t outputs;
    std::vector<EvalCase> evaluations;
  };
  // C0 defaults to [0] and C1 to [1]. The third case gives 1 + 0.25*(0-1) = 0.75 for its first
  // output, and its second output stays 0.5 because C0 and C1 agree there.
  const Case cases[] = {
      {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>", 4,
       {{{0.5}, {0, 0, 0, 0.5}}, {{1}, {0, 0, 0, 1}}}},
      {"<< /FunctionType 2 /Domain [0 1] /N 2 >>", 1, {{{0.5}, {0.25}}, {{3}, {9}}}},
      {"<< /FunctionType 2 /Domain [0 1] /C0 [1 0.5] /C1 [0 0.5] /N 1 >>", 2, {{{0.25}, {0.75, 0.5}}}},
      // Neither input nor output is clipped to Domain or Range.
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 1] /N 1 >>", 1, {{{2}, {2}}}},
      // A Range longer than C0 and C1 reads their defaults 0 and 1 for the rest.
      {"<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1] /C0 [0.5] /C1 [0.5] /N 1 >>", 2, {{{0.5}, {0.5, 0.5}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict);
    std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(objects.Parse(c.dict), {});
    ASSERT_NE(function, nullptr);
    // In the last case the count of 2 comes from Range, not from the one-element C0 and C1.
    EXPECT_EQ(function->OutputValueCount(), c.outputs);
    ExpectEvaluations(*function, c.evaluations);
  }
}

// ---- Type 3 ----

TEST(PDFFunctions, StitchingSelectsTheSubFunctionOfTheInput) {
  PDFObjects objects;
  // Object 5 falls from 1 to 0 across its domain.
  objects.Number(5, objects.Parse("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"));
  // Bounds [0.5] splits the domain into two halves, and Encode maps each half onto [0 1]. For
  // example, 0.75 becomes 0.5 in the second half, and the falling function gives 1 - 0.5 = 0.5.
  std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(
      objects.Parse("<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                    "/Functions [<< /FunctionType 2 /Domain [0 1] /N 1 >> 5 0 R] >>"),
      objects.Lookup());
  ASSERT_NE(function, nullptr);
  // An input on a bound goes to the function below it; inputs outside the domain are clipped.
  ExpectEvaluations(*function, {{{0.25}, {0.5}}, {{0.5}, {1}}, {{0.75}, {0.5}}, {{1}, {0}}, {{-1}, {0}}, {{2}, {0}}});
}

TEST(PDFFunctions, StitchingKeepsWhatItCanReadOfBoundsAndFunctions) {
  PDFObjects objects;
  const std::string sub = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
  const std::string two = " /Functions [" + sub + " " + sub + "]";
  struct Case {
    std::string entries;
    bool accepted;
  };
  // Two pieces need both Bounds and an even-length Encode, and Domain is always required. A single
  // piece with neither Bounds nor Encode is accepted.
  const Case cases[] = {
      {"/Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]" + two, true},
      {"/Domain [0 1] /Encode [0 1 0 1]" + two, false},
      {"/Domain [0 1] /Bounds [0.5]" + two, false},
      {"/Domain [0 1] /Bounds [0.5] /Encode [0 1 0]" + two, false},
      {"/Bounds [] /Functions [" + sub + "]", false},
      {"/Domain [0 1] /Functions [" + sub + "]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    EXPECT_EQ(TPDFFunction::FunctionFactory(objects.Parse("<< /FunctionType 3 " + c.entries + " >>"), {}) != nullptr,
              c.accepted);
  }
  // Bounds to spare, or no pieces at all, still make a function (read leniently, like
  // every other entry): the pieces serve the inputs up to their own bounds, and any
  // other input leaves the outputs as they were.
  const struct {
    std::string entries;
    std::vector<std::pair<double, double>> evaluations;  // input, output (from 7)
  } lenient[] = {
      {"/Bounds [0.25 0.5] /Encode [0 1 0 1]" + two, {{0.125, 0.5}, {0.375, 0.5}, {0.5, 1}, {0.75, 7}, {1, 7}}},
      {"/Functions 3", {{0, 7}, {0.5, 7}}},
      {"/Functions []", {{0.5, 7}}},
  };
  // Trace of the first case: 0.125 and 0.375 each sit at the middle of their piece's interval and
  // map to 0.5. Input 0.5 is the top of the second piece, giving 1. Inputs 0.75 and 1 fall past
  // the last piece, so nothing writes to y.
  for (const auto& c : lenient) {
    SCOPED_TRACE(c.entries);
    std::unique_ptr<TPDFFunction> function =
        TPDFFunction::FunctionFactory(objects.Parse("<< /FunctionType 3 /Domain [0 1] " + c.entries + " >>"), {});
    ASSERT_NE(function, nullptr);
    for (const auto& [input, output] : c.evaluations) {
      // Starting at 7 makes an output that was left unwritten visible.
      TPDFDoubleArray y = {7};
      function->RunFunction({input}, y);
      EXPECT_EQ(y, TPDFDoubleArray{output}) << input;
    }
  }
}

// A /Functions entry that names its own function, directly, through another stitching
// function, or many times over, is built to a bounded depth and size; evaluating it ends.
TEST(PDFFunctions, StitchingCyclesEndAtTheDepthAndSizeCaps) {
  // Object 1 names itself, objects 1 and 2 name each other, or object 1 lists itself eight times
  // as eight pieces.
  const char* const layouts[][2] = {
      {"<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] >>", nullptr},
      {"<< /FunctionType 3 /Domain [0 1] /Functions [2 0 R] >>", "<< /FunctionType 3 /Domain [0 1] /Functions [1 0 R] >>"},
      {"<< /FunctionType 3 /Domain [0 1] /Bounds [0.1 0.2 0.3 0.4 0.5 0.6 0.7] /Encode [0 1 0 1 0 1 0 1 0 1 0 1 0 1 0 1] "
       "/Functions [1 0 R 1 0 R 1 0 R 1 0 R 1 0 R 1 0 R 1 0 R 1 0 R] >>",
       nullptr},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout[0]);
    // A fresh set of objects for each layout keeps Lookups() counting only this build.
    PDFObjects objects;
    objects.Number(1, objects.Parse(layout[0]));
    if (layout[1]) objects.Number(2, objects.Parse(layout[1]));
    std::unique_ptr<TPDFFunction> function = TPDFFunction::FunctionFactory(objects.Parse("1 0 R"), objects.Lookup());
    ASSERT_NE(function, nullptr);
    // However many references the cycle offers, the build makes at most kPDFMaxFunctionNodes + 1
    // lookups.
    EXPECT_LE(objects.Lookups(), kPDFMaxFunctionNodes + 1);
    TPDFDoubleArray y = {0.25};
    function->RunFunction({0.05}, y);
    // Evaluation returns without writing any output, so y keeps its starting value.
    EXPECT_EQ(y, TPDFDoubleArray{0.25});
  }
}

}  // namespace
}  // namespace pdfengine
