// Limits on what a hostile file can make the engine do, named in one place. The file
// format sets none of these; they are chosen so that real files never meet them.
#pragma once

#include <cstdint>

namespace pdfengine {

// No decoded stream grows beyond this: reaching it ends decoding like a data error,
// keeping what was decoded.
constexpr int64_t kZEVMaxDecodedStreamSize = int64_t{256} << 20;

// Predictor parameters: the colour components per pixel (the most colorants a
// colour space may have) and the bytes of one row (a row of a million 16-bit CMYK
// pixels is 8 MiB).
constexpr int32_t kZEVMaxPredictorColors = 32;
constexpr int64_t kZEVMaxPredictorRowBytes = int64_t{16} << 20;

// Arrays and dictionaries nested deeper than this read as nothing (as PDFium parses).
constexpr int kZEVMaxObjectNesting = 64;

// The highest object number a cross-reference entry may name (PDFium's limit, 2^23 - 1);
// entries above it are ignored, so no entry table grows to billions of slots.
constexpr int32_t kZEVMaxObjectNumber = 8388607;

// Cross-reference sections read for one file (the /Prev chain and /XRefStm sections
// together); files with more incremental updates than this do not occur in practice.
// Sections beyond it are left unread and the newer ones stand, as a reader that stops
// at a damaged /Prev keeps what it read.
constexpr int32_t kZEVMaxXRefSections = 1000;

// Cross-reference entries read for one file, over all its sections: a complete table of
// the highest object numbers and one complete rewrite of it. Each entry costs work, and
// a section of one-byte entries can claim millions of them from a few kilobytes; the
// entries beyond the cap (the oldest sections') are left unread.
constexpr int64_t kZEVMaxXRefEntries = int64_t{2} * (kZEVMaxObjectNumber + 1);

// Bytes after an object's offset searched for its "obj" keyword (and again after an
// "endobj" met there, when the offset points into the end of the object before). qpdf
// and PDFium expect "N G obj" right at the offset; this leaves room for offsets a little
// off, while an offset that points elsewhere does not make a lookup search the file.
constexpr int64_t kZEVMaxObjectHeaderSearch = 1024;

// Values (objects of every kind) one parse makes: no object of a real document holds a
// million (a page tree would need a million pages in one node), while a value costs
// some 60 bytes against its two bytes of text, and an object stream can unpack
// megabytes of text from a few kilobytes of file. Reading stops there, as at the end of
// the text.
constexpr int64_t kZEVMaxObjectValues = int64_t{1} << 20;

// Values the reader keeps parsed in its own structure (about half a gigabyte): objects
// are parsed once per offset, and a document needs a few values per object, so only a
// file built to multiply values reaches it. An object not kept by then is read without
// being kept where its reader can let it go again (the page tree, the values a page
// inherits), and is an error (EPDFKeptValuesError) where it would have to stay.
constexpr int64_t kZEVMaxKeptValues = int64_t{1} << 23;

// The page walk keeps copies of the nodes and /Kids arrays the reader could not keep
// (their kids alone, a value each), so that the pages under them are found without
// reading them again, in at most this share of the reader's budget, and at least room
// for the kids of a node of a few thousand; a tree that needs more is an error as
// above.
constexpr int64_t kZEVPageWalkCopiesShare = 8;
constexpr int64_t kZEVMinPageWalkCopies = 4096;

// Values read without being kept for the page asked for last (the parents it inherits
// from and the values they give it, once the reader keeps no more): what one parse may
// make. A page that needs more of them is an error as above.
constexpr int64_t kZEVMaxUnkeptPageValues = kZEVMaxObjectValues;

// Decoded object-stream bytes the reader keeps, so that the objects of one stream are
// not decoded once each; real object streams hold a few hundred kilobytes. Beyond it the
// least recently used streams are let go (the newest stays, whatever its size) and
// decoded again when asked for.
constexpr int64_t kZEVMaxKeptObjectStreamBytes = int64_t{32} << 20;

// Objects loaded while loading another (a /Length in an object stream whose own
// /Length is indirect, and so on); deeper chains yield nothing.
constexpr int32_t kZEVMaxObjectLoadDepth = 32;

// The laid-out page text: characters in a row, and the row a text line may start on
// (the empty lines before it). The largest page the file format allows (14400 points)
// has rows of 11520 characters at the program's 5 points per column and 1800 rows at
// its 8 points per row. Beyond these a huge media box, a block placed far off the page
// or a tiny scale factor would only add blanks, gigabytes of them from a few bytes.
constexpr int64_t kZEVMaxTextLineWidth = 16384;
constexpr int64_t kZEVMaxTextLineRows = 16384;

// Work one font program may cost, in bytes read or entries made. Real programs read each
// table, glyph or INDEX once or twice, but offsets that overlap let a small program claim
// the same bytes once per glyph, subtable or font of a set (65,535 times a whole table).
// Once the work reaches this many times the program's size plus the floor, whatever is
// left to read reads as empty.
constexpr int64_t kZEVFontWorkFactor = 8;
constexpr int64_t kZEVFontWorkFloor = int64_t{1} << 20;

// The decoded-stream cap in force; tests lower it to reach it cheaply.
int64_t ZEVDecodedStreamLimit();
// Sets the cap (a value of 0 or below restores the default) and returns the old one.
int64_t ZEVSetDecodedStreamLimit(int64_t Limit);

// The cap on kept values in force; tests lower it to reach it cheaply.
int64_t ZEVKeptValuesLimit();
// Sets the cap (a value of 0 or below restores the default) and returns the old one.
int64_t ZEVSetKeptValuesLimit(int64_t Limit);

// ---- Content streams ----

// Form XObjects and appearance streams run inside one another at most this deep; a form
// that invokes itself is stopped at once by the set of streams running (PDFium bounds
// nested forms in the same way).
constexpr int32_t kPDFMaxFormNesting = 40;

// Nested runs (forms and appearance streams) one page may start, and the decoded
// content bytes they may interpret together (this many times the decoded-stream cap):
// forms that each invoke the next one twice multiply their runs without ever nesting
// deeply, and a large form invoked again and again is decoded again each time.
constexpr int64_t kPDFMaxNestedRunsPerPage = int64_t{1} << 16;
constexpr int64_t kPDFNestedContentFactor = 4;

// Operands a content stream may leave on its stack (operators such as ET are kept
// there as operands and text operators do not pop their strings, so the stack grows
// with the content). Beyond it the oldest half goes; no operator reads that deep.
constexpr int32_t kPDFMaxOperands = 1 << 20;

// States saved by q without a matching Q; beyond it the oldest half goes.
constexpr int32_t kPDFMaxSavedStates = 1 << 16;

}  // namespace pdfengine
