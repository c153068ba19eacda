// The simple action, which shows stored texts, icon and check mark.

#include <kemro/core/simpleaction.h>

namespace kemro {

class SimpleActionPrivate {
public:
    explicit SimpleActionPrivate(SimpleAction *action) : activated(action) {}

    std::string longText;
    std::string shortText;
    std::string icon;
    bool checked = false;
    SignalAdaptor<SimpleAction::Activated> activated;
};

SimpleAction::SimpleAction() : d_(std::make_unique<SimpleActionPrivate>(this)) {}

// Announced here, so that the handlers still reach what this class shows.
SimpleAction::~SimpleAction() { destroy(); }

void SimpleAction::setShortText(const std::string &text) { d_->shortText = text; }

void SimpleAction::setLongText(const std::string &text) { d_->longText = text; }

void SimpleAction::setIcon(const std::string &icon) { d_->icon = icon; }

void SimpleAction::setChecked(bool checked) { d_->checked = checked; }

std::string SimpleAction::shortText(InputContext *) const { return d_->shortText; }

std::string SimpleAction::icon(InputContext *) const { return d_->icon; }

bool SimpleAction::isChecked(InputContext *) const { return d_->checked; }

std::string SimpleAction::longText(InputContext *) const { return d_->longText; }

void SimpleAction::activate(InputContext *ic) { emit<Activated>(ic); }

} // namespace kemro
