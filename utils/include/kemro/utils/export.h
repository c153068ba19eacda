// KEMRO_EXPORT, which marks the exported interface of the framework's libraries.
#pragma once

/// Marks the exported interface of the framework's libraries; everything else is hidden.
///
/// What the compiler still makes visible beyond the marked declarations, such as the instances of
/// the standard library's templates, the linker keeps local: each library exports only the names
/// of namespace kemro and the C functions of its interface. Each lists its exported symbols in
/// exported-symbols.txt, which the installation test compares with the installed library.
#define KEMRO_EXPORT __attribute__((visibility("default")))
