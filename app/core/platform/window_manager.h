#pragma once

#include <QObject>
#include <QSize>

// The program's main window as the application logic drives it. Sizes are logical pixels of
// the window's content. The signals report what happened to the window, whoever caused it.
class WindowManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setMinimumSize(QSize size) = 0;
    virtual void setSize(QSize size) = 0;
    // Centres the window on the usable area of its screen.
    virtual void center() = 0;

    // While set, the user's request to close the window is refused and reported through
    // closeRequested instead.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;

    // Showing keeps the window's size and maximised state; it does not take the focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void focus() = 0;
    // Takes the window out of the minimised state.
    virtual void restore() = 0;

    virtual bool isVisible() const = 0;
    virtual bool isFocused() const = 0;
    virtual bool isMinimized() const = 0;

    // Hides and releases the window for good and asks the application to terminate, which runs
    // the host's quit hand-shake. Every later call does nothing.
    virtual void destroy() = 0;

Q_SIGNALS:
    // The user asked to close the window while closing is prevented; the window stays.
    void closeRequested();
    void focused();
    void blurred();
    void minimized();
    // The window left the minimised state.
    void restored();
    void shown();
    void hidden();
};
