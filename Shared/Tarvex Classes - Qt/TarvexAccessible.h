// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told about our widgets beyond what the toolkit
// guesses from their classes: a role for a plain widget that stands for
// something else (the top-level window, the GL view, a panel), and a
// slider whose value reads as a percentage of its travel, and a caption
// that is text, never an unavailable control, whether enabled or not.
#pragma once

#include <QAccessible>
#include <QLabel>

class QWidget;

// The role that assistive technologies are given for aWidget. Call before
// the widget is first asked about (any time before it is shown).
void SetAccessibleRole(QWidget *aWidget, QAccessible::Role aRole);

// A label that a screen reader hears as static text naming its buddy, and
// never as an unavailable control: a caption takes no input either way,
// enabled or not.
class TarvexCaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TarvexCaptionLabel(QWidget *aParent = nullptr);
};

// Makes the toolkit ask us first for the widgets above; safe to repeat.
void InstallTarvexAccessibility();
