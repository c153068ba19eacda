// Measures and places the views of a vertical stack, and lays out an alert and its message.

#include "layout.h"

#include <kemro/platform/text.h>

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

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

/// Where the last character of the well-formed UTF-8 text starts.
std::size_t lastCharacter(std::string_view text) {
    auto start = text.size() - 1;
    while (start > 0 && isContinuation(text[start])) {
        --start;
    }
    return start;
}

/// Moves what follows the last place a line of `line` may end before `end` into the returned
/// rest: after a blank, which goes, or after a "/" of a path, which stays. A line that has no such
/// place, or only a leading blank, is cut before `end`.
std::string breakLine(std::string &line, std::size_t end) {
    const auto at = end == 0 ? std::string::npos : line.find_last_of(" /", end - 1);
    if (at == std::string::npos || (at == 0 && line[0] == ' ')) {
        auto rest = line.substr(end);
        line.erase(end);
        return rest;
    }
    auto rest = line.substr(at + 1);
    line.erase(line[at] == ' ' ? at : at + 1);
    return rest;
}

/// Splits the well-formed UTF-8 text at line breaks and into lines no wider than `width`, never
/// within a character; stops once it has more than `maxLines` lines.
std::vector<std::string> wrap(std::string_view text, int width, std::size_t maxLines,
                              const TextMetrics &metrics) {
    const auto fits = [&](std::string_view candidate) {
        return metrics.width(candidate, alertFontSize) <= width;
    };
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size() && lines.size() <= maxLines;) {
        if (text[i] == '\n') {
            lines.push_back(std::exchange(line, {}));
            ++i;
            continue;
        }
        auto next = i + 1;
        while (next < text.size() && isContinuation(text[next])) {
            ++next;
        }
        line += text.substr(i, next - i);
        i = next;
        // The line fitted before its last character; what is broken off it may still not.
        for (auto last = lastCharacter(line); !fits(line) && last > 0; last = lastCharacter(line)) {
            auto rest = breakLine(line, last);
            lines.push_back(std::exchange(line, std::move(rest)));
        }
    }
    if (lines.size() <= maxLines) {
        lines.push_back(line);
    }
    return lines;
}

/// The first `maxLines` lines, the last ending in an ellipsis that fits when more were cut.
void truncate(std::vector<std::string> &lines, std::size_t maxLines, int width,
              const TextMetrics &metrics) {
    if (lines.size() <= maxLines) {
        return;
    }
    lines.resize(maxLines);
    auto &last = lines.back();
    constexpr std::string_view ellipsis = " \u2026";
    while (!last.empty() && metrics.width(last + std::string(ellipsis), alertFontSize) > width) {
        last.erase(lastCharacter(last));
    }
    last += ellipsis;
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
    constexpr std::size_t maxMessageLines = 12;
    constexpr int buttonGap = 8;
    AlertLayout layout;
    const int panelWidth = windowWidth - 2 * 40;
    const int textWidth = panelWidth - 2 * margin;
    const int line = metrics.lineHeight(alertFontSize);
    auto lines = wrap(toValidUtf8(alert.message), textWidth, maxMessageLines, metrics);
    truncate(lines, maxMessageLines, textWidth, metrics);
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
