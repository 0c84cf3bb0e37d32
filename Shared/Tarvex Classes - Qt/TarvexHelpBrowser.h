// SPDX-License-Identifier: GPL-3.0-or-later
// The help panel's browser: a QTextBrowser whose pages, style sheets and
// images are read only from regular files, never from a FIFO or a device in
// their place, which would block the main thread for ever, and only within
// the bounds of a help page (its size, its nesting, its pictures' size and
// number), since it lays the page out on the main thread.
#pragma once

#include <QTextBrowser>

class TarvexHelpBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit TarvexHelpBrowser(QWidget *aParent = nullptr);

    // A local resource that cannot be read, or lies beyond those bounds,
    // gives empty contents, as a missing page does; other schemes are
    // QTextBrowser's.
    QVariant loadResource(int aType, const QUrl &aName) override;

private:
    QString localPathOf(const QUrl &aName) const;
};
