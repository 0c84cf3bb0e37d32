// SPDX-License-Identifier: GPL-3.0-or-later
// Double-precision vectors and 4×4 matrices in the row-vector convention
// (see TarvexTypes.h). Nothing here allocates or fails. Where an operation
// says "out may alias", the result is formed in a temporary first.
#pragma once

#include "TarvexTypes.h"

void CopyVector4(Vector4 *aDestination, const Vector4 *aSource);
void SubtractVector4(const Vector4 *a, const Vector4 *b, Vector4 *anOut);  // all four components
void Negate3D(Vector4 *aVector);  // w unchanged
void CrossProduct(
    const Vector4 *a, const Vector4 *b, Vector4 *anOut);  // out.w = a.w; out may alias
bool Normalize3D(Vector4 *aVector);  // false (and x = y = z = 0) for a zero vector; w unchanged
double Length3D(const Vector4 *aVector);
double DotProduct3D(const Vector4 *a, const Vector4 *b);
double SafeAcos(double x);  // clamps to [0, π] instead of failing outside [−1, 1]

void SetIdentity(Matrix4 aMatrix);
void CopyMatrix4(Matrix4 aDestination, const Matrix4 aSource);
void MultiplyMatrices(const Matrix4 a, const Matrix4 b, Matrix4 anOut);  // out = a·b; out may alias
// Inverse of an isometry; the geometry is read from m[3][3] (<1, =1, >1). out may alias.
void InvertIsometryMatrix(const Matrix4 aMatrix, Matrix4 anOut);
void ConvertMatrixToFloat(Matrix4f anOut, const Matrix4 aMatrix);
void RowVectorTimesMatrix(const Vector4 *aVector, const Matrix4 aMatrix, Vector4 *anOut);
void MatrixTimesColumnVector(const Matrix4 aMatrix, const Vector4 *aVector, Vector4 *anOut);
