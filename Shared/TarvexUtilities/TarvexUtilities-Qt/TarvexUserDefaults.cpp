// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings file through QSettings, and the registered defaults.
#include "TarvexUserDefaults.h"

#include "TarvexStringQt.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cerrno>
#include <map>
#include <string>

#include <sys/stat.h>

namespace {

// Kept in memory only, like a registration domain: never written.
std::map<std::u16string, bool> &RegisteredDefaults()
{
    static std::map<std::u16string, bool> theDefaults;
    return theDefaults;
}

// The one file, without QSettings' fallbacks to an organisation's file and
// the system's folders: each would be one more file to open.
QString SettingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kesmor/kesmor.conf");
}

// QSettings opens the file itself, and opening a FIFO waits for a writer. So
// anything there but a regular file is left alone: the registered defaults
// answer, and nothing is written over it.
bool SettingsFileIsUsable(const QString &aPath)
{
    struct stat theInfo;
    if (stat(QFile::encodeName(aPath).constData(), &theInfo) != 0)
        return errno == ENOENT;  // made when a value is first set
    return S_ISREG(theInfo.st_mode);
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
    QString thePath = SettingsFilePath();
    QVariant theValue;
    if (SettingsFileIsUsable(thePath))
        theValue = QSettings(thePath, QSettings::IniFormat)
                       .value(GetQStringFromZeroTerminatedString(aKey));
    if (theValue.isValid())
        return IsTrue(theValue);
    auto theDefault = RegisteredDefaults().find(aKey);
    return theDefault != RegisteredDefaults().end() && theDefault->second;
}

void SetUserPrefBool(const Char16 *aKey, bool aValue)
{
    QString thePath = SettingsFilePath();
    if (aKey == nullptr || !SettingsFileIsUsable(thePath))
        return;
    QSettings theSettings(thePath, QSettings::IniFormat);
    theSettings.setValue(GetQStringFromZeroTerminatedString(aKey), aValue);
    theSettings.sync();
}

QRect GetUserPrefRect(const Char16 *aKey)
{
    QString thePath = SettingsFilePath();
    if (aKey == nullptr || !SettingsFileIsUsable(thePath))
        return QRect();
    QVariant theValue =
        QSettings(thePath, QSettings::IniFormat).value(GetQStringFromZeroTerminatedString(aKey));
    return theValue.typeId() == QMetaType::QRect ? theValue.toRect() : QRect();
}

void SetUserPrefRect(const Char16 *aKey, const QRect &aValue)
{
    QString thePath = SettingsFilePath();
    if (aKey == nullptr || !SettingsFileIsUsable(thePath))
        return;
    QSettings theSettings(thePath, QSettings::IniFormat);
    theSettings.setValue(GetQStringFromZeroTerminatedString(aKey), aValue);
    theSettings.sync();
}

long long GetUserPrefCount(const Char16 *aKey)
{
    QString thePath = SettingsFilePath();
    if (aKey == nullptr || !SettingsFileIsUsable(thePath))
        return -1;
    QVariant theValue =
        QSettings(thePath, QSettings::IniFormat).value(GetQStringFromZeroTerminatedString(aKey));
    bool theIsNumber = false;
    long long theCount = theValue.toString().trimmed().toLongLong(&theIsNumber);
    return theIsNumber && theCount >= 0 ? theCount : -1;
}

void SetUserPrefCount(const Char16 *aKey, long long aValue)
{
    QString thePath = SettingsFilePath();
    if (aKey == nullptr || !SettingsFileIsUsable(thePath))
        return;
    QSettings theSettings(thePath, QSettings::IniFormat);
    if (aValue >= 0)
        theSettings.setValue(GetQStringFromZeroTerminatedString(aKey), aValue);
    else
        theSettings.remove(GetQStringFromZeroTerminatedString(aKey));
    theSettings.sync();
}
