// Runs the installer's real window under a virtual X server of its own and clicks it.
#include <kemro/buildsettings.h>
#include <kemro/platform/inputsources.h>
#include <kemro/testing/program.h>
#include <kemro/testing/tempdir.h>
#include <kemro/testing/virtualdisplay.h>

#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned long installBlue = 0x007aff;
constexpr unsigned long successGreen = 0x34c759;

// Tests the condition first and then every 50 milliseconds, giving up after about 20 seconds. The
// condition may run many times, and callers use it to store what they found, such as the window.
template <typename Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

/// The centre of the pixels of one colour in the window's lower half.
std::optional<std::pair<int, int>> findColour(Display *display, Window window,
                                              unsigned long colour) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    // The window has its name before it is mapped, and reading an unmapped window's pixels is
    // an error that ends the process.
    if (attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    // `XDestroyImage` is a macro, so it needs a function around it to serve as a deleter.
    const auto destroy = [](XImage *image) { XDestroyImage(image); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap),
        destroy);
    if (!image) {
        return std::nullopt;
    }
    long sumX = 0, sumY = 0, count = 0;
    for (int y = attributes.height / 2; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            // The mask drops what lies above the 24 colour bits: a pixel of 0xff007aff still
            // matches 0x007aff.
            if ((XGetPixel(image.get(), x, y) & 0xffffff) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    // A few stray pixels do not make a button: 99 count as none, a solid block of 10 by 10 is
    // enough. This also keeps the division below from meeting a zero count.
    if (count < 100) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
}

// Looks only at direct children of the root window, where top-level windows stay as long as no
// window manager puts them into frames. The whole title must match; the result is 0 when no window
// has it.
Window findWindow(Display *display, const char *name) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        char *title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            found = std::string(title) == name ? children[i] : 0;
            XFree(title);
        }
    }
    XFree(children);
    return found;
}

/// A virtual X server of its own, the installer's environment and a way to click the window.
class InstallerWindow : public testing::Test {
protected:
    void SetUp() override {
        // A skip leaves `SetUp` here, but `TearDown` still runs, with `x` null and both process
        // numbers at -1.
        if (std::string(XVFB).empty() || access(XVFB, X_OK) != 0) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // The install script does nothing and succeeds, which is all the button needs to turn
        // green.
        const auto script = dir.write("Resources/install.sh", "#!/bin/sh\nexit 0\n");
        chmod(script.c_str(), 0755);
        dir.write("tmp/.keep");

        display = kemro::test::startVirtualDisplay(XVFB, server);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
    }

    // The connection is closed while the server still runs, as Xlib ends the process when it finds
    // its server gone.
    void TearDown() override {
        if (x) {
            XCloseDisplay(x);
        }
        kemro::test::stopProgram(installer);
        kemro::test::stopProgram(server);
    }

    // The installer and the tools that enrol and activate the input method get these same values,
    // so they share one registry inside the temporary directory.
    std::vector<std::string> environment() const {
        return {"KEMRO_BUNDLE_ROOT=" + dir.path(),
                "KEMRO_INPUT_SOURCE_REGISTRY=" + dir / "registry"};
    }

    void startInstaller() {
        auto variables = environment();
        variables.insert(
            variables.end(),
            {"DISPLAY=" + display, "KEMRO_INSTALLER_RESOURCES=" + dir / "Resources", "CI=1"});
        installer = kemro::test::startProgram({{INSTALLER}, variables});
    }

    /// Clicks the middle of the install button once it shows in `colour`.
    bool clickButton(unsigned long colour) {
        std::optional<std::pair<int, int>> button;
        // The window is looked up only until it is found and then kept for later clicks, while the
        // button is searched anew at each poll, since its colour changes.
        if (!waitFor([&] {
                window = window ? window : findWindow(x, "Kemro5Installer");
                return window && (button = findColour(x, window, colour));
            })) {
            return false;
        }
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        EXPECT_EQ(attributes.width, 400);
        EXPECT_EQ(attributes.height, 400);
        // The pointer moves in root coordinates. The window is a child of the root, so its own
        // position is the offset to add: a button at (200, 300) in a window at (10, 20) is clicked
        // at (210, 320). The -1 stands for the screen the pointer is on.
        XTestFakeMotionEvent(x, -1, attributes.x + button->first, attributes.y + button->second,
                             CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        // Xlib only queues requests. A caller that next waits for the process to end makes no X
        // call that would send them, so the click could stay in the queue.
        XFlush(x);
        return true;
    }

    kemro::test::TempDir dir;
    std::string display;
    Display *x = nullptr;
    Window window = 0;
    pid_t server = -1;
    pid_t installer = -1;
};

TEST_F(InstallerWindow, TheInstallButtonTurnsGreenAfterAnInstall) {
    startInstaller();
    ASSERT_TRUE(clickButton(installBlue));
    EXPECT_TRUE(waitFor([&] { return findColour(x, window, successGreen).has_value(); }));
}

TEST_F(InstallerWindow, OutlivesAClipboardRequestThatCannotBeAnswered) {
    startInstaller();
    // The event below needs the window as its owner and destination before any click has looked it
    // up.
    ASSERT_TRUE(waitFor([&] { return (window = findWindow(x, "Kemro5Installer")) != 0; }));
    // A requestor that is gone by the time of the answer, as any client can name.
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    // The server handles one connection's requests in order, so the window is destroyed before the
    // event is delivered.
    XDestroyWindow(x, gone);
    XEvent event{};
    auto &request = event.xselectionrequest;
    request.type = SelectionRequest;
    request.owner = window;
    request.requestor = gone;
    request.selection = XInternAtom(x, "CLIPBOARD", False);
    request.target = XInternAtom(x, "TARGETS", False);
    request.property = XInternAtom(x, "KEMRO_TEST", False);
    request.time = CurrentTime;
    // With no event mask, the server sends the event to the client that created the window, here
    // the installer.
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
    // Writing an answer to the destroyed window gives a BadWindow error, which ends the process
    // under Xlib's default handler. An install that still completes shows that the installer
    // survived.
    ASSERT_TRUE(clickButton(installBlue));
    EXPECT_TRUE(waitFor([&] { return findColour(x, window, successGreen).has_value(); }));
}

TEST_F(InstallerWindow, StartTypingSelectsTheEnrolledAndActivatedInputMethod) {
    const std::string bundleId(kemro::build::bundleIdentifier);
    const std::string sourceId(kemro::build::inputSourceIdentifier);
    // The mode is the source identifier without the bundle identifier and the separator after it:
    // "a.b" and "a.b.c" give "c". The source identifier must therefore begin with the bundle
    // identifier.
    dir.write("Library/Input Methods/Kemro5.app/Contents/InputSources.ini",
              "BundleID=" + bundleId + "\nInputModes=" + sourceId.substr(bundleId.size() + 1));
    for (const char *tool : {ENROL_BUNDLE, ACTIVATE_SOURCE}) {
        ASSERT_EQ(kemro::test::runProgram({{tool}, environment()}), 0) << tool;
    }

    startInstaller();
    ASSERT_TRUE(clickButton(installBlue));
    // Waiting for green makes sure that the install is over before the second click, which lands
    // on the same button in its new role.
    ASSERT_TRUE(clickButton(successGreen));
    int status = -1;
    // `waitpid` returns 0 while the installer runs, so the poll goes on until it has ended and
    // been reaped.
    EXPECT_TRUE(waitFor([&] { return waitpid(installer, &status, WNOHANG) == installer; }));
    // A reaped process number can be given to another process, so `TearDown` must not get it to
    // stop.
    installer = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the installer quits";

    const kemro::platform::InputSourceRegistry registry(dir / "registry");
    const auto mode = registry.list({bundleId, sourceId}, true);
    ASSERT_TRUE(mode && mode->size() == 1);
    EXPECT_TRUE(mode->front().selected);
}

} // namespace
