// The declarative view tree: bindings, state, views, alerts and overlays.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kemro::platform {

/// Reads and writes a value that lives elsewhere.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    /// A binding that shows `get` and ignores writes.
    static Binding readOnly(std::function<T()> get) {
        return {std::move(get), [](T) {}};
    }
};

/// A value of a view's own, changed on the main thread only; windows draw afresh after each
/// event and each main-queue item.
template <typename T>
class State {
public:
    explicit State(T initial) : value_(std::move(initial)) {}

    const T &operator*() const { return value_; }
    const T *operator->() const { return &value_; }
    void set(T value) { value_ = std::move(value); }
    Binding<T> binding() {
        return {[this] { return value_; }, [this](T value) { value_ = std::move(value); }};
    }

private:
    T value_;
};

enum class Color { Clear, Primary, White, Blue, Gray, Green };
std::string_view colorName(Color color);

struct AlertButton {
    std::string label;
    std::function<void()> action;
};

/// A modal alert shown while `isPresented` reads true; pressing a button runs its action and
/// then writes false.
struct Alert {
    std::string title;
    std::string message;
    std::vector<AlertButton> buttons;
    Binding<bool> isPresented;
};

/// An alert-style panel with an indeterminate spinner, shown over its view while presented.
struct SpinnerOverlay {
    Binding<bool> isPresented;
};

enum class ViewKind { VStack, Image, Text, Spacer, Button };

/// A node of a declarative view tree. Views are values: a content view builds its tree afresh
/// from its state whenever it is drawn.
struct View {
    ViewKind kind = ViewKind::VStack;
    std::string text;  // a text's content, a button's label
    std::string image; // an image's file
    std::string id;    // names a button for tests and hit testing
    int width = 0;     // frame; 0 takes the content's size
    int height = 0;
    int fontSize = 13;
    int padding = 0; // added on every edge
    int cornerRadius = 0;
    bool largeControl = false;
    bool enabled = true;
    bool focusable = true;
    Color foreground = Color::Primary;
    Color background = Color::Clear;
    std::function<void()> action;
    std::vector<View> children;
    std::vector<Alert> alerts;
    std::vector<SpinnerOverlay> overlays;
};

View vstack(std::vector<View> children);
View text(std::string content, int fontSize = 13);
View spacer(int height);
View image(std::string file, int width, int height);
View button(std::string id, std::string label, std::function<void()> action);

/// The first button with this id, depth first; null when there is none.
const View *findButton(const View &root, std::string_view id);
/// The first presented alert of the tree; null when there is none.
const Alert *presentedAlert(const View &root);
bool isOverlayPresented(const View &root);

/// What a click does: runs an enabled button's action; false when there is no such button or
/// an alert blocks the window.
bool press(const View &root, std::string_view id);
/// Presses a button of the presented alert, which then closes.
bool pressAlertButton(const View &root, std::string_view label);

/// One line per node, indented by depth, then the presented overlays and alerts.
std::string renderText(const View &root);

} // namespace kemro::platform
