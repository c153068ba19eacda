#include <kemro/utils/standardpath.h>

#include "savefile.h"

#include <kemro/internal/retry.h>

#include <unistd.h>

#include <cstdio>

namespace kemro {

StandardPathFile::~StandardPathFile() = default;

int StandardPathFile::release() noexcept {
    path_.clear();
    return fd_.release();
}

StandardPathTempFile::~StandardPathTempFile() { close(); }

StandardPathTempFile &StandardPathTempFile::operator=(StandardPathTempFile &&other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        tempPath_ = std::move(other.tempPath_);
    }
    return *this;
}

int StandardPathTempFile::close() noexcept {
    if (!isValid()) {
        return -1;
    }
    // A file system may report a failed write as late as either of these.
    const bool synced = retryOnInterrupt([this] { return fsync(fd()); }) == 0;
    const bool named = synced && nameTemp(fd(), tempPath_);
    const bool closed = ::close(release()) == 0;
    if (named && closed && std::rename(tempPath_.c_str(), path_.c_str()) == 0) {
        return 0;
    }
    unlink(tempPath_.c_str());
    return -1;
}

int StandardPathTempFile::removeTemp() noexcept {
    if (!isValid()) {
        return -1;
    }
    const bool named = hasName(fd());
    fd_.reset();
    return named ? unlink(tempPath_.c_str()) : 0;
}

} // namespace kemro
