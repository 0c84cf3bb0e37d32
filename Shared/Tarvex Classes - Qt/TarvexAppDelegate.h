// SPDX-License-Identifier: GPL-3.0-or-later
// The generic application delegate: the launch (language, menu bar), the
// list of window controllers, the localized menus and their commands, the
// help panel with its pages, and the quit that follows the last model.
//
// Menu items are QActions with two properties: "command", the name of the
// command they send (as the menus' validation and routing know it), and
// "tag", an int (0 unless given).
#pragma once

#include "TarvexActions.h"
#include "TarvexTypes.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMessageBox;
class QTextBrowser;
class QWidget;
class TarvexWindowController;

struct HelpPageInfo {
    const Char16 *itsTitleKey;  // its translation titles the menu item and the panel
    const Char16 *itsFolder;  // relative to the resource folder
    const Char16 *itsFileStem;
    bool itsPerLanguage;  // one file per language, "<stem>-<xx>.html"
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
    virtual bool validateMenuItem(const QAction *anItem) const;
    void commandHelp(QObject *aSender);
    void refreshHelpText();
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

    // Whether a menu item can be chosen now: the command's handler decides.
    bool isMenuItemEnabled(const QAction *anItem) const;
    // Sends an item's command to its handler.
    void performMenuItem(QAction *anItem);

    bool hasFinishedLaunching() const { return itsHasFinishedLaunching; }
    QMenuBar *mainMenu() const { return itsMainMenu; }
    QWidget *helpWindow() const { return itsHelpWindow.get(); }
    QTextBrowser *helpView() const { return itsHelpView; }
    uint32_t helpPageIndex() const { return itsHelpPageIndex; }
    QMessageBox *aboutPanel() const { return itsAboutPanel.get(); }
    const std::vector<std::unique_ptr<TarvexWindowController>> &windowControllers() const
    {
        return itsWindowControllers;
    }

protected:
    // A titled item with an empty submenu of the same title; returns the submenu.
    QMenu *addSubmenu(QMenuBar *aMenuBar, const Char16 *aTitleKey);
    // An item titled with the translation of aTitleKey that sends aCommand;
    // aKeyEquivalent 0 means none, else Ctrl (standing for Command) plus
    // anExtraModifiers and that key.
    QAction *addMenuItem(QMenu *aMenu, const Char16 *aTitleKey, const char *aCommand,
        Char16 aKeyEquivalent, int aTag, Qt::KeyboardModifiers anExtraModifiers = Qt::NoModifier);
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
    uint32_t itsNumHelpPages = 0;
    uint32_t itsHelpPageIndex = 0;
    const HelpPageInfo *itsHelpPageInfo;
    bool itsQuitWhenAllWindowsHaveClosedFlag = false;
    std::unique_ptr<QWidget> itsHelpWindow;
    QTextBrowser *itsHelpView = nullptr;  // owned by the help window

private:
    void finishLaunching();
    void updateMenuItems(QMenu *aMenu) const;
    // Every item of the menu bar enabled as its command can act now.
    void updateAllMenuItems() const;
    // The menu bar's item that sends anAction's command and tag, if any.
    QAction *menuItemForCommand(const QAction *anAction) const;
    TarvexWindowController *frontWindowController() const;
    QWidget *frontWindow() const;

    bool itsHasFinishedLaunching = false;
    QPointer<QMenuBar> itsMainMenu;  // owned by the window it is placed in, or by us
    std::unique_ptr<QMessageBox> itsAboutPanel;
    std::vector<QPointer<QWidget>> itsHiddenPanels;  // panels that hide() took away
};
