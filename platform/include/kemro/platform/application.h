// Application, its one window and the delegate asked when the window closes.
#pragma once

#include <kemro/platform/dispatch.h>
#include <kemro/platform/view.h>

#include <atomic>
#include <functional>
#include <string>

namespace kemro::platform {

class AppDelegate {
public:
    virtual ~AppDelegate();
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
};

/// The application's one window: its content, framed to a size in points.
struct WindowGroup {
    std::string title;
    int width = 0;
    int height = 0;
    /// False makes the window exactly the content's size.
    bool resizable = false;
    std::function<View()> content;
};

/// The process's application: the main queue, the global work queue and the window loop.
class Application {
public:
    static Application &shared();

    MainQueue &mainQueue() { return main_; }
    WorkQueue &globalQueue() { return global_; }

    /// Shows the window and handles its events and the main queue until `terminate`, or until
    /// the window closes and the delegate agrees. Returns the exit status: 1 when no window
    /// could be opened (the message is on standard error), else 0.
    int run(AppDelegate &delegate, const WindowGroup &window);

    /// Ends `run` after the current event or work item.
    void terminate() { terminating_ = true; }
    bool terminating() const { return terminating_; }

private:
    Application() = default;

    std::atomic<bool> terminating_ = false;
    MainQueue main_;
    // After the main queue: it is joined first, and its items post to the main queue.
    WorkQueue global_;
};

} // namespace kemro::platform
