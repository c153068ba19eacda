#include <kemro/utils/library.h>

#include "readfile.h"

#include <kemro/utils/misc.h>
#include <kemro/utils/stringutils.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kemro {
namespace {

int dlopenMode(Flags<LibraryLoadHint> hints) {
    using enum LibraryLoadHint;
    // Local is spelled out, because macOS makes symbols global by default.
    return (hints.test(ResolveAllSymbols) ? RTLD_NOW : RTLD_LAZY) |
           (hints.test(PreventUnload) ? RTLD_NODELETE : 0) |
           (hints.test(ExportExternalSymbols) ? RTLD_GLOBAL : RTLD_LOCAL);
}

} // namespace

class LibraryPrivate {
public:
    explicit LibraryPrivate(std::string path) : path(std::move(path)) {}

    void recordLoaderError() {
        const char *text = dlerror();
        error = text ? text : "";
    }

    std::optional<std::string> readFile() {
        const UniqueFilePtr file(std::fopen(path.c_str(), "rb"));
        auto contents = file ? readWholeFile(file.get()) : std::nullopt;
        if (!contents) {
            error = std::strerror(errno);
        }
        return contents;
    }

    std::string path;
    UniqueCPtr<void, dlclose> handle;
    std::string error;
};

Library::Library(std::string path) : d_(std::make_unique<LibraryPrivate>(std::move(path))) {}

Library::~Library() = default;
Library::Library(Library &&other) noexcept = default;
Library &Library::operator=(Library &&other) noexcept = default;

bool Library::load(Flags<LibraryLoadHint> hints) {
    void *handle = dlopen(d_->path.empty() ? nullptr : d_->path.c_str(), dlopenMode(hints));
    if (!handle) {
        d_->recordLoaderError();
        return false;
    }
    d_->handle.reset(handle);
    return true;
}

bool Library::loaded() const { return d_->handle != nullptr; }

bool Library::unload() {
    if (!loaded()) {
        return false;
    }
    void *handle = d_->handle.release();
    if (dlclose(handle) != 0) {
        d_->recordLoaderError();
        d_->handle.reset(handle);
        return false;
    }
    return true;
}

void *Library::resolve(const char *name) {
    // Given a null handle, some loaders search the whole process instead of failing.
    if (!loaded()) {
        d_->error = "Library is not loaded";
        return nullptr;
    }
    void *symbol = dlsym(d_->handle.get(), name);
    if (!symbol) {
        d_->recordLoaderError();
    }
    return symbol;
}

bool Library::findData(const char *slot, const char *magic, std::size_t magicLength,
                       const std::function<void(const char *data)> &parser) {
    const auto parseAfterMagic = [&](const char *found) {
        if (!found || !parser) {
            return false;
        }
        parser(found + magicLength);
        return true;
    };
    if (loaded()) {
        const auto *symbol = static_cast<const char *>(resolve(slot));
        const bool hasMagic = symbol && std::mismatch(magic, magic + magicLength, symbol).first ==
                                            magic + magicLength;
        return hasMagic && parseAfterMagic(symbol);
    }
    // Read rather than mapped, so that a NUL stops the parser at the end of the file.
    const auto contents = d_->readFile();
    return contents &&
           parseAfterMagic(stringutils::backwardSearch(contents->c_str(), contents->size(), magic,
                                                       magicLength, contents->size()));
}

std::string Library::error() const { return d_->error; }

const std::string &Library::path() const { return d_->path; }

bool Library::isNewNamespaceSupported() { return false; }

} // namespace kemro
