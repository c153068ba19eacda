// An engine plug-in whose list of input methods holds one that names another addon, as a list
// copied from another engine does.

#include <kemro/core/addonfactory.h>
#include <kemro/core/export.h>
#include <kemro/core/inputmethodengine.h>

namespace {

class Lister final : public kemro::InputMethodEngine {
public:
    std::vector<kemro::InputMethodEntry> listInputMethods() override {
        std::vector<kemro::InputMethodEntry> entries;
        entries.emplace_back("borrowed", "Borrowed", "", "exampletable");
        return entries;
    }
    void keyEvent(const kemro::InputMethodEntry & /*entry*/, kemro::KeyEvent & /*event*/) override {
    }
};

class Factory final : public kemro::AddonFactory {
public:
    kemro::AddonInstance *create(kemro::AddonManager * /*manager*/) override { return new Lister; }
};

} // namespace

extern "C" KEMRO_EXPORT kemro::AddonFactory *kemro_addon_factory_instance() {
    static Factory factory;
    return &factory;
}
