#include "transactions/PackedTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts shared between fields stay each field's own: changing or clearing one leaves
// the others as they were, in any order of setting.
TEST(PackedTexts, FieldsKeepTheirOwnTextsWhenOthersChange) {
  TPackedTexts t;
  EXPECT_EQ(t.Get(3), u"");
  t.Set(3, u"Card purchase at store 12345");
  t.Set(7, u"Card purchase at store 12345");  // the same text, kept once
  t.Set(1, u"Payee");
  EXPECT_EQ(t.Get(3), u"Card purchase at store 12345");
  EXPECT_EQ(t.Get(7), u"Card purchase at store 12345");
  t.Set(3, u"changed");
  EXPECT_EQ(t.Get(3), u"changed");
  EXPECT_EQ(t.Get(7), u"Card purchase at store 12345");
  EXPECT_EQ(t.Get(1), u"Payee");
  t.Set(7, u"");
  EXPECT_EQ(t.Get(7), u"");
  EXPECT_EQ(t.Get(3), u"changed");
  t.Set(3, t.Get(1));  // a view of its own texts
  EXPECT_EQ(t.Get(3), u"Payee");
  t.Set(1, u"");
  t.Set(3, u"");
  EXPECT_EQ(t.Get(1), u"");
  EXPECT_EQ(t.Get(3), u"");
  EXPECT_THROW(t.Set(TPackedTexts::kMaxFields, u"x"), std::out_of_range);
}

// An object without a block (never set, every field cleared, moved from) answers every
// field empty and takes new texts.
TEST(PackedTexts, AnObjectWithoutTextsAnswersEmpty) {
  TPackedTexts cleared;
  cleared.Set(2, u"gone");
  cleared.Set(2, u"");
  TPackedTexts from;
  from.Set(5, u"moved");
  const TPackedTexts to(std::move(from));
  EXPECT_EQ(to.Get(5), u"moved");
  TPackedTexts fresh;
  for (TPackedTexts* t : {&fresh, &cleared, &from}) {
    for (uint8_t field : {uint8_t{0}, uint8_t{2}, uint8_t{5}, uint8_t{TPackedTexts::kMaxFields - 1}})
      EXPECT_EQ(t->Get(field), u"");
    t->Set(1, u"again");
    EXPECT_EQ(t->Get(1), u"again");
  }
}

TEST(PackedTexts, EveryFieldHoldsItsValue) {
  TPackedTexts t;
  const auto value = [](int f) { return std::u16string(static_cast<size_t>(f % 5), u'a' + f % 3) + u"#" + std::u16string(1, u'A' + f % 26); };
  for (int f = TPackedTexts::kMaxFields - 1; f >= 0; --f) t.Set(static_cast<uint8_t>(f), value(f));
  for (int f = 0; f < TPackedTexts::kMaxFields; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(t.Get(static_cast<uint8_t>(f)), value(f));
  }
}

}  // namespace
