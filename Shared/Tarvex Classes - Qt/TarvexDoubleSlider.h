// SPDX-License-Identifier: GPL-3.0-or-later
// A horizontal slider with a double value, as the 4D shear control needs
// (QSlider itself counts in integers).
#pragma once

#include <QSlider>

class TarvexDoubleSlider : public QSlider {
    Q_OBJECT
public:
    explicit TarvexDoubleSlider(QWidget *aParent = nullptr);

    void setDoubleRange(double aMinimum, double aMaximum);
    void setDoubleValue(double aValue);
    double doubleValue() const;
    double doubleMinimum() const { return itsMinimum; }
    double doubleMaximum() const { return itsMaximum; }

private:
    static constexpr int kSteps = 10000;
    double itsMinimum = 0.0;
    double itsMaximum = 1.0;
};
