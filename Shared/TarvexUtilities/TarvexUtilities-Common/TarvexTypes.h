// SPDX-License-Identifier: GPL-3.0-or-later
// Shared value types of the Tarvex utilities and the game.
//
// Matrices act on row vectors from the right: the image of v is v·M, with
// component j = sum over i of v[i]·M[i][j]. A translation sits in the last
// row, the linear part in the upper-left 3×3 block, and "A then B" is A·B.
#pragma once

#include <cstdint>

// One UTF-16 code unit. char16_t lets u"..." literals serve as texts directly.
typedef char16_t Char16;

// Null on success, otherwise a fixed zero-terminated message.
typedef const Char16 *ErrorText;

typedef struct {
    double x, y, z;
} Vector3;

typedef struct {
    double x, y, z, w;  // a point has w = 1
} Vector4;

typedef double Matrix4[4][4];  // [row][column]
typedef float Matrix4f[4][4];  // the same layout, only for OpenGL uniforms

// a + b·i + c·j + d·k; in the game always a unit quaternion.
typedef struct {
    double a, b, c, d;
} Isometry;

typedef enum : int32_t {
    GeometrySpherical = 0,
    GeometryFlat = 1,
    GeometryHyperbolic = 2
} GeometryType;
