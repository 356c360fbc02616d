#pragma once

#include <QUrl>

#include <stdexcept>

// The system could not hand a URL on.
class UrlOpenerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens URLs with the system's handler for their scheme (the web browser for http and https).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the system took the URL; may throw UrlOpenerError.
    virtual bool openUrl(const QUrl& url) = 0;
};
