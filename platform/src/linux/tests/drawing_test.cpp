// The window's text on a virtual X server: UTF-8 drawn one glyph a character, read back from a
// screenshot.

#include <kemro/platform/application.h>

#include <kemro/testing/environment.h>
#include <kemro/testing/program.h>
#include <kemro/testing/virtualdisplay.h>

#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kemro::platform {
namespace {

constexpr unsigned long windowBackground = 0xececec;
constexpr int lineSize = 20;

struct DestroyImage {
    void operator()(XImage *image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, DestroyImage>;

/// The pixels of the titled window once it shows anything but its background.
Image screenshot(Display *display, const std::string &title) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            char *name = nullptr;
            const bool titled = XFetchName(display, children[i], &name) && name && title == name;
            XFree(name);
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, children[i], &attributes);
            if (!titled || attributes.map_state != IsViewable) {
                continue;
            }
            Image image(XGetImage(display, children[i], 0, 0,
                                  static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
            for (int y = 0; image && y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    if ((XGetPixel(image.get(), x, y) & 0xffffff) != windowBackground) {
                        XFree(children);
                        return image;
                    }
                }
            }
        }
        XFree(children);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

/// How wide the ink of each line of text is, top to bottom: the lines are rows with ink apart
/// from rows without.
std::vector<int> inkWidths(XImage *image) {
    std::vector<int> widths;
    bool inLine = false;
    for (int y = 0; y < image->height; ++y) {
        int left = image->width, right = -1;
        for (int x = 0; x < image->width; ++x) {
            if ((XGetPixel(image, x, y) & 0xffffff) != windowBackground) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) {
            widths.push_back(0);
            inLine = true;
        }
        widths.back() = std::max(widths.back(), right - left + 1);
    }
    return widths;
}

TEST(Drawing, DrawsUtf8TextOneGlyphACharacter) {
    if (std::string(XVFB).empty() || access(XVFB, X_OK) != 0) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    pid_t server = -1;
    const auto display = test::startVirtualDisplay(XVFB, server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const test::ScopedEnvironment environment{{"DISPLAY", display}};

    // Each line beside one of ASCII letters of about the same shapes: drawn byte by byte, each
    // character past ASCII would show as two or three glyphs.
    const std::pair<std::string, std::string> lines[] = {
        {"\u00fc\u00e9\u00d6\u00f1\u00e5", "ueOna"},
        {"\u2018quoted\u2019 \u201cand\u201d", "'quoted' \"and\""},
        {"Stra\u00dfe \u00c5ngstr\u00f6m", "Strabe Angstrom"},
    };
    std::vector<View> stack;
    for (const auto &[utf8, ascii] : lines) {
        for (const auto *line : {&utf8, &ascii}) {
            stack.push_back(text(*line, lineSize));
            stack.push_back(spacer(lineSize));
        }
    }
    const WindowGroup group{"Drawing", 400, 460, false, [&stack] { return vstack(stack); }};

    auto &application = Application::shared();
    std::vector<int> widths;
    std::thread reader([&] {
        if (Display *x = XOpenDisplay(display.c_str())) {
            if (const auto image = screenshot(x, group.title)) {
                widths = inkWidths(image.get());
            }
            XCloseDisplay(x);
        }
        application.mainQueue().async([&application] { application.terminate(); });
    });
    AppDelegate delegate;
    EXPECT_EQ(application.run(delegate, group), 0);
    reader.join();
    test::stopProgram(server);

    ASSERT_EQ(widths.size(), 2 * std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const int utf8 = widths[2 * i];
        const int ascii = widths[2 * i + 1];
        EXPECT_GT(ascii, 0) << lines[i].second;
        EXPECT_LE(std::abs(utf8 - ascii), ascii / 8) << lines[i].first << " beside " << ascii;
    }
}

} // namespace
} // namespace kemro::platform
