// SPDX-License-Identifier: GPL-3.0-or-later
// The generic application delegate: launch, menus and their routing, the
// help panel, the application's own commands and the quit.
#include "TarvexAppDelegate.h"

#include "TarvexEndingSignals.h"
#include "TarvexHelpBrowser.h"
#include "TarvexLanguage.h"
#include "TarvexLanguageQt.h"
#include "TarvexResources.h"
#include "TarvexStringQt.h"
#include "TarvexWindowController.h"
#include "TarvexWindowQt.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A menu shows "&" as the mark of a mnemonic; the dictionary means it literally.
QString MenuTitle(const Char16 *aKey)
{
    return GetLocalizedTextAsQString(aKey).replace(u'&', QStringLiteral("&&"));
}

QString TitleOfMenuItem(const QAction *anItem)
{
    return anItem->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The help panel's place: beside aWindow, right or else left, when the
// screen has room there, so that it covers none of the window's controls;
// else its lower-right corner 16 points inside that of aContent. Its bottom
// is 16 points above the content's either way, within the screen.
QRect HelpPanelPlace(const QWidget *aWindow, const QRect &aContent, const QSize &aSize)
{
    QRect theInside(aContent.x() + aContent.width() - aSize.width() - 16,
        aContent.y() + aContent.height() - 16 - aSize.height(), aSize.width(), aSize.height());
    QScreen *theScreen = aWindow != nullptr ? aWindow->screen() : nullptr;
    if (theScreen == nullptr)
        return theInside;
    QRect theScreenArea = theScreen->availableGeometry(), theFrame = aWindow->frameGeometry();
    int theTop = std::clamp(theInside.y(), theScreenArea.top(),
        std::max(theScreenArea.top(), theScreenArea.bottom() + 1 - aSize.height()));
    for (int theLeft : {theFrame.right() + 1 + 16, theFrame.left() - 16 - aSize.width()}) {
        QRect thePlace(QPoint(theLeft, theTop), aSize);
        if (theScreenArea.contains(thePlace))
            return thePlace;
    }
    return theInside;
}

}  // namespace

TarvexWindowCommandItem::TarvexWindowCommandItem(
    const QString &aText, QObject *aParent, Finder aFinder)
    : TarvexCommand(aText, aParent)
    , itsFinder(std::move(aFinder))
{
}

TarvexCommand *TarvexWindowCommandItem::commandOf(TarvexWindowController *aController) const
{
    return aController != nullptr ? itsFinder(aController) : nullptr;
}

TarvexAppDelegate::TarvexAppDelegate()
    : itsHelpPanelSize(320, 436)
{
    SetActionTarget(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    InstallEndingSignals([this] { endOnSignal(); });
    // Queued, so the subclass's overrides are in place when the launch runs.
    QMetaObject::invokeMethod(this, &TarvexAppDelegate::finishLaunching, Qt::QueuedConnection);
}

TarvexAppDelegate::~TarvexAppDelegate()
{
    RemoveEndingSignals();
    // No longer the target first, so freeing the last model starts no quit.
    if (GetActionTarget() == this)
        SetActionTarget(nullptr);
    itsWindowControllers.clear();
    itsHelpWindow.reset();
    if (itsMainMenu != nullptr && itsMainMenu->parent() == nullptr)
        delete itsMainMenu.data();
}

void TarvexAppDelegate::finishLaunching()
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
    applicationWillFinishLaunching();
    applicationDidFinishLaunching();
    itsHasFinishedLaunching = true;
}

void TarvexAppDelegate::applicationWillFinishLaunching()
{
    // The toolkit adds no full-screen item of its own to our menus, so there
    // is nothing to turn off, and nothing is written to the user's settings.
}

void TarvexAppDelegate::applicationDidFinishLaunching()
{
    itsWindowControllers.clear();
    itsWindowControllers.reserve(1);
    itsHelpWindow.reset();
    itsHelpView = nullptr;

    itsHelpPanelSize = QSizeF(320, 436);
    itsHelpPage = nullptr;

    QString thePreferred = GetPreferredLanguage();
    Char16 theCode[3] = {0, 0, 0};
    for (qsizetype i = 0; i < 2 && i < thePreferred.size(); i++)
        theCode[i] = thePreferred[i].unicode();
    SetCurrentLanguage(theCode);

    QMenuBar *theMenuBar = buildLocalizedMenuBar();
    if (itsMainMenu != nullptr && itsMainMenu->parent() == nullptr)
        delete itsMainMenu.data();
    itsMainMenu = theMenuBar;

    itsQuitWhenAllWindowsHaveClosedFlag = true;
}

void TarvexAppDelegate::removeReferenceToWindowController(void *aSender)
{
    // The window is deleted with its controller, so not while it is still
    // inside its own close event.
    QTimer::singleShot(0, this, [this, aSender] {
        for (auto i = itsWindowControllers.begin(); i != itsWindowControllers.end(); ++i)
            if (i->get() == aSender) {
                std::unique_ptr<TarvexWindowController> theController = std::move(*i);
                itsWindowControllers.erase(i);
                theController.reset();
                return;
            }
    });
}

QMenuBar *TarvexAppDelegate::buildLocalizedMenuBar()
{
    QMenuBar *theMenuBar = new QMenuBar;
    theMenuBar->setObjectName("main menu");
    QMenu *theMenu = theMenuBar->addMenu(QCoreApplication::applicationName());
    connect(theMenu, &QMenu::aboutToShow, this, [this, theMenu] { updateMenuItems(theMenu); });
    TarvexCommand *theQuit = new TarvexCommand("Quit", theMenu);
    theMenu->addAction(theQuit);
    theQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    theQuit->setShortcutContext(Qt::ApplicationShortcut);
    connect(theQuit, &TarvexCommand::performed, this, &TarvexAppDelegate::terminate);
    return theMenuBar;
}

QMenu *TarvexAppDelegate::addSubmenu(QMenuBar *aMenuBar, const Char16 *aTitleKey)
{
    QMenu *theMenu = new QMenu(MenuTitle(aTitleKey), aMenuBar);
    theMenu->setObjectName(GetQStringFromZeroTerminatedString(aTitleKey));
    aMenuBar->addMenu(theMenu);
    connect(theMenu, &QMenu::aboutToShow, this, [this, theMenu] { updateMenuItems(theMenu); });
    return theMenu;
}

TarvexCommand *TarvexAppDelegate::addMenuItem(QMenu *aMenu, const Char16 *aTitleKey,
    Char16 aKeyEquivalent, TarvexCommand::Rule aRule, Qt::KeyboardModifiers anExtraModifiers)
{
    TarvexCommand *theItem = new TarvexCommand(MenuTitle(aTitleKey), aMenu, std::move(aRule));
    theItem->setObjectName(GetQStringFromZeroTerminatedString(aTitleKey));
    if (aKeyEquivalent != 0) {
        // Letters name their key by the capital; Shift is not implied.
        int theKey = QChar(aKeyEquivalent).toUpper().unicode();
        theItem->setShortcut(
            QKeySequence(QKeyCombination(Qt::ControlModifier | anExtraModifiers, Qt::Key(theKey))));
        // The game view is a window of its own inside ours, and it has the
        // keyboard: only application-wide shortcuts reach the menus from there.
        theItem->setShortcutContext(Qt::ApplicationShortcut);
    }
    aMenu->addAction(theItem);
    return theItem;
}

TarvexCommand *TarvexAppDelegate::addAboutItem(QMenu *aMenu, const Char16 *aTitleKey)
{
    TarvexCommand *theItem = addMenuItem(aMenu, aTitleKey, 0);
    connect(theItem, &TarvexCommand::performed, this, [this, theItem] {
        orderFrontStandardAboutPanel();
        if (itsAboutPanel != nullptr)
            itsAboutPanel->setWindowTitle(TitleOfMenuItem(theItem));
    });
    return theItem;
}

TarvexWindowCommandItem *TarvexAppDelegate::addWindowCommandItem(
    QMenu *aMenu, const Char16 *aTitleKey, TarvexWindowCommandItem::Finder aFinder)
{
    TarvexWindowCommandItem *theItem =
        new TarvexWindowCommandItem(MenuTitle(aTitleKey), aMenu, std::move(aFinder));
    theItem->setObjectName(GetQStringFromZeroTerminatedString(aTitleKey));
    // The front window's command decides, as it is when the item is chosen.
    theItem->setRule([this, theItem] {
        TarvexCommand *theCommand = theItem->commandOf(frontWindowController());
        return theCommand != nullptr && theCommand->canAct();
    });
    connect(theItem, &TarvexCommand::performed, this, [this, theItem] {
        if (TarvexCommand *theCommand = theItem->commandOf(frontWindowController()))
            theCommand->perform();
    });
    aMenu->addAction(theItem);
    return theItem;
}

QMenu *TarvexAppDelegate::addHelpMenu(QMenuBar *aMenuBar, const Char16 *aTitleKey)
{
    QMenu *theMenu = addSubmenu(aMenuBar, aTitleKey);
    std::span<const HelpPageInfo> thePages = helpPages();
    for (size_t i = 0; i < thePages.size(); i++) {
        if (thePages[i].itsStartsGroup)
            theMenu->addSeparator();
        TarvexCommand *theItem = addMenuItem(theMenu, thePages[i].itsTitleKey, 0);
        connect(theItem, &TarvexCommand::performed, this, [this, i] { commandHelp(i); });
        if (i == 0) {
            // The desktop's help key (F1), application-wide: the keyboard is
            // usually in the game view's own embedded window.
            theItem->setShortcuts(QKeySequence::HelpContents);
            theItem->setShortcutContext(Qt::ApplicationShortcut);
        }
    }
    return theMenu;
}

void TarvexAppDelegate::updateMenuItems(QMenu *aMenu) const
{
    for (QAction *theItem : aMenu->actions())
        if (TarvexCommand *theCommand = qobject_cast<TarvexCommand *>(theItem))
            theCommand->update();
}

void TarvexAppDelegate::updateAllMenuItems() const
{
    // Closed menus too: a disabled item's key does nothing, an enabled one's acts.
    if (itsMainMenu != nullptr)
        for (QMenu *theMenu : itsMainMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            updateMenuItems(theMenu);
}

TarvexWindowController *TarvexAppDelegate::frontWindowController() const
{
    QWidget *theActive = QApplication::activeWindow();
    for (const auto &theController : itsWindowControllers)
        if (theController->window() == theActive)
            return theController.get();
    return itsWindowControllers.empty() ? nullptr : itsWindowControllers.front().get();
}

QWidget *TarvexAppDelegate::frontWindow() const
{
    QWidget *theActive = QApplication::activeWindow();
    if (theActive != nullptr && theActive != itsHelpWindow.get() && theActive->isVisible())
        return theActive;
    for (const auto &theController : itsWindowControllers)
        if (theController->window() != nullptr && theController->window()->isVisible())
            return theController->window();
    for (QWidget *theWindow : QApplication::topLevelWidgets())
        if (theWindow->isVisible() && theWindow != itsHelpWindow.get()
            && theWindow->windowType() != Qt::Popup && theWindow->windowType() != Qt::ToolTip)
            return theWindow;
    return nullptr;
}

void TarvexAppDelegate::commandHelp(size_t aPage)
{
    if (itsHelpWindow == nullptr) {
        QRect theArea;
        QWidget *theWindow = frontWindow();
        if (theWindow != nullptr) {
            TarvexWindowQt *theTarvexWindow = qobject_cast<TarvexWindowQt *>(theWindow);
            QWidget *theContent =
                theTarvexWindow != nullptr ? theTarvexWindow->contentView() : theWindow;
            theArea = QRect(theContent->mapToGlobal(QPoint(0, 0)), theContent->size());
        } else if (QScreen *theScreen = QGuiApplication::primaryScreen()) {
            theArea = theScreen->availableGeometry();
        }
        int w = (int)itsHelpPanelSize.width(), h = (int)itsHelpPanelSize.height();

        std::unique_ptr<QWidget> thePanel(new QWidget(nullptr,
            Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
        thePanel->setObjectName("help panel");
        thePanel->setAttribute(Qt::WA_ShowWithoutActivating);
        thePanel->setAttribute(Qt::WA_QuitOnClose, false);
        thePanel->setGeometry(HelpPanelPlace(theWindow, theArea, QSize(w, h)));
        thePanel->setFixedSize(w, h);
        // As the desktop's panels: Esc closes it once it has the keyboard.
        new QShortcut(
            QKeySequence(Qt::Key_Escape), thePanel.get(), thePanel.get(), &QWidget::close);

        // A rich-text browser: it shows the pages with their style sheet and
        // images and runs no script.
        QTextBrowser *theView = new TarvexHelpBrowser(thePanel.get());
        theView->setOpenExternalLinks(true);
        QVBoxLayout *theLayout = new QVBoxLayout(thePanel.get());
        theLayout->setContentsMargins(0, 0, 0, 0);
        theLayout->addWidget(theView);

        itsHelpWindow = std::move(thePanel);
        itsHelpView = theView;
        itsHelpPage = nullptr;
    }

    std::span<const HelpPageInfo> thePages = helpPages();
    if (aPage < thePages.size())
        itsHelpPage = &thePages[aPage];
    refreshHelpText();
    itsHelpWindow->show();
    itsHelpWindow->raise();
}

void TarvexAppDelegate::refreshHelpText()
{
    if (itsHelpWindow == nullptr || itsHelpPage == nullptr)
        return;
    const HelpPageInfo &thePage = *itsHelpPage;

    QString theFolder = QFile::decodeName(GetResourceDirectory().c_str()) + "/"
        + GetQStringFromZeroTerminatedString(thePage.itsFolder);
    QString theStem = GetQStringFromZeroTerminatedString(thePage.itsFileStem);
    QString theFileName = thePage.itsPerLanguage
        ? QString("%1-%2.html")
              .arg(theStem, GetQStringFromZeroTerminatedString(GetCurrentLanguage()))
        : QString("%1.html").arg(theStem);

    // Style sheets and images beside the page are found from its folder.
    itsHelpView->setSearchPaths({theFolder});
    itsHelpView->setSource(QUrl::fromLocalFile(theFolder + "/" + theFileName));
    itsHelpWindow->setWindowTitle(GetLocalizedTextAsQString(thePage.itsTitleKey));
}

void TarvexAppDelegate::lastModelDidDeallocate(void *)
{
    if (!itsQuitWhenAllWindowsHaveClosedFlag)
        return;
    if (itsHelpWindow != nullptr) {
        itsHelpWindow->hide();
        if (QWidget *theFocus = itsHelpWindow->focusWidget())
            theFocus->clearFocus();
        itsHelpWindow.reset();
        itsHelpView = nullptr;
    }
    SetCurrentLanguage(u"--");
    terminate();
}

void TarvexAppDelegate::orderFrontStandardAboutPanel()
{
    if (itsAboutPanel == nullptr) {
        itsAboutPanel.reset(new QMessageBox(
            QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok, nullptr, Qt::Dialog));
        itsAboutPanel->setObjectName("about panel");
        itsAboutPanel->setWindowModality(Qt::NonModal);
        itsAboutPanel->setTextFormat(Qt::RichText);
        // The project's address opens in the browser.
        itsAboutPanel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    }
    QString theText = QString("<p><b>%1</b> %2</p>")
                          .arg(QCoreApplication::applicationName().toHtmlEscaped(),
                              QCoreApplication::applicationVersion().toHtmlEscaped());
    for (const QString &theLine :
        {applicationDescription(), applicationCopyright(), applicationLicence()})
        if (!theLine.isEmpty())
            theText += QString("<p>%1</p>").arg(theLine.toHtmlEscaped());
    if (!applicationHomepage().isEmpty())
        theText +=
            QString("<p><a href=\"%1\">%1</a></p>").arg(applicationHomepage().toHtmlEscaped());
    itsAboutPanel->setText(theText);
    itsAboutPanel->setWindowTitle(QCoreApplication::applicationName());
    itsAboutPanel->show();
    itsAboutPanel->raise();
    itsAboutPanel->activateWindow();
}

void TarvexAppDelegate::hide()
{
    // Minimised rather than unmapped, so the desktop's task list can still
    // bring the windows back; panels have no entry there, so they are hidden.
    itsHiddenPanels.clear();
    for (QWidget *theWindow : QApplication::topLevelWidgets()) {
        if (theWindow->isHidden() || theWindow->isMinimized())
            continue;
        Qt::WindowType theType = theWindow->windowType();
        if (theType == Qt::Tool) {
            itsHiddenPanels.emplace_back(theWindow);
            theWindow->hide();
        } else if (theType == Qt::Window || theType == Qt::Dialog) {
            theWindow->showMinimized();
        }
    }
}

void TarvexAppDelegate::hideOtherApplications()
{
    // Nothing on this desktop hides other programs' windows.
}

void TarvexAppDelegate::unhideAllApplications()
{
    for (QWidget *theWindow : QApplication::topLevelWidgets())
        if (!theWindow->isHidden() && theWindow->isMinimized()) {
            theWindow->setWindowState(theWindow->windowState() & ~Qt::WindowMinimized);
            theWindow->raise();
        }
    for (const QPointer<QWidget> &thePanel : itsHiddenPanels)
        if (thePanel != nullptr)
            thePanel->show();
    itsHiddenPanels.clear();
    if (TarvexWindowController *theController = frontWindowController())
        if (theController->window() != nullptr)
            theController->window()->activateWindow();
}

void TarvexAppDelegate::terminate()
{
    // The loop's end emits aboutToQuit, which runs applicationWillTerminate.
    if (applicationShouldTerminate())
        QCoreApplication::exit(0);
}

void TarvexAppDelegate::endOnSignal()
{
    // As the player's close button: each window's controller writes what it
    // still has to, and the last model's end quits.
    bool theHasClosedAWindow = false;
    for (const auto &theController : itsWindowControllers)
        if (theController->window() != nullptr && theController->window()->isVisible()) {
            theController->window()->close();
            theHasClosedAWindow = true;
        }
    if (!theHasClosedAWindow)
        terminate();
}

void TarvexAppDelegate::addWindowController(std::unique_ptr<TarvexWindowController> aController)
{
    TarvexWindowQt *theWindow = aController->window();
    if (theWindow != nullptr && itsMainMenu != nullptr && itsMainMenu->parent() == nullptr) {
        theWindow->setMenuBar(itsMainMenu);
        // One owner for each key: where a menu item acts with one of the
        // window's commands, the item's keys replace the command's (two actions
        // on one key would make it ambiguous, and neither acts); the item
        // reaches the command itself.
        for (TarvexWindowCommandItem *theItem :
            itsMainMenu->findChildren<TarvexWindowCommandItem *>())
            if (TarvexCommand *theCommand = theItem->commandOf(aController.get())) {
                theWindow->removeAction(theCommand);
                theCommand->setShortcuts({});
            }
        // The menu bar takes its height from the content area: zoom again so
        // the views keep the shape the zoom gives them.
        aController->zoom();
    }
    connect(aController.get(), &TarvexWindowController::commandsDidChange, this,
        &TarvexAppDelegate::updateAllMenuItems);
    itsWindowControllers.push_back(std::move(aController));
    updateAllMenuItems();
}
