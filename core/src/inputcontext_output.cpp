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
                                  const CallOut<InputContext> &context) {
    // The watchers and every hook may destroy or delete the context.
    const auto usable = [&] { return context.lives() && !destroyed; };
    if (!usable()) {
        return false;
    }
    if (merged && !merged->empty() && event.type() != EventType::CommitString) {
        owner->commitStringImpl(std::exchange(*merged, {}));
        if (!usable()) {
            return false;
        }
    }
    // A watcher may delete the context without accepting the event.
    const bool accepted = post(event);
    if (!usable()) {
        return false;
    }
    if (accepted) {
        return true;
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
    const CallOut<InputContext> context(owner);
    // A hook may hold output back again; what it queues waits for its own drain.
    auto queue = std::move(blockedEvents);
    blockedEvents.clear();
    std::string merged;
    for (const auto &event : queue) {
        if (!deliver(*event, &merged, context)) {
            return;
        }
    }
    if (!merged.empty()) {
        owner->commitStringImpl(merged);
    }
}

void InputContext::commitString(const std::string &text) {
    // The commit filters may delete the context.
    const CallOut<InputContext> context(this);
    auto filtered = commitFiltered(this, d_->manager, text);
    if (context.lives()) {
        d_->push<CommitStringEvent>(context, std::move(filtered), this);
    }
}

void InputContext::commitStringWithCursor(const std::string &text, std::size_t cursor) {
    if (cursor > kemro_utf8_strnlen(text.data(), text.size())) {
        throw std::invalid_argument(text);
    }
    const CallOut<InputContext> context(this);
    auto filtered = commitFiltered(this, d_->manager, text);
    if (context.lives()) {
        d_->push<CommitStringWithCursorEvent>(context, std::move(filtered), cursor, this);
    }
}

void InputContext::forwardKey(const Key &key, bool isRelease, int time) {
    const CallOut<InputContext> context(this);
    d_->push<ForwardKeyEvent>(context, this, key, isRelease, time);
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
    const CallOut<InputContext> context(this);
    d_->push<UpdatePreeditEvent>(context, this);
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
