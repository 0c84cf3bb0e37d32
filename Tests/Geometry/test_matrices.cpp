// SPDX-License-Identifier: GPL-3.0-or-later
// Vectors and matrices in the row-vector convention, including aliasing.
#include "TarvexMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void FillSample(Matrix4 m, double aOffset)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            m[i][j] = aOffset + 1.5 * i - 0.75 * j + 0.125 * i * j;
}

TEST(Vectors, NormalizeAZeroVectorFailsAndKeepsW)
{
    Vector4 v = {0.0, 0.0, 0.0, 5.0};
    EXPECT_FALSE(Normalize3D(&v));
    EXPECT_EQ(v.x, 0.0);
    EXPECT_EQ(v.w, 5.0);

    // A 3-4-5 triangle: the length is 5, so x and z become 0.6 and 0.8. The w of 1 takes no part
    // in the length and is not scaled.
    Vector4 u = {3.0, 0.0, 4.0, 1.0};
    EXPECT_TRUE(Normalize3D(&u));
    EXPECT_DOUBLE_EQ(u.x, 0.6);
    EXPECT_DOUBLE_EQ(u.z, 0.8);
    EXPECT_EQ(u.w, 1.0);
}

TEST(Vectors, SafeAcosClampsOutsideItsDomain)
{
    // Rounding can push a computed cosine just past 1, where std::acos returns NaN. Clamping gives
    // 0 or π there instead.
    EXPECT_EQ(SafeAcos(1.0 + 1e-15), 0.0);
    EXPECT_EQ(SafeAcos(-1.5), 3.141592653589793);
    EXPECT_DOUBLE_EQ(SafeAcos(0.0), M_PI / 2);
    EXPECT_FALSE(std::isnan(SafeAcos(-1.0 - 1e-12)));
}

TEST(Vectors, CrossProductIntoItsFirstInputKeepsItsW)
{
    Vector4 a = {1.0, 0.0, 0.0, 7.0}, b = {0.0, 1.0, 0.0, 2.0};
    // Each output component needs two components of either input, so all must be read before the
    // first is written. The w that stays is the output's own 7, not the 2 of b.
    CrossProduct(&a, &b, &a);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    EXPECT_EQ(a.z, 1.0);
    EXPECT_EQ(a.w, 7.0);

    Vector4 c = {1.0, 2.0, 3.0, 1.0}, d = {-2.0, 0.5, 4.0, 0.0};
    Vector4 theSeparate;
    CrossProduct(&c, &d, &theSeparate);
    CrossProduct(&c, &d, &d);
    EXPECT_EQ(d.x, theSeparate.x);
    EXPECT_EQ(d.y, theSeparate.y);
    EXPECT_EQ(d.z, theSeparate.z);
    // The product is (6.5, −10, 4.5), and its dot product with c is 6.5 − 20 + 13.5 = 0.
    EXPECT_DOUBLE_EQ(DotProduct3D(&theSeparate, &c), 0.0);
}

TEST(Vectors, SubtractCoversAllFourComponentsAndNegateKeepsW)
{
    Vector4 a = {5.0, 6.0, 7.0, 1.0}, b = {1.0, 2.0, 3.0, 1.0}, theDifference;
    SubtractVector4(&a, &b, &theDifference);
    // Both points have w = 1, so their difference has w = 0, as a direction should. It is (4, 4,
    // 4), hence the length √48.
    EXPECT_EQ(theDifference.w, 0.0);
    EXPECT_DOUBLE_EQ(Length3D(&theDifference), std::sqrt(48.0));
    Negate3D(&a);
    EXPECT_EQ(a.x, -5.0);
    EXPECT_EQ(a.w, 1.0);
}

TEST(Matrices, ProductsIntoAnInputEqualProductsIntoAFreshOutput)
{
    Matrix4 a, b, theSeparate;
    FillSample(a, 0.5);
    FillSample(b, -1.25);
    MultiplyMatrices(a, b, theSeparate);
    // Row 0 of a is 0.5, −0.25, −1, −1.75 and column 0 of b is −1.25, 0.25, 1.75, 3.25, which
    // makes −8.125.
    EXPECT_DOUBLE_EQ(theSeparate[0][0],
        0.5 * -1.25 + (0.5 - 0.75) * (-1.25 + 1.5) + (0.5 - 1.5) * (-1.25 + 3.0)
            + (0.5 - 2.25) * (-1.25 + 4.5));

    Matrix4 theIntoB;
    CopyMatrix4(theIntoB, b);
    MultiplyMatrices(a, theIntoB, theIntoB);
    Matrix4 theIntoA;
    CopyMatrix4(theIntoA, a);
    MultiplyMatrices(theIntoA, b, theIntoA);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            EXPECT_EQ(theIntoB[i][j], theSeparate[i][j]);
            EXPECT_EQ(theIntoA[i][j], theSeparate[i][j]);
        }

    Vector4 v = {1.0, -2.0, 0.5, 1.0}, theOut;
    // The separate product has to come first, because the next call overwrites v.
    RowVectorTimesMatrix(&v, a, &theOut);
    RowVectorTimesMatrix(&v, a, &v);
    EXPECT_EQ(v.x, theOut.x);
    EXPECT_EQ(v.w, theOut.w);
}

TEST(Matrices, RowAndColumnProductsUseTheirOwnSides)
{
    Matrix4 m;
    SetIdentity(m);
    m[3][0] = 10.0;  // a translation in the last row moves points as a row vector
    Vector4 p = {1.0, 2.0, 3.0, 1.0}, theRow, theColumn;
    RowVectorTimesMatrix(&p, m, &theRow);
    MatrixTimesColumnVector(m, &p, &theColumn);
    // As a row, p picks up 10 × w in x, giving 11. As a column it picks up 10 × x in w, and x
    // stays 1.
    EXPECT_EQ(theRow.x, 11.0);
    EXPECT_EQ(theColumn.x, 1.0);
    EXPECT_EQ(theColumn.w, 11.0);
}

TEST(Matrices, InvertIsometryByTheCornerElement)
{
    Matrix4 theFlat;
    SetIdentity(theFlat);
    theFlat[3][0] = 1.0;
    theFlat[3][1] = 2.0;
    theFlat[3][2] = 3.0;
    // A corner of exactly 1 means a flat isometry. The rotation part is the identity here, so
    // inverting just negates the translation.
    InvertIsometryMatrix(theFlat, theFlat);
    EXPECT_EQ(theFlat[3][0], -1.0);
    EXPECT_EQ(theFlat[3][1], -2.0);
    EXPECT_EQ(theFlat[3][2], -3.0);
    EXPECT_EQ(theFlat[3][3], 1.0);

    Matrix4 theHyperbolic, theInverse;
    FillSample(theHyperbolic, 0.0);
    // A corner above 1 selects the hyperbolic inverse: the transpose, with a minus sign where
    // exactly one index is 3. Thus [0][3] becomes −4.5 from the 4.5 at [3][0].
    theHyperbolic[3][3] = 2.0;
    InvertIsometryMatrix(theHyperbolic, theInverse);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            double theSign = ((i == 3) != (j == 3)) ? -1.0 : 1.0;
            EXPECT_EQ(theInverse[i][j], theSign * theHyperbolic[j][i]) << i << j;
        }

    Matrix4 theSpherical;
    FillSample(theSpherical, 0.0);
    // Below 1 the inverse is the plain transpose, so the same 4.5 keeps its sign.
    theSpherical[3][3] = 0.5;
    InvertIsometryMatrix(theSpherical, theInverse);
    EXPECT_EQ(theInverse[0][3], theSpherical[3][0]);

    Matrix4 theBroken;
    FillSample(theBroken, 0.0);
    // NaN is neither above, below nor equal to 1, and the result must then be the identity.
    theBroken[3][3] = std::numeric_limits<double>::quiet_NaN();
    InvertIsometryMatrix(theBroken, theInverse);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_EQ(theInverse[i][j], i == j ? 1.0 : 0.0);
}

TEST(Matrices, InvertingARigidMotionUndoesIt)
{
    // A turn of 30° about z followed by a translation.
    double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    Matrix4 m = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {4, -1, 2, 1}}, theInverse, theProduct;
    // With a rotation present, negating the last row is not enough. The translation (4, −1, 2)
    // also has to be turned back, giving about (−2.964, 2.866, −2).
    InvertIsometryMatrix(m, theInverse);
    MultiplyMatrices(m, theInverse, theProduct);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(theProduct[i][j], i == j ? 1.0 : 0.0, 1e-12);
}

TEST(Matrices, FloatConversionKeepsTheLayoutOpenGLReadsByColumns)
{
    Matrix4 m;
    FillSample(m, 0.1);
    Matrix4f f;
    ConvertMatrixToFloat(f, m);
    // Element [i][j] lies at 4i + j, so the translation row fills floats 12 to 14, where OpenGL
    // looks for the translation in column order.
    const float *theFloats = &f[0][0];
    EXPECT_EQ(theFloats[1], (float)m[0][1]);
    EXPECT_EQ(theFloats[4], (float)m[1][0]);
    EXPECT_EQ(theFloats[15], (float)m[3][3]);
}

}  // namespace
