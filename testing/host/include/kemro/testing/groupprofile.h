// groupProfile, a group profile of the test host's input methods for tests.
#pragma once

#include <string>
#include <vector>

namespace kemro::test {

/// A profile of the groups in order, each with the same items, the default layout us and the
/// default input method test-im.
inline std::string groupProfile(const std::vector<std::string> &groups,
                                const std::vector<std::string> &items) {
    std::string text;
    std::string order = "[GroupOrder]\n";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto section = "[Groups/" + std::to_string(i);
        text += section + "]\nName=" + groups[i] + "\nDefault Layout=us\nDefaultIM=test-im\n";
        for (std::size_t j = 0; j < items.size(); ++j) {
            text += section + "/Items/" + std::to_string(j) + "]\nName=" + items[j] + "\n";
        }
        order += std::to_string(i) + "=" + groups[i] + "\n";
    }
    return text + order;
}

} // namespace kemro::test
