// Form translation: captions, hints, dialog titles and item texts of a window and of every
// component it owns, looked up in the form dictionary.
#include "translation/PublishedObject.h"
#include "translation/Translate.h"

namespace barvik {

void tTranslate::TranslateProperty(PublishedObject& object, std::string_view name)
{
    if (!object.IsPublishedProp(name))
        return;
    std::string text = object.GetStrProp(name);
    if (!text.empty() && LookupText(text, kFormDictionary))
        object.SetStrProp(name, text);
}

void tTranslate::TranslateStringsProperty(PublishedObject& component, std::string_view name)
{
    const std::unique_ptr<PublishedStrings> strings = component.GetStringsProp(name);
    if (!strings)
        return;
    const int count = strings->Count();
    for (int i = 0; i < count; ++i) {
        try {
            std::string entry = strings->Get(i);
            if (!entry.empty() && LookupText(entry, kFormDictionary))
                strings->Set(i, entry);
        } catch (const std::exception&) {
            // One entry that cannot be read or replaced does not stop the others.
        }
    }
}

void tTranslate::TranslateForm(PublishedObject& form)
{
    if (IsUntranslated())
        return;
    TranslateProperty(form, "Caption");
    TranslateProperty(form, "Hint");

    const int count = form.ComponentCount();
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<PublishedObject> component = form.Component(i);
        if (component->GetObjectProp("Action"))
            continue;
        TranslateProperty(*component, "Caption");
        TranslateProperty(*component, "Hint");

        if (component->InheritsFrom("TCustomListBox") || component->InheritsFrom("TCustomComboBox")) {
            const std::int64_t selected = component->IsPublishedProp("ItemIndex") ? component->GetOrdProp("ItemIndex") : -1;
            TranslateStringsProperty(*component, "Items");
            if (selected >= 0)
                component->SetOrdProp("ItemIndex", selected);
        }
        if (component->InheritsFrom("TCommonDialog"))
            TranslateProperty(*component, "Title");
    }
}

} // namespace barvik
