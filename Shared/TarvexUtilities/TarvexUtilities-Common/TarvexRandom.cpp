// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexRandom.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace {
RandomSource gRandomSource = nullptr;  // main thread or model lock only
}

void RandomInit(void)
{
    unsigned int theSeed = 0;
    if (getrandom(&theSeed, sizeof theSeed, 0) != (ssize_t)sizeof theSeed) {
        // No kernel entropy interface: still vary the maze from run to run.
        theSeed = (unsigned int)time(nullptr) ^ ((unsigned int)getpid() << 16);
    }
    srandom(theSeed);
}

uint32_t RandomUnsignedInteger(void)
{
    return (uint32_t)(gRandomSource != nullptr ? gRandomSource() : random());
}

float RandomFloat(void)
{
    return (float)((double)RandomUnsignedInteger() / 2147483647.0);
}

double RandomGaussian(double aSigma)
{
    double theU1 = RandomFloat();
    double theU2;
    do {
        theU2 = RandomFloat();
    } while (theU2 < 1e-4);  // keeps the logarithm, and so the result, bounded

    return std::cos(6.283185307179586 * theU1) * (std::sqrt(-2.0 * std::log(theU2)) * aSigma);
}

void RandomGaussianVector(Vector3 *aVector, double aSigma)
{
    aVector->x = RandomGaussian(aSigma);
    aVector->y = RandomGaussian(aSigma);
    aVector->z = RandomGaussian(aSigma);
}

void SetRandomSourceForTesting(RandomSource aSource)
{
    gRandomSource = aSource;
}
