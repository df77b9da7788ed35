/*
 * Reads and rebuilds the packed block of text fields laid out in the header. Get scans the entries
 * for a field. Text turns an entry into a view. It follows a shared entry to the earlier entry
 * that owns the characters, and sums the owned lengths before it to find the offset. Set copies
 * every kept text into a new block on each call, so the views handed out before it only stay valid
 * until the new block replaces the old one.
 */
#include "transactions/PackedTexts.h"

#include <cstring>
#include <stdexcept>

std::u16string_view TPackedTexts::Text(uint32_t index) const {
  const TEntry* entries = Entries();
  // Set only points SameAs at an entry that owns its text, so one step always reaches the
  // characters.
  if (entries[index].SameAs != kOwn) index = entries[index].SameAs;
  size_t offset = 0;
  // Texts follow entry order and shared entries add none: own length 3, then a shared entry, then
  // an own entry put the third entry's text at offset 3.
  for (uint32_t i = 0; i < index; ++i)
    if (entries[i].SameAs == kOwn) offset += entries[i].Length;
  return std::u16string_view(Chars() + offset, entries[index].Length);
}

std::u16string_view TPackedTexts::Get(uint8_t field) const {
  const TEntry* entries = Entries();
  for (uint32_t i = 0, n = Count(); i < n; ++i)
    if (entries[i].Field == field) return Text(i);
  return {};
}

void TPackedTexts::Set(uint8_t field, std::u16string_view value) {
  if (field >= kMaxFields) throw std::out_of_range("text field out of range");
  if (value.size() > UINT32_MAX) throw std::length_error("text too long");
  // Every field's text as it will be, the old block still holding what the views see.
  // Each field stands once, so the room for every field is enough.
  std::u16string_view texts[kMaxFields];
  TEntry entries[kMaxFields];
  size_t n = 0;
  for (uint32_t i = 0, count = Count(); i < count; ++i) {
    if (Entries()[i].Field == field) continue;
    entries[n].Field = Entries()[i].Field;
    texts[n++] = Text(i);
  }
  // An empty value drops the field, since empty fields take no room.
  if (!value.empty()) {
    entries[n].Field = field;
    texts[n++] = value;
  }
  if (n == 0) {
    block_.reset();
    return;
  }
  size_t chars = 0;
  for (size_t i = 0; i < n; ++i) {
    TEntry& e = entries[i];
    e.SameAs = kOwn;
    e.Unused = 0;
    e.Length = static_cast<uint32_t>(texts[i].size());
    // Compared only with earlier owners: memo "ABC" then raw memo "ABC" gives the second entry
    // SameAs 0 and no characters of its own.
    for (size_t j = 0; j < i && e.SameAs == kOwn; ++j)
      if (entries[j].SameAs == kOwn && texts[j] == texts[i]) e.SameAs = static_cast<uint8_t>(j);
    if (e.SameAs == kOwn) chars += e.Length;
  }
  const size_t bytes = sizeof(uint32_t) + n * sizeof(TEntry) + chars * sizeof(char16_t);
  // Rounded up to whole words: two entries and 3 own characters are 4 + 16 + 6 = 26 bytes, so 7
  // words.
  std::unique_ptr<uint32_t[]> block(new uint32_t[(bytes + 3) / 4]);
  block[0] = static_cast<uint32_t>(n);
  std::memcpy(block.get() + 1, entries, n * sizeof(TEntry));
  auto* out = reinterpret_cast<char16_t*>(reinterpret_cast<TEntry*>(block.get() + 1) + n);
  for (size_t i = 0; i < n; ++i) {
    if (entries[i].SameAs != kOwn) continue;
    std::memcpy(out, texts[i].data(), texts[i].size() * sizeof(char16_t));
    out += texts[i].size();
  }
  // Swapped in only now, because the views in texts, value among them, read the old block until
  // this point.
  block_ = std::move(block);
}
