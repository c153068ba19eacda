// The Linux window loop on Xlib: drawing the views with Xft, clicks, the spinner, alerts, the
// clipboard.

#include <kemro/platform/application.h>
#include <kemro/platform/pasteboard.h>
#include <kemro/platform/text.h>

#include "backend.h"
#include "layout.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <unistd.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kemro::platform {
namespace {

constexpr std::array<unsigned long, 6> rgb{0xffffff, 0x1d1d1f, 0xffffff,
                                           0x007aff, 0x8e8e93, 0x34c759};
constexpr unsigned long windowBackground = 0xececec;
constexpr unsigned long panelBackground = 0xf8f8f8;
constexpr int spinnerFrameMs = 80;

// The window offers the general pasteboard's text as the clipboard once it changed.
std::atomic<bool> generalPasteboardChanged = false;

/// Readable while the main queue has been given work since it was last drained, so that the
/// window loop can wait for both.
class WakePipe {
public:
    WakePipe() {
        std::array<int, 2> fds{};
        if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::runtime_error("Failed to create pipe");
        }
        read_ = fds[0];
        write_ = fds[1];
    }
    ~WakePipe() {
        close(read_);
        close(write_);
    }
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;

    int descriptor() const { return read_; }

    void wake() {
        // A full pipe is readable anyway.
        const char byte = 0;
        [[maybe_unused]] const auto written = write(write_, &byte, 1);
    }

    void drain() {
        std::array<char, 64> bytes;
        while (read(read_, bytes.data(), bytes.size()) > 0) {
        }
    }

private:
    int read_ = -1;
    int write_ = -1;
};

/// 24-bit TrueColor is what Xvfb and every desktop give; other visuals get the nearest pixel.
unsigned long pixel(Display *display, unsigned long colour) {
    XColor exact{};
    exact.red = static_cast<unsigned short>(((colour >> 16) & 0xff) * 257);
    exact.green = static_cast<unsigned short>(((colour >> 8) & 0xff) * 257);
    exact.blue = static_cast<unsigned short>((colour & 0xff) * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &exact);
    return exact.pixel;
}

/// Loads fontconfig's configuration, once a process. Fontconfig loses a block of it as it reads
/// it, which is no leak of the window's: a leak checker is told to let that load be.
void loadFontConfiguration() {
#ifdef __SANITIZE_ADDRESS__
    const __lsan::ScopedDisabler disabler;
#endif
    FcInit();
}

/// The window's fonts, fontconfig's best match for a sans-serif face at each pixel size, which
/// draw UTF-8 text through Xft.
class Fonts {
public:
    explicit Fonts(Display *display) : display_(display) { loadFontConfiguration(); }
    ~Fonts() {
        for (const auto &[size, font] : fonts_) {
            XftFontClose(display_, font);
        }
    }
    Fonts(const Fonts &) = delete;
    Fonts &operator=(const Fonts &) = delete;

    XftFont *get(int size) {
        if (auto found = fonts_.find(size); found != fonts_.end()) {
            return found->second;
        }
        std::unique_ptr<FcPattern, void (*)(FcPattern *)> pattern(FcPatternCreate(),
                                                                  FcPatternDestroy);
        FcPatternAddString(pattern.get(), FC_FAMILY,
                           reinterpret_cast<const FcChar8 *>("sans-serif"));
        FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, size);
        FcResult result = FcResultNoMatch;
        // The match is handed to the font, which frees it.
        FcPattern *match = XftFontMatch(display_, DefaultScreen(display_), pattern.get(), &result);
        XftFont *font = match ? XftFontOpenPattern(display_, match) : nullptr;
        if (!font) {
            if (match) {
                FcPatternDestroy(match);
            }
            throw std::runtime_error("No font to draw text with; install one, such as "
                                     "fonts-dejavu-core");
        }
        return fonts_[size] = font;
    }

    /// How far the text advances; any bytes are measured as they are drawn.
    int width(std::string_view text, int size) { return advance(toValidUtf8(text), size); }

    /// How far the well-formed UTF-8 text advances.
    int advance(std::string_view valid, int size) {
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display_, get(size), reinterpret_cast<const FcChar8 *>(valid.data()),
                           static_cast<int>(valid.size()), &extents);
        return extents.xOff;
    }

    TextMetrics metrics() {
        return {[this](std::string_view text, int size) { return width(text, size); },
                [this](int size) {
                    const auto *font = get(size);
                    return font->ascent + font->descent;
                }};
    }

private:
    Display *display_;
    std::map<int, XftFont *> fonts_;
};

/// The Xft colours that text is drawn in, allocated once each.
class TextColours {
public:
    explicit TextColours(Display *display) : display_(display) {}
    ~TextColours() {
        for (auto &[rgb, colour] : colours_) {
            XftColorFree(display_, visual(), colormap(), &colour);
        }
    }
    TextColours(const TextColours &) = delete;
    TextColours &operator=(const TextColours &) = delete;

    const XftColor &get(unsigned long rgb) {
        if (auto found = colours_.find(rgb); found != colours_.end()) {
            return found->second;
        }
        XRenderColor value{};
        value.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
        value.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
        value.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
        value.alpha = 0xffff;
        XftColor colour{};
        XftColorAllocValue(display_, visual(), colormap(), &value, &colour);
        return colours_[rgb] = colour;
    }

private:
    Visual *visual() const { return DefaultVisual(display_, DefaultScreen(display_)); }
    Colormap colormap() const { return DefaultColormap(display_, DefaultScreen(display_)); }

    Display *display_;
    std::map<unsigned long, XftColor> colours_;
};

class Window {
public:
    Window(Display *display, const WindowGroup &group)
        : display_(display), group_(group), fonts_(display), colours_(display) {
        // A system without a font fails here, before any window shows.
        fonts_.get(alertFontSize);
        const int screen = DefaultScreen(display);
        window_ = XCreateSimpleWindow(
            display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(group.width),
            static_cast<unsigned>(group.height), 0, 0, pixel(display, windowBackground));
        XStoreName(display, window_, group.title.c_str());
        if (!group.resizable) {
            std::unique_ptr<XSizeHints, int (*)(void *)> hints(XAllocSizeHints(), XFree);
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = group.width;
            hints->min_height = hints->max_height = group.height;
            XSetWMNormalHints(display, window_, hints.get());
        }
        deleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
        clipboard_ = XInternAtom(display, "CLIPBOARD", False);
        utf8_ = XInternAtom(display, "UTF8_STRING", False);
        targets_ = XInternAtom(display, "TARGETS", False);
        XSetWMProtocols(display, window_, &deleteWindow_, 1);
        XSelectInput(display, window_, ExposureMask | ButtonPressMask | ButtonReleaseMask);
        gc_ = XCreateGC(display, window_, 0, nullptr);
        // Copying the back buffer would otherwise send a NoExpose each frame, which wakes the
        // loop to draw again: the window would redraw without end.
        XSetGraphicsExposures(display, gc_, False);
        buffer_ = XCreatePixmap(display, window_, static_cast<unsigned>(group.width),
                                static_cast<unsigned>(group.height),
                                static_cast<unsigned>(DefaultDepth(display, screen)));
        textDraw_ = XftDrawCreate(display, buffer_, DefaultVisual(display, screen),
                                  DefaultColormap(display, screen));
        XMapWindow(display, window_);
    }

    ~Window() {
        XftDrawDestroy(textDraw_);
        XFreePixmap(display_, buffer_);
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, window_);
    }

    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    /// Handles one event; false when the user asked to close the window.
    bool handle(const XEvent &event) {
        switch (event.type) {
        case ClientMessage:
            return static_cast<Atom>(event.xclient.data.l[0]) != deleteWindow_;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                click(event.xbutton.x, event.xbutton.y);
            }
            break;
        case SelectionRequest:
            answer(event.xselectionrequest);
            break;
        default:
            break;
        }
        return true;
    }

    void draw() {
        const auto root = group_.content();
        auto metrics = fonts_.metrics();
        fill({0, 0, group_.width, group_.height}, windowBackground, 0);
        for (const auto &placed : layoutStack(root, group_.width, group_.height, metrics)) {
            drawLeaf(*placed.view, placed.frame);
        }
        if (isOverlayPresented(root)) {
            drawSpinner();
        }
        if (const Alert *alert = presentedAlert(root)) {
            drawAlert(*alert, metrics);
        }
        XCopyArea(display_, buffer_, window_, gc_, 0, 0, static_cast<unsigned>(group_.width),
                  static_cast<unsigned>(group_.height), 0, 0);
        XFlush(display_);
    }

    bool animating() { return isOverlayPresented(group_.content()); }

    /// Offers the pasteboard's text to other programs as the clipboard.
    void claimClipboard() {
        XSetSelectionOwner(display_, clipboard_, Pasteboard::general().string() ? window_ : None,
                           CurrentTime);
    }

private:
    void click(int x, int y) {
        const auto root = group_.content();
        auto metrics = fonts_.metrics();
        if (const Alert *alert = presentedAlert(root)) {
            const auto layout = layoutAlert(*alert, group_.width, group_.height, metrics);
            for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
                if (layout.buttons[i].contains(x, y)) {
                    pressAlertButton(root, alert->buttons[i].label);
                    return;
                }
            }
            return;
        }
        for (const auto &placed : layoutStack(root, group_.width, group_.height, metrics)) {
            if (placed.view->kind == ViewKind::Button && placed.frame.contains(x, y)) {
                press(root, placed.view->id);
                return;
            }
        }
    }

    void answer(const XSelectionRequestEvent &request) {
        // The requestor may be gone by now, and any client can send a request naming any window:
        // the errors of the answer must not end the program, as Xlib's default handler would.
        XSync(display_, False);
        const auto previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        writeAnswer(request);
        XSync(display_, False);
        XSetErrorHandler(previous);
    }

    void writeAnswer(const XSelectionRequestEvent &request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const auto text = Pasteboard::general().string();
        if (text && request.target == targets_) {
            const Atom offered[] = {targets_, utf8_, XA_STRING};
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(offered), 3);
            reply.property = request.property;
        } else if (text && (request.target == utf8_ || request.target == XA_STRING)) {
            XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(text->data()),
                            static_cast<int>(text->size()));
            reply.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
    }

    void fill(const Rect &rect, unsigned long colour, int radius) {
        XSetForeground(display_, gc_, pixel(display_, colour));
        const auto w = static_cast<unsigned>(rect.width);
        const auto h = static_cast<unsigned>(rect.height);
        if (radius <= 0) {
            XFillRectangle(display_, buffer_, gc_, rect.x, rect.y, w, h);
            return;
        }
        const int d = 2 * radius;
        const auto ud = static_cast<unsigned>(d);
        XFillRectangle(display_, buffer_, gc_, rect.x + radius, rect.y,
                       static_cast<unsigned>(rect.width - d), h);
        XFillRectangle(display_, buffer_, gc_, rect.x, rect.y + radius, w,
                       static_cast<unsigned>(rect.height - d));
        const int right = rect.x + rect.width - d;
        const int bottom = rect.y + rect.height - d;
        for (const auto &[x, y] : {std::pair{rect.x, rect.y}, std::pair{right, rect.y},
                                   std::pair{rect.x, bottom}, std::pair{right, bottom}}) {
            XFillArc(display_, buffer_, gc_, x, y, ud, ud, 0, 360 * 64);
        }
    }

    void drawText(std::string_view text, int size, unsigned long colour, int centreX, int top) {
        XftFont *font = fonts_.get(size);
        const auto shown = toValidUtf8(text);
        XftDrawStringUtf8(textDraw_, &colours_.get(colour), font,
                          centreX - fonts_.advance(shown, size) / 2, top + font->ascent,
                          reinterpret_cast<const FcChar8 *>(shown.data()),
                          static_cast<int>(shown.size()));
    }

    void drawLeaf(const View &view, const Rect &frame) {
        const int centreX = frame.x + frame.width / 2;
        switch (view.kind) {
        case ViewKind::Image:
            // Apple icon files are not decoded here; a frame marks the icon's place.
            fill(frame, rgb[static_cast<std::size_t>(Color::Gray)], 12);
            fill({frame.x + 3, frame.y + 3, frame.width - 6, frame.height - 6}, windowBackground,
                 10);
            drawText("K5", 20, rgb[static_cast<std::size_t>(Color::Blue)], centreX,
                     frame.y + frame.height / 2 - 10);
            break;
        case ViewKind::Text:
        case ViewKind::Button: {
            if (view.background != Color::Clear) {
                fill(frame, rgb[static_cast<std::size_t>(view.background)], view.cornerRadius);
            }
            const int textTop =
                frame.y + (frame.height - fonts_.metrics().lineHeight(view.fontSize)) / 2;
            drawText(view.text, view.fontSize, rgb[static_cast<std::size_t>(view.foreground)],
                     centreX, textTop);
            break;
        }
        case ViewKind::VStack:
        case ViewKind::Spacer:
            break;
        }
    }

    void drawSpinner() {
        constexpr int size = 80;
        constexpr int spokes = 8;
        const int cx = group_.width / 2;
        const int cy = group_.height / 2;
        fill({cx - size / 2, cy - size / 2, size, size}, panelBackground, 10);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto phase =
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count() / spinnerFrameMs;
        XSetLineAttributes(display_, gc_, 3, LineSolid, CapRound, JoinRound);
        for (int i = 0; i < spokes; ++i) {
            const double angle = 2 * M_PI * i / spokes;
            const auto shade =
                static_cast<unsigned long>(0x40 + 0x18 * ((i - phase % spokes + spokes) % spokes));
            XSetForeground(display_, gc_, pixel(display_, shade * 0x010101));
            XDrawLine(display_, buffer_, gc_, cx + static_cast<int>(10 * std::cos(angle)),
                      cy + static_cast<int>(10 * std::sin(angle)),
                      cx + static_cast<int>(22 * std::cos(angle)),
                      cy + static_cast<int>(22 * std::sin(angle)));
        }
        XSetLineAttributes(display_, gc_, 0, LineSolid, CapButt, JoinMiter);
    }

    void drawAlert(const Alert &alert, const TextMetrics &metrics) {
        const auto layout = layoutAlert(alert, group_.width, group_.height, metrics);
        fill({layout.panel.x - 1, layout.panel.y - 1, layout.panel.width + 2,
              layout.panel.height + 2},
             rgb[static_cast<std::size_t>(Color::Gray)], 10);
        fill(layout.panel, panelBackground, 10);
        const int centre = layout.panel.x + layout.panel.width / 2;
        drawText(alert.title, alertTitleSize, rgb[1], centre, layout.title.y);
        for (const auto &[line, frame] : layout.messageLines) {
            drawText(line, alertFontSize, rgb[1], centre, frame.y);
        }
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const auto &frame = layout.buttons[i];
            const bool primary = i + 1 == layout.buttons.size();
            fill(frame, primary ? rgb[3] : rgb[4], 5);
            drawText(alert.buttons[i].label, alertFontSize, rgb[2], frame.x + frame.width / 2,
                     frame.y + (frame.height - metrics.lineHeight(alertFontSize)) / 2);
        }
    }

    Display *display_;
    const WindowGroup &group_;
    Fonts fonts_; // Before the window: freed after it.
    TextColours colours_;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    Pixmap buffer_ = 0;
    XftDraw *textDraw_ = nullptr;
    Atom deleteWindow_ = 0;
    Atom clipboard_ = 0;
    Atom utf8_ = 0;
    Atom targets_ = 0;
};

} // namespace

int Application::run(AppDelegate &delegate, const WindowGroup &group) {
    std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "Cannot open the display; is DISPLAY set?\n");
        return 1;
    }
    std::optional<Window> opened;
    try {
        opened.emplace(display.get(), group);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    auto &window = *opened;
    WakePipe wakePipe;
    main_.setWakeHandler([&wakePipe] { wakePipe.wake(); });

    while (!terminating_) {
        while (XPending(display.get()) > 0 && !terminating_) {
            XEvent event;
            XNextEvent(display.get(), &event);
            if (!window.handle(event) &&
                delegate.applicationShouldTerminateAfterLastWindowClosed()) {
                terminate();
            }
        }
        wakePipe.drain();
        main_.drain();
        if (generalPasteboardChanged.exchange(false)) {
            window.claimClipboard();
        }
        if (terminating_) {
            break;
        }
        window.draw();
        // Drawing waits for the server's replies, and Xlib queues the events that come in
        // meanwhile: the socket no longer shows them, so waiting on it would leave a click
        // unhandled until something else arrives.
        if (XPending(display.get()) > 0) {
            continue;
        }
        std::array<pollfd, 2> waits{
            {{ConnectionNumber(display.get()), POLLIN, 0}, {wakePipe.descriptor(), POLLIN, 0}}};
        poll(waits.data(), waits.size(), window.animating() ? spinnerFrameMs : -1);
    }
    main_.setWakeHandler({});
    return 0;
}

void backend::pasteboardChanged(const Pasteboard &pasteboard) {
    if (&pasteboard == &Pasteboard::general()) {
        generalPasteboardChanged = true;
    }
}

} // namespace kemro::platform
