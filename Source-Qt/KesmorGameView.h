// SPDX-License-Identifier: GPL-3.0-or-later
// The game's view: draws the maze and turns the mouse into ball drags and
// trackball turns, and the keys into the same moves (KesmorKeyboard).
//
// The keys: the arrows move the ball one edge that way on the screen, Page
// Up and Page Down along +w and −w; Shift with an arrow turns the maze a
// quarter turn; Space eases it onto the nearest square-on view. A thin frame
// in the palette's highlight colour shows that the view has the keyboard,
// once the keyboard is in use there (Tab, or one of the view's keys): a
// player who only uses the mouse never sees it.
//
// To a screen reader the view is a canvas named "GameViewName" whose
// description says which maze is shown and whether it is solved; it follows
// the game from whichever thread changes it.
#pragma once

#include "KesmorMouse.h"
#include "TarvexFocusFrame.h"
#include "TarvexViewQt.h"

#include <QString>

#include <atomic>
#include <memory>

class KesmorGameView : public TarvexViewQt {
    Q_OBJECT
public:
    // Opaque, with a depth buffer and multisampling; no stereo, no stencil.
    explicit KesmorGameView(std::shared_ptr<TarvexModel> aModel);
    ~KesmorGameView() override;

    // The mouse event's place in the view (points, y upwards) and the view's size.
    MouseLocation mouseLocation(const QMouseEvent *anEvent) const;

    // As the base class embeds it, and watches the container for the
    // keyboard's arrival by Tab.
    void embedIn(QWidget *aParent);

    const TarvexFocusFrame &focusFrame() const { return *itsFocusFrame; }

    // The name and description in the current language.
    void languageDidChange();
    // The description for a maze size (0: none yet) and whether it is solved.
    static QString AccessibleDescription(uint32_t aMazeSize, bool aSolved);

protected:
    void mousePressEvent(QMouseEvent *anEvent) override;
    void mouseMoveEvent(QMouseEvent *anEvent) override;
    void mouseReleaseEvent(QMouseEvent *anEvent) override;
    void keyPressEvent(QKeyEvent *anEvent) override;
    void focusInEvent(QFocusEvent *anEvent) override;
    void focusOutEvent(QFocusEvent *anEvent) override;
    void resizeEvent(QResizeEvent *anEvent) override;
    bool eventFilter(QObject *anObject, QEvent *anEvent) override;

private:
    // A game key for the model: true when the key is one of the view's.
    bool handleGameKey(const QKeyEvent *anEvent);
    void showFocusFrameIfKeyboardInUse();
    // The main thread, the model unlocked: the description as the game is now.
    void updateAccessibleDescription();

    std::unique_ptr<TarvexFocusFrame> itsFocusFrame;
    bool itsKeyboardIsInUse = false;  // since the last mouse press in the view
};
