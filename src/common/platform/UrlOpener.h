#pragma once

#include <QString>

namespace tobrane::platform {

// Hands a web or mailto address to the user's default program; the result is not examined.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void OpenUrl(const QString& url) = 0;
};

}  // namespace tobrane::platform
