// The engine's containers: integer lists, growable arrays that are sorted once and
// then searched by halving, key/value pair lists, membership tables in blocks of 65536
// flags, and the list of byte strings. Counts and indexes are 32-bit and 0-based.
// The sorts are one exact Shell sort, so equal keys end up where that procedure puts
// them, on every machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pdfengine {

// A list of 32-bit integers in insertion order; Get, Put, Insert and Delete raise
// EListError for an index outside the list.
class TVerorEDAIntegerList {
 public:
  int32_t Add(int32_t Value);
  int32_t Get(int32_t Index) const;
  void Put(int32_t Index, int32_t Value);
  int32_t IndexOf(int32_t Value) const;  // first match, -1 when absent
  bool Find(int32_t Value) const;
  void Insert(int32_t Index, int32_t Item);  // Index = Count appends
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void SortList();
  void SortListReverse();

 private:
  std::vector<int32_t> FItems;
};

// Values in insertion order (repeats kept) plus a membership flag per value.
class TVerorEDAIntegerList2 {
 public:
  TVerorEDAIntegerList2();
  void Add(int32_t Value);
  bool Contains(int32_t Value) const;
  int32_t GetValue(int32_t Index) const;  // 0 outside the list

  std::vector<int32_t> FValues;  // room; the first FValueCount are in use
  int32_t FValueCount = 0;
  // Blocks of 65536 one-byte flags by the high 16 bits of the value; a block is
  // allocated when one of its values is added (a missing block has all flags clear).
  std::vector<std::unique_ptr<uint8_t[]>> FContains;
};

// Appended in any order, sorted once, then searched.
class TZEVSortedNumberList {
 public:
  TZEVSortedNumberList();
  void Add(int32_t Value);
  void Sort();
  int32_t Count() const { return FValueCount; }
  int32_t GetNumAt(int32_t Index) const;  // 0 outside the list
  // On a sorted list: the smallest value above Value, else the largest value.
  int32_t GetNextNum(int32_t Value) const;

  std::vector<int32_t> FValues;
  int32_t FValueCount = 0;
};

class TZEVSortedInt64List {
 public:
  TZEVSortedInt64List();
  void Add(int64_t Value);
  void Sort();
  int64_t GetNextNum(int64_t Value) const;  // 0 on an empty list

  std::vector<int64_t> FValues;
  int32_t FValueCount = 0;
};

class TZEVIntegerPairList {
 public:
  TZEVIntegerPairList();
  void Add(int32_t Key, int32_t Value);
  void Sort();
  // On a sorted list: the value of the first pair with Key, Missing when none.
  int32_t GetValue(int32_t Key, int32_t Missing) const;
  int32_t GetKey(int32_t Index, int32_t Missing) const;
  int32_t GetValueAt(int32_t Index, int32_t Missing) const;

  std::vector<int32_t> FKeys;
  std::vector<int32_t> FValues;
  int32_t FPairCount = 0;
};

class TZEVInt64PairList {
 public:
  TZEVInt64PairList();
  void Add(int64_t Key, int64_t Value);
  void Sort();
  int64_t GetValue(int64_t Key) const;  // 0 when absent

  std::vector<int64_t> FKeys;
  std::vector<int64_t> FValues;
  int32_t FPairCount = 0;
};

class TZEVWordPairList {
 public:
  TZEVWordPairList();
  void Add(uint16_t Key, uint16_t Value);
  void Sort();
  // 0 with FFound false when absent.
  uint16_t GetValue(uint16_t Key);

  std::vector<uint16_t> FKeys;
  std::vector<uint16_t> FValues;
  int32_t FPairCount = 0;
  bool FFound = false;
};

// Membership of 32-bit values in blocks of 65536 flags by their high 16 bits.
class TZEVSortedUniqueIntegerList {
 public:
  bool AddUnique(int32_t New);  // true when New was not yet present
  bool Contains(int32_t Number) const;
  void Clear() { FList.clear(); }

 private:
  // A flag is set while its value is present; blocks are made on first addition.
  std::vector<std::unique_ptr<bool[]>> FList;
};

enum class TZEVDuplicates { dupIgnore, dupAccept, dupError };

// A list of byte strings, each kept as one 16-bit unit per byte, with an optional
// object per item (not owned). Comparisons ignore case; the case-sensitive subclass
// compares code units. Index errors raise EListError.
class TVerorEDAStringList {
 public:
  TVerorEDAStringList() = default;
  virtual ~TVerorEDAStringList() = default;
  TVerorEDAStringList(const TVerorEDAStringList&) = delete;
  TVerorEDAStringList& operator=(const TVerorEDAStringList&) = delete;

  // Negative, zero or positive.
  virtual int CompareStrings(const std::u16string& S1, const std::u16string& S2) const;

  int32_t Add(const std::string& S);
  int32_t AddObject(const std::string& S, void* O);
  // Insert converts S through the 8-bit code page instead of widening it.
  void Insert(int32_t Index, const std::string& S);
  void InsertObject(int32_t Index, const std::string& S, void* O);
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t GetCount() const { return Count(); }
  int32_t IndexOf(const std::string& S) const;
  // Binary search of a sorted list; Index is where S is or would go.
  bool Find(const std::string& S, int32_t& Index) const;
  // First item whose part before "=" equals Name (code-page text), -1 when none.
  int32_t IndexOfName(const std::string& Name) const;

  std::string QGet(int32_t Index) const;
  void QPut(int32_t Index, const std::string& S);
  std::string QGetValue(const std::string& Name) const;
  void QSetValue(const std::string& Name, const std::string& Value);
  // Items from and to lines (CR, LF or CR LF; every item written with an LF), through
  // the 8-bit code page.
  void QSetTextStr(const std::string& S);
  std::string QGetTextStr() const;

  void* GetObject(int32_t Index) const;
  void PutObject(int32_t Index, void* O);
  bool GetSorted() const { return FSorted; }
  void SetSorted(bool Value);
  TZEVDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TZEVDuplicates Value) { FDuplicates = Value; }
  void Sort();

  bool FCaseSensitive = false;

 protected:
  struct TItem {
    std::u16string S;
    void* O = nullptr;
  };
  int32_t InsertItem(int32_t Index, std::u16string S, void* O);
  int32_t AddItem(std::u16string S, void* O);
  bool FindWide(const std::u16string& S, int32_t& Index) const;
  void CheckIndex(int32_t Index) const;

  std::vector<TItem> FItems;
  bool FSorted = false;
  TZEVDuplicates FDuplicates = TZEVDuplicates::dupIgnore;
};

class TVerorEDACaseSensitiveStringList : public TVerorEDAStringList {
 public:
  TVerorEDACaseSensitiveStringList() { FCaseSensitive = true; }
  int CompareStrings(const std::u16string& S1, const std::u16string& S2) const override;
};

}  // namespace pdfengine
