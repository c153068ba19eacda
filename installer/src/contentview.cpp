// The installer window's content: the captions, the install button's states, the alert and log.

#include "contentview.h"

#include "installcommand.h"
#include "logfile.h"
#include "selectinputmethod.h"

#include <kemro/buildsettings.h>
#include <kemro/platform/bundle.h>
#include <kemro/platform/dates.h>
#include <kemro/platform/text.h>
#include <kemro/platform/user.h>
#include <kemro/platform/workspace.h>

#include <unistd.h>

#include <array>
#include <cstdio>

namespace kemro::installer {
namespace {

using platform::Color;
using platform::View;

constexpr int defaultInset = 8;

constexpr std::array<std::string_view, 3> installLabels{"Install", "Installing", "Start typing"};
constexpr std::array<Color, 3> installColors{Color::Blue, Color::Gray, Color::Green};

void say(const std::string &message) {
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
}

std::string briefMessage(const platform::ErrorDictionary &error) {
    const auto found = error.find(platform::errorBriefMessageKey);
    if (found != error.end()) {
        if (const auto *text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return "Unknown Error";
}

bool isCancellation(const platform::ErrorDictionary &error) {
    const auto found = error.find(platform::errorNumberKey);
    if (found == error.end()) {
        return false;
    }
    const auto *number = std::get_if<std::int64_t>(&found->second);
    return number && *number == platform::userCanceledErrorNumber;
}

} // namespace

ContentView::ContentView(Services services) : services_(std::move(services)) {}

void ContentView::setErrorMsg(std::optional<std::string> message) {
    hasError_.set(message.has_value());
    errorMsg_.set(std::move(message));
}

View ContentView::body() {
    std::vector<View> stack;
    if (auto icon = this->icon()) {
        stack.push_back(platform::image(*icon, 100, 100));
    }
    stack.push_back(platform::text("Kemro5 macOS", 20));
    stack.push_back(platform::spacer(10));
    stack.push_back(platform::text(std::string(build::edition)));
    stack.push_back(platform::spacer(5));
    stack.push_back(revisionButton());
    stack.push_back(platform::spacer(5));
    stack.push_back(platform::text(getDate(build::buildTime)));
    stack.push_back(platform::spacer(50));
    stack.push_back(installButton());

    auto root = platform::vstack(std::move(stack));
    root.overlays.push_back({platform::Binding<bool>::readOnly(
        [this] { return *state_ == InstallationState::installing; })});
    return root;
}

std::optional<std::string> ContentView::icon() {
    auto icon = platform::imageResource("kemro", "icns");
    auto rejected = icon ? std::nullopt : platform::pathForResource("kemro", "icns");
    // Said once for each file, not at every redraw.
    if (rejected && rejected != rejectedIcon_) {
        say("'" + *rejected + "' is not an icon file; no icon is shown.");
    }
    rejectedIcon_ = std::move(rejected);
    return icon;
}

View ContentView::revisionButton() {
    auto view = platform::button("revision", std::string(build::revision.substr(0, 7)), [] {
        if (const auto page = platform::Url::parse(build::revisionPage)) {
            platform::openUrl(*page);
        }
    });
    view.foreground = Color::Blue;
    view.focusable = false;

    std::vector<platform::AlertButton> buttons{{"OK", [this] { setErrorMsg(std::nullopt); }}};
    if (!*sudoError_ && *logOfThisRun_) {
        buttons.push_back({"Copy log", [this] {
                               services_.pasteboard.clearContents();
                               services_.pasteboard.setString(logContent_->value_or(""));
                           }});
    }
    view.alerts.push_back(
        {"Error", errorMsg_->value_or("Unknown Error"), std::move(buttons), hasError_.binding()});
    return view;
}

View ContentView::installButton() {
    const auto index = static_cast<std::size_t>(*state_);
    auto view = platform::button("install", std::string(installLabels[index]),
                                 [this] { installButtonPressed(); });
    view.padding = 2 * defaultInset;
    view.largeControl = true;
    view.enabled = *state_ != InstallationState::installing;
    view.foreground = Color::White;
    view.background = installColors[index];
    view.cornerRadius = 5;
    return view;
}

void ContentView::installButtonPressed() {
    if (*state_ != InstallationState::pending) {
        selectInputMethod(services_.registry);
        services_.terminate();
        return;
    }
    state_.set(InstallationState::installing);
    sudoError_.set(false);
    services_.globalQueue.async([self = shared_from_this()] {
        const bool succeeded = self->executeInstallScript();
        self->services_.mainQueue.async([self, succeeded] {
            self->state_.set(succeeded ? InstallationState::success : InstallationState::pending);
        });
    });
}

bool ContentView::executeInstallScript() {
    const auto resources = platform::resourcePath();
    if (!resources) {
        say("Resources not found");
        return false;
    }
    const auto script = platform::pathForResource("install", "sh");
    if (!script) {
        say("install.sh not found");
        return false;
    }
    const auto user = platform::userName();
    const auto log = platform::fixedPath(logFilePath);
    const auto compiled = platform::AppleScript::compile(platform::administratorShellScript(
        installCommand(*script, user, *resources, log, geteuid())));
    if (!compiled) {
        return false;
    }
    const auto before = identityAt(log);
    const auto error = compiled->execute(services_.elevation);
    if (!error) {
        return true;
    }
    auto message = briefMessage(*error);
    if (isCancellation(*error)) {
        services_.mainQueue.async([self = shared_from_this(), message = std::move(message)] {
            self->setErrorMsg(message);
            self->sudoError_.set(true);
            self->logOfThisRun_.set(false);
        });
    } else {
        services_.mainQueue.async(
            [self = shared_from_this(), message = std::move(message), log, before] {
                self->setErrorMsg(message);
                self->readLog(log, before);
            });
    }
    return false;
}

void ContentView::readLog(const std::string &path, const std::optional<FileIdentity> &before) {
    logContent_.set(std::nullopt);
    const auto read = readFreshLog(path, before, geteuid());
    logOfThisRun_.set(std::holds_alternative<std::string>(read));
    if (std::holds_alternative<NotThisRun>(read)) {
        return;
    }
    if (const auto *error = std::get_if<ReadError>(&read)) {
        say("Error reading log file: " + error->description);
        return;
    }
    const auto &bytes = std::get<std::string>(read);
    if (platform::isValidUtf8(bytes)) {
        logContent_.set(bytes);
    }
}

std::string getDate(std::string_view buildTime) {
    const auto time = platform::parseIso8601(buildTime);
    return time ? platform::formatMediumDateTime(*time) : "Unknown";
}

} // namespace kemro::installer
