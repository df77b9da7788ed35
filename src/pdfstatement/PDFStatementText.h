#pragma once
// The recogniser's text model: positioned pieces of page text (TTextElement), rows of
// them (TLine) and pages (TPage), with the geometric and lexical tests the recogniser
// makes on them and the routines that split one element into several.
//
// Units: recogniser units, 4.1666666 per PDF point (about 300 per inch), whole numbers,
// y measured downward from the top of the page. Top + Height - 1 is an element's last
// row.
//
// Ownership: every element and line made while one statement is read belongs to one
// TTextArena, which frees them all together when the reading ends. Pages, lines, tables
// and headers only refer to elements, so an element may stand in several lists at once
// (a page's pieces and a line, a header shared by two tables) and removing it from a list
// never frees it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "transactions/DateHelper.h"
#include "transactions/ParsedTransaction.h"

// PDF points to recogniser units; this decimal constant, not 300/72, so that positions
// come out as the recogniser's rules expect.
inline constexpr double kUnitsPerPoint = 4.1666666;

// Coordinates in recogniser units are kept within +-kCoordinateLimit: far beyond any page
// (the largest PDF page, 200 inches, is 60,000 units), and small enough that sums and
// differences of a few coordinates never overflow an int.
inline constexpr int kCoordinateLimit = 100000000;

// A coordinate as a whole number of units: truncated toward zero, NaN as 0, clamped to
// +-kCoordinateLimit.
int TruncCoordinate(double units);
// Rounded to the nearest whole number, halves to even, then as TruncCoordinate.
int RoundCoordinate(double units);
// The share of a width that `part` of `whole` characters take (integer division, 0 for no
// characters), without overflow for any width and count.
int ShareOfWidth(int width, int part, int whole);

// Date reads that only test a text (is it a date, does a date start it, do two words make
// one) keep the order of day and month that the date recogniser has confirmed: a
// description such as "CAFE 21 5TH AVE" or "Parking 15.07" must not turn every date of the
// statement around. Only the dates of rows and of the statement period confirm an order.
class TDateProbe {
 public:
  TDateProbe() : confirmed_(TDateHelper::ConfirmedDateFormat()) {}
  ~TDateProbe() { TDateHelper::SetConfirmedDateFormat(confirmed_); }
  TDateProbe(const TDateProbe&) = delete;
  TDateProbe& operator=(const TDateProbe&) = delete;

 private:
  std::u16string confirmed_;
};

enum TTextElementType : std::uint8_t { tenull, tetext, tenumber, tedate };

// A rectangle in PDF points, y upward, as the PDFium text source received it.
struct TPDFRect {
  double Top = 0;
  double Left = 0;
  double Bottom = 0;
  double Right = 0;
};

class TLine;
class TPage;
class TCompleteTable;

class TTextElement {
 public:
  explicit TTextElement(const std::u16string& aValue);
  TTextElement(const std::u16string& aValue, int aTop, int aLeft, int aHeight, int aWidth);

  // The text, trimmed. Setting it classifies it as text, number or date; the
  // classification reads and may switch off the program-wide rule that a dot separates
  // date parts, so the order in which elements are made matters.
  const std::u16string& Value() const { return FValue; }
  void SetValue(const std::u16string& value);
  // Year for a date without one; 0 means DefaultYear.
  int Year() const { return FYear; }
  void SetYear(int year) { FYear = year; }
  // Made up by the recogniser rather than read from the page.
  bool IsArtificial() const { return FIsArtificial; }
  void SetIsArtificial(bool value) { FIsArtificial = value; }

  // (Members ordered so that a statement's many elements take no room for padding.)
  int Top = 0;
  int Height = 0;
  int Left = 0;
  int Width = 0;
  // Text line of the page, from 1.
  int LineNumber = 0;
  TTextElementType ElementType = tenull;
  // The header cell (column) this element was given to; not owned.
  TTextElement* HeaderElement = nullptr;
  // The PDFium rectangle the element came from; zero for other sources.
  TPDFRect OriginalRect;

  int Right() const { return Left + Width - 1; }
  int Bottom() const { return Top + Height - 1; }
  int Middle() const;
  int HMiddle() const;
  double AmountValue() const;
  // 0 when the value is no date. A date written with dots is read as it was classified,
  // with dots separating its parts, whatever later words taught the date rule. Reading it
  // teaches the date recogniser nothing (see TDateProbe).
  TDate DateValue() const;
  // DateValue of a cell read as the date of a transaction row: a date whose day cannot be
  // a month confirms the order of day and month for the statement.
  TDate RowDate() const;
  const std::u16string& OutputValue() const { return FValue; }

  bool isText() const { return ElementType == tetext; }
  bool isDate() const { return ElementType == tedate; }
  // An amount with decimals (see CheckIfAmount); the kind is not consulted.
  bool isAmount() const;
  // A short number without separators, or any text that reads as a positive integer
  // once "^" and "*" are dropped.
  bool isWholeNumber() const;
  // 1 text, 2 amount, 1 other number, 4 date, 0 none.
  std::uint8_t Map() const;
  // "date", "number" or "text".
  std::u16string ElementTypeAsString() const;

  bool StartsWithDate() const;
  // The longest date (or amount) at the start of the value that ends before a blank
  // within the first 20 characters, and the trimmed rest.
  bool ExtractDate(std::u16string& sdate, std::u16string& smemo) const;
  bool ExtractAmount(std::u16string& samount, std::u16string& smemo) const;

  // Horizontal extents overlap or touch (the two share a column).
  bool FitsElementVertically(const TTextElement& t) const;
  bool FitsLine(const TLine& L) const;
  // Lies in the line's band.
  bool FitsLineHorizontally(const TLine& L) const;
  // Lies under the line's horizontal extent.
  bool FitsLineVertically(const TLine& Header) const;
  bool UnderLine(const TLine& L) const;
  // Lies under the table's description column; false without one.
  bool FitsMemoColumn(const TCompleteTable& C) const;

  // The classification remembers texts it found to be no date and the amount answers;
  // a new statement starts without them.
  static void ForgetClassifications();

  // An amount for the amount recogniser whose first "." or "," is followed by digits.
  static bool CheckIfAmount(const std::u16string& s);
  static bool CheckIfDate(const std::u16string& s);
  // Whether an element with this value is classified a date (a date that shows its parts:
  // separators, blanks or a length that no amount has); changes no state.
  static bool ClassifiesAsDate(const std::u16string& value);
  // Reads as an integer above 0 once "^" and "*" are dropped.
  static bool CheckIfNumber(const std::u16string& s);

  // Splits the element at position tindex of the page's words into one element per word,
  // keeping dates and amounts of several words whole; the new elements follow t.
  static void BreakIt(TTextElement* t, int tindex, TPage& page);
  // Splits a header text that names several columns into one element per column name.
  static void BreakHeader(TTextElement* t, int tindex, TPage& page);
  // Whether an amount (a date) follows tfirst on its line among the next 21 words;
  // text words met on the way are split by BreakIt.
  static bool AmountOnLine(const TTextElement* tfirst, int tindex, TPage& page);
  static bool DateOnLine(const TTextElement* tfirst, int tindex, TPage& page);
  // No number or date among the nearest words of tfirst's line on either side.
  static bool TextOnlyOnLine(const TTextElement* tfirst, int tindex, TPage& page);

 private:
  friend class TTextArena;
  static bool TrimmedClassifiesAsDate(const std::u16string& s);

  std::u16string FValue;
  int FYear = 0;
  bool FIsArtificial = false;
  // A date written with dots, classified while dots separated date parts.
  bool FDotDate = false;
  // isAmount of the value, once asked: -1 not yet, else 0 or 1.
  mutable signed char FIsAmount = -1;
};

using TTextElementList = std::vector<TTextElement*>;

// One row of elements.
class TLine {
 public:
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
  int Middle = 0;
  int LastLineHeight = 0;
  int AverageElementHeight = 0;
  int LineNumber = 0;
  TTextElementList Texts;
  // The first date, and the first number that is no whole number, added.
  TTextElement* DateText = nullptr;
  TTextElement* AmountText = nullptr;

  int Height() const;
  // One letter per element: E none, S text, N number, D date.
  std::u16string Map() const;

  // Appends T and widens the line's bounds to it.
  void AddText(TTextElement* T);
  // Empties the line (the elements stay) and zeroes its bounds.
  void Clear();
  // Whether an element up to position checkuntil (below 0: the last) contains, in upper
  // case, one of the comma-separated keywords of s.
  bool HasText(const std::u16string& s, int checkuntil) const;
};

// Objects made one by one and freed all together, kept in blocks, so that making one
// allocates nothing of its own most of the time.
template <typename T>
class TBlockStore {
 public:
  TBlockStore() = default;
  TBlockStore(const TBlockStore&) = delete;
  TBlockStore& operator=(const TBlockStore&) = delete;
  ~TBlockStore() {
    for (size_t b = 0; b < blocks_.size(); ++b) {
      const size_t used = b + 1 == blocks_.size() ? used_ : kBlock;
      for (size_t k = 0; k < used; ++k) blocks_[b]->At(k)->~T();
    }
  }

  template <typename... Args>
  T* New(Args&&... args) {
    if (blocks_.empty() || used_ == kBlock) {
      blocks_.push_back(std::make_unique<Block>());
      used_ = 0;
    }
    T* made = new (blocks_.back()->At(used_)) T(std::forward<Args>(args)...);
    ++used_;
    return made;
  }
  size_t Count() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlock + used_; }

 private:
  static constexpr size_t kBlock = 64;
  struct Block {
    alignas(T) unsigned char bytes[kBlock * sizeof(T)];
    T* At(size_t k) { return reinterpret_cast<T*>(bytes + k * sizeof(T)); }
  };
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t used_ = 0;
};

// Owner of the elements and lines made while one statement is read.
class TTextArena {
 public:
  TTextArena() = default;
  TTextArena(const TTextArena&) = delete;
  TTextArena& operator=(const TTextArena&) = delete;

  TTextElement* NewElement(const std::u16string& value);
  TTextElement* NewElement(const std::u16string& value, int top, int left, int height, int width);
  // An element with the value, place and size of `from`, its classification taken over
  // without reading the value again: for an element made while nothing that the
  // classification reads has changed since `from` was classified.
  TTextElement* NewElement(const TTextElement& from);
  TLine* NewLine();
  size_t ElementCount() const { return elements_.Count(); }

 private:
  TBlockStore<TTextElement> elements_;
  TBlockStore<TLine> lines_;
};

// One page of a statement.
class TPage {
 public:
  explicit TPage(TTextArena& arena) : arena_(&arena) {}
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;

  // Where the page's words and everything made from them are made.
  TTextArena& Arena() const { return *arena_; }
  // Where the page's raw pieces and its lines are made: they are needed only until the
  // words are built, and may then go (ReleasePieces).
  TTextArena& PieceArena();
  // Empties Chars and Lines and frees what PieceArena holds; the words stay.
  void ReleasePieces();

  int Number = 0;
  int Width = 0;
  int Height = 0;
  // The source file; on the first page only.
  std::u16string Filename;
  // The words, line by line and left to right within a line.
  TTextElementList Texts;
  // The raw pieces as the text source delivered them; lines refer to these.
  TTextElementList Chars;
  std::vector<TLine*> Lines;

 private:
  TTextArena* arena_;
  std::unique_ptr<TTextArena> pieces_;
};

using TPageList = std::vector<std::unique_ptr<TPage>>;

// Orderings of elements: negative, zero or positive like a three-way comparison.
using TTextElementComparer = int (*)(const TTextElement* a, const TTextElement* b);
// Top, then left: reading order.
TTextElementComparer TextElementCharComparer();
// Left only.
TTextElementComparer TextElementStrictLeftComparer();
// Column order: cells of one column by top, other cells by left, with overlapping cells
// taken as equal. Not a strict weak ordering: sort with SortTextElements only.
TTextElementComparer TextElementColumnComparer();

// A stable merge sort that only asks whether one element is less than another, so it
// terminates and stays within the list for any comparer, also one that is not a strict
// weak ordering (std::sort is undefined for those).
void SortTextElements(TTextElementList& list, TTextElementComparer comparer);
