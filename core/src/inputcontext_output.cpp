// The input context's output to the client: delivery through the hooks, and holding it back.
// The rest of the context is in inputcontext.cpp.

#include "inputcontextprivate.h"

#include <kemro/core/inputcontext.h>
#include <kemro/core/inputcontextmanager.h>
#include <kemro/core/instance.h>
#include <kemro/utils/utf8.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kemro {

namespace {

constexpr const char *invalidBlockChange =
    "setBlockEventToClient has invalid argument. Probably a bug in the implementation.";

/// What the instance's commit filters make of the text; the text itself without an instance.
std::string commitFiltered(InputContext *ic, InputContextManager &manager,
                           const std::string &text) {
    auto *instance = manager.instance();
    return instance ? instance->commitFilter(ic, text) : text;
}

} // namespace

bool InputContextPrivate::deliver(InputContextEvent &event, std::string *merged,
                                  const TrackableObjectReference<InputContext> &alive) {
    // Every hook may destroy or delete the context.
    const auto usable = [&] { return alive.isValid() && !destroyed; };
    if (!usable()) {
        return false;
    }
    if (merged && !merged->empty() && event.type() != EventType::CommitString) {
        owner->commitStringImpl(std::exchange(*merged, {}));
        if (!usable()) {
            return false;
        }
    }
    if (post(event)) {
        return usable();
    }
    switch (event.type()) {
    case EventType::ForwardKey:
        owner->forwardKeyImpl(static_cast<const ForwardKeyEvent &>(event));
        break;
    case EventType::CommitString: {
        const auto &text = static_cast<const CommitStringEvent &>(event).text();
        if (merged) {
            *merged += text;
        } else {
            owner->commitStringImpl(text);
        }
        break;
    }
    case EventType::UpdatePreedit:
        owner->updatePreeditImpl();
        break;
    case EventType::CommitStringWithCursor: {
        const auto &commit = static_cast<const CommitStringWithCursorEvent &>(event);
        if (auto *v2 = dynamic_cast<InputContextV2 *>(owner)) {
            v2->commitStringWithCursorImpl(commit.text(), commit.cursor());
        } else {
            owner->commitStringImpl(commit.text());
        }
        break;
    }
    default:
        break;
    }
    return usable();
}

void InputContextPrivate::drain() {
    const auto alive = owner->watch();
    // A hook may hold output back again; what it queues waits for its own drain.
    auto queue = std::move(blockedEvents);
    blockedEvents.clear();
    std::string merged;
    for (const auto &event : queue) {
        if (!deliver(*event, &merged, alive)) {
            return;
        }
    }
    if (!merged.empty()) {
        owner->commitStringImpl(merged);
    }
}

void InputContext::commitString(const std::string &text) {
    d_->push<CommitStringEvent>(commitFiltered(this, d_->manager, text), this);
}

void InputContext::commitStringWithCursor(const std::string &text, std::size_t cursor) {
    if (cursor > kemro_utf8_strnlen(text.data(), text.size())) {
        throw std::invalid_argument(text);
    }
    d_->push<CommitStringWithCursorEvent>(commitFiltered(this, d_->manager, text), cursor, this);
}

void InputContext::forwardKey(const Key &key, bool isRelease, int time) {
    d_->push<ForwardKeyEvent>(this, key, isRelease, time);
}

void InputContext::updatePreedit() {
    if (!d_->isPreeditEnabled || !d_->capabilityFlags.test(CapabilityFlag::Preedit)) {
        return;
    }
    const bool empty = d_->inputPanel.clientPreedit().empty();
    if (empty && d_->lastPreeditUpdateIsEmpty) {
        return;
    }
    d_->lastPreeditUpdateIsEmpty = empty;
    d_->push<UpdatePreeditEvent>(this);
}

void InputContext::deleteSurroundingText(int offset, unsigned int size) {
    // The front end's part is gone once destroy ran from its destructor.
    if (!d_->destroyed) {
        deleteSurroundingTextImpl(offset, size);
    }
}

void InputContext::setBlockEventToClient(bool block) {
    if (block == d_->blockEventToClient) {
        throw std::invalid_argument(invalidBlockChange);
    }
    d_->blockEventToClient = block;
    if (!block) {
        d_->drain();
    }
}

bool InputContext::hasPendingEvents() const { return !d_->blockedEvents.empty(); }

bool InputContext::hasPendingEventsStrictOrder() const {
    const auto &queue = d_->blockedEvents;
    if (queue.empty()) {
        return false;
    }
    const bool onlyPreedit = std::all_of(queue.begin(), queue.end(), [](const auto &event) {
        return event->type() == EventType::UpdatePreedit;
    });
    return !onlyPreedit || !d_->inputPanel.clientPreedit().toString().empty();
}

InputContextEventBlocker::InputContextEventBlocker(InputContext *context)
    : context_(context->watch()) {
    if (context->d_->blockEventToClient) {
        throw std::invalid_argument(invalidBlockChange);
    }
    context->d_->blockEventToClient = true;
}

InputContextEventBlocker::~InputContextEventBlocker() {
    // Holding back switched off meanwhile is a caller's mistake, and must not throw here.
    if (InputContext *context = context_.get(); context && context->d_->blockEventToClient) {
        context->setBlockEventToClient(false);
    }
}

} // namespace kemro
