// What every back end of the platform layer provides, each in src/<system>/ (the Linux one in
// src/linux/). The portable code in src/ and the POSIX code in src/posix/ serve them all.
//
// A back end defines these members of the public interface:
// - application.h: `Application::run`, the window and its event loop, which also runs the main
//   queue's work (set a wake handler on it to learn of new work) and ends on `terminate`;
// - applescript.h: `AppleScript::compile` and `AppleScript::execute`, the script runner with its
//   administrator rights, following the `Elevation` asked for;
// - workspace.h: `openUrl`;
// - inputsources.h: the whole of `InputSourceRegistry` but its `location`: the default
//   registry, `list`, `select`, `enable` and `registerBundle`;
// and the functions below.
#pragma once

#include <kemro/platform/pasteboard.h>

#include <optional>
#include <string>

namespace kemro::platform::backend {

/// The running program's own resources directory, as its bundle has it; none when it cannot
/// be told. Whether it exists is checked by the caller.
std::optional<std::string> mainBundleResources();

/// Called on the changing thread after each change of a pasteboard; a back end offers the
/// general pasteboard's text to other programs.
void pasteboardChanged(const Pasteboard &pasteboard);

} // namespace kemro::platform::backend
