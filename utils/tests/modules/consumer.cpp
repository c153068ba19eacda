// A test module that calls a function which only a module loaded with global symbols provides.

#include <kemro/utils/export.h>

extern "C" {

// Left undefined: only a module that was loaded with global symbols can provide it.
KEMRO_EXPORT int countCall();

KEMRO_EXPORT int callProvider() { return countCall(); }
}
