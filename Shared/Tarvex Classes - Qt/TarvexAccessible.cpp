// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexAccessible.h"

#include "TarvexDoubleSlider.h"

#include <QAccessibleWidget>
#include <QLocale>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const char *const kRoleProperty = "tarvexAccessibleRole";

// The slider counts in fine integer steps; a listener hears the position
// along the track, 0 to 100 percent, in whole percents.
class DoubleSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DoubleSliderAccessible(TarvexDoubleSlider *aSlider)
        : QAccessibleWidget(aSlider, QAccessible::Slider)
    {
    }

    void *interface_cast(QAccessible::InterfaceType aType) override
    {
        if (aType == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(aType);
    }

    QString text(QAccessible::Text aText) const override
    {
        if (aText == QAccessible::Value)
            return QLocale().toString(percent()) + QLocale().percent();
        return QAccessibleWidget::text(aText);
    }

    QVariant currentValue() const override { return percent(); }
    void setCurrentValue(const QVariant &aValue) override
    {
        const double thePercent = std::clamp(aValue.toDouble(), 0.0, 100.0);
        slider()->setValue(slider()->minimum()
            + (int)std::lround(thePercent / 100.0 * (slider()->maximum() - slider()->minimum())));
    }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override
    {
        const int theRange = slider()->maximum() - slider()->minimum();
        return theRange > 0 ? 100.0 * slider()->singleStep() / theRange : 0.0;
    }

private:
    TarvexDoubleSlider *slider() const { return static_cast<TarvexDoubleSlider *>(widget()); }
    double percent() const
    {
        const int theRange = slider()->maximum() - slider()->minimum();
        if (theRange <= 0)
            return 0.0;
        return std::round(100.0 * (slider()->value() - slider()->minimum()) / theRange);
    }
};

QAccessibleInterface *TarvexAccessibleFactory(const QString &aClassName, QObject *anObject)
{
    if (anObject == nullptr || !anObject->isWidgetType())
        return nullptr;
    QWidget *theWidget = static_cast<QWidget *>(anObject);
    if (aClassName == QLatin1String("TarvexDoubleSlider"))
        return new DoubleSliderAccessible(static_cast<TarvexDoubleSlider *>(theWidget));
    const QVariant theRole = theWidget->property(kRoleProperty);
    if (theRole.isValid())
        return new QAccessibleWidget(theWidget, (QAccessible::Role)theRole.toInt());
    return nullptr;
}

}  // namespace

void InstallTarvexAccessibility()
{
    static bool sInstalled = false;
    if (sInstalled)
        return;
    sInstalled = true;
    QAccessible::installFactory(TarvexAccessibleFactory);
}

void SetAccessibleRole(QWidget *aWidget, QAccessible::Role aRole)
{
    InstallTarvexAccessibility();
    aWidget->setProperty(kRoleProperty, (int)aRole);
}
