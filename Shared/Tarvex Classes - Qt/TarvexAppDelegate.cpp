// SPDX-License-Identifier: GPL-3.0-or-later
// The generic application delegate: launch, menus and their routing, the
// help panel, the application's own commands and the quit.
#include "TarvexAppDelegate.h"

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
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A program without help pages: one empty row, and a page count of 0.
const HelpPageInfo kGenericHelpPageInfo[1] = {{u"", u"", u"", false}};

QString Command(const QAction *anItem)
{
    return anItem != nullptr ? anItem->property("command").toString() : QString();
}

// A menu shows "&" as the mark of a mnemonic; the dictionary means it literally.
QString MenuTitle(const Char16 *aKey)
{
    return GetLocalizedTextAsQString(aKey).replace(u'&', QStringLiteral("&&"));
}

QString TitleOfMenuItem(const QAction *anItem)
{
    return anItem->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

TarvexAppDelegate::TarvexAppDelegate()
    : itsHelpPanelSize(320, 436)
    , itsHelpPageInfo(kGenericHelpPageInfo)
{
    SetActionTarget(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { applicationWillTerminate(); });
    // Queued, so the subclass's overrides are in place when the launch runs.
    QMetaObject::invokeMethod(this, &TarvexAppDelegate::finishLaunching, Qt::QueuedConnection);
}

TarvexAppDelegate::~TarvexAppDelegate()
{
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
    itsNumHelpPages = 0;
    itsHelpPageIndex = 0;
    itsHelpPageInfo = kGenericHelpPageInfo;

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
    QAction *theQuit = theMenu->addAction("Quit");
    theQuit->setProperty("command", "terminate");
    theQuit->setProperty("tag", 0);
    theQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    theQuit->setShortcutContext(Qt::ApplicationShortcut);
    connect(theQuit, &QAction::triggered, this, [this, theQuit] { performMenuItem(theQuit); });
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

QAction *TarvexAppDelegate::addMenuItem(QMenu *aMenu, const Char16 *aTitleKey, const char *aCommand,
    Char16 aKeyEquivalent, int aTag, Qt::KeyboardModifiers anExtraModifiers)
{
    QAction *theItem = aMenu->addAction(MenuTitle(aTitleKey));
    theItem->setObjectName(GetQStringFromZeroTerminatedString(aTitleKey));
    theItem->setProperty("command", aCommand);
    theItem->setProperty("tag", aTag);
    if (aKeyEquivalent != 0) {
        // Letters name their key by the capital; Shift is not implied.
        int theKey = QChar(aKeyEquivalent).toUpper().unicode();
        theItem->setShortcut(
            QKeySequence(QKeyCombination(Qt::ControlModifier | anExtraModifiers, Qt::Key(theKey))));
        // The game view is a window of its own inside ours, and it has the
        // keyboard: only application-wide shortcuts reach the menus from there.
        theItem->setShortcutContext(Qt::ApplicationShortcut);
    }
    theItem->setEnabled(isMenuItemEnabled(theItem));
    connect(theItem, &QAction::triggered, this, [this, theItem] { performMenuItem(theItem); });
    return theItem;
}

void TarvexAppDelegate::updateMenuItems(QMenu *aMenu) const
{
    for (QAction *theItem : aMenu->actions())
        if (!theItem->isSeparator() && theItem->menu() == nullptr)
            theItem->setEnabled(isMenuItemEnabled(theItem));
}

void TarvexAppDelegate::updateAllMenuItems() const
{
    // Closed menus too: a disabled item's key does nothing, an enabled one's acts.
    if (itsMainMenu != nullptr)
        for (QMenu *theMenu : itsMainMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
            updateMenuItems(theMenu);
}

QAction *TarvexAppDelegate::menuItemForCommand(const QAction *anAction) const
{
    if (itsMainMenu == nullptr || !anAction->property("command").isValid())
        return nullptr;
    for (QMenu *theMenu : itsMainMenu->findChildren<QMenu *>())
        for (QAction *theItem : theMenu->actions())
            if (theItem->property("command") == anAction->property("command")
                && theItem->property("tag") == anAction->property("tag"))
                return theItem;
    return nullptr;
}

bool TarvexAppDelegate::validateMenuItem(const QAction *anItem) const
{
    return Command(anItem) == "commandHelp";
}

bool TarvexAppDelegate::isMenuItemEnabled(const QAction *anItem) const
{
    QString theCommand = Command(anItem);
    if (theCommand == "orderFrontStandardAboutPanel" || theCommand == "hide"
        || theCommand == "unhideAllApplications" || theCommand == "terminate")
        return true;
    if (theCommand == "hideOtherApplications")
        return false;  // no desktop here lets a program hide the others
    // The window's controller comes before the delegate, as menu commands travel.
    if (TarvexWindowController *theController = frontWindowController())
        if (theController->validateMenuItem(anItem))
            return true;
    return validateMenuItem(anItem);
}

void TarvexAppDelegate::performMenuItem(QAction *anItem)
{
    if (!isMenuItemEnabled(anItem))
        return;
    QString theCommand = Command(anItem);
    TarvexWindowController *theController = frontWindowController();
    if (theCommand == "orderFrontStandardAboutPanel") {
        orderFrontStandardAboutPanel();
        if (itsAboutPanel != nullptr)
            itsAboutPanel->setWindowTitle(TitleOfMenuItem(anItem));
    } else if (theCommand == "hide") {
        hide();
    } else if (theCommand == "hideOtherApplications") {
        hideOtherApplications();
    } else if (theCommand == "unhideAllApplications") {
        unhideAllApplications();
    } else if (theCommand == "terminate") {
        terminate();
    } else if (theCommand == "commandHelp") {
        commandHelp(anItem);
    } else if (theController != nullptr) {
        theController->performMenuItem(anItem);
    }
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

void TarvexAppDelegate::commandHelp(QObject *aSender)
{
    if (itsHelpWindow == nullptr) {
        // The panel's lower-right corner sits 16 points inside that of the
        // front window's content area.
        QRect theArea;
        if (QWidget *theWindow = frontWindow()) {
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
        thePanel->setGeometry(
            theArea.x() + theArea.width() - w - 16, theArea.y() + theArea.height() - 16 - h, w, h);
        thePanel->setFixedSize(w, h);

        // A rich-text browser: it shows the pages with their style sheet and
        // images and runs no script.
        QTextBrowser *theView = new TarvexHelpBrowser(thePanel.get());
        theView->setOpenExternalLinks(true);
        QVBoxLayout *theLayout = new QVBoxLayout(thePanel.get());
        theLayout->setContentsMargins(0, 0, 0, 0);
        theLayout->addWidget(theView);

        itsHelpWindow = std::move(thePanel);
        itsHelpView = theView;
        itsHelpPageIndex = 0;
    }

    int theTag = aSender != nullptr ? aSender->property("tag").toInt() : 0;
    itsHelpPageIndex = (uint32_t)theTag;
    refreshHelpText();
    itsHelpWindow->show();
    itsHelpWindow->raise();
}

void TarvexAppDelegate::refreshHelpText()
{
    if (itsHelpWindow == nullptr || itsHelpPageIndex >= itsNumHelpPages)
        return;
    const HelpPageInfo &thePage = itsHelpPageInfo[itsHelpPageIndex];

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

void TarvexAppDelegate::addWindowController(std::unique_ptr<TarvexWindowController> aController)
{
    TarvexWindowQt *theWindow = aController->window();
    if (theWindow != nullptr && itsMainMenu != nullptr && itsMainMenu->parent() == nullptr) {
        theWindow->setMenuBar(itsMainMenu);
        // One owner for each key: where a menu item sends the same command as
        // one of the window's shortcuts, the item's keys replace the window's
        // (two actions on one key would make it ambiguous, and neither acts).
        for (QAction *theShortcut : theWindow->actions())
            if (menuItemForCommand(theShortcut) != nullptr) {
                theWindow->removeAction(theShortcut);
                delete theShortcut;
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
