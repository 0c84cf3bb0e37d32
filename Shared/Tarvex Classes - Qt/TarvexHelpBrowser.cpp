// SPDX-License-Identifier: GPL-3.0-or-later
// The help panel's browser and its checked reading of local resources.
#include "TarvexHelpBrowser.h"

#include "TarvexResources.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <vector>

TarvexHelpBrowser::TarvexHelpBrowser(QWidget *aParent)
    : QTextBrowser(aParent)
{
}

// As QTextBrowser finds a resource: beside the page shown, else in the
// search paths. Empty when aName is not a local file.
QString TarvexHelpBrowser::localPathOf(const QUrl &aName) const
{
    if (!aName.isRelative())
        return aName.isLocalFile() ? aName.toLocalFile() : QString();
    QUrl theBeside = source().resolved(aName);
    if (theBeside.isLocalFile() && QFileInfo::exists(theBeside.toLocalFile()))
        return theBeside.toLocalFile();
    for (const QString &theFolder : searchPaths()) {
        QString theCandidate = theFolder + QLatin1Char('/') + aName.path();
        if (QFileInfo::exists(theCandidate))
            return theCandidate;
    }
    return theBeside.isLocalFile() ? theBeside.toLocalFile() : QString();
}

QVariant TarvexHelpBrowser::loadResource(int aType, const QUrl &aName)
{
    QString thePath = localPathOf(aName);
    if (thePath.isEmpty())
        return QTextBrowser::loadResource(aType, aName);
    std::vector<uint8_t> theContents;
    ReadRegularFile(QFile::encodeName(thePath).constData(), &theContents);
    // Never a null variant: the document would then open the file itself.
    return QByteArray(
        reinterpret_cast<const char *>(theContents.data()), qsizetype(theContents.size()));
}
