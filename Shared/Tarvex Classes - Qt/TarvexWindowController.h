// SPDX-License-Identifier: GPL-3.0-or-later
// The generic controller of one window: it owns the window's model, the
// window and (through hooks a subclass fills) its views, and answers the
// two image commands, copying the main view's picture and saving it as TIFF.
#pragma once

#include "TarvexModel.h"
#include "TarvexViewGeometry.h"

#include <QKeySequence>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <memory>

class QAction;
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
    // The zoomed frame for a default frame; both are frames of the whole
    // window (title bar and menu bar included), in screen coordinates.
    virtual QRect windowWillUseStandardFrame(const QRect &aDefaultFrame) { return aDefaultFrame; }

    virtual bool validateMenuItem(const QAction *anItem) const;
    void commandCopyImage();
    void commandSaveImage();
    virtual void languageDidChange();

    // The save panel's completion: renders aWidth × aHeight pixels and
    // writes them to aPath, reporting a refused size or a failed write.
    void saveImage(const QString &aPath, int aWidth, int aHeight);

    // Zooms the window to its standard frame on its screen.
    void zoom();

    // The user has moved or resized the window (the window system says so,
    // not the program); its size and place are saved soon after.
    void windowDidMoveOrResizeByUser();
    // Puts the window where the user last left it, when that rectangle lies
    // inside one of today's screens; false, and the window untouched, when
    // none is saved or it does not fit.
    bool restoreSavedGeometry();

    TarvexWindowQt *window() const { return itsWindow.get(); }
    TarvexViewQt *mainView() const { return itsMainView; }
    std::shared_ptr<TarvexModel> model() const { return itsModel; }

    // The window's content area and frame conversions, as the layout uses them.
    QRect contentRectForFrameRect(const QRect &aFrame) const;
    QRect frameRectForContentRect(const QRect &aContent) const;

protected:
    // A shortcut of the window (no menu item) that sends aCommand to this controller.
    void addCommandShortcut(const char *aCommand, QKeySequence::StandardKey aKeys,
        void (TarvexWindowController::*aHandler)());

    std::shared_ptr<TarvexModel> itsModel;
    std::unique_ptr<TarvexWindowQt> itsWindow;
    TarvexViewQt *itsMainView = nullptr;  // owned by the window's widgets

private:
    void saveGeometry();
    // Where the window may go on aScreen. Wayland tells a client nothing of
    // panels and docks, so there the area is learnt once, by maximising the
    // window for a moment and measuring what the compositor gives it.
    QRect usableArea(QScreen *aScreen) const;
    void learnUsableAreaByMaximizing();
    void probeUsableArea();

    QSize itsUsableSize;  // a maximised frame's size, once learnt
    QTimer itsUsableAreaProbe;
    QSize itsSizeBeforeProbe, itsProbedSize;
    int itsProbeTicks = 0, itsStableTicks = 0;
    bool itsIsProbing = false;

    QRect itsPlacedGeometry;  // as the program or the user last placed the window
    bool itsGeometryNeedsSaving = false;
    QTimer itsGeometrySaveTimer;  // one write for a whole drag
    QString itsLastSaveFolder;  // where the last picture was saved; empty before
};
