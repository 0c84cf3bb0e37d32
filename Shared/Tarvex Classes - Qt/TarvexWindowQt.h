// SPDX-License-Identifier: GPL-3.0-or-later
// The top-level window of a window controller: an optional menu bar at its
// top and the content view below it. It tells its controller about closing,
// resizing, miniaturising, its first appearance on screen, and the moves and
// resizes that the user makes.
#pragma once

#include <QWidget>

class QMenuBar;
class TarvexWindowController;

class TarvexWindowQt : public QWidget {
    Q_OBJECT
public:
    explicit TarvexWindowQt(TarvexWindowController *aController);

    // The area below the menu bar that holds the views.
    QWidget *contentView() const { return itsContentView; }
    void setMenuBar(QMenuBar *aMenuBar);
    QMenuBar *menuBar() const { return itsMenuBar; }
    int menuBarHeight() const;

    // Sizes the window so that its content area is aWidth × aHeight.
    void setContentSize(int aWidth, int aHeight);
    void setContentMinimumSize(int aWidth, int aHeight);

    // Detaches the controller; later events go nowhere.
    void clearDelegate() { itsController = nullptr; }

    bool canBecomeKeyWindow() const { return true; }

protected:
    void resizeEvent(QResizeEvent *anEvent) override;
    void moveEvent(QMoveEvent *anEvent) override;
    void closeEvent(QCloseEvent *anEvent) override;
    void changeEvent(QEvent *anEvent) override;
    void showEvent(QShowEvent *anEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *anEvent) override;

private:
    void layOutContent();
    void reportMoveOrResize(const QEvent *anEvent);

    TarvexWindowController *itsController;
    QMenuBar *itsMenuBar = nullptr;
    QWidget *itsContentView;
    QSize itsContentMinimumSize;  // kept apart from the menu bar's height
    bool itsHasAppeared = false;  // the window system has shown it once
};
