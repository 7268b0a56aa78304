/*
 * Implements platform::UrlOpener with Qt, so callers depend on the interface alone.
 */
#pragma once

#include "common/platform/UrlOpener.h"

namespace tobrane::app {

class QtUrlOpener : public platform::UrlOpener {
public:
    void OpenUrl(const QString& url) override;
};

}  // namespace tobrane::app
