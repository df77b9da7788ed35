// PDF transformation matrices [a b c d e f] applied to row vectors [x y 1].
#pragma once

namespace pdfengine {

struct TPDFXForm {
  double eM11 = 1;
  double eM12 = 0;
  double eM21 = 0;
  double eM22 = 1;
  double eDx = 0;
  double eDy = 0;
};

struct TPDFDoublePoint {
  double X = 0;
  double Y = 0;
};

// R := A x B, A acting on a point first; R may be A or B.
void CombinePDFXForm(TPDFXForm& R, const TPDFXForm& A, const TPDFXForm& B);
// Q := P transformed by M; Q must be a record other than P. Inline: the text funnel
// transforms every run's corners.
inline void DoPDFXForm(const TPDFXForm& M, const TPDFDoublePoint& P, TPDFDoublePoint& Q) {
  Q.X = M.eM11 * P.X + M.eM21 * P.Y + M.eDx;
  Q.Y = M.eM12 * P.X + M.eM22 * P.Y + M.eDy;
}

}  // namespace pdfengine
