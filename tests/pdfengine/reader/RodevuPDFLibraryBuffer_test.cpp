/*
 * Checks that a TZEVBuffer behaves the same over each of its five source kinds: a parameterised
 * fixture loads the same bytes into each kind and runs every edge case against it. Further tests
 * cover which sources the buffer owns and frees, the opening and releasing of file sources, and
 * how SetBufferLength acts on each kind. Reads past the end give 0, and out-of-range positions are
 * ignored.
 */
#include "pdfengine/reader/RodevuPDFLibraryBuffer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace pdfengine {
namespace {

enum class Source { String, ByteArray, Pointer, Stream, File };

// Every edge case runs against each kind of source.
class BufferSources : public testing::TestWithParam<Source> {
 protected:
  // bytes_ and stream_ live in the fixture because the pointer and stream sources read them while
  // the buffer is in use. A stream set by the caller is not freed by the buffer.
  void Load(const std::string& bytes) {
    bytes_ = bytes;
    switch (GetParam()) {
      case Source::String:
        buffer_.SetAnsiStringSource(bytes_);
        break;
      case Source::ByteArray:
        buffer_.SetByteArraySource(TZEVByteArray(bytes_.begin(), bytes_.end()));
        break;
      case Source::Pointer:
        buffer_.SetPointerSource(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        break;
      case Source::Stream:
        stream_ = std::make_unique<TZEVMemoryStream>(bytes_);
        buffer_.SetStreamSource(stream_.get());
        break;
      case Source::File: {
        // The process id in the name keeps concurrent test runs from sharing a file.
        file_ = std::filesystem::path(testing::TempDir()) / ("zevbuffer_" + std::to_string(::getpid()));
        std::ofstream(file_, std::ios::binary) << bytes_;
        buffer_.SetFileSource(ZEVUTF8Decode(file_.string()));
        break;
      }
    }
  }
  void TearDown() override {
    // The buffer is reset before the file is removed, so that its reader has let go of the file.
    buffer_.Reset();
    if (!file_.empty()) std::filesystem::remove(file_);
  }

  std::string bytes_;
  std::unique_ptr<TZEVMemoryStream> stream_;
  std::filesystem::path file_;
  TZEVBuffer buffer_;
};

TEST_P(BufferSources, WordsCardinalsAndBytesAtTheEnd) {
  Load("ABC");
  // Words and cardinals are read little-endian: "AB" gives 0x4241. With only one byte left,
  // ReadWord gives 0 and still moves to the end, whereas ReadByte at the end gives 0 and stays
  // put.
  EXPECT_EQ(buffer_.ReadWord(), 0x4241);
  EXPECT_EQ(buffer_.Position(), 2);
  EXPECT_EQ(buffer_.ReadWord(), 0);
  EXPECT_EQ(buffer_.Position(), 3);
  EXPECT_EQ(buffer_.ReadByte(), 0);
  EXPECT_EQ(buffer_.Position(), 3);
  Load("\x01\x02\x03\x04\xff\xff\xff\xff\x05");
  EXPECT_EQ(buffer_.ReadCardinal(), 0x04030201u);
  // Four 0xFF bytes read as a signed integer give -1. The single byte left then makes ReadCardinal
  // give 0 and move the position to 9.
  EXPECT_EQ(buffer_.ReadInteger(), -1);
  EXPECT_EQ(buffer_.ReadCardinal(), 0u);
  EXPECT_EQ(buffer_.Position(), 9);
}

TEST_P(BufferSources, DistancesDoNotMoveThePosition) {
  std::string data(2000, 'x');
  data[1500] = ' ';
  Load(data);
  const TZEVByteArray blankOrLF = {0x20, 0x0A};
  // Distances count from the current position, give -1 when nothing is found, and never move the
  // position.
  EXPECT_EQ(buffer_.DistanceToByte(0x20), 1500);
  EXPECT_EQ(buffer_.DistanceToAnyByte(blankOrLF), 1500);
  buffer_.SetPosition(1000);
  EXPECT_EQ(buffer_.DistanceToByte(0x20), 500);
  EXPECT_EQ(buffer_.DistanceToAnyByte(blankOrLF), 500);
  EXPECT_EQ(buffer_.DistanceToOtherByte('x'), 500);
  EXPECT_EQ(buffer_.DistanceToOtherBytes({'x'}), 500);
  EXPECT_EQ(buffer_.Position(), 1000);
  buffer_.SetPosition(1501);
  EXPECT_EQ(buffer_.DistanceToByte(0x20), -1);
  EXPECT_EQ(buffer_.DistanceToOtherBytes({'x'}), -1);
  EXPECT_EQ(buffer_.Position(), 1501);
  buffer_.SetPosition(2000);
  EXPECT_EQ(buffer_.DistanceToOtherByte('x'), -1);
  Load("   ");
  // Over all blanks, no other byte exists, so the result is -1. A blank right at the position
  // gives distance 0.
  EXPECT_EQ(buffer_.DistanceToOtherByte(0x20), -1);
  EXPECT_EQ(buffer_.DistanceToByte(0x20), 0);
}

TEST_P(BufferSources, StringsArraysAndPositions) {
  Load("abcdefgh");
  buffer_.SetPosition(4);
  // Reads are clamped to what remains, and a negative count gives an empty result without moving.
  EXPECT_EQ(buffer_.ReadAnsiString(10), "efgh");
  EXPECT_EQ(buffer_.ReadAnsiString(10), "");
  buffer_.SetPosition(1);
  EXPECT_EQ(buffer_.ReadAnsiString(-1), "");
  EXPECT_EQ(buffer_.Position(), 1);
  EXPECT_EQ(buffer_.ReadByteArray(2), (TZEVByteArray{'b', 'c'}));
  // After reading "bc" from position 1, the position is 3, so only 5 bytes remain.
  EXPECT_EQ(buffer_.ReadByteArray(INT32_MAX).size(), 5u);
  buffer_.SetPosition(8);
  EXPECT_EQ(buffer_.Position(), 8);
  buffer_.SetPosition(9);
  // Positions 9 and -1 are both outside the 8 bytes, so the position stays at 8.
  buffer_.SetPosition(-1);
  EXPECT_EQ(buffer_.Position(), 8);
  EXPECT_EQ(buffer_.BufferLength(), 8);
}

INSTANTIATE_TEST_SUITE_P(AllSources, BufferSources,
                         testing::Values(Source::String, Source::ByteArray, Source::Pointer, Source::Stream,
                                         Source::File));

TEST(TZEVBuffer, SourceKindsAndOwnership) {
  TZEVBuffer buffer;
  // A new buffer is an empty byte-array source. Reading from it gives 0.
  EXPECT_EQ(buffer.SourceType(), TZEVBufferSource::bsByteArray);
  EXPECT_EQ(buffer.BufferLength(), 0);
  EXPECT_EQ(buffer.ReadByte(), 0);

  TZEVMemoryStream stream(std::string("xyz"));
  buffer.SetStreamSource(&stream);
  EXPECT_EQ(buffer.SourceType(), TZEVBufferSource::bsStream);
  EXPECT_FALSE(buffer.FFreeStream);
  buffer.Reset();
  EXPECT_EQ(stream.ReadString(3), "xyz");  // the caller's stream is still usable

  // Opening a missing file throws and leaves the buffer empty, with no stream attached.
  EXPECT_THROW(buffer.SetFileSource(u"/no/such/file"), EFOpenError);
  EXPECT_EQ(buffer.BufferLength(), 0);
  EXPECT_EQ(buffer.FStreamSource, nullptr);
}

TEST(TZEVBuffer, FileSourceIsClosedWhenTheBufferGoes) {
  const auto file = std::filesystem::path(testing::TempDir()) / ("zevbuffer_own_" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << "data";
  const std::u16string name = ZEVUTF8Decode(file.string());
  {
    TZEVBuffer buffer;
    buffer.SetFileSource(name);
    EXPECT_TRUE(buffer.FFreeStream);
    EXPECT_EQ(buffer.ReadAnsiString(4), "data");
    // The buffer's reader keeps writers and exclusive users out while it lives.
    EXPECT_FALSE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareExclusive));
  }
  EXPECT_TRUE(ZEVCanCreateFileStream(name, fmOpenRead | fmShareExclusive));
  std::filesystem::remove(file);
}

TEST(TZEVBuffer, SetBufferLength) {
  TZEVBuffer buffer;
  buffer.SetAnsiStringSource("abc");
  // Growing a string source pads it with zero bytes, and a negative length is ignored.
  buffer.SetBufferLength(5);
  EXPECT_EQ(buffer.ReadAnsiString(9), std::string("abc\0\0", 5));
  buffer.SetBufferLength(-1);
  EXPECT_EQ(buffer.BufferLength(), 5);
  // Shrinking does not pull the position back: at 5, it now lies past the new end, so reads give 0
  // and the distance gives -1.
  buffer.SetBufferLength(1);
  EXPECT_EQ(buffer.Position(), 5);  // unchanged, and now past the end
  EXPECT_EQ(buffer.ReadByte(), 0);
  EXPECT_EQ(buffer.DistanceToOtherByte(0), -1);

  const char block[] = "0123456789";
  buffer.SetPointerSource(block, 4);
  // A pointer source cannot grow beyond the 4 bytes it was given, but it can shrink.
  buffer.SetBufferLength(8);
  EXPECT_EQ(buffer.BufferLength(), 4);
  buffer.SetBufferLength(2);
  EXPECT_EQ(buffer.ReadAnsiString(9), "01");

  TZEVMemoryStream stream(std::string("abcdef"));
  buffer.SetStreamSource(&stream);
  // For a stream source, the length change resizes the caller's stream itself.
  buffer.SetBufferLength(3);
  EXPECT_EQ(stream.GetSize(), 3);
  EXPECT_EQ(buffer.ReadAnsiString(9), "abc");
}

}  // namespace
}  // namespace pdfengine
