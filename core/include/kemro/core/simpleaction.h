// SimpleAction, an action that shows the same texts, icon and check mark for every context.
#pragma once

#include <kemro/core/action.h>
#include <kemro/core/export.h>

#include <memory>
#include <string>

namespace kemro {

class SimpleActionPrivate;

/// An action that shows the same stored texts, icon and check mark for every input context.
class KEMRO_EXPORT SimpleAction : public Action {
public:
    /// Emitted by `activate`.
    KEMRO_DECLARE_SIGNAL(SimpleAction, Activated, void(InputContext *));

    SimpleAction();
    ~SimpleAction() override;

    void setShortText(const std::string &text);
    void setLongText(const std::string &text);
    void setIcon(const std::string &icon);
    void setChecked(bool checked);

    std::string shortText(InputContext *ic) const override;
    std::string icon(InputContext *ic) const override;
    bool isChecked(InputContext *ic) const override;
    std::string longText(InputContext *ic) const override;
    void activate(InputContext *ic) override;

private:
    std::unique_ptr<SimpleActionPrivate> d_;
};

} // namespace kemro
