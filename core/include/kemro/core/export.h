// KEMRO_EXPORT for the core library, and which template instances it exports.
#pragma once

#include <kemro/utils/export.h>

// The core library exports only what is marked KEMRO_EXPORT.
//
// Addons link against interface number 7, so everything exported here is ABI. A class template in a
// public header exports nothing by itself: each user instantiates it. The core exports a template
// instance only where the process needs one copy of it:
// - the option, marshaller and constraint instances over the core's own types (its enumerations
//   and their name tables) that its configuration classes hold. They are declared
//   `extern template class KEMRO_EXPORT ...` beside the configuration class and instantiated in its
//   source, so that an addon that reads or edits such an option uses the core's copy and its
//   behaviour cannot drift from the core's.
// - every instance of `AddonFunctionSignatureAdaptor`: `callWithSignature` tests a plug-in's
//   adaptor with dynamic_cast against the caller's instance, so both must be one type to the
//   process.
// No other template instance of the core's own is exported. The utility library's signal
// templates (`Signal`, `TypedSignal`, `TrackableObject`) are exported class templates, so the core
// exports the instances that its own signals make, and the static `kind` of each
// `ConnectableObject::signalOf` instance; which of them appear depends on what the optimiser
// inlines. Classes tested with dynamic_cast across the library boundary have an out-of-line
// virtual destructor in the core, so that their type information is unique.
//
// core/exported-symbols.txt lists every symbol that a Release build exports; the installation
// test fails when one appears or disappears.
