// Building views, pressing their buttons and alerts, and rendering the tree as text for tests.

#include <kemro/platform/view.h>

#include <array>
#include <utility>

namespace kemro::platform {
namespace {

// Visits a view before its children, in order, and cannot stop early, so the searches below keep
// their first match with a !found test. Overlays and alerts are not children; visitors reach them
// through the view that holds them.
template <typename Visit>
void walk(const View &view, int depth, const Visit &visit) {
    visit(view, depth);
    for (const auto &child : view.children) {
        walk(child, depth + 1, visit);
    }
}

// Indexed by the enum's numeric value, as is kindNames, so the order of the names must match the
// enumerators of Color and ViewKind.
constexpr std::array<std::string_view, 6> colorNames{"clear", "primary", "white",
                                                     "blue",  "gray",    "green"};
constexpr std::array<std::string_view, 5> kindNames{"VStack", "Image", "Text", "Spacer", "Button"};

std::string describe(const View &view) {
    std::string line(kindNames[static_cast<std::size_t>(view.kind)]);
    switch (view.kind) {
    case ViewKind::VStack:
        break;
    case ViewKind::Image:
        line += " " + view.image + " ";
        line += std::to_string(view.width);
        line += 'x';
        line += std::to_string(view.height);
        break;
    case ViewKind::Text:
        line += " \"" + view.text + "\" size ";
        line += std::to_string(view.fontSize);
        break;
    case ViewKind::Spacer:
        line += ' ';
        line += std::to_string(view.height);
        break;
    case ViewKind::Button:
        line += " " + view.id + " \"" + view.text + "\" " +
                std::string(colorName(view.foreground)) + " on " +
                std::string(colorName(view.background)) + (view.enabled ? "" : " disabled");
        break;
    }
    return line;
}

} // namespace

std::string_view colorName(Color color) { return colorNames[static_cast<std::size_t>(color)]; }

// The kind is left at View's default, which renderText shows as VStack.
View vstack(std::vector<View> children) {
    View view;
    view.children = std::move(children);
    return view;
}

View text(std::string content, int fontSize) {
    View view;
    view.kind = ViewKind::Text;
    view.text = std::move(content);
    view.fontSize = fontSize;
    return view;
}

View spacer(int height) {
    View view;
    view.kind = ViewKind::Spacer;
    view.height = height;
    return view;
}

View image(std::string file, int width, int height) {
    View view;
    view.kind = ViewKind::Image;
    view.image = std::move(file);
    view.width = width;
    view.height = height;
    return view;
}

View button(std::string id, std::string label, std::function<void()> action) {
    View view;
    view.kind = ViewKind::Button;
    view.text = std::move(label);
    view.id = std::move(id);
    view.action = std::move(action);
    return view;
}

// Returns a pointer into root, valid only while that tree lives unchanged. If two buttons share an
// id, the first in walk order wins.
const View *findButton(const View &root, std::string_view id) {
    const View *found = nullptr;
    walk(root, 0, [&](const View &view, int) {
        if (!found && view.kind == ViewKind::Button && view.id == id) {
            found = &view;
        }
    });
    return found;
}

// Reads the bindings at the time of the call, so the same tree can give another answer after the
// state changes. With several alerts presented, the first in walk order is the one that
// pressAlertButton and renderText use.
const Alert *presentedAlert(const View &root) {
    const Alert *found = nullptr;
    walk(root, 0, [&](const View &view, int) {
        for (const auto &alert : view.alerts) {
            if (!found && alert.isPresented.get()) {
                found = &alert;
            }
        }
    });
    return found;
}

bool isOverlayPresented(const View &root) {
    bool presented = false;
    walk(root, 0, [&](const View &view, int) {
        for (const auto &overlay : view.overlays) {
            presented = presented || overlay.isPresented.get();
        }
    });
    return presented;
}

// A presented alert anywhere in the tree blocks the press, even one attached to another view.
// False means that no action ran.
bool press(const View &root, std::string_view id) {
    const View *target = findButton(root, id);
    if (!target || !target->enabled || !target->action || presentedAlert(root)) {
        return false;
    }
    // The action may change what the tree was built from; keep it whole while it runs.
    const auto action = target->action;
    action();
    return true;
}

bool pressAlertButton(const View &root, std::string_view label) {
    const Alert *alert = presentedAlert(root);
    if (!alert) {
        return false;
    }
    for (const auto &button : alert->buttons) {
        if (button.label == label) {
            // Both functions are copied before the call, because the action may change the tree
            // that alert and button point into.
            const auto action = button.action;
            const auto dismiss = alert->isPresented.set;
            if (action) {
                action();
            }
            // Runs after the action and also when there is none, so a button with an empty action
            // still closes the alert.
            dismiss(false);
            return true;
        }
    }
    return false;
}

std::string renderText(const View &root) {
    std::string out;
    walk(root, 0, [&](const View &view, int depth) {
        // Two blanks per level: a child of the root, at depth 1, is indented by two.
        out += std::string(2 * static_cast<std::size_t>(depth), ' ') + describe(view) + "\n";
    });
    if (isOverlayPresented(root)) {
        out += "Overlay spinner\n";
    }
    if (const Alert *alert = presentedAlert(root)) {
        out += "Alert \"" + alert->title + "\": \"" + alert->message + "\"";
        for (const auto &button : alert->buttons) {
            out += " [" + button.label + "]";
        }
        out += "\n";
    }
    return out;
}

} // namespace kemro::platform
