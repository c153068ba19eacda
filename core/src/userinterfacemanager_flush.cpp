// Redraw requests, batched per input context and component, and their delivery.

#include "userinterfacemanagerprivate.h"

#include <kemro/core/event.h>
#include <kemro/core/inputpanel.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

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
/// flushes nest when a user interface or a watcher flushes again. The batch that the marks came
/// in goes back to the spares, so that its containers serve again.
class DeliveryScope {
public:
    explicit DeliveryScope(UserInterfaceManagerPrivate &d) : d_(d), batch_(std::move(d.pending)) {
        if (d_.spareBatches.empty()) {
            d_.pending = std::make_unique<UpdateBatch>();
        } else {
            d_.pending = std::move(d_.spareBatches.back());
            d_.spareBatches.pop_back();
        }
        batch_->outer = std::exchange(d_.delivering, batch_.get());
    }
    ~DeliveryScope() {
        d_.delivering = std::exchange(batch_->outer, nullptr);
        d_.spareBatches.push_back(std::move(batch_));
    }

    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

    UpdateBatch &batch() { return *batch_; }

private:
    UserInterfaceManagerPrivate &d_;
    std::unique_ptr<UpdateBatch> batch_;
};

} // namespace

PendingUpdate &UpdateBatch::mark(InputContext *ic) {
    auto found = index.find(ic);
    // A context destroyed without `expire` may have left marks under the same address.
    if (found != index.end() && !found->second->alive.isValid()) {
        erase(ic);
        found = index.end();
    }
    if (found != index.end()) {
        return *found->second;
    }
    if (spareNodes.empty()) {
        list.emplace_back();
    } else {
        list.splice(list.end(), spareNodes, spareNodes.begin());
    }
    auto &update = list.back();
    update.ic = ic;
    update.alive = ic->watch();
    update.components.clear();
    if (spareIndexNodes.empty()) {
        index.emplace(ic, std::prev(list.end()));
    } else {
        auto node = std::move(spareIndexNodes.back());
        spareIndexNodes.pop_back();
        node.key() = ic;
        node.mapped() = std::prev(list.end());
        index.insert(std::move(node));
    }
    return update;
}

void UpdateBatch::erase(InputContext *ic) {
    if (const auto found = index.find(ic); found != index.end()) {
        const auto update = found->second;
        update->alive = {};
        spareNodes.splice(spareNodes.end(), list, update);
        spareIndexNodes.push_back(index.extract(found));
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
    auto &components = d_->pending->mark(ic).components;
    if (std::find(components.begin(), components.end(), component) == components.end()) {
        components.push_back(component);
    }
}

void UserInterfaceManager::expire(InputContext *ic) {
    d_->pending->erase(ic);
    for (auto *batch = d_->delivering; batch; batch = batch->outer) {
        batch->erase(ic);
    }
}

void UserInterfaceManager::flush() {
    if (d_->pending->empty()) {
        return;
    }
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
        if (const auto found = batch.index.find(ic);
            found != batch.index.end() && found->second->alive.isValid()) {
            d_->deliver(component, ic);
        }
    }
}

} // namespace kemro
