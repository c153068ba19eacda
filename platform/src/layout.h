// The layout of the window's view tree and of its alerts, apart from any drawing.
#pragma once

#include <kemro/platform/view.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kemro::platform {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

/// How big well-formed UTF-8 text is in the window's fonts.
struct TextMetrics {
    std::function<int(std::string_view text, int fontSize)> width;
    std::function<int(int fontSize)> lineHeight;
};

struct Placed {
    const View *view;
    Rect frame;
};

/// Places the leaves of a vertical stack, centred both ways in the window.
std::vector<Placed> layoutStack(const View &root, int windowWidth, int windowHeight,
                                const TextMetrics &metrics);

struct AlertLayout {
    Rect panel;
    Rect title;
    std::vector<std::pair<std::string, Rect>> messageLines;
    std::vector<Rect> buttons; // one per alert button, in order
};

inline constexpr int alertFontSize = 13;
inline constexpr int alertTitleSize = 14;

/// A centred panel with the title, the message and a row of buttons. The message, made
/// well-formed UTF-8, is wrapped to the panel after blanks and after the "/" of paths, and cut
/// with an ellipsis after twelve lines.
AlertLayout layoutAlert(const Alert &alert, int windowWidth, int windowHeight,
                        const TextMetrics &metrics);

} // namespace kemro::platform
