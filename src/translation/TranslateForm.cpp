// Form translation: captions, hints, dialog titles and item texts of a window and of every
// component it owns, looked up in the form dictionary.
#include "translation/PublishedObject.h"
#include "translation/Translate.h"

#include <array>

namespace barvik {
namespace {

// Letters A to Z only, as the keys of ExcludedComponents are written.
std::string LowerAsciiLetters(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

constexpr std::array kLanguageEditCaptions{"CaptionBtz", "CaptionDeu", "CaptionIta", "CaptionEng", "CaptionFra"};
constexpr std::array kListDialogTexts{"DlgFilter",   "DlgOKBtn",     "DlgCancelBtn", "DlgCountBtn",
                                      "DlgPrintBtn", "DlgOptionBtn", "DlgTitle"};

} // namespace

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

void tTranslate::TranslateCollectionProperty(PublishedObject& component, std::string_view collection,
                                             std::string_view itemProperty)
{
    const int count = component.CollectionCount(collection);
    for (int i = 0; i < count; ++i)
        if (const auto item = component.CollectionItem(collection, i))
            TranslateProperty(*item, itemProperty);
}

void tTranslate::TranslateForm(PublishedObject& form)
{
    if (IsUntranslated())
        return;
    const std::string formClass = form.ClassName();
    TranslateProperty(form, "Caption");
    TranslateProperty(form, "Hint");

    const int count = form.ComponentCount();
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<PublishedObject> component = form.Component(i);
        if (ExcludedComponents.contains(LowerAsciiLetters(formClass + "." + component->Name())))
            continue;
        if (component->GetObjectProp("Action"))
            continue;
        TranslateProperty(*component, "Caption");
        TranslateProperty(*component, "Hint");

        const std::string className = component->ClassName();
        if (SameText(className, "TDBLanguageEdit") || SameText(className, "TLanguageEdit")) {
            for (const char* name : kLanguageEditCaptions)
                TranslateProperty(*component, name);
        } else if (SameText(className, "TMultiLangEdit")) {
            TranslateProperty(*component, "LabelCaption");
        } else if (SameText(className, "TListDLG")) {
            for (const char* name : kListDialogTexts)
                TranslateProperty(*component, name);
            TranslateCollectionProperty(*component, "Filters", "Description");
            TranslateStringsProperty(*component, "Titles");
        } else if (SameText(className, "TDBGrid")) {
            const int columns = component->CollectionCount("Columns");
            for (int c = 0; c < columns; ++c)
                if (const auto column = component->CollectionItem("Columns", c))
                    if (const auto title = column->GetObjectProp("Title"))
                        TranslateProperty(*title, "Caption");
        }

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
