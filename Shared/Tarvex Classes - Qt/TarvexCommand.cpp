// SPDX-License-Identifier: GPL-3.0-or-later
// A command with its rule, its update and its guarded signal.
#include "TarvexCommand.h"

#include <QMetaMethod>

TarvexCommand::TarvexCommand(const QString &aText, QObject *aParent, Rule aRule)
    : QAction(aText, aParent)
    , itsRule(std::move(aRule))
{
    connect(this, &QAction::triggered, this, [this](bool aChecked) {
        if (canAct())
            emit performed(aChecked);
        else
            update();  // a stale state let it through: the item shows the state now
    });
    update();
}

void TarvexCommand::setRule(Rule aRule)
{
    itsRule = std::move(aRule);
    update();
}

void TarvexCommand::setMarkRule(Rule aRule)
{
    itsMarkRule = std::move(aRule);
    update();
}

bool TarvexCommand::canAct() const
{
    return itsRule == nullptr || itsRule();
}

void TarvexCommand::update()
{
    setEnabled(canAct());
    if (isCheckable() && itsMarkRule != nullptr)
        setChecked(itsMarkRule());
}

void TarvexCommand::perform()
{
    if (canAct())
        emit performed(isChecked());
}

bool TarvexCommand::isConnected() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&TarvexCommand::performed));
}
