// Candidate words and the candidate list interfaces: paging, editing, cursor moves and actions.
#pragma once

#include <kemro/core/export.h>
#include <kemro/core/text.h>

#include <memory>
#include <string>
#include <vector>

namespace kemro {

class InputContext;

/// How a list prefers to be laid out; lists store it and return it unchanged, and user
/// interfaces decide what each value means for them.
enum class CandidateLayoutHint : int {
    NotSet = 0,
    Vertical = 1,
    Horizontal = 2,
};

class CandidateWordPrivate;

/// One entry that the user may choose: a text with an optional comment and label.
class KEMRO_EXPORT CandidateWord {
public:
    explicit CandidateWord(Text text);
    virtual ~CandidateWord();

    CandidateWord(const CandidateWord &) = delete;
    CandidateWord &operator=(const CandidateWord &) = delete;

    /// What picking this candidate in `inputContext` does.
    virtual void select(InputContext *inputContext) const = 0;

    const Text &text() const;
    void setText(Text text);
    const Text &comment() const;
    void setComment(Text comment);
    /// The text, then `separator` and the comment as segments of their own when there is a
    /// comment. Throws `std::invalid_argument` for an invalid separator that it would append.
    Text textWithComment(std::string separator) const;

    /// A placeholder takes a place in the list and is shown, but never highlighted.
    bool isPlaceHolder() const;
    void setPlaceHolder(bool placeHolder);

    /// Carried for user interfaces; the lists never consult it.
    bool hasCustomLabel() const;
    const Text &customLabel() const;
    void setCustomLabel(Text label);
    void resetCustomLabel();

private:
    std::unique_ptr<CandidateWordPrivate> d_;
};

/// A candidate that only informs: selecting it does nothing.
class KEMRO_EXPORT DisplayOnlyCandidateWord : public CandidateWord {
public:
    explicit DisplayOnlyCandidateWord(Text text);
    ~DisplayOnlyCandidateWord() override;

    void select(InputContext *inputContext) const override;
};

class CandidateActionPrivate;

/// Describes one action that a user interface may offer on a single candidate.
class KEMRO_EXPORT CandidateAction {
public:
    CandidateAction();
    virtual ~CandidateAction();
    CandidateAction(const CandidateAction &other);
    CandidateAction(CandidateAction &&other) noexcept;
    CandidateAction &operator=(const CandidateAction &other);
    CandidateAction &operator=(CandidateAction &&other) noexcept;

    int id() const;
    void setId(int id);
    const std::string &text() const;
    void setText(std::string text);
    bool isSeparator() const;
    void setSeparator(bool separator);
    /// An icon name.
    const std::string &icon() const;
    void setIcon(std::string icon);
    bool isCheckable() const;
    void setCheckable(bool checkable);
    bool isChecked() const;
    void setChecked(bool checked);

private:
    std::unique_ptr<CandidateActionPrivate> d_;
};

// The facets below are never deleted through their own pointers, so only the actionable one,
// which a list owns as a separate object, has a virtual destructor. Indices of the bulk,
// modifiable and bulk-cursor facets count over the whole list.

class KEMRO_EXPORT PageableCandidateList {
public:
    virtual bool hasPrev() const = 0;
    virtual bool hasNext() const = 0;
    virtual void prev() = 0;
    virtual void next() = 0;
    /// Whether `next` has ever turned a page.
    virtual bool usedNextBefore() const = 0;
    virtual int totalPages() const = 0;
    virtual int currentPage() const = 0;
    virtual void setPage(int page) = 0;

protected:
    ~PageableCandidateList() = default;
};

class KEMRO_EXPORT BulkCandidateList {
public:
    virtual const CandidateWord &candidateFromAll(int index) const = 0;
    virtual int totalSize() const = 0;

protected:
    ~BulkCandidateList() = default;
};

class KEMRO_EXPORT ModifiableCandidateList : public BulkCandidateList {
public:
    /// Inserts before the candidate at `index`; `totalSize()` appends.
    virtual void insert(int index, std::unique_ptr<CandidateWord> word) = 0;
    virtual void remove(int index) = 0;
    virtual void replace(int index, std::unique_ptr<CandidateWord> word) = 0;
    virtual void move(int from, int to) = 0;

protected:
    ~ModifiableCandidateList() = default;
};

class KEMRO_EXPORT CursorMovableCandidateList {
public:
    virtual void prevCandidate() = 0;
    virtual void nextCandidate() = 0;

protected:
    ~CursorMovableCandidateList() = default;
};

class KEMRO_EXPORT CursorModifiableCandidateList {
public:
    /// `index` counts within the current page.
    virtual void setCursorIndex(int index) = 0;

protected:
    ~CursorModifiableCandidateList() = default;
};

class KEMRO_EXPORT BulkCursorCandidateList {
public:
    virtual int globalCursorIndex() const = 0;
    virtual void setGlobalCursorIndex(int index) = 0;

protected:
    ~BulkCursorCandidateList() = default;
};

/// Actions on single candidates, such as forgetting a learned word. A user interface asks
/// `hasAction` before it offers a menu, shows `candidateActions` in it, and calls
/// `triggerAction` with the id of the action that the user chose.
class KEMRO_EXPORT ActionableCandidateList {
public:
    virtual ~ActionableCandidateList();

    virtual bool hasAction(const CandidateWord &candidate) const = 0;
    virtual std::vector<CandidateAction> candidateActions(const CandidateWord &candidate) const = 0;
    virtual void triggerAction(const CandidateWord &candidate, int id) = 0;
};

class CandidateListPrivate;

/// What an engine offers to choose from, a page at a time. Indices count within the current
/// page; what a list can do beyond that is found through its facets, null when not offered.
class KEMRO_EXPORT CandidateList {
public:
    CandidateList();
    virtual ~CandidateList();

    CandidateList(const CandidateList &) = delete;
    CandidateList &operator=(const CandidateList &) = delete;

    virtual const Text &label(int index) const = 0;
    virtual const CandidateWord &candidate(int index) const = 0;
    virtual int size() const = 0;
    /// -1 when nothing on the current page is highlighted.
    virtual int cursorIndex() const = 0;
    virtual CandidateLayoutHint layoutHint() const = 0;

    bool empty() const;

    BulkCandidateList *toBulk() const;
    ModifiableCandidateList *toModifiable() const;
    PageableCandidateList *toPageable() const;
    CursorMovableCandidateList *toCursorMovable() const;
    BulkCursorCandidateList *toBulkCursor() const;
    CursorModifiableCandidateList *toCursorModifiable() const;
    ActionableCandidateList *toActionable() const;

protected:
    // A list publishes its facets from its constructor; it keeps what they point to alive.
    void setBulk(BulkCandidateList *list);
    void setModifiable(ModifiableCandidateList *list);
    void setPageable(PageableCandidateList *list);
    void setCursorMovable(CursorMovableCandidateList *list);
    void setBulkCursor(BulkCursorCandidateList *list);
    void setCursorModifiable(CursorModifiableCandidateList *list);
    void setActionable(ActionableCandidateList *list);

private:
    std::unique_ptr<CandidateListPrivate> d_;
};

class DisplayOnlyCandidateListPrivate;

/// A fixed list shown on one page, without labels and without facets.
class KEMRO_EXPORT DisplayOnlyCandidateList : public CandidateList {
public:
    DisplayOnlyCandidateList();
    ~DisplayOnlyCandidateList() override;

    /// Appends a candidate per string. Throws `std::invalid_argument` for invalid UTF-8 before
    /// anything is added.
    void setContent(std::vector<std::string> content);
    /// Appends a candidate per text.
    void setContent(std::vector<Text> content);
    void setLayoutHint(CandidateLayoutHint hint);
    /// A negative index highlights nothing.
    void setCursorIndex(int index);

    const Text &label(int index) const override;
    const CandidateWord &candidate(int index) const override;
    int size() const override;
    int cursorIndex() const override;
    CandidateLayoutHint layoutHint() const override;

private:
    std::unique_ptr<DisplayOnlyCandidateListPrivate> d_;
};

} // namespace kemro
