// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexWindowQt.h"

#include "TarvexAccessible.h"
#include "TarvexWindowController.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

TarvexWindowQt::TarvexWindowQt(TarvexWindowController *aController)
    : itsController(aController)
    , itsContentView(new QWidget(this))
{
    // A screen reader's top-level frame, not a filler inside one.
    SetAccessibleRole(this, QAccessible::Window);
}

void TarvexWindowQt::setMenuBar(QMenuBar *aMenuBar)
{
    itsMenuBar = aMenuBar;
    if (itsMenuBar != nullptr) {
        itsMenuBar->setParent(this);
        itsMenuBar->show();
    }
    if (!itsContentMinimumSize.isEmpty())
        setMinimumSize(
            itsContentMinimumSize.width(), itsContentMinimumSize.height() + menuBarHeight());
    layOutContent();
}

int TarvexWindowQt::menuBarHeight() const
{
    return itsMenuBar != nullptr ? itsMenuBar->sizeHint().height() : 0;
}

void TarvexWindowQt::setContentSize(int aWidth, int aHeight)
{
    resize(aWidth, aHeight + menuBarHeight());
    layOutContent();
}

void TarvexWindowQt::setContentMinimumSize(int aWidth, int aHeight)
{
    itsContentMinimumSize = QSize(aWidth, aHeight);
    setMinimumSize(aWidth, aHeight + menuBarHeight());
}

void TarvexWindowQt::layOutContent()
{
    // Laid out by hand, so the content's size is right at once, before the
    // window is first shown.
    int theMenuHeight = menuBarHeight();
    if (itsMenuBar != nullptr)
        itsMenuBar->setGeometry(0, 0, width(), theMenuHeight);
    QRect theContent(0, theMenuHeight, width(), std::max(0, height() - theMenuHeight));
    if (itsContentView->geometry() != theContent) {
        itsContentView->setGeometry(theContent);
        if (itsController != nullptr)
            itsController->contentDidResize();
    }
}

void TarvexWindowQt::resizeEvent(QResizeEvent *anEvent)
{
    layOutContent();
    reportMoveOrResize(anEvent);
}

void TarvexWindowQt::moveEvent(QMoveEvent *anEvent)
{
    reportMoveOrResize(anEvent);
}

void TarvexWindowQt::reportMoveOrResize(const QEvent *anEvent)
{
    // The program's own moves and resizes arrive as events that are not
    // spontaneous; the window system's may be the user's (the controller
    // tells them from its answers to the program), except the window
    // manager's placing of a new window, which comes before its first expose.
    // A maximised or full-screen window keeps its own normal geometry.
    if (!anEvent->spontaneous() || itsController == nullptr || !isVisible()
        || windowHandle() == nullptr || !windowHandle()->isExposed())
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    itsController->windowDidMoveOrResizeByUser();
}

void TarvexWindowQt::closeEvent(QCloseEvent *anEvent)
{
    anEvent->accept();
    if (itsController != nullptr)
        itsController->windowWillClose();
}

void TarvexWindowQt::showEvent(QShowEvent *anEvent)
{
    // The first exposure comes to the native window, not to the widget.
    if (!itsHasAppeared && windowHandle() != nullptr)
        windowHandle()->installEventFilter(this);
    QWidget::showEvent(anEvent);
}

bool TarvexWindowQt::eventFilter(QObject *aWatched, QEvent *anEvent)
{
    if (!itsHasAppeared && aWatched == windowHandle() && anEvent->type() == QEvent::Expose
        && windowHandle()->isExposed()) {
        itsHasAppeared = true;
        windowHandle()->removeEventFilter(this);
        // After the toolkit has taken in the exposure and the frame with it.
        QTimer::singleShot(0, this, [this] {
            if (itsController != nullptr)
                itsController->windowDidAppear();
        });
    }
    return QWidget::eventFilter(aWatched, anEvent);
}

void TarvexWindowQt::changeEvent(QEvent *anEvent)
{
    // Only the moves into and out of the minimised state count: maximising or
    // leaving full screen must not restart an animation paused for a panel.
    if (anEvent->type() == QEvent::WindowStateChange && itsController != nullptr) {
        bool theWasMinimized =
            static_cast<QWindowStateChangeEvent *>(anEvent)->oldState() & Qt::WindowMinimized;
        if (isMinimized() && !theWasMinimized)
            itsController->windowDidMiniaturize();
        else if (!isMinimized() && theWasMinimized)
            itsController->windowDidDeminiaturize();
    }
    QWidget::changeEvent(anEvent);
}
