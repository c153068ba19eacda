// A client of the installed libraries that saves a configuration and logs an event.

#include <kemro/config/option.h>
#include <kemro/core/event.h>
#include <kemro/core/version.h>
#include <kemro/utils/key.h>
#include <kemro/utils/log.h>

class AddonConfig : public kemro::Configuration {
    KEMRO_CONFIGURATION(AddonConfig);

    kemro::Option<kemro::Key> trigger{this, "Trigger", "Hotkey", kemro::Key("Control+space")};
};

int main() {
    kemro::RawConfig saved;
    AddonConfig().save(saved);
    const kemro::Event reloaded(kemro::EventType::GlobalConfigReloaded);
    KEMRO_LOG(Info) << KEMRO_VERSION_STRING << " " << saved << " " << reloaded.isAccepted();
}
