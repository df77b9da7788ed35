/*
 * Multiplies two row-vector affine matrices, with A applied to a point before B.
 */
#include "pdfengine/reader/RodevuPDFLibraryMatrix.h"

namespace pdfengine {

void CombinePDFXForm(TPDFXForm& R, const TPDFXForm& A, const TPDFXForm& B) {
  const TPDFXForm result{A.eM11 * B.eM11 + A.eM12 * B.eM21,
                         A.eM11 * B.eM12 + A.eM12 * B.eM22,
                         A.eM21 * B.eM11 + A.eM22 * B.eM21,
                         A.eM21 * B.eM12 + A.eM22 * B.eM22,
                         A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx,
                         A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy};
  // The product is built in a temporary and assigned last, because R may alias A or B.
  R = result;
}

}  // namespace pdfengine
