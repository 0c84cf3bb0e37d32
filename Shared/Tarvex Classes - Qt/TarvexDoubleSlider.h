// SPDX-License-Identifier: GPL-3.0-or-later
// A horizontal slider with a double value, as the 4D shear control needs
// (QSlider itself counts in integers). A drag moves it in fine increments;
// an arrow key moves it a fiftieth of its range, a wheel notch a few such
// steps, and a click on the track or a Page key a tenth.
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
    static constexpr int kSingleStep = kSteps / 50;
    static constexpr int kPageStep = kSteps / 10;
    double itsMinimum = 0.0;
    double itsMaximum = 1.0;
};
