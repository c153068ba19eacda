#include <kemro/utils/log.h>
#include <kemro/utils/stringutils.h>

int main() {
    KEMRO_LOG(Info) << kemro::stringutils::split("built against the installed copy", " ");
}
