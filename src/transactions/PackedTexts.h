#pragma once
// The text fields of one object in a single block: most of a transaction's texts are
// empty, and several hold what another holds (memo and raw memo, payee, raw name and
// mapped payee). Empty fields take no room and a text equal to another field's is kept
// once, so a large file's transactions stay a small multiple of its size.

#include <cstdint>
#include <memory>
#include <string_view>

class TPackedTexts {
 public:
  static constexpr uint8_t kMaxFields = 64;

  TPackedTexts() = default;
  TPackedTexts(TPackedTexts&&) = default;
  TPackedTexts& operator=(TPackedTexts&&) = default;

  // Empty for a field never set (or set empty). Valid until the next Set.
  std::u16string_view Get(uint8_t field) const;
  // `value` may be a view of this object's own texts. Fields are 0 .. kMaxFields - 1.
  void Set(uint8_t field, std::u16string_view value);

 private:
  // The block: the number of entries, the entries, then the texts of the entries that
  // hold their own, in entry order.
  struct TEntry {
    uint8_t Field;
    uint8_t SameAs;  // kOwn, or the earlier entry whose text this one shares
    uint16_t Unused;
    uint32_t Length;
  };
  static constexpr uint8_t kOwn = 0xFF;
  static_assert(sizeof(TEntry) == 8 && kMaxFields < kOwn);
  uint32_t Count() const { return block_ ? block_[0] : 0; }
  // Null without a block: no pointer arithmetic on a null block.
  const TEntry* Entries() const { return block_ ? reinterpret_cast<const TEntry*>(block_.get() + 1) : nullptr; }
  const char16_t* Chars() const {
    return reinterpret_cast<const char16_t*>(Entries() + Count());
  }
  std::u16string_view Text(uint32_t index) const;

  std::unique_ptr<uint32_t[]> block_;
};
