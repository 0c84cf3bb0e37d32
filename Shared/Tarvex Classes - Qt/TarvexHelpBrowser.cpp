// SPDX-License-Identifier: GPL-3.0-or-later
// The help panel's browser and its checked reading of local resources.
#include "TarvexHelpBrowser.h"

#include "TarvexResources.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The pages, their style sheet and their pictures are a few kB each (the
// largest page 12 kB). The browser reads and lays a page out on the main
// thread, which is the game's: 1 MiB of plain table cells takes 6 s here, a
// 50 MB page minutes. 64 KiB keeps the worst flat page well under a second.
constexpr qint64 kMaxResourceBytes = qint64(64) << 10;
// Nested tables cost twice as much with each level (20 levels: 8 s), other
// nesting grows with its square; the pages nest a handful of levels.
constexpr int kMaxNesting = 32;
constexpr int kMaxTableNesting = 3;
// Each picture is one more file read while the page is laid out.
constexpr int kMaxPictures = 64;
// A small file can still decode to a huge picture; the panel is 320 points wide.
constexpr int kMaxImageSide = 2048;

// Elements that hold nothing, or that the next of their kind closes: they add
// no nesting.
bool AddsNoNesting(QByteArrayView aName)
{
    static const char *const kNames[] = {"area", "base", "br", "col", "dd", "dt", "embed", "hr",
        "img", "input", "li", "link", "meta", "option", "p", "param", "source", "tbody", "td",
        "tfoot", "th", "thead", "tr", "track", "wbr"};
    for (const char *theName : kNames)
        if (aName.compare(theName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether the page's markup is one the browser lays out quickly: how deep
// its elements nest and how many pictures it shows, read from its tags.
bool PageIsWithinBounds(const QByteArray &aPage)
{
    int theDepth = 0, theTableDepth = 0, thePictures = 0;
    for (qsizetype i = aPage.indexOf('<'); i >= 0; i = aPage.indexOf('<', i + 1)) {
        if (aPage.sliced(i).startsWith("<!--")) {
            i = aPage.indexOf("-->", i);
            if (i < 0)
                break;
            continue;
        }
        qsizetype theStart = i + 1;
        bool theIsEnd = theStart < aPage.size() && aPage[theStart] == '/';
        if (theIsEnd)
            theStart++;
        qsizetype theEnd = theStart;
        while (theEnd < aPage.size() && QChar::isLetterOrNumber(uchar(aPage[theEnd])))
            theEnd++;
        if (theEnd == theStart)
            continue;  // "<!DOCTYPE", or a "<" in the text
        QByteArrayView theName(aPage.constData() + theStart, theEnd - theStart);
        qsizetype theClose = aPage.indexOf('>', theEnd);
        bool theIsEmpty = theClose > 0 && aPage[theClose - 1] == '/';
        bool theIsTable = theName.compare("table", Qt::CaseInsensitive) == 0;
        if (theName.compare("img", Qt::CaseInsensitive) == 0 && ++thePictures > kMaxPictures)
            return false;
        if (AddsNoNesting(theName) || theIsEmpty)
            continue;
        int theStep = theIsEnd ? -1 : 1;
        theDepth = std::max(0, theDepth + theStep);
        if (theIsTable)
            theTableDepth = std::max(0, theTableDepth + theStep);
        if (theDepth > kMaxNesting || theTableDepth > kMaxTableNesting)
            return false;
    }
    return true;
}

bool ImageIsWithinBounds(const QByteArray &aBytes)
{
    QBuffer theBuffer;
    theBuffer.setData(aBytes);
    QImageReader theReader(&theBuffer);
    QSize theSize = theReader.size();
    // A size the header does not give is only known by decoding: refuse it.
    return theSize.isValid() && theSize.width() <= kMaxImageSide
        && theSize.height() <= kMaxImageSide;
}

}  // namespace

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
    // Never a null variant: the document would then open the file itself.
    const QByteArray theRefused("");
    std::vector<uint8_t> theContents;
    if (!ReadRegularFile(QFile::encodeName(thePath).constData(), &theContents, kMaxResourceBytes))
        return theRefused;
    QByteArray theBytes(
        reinterpret_cast<const char *>(theContents.data()), qsizetype(theContents.size()));
    if (aType == QTextDocument::ImageResource && !ImageIsWithinBounds(theBytes))
        return theRefused;
    if (aType == QTextDocument::HtmlResource && !PageIsWithinBounds(theBytes))
        return theRefused;
    return theBytes;
}
