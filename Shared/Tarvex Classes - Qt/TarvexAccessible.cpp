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

// The key under which SetAccessibleRole() stores a role as an int and the factory reads it back;
// both must use the same string.
const char *const kRoleProperty = "tarvexAccessibleRole";

// Presents a label as static text that stays readable when the widget is disabled, and ties it to
// its buddy.
class CaptionAccessible : public QAccessibleWidget {
public:
    explicit CaptionAccessible(QLabel *aLabel)
        : QAccessibleWidget(aLabel, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text aText) const override
    {
        // A name set explicitly on the widget wins; the shown text only fills in for an empty one.
        if (aText == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(aText);
    }

    QAccessible::State state() const override
    {
        QAccessible::State theState = QAccessibleWidget::state();
        // A greyed-out caption is still reported as enabled, read-only text that takes no focus.
        theState.disabled = false;
        theState.readOnly = true;
        theState.focusable = false;
        return theState;
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation aMatch) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> theRelations =
            QAccessibleWidget::relations(aMatch);
        // Without a buddy, or when Qt has no interface for it, the base class's relations are
        // returned unchanged.
        if ((aMatch & QAccessible::Labelled) && label()->buddy() != nullptr)
            if (QAccessibleInterface *theBuddy =
                    QAccessible::queryAccessibleInterface(label()->buddy()))
                theRelations.append(qMakePair(theBuddy, QAccessible::Labelled));
        return theRelations;
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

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
        // Qt finds the value methods below only through this cast; the base class does not offer
        // them.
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
        // Clamped first, so a request outside 0 to 100 lands on an end of the track. With a range
        // of -500 to 500, 25 percent is 250 steps above the minimum, so the slider is set to -250.
        const double thePercent = std::clamp(aValue.toDouble(), 0.0, 100.0);
        slider()->setValue(slider()->minimum()
            + (int)std::lround(thePercent / 100.0 * (slider()->maximum() - slider()->minimum())));
    }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override
    {
        // One single step as a share of the range, not rounded: 10 steps in 1000 give 1.0. An
        // empty range gives 0 instead of a division by zero.
        const int theRange = slider()->maximum() - slider()->minimum();
        return theRange > 0 ? 100.0 * slider()->singleStep() / theRange : 0.0;
    }

private:
    TarvexDoubleSlider *slider() const { return static_cast<TarvexDoubleSlider *>(widget()); }
    double percent() const
    {
        // The inverse of setCurrentValue(), rounded: 254 in a range of 0 to 1000 is 25.4 and reads
        // as 25. An empty range reads as 0.
        const int theRange = slider()->maximum() - slider()->minimum();
        if (theRange <= 0)
            return 0.0;
        return std::round(100.0 * (slider()->value() - slider()->minimum()) / theRange);
    }
};

QAccessibleInterface *TarvexAccessibleFactory(const QString &aClassName, QObject *anObject)
{
    // The casts below need a widget; null tells Qt that this factory has no interface for the
    // object.
    if (anObject == nullptr || !anObject->isWidgetType())
        return nullptr;
    QWidget *theWidget = static_cast<QWidget *>(anObject);
    if (aClassName == QLatin1String("TarvexDoubleSlider"))
        return new DoubleSliderAccessible(static_cast<TarvexDoubleSlider *>(theWidget));
    if (aClassName == QLatin1String("TarvexCaptionLabel"))
        return new CaptionAccessible(static_cast<TarvexCaptionLabel *>(theWidget));
    // Reached only when neither class name matched, so a stored role does not replace the two
    // special interfaces there.
    const QVariant theRole = theWidget->property(kRoleProperty);
    if (theRole.isValid())
        return new QAccessibleWidget(theWidget, (QAccessible::Role)theRole.toInt());
    return nullptr;
}

}  // namespace

void InstallTarvexAccessibility()
{
    // Captions and SetAccessibleRole() each call this, so the flag keeps later calls from
    // registering the factory again.
    static bool sInstalled = false;
    if (sInstalled)
        return;
    sInstalled = true;
    QAccessible::installFactory(TarvexAccessibleFactory);
}

// Set the role before the widget's interface is first asked for: Qt caches that interface, and the
// factory reads the property only while creating it.
void SetAccessibleRole(QWidget *aWidget, QAccessible::Role aRole)
{
    InstallTarvexAccessibility();
    aWidget->setProperty(kRoleProperty, (int)aRole);
}

TarvexCaptionLabel::TarvexCaptionLabel(QWidget *aParent)
    : QLabel(aParent)
{
    InstallTarvexAccessibility();
}
