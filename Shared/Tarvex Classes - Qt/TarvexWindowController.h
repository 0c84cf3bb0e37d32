// SPDX-License-Identifier: GPL-3.0-or-later
// The generic controller of one window: it owns the window's model, the
// window and (through hooks a subclass fills) its views, and has the two
// image commands, copying the main view's picture and saving it as TIFF.
#pragma once

#include "TarvexCommand.h"
#include "TarvexModel.h"
#include "TarvexViewGeometry.h"

#include <QKeySequence>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <memory>
#include <vector>

class TarvexViewQt;
class QScreen;
class TarvexWindowQt;

class TarvexWindowController : public QObject {
    Q_OBJECT
public:
    TarvexWindowController();
    ~TarvexWindowController() override;

    // Creates the model, the window and the views, zooms the window and
    // brings it to the front. False when the model cannot be made.
    bool init();

    virtual void createToolbar() { }
    virtual void createSubviews() { }

    virtual void windowWillClose();
    virtual void windowDidResize() { }
    // windowDidResize with the main view's drawing held off.
    void contentDidResize();
    virtual void windowDidMiniaturize();
    virtual void windowDidDeminiaturize();
    // A panel on the window (the save panel) comes up, and goes once its work is done.
    virtual void windowWillBeginSheet() { }
    virtual void windowDidEndSheet() { }
    // The zoomed frame for a default frame; both are frames of the whole
    // window (title bar and menu bar included), in screen coordinates.
    virtual QRect windowWillUseStandardFrame(const QRect &aDefaultFrame) { return aDefaultFrame; }

    // The image commands, with the desktop's keys; they act while the main
    // view has a picture.
    TarvexCommand *copyImageCommand() const { return itsCopyImageCommand; }
    TarvexCommand *saveImageCommand() const { return itsSaveImageCommand; }
    // After a change to what the commands can act on: each command is enabled
    // as its rule says now, and commandsDidChange tells the menus.
    void invalidateCommands();
    void commandCopyImage();
    void commandSaveImage();
    virtual void languageDidChange();

    // The save panel's completion: renders aWidth × aHeight pixels and
    // writes them to aPath, reporting a refused size or a failed write.
    void saveImage(const QString &aPath, int aWidth, int aHeight);

    // Zooms the window to its standard frame on its screen.
    void zoom();

    // The window system has moved or resized the window (a user's drag, or
    // a window manager's answer to the program); once its reports stop, the
    // size and place are saved when they differ from the program's own.
    void windowDidMoveOrResizeByUser();
    // Puts the window where the user last left it, when that rectangle with
    // the window manager's frame lies inside the usable area of one of
    // today's screens; false, and the window untouched, when none is saved
    // or it does not fit.
    bool restoreSavedGeometry();

    TarvexWindowQt *window() const { return itsWindow.get(); }
    TarvexViewQt *mainView() const { return itsMainView; }
    std::shared_ptr<TarvexModel> model() const { return itsModel; }

    // The window system's frame around the window's geometry: the window
    // manager's title bar and borders, or a compositor's decorations.
    QMargins frameMargins() const;
    // The window system shows the window for the first time.
    void windowDidAppear();

    // The window's content area and frame conversions, as the layout uses them.
    QRect contentRectForFrameRect(const QRect &aFrame) const;
    QRect frameRectForContentRect(const QRect &aContent) const;

signals:
    void commandsDidChange();

protected:
    // A command of the window, named aName, that can act while aRule allows,
    // with aKeys as the window's shortcuts; the caller connects its performed
    // signal to the slot that does the work. A menu bar with an item for it
    // takes its keys over (TarvexAppDelegate).
    TarvexCommand *addCommand(const char *aName, TarvexCommand::Rule aRule,
        const QList<QKeySequence> &aKeys, Qt::ShortcutContext aContext = Qt::ApplicationShortcut);
    // Whether the main view has a picture worth copying or saving.
    virtual bool hasImageToCapture() const { return itsMainView != nullptr; }

    std::shared_ptr<TarvexModel> itsModel;
    std::unique_ptr<TarvexWindowQt> itsWindow;
    TarvexViewQt *itsMainView = nullptr;  // owned by the window's widgets
    std::vector<TarvexCommand *> itsCommands;  // owned by this controller
    TarvexCommand *itsCopyImageCommand = nullptr;
    TarvexCommand *itsSaveImageCommand = nullptr;

private:
    void geometryReportsDidSettle();
    void saveGeometryUnlessPlaced(const QRect &aGeometry);
    // Where the window may go on aScreen. Wayland tells a client nothing of
    // panels and docks, so there the area is learnt once, by maximising the
    // window for a moment and measuring what the compositor gives it.
    QRect usableArea(QScreen *aScreen) const;
    void learnUsableAreaByMaximizing();
    void probeUsableArea();

    // What an X11 window manager said it would draw around the window, before
    // it has framed it; the toolkit knows the frame only once it is drawn.
    QMargins itsExpectedFrameMargins;
    bool itsKnowsExpectedFrame = false;

    QSize itsUsableSize;  // a maximised frame's size, once learnt
    QTimer itsUsableAreaProbe;
    QSize itsSizeBeforeProbe, itsProbedSize;
    int itsProbeTicks = 0, itsStableTicks = 0;
    bool itsIsProbing = false;

    QRect itsPlacedGeometry;  // as the program or the user last placed the window
    bool itsGeometryWasReported = false;  // by the window system, since the last settling
    bool itsChecksFrameWhenSettled = false;  // the first settling after the window appeared
    QTimer itsGeometrySaveTimer;  // restarted by each report
    QString itsLastSaveFolder;  // where the last picture was saved; empty before
};
