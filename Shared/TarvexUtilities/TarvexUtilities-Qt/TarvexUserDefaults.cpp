// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings file through QSettings, and the registered defaults.
#include "TarvexUserDefaults.h"

#include "TarvexFailures.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

// The game writes a few short lines. A file far larger is damaged, and
// parsing it would cost seconds and hundreds of MB.
constexpr off_t kMaxSettingsBytes = off_t(1) << 20;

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

// What is at the settings path, as far as telling a changed file goes.
struct FileIdentity {
    enum Kind { Missing, Regular, TooLarge, Other } itsKind = Other;
    dev_t itsDevice = 0;
    ino_t itsInode = 0;
    off_t itsSize = 0;
    timespec itsModified {};
    timespec itsChanged {};

    bool operator==(const FileIdentity &o) const
    {
        return itsKind == o.itsKind && itsDevice == o.itsDevice && itsInode == o.itsInode
            && itsSize == o.itsSize && itsModified.tv_sec == o.itsModified.tv_sec
            && itsModified.tv_nsec == o.itsModified.tv_nsec
            && itsChanged.tv_sec == o.itsChanged.tv_sec
            && itsChanged.tv_nsec == o.itsChanged.tv_nsec;
    }
};

// QSettings opens the file itself, and opening a FIFO waits for a writer. So
// anything there but a regular file is left alone: the registered defaults
// answer, and nothing is written over it. A missing file is made when a
// value is first set.
FileIdentity IdentityOf(const QString &aPath)
{
    FileIdentity theIdentity;
    struct stat theInfo;
    if (stat(QFile::encodeName(aPath).constData(), &theInfo) != 0) {
        theIdentity.itsKind = errno == ENOENT ? FileIdentity::Missing : FileIdentity::Other;
        return theIdentity;
    }
    if (!S_ISREG(theInfo.st_mode))
        return theIdentity;
    theIdentity.itsKind =
        theInfo.st_size <= kMaxSettingsBytes ? FileIdentity::Regular : FileIdentity::TooLarge;
    theIdentity.itsDevice = theInfo.st_dev;
    theIdentity.itsInode = theInfo.st_ino;
    theIdentity.itsSize = theInfo.st_size;
    theIdentity.itsModified = theInfo.st_mtim;
    theIdentity.itsChanged = theInfo.st_ctim;
    return theIdentity;
}

// The file as last read: parsed once, and again only when it has changed
// on disk (the help tells players how to type a line into it).
struct SettingsState {
    QString itsPath;
    FileIdentity itsIdentity;
    std::unique_ptr<QSettings> itsReader;  // null when the file is not to be read
    QVariantMap itsSetThisRun;  // what a file too large to read is replaced with
    bool itsFailureWasReported = false;
};

// Never destroyed: its QSettings would outlive Qt's own cache of parsed files.
SettingsState &State()
{
    static SettingsState *theState = new SettingsState;
    return *theState;
}

// The state for the file as it is now.
SettingsState &CurrentState()
{
    SettingsState &theState = State();
    QString thePath = SettingsFilePath();
    FileIdentity theIdentity = IdentityOf(thePath);
    if (thePath != theState.itsPath) {
        theState = SettingsState();
        theState.itsPath = thePath;
    } else if (theIdentity == theState.itsIdentity) {
        return theState;
    }
    theState.itsIdentity = theIdentity;
    theState.itsReader.reset();
    if (theIdentity.itsKind == FileIdentity::Regular
        || theIdentity.itsKind == FileIdentity::Missing)
        theState.itsReader.reset(new QSettings(thePath, QSettings::IniFormat));
    return theState;
}

// Once a run: the player learns that what they chose will not last, and
// nothing is shown as an alert while the game is being closed.
void ReportUnkeptSetting(SettingsState &aState)
{
    if (aState.itsFailureWasReported)
        return;
    aState.itsFailureWasReported = true;
    // A tool, or a test, that has chosen no language gets the English text.
    bool theHasLanguage = std::u16string(GetCurrentLanguage()) != u"--";
    std::u16string theMessage = theHasLanguage ? GetLocalizedText(u"Settings not saved")
                                               : u"Kesmor could not save its settings. What you "
                                                 u"changed lasts only until Kesmor quits. The "
                                                 u"settings file:";
    theMessage += u"\n";
    theMessage += QDir::toNativeSeparators(aState.itsPath).toStdU16String();
    WriteErrorMessageToStandardError(
        theMessage.c_str(), theHasLanguage ? GetLocalizedText(u"WindowTitle") : u"Kesmor");
}

// A file too large to read is replaced whole by what this run has set,
// without parsing it: written beside it, then renamed over it.
bool ReplaceFile(SettingsState &aState)
{
    QTemporaryFile theFile(aState.itsPath + QStringLiteral(".XXXXXX"));
    if (!theFile.open())
        return false;
    theFile.close();
    {
        QSettings theWriter(theFile.fileName(), QSettings::IniFormat);
        for (auto i = aState.itsSetThisRun.cbegin(); i != aState.itsSetThisRun.cend(); ++i)
            theWriter.setValue(i.key(), i.value());
        theWriter.sync();
        if (theWriter.status() != QSettings::NoError)
            return false;
    }
    if (std::rename(QFile::encodeName(theFile.fileName()).constData(),
            QFile::encodeName(aState.itsPath).constData())
        != 0)
        return false;
    theFile.setAutoRemove(false);
    return true;
}

void Store(const Char16 *aKey, const QVariant &aValue)
{
    if (aKey == nullptr)
        return;
    SettingsState &theState = CurrentState();
    QString theKey = GetQStringFromZeroTerminatedString(aKey);
    // An invalid value takes the key out of the file.
    if (aValue.isValid())
        theState.itsSetThisRun.insert(theKey, aValue);
    else
        theState.itsSetThisRun.remove(theKey);
    bool theIsKept = false;
    if (theState.itsIdentity.itsKind == FileIdentity::TooLarge) {
        theIsKept = ReplaceFile(theState);
    } else if (theState.itsReader != nullptr) {
        // A writer of its own, so that its status is this write's alone; it
        // shares the parsed file with the reader. QSettings writes a new file
        // and renames it over the old one, so a failure leaves the old one.
        QSettings theWriter(theState.itsPath, QSettings::IniFormat);
        // A file it could not read would be written over with this value alone.
        if (theWriter.status() != QSettings::AccessError) {
            if (aValue.isValid())
                theWriter.setValue(theKey, aValue);
            else
                theWriter.remove(theKey);
            theWriter.sync();
            // Its status keeps the first error, so a damaged file's format
            // error would hide a failed write: a kept value is a new file.
            theIsKept = theWriter.status() != QSettings::AccessError
                && !(IdentityOf(theState.itsPath) == theState.itsIdentity);
        }
    }
    if (!theIsKept)
        ReportUnkeptSetting(theState);
    // The file is now what was written (or unchanged): no need to read it again.
    FileIdentity theIdentity = IdentityOf(theState.itsPath);
    if (theIdentity.itsKind == FileIdentity::Regular && theState.itsReader != nullptr)
        theState.itsIdentity = theIdentity;
}

QVariant Stored(const Char16 *aKey)
{
    if (aKey == nullptr)
        return QVariant();
    SettingsState &theState = CurrentState();
    return theState.itsReader != nullptr
        ? theState.itsReader->value(GetQStringFromZeroTerminatedString(aKey))
        : QVariant();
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
    QVariant theValue = Stored(aKey);
    if (theValue.isValid())
        return IsTrue(theValue);
    auto theDefault = RegisteredDefaults().find(aKey);
    return theDefault != RegisteredDefaults().end() && theDefault->second;
}

void SetUserPrefBool(const Char16 *aKey, bool aValue)
{
    Store(aKey, aValue);
}

QRect GetUserPrefRect(const Char16 *aKey)
{
    QVariant theValue = Stored(aKey);
    return theValue.typeId() == QMetaType::QRect ? theValue.toRect() : QRect();
}

void SetUserPrefRect(const Char16 *aKey, const QRect &aValue)
{
    Store(aKey, aValue);
}

long long GetUserPrefCount(const Char16 *aKey)
{
    bool theIsNumber = false;
    const long long theCount = Stored(aKey).toString().trimmed().toLongLong(&theIsNumber);
    return theIsNumber && theCount >= 0 ? theCount : -1;
}

void SetUserPrefCount(const Char16 *aKey, long long aValue)
{
    if (aValue >= 0)
        Store(aKey, aValue);
    else if (Stored(aKey).isValid())
        Store(aKey, QVariant());
}
