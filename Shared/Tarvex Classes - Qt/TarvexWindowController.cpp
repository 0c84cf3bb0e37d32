// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexWindowController.h"

#include "TarvexActions.h"
#include "TarvexFailures.h"
#include "TarvexIntValue.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"
#include "TarvexUserDefaults.h"
#include "TarvexViewQt.h"
#include "TarvexWindowQt.h"
#include "TarvexX11Frame.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

namespace {

// The size fields carry no number formatter: their text is read as the
// panel reads it.
int IntValueOfFieldText(const QString &aText)
{
    return IntValueOfText(reinterpret_cast<const Char16 *>(aText.utf16()));
}

// The panel adds "tiff" to a name without an extension; a name with another
// extension gets it too, since the only type offered is TIFF.
QString WithTIFFExtension(const QString &aPath)
{
    return aPath.endsWith(".tiff", Qt::CaseInsensitive) ? aPath : aPath + ".tiff";
}

// A save panel that gives the chosen name its ".tiff" before it looks for an
// existing file, so that its own question before replacing one is about the
// file that will be written, and a file of the typed name is left alone.
class TIFFSavePanel : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList theFiles = selectedFiles();
        if (theFiles.size() == 1 && !QFileInfo(theFiles.first()).isDir()) {
            const QString theFinal = WithTIFFExtension(theFiles.first());
            // The panel reads the chosen name from this field. (selectFile
            // would leave it alone while the field has the keyboard.)
            QLineEdit *theName = findChild<QLineEdit *>("fileNameEdit");
            if (theFinal != theFiles.first() && theName != nullptr)
                theName->setText(theFinal);
        }
        QFileDialog::accept();
    }
};

QLabel *MakeLabel(const QString &aText, Qt::Alignment anAlignment, QWidget *aParent)
{
    QLabel *theLabel = new QLabel(aText, aParent);
    theLabel->setAlignment(anAlignment | Qt::AlignVCenter);
    return theLabel;
}

// Where the save panel opens: the folder of the last picture saved, else
// the user's pictures folder (XDG), else home; never the folder the program
// happened to be started from.
QString SavePanelFolder(const QString &aLastSaveFolder)
{
    if (!aLastSaveFolder.isEmpty() && QFileInfo(aLastSaveFolder).isDir())
        return aLastSaveFolder;
    QString thePictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!thePictures.isEmpty() && QFileInfo(thePictures).isDir())
        return thePictures;
    return QDir::homePath();
}

// The window's size and place (its geometry: the content and the menu bar,
// without the window manager's frame), once the user has chosen them.
const Char16 *const kWindowGeometryKey = u"window geometry";

}  // namespace

TarvexWindowController::TarvexWindowController()
{
    itsGeometrySaveTimer.setSingleShot(true);
    itsGeometrySaveTimer.setInterval(500);
    connect(&itsGeometrySaveTimer, &QTimer::timeout, this,
        &TarvexWindowController::geometryReportsDidSettle);
}

TarvexWindowController::~TarvexWindowController()
{
    // A move that the timer has not written yet is not lost at the quit.
    if (itsGeometryWasReported && !itsIsProbing)
        saveGeometryUnlessPlaced(itsWindow->normalGeometry());
    // The views go with the window; the model goes after them (they hold it
    // too). No frame may be drawn while the native windows go (on Wayland a
    // swap into a destroyed surface crashes), so the animation stops first.
    if (itsMainView != nullptr)
        itsMainView->shutDownDisplayLink();
    itsWindow.reset();
    itsModel.reset();
}

bool TarvexWindowController::init()
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
    if (theModel == nullptr)
        return false;
    itsModel = std::move(theModel);

    itsWindow.reset(new TarvexWindowQt(this));
    itsWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    itsWindow->setContentSize(512, 384);
    itsWindow->setContentMinimumSize(256, 256);

    createToolbar();
    itsMainView = nullptr;
    createSubviews();

    // The desktop's keys for the image commands. Application-wide, because
    // the keyboard goes to the game view's own embedded window; a modal
    // dialog on this window still blocks them.
    itsCopyImageCommand = addCommand(
        "commandCopyImage", [this] { return hasImageToCapture(); },
        QKeySequence::keyBindings(QKeySequence::Copy));
    connect(itsCopyImageCommand, &TarvexCommand::performed, this,
        &TarvexWindowController::commandCopyImage);
    itsSaveImageCommand = addCommand(
        "commandSaveImage", [this] { return hasImageToCapture(); },
        QKeySequence::keyBindings(QKeySequence::Save));
    connect(itsSaveImageCommand, &TarvexCommand::performed, this,
        &TarvexWindowController::commandSaveImage);

    // Asked before the window is shown, so that its first place already
    // leaves room for the title bar (openbox answers within milliseconds).
    itsKnowsExpectedFrame = RequestX11FrameExtents(itsWindow.get(), 500, &itsExpectedFrameMargins);
    zoom();
    languageDidChange();

    itsWindow->show();
    itsWindow->raise();
    itsWindow->activateWindow();
    if (itsMainView != nullptr && itsMainView->widget() != nullptr)
        itsMainView->widget()->setFocus();
    if (QGuiApplication::platformName().startsWith("wayland"))
        learnUsableAreaByMaximizing();
    return true;
}

QRect TarvexWindowController::usableArea(QScreen *aScreen) const
{
    QRect theArea = aScreen->availableGeometry();
    if (itsUsableSize.isValid())
        theArea.setSize(theArea.size().boundedTo(itsUsableSize));
    return theArea;
}

void TarvexWindowController::learnUsableAreaByMaximizing()
{
    itsIsProbing = true;
    itsProbeTicks = itsStableTicks = 0;
    itsSizeBeforeProbe = itsWindow->frameGeometry().size();
    itsWindow->setWindowState(itsWindow->windowState() | Qt::WindowMaximized);
    itsUsableAreaProbe.setInterval(20);
    connect(&itsUsableAreaProbe, &QTimer::timeout, this, &TarvexWindowController::probeUsableArea,
        Qt::UniqueConnection);
    itsUsableAreaProbe.start();
}

void TarvexWindowController::probeUsableArea()
{
    // The compositor answers in its own time: wait until the maximised size
    // it gives has held for a few ticks (or give up after 2 s).
    QSize theSize = itsWindow->frameGeometry().size();
    if (itsWindow->isMaximized() && theSize != itsSizeBeforeProbe) {
        itsStableTicks = theSize == itsProbedSize ? itsStableTicks + 1 : 0;
        itsProbedSize = theSize;
        if (itsStableTicks >= 3)
            itsUsableSize = theSize;
    }
    if (++itsProbeTicks < 100 && !itsUsableSize.isValid())
        return;
    itsUsableAreaProbe.stop();
    itsWindow->setWindowState(itsWindow->windowState() & ~Qt::WindowMaximized);
    // Zoomed once the compositor has answered the un-maximise, whose size
    // would otherwise replace the zoomed one; its answers are not the user's.
    QTimer::singleShot(300, this, [this] {
        if (itsUsableSize.isValid()
            && !QRect(QPoint(), itsUsableSize)
                    .contains(QRect(QPoint(), itsWindow->frameGeometry().size())))
            zoom();
        QTimer::singleShot(500, this, [this] { itsIsProbing = false; });
    });
}

TarvexCommand *TarvexWindowController::addCommand(const char *aName, TarvexCommand::Rule aRule,
    const QList<QKeySequence> &aKeys, Qt::ShortcutContext aContext)
{
    TarvexCommand *theCommand = new TarvexCommand(QString(), this, std::move(aRule));
    theCommand->setObjectName(aName);
    theCommand->setShortcuts(aKeys);
    theCommand->setShortcutContext(aContext);
    itsWindow->addAction(theCommand);
    itsCommands.push_back(theCommand);
    return theCommand;
}

void TarvexWindowController::invalidateCommands()
{
    for (TarvexCommand *theCommand : itsCommands)
        theCommand->update();
    emit commandsDidChange();
}

QMargins TarvexWindowController::frameMargins() const
{
    const QWindow *theHandle = itsWindow->windowHandle();
    if (itsKnowsExpectedFrame && (theHandle == nullptr || !theHandle->isExposed()))
        return itsExpectedFrameMargins;
    QRect theOuter = itsWindow->frameGeometry(), theInner = itsWindow->geometry();
    return QMargins(theInner.left() - theOuter.left(), theInner.top() - theOuter.top(),
        theOuter.right() - theInner.right(), theOuter.bottom() - theInner.bottom());
}

QRect TarvexWindowController::contentRectForFrameRect(const QRect &aFrame) const
{
    // The window manager's decorations and our menu bar surround the content.
    return aFrame.marginsRemoved(frameMargins()).adjusted(0, itsWindow->menuBarHeight(), 0, 0);
}

QRect TarvexWindowController::frameRectForContentRect(const QRect &aContent) const
{
    return aContent.adjusted(0, -itsWindow->menuBarHeight(), 0, 0).marginsAdded(frameMargins());
}

void TarvexWindowController::windowDidAppear()
{
    // On Wayland a client learns neither its place nor the usable area
    // from the toolkit; on X11 the frame is checked once the window
    // manager's answers to the program's own placing have stopped.
    if (QGuiApplication::platformName() != "xcb")
        return;
    itsChecksFrameWhenSettled = true;
    itsGeometrySaveTimer.start();
}

void TarvexWindowController::zoom()
{
    QScreen *theScreen =
        itsWindow->screen() != nullptr ? itsWindow->screen() : QGuiApplication::primaryScreen();
    if (theScreen == nullptr)
        return;
    QRect theFrame = windowWillUseStandardFrame(usableArea(theScreen));
    if (itsWindow->isFullScreen())
        return;
    // The window's geometry excludes the decorations, so place its content.
    QRect theContent = contentRectForFrameRect(theFrame);
    int theMenuHeight = itsWindow->menuBarHeight();
    itsWindow->setGeometry(theContent.adjusted(0, -theMenuHeight, 0, 0));
    itsPlacedGeometry = itsWindow->geometry();
}

void TarvexWindowController::contentDidResize()
{
    // Moving the view resizes its native surface (on Wayland, the EGL
    // window), which must not happen during a buffer swap on the
    // display-link thread.
    TarvexViewQt *theView = itsMainView;
    if (theView != nullptr)
        theView->beginResize();
    windowDidResize();
    if (theView != nullptr)
        theView->endResize();
}

void TarvexWindowController::windowDidMoveOrResizeByUser()
{
    if (itsIsProbing)
        return;
    // A window manager reports a move and a resize apart, and answers the
    // program's own placing request by request: what counts is where the
    // window is once the reports stop (one write for a whole drag, too).
    itsGeometryWasReported = true;
    itsGeometrySaveTimer.start();
}

void TarvexWindowController::geometryReportsDidSettle()
{
    itsGeometrySaveTimer.stop();
    // A maximised or full-screen window is judged once it is back.
    if (itsWindow->windowState()
        & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const bool theWasReported = itsGeometryWasReported;
    const bool theChecksFrame = itsChecksFrameWhenSettled;
    itsGeometryWasReported = itsChecksFrameWhenSettled = false;
    if (itsIsProbing)
        return;
    // A window manager that did not say beforehand what it draws around the
    // window, or drew something else, may have put part of the frame outside
    // the usable area: the program places the window again.
    QScreen *theScreen = itsWindow->screen();
    if (theChecksFrame && theScreen != nullptr
        && !usableArea(theScreen).contains(itsWindow->geometry().marginsAdded(frameMargins()))) {
        zoom();
        return;
    }
    if (theWasReported)
        saveGeometryUnlessPlaced(itsWindow->geometry());
}

void TarvexWindowController::saveGeometryUnlessPlaced(const QRect &aGeometry)
{
    itsGeometryWasReported = false;
    if (aGeometry == itsPlacedGeometry)
        return;  // back where it was, as after leaving full screen
    itsPlacedGeometry = aGeometry;
    SetUserPrefRect(kWindowGeometryKey, itsPlacedGeometry);
}

bool TarvexWindowController::restoreSavedGeometry()
{
    QRect theSaved = GetUserPrefRect(kWindowGeometryKey);
    if (!theSaved.isValid() || itsWindow->isFullScreen())
        return false;
    // Screens come and go (a laptop without its monitor): a place on one
    // that is gone would put the window out of reach, and so would a title
    // bar above the usable area.
    const QRect theFramed = theSaved.marginsAdded(frameMargins());
    for (QScreen *theScreen : QGuiApplication::screens())
        if (theScreen->availableGeometry().contains(theFramed)) {
            itsWindow->setGeometry(theSaved);
            itsPlacedGeometry = itsWindow->geometry();
            return true;
        }
    return false;
}

void TarvexWindowController::windowWillClose()
{
    if (itsMainView != nullptr)
        itsMainView->pauseAnimation();
    itsWindow->clearDelegate();
    SendRemoveReferenceToWindowController(this);
}

void TarvexWindowController::windowDidMiniaturize()
{
    if (itsMainView != nullptr)
        itsMainView->handleWindowDidMiniaturize();
}

void TarvexWindowController::windowDidDeminiaturize()
{
    if (itsMainView != nullptr)
        itsMainView->handleWindowDidDeminiaturize();
}

void TarvexWindowController::commandCopyImage()
{
    if (itsMainView == nullptr)
        return;
    TarvexViewSize theSize = itsMainView->viewSize();
    QByteArray theTIFF;
    QImage theBitmap = itsMainView->imageAsBitmapImageRepOfSize(
        theSize.itsPixelWidth, theSize.itsPixelHeight, &theTIFF);
    if (theBitmap.isNull() || theTIFF.isEmpty())
        return;  // the reason has been shown

    QMimeData *theData = new QMimeData;
    theData->setData("image/tiff", theTIFF);
    // Many programs here paste only PNG.
    QByteArray thePNG;
    QBuffer theBuffer(&thePNG);
    theBuffer.open(QIODevice::WriteOnly);
    if (theBitmap.save(&theBuffer, "PNG"))
        theData->setData("image/png", thePNG);
    QGuiApplication::clipboard()->setMimeData(theData);
}

void TarvexWindowController::commandSaveImage()
{
    TarvexViewQt *theView = itsMainView;
    if (theView != nullptr)
        theView->pauseAnimation();
    windowWillBeginSheet();

    QFileDialog *thePanel = new TIFFSavePanel(itsWindow.get());
    thePanel->setOption(QFileDialog::DontUseNativeDialog);
    thePanel->setAcceptMode(QFileDialog::AcceptSave);
    thePanel->setFileMode(QFileDialog::AnyFile);
    thePanel->setNameFilter("TIFF (*.tiff)");
    thePanel->setDefaultSuffix("tiff");
    thePanel->setDirectory(SavePanelFolder(itsLastSaveFolder));
    thePanel->selectFile(GetQStringFromZeroTerminatedString(GetLocalizedText(u"DefaultFileName")));
    thePanel->setWindowModality(Qt::WindowModal);
    thePanel->setAttribute(Qt::WA_DeleteOnClose);

    // The accessory row: width and height in pixels.
    QWidget *theAccessory = new QWidget(thePanel);
    theAccessory->setObjectName("SaveImageAccessory");
    theAccessory->setFixedSize(316, 38);
    QFont theFont = theAccessory->font();
    theFont.setPixelSize(13);
    theAccessory->setFont(theFont);
    QLineEdit *theWidthField = new QLineEdit(theAccessory);
    QLineEdit *theHeightField = new QLineEdit(theAccessory);
    theWidthField->setObjectName("WidthField");
    theHeightField->setObjectName("HeightField");
    const struct {
        QWidget *itsWidget;
        TarvexRect itsFrame;
    } theFields[] = {
        {MakeLabel(GetQStringFromZeroTerminatedString(GetLocalizedText(u"WidthLabel")),
             Qt::AlignRight, theAccessory),
            {-3, 11, 79, 17}},
        {theWidthField, {81, 8, 50, 22}},
        {MakeLabel("px", Qt::AlignLeft, theAccessory), {136, 11, 21, 17}},
        {MakeLabel(GetQStringFromZeroTerminatedString(GetLocalizedText(u"HeightLabel")),
             Qt::AlignRight, theAccessory),
            {159, 11, 79, 17}},
        {theHeightField, {243, 8, 50, 22}},
        {MakeLabel("px", Qt::AlignLeft, theAccessory), {298, 11, 21, 17}},
    };
    for (const auto &theField : theFields)
        theField.itsWidget->setGeometry(QtGeometryFromFrame(theField.itsFrame, 38));
    theWidthField->setAlignment(Qt::AlignRight);
    theHeightField->setAlignment(Qt::AlignRight);

    TarvexViewSize theSize = theView != nullptr ? theView->viewSize() : TarvexViewSize {0, 0, 0, 0};
    theWidthField->setText(QString::number((long long)theSize.itsWidth));
    theHeightField->setText(QString::number((long long)theSize.itsHeight));

    if (QGridLayout *theLayout = qobject_cast<QGridLayout *>(thePanel->layout()))
        theLayout->addWidget(
            theAccessory, theLayout->rowCount(), 0, 1, theLayout->columnCount(), Qt::AlignHCenter);

    QObject::connect(thePanel, &QFileDialog::finished, this,
        [this, thePanel, theWidthField, theHeightField](int aResult) {
            // The name the panel has checked for an existing file, exactly.
            if (aResult == QDialog::Accepted && !thePanel->selectedFiles().isEmpty())
                saveImage(thePanel->selectedFiles().first(),
                    IntValueOfFieldText(theWidthField->text()),
                    IntValueOfFieldText(theHeightField->text()));
            if (itsMainView != nullptr)
                itsMainView->resumeAnimation();
            windowDidEndSheet();
        });
    thePanel->open();
}

void TarvexWindowController::saveImage(const QString &aPath, int aWidth, int aHeight)
{
    if (itsMainView == nullptr)
        return;
    QByteArray theTIFF = itsMainView->imageAsTIFFofSize(aWidth, aHeight);
    if (theTIFF.isEmpty())
        return;  // the reason has been shown

    // Written beside the target and renamed over it, so a failure leaves no partial file.
    QSaveFile theFile(aPath);
    bool theWritten = theFile.open(QIODevice::WriteOnly) && theFile.write(theTIFF) == theTIFF.size()
        && theFile.commit();
    if (!theWritten) {
        theFile.cancelWriting();
        ErrorMessage(u"Couldn't save image under requested filename.", u"Save failed");
        return;
    }
    itsLastSaveFolder = QFileInfo(aPath).absolutePath();
}

void TarvexWindowController::languageDidChange()
{
    itsWindow->setWindowTitle(GetQStringFromZeroTerminatedString(GetLocalizedText(u"WindowTitle")));
}
