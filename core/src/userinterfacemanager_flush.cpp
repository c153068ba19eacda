// Redraw requests, batched per input context and component, and their delivery.

#include "userinterfacemanagerprivate.h"

#include <kemro/core/event.h>
#include <kemro/core/inputpanel.h>

#include <algorithm>
#include <iterator>

namespace kemro {

namespace {

/// Copies the callback first: it may replace itself while it runs.
bool runCallback(InputPanel::Callback callback, InputContext *ic) {
    if (!callback) {
        return false;
    }
    callback(ic);
    return true;
}

/// One way in which an input panel may be drawn; false when it does not apply.
using PanelRoute = bool (*)(UserInterfaceManagerPrivate &d, InputContext *ic);

/// The first route that applies draws the panel.
constexpr PanelRoute panelRoutes[] = {
    [](UserInterfaceManagerPrivate &, InputContext *ic) {
        return runCallback(ic->inputPanel().customVirtualKeyboardCallback(), ic);
    },
    [](UserInterfaceManagerPrivate &d, InputContext *ic) {
        auto *keyboard = d.chosenVirtualKeyboard();
        if (keyboard) {
            keyboard->update(UserInterfaceComponent::InputPanel, ic);
        }
        return keyboard != nullptr;
    },
    [](UserInterfaceManagerPrivate &, InputContext *ic) {
        return runCallback(ic->inputPanel().customInputPanelCallback(), ic);
    },
    [](UserInterfaceManagerPrivate &, InputContext *ic) {
        const bool clientSide = ic->capabilityFlags().test(CapabilityFlag::ClientSideInputPanel);
        if (clientSide) {
            UserInterfaceManagerPrivate::updateClientSideUI(ic);
        }
        return clientSide;
    },
    [](UserInterfaceManagerPrivate &d, InputContext *ic) {
        auto *current = d.chosen();
        if (current) {
            current->update(UserInterfaceComponent::InputPanel, ic);
        }
        return current != nullptr;
    },
};

/// Takes the pending marks for one flush and makes `expire` reach them while they are delivered;
/// flushes nest when a user interface or a watcher flushes again.
class DeliveryScope {
public:
    explicit DeliveryScope(UserInterfaceManagerPrivate &d)
        : d_(d), batch_(std::exchange(d.pending, {})) {
        batch_.outer = std::exchange(d_.delivering, &batch_);
    }
    ~DeliveryScope() { d_.delivering = batch_.outer; }

    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

    UpdateBatch &batch() { return batch_; }

private:
    UserInterfaceManagerPrivate &d_;
    UpdateBatch batch_;
};

} // namespace

void UpdateBatch::erase(InputContext *ic) {
    if (const auto found = index.find(ic); found != index.end()) {
        list.erase(found->second);
        index.erase(found);
    }
}

void UserInterfaceManagerPrivate::updateClientSideUI(InputContext *ic) {
    ic->updateClientSideUIImpl();
}

void UserInterfaceManagerPrivate::deliverInputPanel(InputContext *ic) {
    for (const auto route : panelRoutes) {
        if (route(*this, ic)) {
            return;
        }
    }
}

void UserInterfaceManagerPrivate::deliver(UserInterfaceComponent component, InputContext *ic) {
    switch (component) {
    case UserInterfaceComponent::InputPanel:
        deliverInputPanel(ic);
        break;
    case UserInterfaceComponent::StatusArea:
        if (auto *current = chosen()) {
            current->update(component, ic);
        }
        break;
    }
}

void UserInterfaceManager::update(UserInterfaceComponent component, InputContext *ic) {
    auto &pending = d_->pending;
    auto found = pending.index.find(ic);
    // A context destroyed without `expire` may have left marks under the same address.
    if (found != pending.index.end() && !found->second->alive.isValid()) {
        pending.erase(ic);
        found = pending.index.end();
    }
    if (found == pending.index.end()) {
        pending.list.push_back({ic, ic->watch(), {}});
        found = pending.index.emplace(ic, std::prev(pending.list.end())).first;
    }
    auto &components = found->second->components;
    if (std::find(components.begin(), components.end(), component) == components.end()) {
        components.push_back(component);
    }
}

void UserInterfaceManager::expire(InputContext *ic) {
    d_->pending.erase(ic);
    for (auto *batch = d_->delivering; batch; batch = batch->outer) {
        batch->erase(ic);
    }
}

void UserInterfaceManager::flush() {
    DeliveryScope scope(*d_);
    auto &batch = scope.batch();
    // One component at a time, looking the context up again each time: the event's watchers
    // and the user interface may expire or destroy any context meanwhile.
    while (!batch.list.empty()) {
        auto &entry = batch.list.front();
        if (!entry.alive.isValid() || entry.components.empty()) {
            batch.erase(entry.ic);
            continue;
        }
        auto *ic = entry.ic;
        const auto component = entry.components.front();
        entry.components.erase(entry.components.begin());
        InputContextFlushUIEvent event(component, ic);
        d_->post(event);
        if (batch.index.contains(ic) && batch.index.at(ic)->alive.isValid()) {
            d_->deliver(component, ic);
        }
    }
}

} // namespace kemro
