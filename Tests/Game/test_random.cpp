// SPDX-License-Identifier: GPL-3.0-or-later
// The random utilities fed a script of generator values: the uniform number's
// scale, the Box–Muller draw (which value is which, the redraw of a tiny u2,
// the cosine half, sigma) and the vector's order, down to the initial spin.
#include "KesmorMaze.h"
#include "RandomScript.h"
#include "TarvexRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The uniform number a generator value stands for.
double Uniform(long aValue)
{
    return (float)((double)aValue / 2147483647.0);
}

// One Box–Muller draw from the uniform numbers u1 and u2.
double Gaussian(long aU1, long aU2, double aSigma)
{
    return std::cos(6.283185307179586 * Uniform(aU1))
        * (std::sqrt(-2.0 * std::log(Uniform(aU2))) * aSigma);
}

TEST(RandomFloat, DividesByTheGeneratorsLargestValueAndRoundsToFloat)
{
    // 16777217 and 116777220 round to a different float when divided by 2^31.
    const long theValues[] = {0, 1, 16777217, 116777220, 1073741824, 2147483646, 2147483647};
    std::vector<long> theScript(std::begin(theValues), std::end(theValues));
    RandomScript theGenerator(theScript);
    for (long v : theValues)
        EXPECT_EQ(RandomFloat(), (float)Uniform(v)) << v;
    EXPECT_EQ(RandomScript::DrawCount(), theScript.size());
}

TEST(RandomFloat, CoversZeroToOneWithBothEnds)
{
    RandomScript theGenerator({0, 2147483647});
    EXPECT_EQ(RandomFloat(), 0.0f);
    EXPECT_EQ(RandomFloat(), 1.0f);
}

struct GaussianCase {
    const char *itsName;
    std::vector<long> itsScript;
    double itsSigma;
    long itsU1, itsU2;  // the values the draw must use
    std::size_t itsDraws;
};

TEST(RandomGaussian, TakesU1FirstRedrawsATinyU2AndReturnsTheCosineHalfTimesSigma)
{
    // 214748 / 2147483647 lies below 1e-4, 214749 / 2147483647 above it.
    const GaussianCase theCases[] = {
        {"plain", {1500000000, 900000000}, 1.0, 1500000000, 900000000, 2},
        {"sigma scales the result", {1500000000, 900000000}, 0.25, 1500000000, 900000000, 2},
        {"u1 and u2 in the other order", {900000000, 1500000000}, 0.25, 900000000, 1500000000, 2},
        {"u1 of 0 takes the whole radius", {0, 300000000}, 0.5, 0, 300000000, 2},
        {"tiny u2 values are drawn again", {1500000000, 214748, 0, 1, 900000000}, 0.25, 1500000000,
            900000000, 5},
        {"u2 just above the limit is kept", {1500000000, 214749}, 0.25, 1500000000, 214749, 2},
        {"a tiny u1 is kept", {3, 700000000}, 2.0, 3, 700000000, 2},
        {"u2 of 1 gives 0", {1500000000, 2147483647}, 0.25, 1500000000, 2147483647, 2},
    };
    for (const GaussianCase &c : theCases) {
        RandomScript theGenerator(c.itsScript);
        const double theResult = RandomGaussian(c.itsSigma);
        EXPECT_DOUBLE_EQ(theResult, Gaussian(c.itsU1, c.itsU2, c.itsSigma)) << c.itsName;
        EXPECT_EQ(RandomScript::DrawCount(), c.itsDraws) << c.itsName;
    }
}

const std::vector<long> kSixValues = {
    1500000000, 900000000, 400000000, 2000000000, 1234567890, 77777777};

void ExpectVectorFromSixValues(const Vector3 &v, double aSigma)
{
    EXPECT_DOUBLE_EQ(v.x, Gaussian(kSixValues[0], kSixValues[1], aSigma));
    EXPECT_DOUBLE_EQ(v.y, Gaussian(kSixValues[2], kSixValues[3], aSigma));
    EXPECT_DOUBLE_EQ(v.z, Gaussian(kSixValues[4], kSixValues[5], aSigma));
}

TEST(RandomGaussianVector, DrawsXThenYThenZ)
{
    RandomScript theGenerator(kSixValues);
    Vector3 v = {9.0, 9.0, 9.0};
    RandomGaussianVector(&v, 0.75);
    ExpectVectorFromSixValues(v, 0.75);
    EXPECT_EQ(RandomScript::DrawCount(), 6u);
}

TEST(RandomGaussianVector, ARedrawInXShiftsTheValuesOfYAndZ)
{
    RandomScript theGenerator({5, 100, 1500000000, 400000000, 2000000000, 1234567890, 77777777});
    Vector3 v;
    RandomGaussianVector(&v, 1.0);
    EXPECT_DOUBLE_EQ(v.x, Gaussian(5, 1500000000, 1.0));
    EXPECT_DOUBLE_EQ(v.y, Gaussian(400000000, 2000000000, 1.0));
    EXPECT_DOUBLE_EQ(v.z, Gaussian(1234567890, 77777777, 1.0));
}

TEST(InitialSpin, IsAGaussianVectorWithSigmaOneSixteenth)
{
    std::unique_ptr<ModelData> md(new ModelData);
    RandomScript theGenerator(kSixValues);
    SetUpModelData(md.get());
    ExpectVectorFromSixValues(md->itsAngularVelocity, 0.0625);
    EXPECT_EQ(RandomScript::DrawCount(), 6u);  // the set-up draws nothing else
}

}  // namespace
