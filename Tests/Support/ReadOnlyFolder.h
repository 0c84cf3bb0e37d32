// SPDX-License-Identifier: GPL-3.0-or-later
// A folder that takes no new file while this lives, for root as well: its
// write permission is taken away, and root's power to write through
// permission bits is lowered on the calling thread meanwhile (Linux keeps
// capabilities per thread). Works on any file system, tmpfs included. The
// files already in the folder stay writable, as their own bits say.
#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &aPath)
        : itsPath(aPath)
    {
        QFile::setPermissions(itsPath, QFile::ReadOwner | QFile::ExeOwner);
        __user_cap_header_struct theHeader = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &theHeader, itsSaved) != 0)
            return;
        __user_cap_data_struct theLowered[2] = {itsSaved[0], itsSaved[1]};
        theLowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        itsLowered = syscall(SYS_capset, &theHeader, theLowered) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (itsLowered) {
            __user_cap_header_struct theHeader = {_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &theHeader, itsSaved);
        }
        QFile::setPermissions(itsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether a new file in it really fails on this thread now.
    bool isReadOnly() const
    {
        QFile theProbe(itsPath + "/.probe");
        if (!theProbe.open(QIODevice::WriteOnly))
            return true;
        theProbe.remove();
        return false;
    }

private:
    QString itsPath;
    __user_cap_data_struct itsSaved[2] = {};
    bool itsLowered = false;
};
