// The object model and the object store. The parser lives in
// RodevuPDFLibraryStructureParser.cpp, the stream decoder chain in
// RodevuPDFLibraryStructureDecode.cpp.
#include "pdfengine/reader/RodevuPDFLibraryStructure.h"

#include <zlib.h>

#include <algorithm>
#include <exception>

#include "pdfengine/reader/RodevuPDFLibraryEncoding.h"

namespace pdfengine {

namespace {

// Keys that every dictionary of a structure shares one name object for.
constexpr std::string_view kCommonNames =
    "[MediaBox][Length][CropBox][Type][Subtype][Name][Pages][Page][Parent][Font][Contents][BaseFont]"
    "[PDF][Text][ImageB][ImageC][ImageI][Resources][ProcSet][ExtGState][Type1][TrueType]"
    "[WinAnsiEncoding][Filter][FlateDecode][Annot][URI][Goto][XYZ][iSQP][VerorEDA]";

// Uppercase digits, indexed by a nibble (0 to 15): the hex form of strings and the #XX escapes of
// names both use them, so a byte 0x3c is written as "3C".
constexpr char kHexDigits[] = "0123456789ABCDEF";

// zlib's format (RFC 1950) at the default level.
std::string DeflateStr(const std::string& S) {
  // compressBound gives the most that compress2 can write for this input, so one call always has
  // room; size then holds the length actually written.
  uLongf size = compressBound(static_cast<uLong>(S.size()));
  std::string out(size, '\0');
  // Any failure gives an empty string, which callers store as the stream's data without telling it
  // apart from empty input.
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(S.data()),
                static_cast<uLong>(S.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

// Lets array and dictionary output skip the separator after a value whose text already ends in a
// line feed, such as a nested dictionary ending ">>\n".
bool EndsWithLF(const std::string& S) { return !S.empty() && S.back() == '\n'; }

}  // namespace

bool IsCommonName(std::string_view Name) {
  // Names with brackets are refused so that one cannot match across entries of the bracketed list:
  // "Type][Subtype" would otherwise be found. Wrapping the name in brackets makes the test exact,
  // so "Pag" does not match inside "[Page]".
  if (Name.empty() || Name.find_first_of("[]") != std::string_view::npos) return false;
  std::string bracketed;
  bracketed.reserve(Name.size() + 2);
  bracketed.append("[").append(Name).append("]");
  return kCommonNames.find(bracketed) != std::string_view::npos;
}

// Default is returned both for a value that is not numeric (including nullptr) and for one that
// ZEVTryRound reports it cannot round into an int64_t.
int64_t ZEVNumberAsInt64(const TPDFObject* Value, int64_t Default) {
  const TPDFNumeric* number = ToNumeric(Value);
  int64_t result;
  return number && ZEVTryRound(number->AsDouble(), result) ? result : Default;
}

// ---- TPDFObject ----

void TPDFObject::Purge() { FOwner->RemoveObject(this); }

// Marks the object as an indirect object with this number and generation.
void TPDFObject::Own(int32_t ObjNum, int32_t GenNum) {
  FIndObjNum = ObjNum;
  FIndGenNum = GenNum;
  FIsIndirect = true;
}

// ---- Scalars ----

int32_t TPDFNumeric::AsInteger() const {
  // A value that ZEVTryRoundInt cannot fit in 32 bits gives 0, not an error.
  int32_t result;
  return ZEVTryRoundInt(FValue, result) ? result : 0;
}

// Every setter raises FChanged, which GetHasChanged of enclosing arrays and dictionaries reports
// upward.
void TPDFNumeric::SetTo(double Value) {
  FValue = Value;
  FChanged = true;
}

// Formatted with the owning structure's precision, which Clear sets to 4 digits.
std::string TPDFNumeric::Output() const { return ZEVDoubleToStrConst(FValue, FOwner->PDFPrecNum); }

std::u16string TPDFString::AsTextString() const { return ZEVDecodeTextString(FValue); }

void TPDFString::SetTo(const std::string& Value) {
  FValue = Value;
  FChanged = true;
}

void TPDFString::SetToTextString(const std::u16string& Value, int32_t Options) {
  // Options 0 to 3 choose two things: 1 and 3 set the encoder's flag, 2 and 3 write the string as
  // hex. Outside that range the value is left as it was, yet the string is still marked changed.
  if (Options >= 0 && Options <= 3) {
    FValue = ZEVEncodeTextString(Value, Options == 1 || Options == 3);
    StringMode = Options >= 2 ? TPDFStringMode::smHex : TPDFStringMode::smLiteral;
  }
  FChanged = true;
}

std::string TPDFString::Output() const {
  std::string out;
  // Hex form: two digits per byte, so the value "AB" is written "<4142>".
  if (StringMode == TPDFStringMode::smHex) {
    out.reserve(FValue.size() * 2 + 2);
    out += '<';
    for (unsigned char c : FValue) {
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
    out += '>';
    return out;
  }
  out.reserve(FValue.size() + 2);
  out += '(';
  // Literal form: backspace, tab, line feed, form feed, carriage return, both parentheses and the
  // backslash are escaped; every other byte, NUL included, is written as is.
  for (char c : FValue) {
    switch (c) {
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += ')';
  return out;
}

void TPDFName::SetTo(const std::string& Value) {
  FValue = Value;
  FChanged = true;
}

std::string TPDFName::Output() const {
  static constexpr std::string_view kEscaped = "/()#%[]{}<>";
  std::string out = "/";
  out.reserve(FValue.size() + 1);
  for (unsigned char c : FValue) {
    // A byte outside the printable range 33 to 126, or one of the delimiters in kEscaped, becomes
    // #XX: the name "A B" is written "/A#20B".
    if (c >= 33 && c <= 126 && kEscaped.find(static_cast<char>(c)) == std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '#';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
  }
  return out;
}

// For example "12 0 R"; the same text is what ReplaceIndRef looks up.
std::string TPDFIndRef::Output() const { return std::to_string(ObjNum) + " " + std::to_string(GenNum) + " R"; }

void TPDFIndRef::CopyRef(const TPDFIndRef* Source) {
  // A null source leaves the reference unchanged and unmarked.
  if (!Source) return;
  ObjNum = Source->ObjNum;
  GenNum = Source->GenNum;
  FChanged = true;
}

TPDFObject* TPDFIndRef::Obj() {
  TPDFObject* result = nullptr;
  // Resolution goes through the structure's FOnIndObjLookup; with no handler set, or one that
  // leaves result alone, the reference yields nullptr.
  if (FOwner->FOnIndObjLookup) FOwner->FOnIndObjLookup(this, ObjNum, GenNum, result);
  return result;
}

// ---- TPDFArray ----

TPDFObject* TPDFArray::GetItem(int32_t Index) const {
  // Out-of-range indexes give nullptr rather than failing.
  return Index >= 0 && Index < GetCount() ? Items[static_cast<size_t>(Index)] : nullptr;
}

void TPDFArray::Add(TPDFObject* Value) {
  Items.push_back(Value);
  FChanged = true;
}

void TPDFArray::Insert(int32_t Index, TPDFObject* Value) {
  // Index may equal the count, which appends.
  if (Index < 0 || Index > GetCount()) return;
  Items.insert(Items.begin() + Index, Value);
  FChanged = true;
}

void TPDFArray::Replace(int32_t Index, TPDFObject* Obj) {
  if (Index < 0 || Index >= GetCount()) return;
  // The old item is offered to the structure for removal before the slot is overwritten;
  // ReplaceNoKill below skips that offer.
  FOwner->RemoveObject(Items[static_cast<size_t>(Index)]);
  Items[static_cast<size_t>(Index)] = Obj;
  FChanged = true;
}

void TPDFArray::ReplaceNoKill(int32_t Index, TPDFObject* Obj) {
  if (Index < 0 || Index >= GetCount()) return;
  Items[static_cast<size_t>(Index)] = Obj;
  FChanged = true;
}

void TPDFArray::Delete(int32_t Index) {
  if (Index < 0 || Index >= GetCount()) return;
  FOwner->RemoveObject(Items[static_cast<size_t>(Index)]);
  Items.erase(Items.begin() + Index);
  FChanged = true;
}

void TPDFArray::DeleteObj(TPDFObject* Obj, bool ByOutput) {
  if (!Obj) return;
  // With ByOutput, items are compared by their output text, so a different object with the same
  // text (for example another "5 0 R") matches; only the first match is deleted.
  const std::string text = ByOutput ? Obj->Output() : std::string();
  for (int32_t i = 0; i < GetCount(); ++i) {
    TPDFObject* item = Items[static_cast<size_t>(i)];
    if (ByOutput ? item && item->Output() == text : item == Obj) {
      Delete(i);
      return;
    }
  }
}

void TPDFArray::Move(int32_t Index, int32_t NewPos) {
  // Both positions must be valid now; NewPos counts in the list without the moved item, so [a b c
  // d] with Move(0, 2) becomes [b c a d].
  if (Index < 0 || Index >= GetCount() || NewPos < 0 || NewPos >= GetCount()) return;
  TPDFObject* item = Items[static_cast<size_t>(Index)];
  Items.erase(Items.begin() + Index);
  Items.insert(Items.begin() + NewPos, item);
  FChanged = true;
}

void TPDFArray::Clear() {
  for (TPDFObject* item : Items) FOwner->RemoveObject(item);
  Items.clear();
  FChanged = true;
}

void TPDFArray::ReserveItems(int32_t Count) {
  if (Count > 0) Items.reserve(Items.size() + static_cast<size_t>(Count));
}

bool TPDFArray::HasMatchingChild(const std::string& Test) const {
  // Compares output text, not identity.
  return std::any_of(Items.begin(), Items.end(), [&](TPDFObject* item) { return item && item->Output() == Test; });
}

int32_t TPDFArray::ItemIndexMatch(const TPDFObject* AObject) const {
  // -1 both for a null argument and when no item has the same output text.
  if (!AObject) return -1;
  const std::string text = AObject->Output();
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] && Items[i]->Output() == text) return static_cast<int32_t>(i);
  return -1;
}

bool TPDFArray::AllItemsNumeric() const {
  // An empty array counts as all numeric.
  return std::all_of(Items.begin(), Items.end(), [](TPDFObject* item) { return ToNumeric(item) != nullptr; });
}

bool TPDFArray::GetHasChanged() const {
  // Changes are found at any depth, since each item's HasChanged may itself ask its children.
  return FChanged || std::any_of(Items.begin(), Items.end(), [](TPDFObject* item) { return item && item->HasChanged(); });
}

std::string TPDFArray::Output() const {
  // Items are separated by one space, and a line feed is added once the current line passes 80
  // characters: thirty items "100" make "[ " plus 20 × "100 " = 82 characters, so the break
  // follows the twentieth item.
  std::string out = "[ ";
  size_t lineStart = 0;
  for (TPDFObject* item : Items) {
    if (item) out += item->Output();
    if (!EndsWithLF(out)) out += ' ';
    if (out.size() - lineStart > 80) {
      out += '\n';
      lineStart = out.size();
    }
  }
  out += ']';
  return out;
}

void TPDFArray::Purge() {
  // Each item is offered for removal, then the array itself through the base Purge.
  for (TPDFObject* item : Items)
    if (item) FOwner->RemoveObject(item);
  FChanged = true;
  TPDFObject::Purge();
}

void TPDFArray::ShiftIndRef(int32_t Offset) {
  for (TPDFObject* item : Items)
    if (item) item->ShiftIndRef(Offset);
  // An empty array has nothing to shift, so it is not marked changed.
  if (!Items.empty()) FChanged = true;
}

bool TPDFArray::HasChild(const TPDFObject* AObject) const {
  return std::find(Items.begin(), Items.end(), AObject) != Items.end();
}

// ---- TPDFDictionary ----

TPDFEntry TPDFDictionary::GetEntry(int32_t Index) const {
  // Out of range gives an empty entry (null key and value).
  return Index >= 0 && Index < GetCount() ? Entries[static_cast<size_t>(Index)] : TPDFEntry{};
}

int32_t TPDFDictionary::FindIndexByKeyName(std::string_view Key) const {
  // A linear scan; the first entry with that key wins, and entries without a key are skipped.
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i].Key && Entries[i].Key->FValue == Key) return static_cast<int32_t>(i);
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(std::string_view Key, bool FollowRef) const {
  const int32_t index = FindIndexByKeyName(Key);
  if (index < 0) return nullptr;
  TPDFObject* value = Entries[static_cast<size_t>(index)].Value;
  // With FollowRef, a reference is resolved through the structure's lookup handler.
  return FollowRef ? ResolveObject(value, nullptr) : value;
}

void TPDFDictionary::StoreEntry(TPDFName* Key, TPDFObject* Value) {
  // An existing key is overwritten in place, keeping its position; otherwise the entry is
  // appended, so keys stay unique through this path.
  const int32_t index = FindIndexByKeyName(Key->FValue);
  if (index >= 0)
    Entries[static_cast<size_t>(index)] = TPDFEntry{Key, Value};
  else
    Entries.push_back(TPDFEntry{Key, Value});
}

void TPDFDictionary::Add(const std::string& KeyName, TPDFObject* Value) {
  // The dictionary is marked changed even when the value is itself and is refused, which keeps a
  // dictionary from containing itself directly.
  FChanged = true;
  if (Value == this) return;
  // Keys go through NewCommonName, so listed key names share one name object per structure.
  StoreEntry(FOwner->NewCommonName(KeyName), Value);
}

std::string TPDFDictionary::DictType() const {
  const TPDFName* type = ToName(FindValueByKeyName("Type", false));
  return type ? type->FValue : std::string();
}

TPDFObject* ResolveObject(TPDFObject* Obj, const TPDFFindObjectEvent& Lookup) {
  TPDFIndRef* ref = ToIndRef(Obj);
  // Anything that is not a reference is returned unchanged; a reference uses Lookup when given,
  // else the structure's own handler.
  if (!ref) return Obj;
  return Lookup ? Lookup(ref) : ref->Obj();
}

TPDFObject* TPDFDictionary::GetResolvedFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ResolveObject(FindValueByKeyName(Key, false), Lookup);
}

TPDFBoolean* TPDFDictionary::GetBooleanFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToBoolean(GetResolvedFor(Key, Lookup));
}

TPDFNumeric* TPDFDictionary::GetNumericFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToNumeric(GetResolvedFor(Key, Lookup));
}

TPDFString* TPDFDictionary::GetStringFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToPDFString(GetResolvedFor(Key, Lookup));
}

TPDFName* TPDFDictionary::GetNameFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToName(GetResolvedFor(Key, Lookup));
}

TPDFArray* TPDFDictionary::GetArrayFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToArray(GetResolvedFor(Key, Lookup));
}

TPDFDictionary* TPDFDictionary::GetDictFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToDictionary(GetResolvedFor(Key, Lookup));
}

TPDFStream* TPDFDictionary::GetStreamFor(std::string_view Key, const TPDFFindObjectEvent& Lookup) const {
  return ToStream(GetResolvedFor(Key, Lookup));
}

int32_t TPDFDictionary::IntValue(std::string_view Key, int32_t Default) const {
  // Default is used only when the key is missing or not numeric; a numeric that AsInteger cannot
  // round gives 0.
  const TPDFNumeric* number = GetNumericFor(Key, nullptr);
  return number ? number->AsInteger() : Default;
}

std::string TPDFDictionary::StringValue(std::string_view Key) const {
  const TPDFObject* value = GetResolvedFor(Key, nullptr);
  if (!value) return {};
  // Names and strings give their raw value, arrays their output text, every other type an empty
  // string.
  switch (value->SpyType) {
    case 'N': return static_cast<const TPDFName*>(value)->FValue;
    case 's': return static_cast<const TPDFString*>(value)->FValue;
    case 'A': return value->Output();
    default: return {};
  }
}

void TPDFDictionary::DeleteEntryByKeyName(std::string_view Key) {
  const int32_t index = FindIndexByKeyName(Key);
  // Only the first entry with the key is removed; its key and value stay in the structure.
  if (index < 0) return;
  Entries.erase(Entries.begin() + index);
  FChanged = true;
}

void TPDFDictionary::PurgeKey(std::string_view Key) {
  const int32_t index = FindIndexByKeyName(Key);
  if (index < 0) return;
  // A dictionary or array value is purged and the key offered for removal while this
  // entry still holds them, so the structure frees none of them: the offers would only
  // cost a scan of the whole structure each.
  TPDFObject* value = Entries[static_cast<size_t>(index)].Value;
  if (value && (value->SpyType == 'D' || value->SpyType == 'A')) value->FChanged = true;
  Entries.erase(Entries.begin() + index);
  FChanged = true;
}

void TPDFDictionary::RenameKey(std::string_view OldName, const std::string& NewName) {
  bool renamed = false;
  for (TPDFEntry& entry : Entries) {
    // Every entry with the old key is renamed by changing its key object's value.
    if (entry.Key && entry.Key->FValue == OldName) {
      entry.Key->SetTo(NewName);
      renamed = true;
    }
  }
  if (renamed) FChanged = true;
}

void TPDFDictionary::Clear() {
  // Keys and values are offered for removal; shared common names are always kept by RemoveObject.
  for (const TPDFEntry& entry : Entries) {
    FOwner->RemoveObject(entry.Key);
    FOwner->RemoveObject(entry.Value);
  }
  Entries.clear();
  FChanged = true;
}

TPDFDictionary* TPDFDictionary::OwnCopy(TPDFDictionary* Dict) const {
  // A dictionary of another structure is rebuilt in this one from its output text through Decode;
  // nullptr when that text does not come back as a dictionary.
  if (!Dict || Dict->FOwner == FOwner) return Dict;
  TPDFObject* copy = FOwner->Decode(Dict->Output());
  return ToDictionary(copy);
}

void TPDFDictionary::Assign(TPDFDictionary* Dict) {
  Dict = OwnCopy(Dict);
  if (!Dict) return;
  // The entries are copied by pointer, so both dictionaries then hold the same key and value
  // objects.
  if (Dict != this) Entries = Dict->Entries;
  FChanged = true;
}

void TPDFDictionary::AddDict(TPDFDictionary* Dict) {
  Dict = OwnCopy(Dict);
  if (!Dict) return;
  // The loop runs over a copy, so pushing into Entries cannot disturb it even when Dict is this
  // dictionary. Existing keys keep their values: only keys this dictionary lacks are added.
  const std::vector<TPDFEntry> entries = Dict->Entries;
  for (const TPDFEntry& entry : entries) {
    if (entry.Key && FindIndexByKeyName(entry.Key->FValue) < 0) {
      Entries.push_back(entry);
      FChanged = true;
    }
  }
}

bool TPDFDictionary::GetHasChanged() const {
  // Only values are asked; key objects are not.
  return FChanged || std::any_of(Entries.begin(), Entries.end(),
                                 [](const TPDFEntry& e) { return e.Value && e.Value->HasChanged(); });
}

std::string TPDFDictionary::Output() const {
  // One entry gives "<< /Type /Page >>\n"; more entries, or OldFormat, put each entry on its own
  // line: "<<\n/A 1\n/B 2\n>>\n".
  const bool oneEntryLine = Entries.size() == 1 && !FOwner->OldFormat;
  const bool lines = Entries.size() > 1 || FOwner->OldFormat;
  std::string out = "<<";
  out += lines ? '\n' : ' ';
  for (const TPDFEntry& entry : Entries) {
    // An entry whose output throws is replaced by a "% bug" comment line; its partial text is
    // dropped because it is appended only when complete.
    try {
      std::string text = entry.Key ? entry.Key->Output() : std::string();
      text += ' ';
      if (entry.Value) text += entry.Value->Output();
      out += text;
      if (!EndsWithLF(out) && lines) out += '\n';
    } catch (const std::exception&) {
      out += "% bug \n";
    }
  }
  if (oneEntryLine) out += ' ';
  out += ">>\n";
  return out;
}

void TPDFDictionary::Purge() {
  // Purges keys (common names are kept) and values, then the dictionary itself.
  const std::vector<TPDFEntry> entries = Entries;
  for (const TPDFEntry& entry : entries) {
    if (entry.Key) entry.Key->Purge();
    if (entry.Value) entry.Value->Purge();
  }
  FChanged = true;
  TPDFObject::Purge();
}

void TPDFDictionary::ShiftIndRef(int32_t Offset) {
  for (const TPDFEntry& entry : Entries)
    if (entry.Value) entry.Value->ShiftIndRef(Offset);
  FChanged = true;
}

bool TPDFDictionary::HasChild(const TPDFObject* AObject) const {
  // Counts a key as a child too, which is how RemoveObject keeps key names a dictionary still
  // uses.
  return std::any_of(Entries.begin(), Entries.end(),
                     [&](const TPDFEntry& e) { return e.Key == AObject || e.Value == AObject; });
}

// ---- TPDFStream ----

TPDFStream::TPDFStream(TPDFStructure* AOwner) : TPDFObject(AOwner) {
  SpyType = 'S';
  // A stream made this way gets a new empty dictionary registered in the same structure.
  FDictionary = AOwner->NewDictionary();
}

TPDFStream::TPDFStream(TPDFStructure* AOwner, std::string Content, TPDFDictionary* StreamDict)
    : TPDFObject(AOwner), FDictionary(StreamDict), FStream(std::move(Content)) {
  SpyType = 'S';
}

void TPDFStream::SetDict(TPDFDictionary* NewDictionary) {
  TPDFDictionary* old = FDictionary;
  FDictionary = NewDictionary;
  // The old dictionary is offered for removal unless it is the new one.
  if (old && old != NewDictionary) FOwner->RemoveObject(old);
  FChanged = true;
}

void TPDFStream::SetStream(std::string Value) {
  FStream = std::move(Value);
  // The /Length entry follows the data: 1200 bytes set it to 1200, changing a numeric in place or
  // adding the key when absent.
  const double length = static_cast<double>(FStream.size());
  const int32_t index = FDictionary->FindIndexByKeyName("Length");
  TPDFObject* current = index >= 0 ? FDictionary->Entries[static_cast<size_t>(index)].Value : nullptr;
  if (TPDFNumeric* number = ToNumeric(current)) {
    number->SetTo(length);
  } else if (index >= 0) {
    // An indirect /Length gets the number in its place; the entry keeps its key object,
    // which spares a search of the structure for the shared one.
    FDictionary->Entries[static_cast<size_t>(index)].Value = FOwner->NewNumeric(length);
    FDictionary->FChanged = true;
  } else {
    FDictionary->Add("Length", FOwner->NewNumeric(length));
  }
  FChanged = true;
}

void TPDFStream::SetTo(const std::string& NewStream, bool Compress) {
  // Any old /Filter is removed first; compressed data then gets /Filter /FlateDecode, and
  // uncompressed data none.
  if (Compress) {
    SetStream(DeflateStr(NewStream));
    FDictionary->PurgeKey("Filter");
    FDictionary->Add("Filter", FOwner->NewName("FlateDecode"));
  } else {
    SetStream(NewStream);
    FDictionary->PurgeKey("Filter");
  }
  FChanged = true;
}

void TPDFStream::SetToTextString(const std::u16string& NewStream, bool Compress) {
  SetTo(ZEVEncodeTextString(NewStream, false), Compress);
}

void TPDFStream::ReadFromStream(TZEVStream& Stream, bool Deflate) {
  // The whole stream is read from its start, whatever its position was.
  Stream.SetPosition(0);
  std::string data = Stream.ReadString(Stream.GetSize());
  // Empty input keeps the old /Filter while the data and /Length become empty.
  if (!data.empty()) {
    FDictionary->PurgeKey("Filter");
    if (Deflate) {
      data = DeflateStr(data);
      FDictionary->Add("Filter", FOwner->NewName("FlateDecode"));
    }
  }
  SetStream(std::move(data));
}

std::string TPDFStream::Output() const {
  // The dictionary's text already ends in a line feed, so "stream" starts its own line.
  return (FDictionary ? FDictionary->Output() : std::string()) + "stream\n" + FStream + "\nendstream";
}

void TPDFStream::Purge() {
  if (FDictionary) FDictionary->Purge();
  TPDFObject::Purge();
}

void TPDFStream::ShiftIndRef(int32_t Offset) {
  if (FDictionary) FDictionary->ShiftIndRef(Offset);
  FChanged = true;
}

bool TPDFStream::HasChild(const TPDFObject* AObject) const {
  return FDictionary && FDictionary->HasChild(AObject);
}

// ---- TPDFStructure ----

TPDFStructure::~TPDFStructure() { Objects.clear(); }

void TPDFStructure::Clear() {
  // Resets precision to four decimals and the one-entry-per-line dictionary format, and drops
  // every object.
  PDFPrecision = "0.0000";
  PDFPrecNum = 4;
  OldFormat = true;
  Objects.clear();
}

void TPDFStructure::AddObject(TPDFObject* Obj) {
  // Capacity is topped up while fewer than 100 slots are free, so most additions do not
  // reallocate.
  if (Objects.capacity() - Objects.size() < 100) ReserveObjects(1000);
  Objects.emplace_back(Obj);
}

void TPDFStructure::ReserveObjects(int32_t Count) {
  // Doubling keeps large documents from copying the list once per thousand objects.
  if (Count > 0 && Objects.capacity() - Objects.size() < static_cast<size_t>(Count))
    Objects.reserve(std::max(Objects.size() + static_cast<size_t>(Count), Objects.capacity() * 2));
}

TPDFObject* TPDFStructure::GetObject(int32_t Index) const {
  return Index >= 0 && Index < GetObjectCount() ? Objects[static_cast<size_t>(Index)].get() : nullptr;
}

void TPDFStructure::RemoveObject(TPDFObject* Obj) {
  if (!Obj) return;
  // Common names are never removed, since many dictionaries may share one.
  if (const TPDFName* name = ToName(Obj); name && name->FCommon) return;
  // Recently made objects are removed most often.
  auto found = std::find_if(Objects.rbegin(), Objects.rend(), [&](const auto& o) { return o.get() == Obj; });
  if (found == Objects.rend()) return;
  // An object any other object still lists as a child stays; this check scans the whole structure
  // on each removal.
  for (const auto& o : Objects)
    if (o && o->HasChild(Obj)) return;
  // base() of the following reverse iterator points at the found element itself.
  Objects.erase(std::next(found).base());
}

template <typename T>
T* TPDFStructure::Make() {
  // Every object made here is registered in Objects, which owns it from then on.
  T* object = new T(this);
  AddObject(object);
  return object;
}

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }

TPDFBoolean* TPDFStructure::NewBoolean(bool Value) {
  TPDFBoolean* object = Make<TPDFBoolean>();
  object->FValue = Value;
  return object;
}

TPDFNumeric* TPDFStructure::NewNumeric(double Value) {
  TPDFNumeric* object = Make<TPDFNumeric>();
  object->SetTo(Value);
  return object;
}

TPDFName* TPDFStructure::NewName(const std::string& Value) {
  TPDFName* object = Make<TPDFName>();
  object->SetTo(Value);
  return object;
}

TPDFName* TPDFStructure::NewCommonName(const std::string& Value) {
  // A listed key reuses the first name of that value found in the structure, even one not made as
  // common, and marks it common; other names are new each call but marked common as well, so
  // RemoveObject never removes them either.
  TPDFName* name = IsCommonName(Value) ? FindName(Value) : nullptr;
  if (!name) name = NewName(Value);
  name->FCommon = true;
  return name;
}

TPDFString* TPDFStructure::NewString(const std::string& Value, TPDFStringMode Mode) {
  TPDFString* object = Make<TPDFString>();
  object->SetTo(Value);
  object->StringMode = Mode;
  return object;
}

TPDFString* TPDFStructure::NewTextString(const std::u16string& Value, int32_t Options) {
  TPDFString* object = Make<TPDFString>();
  object->SetToTextString(Value, Options);
  return object;
}

TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }

TPDFArray* TPDFStructure::NewArray(std::initializer_list<TPDFObject*> Value) {
  TPDFArray* array = Make<TPDFArray>();
  for (TPDFObject* item : Value) array->Add(item);
  return array;
}

template <typename T>
TPDFArray* TPDFStructure::NewNumberArray(const std::vector<T>& Value) {
  std::vector<TPDFObject*> items;
  for (T v : Value) items.push_back(NewNumeric(static_cast<double>(v)));
  TPDFArray* array = Make<TPDFArray>();  // registered after its items
  for (TPDFObject* item : items) array->Add(item);
  return array;
}

TPDFArray* TPDFStructure::NewIntArray(const std::vector<int32_t>& Value) { return NewNumberArray(Value); }

TPDFArray* TPDFStructure::NewDoubleArray(const std::vector<double>& Value) { return NewNumberArray(Value); }

TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }

TPDFStream* TPDFStructure::NewStream(const std::string& Value, bool Compress) {
  TPDFStream* stream = Make<TPDFStream>();
  stream->SetTo(Value, Compress);
  return stream;
}

TPDFStream* TPDFStructure::NewStream(const TZEVByteArray& Value, bool Compress) {
  // The bytes are copied into a string and then handled as NewStream does.
  return NewStream(std::string(Value.begin(), Value.end()), Compress);
}

TPDFStream* TPDFStructure::NewTextStream(const std::u16string& Value, bool Compress) {
  TPDFStream* stream = Make<TPDFStream>();
  stream->SetToTextString(Value, Compress);
  return stream;
}

TPDFStream* TPDFStructure::NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict) {
  // The given dictionary becomes the stream's as is; /Length is not set here.
  auto* stream = new TPDFStream(this, std::move(Value), StreamDict);
  AddObject(stream);
  return stream;
}

TPDFIndRef* TPDFStructure::NewIndirectRef(int32_t ObjNum, int32_t GenNum) {
  TPDFIndRef* ref = Make<TPDFIndRef>();
  ref->ObjNum = ObjNum;
  ref->GenNum = GenNum;
  return ref;
}

TPDFName* TPDFStructure::FindName(std::string_view Name) const {
  // A linear scan of every object; the first name with that value is returned.
  for (const auto& o : Objects)
    if (TPDFName* name = ToName(o.get()); name && name->FValue == Name) return name;
  return nullptr;
}

void TPDFStructure::ShiftIndRef(int32_t Offset, bool ZeroGen) {
  for (const auto& o : Objects) {
    TPDFIndRef* ref = ToIndRef(o.get());
    if (!ref) continue;
    // Shifts every reference in the structure, wherever it is held; ZeroGen also sets generations
    // to 0.
    ref->ObjNum += Offset;
    if (ZeroGen) ref->GenNum = 0;
  }
}

void TPDFStructure::ReplaceIndRef(const TVerorEDAStringList& AddedObjects, int32_t Offset) {
  for (const auto& o : Objects) {
    TPDFIndRef* ref = ToIndRef(o.get());
    if (!ref) continue;
    // A reference whose text stands at position i of AddedObjects becomes Offset + i, others
    // become 0, all with generation 0: with ["7 0 R", "3 0 R"] and Offset 10, "3 0 R" becomes "11
    // 0 R" and "9 0 R" becomes "0 0 R".
    const int32_t index = AddedObjects.IndexOf(ref->Output());
    ref->ObjNum = index >= 0 ? Offset + index : 0;
    ref->GenNum = 0;
  }
}

// ---- TPDFRectangle ----

TPDFRectangle::TPDFRectangle(TPDFArray* AArray) {
  // Anything but four numerics leaves FArray null: getters then give 0 and setters do nothing.
  if (!AArray || AArray->GetCount() != 4 || !AArray->AllItemsNumeric()) return;
  FArray = AArray;
  FLLX = static_cast<TPDFNumeric*>(AArray->GetItem(0));
  FLLY = static_cast<TPDFNumeric*>(AArray->GetItem(1));
  FURX = static_cast<TPDFNumeric*>(AArray->GetItem(2));
  FURY = static_cast<TPDFNumeric*>(AArray->GetItem(3));
  // The pointers, not the array, are swapped so that left and bottom name the smaller values: [612
  // 792 0 0] gives left 0 and right 612, read from items 2 and 0. A NaN comparison also swaps.
  if (!(FURX->AsDouble() >= FLLX->AsDouble())) std::swap(FLLX, FURX);
  if (!(FURY->AsDouble() >= FLLY->AsDouble())) std::swap(FLLY, FURY);
}

void TPDFRectangle::Fix() {
  if (!FArray) return;
  const auto fix = [](TPDFNumeric* low, TPDFNumeric* high) {
    // Fix writes values into the array only for a pair out of order now, for example after
    // SetRight below the left; the [612 792 0 0] above is not rewritten, since its pointers are
    // already ordered.
    if (high->AsDouble() < low->AsDouble()) {
      const double l = low->AsDouble();
      low->SetTo(high->AsDouble());
      high->SetTo(l);
    }
  };
  fix(FLLX, FURX);
  fix(FLLY, FURY);
}

double TPDFRectangle::GetLeft() const { return FArray ? FLLX->AsDouble() : 0; }
double TPDFRectangle::GetBottom() const { return FArray ? FLLY->AsDouble() : 0; }
double TPDFRectangle::GetRight() const { return FArray ? FURX->AsDouble() : 0; }
double TPDFRectangle::GetTop() const { return FArray ? FURY->AsDouble() : 0; }

double TPDFRectangle::GetDimension(TPDFDimension Dimension) const {
  switch (Dimension) {
    case TPDFDimension::pdLeft: return GetLeft();
    case TPDFDimension::pdTop: return GetTop();
    // Width and height come from GetWidth and GetHeight; a value outside the enum gives 0.
    case TPDFDimension::pdWidth: return GetWidth();
    case TPDFDimension::pdHeight: return GetHeight();
    case TPDFDimension::pdRight: return GetRight();
    case TPDFDimension::pdBottom: return GetBottom();
  }
  return 0;
}

void TPDFRectangle::SetLeft(double Value) {
  // Setters change the array's own numeric items, so the array the rectangle was made from shows
  // the new value.
  if (FArray) FLLX->SetTo(Value);
}
void TPDFRectangle::SetBottom(double Value) {
  if (FArray) FLLY->SetTo(Value);
}
void TPDFRectangle::SetRight(double Value) {
  if (FArray) FURX->SetTo(Value);
}
void TPDFRectangle::SetTop(double Value) {
  if (FArray) FURY->SetTo(Value);
}

}  // namespace pdfengine
