/*
 * Holds an edit's validation rules and acts on the edit's text as soon as some of them change.
 * Turning the separator setting on or off reformats a non-empty integer or real text. A new check
 * mode empties a text that no longer validates. EmptyIsValid is kept true while eDoNotExit is set.
 */
#include "controls/EnhEditProperties.h"

#include "controls/CheckEdit.h"
#include "platform/FormatSettings.h"

namespace barvik {

tEnhEditProperties::tEnhEditProperties(TEnhEdit* edit) : QObject(edit), edit_(edit) {}

void tEnhEditProperties::SetEmptyIsValid(bool value)
{
    rules_.EmptyIsValid = value || rules_.ErrorAction.Contains(eDoNotExit);
}

void tEnhEditProperties::SetErrorAction(tErrorActions actions)
{
    rules_.ErrorAction = actions;
    if (actions.Contains(eDoNotExit))
        rules_.EmptyIsValid = true;
}

void tEnhEditProperties::SetSeparator(bool value)
{
    rules_.Separator = value;
    const std::string text = edit_->text().toStdString();
    if ((rules_.CheckMode != cInteger && rules_.CheckMode != cReal) || text.empty())
        return;
    // If adding separators gives no result, the text stays as it was.
    const std::string shown = value ? WithThousandSeparators(text, FormatSettings()).value_or(text)
                                    : WithoutThousandSeparators(text, FormatSettings());
    edit_->setText(QString::fromStdString(shown));
}

void tEnhEditProperties::SetCheckMode(tCheckMode mode)
{
    rules_.CheckMode = mode;
    if (!edit_->Validate())
        edit_->Clear();
}

} // namespace barvik
