#pragma once

/// Marks the exported interface of the framework's libraries; everything else is hidden.
#define KEMRO_EXPORT __attribute__((visibility("default")))
