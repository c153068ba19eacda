// InputPanel, the preedit, auxiliary texts and candidates that a user interface draws.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/text.h>

#include <functional>
#include <memory>

namespace kemro {

class CandidateList;
class InputContext;
class InputPanelPrivate;

/// What a user interface draws for one input context besides its status area. Changing it
/// notifies nobody: the engine asks the context to update the input panel afterwards.
class KEMRO_EXPORT InputPanel {
public:
    using Callback = std::function<void(InputContext *)>;

    explicit InputPanel(InputContext *owner);
    virtual ~InputPanel();

    InputPanel(const InputPanel &) = delete;
    InputPanel &operator=(const InputPanel &) = delete;

    const Text &auxDown() const;
    void setAuxDown(const Text &text);
    const Text &auxUp() const;
    void setAuxUp(const Text &text);
    const Text &preedit() const;
    void setPreedit(const Text &text);
    /// The preedit drawn inside the client. Stored normalised, with the cursor at 0 when
    /// nothing is left.
    const Text &clientPreedit() const;
    void setClientPreedit(const Text &text);

    /// A user interface that holds the list keeps it alive after the panel replaced it.
    std::shared_ptr<CandidateList> candidateList() const;
    /// Null removes the list.
    void setCandidateList(std::unique_ptr<CandidateList> candidateList);

    /// An engine's own drawing of this panel; an empty function gives the drawing back.
    const Callback &customInputPanelCallback() const;
    void setCustomInputPanelCallback(Callback callback);
    /// An engine's own drawing of an on-screen keyboard for this context.
    const Callback &customVirtualKeyboardCallback() const;
    void setCustomVirtualKeyboardCallback(Callback callback);

    /// Marks the content as a short-lived notice rather than composition state.
    bool transient() const;
    void setTransient(bool transient);

    /// Clears every text, the list, both callbacks and the transient mark.
    void reset();
    /// Whether there is no text and no candidate to show; callbacks and the mark do not count.
    bool empty() const;

private:
    std::unique_ptr<InputPanelPrivate> d_;
};

} // namespace kemro
