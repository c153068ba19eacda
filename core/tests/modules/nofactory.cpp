// A library that is no plug-in: it lacks the factory entry point.

#include <kemro/core/export.h>

extern "C" KEMRO_EXPORT int kemroNotAnAddon() { return 0; }
