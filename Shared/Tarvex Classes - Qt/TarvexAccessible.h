// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told about our widgets beyond what the toolkit
// guesses from their classes: a role for a plain widget that stands for
// something else (the top-level window, the GL view, a panel), and a
// slider whose value reads as a percentage of its travel.
#pragma once

#include <QAccessible>

class QWidget;

// The role that assistive technologies are given for aWidget. Call before
// the widget is first asked about (any time before it is shown).
void SetAccessibleRole(QWidget *aWidget, QAccessible::Role aRole);

// Makes the toolkit ask us first for the widgets above; safe to repeat.
void InstallTarvexAccessibility();
