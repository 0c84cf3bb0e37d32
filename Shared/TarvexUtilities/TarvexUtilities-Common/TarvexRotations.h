// SPDX-License-Identifier: GPL-3.0-or-later
// Rotations as Isometry values (unit quaternions in the game), written once
// for three geometries selected by GeometryType through the sign factor e:
// 1 spherical, 0 flat, −1 hyperbolic. Unit rules: i·i = −1, j·j = k·k = −e,
// i·j = k, k·i = j, j·k = e·i.
//
// Axis convention (spherical): i turns about the z axis, j about x, k about y.
// A turn by θ about the unit axis (nx, ny, nz) is
// (cos θ/2, sin θ/2·nz, sin θ/2·nx, sin θ/2·ny).
#pragma once

#include "TarvexTypes.h"

// The matrix of q, in the row-vector layout; m[3][3] is exactly 1.
void MakeMatrixFromIsometry(GeometryType aGeometry, const Isometry *q, Matrix4 m);

// Exponential map: the isometry reached from the identity after aTime at the
// constant velocity aVelocity (coefficients of i, j, k; |v| is the half-angle rate).
void MakeIsometryFromVelocity(
    GeometryType aGeometry, const Vector3 *aVelocity, Isometry *anOut, double aTime);

// out = a·b with a first-order renormalisation; a product that has drifted
// outside 0.99 < |p|² < 1.01 becomes the identity. out may be a or b.
void ComposeIsometries(
    GeometryType aGeometry, const Isometry *a, const Isometry *b, Isometry *anOut);
