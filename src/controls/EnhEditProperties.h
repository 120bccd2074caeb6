#pragma once

#include "controls/CheckEditRules.h"

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

namespace barvik {

class TEnhEdit;

// The validation settings of a TEnhEdit, published as its CheckProperties. Changing the mode or
// the separator setting acts on the edit's text at once.
class tEnhEditProperties : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool EmptyIsValid READ EmptyIsValid WRITE SetEmptyIsValid)
    Q_PROPERTY(barvik::tErrorActions ErrorAction READ ErrorAction WRITE SetErrorAction)
    Q_PROPERTY(bool Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(bool CheckOnEnter READ CheckOnEnter WRITE SetCheckOnEnter)
    Q_PROPERTY(barvik::tCheckMode CheckMode READ CheckMode WRITE SetCheckMode)
    Q_PROPERTY(QAbstractButton* EnterButton READ EnterButton WRITE SetEnterButton)

public:
    explicit tEnhEditProperties(TEnhEdit* edit);

    const TCheckRules& Rules() const { return rules_; }

    bool EmptyIsValid() const { return rules_.EmptyIsValid; }
    // Stays True while ErrorAction holds eDoNotExit: an edit that keeps the focus must accept empty.
    void SetEmptyIsValid(bool value);
    tErrorActions ErrorAction() const { return rules_.ErrorAction; }
    void SetErrorAction(tErrorActions actions);
    bool Separator() const { return rules_.Separator; }
    void SetSeparator(bool value);
    bool CheckOnEnter() const { return checkOnEnter_; }
    void SetCheckOnEnter(bool value) { checkOnEnter_ = value; }
    tCheckMode CheckMode() const { return rules_.CheckMode; }
    // An edit whose text fails in the new mode is emptied, and is then as valid as an empty text is.
    void SetCheckMode(tCheckMode mode);
    // Clicked by Ctrl+Enter when the edit has no embedded button; forgotten when it is destroyed.
    QAbstractButton* EnterButton() const { return enterButton_; }
    void SetEnterButton(QAbstractButton* button) { enterButton_ = button; }

private:
    TEnhEdit* edit_;
    TCheckRules rules_;
    bool checkOnEnter_ = true;
    QPointer<QAbstractButton> enterButton_;
};

} // namespace barvik
