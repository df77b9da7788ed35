// Optional content, marked content and annotation appearances on small pages made in
// memory: which form XObjects and appearance streams the interpreter runs, in what
// order their text comes, and where their text lands on the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderedPage.h"

namespace pdfengine {
namespace {

using rendered_page::Block;
using rendered_page::PageFile;
using rendered_page::PlainFont;
using rendered_page::Render;
using rendered_page::Rendered;
using testing_support::StreamBody;

// A form XObject showing Text at height Y, in Helvetica (object 5); Entries go into its
// dictionary.
std::string TextForm(const std::string& Text, int Y, const std::string& Entries = "") {
  return StreamBody("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> " +
                        Entries,
                    "BT /F1 12 Tf 72 " + std::to_string(Y) + " Td (" + Text + ") Tj ET");
}

// The switched-off groups of a state list: object 7 off, object 8 listed as on.
struct StateList {
  TPDFIndRef off{nullptr};
  TPDFIndRef on{nullptr};
  StateList() {
    off.ObjNum = 7;
    on.ObjNum = 8;
  }
  void Install(TPDFRenderer& Renderer) { Renderer.FOCGStateList = {{&off, false}, {&on, true}}; }
};

// ---- Optional content ----

TEST(RendererOptionalContent, MembershipPoliciesDecideWhetherAFormIsDrawn) {
  // Object 6 a form, 7 and 8 optional content groups, 9 the membership dictionary that
  // the marked content around the form names.
  const struct {
    const char* name;
    const char* entries;  // of the membership dictionary
    bool stateList;       // 7 0 R switched off
    bool visible;
  } cases[] = {
      {"AnyOn, one group off", "/OCGs [7 0 R 8 0 R] /P /AnyOn", true, true},
      {"AllOn, one group off", "/OCGs [7 0 R 8 0 R] /P /AllOn", true, false},
      {"AnyOff, one group off", "/OCGs [7 0 R 8 0 R] /P /AnyOff", true, true},
      {"AllOff, one group off", "/OCGs [7 0 R 8 0 R] /P /AllOff", true, false},
      {"no policy is AnyOn", "/OCGs [7 0 R 8 0 R]", true, true},
      {"an unknown policy", "/OCGs [7 0 R 8 0 R] /P /Unknown", true, false},
      {"AnyOff, all groups on", "/OCGs [7 0 R 8 0 R] /P /AnyOff", false, false},
      {"AllOn, all groups on", "/OCGs [7 0 R 8 0 R] /P /AllOn", false, true},
      {"one group as a dictionary, off", "/OCGs 7 0 R /P /AnyOn", true, false},
      {"one group as a dictionary, on", "/OCGs 8 0 R /P /AllOn", true, true},
      // A group given directly matches no entry of the list and is on.
      {"a direct group is on", "/OCGs [7 0 R << /Type /OCG /Name (D) >>] /P /AnyOn", true, true},
      // An item that is no dictionary is no group: the off group is all there is.
      {"an item that is no group", "/OCGs [7 0 R 99 0 R] /P /AllOff", true, true},
      {"OCGs missing, AllOn", "/P /AllOn", true, true},
      {"OCGs missing, AllOff", "/P /AllOff", true, true},
      {"OCGs missing, AnyOn", "/P /AnyOn", true, false},
      {"OCGs missing, AnyOff", "/P /AnyOff", true, false},
      {"OCGs missing, no policy", "", true, false},
      {"OCGs empty, AllOn", "/OCGs [] /P /AllOn", true, true},
      {"OCGs empty, AnyOn", "/OCGs [] /P /AnyOn", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageFile page{"BT /F1 12 Tf 72 700 Td (Page) Tj ET /OC /MC0 BDC /X Do EMC",
                        "/XObject << /X 6 0 R >> /Properties << /MC0 9 0 R >>",
                        "",
                        "",
                        {TextForm("Form", 600), "<< /Type /OCG /Name (A) >>", "<< /Type /OCG /Name (B) >>",
                         std::string("<< /Type /OCMD ") + c.entries + " >>"}};
    StateList states;
    const Rendered r = Render(page, [&](TPDFRenderer& R) {
      if (c.stateList) states.Install(R);
    });
    EXPECT_EQ(r.All(), c.visible ? u"Page|Form" : u"Page");
  }
}

TEST(RendererOptionalContent, MarkedContentGatesFormsButNotText) {
  // Properties: /Off the group 7 0 R that the state list switches off, /On the group
  // 8 0 R, /Show and /Hide membership dictionaries over 8 0 R that show and hide,
  // /Direct a hiding membership dictionary written in place of a reference.
  const std::string hide = "<< /Type /OCMD /OCGs 8 0 R /P /AllOff >>";
  const PageFile base{"",
                      "/XObject << /X1 6 0 R /X2 11 0 R /X3 12 0 R /X4 13 0 R /X5 14 0 R /X6 15 0 R /X7 16 0 R >> "
                      "/Properties << /Off 7 0 R /On 8 0 R /Show 9 0 R /Hide 10 0 R /Direct " + hide + " >>",
                      "",
                      "",
                      {TextForm("1", 700), "<< /Type /OCG /Name (Off) >>", "<< /Type /OCG /Name (On) >>",
                       "<< /Type /OCMD /OCGs 8 0 R /P /AllOn >>", hide, TextForm("2", 680), TextForm("3", 660),
                       // Forms with optional content of their own.
                       TextForm("4", 640, "/OC 7 0 R"), TextForm("5", 620, "/OC " + hide),
                       TextForm("6", 600, "/OC 10 0 R"), TextForm("7", 580, "/OC 8 0 R")}};
  const struct {
    const char* content;
    const char16_t* text;
  } cases[] = {
      {"/OC /Off BDC /X1 Do EMC /X2 Do", u"2"},
      // Text shown directly inside hidden content is extracted all the same.
      {"/OC /Hide BDC BT /F1 12 Tf 72 300 Td (T) Tj ET /X1 Do EMC", u"T"},
      // A membership dictionary replaces the flag, also inside hidden content; each EMC
      // restores the level before its BDC.
      {"/OC /Hide BDC /OC /Show BDC /X1 Do EMC /X2 Do EMC /X3 Do", u"1|3"},
      // A group can only hide: one that is on does not show hidden content.
      {"/OC /Off BDC /OC /On BDC /X1 Do EMC /X2 Do EMC /X3 Do", u"3"},
      {"/OC /Hide BDC /X1 Do EMC EMC /X2 Do", u"2"},
      {"EMC /OC /Hide BDC EMC EMC EMC /X1 Do", u"1"},
      // A dictionary written in place, in the resources or as the operand, is passed over.
      {"/OC /Direct BDC /X1 Do EMC", u"1"},
      {"/OC <</Type /OCMD /OCGs 8 0 R /P /AllOff>> BDC /X1 Do EMC", u"1"},
      {"/Span /Hide BDC /X1 Do EMC", u"1"},
      {"/X4 Do /X5 Do /X6 Do /X7 Do", u"5|7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    PageFile page = base;
    page.Content = c.content;
    StateList states;
    const Rendered r = Render(page, [&](TPDFRenderer& R) { states.Install(R); });
    EXPECT_EQ(r.All(), c.text);
  }
}

// ---- Annotations ----

// An appearance stream showing Text at (X, Y) of its form space in the plain font
// (object 6) at 10 points; Text may also be whole content.
std::string Appearance(const std::string& Content, const std::string& Box = "0 0 100 20",
                       const std::string& Matrix = "") {
  return StreamBody("/Type /XObject /Subtype /Form /BBox [" + Box + "] " +
                        (Matrix.empty() ? "" : "/Matrix [" + Matrix + "] ") + "/Resources << /Font << /P 6 0 R >> >>",
                    Content);
}
std::string Shows(const std::string& Text, int X = 0, int Y = 5) {
  return "BT /P 10 Tf " + std::to_string(X) + " " + std::to_string(Y) + " Td (" + Text + ") Tj ET";
}

void ExpectBox(const Block& B, double X1, double Y1, double X2, double Y4) {
  SCOPED_TRACE(std::string(B.Text.begin(), B.Text.end()));
  EXPECT_NEAR(B.Bounds[0], X1, 1e-9);
  EXPECT_NEAR(B.Bounds[1], Y1, 1e-9);
  EXPECT_NEAR(B.Bounds[2], X2, 1e-9);
  EXPECT_NEAR(B.Bounds[7], Y4, 1e-9);
}

TEST(RendererAnnotations, AppearancesComeInTheirPassAndFitTheirRectangle) {
  // Object 6 the plain font; the annotations and their appearances follow.
  PageFile page{"BT /P 10 Tf 72 400 Td (Page) Tj ET", "", "", "", {PlainFont()}, true, "/P 6 0 R"};
  std::vector<std::string>& objects = page.Objects;
  std::string annots;
  // An annotation (object n) with its appearance (object n + 1).
  auto annotation = [&](const std::string& Entries, const std::string& AppearanceStream) {
    const int n = 6 + static_cast<int>(objects.size());
    objects.push_back("<< /Type /Annot " + Entries + " /AP << /N " + std::to_string(n + 1) + " 0 R >> >>");
    objects.push_back(AppearanceStream);
    annots += std::to_string(n) + " 0 R ";
  };
  // The rectangle written right to left and top to bottom.
  annotation("/Subtype /FreeText /Rect [300 720 200 700]", Appearance(Shows("Free")));
  // Drawn beneath the page content, so before it.
  annotation("/Subtype /Highlight /Rect [72 640 172 660]", Appearance(Shows("HL")));
  annotation("/Subtype /FreeText /F 2 /Rect [72 600 172 620]", Appearance(Shows("Hidden")));
  annotation("/Subtype /FreeText /F 32 /Rect [72 600 172 620]", Appearance(Shows("NoView")));
  annotation("/Subtype /FreeText /F 4 /Rect [72 560 172 580]", Appearance(Shows("Print")));
  // Appearance states: the one /AS names, and none without /AS.
  for (const char* as : {"/AS /On", ""}) {
    const int n = 6 + static_cast<int>(objects.size());
    objects.push_back("<< /Type /Annot /Subtype /Widget /Rect [72 520 172 540] " + std::string(as) +
                      " /AP << /N << /On " + std::to_string(n + 1) + " 0 R /Off " + std::to_string(n + 2) +
                      " 0 R >> >> >>");
    objects.push_back(Appearance(Shows(*as ? "On" : "NoState")));
    objects.push_back(Appearance(Shows("Off")));
    annots += std::to_string(n) + " 0 R ";
  }
  // Turned a quarter by its matrix and back by its text matrix: upright on the page,
  // fitted into a rectangle twice as large as the turned box.
  annotation("/Subtype /FreeText /Rect [400 600 440 800]",
             Appearance("BT /P 10 Tf 0 -1 1 0 50 10 Tm (R) Tj ET", "0 0 100 20", "0 1 -1 0 0 0"));
  // A box away from the origin, scaled by two.
  annotation("/Subtype /FreeText /Rect [100 100 300 140]", Appearance(Shows("Box", 10, 15), "10 10 110 30"));
  // A direct annotation dictionary in the array is passed over.
  const int direct = 6 + static_cast<int>(objects.size());
  objects.push_back(Appearance(Shows("Direct")));
  annots += "<< /Type /Annot /Subtype /FreeText /Rect [72 480 172 500] /AP << /N " + std::to_string(direct) +
            " 0 R >> >> ";
  page.PageEntries = "/Annots [" + annots + "]";

  const Rendered r = Render(page);
  EXPECT_EQ(r.All(), u"HL|Page|Free|Print|On|R|Box");
  ASSERT_EQ(r.Blocks.size(), 7u);
  // The appearance's (0, 5) lands 5 above the rectangle's lower left; the boxes reach
  // 0.2 of the size below the baseline and 0.8 above it.
  ExpectBox(r.Blocks[0], 72, 643, 82, 653);
  ExpectBox(r.Blocks[2], 200, 703, 220, 713);
  ExpectBox(r.Blocks[3], 72, 563, 97, 573);
  // Fitted at twice the size: the text origin (50, 10) of the turned form goes to
  // (420, 700).
  ExpectBox(r.Blocks[5], 420, 696, 430, 716);
  EXPECT_DOUBLE_EQ(r.Blocks[5].FontSize, 20);
  // Box: (10, 15) of a box from (10, 10) goes to (100, 110).
  ExpectBox(r.Blocks[6], 100, 106, 130, 126);
}

TEST(RendererAnnotations, SettingsChooseFieldsAndOtherAnnotations) {
  // A highlight and a free-text note (no fields), a text field, and a widget whose field
  // type is held by its parent (an ordinary annotation).
  PageFile page{"BT /F1 12 Tf 72 400 Td (Page) Tj ET", "", "/Annots [7 0 R 9 0 R 11 0 R 13 0 R]", "",
                {PlainFont(),
                 "<< /Type /Annot /Subtype /Highlight /Rect [72 700 172 720] /AP << /N 8 0 R >> >>",
                 Appearance(Shows("HL")),
                 "<< /Type /Annot /Subtype /FreeText /Rect [72 660 172 680] /AP << /N 10 0 R >> >>",
                 Appearance(Shows("Note")),
                 "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [72 620 172 640] /AP << /N 12 0 R >> >>",
                 Appearance(Shows("Field")),
                 "<< /Type /Annot /Subtype /Widget /Parent 15 0 R /Rect [72 580 172 600] /AP << /N 14 0 R >> >>",
                 Appearance(Shows("Kid")),
                 "<< /FT /Tx /Kids [13 0 R] >>"}};
  const struct {
    const char* name;
    bool formFields;
    bool annotations;
    bool formFieldsOnly;
    const char16_t* text;
  } cases[] = {
      {"the defaults", true, true, false, u"HL|Page|Note|Field|Kid"},
      {"no annotations", true, false, false, u"Page|Field"},
      {"no form fields", false, true, false, u"HL|Page|Note|Kid"},
      {"form fields only", true, true, true, u"Field"},
      {"form fields only, but no form fields", false, true, true, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered r = Render(page, [&](TPDFRenderer& R) {
      R.FRenderSettings.RenderFormFields = c.formFields;
      R.FRenderSettings.RenderAnnotations = c.annotations;
      R.FRenderSettings.RenderFormFieldsOnly = c.formFieldsOnly;
    });
    EXPECT_EQ(r.All(), c.text);
  }
}

}  // namespace
}  // namespace pdfengine
