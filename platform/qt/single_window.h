#pragma once

#include "platform/desktop_runtime.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// One window per catalogue on Linux: the first start listens on a local
// socket in the abstract namespace, named after the user and the catalogue;
// a later start connects and is answered once the first window is at the
// front. The kernel removes the name with the process, so a crash leaves
// nothing behind, and nothing is written beside the catalogue.
class SingleWindow {
public:
    // bringToFront is called in the first start, for each later one.
    explicit SingleWindow(std::function<void()> bringToFront);
    ~SingleWindow();
    SingleWindow(const SingleWindow&) = delete;
    SingleWindow& operator=(const SingleWindow&) = delete;

    CatalogueClaim Claim(const std::string& key);

private:
    void AnswerLaterStarts();

    std::function<void()> bringToFront_;
    int listener_ = -1;
    std::unique_ptr<QSocketNotifier> laterStarts_;
};
