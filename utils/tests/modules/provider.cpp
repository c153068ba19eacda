// A test module that provides a function and embedded data to other modules and tests.

#include <kemro/utils/export.h>

extern "C" {

KEMRO_EXPORT extern const char embeddedData[] = "MAGIC:payload";

/// How often it was called since the module was mapped.
KEMRO_EXPORT int countCall() {
    static int calls = 0;
    return ++calls;
}
}
