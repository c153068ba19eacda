// Connections, scoped connections, and adding and disconnecting the handlers of a signal.

#include <kemro/utils/signals.h>

namespace kemro {

ConnectionBody::ConnectionBody(std::unique_ptr<HandlerTableEntryBase> entry)
    : entry_(std::move(entry)) {}

ConnectionBody::~ConnectionBody() {
    // The handler's captures may reach this connection again as they are destroyed.
    unlink();
    invalidateReferences();
}

Connection::~Connection() = default;

void Connection::disconnect() noexcept { delete body_.get(); }

ScopedConnection::~ScopedConnection() { disconnect(); }

ScopedConnection &ScopedConnection::operator=(ScopedConnection &&other) noexcept {
    if (this != &other) {
        const ScopedConnection previous(std::move(*this));
        Connection::operator=(std::move(other));
    }
    return *this;
}

SignalBase::~SignalBase() { disconnectAll(); }

void SignalBase::disconnectAll() noexcept {
    while (!connections_.empty()) {
        delete &connections_.front();
    }
}

Connection SignalBase::addConnection(std::unique_ptr<HandlerTableEntryBase> entry) {
    auto *body = new ConnectionBody(std::move(entry));
    connections_.push_back(*body);
    return Connection(body->watch());
}

} // namespace kemro
