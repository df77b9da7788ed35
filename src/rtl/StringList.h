#pragma once
// A list of texts, each with an optional object: lines of a file, keyword items,
// look-up tables keyed by text. Objects are either referred to (a plain pointer the
// list never frees) or owned (handed over as unique_ptr and freed with the item).

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// Base of everything a string list may carry as an object.
class TObject {
 public:
  virtual ~TObject() = default;
};

class EStringListError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::u16string_view> items);
  TStringList(TStringList&&) = default;
  TStringList& operator=(TStringList&&) = default;
  // Copies the texts and the object references; owned objects are not copied (the
  // copy refers to them), so a copy must not outlive its source when it holds any.
  TStringList(const TStringList& other);
  TStringList& operator=(const TStringList& other);

  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }

  // Index checks throw EStringListError.
  const std::u16string& Strings(int i) const;
  const std::u16string& operator[](int i) const { return Strings(i); }
  void SetStrings(int i, std::u16string s);
  TObject* Objects(int i) const;
  void SetObjects(int i, TObject* ref);  // a reference; frees an owned object it replaces

  // In a sorted list Add puts the text in its place and follows Duplicates
  // (dupIgnore returns the index of the existing text, dupError throws).
  int Add(std::u16string s);
  int AddObject(std::u16string s, TObject* ref);
  int AddObject(std::u16string s, std::unique_ptr<TObject> owned);
  void Insert(int i, std::u16string s);  // not on a sorted list
  void Delete(int i);
  void Clear();
  void Exchange(int i, int j);

  // -1 when absent. Comparison follows CaseSensitive (off by default: ignore case).
  int IndexOf(std::u16string_view s) const;
  int IndexOfObject(const TObject* obj) const;

  // name=value items.
  std::u16string Names(int i) const;           // empty when the item has no "="
  std::u16string ValueFromIndex(int i) const;  // text after the first "="
  int IndexOfName(std::u16string_view name) const;
  std::u16string Values(std::u16string_view name) const;
  // Sets the value of a name, adds name=value when absent, removes the item when the
  // value is empty.
  void SetValues(std::u16string_view name, std::u16string_view value);

  // Delimited text: items separated by Delimiter (a comma by default); an item in
  // QuoteChar quotes loses them and may hold delimiters, a doubled quote inside is
  // one quote. Unless StrictDelimiter is set, blanks and control characters outside
  // quotes separate items too.
  std::u16string DelimitedText() const;
  void SetDelimitedText(std::u16string_view text);
  // The items SetDelimited makes of a text, without a list.
  static std::vector<std::u16string> SplitDelimited(std::u16string_view text, char16_t delimiter,
                                                    char16_t quote, bool strict);
  // The same with a comma and double quotes, whatever Delimiter and QuoteChar are.
  std::u16string CommaText() const;
  void SetCommaText(std::u16string_view text);
  // Lines: reading splits at CR, LF or CR LF; writing ends every line with LF.
  std::u16string Text() const;
  void SetText(std::u16string_view text);

  char16_t Delimiter = u',';
  char16_t QuoteChar = u'"';
  char16_t NameValueSeparator = u'=';
  bool StrictDelimiter = false;

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);  // sorting starts when it is switched on
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  void Sort();
  // Binary search of a sorted list: true when found; `index` is the place of the
  // text or where it would go.
  bool Find(std::u16string_view s, int& index) const;

 private:
  struct Item {
    std::u16string str;
    TObject* obj = nullptr;
    std::unique_ptr<TObject> owned;
  };
  int Compare(std::u16string_view a, std::u16string_view b) const;
  void Check(int i) const;
  int InsertItem(Item item);
  std::u16string Delimited(char16_t delimiter, char16_t quote, bool strict) const;
  void SetDelimited(std::u16string_view text, char16_t delimiter, char16_t quote, bool strict);

  // Items never move as the list grows (a list of millions of lines is not copied again
  // and again, nor held twice while it grows).
  std::deque<Item> items_;
  bool caseSensitive_ = false;
  bool sorted_ = false;
};

}  // namespace rtl
