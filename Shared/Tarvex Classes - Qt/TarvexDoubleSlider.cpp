// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexDoubleSlider.h"

#include "TarvexAccessible.h"

#include <algorithm>
#include <cmath>

TarvexDoubleSlider::TarvexDoubleSlider(QWidget *aParent)
    : QSlider(Qt::Horizontal, aParent)
{
    setRange(0, kSteps);
    // Steps of one integer unit would be too small to see.
    setSingleStep(kSingleStep);
    setPageStep(kPageStep);
    // Screen readers hear a percentage, not the fine steps above.
    InstallTarvexAccessibility();
}

void TarvexDoubleSlider::setDoubleRange(double aMinimum, double aMaximum)
{
    itsMinimum = aMinimum;
    itsMaximum = aMaximum;
}

void TarvexDoubleSlider::setDoubleValue(double aValue)
{
    double theFraction = (aValue - itsMinimum) / (itsMaximum - itsMinimum);
    setValue((int)std::lround(std::clamp(theFraction, 0.0, 1.0) * kSteps));
}

double TarvexDoubleSlider::doubleValue() const
{
    // The ends give the range's own values exactly.
    if (value() <= 0)
        return itsMinimum;
    if (value() >= kSteps)
        return itsMaximum;
    return itsMinimum + (itsMaximum - itsMinimum) * value() / kSteps;
}
