// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings file through QSettings, and the registered defaults.
#include "TarvexUserDefaults.h"

#include "TarvexStringQt.h"

#include <QSettings>
#include <QVariant>

#include <map>
#include <string>

namespace {

// Kept in memory only, like a registration domain: never written.
std::map<std::u16string, bool> &RegisteredDefaults()
{
    static std::map<std::u16string, bool> theDefaults;
    return theDefaults;
}

QSettings UserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "kesmor", "kesmor");
}

bool IsTrue(const QVariant &aValue)
{
    if (aValue.typeId() == QMetaType::Bool)
        return aValue.toBool();
    QString theText = aValue.toString().trimmed();
    if (theText.compare("true", Qt::CaseInsensitive) == 0
        || theText.compare("yes", Qt::CaseInsensitive) == 0)
        return true;
    bool theIsNumber = false;
    double theNumber = theText.toDouble(&theIsNumber);
    return theIsNumber && theNumber != 0.0;
}

}  // namespace

void RegisterUserDefaultBool(const Char16 *aKey, bool aValue)
{
    if (aKey != nullptr)
        RegisteredDefaults()[aKey] = aValue;
}

bool GetUserPrefBool(const Char16 *aKey)
{
    if (aKey == nullptr)
        return false;
    QVariant theValue = UserSettings().value(GetQStringFromZeroTerminatedString(aKey));
    if (theValue.isValid())
        return IsTrue(theValue);
    auto theDefault = RegisteredDefaults().find(aKey);
    return theDefault != RegisteredDefaults().end() && theDefault->second;
}

void SetUserPrefBool(const Char16 *aKey, bool aValue)
{
    if (aKey == nullptr)
        return;
    QSettings theSettings = UserSettings();
    theSettings.setValue(GetQStringFromZeroTerminatedString(aKey), aValue);
    theSettings.sync();
}
