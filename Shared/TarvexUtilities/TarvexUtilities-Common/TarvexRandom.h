// SPDX-License-Identifier: GPL-3.0-or-later
// Random numbers, all drawn from the process's one POSIX random() generator.
#pragma once

#include "TarvexTypes.h"

// Seeds random() from the operating system's random source.
void RandomInit(void);

// The next value of random(), 0 to 2147483647.
uint32_t RandomUnsignedInteger(void);

// The next value of random() / 2147483647.0, rounded to float: 0.0 to 1.0 inclusive.
float RandomFloat(void);

// Box–Muller, cosine half only: mean 0, standard deviation aSigma.
double RandomGaussian(double aSigma);

// x, y, z in that order from three successive RandomGaussian(aSigma).
void RandomGaussianVector(Vector3 *aVector, double aSigma);

// Tests only: draw values from aSource instead of random(); null restores random().
typedef long (*RandomSource)(void);
void SetRandomSourceForTesting(RandomSource aSource);
