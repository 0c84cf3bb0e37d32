// SPDX-License-Identifier: GPL-3.0-or-later
// The generic application delegate: the launch (language, menu bar), the
// list of window controllers, the localized menus and their commands, the
// help panel with its pages, and the quit that follows the last model.
//
// Menu items are commands (TarvexCommand) connected to the slots that do the
// work. The application's own act on the delegate; a window's command item
// acts on the front window's controller through that controller's command.
#pragma once

#include "TarvexActions.h"
#include "TarvexCommand.h"
#include "TarvexTypes.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QMenu;
class QMessageBox;
class QTextBrowser;
class QWidget;
class TarvexWindowController;

// One row of the help pages' table, which makes the Help menu (one item
// per row, in order, the first with the desktop's help key) and is the list
// of pages the panel shows.
struct HelpPageInfo {
    const Char16 *itsTitleKey;  // its translation titles the menu item and the panel
    const Char16 *itsFolder;  // relative to the resource folder
    const Char16 *itsFileStem;
    bool itsPerLanguage;  // one file per language, "<stem>-<xx>.html"
    bool itsStartsGroup;  // a separator above its menu item
};

// A menu item for a command that each window's controller has: it acts on
// the front window, while that window's command can.
class TarvexWindowCommandItem : public TarvexCommand {
    Q_OBJECT
public:
    // aController's command, or null when it has none (or for null).
    using Finder = std::function<TarvexCommand *(TarvexWindowController *aController)>;

    TarvexWindowCommandItem(const QString &aText, QObject *aParent, Finder aFinder);
    TarvexCommand *commandOf(TarvexWindowController *aController) const;

private:
    Finder itsFinder;
};

class TarvexAppDelegate : public QObject, public TarvexActionTarget {
    Q_OBJECT
public:
    // Registers as the action target; the launch runs once the event loop does.
    TarvexAppDelegate();
    ~TarvexAppDelegate() override;

    virtual void applicationWillFinishLaunching();
    virtual void applicationDidFinishLaunching();
    // Drops aSender's controller once the event that closed its window is over.
    void removeReferenceToWindowController(void *aSender) override;
    // A new menu bar, owned by the caller.
    virtual QMenuBar *buildLocalizedMenuBar();
    // Shows the panel with the help page of that row of the table, or with
    // the page it had for a row the table does not have.
    void commandHelp(size_t aPage);
    void refreshHelpText();
    // The help pages' table; empty for a program without pages.
    virtual std::span<const HelpPageInfo> helpPages() const { return {}; }
    void lastModelDidDeallocate(void *aSender) override;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    virtual bool applicationShouldTerminate() { return true; }
    virtual void applicationWillTerminate() { }

    // The application's own commands, as the menus send them.
    void orderFrontStandardAboutPanel();
    void hide();
    void hideOtherApplications();
    void unhideAllApplications();
    void terminate();
    // SIGTERM, SIGINT or SIGHUP: the windows close as the player closes them.
    void endOnSignal();

    bool hasFinishedLaunching() const { return itsHasFinishedLaunching; }
    QMenuBar *mainMenu() const { return itsMainMenu; }
    QWidget *helpWindow() const { return itsHelpWindow.get(); }
    QTextBrowser *helpView() const { return itsHelpView; }
    // The row of the page the panel shows; null before the first.
    const HelpPageInfo *helpPage() const { return itsHelpPage; }
    QMessageBox *aboutPanel() const { return itsAboutPanel.get(); }
    const std::vector<std::unique_ptr<TarvexWindowController>> &windowControllers() const
    {
        return itsWindowControllers;
    }

protected:
    // A titled item with an empty submenu of the same title; returns the submenu.
    QMenu *addSubmenu(QMenuBar *aMenuBar, const Char16 *aTitleKey);
    // An item titled with the translation of aTitleKey that can act while
    // aRule allows (always, with none); the caller connects it to its slot.
    // aKeyEquivalent 0 means none, else Ctrl (standing for Command) plus
    // anExtraModifiers and that key.
    TarvexCommand *addMenuItem(QMenu *aMenu, const Char16 *aTitleKey, Char16 aKeyEquivalent,
        TarvexCommand::Rule aRule = nullptr,
        Qt::KeyboardModifiers anExtraModifiers = Qt::NoModifier);
    // The About item: the About box, titled as the item.
    TarvexCommand *addAboutItem(QMenu *aMenu, const Char16 *aTitleKey);
    // An item that acts on the front window with the command aFinder gives
    // for its controller.
    TarvexWindowCommandItem *addWindowCommandItem(
        QMenu *aMenu, const Char16 *aTitleKey, TarvexWindowCommandItem::Finder aFinder);
    // The Help menu: an item for each row of helpPages().
    QMenu *addHelpMenu(QMenuBar *aMenuBar, const Char16 *aTitleKey);
    // Each command among aMenu's items enabled, and marked, as the state is now.
    void updateMenuItems(QMenu *aMenu) const;
    // Keeps aController; its window gets the menu bar.
    void addWindowController(std::unique_ptr<TarvexWindowController> aController);
    // The lines the About box shows under the name and version, each left
    // out when empty: a one-line description, the copyright line, the
    // licence, and the project's web address (a link).
    virtual QString applicationDescription() const { return QString(); }
    virtual QString applicationCopyright() const { return QString(); }
    virtual QString applicationLicence() const { return QString(); }
    virtual QString applicationHomepage() const { return QString(); }

    std::vector<std::unique_ptr<TarvexWindowController>> itsWindowControllers;
    QSizeF itsHelpPanelSize;
    const HelpPageInfo *itsHelpPage = nullptr;  // a row of helpPages()
    bool itsQuitWhenAllWindowsHaveClosedFlag = false;
    std::unique_ptr<QWidget> itsHelpWindow;
    QTextBrowser *itsHelpView = nullptr;  // owned by the help window

private:
    void finishLaunching();
    // Every item of the menu bar enabled as its command can act now.
    void updateAllMenuItems() const;
    TarvexWindowController *frontWindowController() const;
    QWidget *frontWindow() const;

    bool itsHasFinishedLaunching = false;
    QPointer<QMenuBar> itsMainMenu;  // owned by the window it is placed in, or by us
    std::unique_ptr<QMessageBox> itsAboutPanel;
    std::vector<QPointer<QWidget>> itsHiddenPanels;  // panels that hide() took away
};
