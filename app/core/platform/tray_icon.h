#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <stdexcept>

// A call on the tray icon that the platform refused.
class TrayIconError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One entry of the tray icon's menu: a clickable item with its id, key and label, or a
// separator line.
struct TrayMenuItem {
    enum class Kind { Normal, Separator };

    Kind kind = Kind::Normal;
    int id = 0;
    QString key;
    QString label;
    bool enabled = true;

    bool operator==(const TrayMenuItem&) const = default;
};

// The program's icon in the system tray (the menu bar on other desktops), with a tooltip and a
// context menu. Calls may throw TrayIconError when the platform refuses them.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `base64Image` is the image file itself, base64-encoded; it is shown in colour (not as a
    // template), left of the title, `pointSize` points high.
    virtual void setIcon(const QByteArray& base64Image, int pointSize) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // Replaces the whole menu. Clicks on enabled items come back as menuItemClicked(id).
    virtual void setContextMenu(const QList<TrayMenuItem>& items) = 0;
    // Shows the menu at the icon without bringing the program to the front.
    virtual void popUpContextMenu() = 0;
    // Removes the icon for good; every later call does nothing.
    virtual void destroy() = 0;

Q_SIGNALS:
    void mouseDown();
    void mouseUp();
    void rightMouseDown();
    void rightMouseUp();
    void menuItemClicked(int itemId);
};
