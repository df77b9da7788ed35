/*
 * Maps header words to column kinds, builds an artificial header from a single row when no header
 * of more than two cells was found, and places each row cell under a header column.
 * RowsWithoutHeader calls ArtificialHeader and then AdjustLineToHeader on the same row, so the
 * second works on made headers as well as found ones. AdjustLineToHeader reads header cells left
 * to right and consumes row cells in that order: it sets each cell's HeaderElement, inserts empty
 * cells for columns that took nothing and merges several cells under one column. Keyword answers
 * are kept per word in bounded static maps shared by all tables, and new cells come from the
 * table's arena.
 */
#include "pdfstatement/PDFStatementTable.h"

#include <algorithm>
#include <unordered_map>

#include "pdfstatement/PDFStatementBank.h"
#include "pdfstatement/PDFStatementKeywords.h"
#include "pdfstatement/PDFStatementParser.h"
#include "pdfstatement/StatementColumnMatches.h"
#include "rtl/Numbers.h"
#include "transactions/applog.h"

namespace {

// A cell of an artificial header gets at most this width.
constexpr int kArtificialCellMaxWidth = 100;

// Exactly asks for a full match, StartsWith for a prefix and Contains for any position, passed to
// keywords::Match as its two flags.
enum class Mode { Exactly, StartsWith, Contains };

bool Meets(const std::u16string& s, keywords::List list, Mode mode) {
  return keywords::Match(s, list, mode == Mode::Exactly, mode == Mode::StartsWith);
}

// The column tests are made on every header cell for every row, and their answers depend
// on the word alone; they are kept (a bounded number of words).
constexpr size_t kColumnWordsKept = 4096;

// Answers are stored as bytes, so one map type holds both flags and kinds. When the map reaches
// 4096 words it is emptied whole before the new word goes in, leaving one entry.
template <typename Test>
std::uint8_t Remembered(std::unordered_map<std::u16string, std::uint8_t>& memory,
                        const std::u16string& word, Test test) {
  const auto found = memory.find(word);
  if (found != memory.end()) return found->second;
  if (memory.size() >= kColumnWordsKept) memory.clear();
  const std::uint8_t answer = static_cast<std::uint8_t>(test());
  memory.emplace(word, answer);
  return answer;
}

// Touching edges count, so cells spanning 10 to 20 and 20 to 30 overlap.
bool Overlaps(const TTextElement& e, const TTextElement& h) {
  return e.Right() >= h.Left && h.Right() >= e.Left;
}

TTextElement* FirstStartingWith(const TLine& header, keywords::List list) {
  for (TTextElement* cell : header.Texts)
    if (Meets(cell->Value(), list, Mode::StartsWith)) return cell;
  return nullptr;
}

// The neighbours of header cell k and what kind of column each heads.
struct Column {
  const TTextElement* h;
  const TTextElement* hp;
  const TTextElement* hn;
  // A, Ap and An tell whether this cell, the previous one and the next one head amount columns,
  // and D whether this one heads a date column; hp and hn are null at the ends.
  bool A, Ap, An, D;
};

// Whether row cell e (followed by en) belongs under column c, given how many cells the
// column has taken so far.
bool Takes(const Column& c, const TTextElement& e, const TTextElement* en, int count) {
  const TTextElement& h = *c.h;
  // The last column takes every cell still left.
  if (c.hn == nullptr) return true;
  const TTextElement& hn = *c.hn;
  const bool amount = e.isAmount();
  // For example, take h spanning 100 to 150 with hn starting at 200. A cell from 120 to 180, whose
  // middle is 150, is taken by the first test. Any non-amount column takes a cell that starts left
  // of it. An amount column takes an amount centred in it only while it has taken nothing.
  const bool taken =
      (Overlaps(e, h) && e.HMiddle() < hn.Left) ||
      (h.Right() < e.Left && e.Left < hn.Right() && e.Right() < hn.Left && !c.A) ||
      (Overlaps(e, h) && c.D && e.isDate()) ||
      (h.Right() < e.Left && e.HMiddle() < hn.Left && !c.A && !c.D && !(amount && c.An) &&
       !e.isDate()) ||
      (h.Right() < e.Left && en != nullptr && !c.A && (!amount || e.Right() < hn.Left) &&
       en->isAmount() && c.An && !c.D) ||
      (e.Left < h.Left && !c.A) ||
      (c.A && amount && h.Left < e.HMiddle() && e.HMiddle() < h.Right() && count == 0) ||
      (h.Right() < e.Left && e.Right() < hn.Left && c.A && amount && c.An) || e.Left == h.Left;
  // A date column takes nothing but dates and empty cells.
  if (taken && c.D && !e.isDate() && !e.Value().empty()) return false;
  return taken;
}

}  // namespace

// The arena must outlive the table, since every cell NewCell makes comes from it.
TCompleteTable::TCompleteTable(TTextArena& arena) : arena_(&arena) {}

TTextElement* TCompleteTable::NewCell(const std::u16string& value, int top, int left, int height,
                                      int width) {
  return arena_->NewElement(value, top, left, height, width);
}

// The date tests run before the money tests, so a word matching both counts as a date. Each mode
// uses its own date list: DateMatches for a full match, DateShortMatches for a prefix,
// DateStrictMatches for any position. A word matching nothing gives 0.
std::uint8_t TCompleteTable::HeaderTextMapPrecise(const std::u16string& s, bool fullmatch,
                                                  bool start) {
  const Mode mode = fullmatch ? Mode::Exactly : (start ? Mode::StartsWith : Mode::Contains);
  // A short memo word makes a date-memo column only on a full match, and only when it holds no
  // strict date word.
  if (fullmatch && Meets(s, MemoShortMatches, mode) &&
      !Meets(s, DateStrictMatches, Mode::Contains)) {
    return hmDateMemo;
  }
  if (fullmatch && Meets(s, DateMatches, mode)) return hmDate;
  if (start && !fullmatch && Meets(s, DateShortMatches, Mode::StartsWith)) return hmDate;
  if (!start && !fullmatch && Meets(s, DateStrictMatches, Mode::Contains)) return hmDate;
  if (Meets(s, DebitMatches, mode)) return hmDebit;
  if (Meets(s, CreditMatches, mode)) return hmCredit;
  if (Meets(s, AmountMatches, mode)) return hmAmount;
  if (Meets(s, BalanceMatches, mode)) return hmBalance;
  if (Meets(s, MemoColumnMatches, mode)) return hmMemo;
  return 0;
}

// Tries a full match, then a prefix, then any position, and keeps the first non-zero kind.
std::uint8_t TCompleteTable::HeaderTextMap(const std::u16string& s) {
  static std::unordered_map<std::u16string, std::uint8_t> memory;
  return Remembered(memory, s, [&s] {
    if (std::uint8_t kind = HeaderTextMapPrecise(s, true, true)) return kind;
    if (std::uint8_t kind = HeaderTextMapPrecise(s, false, true)) return kind;
    return HeaderTextMapPrecise(s, false, false);
  });
}

// ORs the kinds of all cells, so a repeated kind adds nothing.
std::uint8_t TCompleteTable::HeaderMap() const {
  std::uint8_t map = 0;
  for (const TTextElement* cell : Header.Texts) map |= HeaderTextMap(cell->Value());
  return map;
}

bool TCompleteTable::HeaderComplete() const { return HeaderMap() > 25; }

// A header of two cells or fewer counts as no header.
bool TCompleteTable::HeaderFound() const { return Header.Texts.size() > 2; }

TTextElement* TCompleteTable::BalanceColumn() const {
  return FirstStartingWith(Header, BalanceMatches);
}

TTextElement* TCompleteTable::CheckColumn() const {
  return FirstStartingWith(Header, CheckMatches);
}

TTextElement* TCompleteTable::MemoColumn() const { return FirstStartingWith(Header, MemoMatches); }

// False when the header has no memo column.
bool TTextElement::FitsMemoColumn(const TCompleteTable& C) const {
  const TTextElement* memo = C.MemoColumn();
  return memo != nullptr && FitsElementVertically(*memo);
}

// A date word that also names a reference or a memo is not a date column.
bool TCompleteTable::IsDateColumn(const std::u16string& s) {
  static std::unordered_map<std::u16string, std::uint8_t> memory;
  return Remembered(memory, s, [&s] {
    return (Meets(s, DateMatches, Mode::Exactly) || Meets(s, DateShortMatches, Mode::StartsWith) ||
            Meets(s, DateStrictMatches, Mode::Contains)) &&
           !Meets(s, ReferenceMatches, Mode::Contains) && !Meets(s, MemoMatches, Mode::Contains);
  });
}

bool TCompleteTable::IsAmountColumn(const std::u16string& s) {
  static std::unordered_map<std::u16string, std::uint8_t> memory;
  return Remembered(memory, s, [&s] {
    return Meets(s, AmountColumnMatches, Mode::Contains) &&
           !Meets(s, MemoMatches, Mode::Contains) && !Meets(s, ReferenceMatches, Mode::Contains) &&
           !IsDateColumn(s);
  });
}

// Needs a row of at least two cells starting with a date. A Date cell as wide as that date goes in
// front at the header's left, and the old first header cell moves to the row's second cell.
void TCompleteTable::AddDateToHeader(const TLine& line) {
  if (line.Texts.size() < 2 || line.Texts[0]->ElementType != tedate) return;
  // A header without cells has no first cell to take the height from, nor a second
  // column to move.
  if (Header.Texts.empty()) return;
  TTextElement* cell =
      NewCell(u"Date", Header.Top, Header.Left, Header.Texts[0]->Height, line.Texts[0]->Width);
  Header.Texts.insert(Header.Texts.begin(), cell);
  Header.Texts[1]->Left = line.Texts[1]->Left;
}

// The height is 0 when the header has no cell to take it from.
void TCompleteTable::AddAmountToHeader(const TLine& line) {
  if (line.Texts.size() < 2 || !line.Texts.back()->isAmount()) return;
  const TTextElement* last = line.Texts.back();
  const int height = Header.Texts.empty() ? 0 : Header.Texts[0]->Height;
  Header.AddText(NewCell(u"Amount", Header.Top, last->Left, height, last->Width));
}

// Runs only when no header was found. A partial header is cleared but its top is kept; with no
// cells, the header sits 2 above the row. Debit and Credit cells come first when both DebitColumn
// and CreditColumn are set.
void TCompleteTable::ArtificialHeader(const TLine& line) {
  if (HeaderFound()) return;
  const int top = Header.Texts.empty() ? line.Top - 2 : Header.Top;
  Header.Clear();
  const bool bothColumns = DebitColumn != nullptr && CreditColumn != nullptr;
  if (bothColumns) {
    Header.AddText(NewCell(u"Debit", top, DebitColumn->Left, 1, DebitColumn->Width));
    Header.AddText(NewCell(u"Credit", top, CreditColumn->Left, 1, CreditColumn->Width));
  }
  const bool checkSection = Meets(HeaderText, ChecksSectionMatches, Mode::StartsWith);
  int amounts = 0, dates = 0, others = 0;
  const size_t count = line.Texts.size();
  for (size_t k = 0; k < count; ++k) {
    const TTextElement& e = *line.Texts[k];
    if (e.Value() == u"^" || e.Value() == u"*") continue;
    // Cells under a column already made (the header's extent grows with every cell) are
    // passed over.
    if (e.Left <= Header.Right && e.Right() >= Header.Left) continue;
    const TTextElement* n = k + 1 < count ? line.Texts[k + 1] : nullptr;
    int width = e.Width;
    // A cell running into the next cell on its line is cut to end just before it: a cell at 50
    // reaching 90, with the next at 80, gets width 29. Every width is then capped at 100.
    if (n != nullptr && e.Right() >= n->Left && e.Bottom() > n->Top && n->Left - e.Left > 2) {
      width = n->Left - e.Left - 1;
    }
    width = std::min(width, kArtificialCellMaxWidth);
    const bool wholeNumber = e.isWholeNumber();
    const int length = static_cast<int>(e.Value().size());
    std::u16string text;
    // A whole number of under seven characters is a check number, except on bcCapitalOne or credit
    // card statements. It must be in a checks section, or be followed by a date and then an
    // amount.
    if (wholeNumber && length < 7 && BankCode() != bcCapitalOne &&
        StatementType() != stCreditCard &&
        (checkSection ||
         (n != nullptr && n->isDate() && k + 2 < count && line.Texts[k + 2]->isAmount()))) {
      text = u"Check";
    } else if (k == 0 && wholeNumber && length < 5) {
      // A whole number of under five characters as the row's first cell is labelled a row number
      // instead.
      text = u"Row #";
    } else if (e.isAmount() && !bothColumns) {
      // Amounts are numbered only when there are no Debit and Credit columns: Amount, Amount 2,
      // and so on.
      ++amounts;
      text = amounts == 1 ? u"Amount" : u"Amount " + rtl::IntToStr(amounts);
    } else if (e.isDate() && !(BankCode() == bcChase && dates > 0)) {
      // Dates are numbered likewise, but on bcChase later dates fall to the other cells.
      ++dates;
      text = dates == 1 ? u"Date" : u"Date " + rtl::IntToStr(dates);
    } else {
      // Only the first other cell becomes Memo; later ones get no header cell.
      ++others;
      if (others == 1) text = u"Memo";
    }
    if (!text.empty()) Header.AddText(NewCell(text, top, e.Left, 1, width));
  }
  SortTextElements(Header.Texts, TextElementColumnComparer());
  IsHeaderArtificial = true;
}

// Columns consume cells from start onward. A cell that a column passes over before one it takes is
// never revisited, and with no HeaderElement set here it is removed at the end.
void TCompleteTable::AdjustLineToHeader(TLine& line) {
  const TTextElementList& H = Header.Texts;
  TTextElementList& row = line.Texts;
  const size_t n = H.size();
  int maxH = 0;
  size_t start = 0;
  bool inserted = false;
  bool multiple = false;
  std::vector<bool> amountColumn(n);
  for (size_t k = 0; k < n; ++k) amountColumn[k] = IsAmountColumn(H[k]->Value());
  for (size_t k = 0; k < n; ++k) {
    TTextElement* h = H[k];
    const TTextElement* hp = k > 0 ? H[k - 1] : nullptr;
    const TTextElement* hn = k + 1 < n ? H[k + 1] : nullptr;
    const Column c{h,
                   hp,
                   hn,
                   amountColumn[k],
                   hp != nullptr && amountColumn[k - 1],
                   hn != nullptr && amountColumn[k + 1],
                   IsDateColumn(h->Value())};
    int count = 0;
    for (size_t j = start; j < row.size();) {
      TTextElement* e = row[j];
      const TTextElement* en = j + 1 < row.size() ? row[j + 1] : nullptr;
      maxH = std::max(maxH, e->Height);
      // A cell at or past the next column's left belongs to later columns.
      if (c.hn != nullptr && e->Left >= c.hn->Left) break;
      // A text under an amount column belongs to the text column before it, if any.
      if (c.A && !e->isAmount() && !c.Ap) {
        if (c.hp != nullptr && !c.Ap && !IsDateColumn(c.hp->Value())) {
          e->HeaderElement = H[k - 1];
          ++j;
        } else {
          // With no suitable text column before it, the text is dropped; j stays put, as the erase
          // brings the next cell to j.
          row.erase(row.begin() + static_cast<std::ptrdiff_t>(j));
        }
        continue;
      }
      if (!Takes(c, *e, en, count)) {
        ++j;
        continue;
      }
      e->HeaderElement = h;
      ++count;
      start = j + 1;
      if (applog::LogTarget() != nullptr)
        applog::log(u"for " + h->Value() + u" found " + e->Value());
      if (count > 1) multiple = true;
      // Date and amount cells are lifted to the row's top. Such columns take one cell each, except
      // a "0" cell when the next header cell is a number.
      if ((c.D || c.A) && e->Top > line.Top) e->Top = line.Top;
      if (c.hn != nullptr && (c.A || c.D) &&
          !(e->Value() == u"0" && c.hn->ElementType == tenumber)) {
        break;
      }
      ++j;
    }
    // A column that took nothing gets an empty cell, as tall as the tallest cell seen so far,
    // placed at start so that row order follows header order.
    if (count == 0) {
      if (applog::LogTarget() != nullptr) applog::log(u"inserting empty for " + h->Value());
      TTextElement* empty = NewCell(u"", line.Top, h->Left, maxH, 1);
      empty->HeaderElement = h;
      row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(start, row.size())), empty);
      ++start;
      inserted = true;
    }
  }
  // Cells that no column took are dropped.
  std::erase_if(row, [](const TTextElement* e) { return e->HeaderElement == nullptr; });
  if (inserted || multiple) SortTextElements(row, TextElementColumnComparer());
  if (multiple) {
    // The cells of one column join the first one by one; its text is classified once, when
    // all have joined.
    for (size_t i = 0; i + 1 < row.size(); ++i) {
      TTextElement* first = row[i];
      std::u16string text = first->Value();
      while (i + 1 < row.size() && row[i + 1]->HeaderElement == first->HeaderElement) {
        TTextElement* other = row[i + 1];
        if (text != other->Value()) text += u" " + other->Value();
        // A joined cell lower down stretches the first cell, and the row's bottom, to reach it.
        if (other->Bottom() > first->Bottom()) {
          first->Height = other->Bottom() - first->Top;
          line.Bottom = std::max(line.Bottom, other->Bottom());
        }
        if (applog::LogTarget() != nullptr) applog::log(u"joined: " + text);
        other->SetValue(u"");
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
      if (text != first->Value()) first->SetValue(text);
    }
  }
  // Pads the trailing columns by position: a row of three cells under a five-cell header gets
  // empty cells for the fourth and fifth columns.
  while (row.size() < n) {
    TTextElement* column = H[row.size()];
    TTextElement* empty = NewCell(u"", line.Top, column->Left, maxH, 1);
    empty->HeaderElement = column;
    row.push_back(empty);
  }
}
