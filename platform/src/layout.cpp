// Measures and places the views of a vertical stack, and lays out an alert and its message.

#include "layout.h"

#include <algorithm>
#include <utility>

namespace kemro::platform {
namespace {

struct Size {
    int width = 0;
    int height = 0;
};

constexpr int largeControlExtra = 4;

Size measure(const View &view, const TextMetrics &metrics) {
    Size size;
    switch (view.kind) {
    case ViewKind::VStack:
        for (const auto &child : view.children) {
            const auto inner = measure(child, metrics);
            size.width = std::max(size.width, inner.width);
            size.height += inner.height;
        }
        break;
    case ViewKind::Image:
    case ViewKind::Spacer:
        break;
    case ViewKind::Text:
        size = {metrics.width(view.text, view.fontSize), metrics.lineHeight(view.fontSize)};
        break;
    case ViewKind::Button:
        size = {metrics.width(view.text, view.fontSize),
                metrics.lineHeight(view.fontSize) + (view.largeControl ? largeControlExtra : 0)};
        break;
    }
    size.width += 2 * view.padding;
    size.height += 2 * view.padding;
    return {view.width ? view.width : size.width, view.height ? view.height : size.height};
}

void place(const View &view, int centreX, int top, const TextMetrics &metrics,
           std::vector<Placed> &placed) {
    const auto size = measure(view, metrics);
    if (view.kind != ViewKind::VStack) {
        placed.push_back({&view, {centreX - size.width / 2, top, size.width, size.height}});
        return;
    }
    for (const auto &child : view.children) {
        place(child, centreX, top, metrics, placed);
        top += measure(child, metrics).height;
    }
}

/// Splits at blanks and line breaks into lines no wider than `width`; a word that is wider on
/// its own is cut.
std::vector<std::string> wrap(std::string_view text, int width, const TextMetrics &metrics) {
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [&](const std::string &candidate) {
        return metrics.width(candidate, alertFontSize) <= width;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            lines.push_back(std::exchange(line, {}));
            continue;
        }
        line += c;
        if (!fits(line)) {
            const auto blank = line.rfind(' ');
            if (blank != std::string::npos && blank > 0) {
                lines.push_back(line.substr(0, blank));
                line.erase(0, blank + 1);
            } else {
                line.pop_back();
                lines.push_back(std::exchange(line, std::string(1, c)));
            }
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace

std::vector<Placed> layoutStack(const View &root, int windowWidth, int windowHeight,
                                const TextMetrics &metrics) {
    std::vector<Placed> placed;
    const auto size = measure(root, metrics);
    place(root, windowWidth / 2, (windowHeight - size.height) / 2, metrics, placed);
    return placed;
}

AlertLayout layoutAlert(const Alert &alert, int windowWidth, int windowHeight,
                        const TextMetrics &metrics) {
    constexpr int margin = 16;
    constexpr int maxMessageLines = 12;
    constexpr int buttonGap = 8;
    AlertLayout layout;
    const int panelWidth = windowWidth - 2 * 40;
    const int textWidth = panelWidth - 2 * margin;
    const int line = metrics.lineHeight(alertFontSize);
    auto lines = wrap(alert.message, textWidth, metrics);
    if (lines.size() > maxMessageLines) {
        lines.resize(maxMessageLines);
        lines.back() += " …";
    }
    const int buttonHeight = line + 12;
    const int height = margin + metrics.lineHeight(alertTitleSize) + margin / 2 +
                       static_cast<int>(lines.size()) * line + margin + buttonHeight + margin;
    layout.panel = {(windowWidth - panelWidth) / 2, std::max(0, (windowHeight - height) / 2),
                    panelWidth, height};
    int y = layout.panel.y + margin;
    layout.title = {layout.panel.x + margin, y, textWidth, metrics.lineHeight(alertTitleSize)};
    y += layout.title.height + margin / 2;
    for (auto &text : lines) {
        layout.messageLines.push_back(
            {std::move(text), {layout.panel.x + margin, y, textWidth, line}});
        y += line;
    }
    y += margin;
    int right = layout.panel.x + panelWidth - margin;
    layout.buttons.resize(alert.buttons.size());
    for (std::size_t i = alert.buttons.size(); i-- > 0;) {
        const int width = metrics.width(alert.buttons[i].label, alertFontSize) + 24;
        layout.buttons[i] = {right - width, y, width, buttonHeight};
        right -= width + buttonGap;
    }
    return layout;
}

} // namespace kemro::platform
