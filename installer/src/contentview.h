// ContentView, the installer window's content, and the services that the application gives it.
#pragma once

#include "logfile.h"

#include <kemro/platform/applescript.h>
#include <kemro/platform/dispatch.h>
#include <kemro/platform/inputsources.h>
#include <kemro/platform/pasteboard.h>
#include <kemro/platform/view.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kemro::installer {

enum class InstallationState { pending = 0, installing = 1, success = 2 };

/// What the window needs from the application; tests give their own.
struct Services {
    platform::MainQueue &mainQueue;
    platform::WorkQueue &globalQueue;
    platform::Pasteboard &pasteboard;
    platform::Elevation elevation;
    platform::InputSourceRegistry registry;
    std::function<void()> terminate;
};

/// The installer window's content. Work items hold it alive, so that an install still running
/// when the window goes away finishes safely; create it with `std::make_shared`.
class ContentView : public std::enable_shared_from_this<ContentView> {
public:
    explicit ContentView(Services services);

    /// Built afresh from the state on the main thread.
    platform::View body();

    /// Runs the install script with administrator rights; true when it ran and succeeded. Runs
    /// on a background work item and changes the view state through the main queue only.
    bool executeInstallScript();

    InstallationState state() const { return *state_; }
    bool hasError() const { return *hasError_; }
    bool sudoError() const { return *sudoError_; }
    const std::optional<std::string> &errorMsg() const { return *errorMsg_; }
    const std::optional<std::string> &logContent() const { return *logContent_; }

private:
    void setErrorMsg(std::optional<std::string> message);
    /// The icon file, when the resources hold one; says so when they hold another file there.
    std::optional<std::string> icon();
    void installButtonPressed();
    void readLog(const std::string &path, const std::optional<FileIdentity> &before);
    platform::View revisionButton();
    platform::View installButton();

    Services services_;
    platform::State<InstallationState> state_{InstallationState::pending};
    platform::State<bool> hasError_{false};
    platform::State<bool> sudoError_{false};
    platform::State<std::optional<std::string>> errorMsg_{std::nullopt};
    platform::State<std::optional<std::string>> logContent_{std::nullopt};
    // Whether the script of the last failed run wrote a log to copy, readable or not as text.
    platform::State<bool> logOfThisRun_{false};
    // The file at the icon's name last found not to be an icon file, on the main thread only.
    std::optional<std::string> rejectedIcon_;
};

/// The build time in the current locale's medium style, or "Unknown" when it does not parse.
std::string getDate(std::string_view buildTime);

} // namespace kemro::installer
