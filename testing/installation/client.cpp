#include <kemro/config/rawconfig.h>
#include <kemro/utils/log.h>

int main() {
    kemro::RawConfig config;
    config.setValueByPath("Built/Against", "the installed copy");
    KEMRO_LOG(Info) << config;
}
