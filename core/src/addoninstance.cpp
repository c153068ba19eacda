// The default configuration hooks of an addon, and its functions exported by name.

#include <kemro/core/addoninstance.h>

#include <unordered_map>

namespace kemro {

AddonFunctionAdaptorBase::~AddonFunctionAdaptorBase() = default;

class AddonInstancePrivate {
public:
    std::unordered_map<std::string, AddonFunctionAdaptorBase *> callbacks; // Not owned.
    const AddonInfo *info = nullptr; // Set by the addon manager that loaded it.
    bool canRestart = true;
};

AddonInstance::AddonInstance() : d_(std::make_unique<AddonInstancePrivate>()) {}

AddonInstance::~AddonInstance() = default;

void AddonInstance::reloadConfig() {}
void AddonInstance::save() {}
const Configuration *AddonInstance::getConfig() const { return nullptr; }
void AddonInstance::setConfig(const RawConfig & /*config*/) {}
const Configuration *AddonInstance::getSubConfig(const std::string & /*path*/) const {
    return nullptr;
}
void AddonInstance::setSubConfig(const std::string & /*path*/, const RawConfig & /*config*/) {}

void AddonInstance::registerCallback(const std::string &name, AddonFunctionAdaptorBase *adaptor) {
    d_->callbacks[name] = adaptor;
}

AddonFunctionAdaptorBase *AddonInstance::findCall(const std::string &name) {
    const auto found = d_->callbacks.find(name);
    if (found == d_->callbacks.end()) {
        throw std::runtime_error(name);
    }
    return found->second;
}

const AddonInfo *AddonInstance::addonInfo() const { return d_->info; }
void AddonInstance::setAddonInfo(const AddonInfo *info) { d_->info = info; }
void AddonInstance::setCanRestart(bool canRestart) { d_->canRestart = canRestart; }
bool AddonInstance::canRestart() const { return d_->canRestart; }

} // namespace kemro
