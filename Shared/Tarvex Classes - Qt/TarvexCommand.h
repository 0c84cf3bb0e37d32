// SPDX-License-Identifier: GPL-3.0-or-later
// A command of a menu or a window: an action whose rule says, from the
// state of the program, when it can act. Its performed signal, which the
// owner connects to the slot that does the work, is sent only while the rule
// allows, so a key or a click that arrives after the state has moved on since
// the last update does nothing.
#pragma once

#include <QAction>

#include <functional>

class TarvexCommand : public QAction {
    Q_OBJECT
public:
    // No rule: the command can always act.
    using Rule = std::function<bool()>;

    explicit TarvexCommand(const QString &aText, QObject *aParent, Rule aRule = nullptr);

    void setRule(Rule aRule);
    // The mark of a checkable command follows aRule at each update.
    void setMarkRule(Rule aRule);
    // Whether the rule lets it act now.
    bool canAct() const;
    // Enabled, and marked, as the state is now.
    void update();
    // Acts if the rule lets it, as a trigger would, without changing the mark.
    void perform();
    // Whether performed reaches a receiver.
    bool isConnected() const;

signals:
    // aChecked is the new mark of a checkable command.
    void performed(bool aChecked);

private:
    Rule itsRule;
    Rule itsMarkRule;
};
