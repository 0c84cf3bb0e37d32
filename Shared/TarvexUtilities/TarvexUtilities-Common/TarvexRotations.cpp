// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexRotations.h"

#include <cmath>

namespace {

double SignFactor(GeometryType aGeometry)
{
    switch (aGeometry) {
        case GeometrySpherical:
            return 1.0;
        case GeometryFlat:
            return 0.0;
        case GeometryHyperbolic:
            return -1.0;
    }
    // Reached only by a value outside the enumeration, which is treated as spherical.
    return 1.0;
}

// The rotation by the "angle" aTime·s about the direction aVelocity / s,
// with ordinary or hyperbolic trigonometry.
void SetFromDirection(
    const Vector3 *aVelocity, double s, double aTime, bool aHyperbolic, Isometry *anOut)
{
    // The caller must pass s above zero, since the direction is divided by it. cos² + sin² = 1, or
    // cosh² − sinh² = 1, keeps the result at unit norm.
    double theCos = aHyperbolic ? std::cosh(aTime * s) : std::cos(aTime * s);
    double theSin = aHyperbolic ? std::sinh(aTime * s) : std::sin(aTime * s);
    anOut->a = theCos;
    anOut->b = theSin * aVelocity->x / s;
    anOut->c = theSin * aVelocity->y / s;
    anOut->d = theSin * aVelocity->z / s;
}

const Isometry kIdentity = {1.0, 0.0, 0.0, 0.0};

}  // namespace

void MakeMatrixFromIsometry(GeometryType aGeometry, const Isometry *q, Matrix4 m)
{
    // With e = 0 the third column becomes (0, 0, 1), and row 2 holds a plane translation: (1, 0,
    // c, d) moves by (−2d, 2c).
    double e = SignFactor(aGeometry);
    double a = q->a, b = q->b, c = q->c, d = q->d;

    // For a quarter turn, a = b = √½ and c = d = 0: the diagonal starts 0, 0, 1, with m[0][1] = −1
    // and m[1][0] = 1, so the row vector (1, 0, 0) goes to (0, −1, 0).
    m[0][0] = a * a - b * b + e * (c * c - d * d);
    m[0][1] = 2.0 * (e * c * d - a * b);
    m[0][2] = 2.0 * e * (b * c + a * d);
    m[0][3] = 0.0;

    m[1][0] = 2.0 * (a * b + e * c * d);
    m[1][1] = a * a - b * b + e * (d * d - c * c);
    m[1][2] = 2.0 * e * (b * d - a * c);
    m[1][3] = 0.0;

    m[2][0] = 2.0 * (b * c - a * d);
    m[2][1] = 2.0 * (a * c + b * d);
    m[2][2] = a * a + b * b - e * (c * c + d * d);
    m[2][3] = 0.0;

    m[3][0] = 0.0;
    m[3][1] = 0.0;
    m[3][2] = 0.0;
    m[3][3] = 1.0;
}

void MakeIsometryFromVelocity(
    GeometryType aGeometry, const Vector3 *aVelocity, Isometry *anOut, double aTime)
{
    double alpha = aVelocity->x, beta = aVelocity->y, gamma = aVelocity->z;

    switch (aGeometry) {
        case GeometrySpherical: {
            double s = std::sqrt(alpha * alpha + beta * beta + gamma * gamma);
            if (s > 1e-6)
                SetFromDirection(aVelocity, s, aTime, false, anOut);
            else
                *anOut = kIdentity;
            return;
        }
        case GeometryFlat: {
            // Only the i part turns; beta and gamma do not enter the norm. As alpha nears zero,
            // sin(aTime·s)/s tends to aTime, which gives the pure translation used below the
            // threshold.
            double s = std::fabs(alpha);
            if (s > 1e-6)
                SetFromDirection(aVelocity, s, aTime, false, anOut);
            else
                *anOut = {1.0, 0.0, aTime * beta, aTime * gamma};
            return;
        }
        case GeometryHyperbolic: {
            // The sign of m picks the motion: positive turns with cos and sin, negative translates
            // with cosh and sinh. Near zero both tend to the linear form. The limit 1e-12 is the
            // square of the 1e-6 used for s above.
            double m = alpha * alpha - beta * beta - gamma * gamma;
            if (m > 1e-12)
                SetFromDirection(aVelocity, std::sqrt(m), aTime, false, anOut);
            else if (m < -1e-12)
                SetFromDirection(aVelocity, std::sqrt(-m), aTime, true, anOut);
            else
                *anOut = {1.0, aTime * alpha, aTime * beta, aTime * gamma};
            return;
        }
    }
    *anOut = kIdentity;
}

void ComposeIsometries(
    GeometryType aGeometry, const Isometry *a, const Isometry *b, Isometry *anOut)
{
    // All eight components are read into locals before anOut is written, which is what lets it be
    // a or b. The order of the factors matters, as the product does not commute.
    double e = SignFactor(aGeometry);
    double a0 = a->a, a1 = a->b, a2 = a->c, a3 = a->d;
    double b0 = b->a, b1 = b->b, b2 = b->c, b3 = b->d;

    double p0 = a0 * b0 - a1 * b1 - e * (a2 * b2 + a3 * b3);
    double p1 = a0 * b1 + a1 * b0 + e * (a2 * b3 - a3 * b2);
    double p2 = a0 * b2 + a2 * b0 + a3 * b1 - a1 * b3;
    double p3 = a0 * b3 + a3 * b0 + a1 * b2 - a2 * b1;

    // In flat geometry e removes p2 and p3, so a translation of any length passes the check. A NaN
    // norm fails both comparisons and ends in the identity.
    double n = p0 * p0 + p1 * p1 + e * p2 * p2 + e * p3 * p3;
    if (0.99 < n && n < 1.01) {
        // The tangent to 1/√n at n = 1: for n = 1.002 the factor is 0.999, and the new norm is
        // about 0.999997.
        double theFactor = 1.5 - 0.5 * n;
        *anOut = {p0 * theFactor, p1 * theFactor, p2 * theFactor, p3 * theFactor};
    } else {
        *anOut = kIdentity;  // drifted too far to repair
    }
}
