// The view tree: state-driven buttons, alerts and overlays, its text, and the layout.

#include <kemro/platform/view.h>

#include "layout.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace kemro::platform {
namespace {

// Owns the state that the trees read. The button and alert closures capture this, so a model has
// to outlive its trees and stay where it is.
struct Model {
    State<bool> alertShown{false};
    State<int> count{0};
    std::vector<std::string> trace;

    // Builds a new tree from the current state. The label is fixed at that moment, while the
    // bindings go on reading the state.
    View body() {
        auto ok = button("ok", "Count " + std::to_string(*count), [this] {
            trace.push_back("ok");
            count.set(*count + 1);
        });
        auto off = button("off", "Off", [this] { trace.push_back("off"); });
        // Disabled although it has an action, so a press must fail without adding "off" to the
        // trace.
        off.enabled = false;
        auto root = vstack({text("Title", 20), spacer(10), std::move(ok), std::move(off)});
        root.alerts.push_back({"Alert",
                               "Message",
                               {{"Keep", [this] { trace.push_back("keep"); }}, {"Other", {}}},
                               alertShown.binding()});
        // Presented from a count of 2, thus after two successful presses of "ok".
        root.overlays.push_back({Binding<bool>::readOnly([this] { return *count > 1; })});
        return root;
    }
};

TEST(View, ButtonsAlertsAndOverlaysFollowTheState) {
    Model model;
    // count goes from 0 to 1, so the next tree says "Count 1" and the overlay, which needs more
    // than 1, stays hidden.
    EXPECT_TRUE(press(model.body(), "ok"));
    EXPECT_FALSE(press(model.body(), "off"));
    EXPECT_FALSE(press(model.body(), "missing"));
    EXPECT_EQ(findButton(model.body(), "ok")->text, "Count 1");
    EXPECT_FALSE(isOverlayPresented(model.body()));

    model.alertShown.set(true);
    EXPECT_FALSE(press(model.body(), "ok")) << "the alert is modal";
    EXPECT_FALSE(pressAlertButton(model.body(), "Missing"));
    EXPECT_TRUE(pressAlertButton(model.body(), "Keep"));
    EXPECT_FALSE(*model.alertShown) << "pressing a button closes the alert";
    EXPECT_FALSE(pressAlertButton(model.body(), "Keep"));

    // The alert is closed by now, so this second press succeeds and brings count to 2.
    EXPECT_TRUE(press(model.body(), "ok"));
    const auto root = model.body();
    EXPECT_TRUE(isOverlayPresented(root));
    root.overlays[0].isPresented.set(false);
    EXPECT_TRUE(isOverlayPresented(model.body())) << "a read-only binding ignores writes";
    // Only the presses that returned true leave a trace.
    EXPECT_THAT(model.trace, testing::ElementsAre("ok", "keep", "ok"));
}

TEST(View, RendersAsText) {
    Model model;
    model.alertShown.set(true);
    model.count.set(2);
    EXPECT_EQ(renderText(model.body()), "VStack\n"
                                        "  Text \"Title\" size 20\n"
                                        "  Spacer 10\n"
                                        "  Button ok \"Count 2\" primary on clear\n"
                                        "  Button off \"Off\" primary on clear disabled\n"
                                        "Overlay spinner\n"
                                        "Alert \"Alert\": \"Message\" [Keep] [Other]\n");
}

TEST(View, LaysOutACentredStackAndAWrappedAlert) {
    const TextMetrics metrics{[](std::string_view text, int) { return 6 * int(text.size()); },
                              [](int size) { return size; }};
    auto padded = button("b", "Go", {});
    padded.padding = 5;
    const auto root = vstack({text("Title", 20), spacer(10), std::move(padded)});
    const auto placed = layoutStack(root, 400, 400, metrics);
    ASSERT_EQ(placed.size(), 3u);
    // 20 + 10 + (13 + 10) = 53 high, starting at (400 - 53) / 2.
    EXPECT_EQ(placed[0].frame.y, 173);
    // The title's five letters are 30 wide at 6 each, so 15 of that lies left of the centre line
    // at 200.
    EXPECT_EQ(placed[0].frame.x, 200 - 15);
    // Title and spacer take 20 + 10, and 173 + 30 = 203. The button's width is two letters of 6
    // plus a padding of 5 on both sides, 22.
    EXPECT_EQ(placed[2].frame.y, 203);
    EXPECT_EQ(placed[2].frame.width, 22);
    EXPECT_EQ(placed[2].frame.height, 23);

    const Alert alert{"T",
                      std::string(100, 'x') + " two words\nnext",
                      {{"OK", {}}, {"Copy", {}}},
                      Binding<bool>::readOnly([] { return true; })};
    const auto layout = layoutAlert(alert, 400, 400, metrics);
    std::vector<std::string> lines;
    for (const auto &[line, frame] : layout.messageLines) {
        EXPECT_LE(metrics.width(line, 13), layout.panel.width);
        lines.push_back(line);
    }
    // The run of 100 letters has no place to break, so it is cut into 48, 48 and 4. The last piece
    // shares its line with the words after it, and the newline forces "next" down.
    EXPECT_THAT(lines, testing::ElementsAre(std::string(48, 'x'), std::string(48, 'x'),
                                            std::string(4, 'x') + " two words", "next"));
    ASSERT_EQ(layout.buttons.size(), 2u);
    EXPECT_LT(layout.buttons[0].x + layout.buttons[0].width, layout.buttons[1].x);
}

TEST(View, WrapsAnAlertAfterBlanksAndSlashesAndNeverWithinACharacter) {
    // Six pixels a character: a window 172 wide leaves ten characters a line.
    const TextMetrics metrics{
        [](std::string_view text, int) {
            // Counts the bytes that start a character, leaving out UTF-8 continuation bytes, so a
            // two-byte letter is 6 wide and not 12.
            return 6 * static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
                       return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
                   }));
        },
        [](int size) { return size; }};
    // Thirteen full lines: twelve are shown, the last with an ellipsis that fits.
    std::string fullLines;
    for (int i = 0; i < 13; ++i) {
        fullLines += "abcdefghij\n";
    }
    auto shownLines = std::vector<std::string>(11, "abcdefghij");
    // The ellipsis and the blank before it need two characters, so the line keeps 8 of its 10
    // letters.
    shownLines.push_back("abcdefgh \u2026");
    // A break keeps the slash but drops the blank. "/usr/local/" would be 11 characters, so the
    // first line ends after "/usr/"; "two words" takes 9, and adding " here" would make 14. A run
    // without a break is cut after ten characters, and a leading blank is no place to break. The
    // stray byte is shown as the replacement character.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"/usr/local/share/kemro5", {"/usr/", "local/", "share/", "kemro5"}},
        {"two words here", {"two words", "here"}},
        {"\u2018/tmp/\u00fc/x\u2019: No such", {"\u2018/tmp/\u00fc/", "x\u2019: No", "such"}},
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9"}},
        {" xxxxxxxxxxxx", {" xxxxxxxxx", "xxx"}},
        {"ab \xff", {"ab \ufffd"}},
        {fullLines, shownLines},
    };
    for (const auto &[message, expected] : cases) {
        const Alert alert{"T", message, {{"OK", {}}}, Binding<bool>::readOnly([] { return true; })};
        std::vector<std::string> lines;
        for (const auto &[line, frame] : layoutAlert(alert, 172, 400, metrics).messageLines) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected) << message;
    }
}

} // namespace
} // namespace kemro::platform
