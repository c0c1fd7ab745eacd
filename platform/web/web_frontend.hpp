// The window front end of a web build: the canvas in the browser
// (platform/web/page/), none under node, where only --headless runs.
#pragma once

#include <string>

#include "platform/frontend.hpp"

namespace platform {

Frontend WebFrontend(const WindowOptions& options);
// The page's words for where the files are (page/browser_words.cpp).
std::vector<std::string> BrowserPlaces(const std::vector<SearchPathPlace>& paths);
std::vector<std::string> BrowserRunPlace(int number);
std::string WebFailure();

}  // namespace platform
