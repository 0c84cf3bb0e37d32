// SPDX-License-Identifier: GPL-3.0-or-later
// Rotation matrices, the exponential map and the composition of isometries.
#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the four-number isometries against the 4 × 4 matrices they stand for, then the map from a
// velocity to an isometry, then composition. Unit scales its arguments to length 1 and so must not
// be given four zeros. Unit length matters because composition repairs a small drift of the norm
// but replaces a large one with the identity. Most matrix checks use row vectors, so in a product
// the left factor acts first.
Isometry Unit(double a, double b, double c, double d)
{
    double n = std::sqrt(a * a + b * b + c * c + d * d);
    return {a / n, b / n, c / n, d / n};
}

// A tolerance of 0.0 asks for equal entries, though 0 and −0 still count as equal.
void ExpectMatrixNear(const Matrix4 a, const Matrix4 b, double aTolerance)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(a[i][j], b[i][j], aTolerance) << i << "," << j;
}

TEST(RotationMatrix, IdentityAndTheTurnAboutZ)
{
    Matrix4 m, theIdentity;
    SetIdentity(theIdentity);
    Isometry q = {1, 0, 0, 0};
    MakeMatrixFromIsometry(GeometrySpherical, &q, m);
    ExpectMatrixNear(m, theIdentity, 0.0);

    double theta = 0.7;
    // The components hold half the angle, while the matrix turns by all of it. As a row vector,
    // the x axis goes to (cos θ, −sin θ, 0), that is, towards −y.
    Isometry r = {std::cos(theta / 2), std::sin(theta / 2), 0, 0};
    MakeMatrixFromIsometry(GeometrySpherical, &r, m);
    Matrix4 theExpected = {{std::cos(theta), -std::sin(theta), 0, 0},
        {std::sin(theta), std::cos(theta), 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, theExpected, 1e-15);
    EXPECT_EQ(m[3][3], 1.0);
}

TEST(RotationMatrix, UnitsTurnAboutZXAndYInThatOrder)
{
    // A quarter turn by each unit: i about z, j about x, k about y.
    struct {
        Isometry itsTurn;
        Vector4 itsFixed, itsMoved;
    } const theCases[] = {
        {Unit(1, 1, 0, 0), {0, 0, 1, 1}, {1, 0, 0, 1}},
        {Unit(1, 0, 1, 0), {1, 0, 0, 1}, {0, 1, 0, 1}},
        {Unit(1, 0, 0, 1), {0, 1, 0, 1}, {0, 0, 1, 1}},
    };
    // Equal real and unit parts mean a half angle of 45°, so a turn of 90°. The axis must come
    // back unchanged and the other vector perpendicular to itself, which leaves the sense of the
    // turn open.
    for (const auto &theCase : theCases) {
        Matrix4 m;
        MakeMatrixFromIsometry(GeometrySpherical, &theCase.itsTurn, m);
        Vector4 theFixed, theMoved;
        RowVectorTimesMatrix(&theCase.itsFixed, m, &theFixed);
        RowVectorTimesMatrix(&theCase.itsMoved, m, &theMoved);
        EXPECT_NEAR(theFixed.x, theCase.itsFixed.x, 1e-15);
        EXPECT_NEAR(theFixed.y, theCase.itsFixed.y, 1e-15);
        EXPECT_NEAR(theFixed.z, theCase.itsFixed.z, 1e-15);
        EXPECT_NEAR(DotProduct3D(&theMoved, &theCase.itsMoved), 0.0, 1e-15);
    }
}

TEST(RotationMatrix, QAndMinusQGiveTheSameMatrix)
{
    // Each rotation entry is built from products of two components, so negating all four cancels
    // and the matrices agree exactly.
    Isometry q = Unit(0.3, -0.5, 0.7, 0.2), theNegated = {-q.a, -q.b, -q.c, -q.d};
    Matrix4 a, b;
    MakeMatrixFromIsometry(GeometrySpherical, &q, a);
    MakeMatrixFromIsometry(GeometrySpherical, &theNegated, b);
    ExpectMatrixNear(a, b, 0.0);
}

TEST(RotationMatrix, MatrixOfACompositionIsTheProductOfTheMatrices)
{
    const Isometry theSamples[] = {Unit(1, 0, 0, 0), Unit(0.3, -0.5, 0.7, 0.2),
        Unit(-0.9, 0.1, 0.1, 0.4), Unit(0, 0, 1, 0), Unit(2, 3, -5, 7)};
    // Taking all 25 ordered pairs tries a before b as well as b before a. Swapping the factors in
    // either the composition or the matrix product would fail for pairs that do not commute.
    for (const Isometry &a : theSamples)
        for (const Isometry &b : theSamples) {
            Isometry theComposition;
            ComposeIsometries(GeometrySpherical, &a, &b, &theComposition);
            Matrix4 ma, mb, theProduct, theMatrixOfComposition;
            MakeMatrixFromIsometry(GeometrySpherical, &a, ma);
            MakeMatrixFromIsometry(GeometrySpherical, &b, mb);
            MultiplyMatrices(ma, mb, theProduct);
            MakeMatrixFromIsometry(GeometrySpherical, &theComposition, theMatrixOfComposition);
            ExpectMatrixNear(theMatrixOfComposition, theProduct, 1e-12);
        }
}

TEST(ExponentialMap, SmallOrZeroVelocitiesGiveTheIdentity)
{
    // The speeds are 0, 1e-7 and about 7.1e-7. The exact comparisons require a cutoff: otherwise
    // the second velocity would leave sin(5e-7), about 5e-7, in q.b.
    for (Vector3 v : {Vector3 {0, 0, 0}, Vector3 {1e-7, 0, 0}, Vector3 {0, 5e-7, -5e-7}}) {
        Isometry q;
        MakeIsometryFromVelocity(GeometrySpherical, &v, &q, 5.0);
        EXPECT_EQ(q.a, 1.0);
        EXPECT_EQ(q.b, 0.0);
        EXPECT_EQ(q.c, 0.0);
        EXPECT_EQ(q.d, 0.0);
    }
}

TEST(ExponentialMap, AVelocityOfHalfPiForOneSecondIsAHalfTurnAboutZ)
{
    // The velocity is a half-angle rate, so π/2 for one second turns by π and the x axis lands on
    // −x.
    Vector3 v = {M_PI / 2, 0, 0};
    Isometry q;
    MakeIsometryFromVelocity(GeometrySpherical, &v, &q, 1.0);
    EXPECT_NEAR(q.a, 0.0, 1e-15);
    EXPECT_NEAR(q.b, 1.0, 1e-15);

    Matrix4 m;
    MakeMatrixFromIsometry(GeometrySpherical, &q, m);
    Vector4 x = {1, 0, 0, 1}, theImage;
    RowVectorTimesMatrix(&x, m, &theImage);
    EXPECT_NEAR(theImage.x, -1.0, 1e-15);
    EXPECT_NEAR(theImage.z, 0.0, 1e-15);
}

TEST(ExponentialMap, TheOtherGeometries)
{
    Vector3 theTranslation = {0, 2, 3};
    Isometry q;
    // With no rotation part the flat result is just velocity times time: 2 × 0.5 = 1 and 3 × 0.5 =
    // 1.5.
    MakeIsometryFromVelocity(GeometryFlat, &theTranslation, &q, 0.5);
    EXPECT_EQ(q.a, 1.0);
    EXPECT_EQ(q.b, 0.0);
    EXPECT_EQ(q.c, 1.0);
    EXPECT_EQ(q.d, 1.5);

    Vector3 theFlatTurn = {0.5, 1.0, 0.0};  // only |α| sets the rate in the flat plane
    MakeIsometryFromVelocity(GeometryFlat, &theFlatTurn, &q, 1.0);
    EXPECT_DOUBLE_EQ(q.a, std::cos(0.5));
    // The translation part is scaled by sin(|α|t) / |α|. With α = 0.5 and t = 1, dividing by 0.5
    // is the factor 2.
    EXPECT_DOUBLE_EQ(q.c, std::sin(0.5) * 2.0);

    Vector3 theBoost = {0, 3, 4};  // m = −25: cosh and sinh
    // Here m = 0 − 9 − 16, so the rate is 5 and 5 × 0.2 = 1 goes into cosh and sinh. The 0.6 is 3
    // / 5.
    MakeIsometryFromVelocity(GeometryHyperbolic, &theBoost, &q, 0.2);
    EXPECT_DOUBLE_EQ(q.a, std::cosh(1.0));
    EXPECT_DOUBLE_EQ(q.c, std::sinh(1.0) * 0.6);

    Vector3 theElliptic = {5, 3, 0};  // m = 16: cos and sin
    // Here m = 25 − 9, so the rate is 4 and 4 × 0.25 = 1 goes into cos and sin.
    MakeIsometryFromVelocity(GeometryHyperbolic, &theElliptic, &q, 0.25);
    EXPECT_DOUBLE_EQ(q.a, std::cos(1.0));
    EXPECT_DOUBLE_EQ(q.b, std::sin(1.0) * 5.0 / 4.0);

    Vector3 theParabolic = {1, 1, 0};  // m = 0
    // At m = 0 the quotient sin(rt) / r would be 0 / 0. Its limit is t, so both components become
    // 1 × 2.
    MakeIsometryFromVelocity(GeometryHyperbolic, &theParabolic, &q, 2.0);
    EXPECT_EQ(q.b, 2.0);
    EXPECT_EQ(q.c, 2.0);

    // A value that names no geometry must give the identity. q still holds the 2.0 of the
    // parabolic case, so leaving it unwritten would be noticed.
    MakeIsometryFromVelocity((GeometryType)7, &theBoost, &q, 1.0);
    EXPECT_EQ(q.a, 1.0);
    EXPECT_EQ(q.c, 0.0);
}

TEST(Composition, IdentityIsNeutralAndProductsAreHamiltons)
{
    Isometry theIdentity = {1, 0, 0, 0}, a = Unit(0.3, -0.5, 0.7, 0.2), r;
    ComposeIsometries(GeometrySpherical, &theIdentity, &a, &r);
    EXPECT_NEAR(r.a, a.a, 1e-15);
    EXPECT_NEAR(r.d, a.d, 1e-15);
    ComposeIsometries(GeometrySpherical, &a, &theIdentity, &r);
    EXPECT_NEAR(r.b, a.b, 1e-15);

    // i·j = k and j·i = −k.
    Isometry i = {0, 1, 0, 0}, j = {0, 0, 1, 0};
    // The first argument is the left factor; exchanging the arguments flips the sign of k.
    ComposeIsometries(GeometrySpherical, &i, &j, &r);
    EXPECT_EQ(r.d, 1.0);
    ComposeIsometries(GeometrySpherical, &j, &i, &r);
    EXPECT_EQ(r.d, -1.0);
}

TEST(Composition, RenormalisesSmallDriftAndThrowsAwayLargeDrift)
{
    Isometry theIdentity = {1, 0, 0, 0}, r;
    // The squared norm is 1.44, too far from 1 to repair, so the result is the exact identity.
    Isometry theFarOff = {1.2, 0, 0, 0};
    ComposeIsometries(GeometrySpherical, &theFarOff, &theIdentity, &r);
    EXPECT_EQ(r.a, 1.0);

    const double delta = 0.003;
    Isometry theNearlyUnit = {1 + delta, 0, 0, 0};
    ComposeIsometries(GeometrySpherical, &theNearlyUnit, &theIdentity, &r);
    // The squared norm 1.006009 gives the factor 0.9969955 and the result 0.9999865. One step cuts
    // the drift from 0.003 to about 0.0000135.
    EXPECT_DOUBLE_EQ(r.a, (1 + delta) * (1.5 - 0.5 * (1 + delta) * (1 + delta)));
    EXPECT_LT(std::fabs(r.a - 1.0), delta);
}

TEST(Composition, OutputMayBeEitherInput)
{
    Isometry a = Unit(0.3, -0.5, 0.7, 0.2), b = Unit(-0.9, 0.1, 0.1, 0.4), theSeparate;
    ComposeIsometries(GeometrySpherical, &a, &b, &theSeparate);
    // Every component of the product depends on all four components of both inputs, so writing one
    // early would spoil the rest. Working on copies keeps a and b intact for both calls.
    Isometry theIntoA = a, theIntoB = b;
    ComposeIsometries(GeometrySpherical, &theIntoA, &b, &theIntoA);
    ComposeIsometries(GeometrySpherical, &a, &theIntoB, &theIntoB);
    EXPECT_EQ(theIntoA.a, theSeparate.a);
    EXPECT_EQ(theIntoA.c, theSeparate.c);
    EXPECT_EQ(theIntoB.b, theSeparate.b);
    EXPECT_EQ(theIntoB.d, theSeparate.d);
}

}  // namespace
