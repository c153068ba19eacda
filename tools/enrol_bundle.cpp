// Registers the installed input method bundle with the system.
#include <kemro/platform/inputsources.h>

int main() {
    const char *url = "/Library/Input Methods/Kemro5.app";
    kemro::platform::InputSourceRegistry().registerBundle(url);
    return 0;
}
