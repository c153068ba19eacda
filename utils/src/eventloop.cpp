// The part of the event interface that needs no back end; the loop is in eventloop_libuv.cpp.

#include <kemro/utils/eventloop.h>

#include "microseconds.h"

#include <cstring>

namespace kemro {

std::uint64_t now(clockid_t clock) {
    timespec time{};
    return clock_gettime(clock, &time) == 0 ? timespec_load(time) : endOfTime;
}

EventLoopException::EventLoopException(int error)
    : std::runtime_error(std::strerror(error)), error_(error) {}

EventLoopException::~EventLoopException() = default;
EventSource::~EventSource() = default;
EventSourceIO::~EventSourceIO() = default;
EventSourceTime::~EventSourceTime() = default;

void EventSourceTime::setNextInterval(std::uint64_t usec) {
    setTime(saturatingAdd(now(clock()), usec));
}

} // namespace kemro
