// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexMatrices.h"

#include <cmath>

namespace {

// Unpacking into an array lets the product loops index components, and gives them a copy that
// survives writes to an aliased output.
inline void GetComponents(const Vector4 *v, double aComponents[4])
{
    aComponents[0] = v->x;
    aComponents[1] = v->y;
    aComponents[2] = v->z;
    aComponents[3] = v->w;
}

inline void SetComponents(Vector4 *v, const double aComponents[4])
{
    v->x = aComponents[0];
    v->y = aComponents[1];
    v->z = aComponents[2];
    v->w = aComponents[3];
}

}  // namespace

void CopyVector4(Vector4 *aDestination, const Vector4 *aSource)
{
    *aDestination = *aSource;
}

void SubtractVector4(const Vector4 *a, const Vector4 *b, Vector4 *anOut)
{
    // Each component is read before the same one is written, so anOut may be a or b.
    anOut->x = a->x - b->x;
    anOut->y = a->y - b->y;
    anOut->z = a->z - b->z;
    anOut->w = a->w - b->w;
}

void Negate3D(Vector4 *aVector)
{
    aVector->x = -aVector->x;
    aVector->y = -aVector->y;
    aVector->z = -aVector->z;
}

void CrossProduct(const Vector4 *a, const Vector4 *b, Vector4 *anOut)
{
    // Later components still need the inputs' x and y, so writing straight into an aliased output
    // would spoil them.
    Vector4 theResult;
    theResult.x = a->y * b->z - a->z * b->y;
    theResult.y = a->z * b->x - a->x * b->z;
    theResult.z = a->x * b->y - a->y * b->x;
    theResult.w = a->w;
    *anOut = theResult;
}

bool Normalize3D(Vector4 *aVector)
{
    // A NaN length fails the test below too, so such a vector is zeroed and reported as false,
    // like a zero one.
    double theLength = Length3D(aVector);
    if (theLength > 0.0) {
        aVector->x /= theLength;
        aVector->y /= theLength;
        aVector->z /= theLength;
        return true;
    }
    aVector->x = 0.0;
    aVector->y = 0.0;
    aVector->z = 0.0;
    return false;
}

double Length3D(const Vector4 *aVector)
{
    return std::sqrt(aVector->x * aVector->x + aVector->y * aVector->y + aVector->z * aVector->z);
}

double DotProduct3D(const Vector4 *a, const Vector4 *b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

double SafeAcos(double x)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN. A NaN argument fails both tests and still comes back as NaN.
    if (x <= -1.0)
        return 3.141592653589793;
    if (x >= 1.0)
        return 0.0;
    return std::acos(x);
}

void SetIdentity(Matrix4 aMatrix)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            aMatrix[i][j] = (i == j) ? 1.0 : 0.0;
}

void CopyMatrix4(Matrix4 aDestination, const Matrix4 aSource)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            aDestination[i][j] = aSource[i][j];
}

void MultiplyMatrices(const Matrix4 a, const Matrix4 b, Matrix4 anOut)
{
    // Every entry of the product needs a whole row of a and a whole column of b, so nothing is
    // written to anOut until all sixteen are done.
    Matrix4 theProduct;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            double theSum = 0.0;
            for (int k = 0; k < 4; k++)
                theSum += a[i][k] * b[k][j];
            theProduct[i][j] = theSum;
        }
    }
    CopyMatrix4(anOut, theProduct);
}

void InvertIsometryMatrix(const Matrix4 m, Matrix4 anOut)
{
    Matrix4 theInverse;
    // A spherical or hyperbolic isometry whose corner is exactly 1 fixes the fourth axis. It takes
    // the flat branch, which is still right: with zero translation that formula is the plain
    // transpose, as both other branches would give.
    double theCorner = m[3][3];

    if (theCorner < 1.0) {
        // Spherical: orthogonal, so the inverse is the transpose.
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                theInverse[i][j] = m[j][i];
    } else if (theCorner == 1.0) {
        // Flat: rigid motion v·R + t, whose inverse is v·Rᵀ − t·Rᵀ.
        for (int i = 0; i < 3; i++) {
            for (int j = 0; j < 3; j++)
                theInverse[i][j] = m[j][i];
            theInverse[i][3] = 0.0;
        }
        // The translation is row 3 of m; each entry is minus its dot product with row j of the
        // rotation block. With no rotation, a translation of (2, 0, 0) inverts to (-2, 0, 0).
        for (int j = 0; j < 3; j++)
            theInverse[3][j] = -(m[3][0] * m[j][0] + m[3][1] * m[j][1] + m[3][2] * m[j][2]);
        theInverse[3][3] = 1.0;
    } else if (theCorner > 1.0) {
        // Hyperbolic: preserves x² + y² + z² − w².
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                theInverse[i][j] = ((i == 3) != (j == 3)) ? -m[j][i] : m[j][i];
    } else {
        SetIdentity(theInverse);  // the corner is not a number
    }
    CopyMatrix4(anOut, theInverse);
}

void ConvertMatrixToFloat(Matrix4f anOut, const Matrix4 aMatrix)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            anOut[i][j] = (float)aMatrix[i][j];
}

void RowVectorTimesMatrix(const Vector4 *aVector, const Matrix4 aMatrix, Vector4 *anOut)
{
    // The input is copied first, so anOut may be aVector. With a flat matrix, row 3 is weighted by
    // w: a vector with w = 1 is turned and moved, one with w = 0 only turned.
    double v[4], theResult[4];
    GetComponents(aVector, v);
    for (int j = 0; j < 4; j++) {
        double theSum = 0.0;
        for (int i = 0; i < 4; i++)
            theSum += v[i] * aMatrix[i][j];
        theResult[j] = theSum;
    }
    SetComponents(anOut, theResult);
}

void MatrixTimesColumnVector(const Matrix4 aMatrix, const Vector4 *aVector, Vector4 *anOut)
{
    // Sums along rows instead of columns, which equals multiplying a row vector by the transpose.
    // The copy again lets anOut be aVector.
    double v[4], theResult[4];
    GetComponents(aVector, v);
    for (int i = 0; i < 4; i++) {
        double theSum = 0.0;
        for (int j = 0; j < 4; j++)
            theSum += aMatrix[i][j] * v[j];
        theResult[i] = theSum;
    }
    SetComponents(anOut, theResult);
}
