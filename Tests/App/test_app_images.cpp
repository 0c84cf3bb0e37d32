// SPDX-License-Identifier: GPL-3.0-or-later
// The image commands through their keys (the Game menu's): Ctrl+C puts the view's
// picture on the clipboard, where another program reads it; Ctrl+S runs the
// save panel, whose typed size, failures and cancel are seen on disk, and
// after which the animation runs again; a file is replaced only after the
// player has said yes to replacing that very file.
#include "AppSupport.h"

#include "ErrorRecorder.h"
#include "ReadOnlyFolder.h"
#include "ReadTIFF.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <optional>

#include <sys/stat.h>
#include <tiffio.h>

namespace {

// The zeros stand for data that is no TIFF and for tags the file does not have. Tests therefore
// check itsIsTIFF before they compare the numbers.
struct TIFFFacts {
    bool itsIsTIFF = false;
    uint32_t itsWidth = 0, itsHeight = 0;
    uint16_t itsSamples = 0, itsCompression = 0;
};

TIFFFacts ReadTIFF(const QByteArray &aBytes)
{
    TIFFFacts theFacts;
    // Keeps libtiff from printing messages when the bytes are no TIFF, which is an answer here and
    // not an accident. The handler is global, so it stays off for the rest of the process.
    TIFFSetErrorHandler(nullptr);
    TIFFInMemory theFile(aBytes.constData(), (size_t)aBytes.size());
    if (theFile.get() == nullptr)
        return theFacts;
    theFacts.itsIsTIFF = true;
    // TIFFGetField takes its results through variable arguments, so the compiler cannot check
    // their types. Width and length need a uint32_t, samples and compression a uint16_t, as the
    // struct declares them. A tag that is absent leaves its field at zero.
    TIFFGetField(theFile.get(), TIFFTAG_IMAGEWIDTH, &theFacts.itsWidth);
    TIFFGetField(theFile.get(), TIFFTAG_IMAGELENGTH, &theFacts.itsHeight);
    TIFFGetField(theFile.get(), TIFFTAG_SAMPLESPERPIXEL, &theFacts.itsSamples);
    TIFFGetField(theFile.get(), TIFFTAG_COMPRESSION, &theFacts.itsCompression);
    return theFacts;
}

// A file that cannot be read is no TIFF.
TIFFFacts ReadTIFF(const QString &aPath)
{
    QFile theFile(aPath);
    if (!theFile.open(QIODevice::ReadOnly))
        return TIFFFacts();
    // The argument is a QByteArray, so this calls the function above and not itself.
    return ReadTIFF(theFile.readAll());
}

// Brings the launched game to a state in which keys reach the game view, and gives the tests the
// two steps they share: opening the save panel and filling in a field.
class ImageCommands : public LaunchedGame {
protected:
    void SetUp() override
    {
        LaunchedGame::SetUp();
        controller()->resetButton(1)->click();
        // Comes after the click on the button, so that whatever the click did to the focus, the
        // view has it when a test sends its first key.
        ASSERT_TRUE(FocusGameView());
    }

    // Sends the key to the window with the focus, so the game view must have it when this is
    // called. The result is null if the key could not be sent or no panel appeared, and callers
    // check it before use.
    QFileDialog *OpenSavePanel()
    {
        if (!Xdo({"key", "ctrl+s"}))
            return nullptr;
        QFileDialog *thePanel = nullptr;
        // The panel is made while events are processed, so it is searched for anew on each round.
        // Being found is not enough: it must also be visible before keys and clicks can reach it.
        ProcessEventsUntil([&] {
            thePanel = window()->findChild<QFileDialog *>();
            return thePanel != nullptr && thePanel->isVisible();
        });
        // Gives the panel a moment to settle after it first shows, before the callers click into
        // its fields.
        ProcessEventsFor(100);
        return thePanel;
    }

    // Works as a player would: click the field, select all, type over it. The steps stop at the
    // first that fails, and a null field gives false, so the result of findChild can be passed in
    // directly. The last step waits until the field holds exactly aText, since keys arrive one by
    // one.
    bool TypeInto(QLineEdit *aField, const QString &aText)
    {
        return aField != nullptr && ClickAt(CenterOf(aField)) && Xdo({"key", "ctrl+a"})
            && Xdo({"type", "--delay", "2", aText})
            && ProcessEventsUntil([&] { return aField->text() == aText; });
    }
};

TEST_F(ImageCommands, CopyPutsTIFFAndPNGOfTheViewsPixelSizeOnTheClipboard)
{
    // Removes what an earlier test may have left, which would end the wait below before this copy
    // was made.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(Xdo({"key", "ctrl+c"}));
    ASSERT_TRUE(ProcessEventsUntil([] {
        const QMimeData *theData = QGuiApplication::clipboard()->mimeData();
        return theData != nullptr && theData->hasFormat("image/tiff");
    }));
    // Holds the view's size both in points and in pixels. The picture is compared with the pixels,
    // the save panel further down with the points.
    const TarvexViewSize theSize = view()->viewSize();

    // Another program asks for it through the X server.
    ProgramResult theTargets =
        RunProgram("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
    // The owner of an X selection hands over its data on request, and here the owner is this very
    // process. The other program can only finish if events are still handled while it runs.
    ASSERT_TRUE(theTargets.itsFinished);
    EXPECT_TRUE(theTargets.itsOutput.contains("image/tiff")) << theTargets.itsOutput.constData();
    EXPECT_TRUE(theTargets.itsOutput.contains("image/png")) << theTargets.itsOutput.constData();

    ProgramResult theTIFF =
        RunProgram("xclip", {"-selection", "clipboard", "-t", "image/tiff", "-o"});
    ASSERT_TRUE(theTIFF.itsFinished);
    TIFFFacts theFacts = ReadTIFF(theTIFF.itsOutput);
    ASSERT_TRUE(theFacts.itsIsTIFF);
    // Pixels, not points: on a screen with a scale of 2 a view 500 points wide gives a picture
    // 1000 wide.
    EXPECT_EQ(theFacts.itsWidth, theSize.itsPixelWidth);
    EXPECT_EQ(theFacts.itsHeight, theSize.itsPixelHeight);
    EXPECT_EQ(theFacts.itsSamples, 4);
    EXPECT_EQ(theFacts.itsCompression, COMPRESSION_LZW);

    ProgramResult thePNG =
        RunProgram("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(thePNG.itsFinished);
    // Naming the format keeps Qt from accepting some other kind of picture offered under
    // image/png.
    QImage theImage = QImage::fromData(thePNG.itsOutput, "PNG");
    EXPECT_EQ(theImage.size(), QSize(theSize.itsPixelWidth, theSize.itsPixelHeight));
    // An alpha of 255 in the middle means the picture is opaque there. A picture of the right size
    // with nothing drawn into it could otherwise pass.
    EXPECT_EQ(qAlpha(theImage.pixel(theImage.width() / 2, theImage.height() / 2)), 255);
}

TEST_F(ImageCommands, TheSavePanelProposesTheViewsSizeInPointsAndPausesTheAnimation)
{
    QFileDialog *thePanel = OpenSavePanel();
    ASSERT_NE(thePanel, nullptr);
    // The animation is expected to stand still for as long as the panel is open. The end of this
    // test, and SaveImage below, check that it starts again.
    EXPECT_FALSE(view()->isAnimationRunning());
    EXPECT_EQ(thePanel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(thePanel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(thePanel->defaultSuffix(), "tiff");
    EXPECT_EQ(thePanel->nameFilters(), QStringList {"TIFF (*.tiff)"});
    // The name Qt gives the field in its own file dialog. It can only be found because the game
    // shows that dialog and not one of the desktop's.
    QLineEdit *theName = thePanel->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(theName, nullptr);
    EXPECT_EQ(theName->text(), Localized(u"DefaultFileName"));

    const TarvexViewSize theSize = view()->viewSize();
    QWidget *theAccessory = thePanel->findChild<QWidget *>("SaveImageAccessory");
    ASSERT_NE(theAccessory, nullptr);
    EXPECT_EQ(theAccessory->size(), QSize(316, 38));
    QLineEdit *theWidth = theAccessory->findChild<QLineEdit *>("WidthField");
    QLineEdit *theHeight = theAccessory->findChild<QLineEdit *>("HeightField");
    ASSERT_TRUE(theWidth != nullptr && theHeight != nullptr);
    // The sizes are cut to whole numbers, as the field shows them.
    EXPECT_EQ(theWidth->text(), QString::number((int)theSize.itsWidth));
    EXPECT_EQ(theHeight->text(), QString::number((int)theSize.itsHeight));
    // Frames from the accessory's lower-left corner, y upwards.
    EXPECT_EQ(theWidth->geometry(), QRect(81, 38 - 8 - 22, 50, 22));
    // Counted from below, the field starts 8 above the bottom and is 22 high in an accessory of
    // 38, so its top lies at 38 - 8 - 22 = 8 in Qt's downward coordinates. Both fields share that
    // row and differ only in x.
    EXPECT_EQ(theHeight->geometry(), QRect(243, 38 - 8 - 22, 50, 22));
    QStringList theLabels;
    for (QLabel *theLabel : theAccessory->findChildren<QLabel *>())
        theLabels << theLabel->text();
    EXPECT_TRUE(theLabels.contains(Localized(u"WidthLabel")));
    EXPECT_TRUE(theLabels.contains(Localized(u"HeightLabel")));
    // One unit label for each of the two fields.
    EXPECT_EQ(theLabels.count("px"), 2);

    ASSERT_TRUE(Xdo({"key", "Escape"}));
    // Giving up the panel must start the animation again just as saving does.
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
}

// The sizes to type are text and not numbers, so that a case can type something that is no number.
// The expected sizes stand apart from them for the same reason.
struct SaveCase {
    const char *itsName;
    bool itsFolderIsWritable;
    const char *itsWidth, *itsHeight;
    bool itsCancels;
    uint32_t itsSavedWidth, itsSavedHeight;  // 0: no file
    const char16_t *itsMessage, *itsTitle;  // null: no alert
};

// Names the case in test listings.
void PrintTo(const SaveCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class SaveImage : public ImageCommands, public ::testing::WithParamInterface<SaveCase> { };

TEST_P(SaveImage, WritesWhatWasTypedOrNothingAndTheAnimationRunsAgain)
{
    const SaveCase &c = GetParam();
    QTemporaryDir theTemporary;
    ASSERT_TRUE(theTemporary.isValid());
    const QString theFolder = theTemporary.path();
    // Filled only for the cases that need it. It is declared after theTemporary and so destroyed
    // before it, which ends the read-only state while the folder is still there to be removed.
    std::optional<ReadOnlyFolder> theReadOnly;
    if (!c.itsFolderIsWritable) {
        theReadOnly.emplace(theFolder);
        // Permissions do not stop every user, root for one. If the folder could still be written
        // to, the case would prove nothing.
        ASSERT_TRUE(theReadOnly->isReadOnly());
    }

    // Has to exist before the panel opens, so that an alert raised while saving is recorded.
    ErrorRecorder theAlerts;
    QFileDialog *thePanel = OpenSavePanel();
    ASSERT_NE(thePanel, nullptr);
    // Typed as a full path, so it does not matter which folder the panel shows. It has no
    // extension, which leaves that to the panel.
    const QString theTyped = theFolder + "/maze-" + c.itsName;
    ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("fileNameEdit"), theTyped));
    ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("WidthField"), c.itsWidth));
    ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("HeightField"), c.itsHeight));
    EXPECT_FALSE(view()->isAnimationRunning());
    ASSERT_TRUE(Xdo({"key", c.itsCancels ? "Escape" : "Return"}));
    // The panel is gone as a child of the window, not merely hidden, so thePanel must not be used
    // from here on.
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return window()->findChild<QFileDialog *>() == nullptr; }));

    // Expected in all the cases, whether the picture was saved, could not be saved or was
    // cancelled.
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
    const QString theSaved = theTyped + ".tiff";  // the panel adds the only type it offers
    if (c.itsSavedWidth != 0) {
        TIFFFacts theFacts = ReadTIFF(theSaved);
        ASSERT_TRUE(theFacts.itsIsTIFF) << qPrintable(theSaved);
        EXPECT_EQ(theFacts.itsWidth, c.itsSavedWidth);
        EXPECT_EQ(theFacts.itsHeight, c.itsSavedHeight);
        EXPECT_EQ(theFacts.itsCompression, COMPRESSION_LZW);
    } else {
        EXPECT_FALSE(QFileInfo::exists(theSaved));
        // Nor anything half-written beside it.
        EXPECT_TRUE(QDir(theFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
    std::vector<RecordedError> theErrors = theAlerts.errors();
    if (c.itsMessage == nullptr) {
        EXPECT_TRUE(theErrors.empty());
    } else {
        // Exactly one: a failure is reported, and not reported twice.
        ASSERT_EQ(theErrors.size(), 1u);
        EXPECT_EQ(theErrors[0].itsMessage, c.itsMessage);
        EXPECT_EQ(theErrors[0].itsTitle, c.itsTitle);
    }
}

// "abc" counts as a width of 0, so that case expects the alert about a zero size and no file. The
// unwritable folder has a good size and fails only when the file is written, with a different
// message. Cancelling leaves no file either, but raises no alert.
INSTANTIATE_TEST_SUITE_P(Panel, SaveImage,
    ::testing::Values(SaveCase {"TypedSize", true, "123", "45", false, 123, 45, nullptr, nullptr},
        SaveCase {"LettersReadAsZero", true, "abc", "45", false, 0, 0,
            u"Image width or height is zero.", u"Error in -imageAsBitmapImageRep"},
        SaveCase {"UnwritableFolder", false, "64", "48", false, 0, 0,
            u"Couldn't save image under requested filename.", u"Save failed"},
        SaveCase {"Cancelled", true, "64", "48", true, 0, 0, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<SaveCase> &anInfo) { return anInfo.param.itsName; });

// The panel's question whether to replace a file runs its own event loop, so
// it is answered from a timer, as a player would: a click on one of its
// buttons.
class QuestionAnswerer {
public:
    // The answer is fixed for the object's whole life. It has to be made before the key that may
    // bring up the question, since the code that sends the key may not get control back until the
    // box is closed.
    explicit QuestionAnswerer(QMessageBox::StandardButton anAnswer)
    {
        itsTimer.setInterval(20);
        QObject::connect(&itsTimer, &QTimer::timeout, [this, anAnswer] {
            // Clicking runs the event loop, and the box may be deleted in it. A QPointer turns
            // null then, where a plain pointer would dangle.
            QPointer<QMessageBox> theBox =
                qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Without a box, or with one not yet drawn on the screen, there is nothing to click.
            // The next tick, 20 ms later, looks again.
            if (theBox == nullptr || theBox->windowHandle() == nullptr
                || !theBox->windowHandle()->isExposed())
                return;
            // The click below processes events itself. A running timer would fire within it, enter
            // this function again and note the same question twice.
            itsTimer.stop();
            // Noted before the click, since the box may be gone after it.
            itsQuestions << theBox->text();
            QAbstractButton *theButton = theBox->button(anAnswer);
            bool theClicked = theButton != nullptr && ClickAt(CenterOf(theButton))
                && ProcessEventsUntil([&] { return theBox == nullptr || !theBox->isVisible(); });
            if (!theClicked) {
                ADD_FAILURE() << "could not answer: " << qPrintable(theBox->text());
                // Ends the box's own event loop when the click did not. Otherwise the test would
                // hang in it instead of failing.
                if (theBox != nullptr)
                    theBox->reject();
            }
            // Goes on watching, so that a second question is answered and noted too. The test that
            // expects exactly one can then see it.
            itsTimer.start();
        });
        itsTimer.start();
    }

    QStringList questions() const { return itsQuestions; }

private:
    QTimer itsTimer;
    QStringList itsQuestions;
};

// itsTyped and itsFinal differ when the panel adds its extension. The question, if there is one,
// has to be about itsFinal, the file that would be lost.
struct OverwriteCase {
    const char *itsName;
    const char *itsTyped;  // the name typed into the panel
    std::vector<const char *> itsExisting;  // files already in the folder
    const char *itsFinal;  // the name the image is saved under
    bool itsAsks;  // whether the panel asks before replacing itsFinal
    QMessageBox::StandardButton itsAnswer;
    bool itsFolderIsReadOnly = false;  // made so after the existing files: nothing can be saved
};

void PrintTo(const OverwriteCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class SaveOverExistingFiles : public ImageCommands,
                              public ::testing::WithParamInterface<OverwriteCase> { };

// A file is replaced whole: the new one is written beside it and renamed
// over it, so a reader that has the old file open still reads all of it, and
// a folder that takes no new file keeps the old one as it was.
TEST_P(SaveOverExistingFiles, AFileIsReplacedOnlyAfterThePlayerSaidYesToThatFile)
{
    const OverwriteCase &c = GetParam();
    QTemporaryDir theTemporary;
    ASSERT_TRUE(theTemporary.isValid());
    const QDir theFolder(theTemporary.path());
    ErrorRecorder theAlerts;
    // Runs in the cases that expect no question too. One that comes up all the same is answered
    // and noted, and the test fails on the count instead of hanging.
    QuestionAnswerer theAnswerer(c.itsAnswer);

    QFileDialog *thePanel = OpenSavePanel();
    ASSERT_NE(thePanel, nullptr);
    ASSERT_TRUE(
        TypeInto(thePanel->findChild<QLineEdit *>("fileNameEdit"), theFolder.filePath(c.itsTyped)));
    ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("WidthField"), "64"));
    ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("HeightField"), "48"));
    // Made only now, so that no completion of the typed name pops up.
    for (const char *theName : c.itsExisting) {
        QFile theFile(theFolder.filePath(theName));
        ASSERT_TRUE(theFile.open(QIODevice::WriteOnly));
        // The five extra characters are "kept ". For maze.png that makes 13 bytes. As the contents
        // hold the file's name, a file that was exchanged or overwritten can be told from one left
        // alone.
        ASSERT_EQ(theFile.write(QByteArray("kept ") + theName), qstrlen(theName) + 5);
    }
    const QString theFinal = theFolder.filePath(c.itsFinal);
    // Opened before the save and held open to the end. On a Unix system the handle goes on reading
    // the old file even after another has been renamed over its name.
    QFile theOldFinal(theFinal);
    struct stat theOldStatus { };
    if (QFileInfo::exists(theFinal)) {
        ASSERT_TRUE(theOldFinal.open(QIODevice::ReadOnly));
        ASSERT_EQ(stat(QFile::encodeName(theFinal).constData(), &theOldStatus), 0);
    }
    // Comes after the files are made and the old one is opened, since nothing could be created in
    // the folder afterwards.
    std::optional<ReadOnlyFolder> theReadOnly;
    if (c.itsFolderIsReadOnly) {
        theReadOnly.emplace(theFolder.path());
        ASSERT_TRUE(theReadOnly->isReadOnly());
    }
    ASSERT_TRUE(Xdo({"key", "Return"}));

    // Saving goes ahead if nothing is asked or the answer is Yes. In the read-only case the answer
    // is Yes, so the panel closes as usual, but no file is replaced. That is why two values are
    // kept apart.
    const bool theAccepted = !c.itsAsks || c.itsAnswer == QMessageBox::Yes;
    const bool theReplaces = theAccepted && !c.itsFolderIsReadOnly;
    if (c.itsAsks) {
        // Without this wait a declined case could look at the panel before the question had even
        // come up.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !theAnswerer.questions().isEmpty(); }));
    }
    if (!theAccepted) {
        // The panel stays, for another name; the player cancels it.
        ProcessEventsFor(100);
        ASSERT_TRUE(thePanel->isVisible());
        ASSERT_TRUE(Xdo({"key", "Escape"}));
    }
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return window()->findChild<QFileDialog *>() == nullptr; }));
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));

    // One question, about the file that was to be written, or none.
    const QStringList theQuestions = theAnswerer.questions();
    if (c.itsAsks) {
        ASSERT_EQ(theQuestions.size(), 1);
        // With "maze.png" typed, the question must name "maze.png.tiff", the file really at stake.
        EXPECT_TRUE(theQuestions[0].contains(c.itsFinal)) << qPrintable(theQuestions[0]);
    } else {
        EXPECT_TRUE(theQuestions.isEmpty()) << qPrintable(theQuestions.join(" | "));
    }

    // The folder must hold the files from before and, if the save went through under a new name,
    // that one more. Comparing the whole list also shows a temporary file left behind.
    QStringList theExpected;
    for (const char *theName : c.itsExisting)
        theExpected << theName;
    if (theReplaces && !theExpected.contains(c.itsFinal))
        theExpected << c.itsFinal;
    theExpected.sort();
    EXPECT_EQ(
        theFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), theExpected);
    for (const char *theName : c.itsExisting) {
        // The replaced file is the only one allowed to change; it is examined below. After a No or
        // in a read-only folder nothing is skipped, so itsFinal must still have its old contents.
        if (theReplaces && qstrcmp(theName, c.itsFinal) == 0)
            continue;
        QFile theFile(theFolder.filePath(theName));
        ASSERT_TRUE(theFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(theFile.readAll(), QByteArray("kept ") + theName) << theName;
    }
    if (theReplaces) {
        TIFFFacts theFacts = ReadTIFF(theFinal);
        ASSERT_TRUE(theFacts.itsIsTIFF) << c.itsFinal;
        EXPECT_EQ(theFacts.itsWidth, 64u);
        EXPECT_EQ(theFacts.itsHeight, 48u);
        // Open only if a file of that name existed before the save.
        if (theOldFinal.isOpen()) {
            struct stat theNewStatus { };
            ASSERT_EQ(stat(QFile::encodeName(theFinal).constData(), &theNewStatus), 0);
            // A new inode means that another file took over the name. The old number cannot have
            // been given out again, because theOldFinal still holds that file open.
            EXPECT_NE(theNewStatus.st_ino, theOldStatus.st_ino) << "written over in place";
            // Read through the handle from before the save, so this sees what a program that
            // already had the old file open would see.
            EXPECT_EQ(theOldFinal.readAll(), QByteArray("kept ") + c.itsFinal);
        }
    }
    const std::vector<RecordedError> theErrors = theAlerts.errors();
    if (c.itsFolderIsReadOnly) {
        ASSERT_EQ(theErrors.size(), 1u);
        EXPECT_EQ(theErrors[0].itsMessage, u"Couldn't save image under requested filename.");
        EXPECT_EQ(theErrors[0].itsTitle, u"Save failed");
    } else {
        EXPECT_TRUE(theErrors.empty());
    }
}

// The panel keeps ".tiff" in any mixture of cases and adds it to other names, so "maze.png"
// becomes "maze.png.tiff" while "maze.TIFF" stays. In TypedNameExists the existing maze.png is
// therefore not in the way: no question, and its contents stay.
INSTANTIATE_TEST_SUITE_P(Panel, SaveOverExistingFiles,
    ::testing::Values(OverwriteCase {"AnotherExtension", "maze.png", {}, "maze.png.tiff", false,
                          QMessageBox::Yes},
        OverwriteCase {"ReplacingDeclined", "maze.png", {"maze.png.tiff"}, "maze.png.tiff", true,
            QMessageBox::No},
        OverwriteCase {"ReplacingAccepted", "maze.png", {"maze.png.tiff"}, "maze.png.tiff", true,
            QMessageBox::Yes},
        // The typed name is not the one written, so it is neither asked about nor touched.
        OverwriteCase {
            "TypedNameExists", "maze.png", {"maze.png"}, "maze.png.tiff", false, QMessageBox::Yes},
        OverwriteCase {
            "NoExtensionDeclined", "maze", {"maze.tiff"}, "maze.tiff", true, QMessageBox::No},
        // The extension in any case is the one the panel offers.
        OverwriteCase {"UpperCaseExtension", "maze.TIFF", {}, "maze.TIFF", false, QMessageBox::Yes},
        OverwriteCase {"MixedCaseExtensionReplaced", "maze.Tiff", {"maze.Tiff"}, "maze.Tiff", true,
            QMessageBox::Yes},
        // The file itself could be written over, but a new one cannot be made beside it.
        OverwriteCase {"ReadOnlyFolder", "maze.tiff", {"maze.tiff"}, "maze.tiff", true,
            QMessageBox::Yes, true}),
    [](const ::testing::TestParamInfo<OverwriteCase> &anInfo) { return anInfo.param.itsName; });

struct SaveFolderCase {
    const char *itsName;
    bool itsHasPicturesFolder;  // named in the user's XDG folders file, and there
    bool itsSavesFirst;  // a picture saved into another folder first
};

void PrintTo(const SaveFolderCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

// A home of its own, with or without a pictures folder that the XDG folders
// file names.
class SaveFolder : public ImageCommands, public ::testing::WithParamInterface<SaveFolderCase> {
protected:
    // Home and the folders file are prepared before the game is launched, so that it finds them
    // from its start.
    void SetUp() override
    {
        ASSERT_TRUE(itsHome.isValid());
        itsOldHome = qgetenv("HOME");
        qputenv("HOME", itsHome.path().toUtf8());
        // Relies on XDG_CONFIG_HOME being set for the tests. The file is remembered so that
        // TearDown can remove it again.
        itsFoldersFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
        if (GetParam().itsHasPicturesFolder) {
            ASSERT_TRUE(QDir().mkpath(itsHome.path() + "/Bilder"));
            // Local to this block, so it is closed and its line is on disk before the launch.
            QFile theFile(itsFoldersFile);
            ASSERT_TRUE(theFile.open(QIODevice::WriteOnly));
            // "$HOME" is written out literally. Whoever reads the file fills it in, and so arrives
            // in the temporary home set above.
            theFile.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        }
        ImageCommands::SetUp();
    }
    // In the reverse order of SetUp: the game goes first, then the file and the variable. A
    // folders file left behind would give the next case a pictures folder it must not have.
    void TearDown() override
    {
        ImageCommands::TearDown();
        QFile::remove(itsFoldersFile);
        qputenv("HOME", itsOldHome);
    }
    // Symbolic links are resolved on both sides, here and in canonical(), so that two spellings of
    // one folder compare equal.
    QString shownFolder(QFileDialog *aPanel) const
    {
        return QFileInfo(aPanel->directory().absolutePath()).canonicalFilePath();
    }
    // Gives an empty string for a path that does not exist, so the folder has to be there when
    // this is called.
    static QString canonical(const QString &aPath) { return QFileInfo(aPath).canonicalFilePath(); }

    QTemporaryDir itsHome;
    QByteArray itsOldHome;
    QString itsFoldersFile;
};

TEST_P(SaveFolder, IsTheLastPicturesOrElseThePicturesFolderOrElseHome)
{
    // What a first panel should show: Bilder if the folders file names it, else the home itself. A
    // picture saved first changes this below.
    QString theExpected =
        canonical(itsHome.path() + (GetParam().itsHasPicturesFolder ? "/Bilder" : ""));
    // Outside the if, because the second panel is expected to show this folder and it must still
    // exist then.
    QTemporaryDir theOther;
    if (GetParam().itsSavesFirst) {
        QFileDialog *thePanel = OpenSavePanel();
        ASSERT_NE(thePanel, nullptr);
        ASSERT_TRUE(
            TypeInto(thePanel->findChild<QLineEdit *>("fileNameEdit"), theOther.path() + "/first"));
        ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("WidthField"), "32"));
        ASSERT_TRUE(TypeInto(thePanel->findChild<QLineEdit *>("HeightField"), "32"));
        ASSERT_TRUE(Xdo({"key", "Return"}));
        ASSERT_TRUE(
            ProcessEventsUntil([this] { return window()->findChild<QFileDialog *>() == nullptr; }));
        // Makes sure that the first picture was really written; after a failed save the second
        // panel would prove nothing about the last folder.
        ASSERT_TRUE(QFileInfo::exists(theOther.path() + "/first.tiff"));
        theExpected = canonical(theOther.path());
        // The panel had the keyboard. The view needs it back, or the next Ctrl+S would not reach
        // the game.
        ASSERT_TRUE(FocusGameView());
    }
    QFileDialog *thePanel = OpenSavePanel();
    ASSERT_NE(thePanel, nullptr);
    EXPECT_EQ(shownFolder(thePanel), theExpected);
    // The working directory is where a Qt file dialog starts when no folder is given, so this
    // tells a chosen folder from that default.
    EXPECT_NE(shownFolder(thePanel), canonical(QDir::currentPath()));
    ASSERT_TRUE(Xdo({"key", "Escape"}));
    EXPECT_TRUE(
        ProcessEventsUntil([this] { return window()->findChild<QFileDialog *>() == nullptr; }));
}

// The last case has a pictures folder as well, which shows that the folder of the last save comes
// before it.
INSTANTIATE_TEST_SUITE_P(Panel, SaveFolder,
    ::testing::Values(SaveFolderCase {"PicturesFolder", true, false},
        SaveFolderCase {"HomeWithoutAPicturesFolder", false, false},
        SaveFolderCase {"WhereTheLastPictureWasSaved", true, true}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
