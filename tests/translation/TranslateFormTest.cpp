/*
 * Tests tTranslate::TranslateForm on a window built from plain data. FakeData holds the
 * properties, and FakeObject and FakeStrings expose them through the PublishedObject and
 * PublishedStrings interfaces that the translator walks. The fixture builds a form and its
 * components. Translate writes the "EN" form dictionary and runs the walk; the tests then check
 * which properties changed and which texts went into FormKeys.
 */
#include "platform/ProgramPaths.h"
#include "support/TempDir.h"
#include "translation/PublishedObject.h"
#include "translation/Translate.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace barvik {
namespace {

using test::WriteBytes;

// A user-interface object made of plain data.
struct FakeData {
    std::string className;
    std::string name;
    // Checked by InheritsFrom; className itself is not in it.
    std::set<std::string> bases;
    // std::less<> lets the string_view lookups find entries without building a std::string.
    std::map<std::string, std::string, std::less<>> text;
    std::map<std::string, std::int64_t, std::less<>> ordinal;
    std::map<std::string, std::shared_ptr<FakeData>, std::less<>> objects;
    std::map<std::string, std::vector<std::string>, std::less<>> lists;
    std::vector<std::shared_ptr<FakeData>> components;
};

class FakeStrings : public PublishedStrings {
public:
    // Keeps a reference to the list inside FakeData and does not own it, so Set writes straight
    // into the data that the tests inspect.
    explicit FakeStrings(std::vector<std::string>& list) : list_(list) {}
    int Count() const override { return static_cast<int>(list_.size()); }
    // at throws on an index out of range.
    std::string Get(int i) const override { return list_.at(static_cast<std::size_t>(i)); }
    void Set(int i, const std::string& value) override { list_.at(static_cast<std::size_t>(i)) = value; }

private:
    std::vector<std::string>& list_;
};

class FakeObject : public PublishedObject {
public:
    explicit FakeObject(std::shared_ptr<FakeData> data) : d_(std::move(data)) {}
    std::string ClassName() const override { return d_->className; }
    std::string Name() const override { return d_->name; }
    bool InheritsFrom(std::string_view c) const override { return d_->bases.contains(std::string(c)); }
    bool IsPublishedProp(std::string_view n) const override
    {
        // A property counts as published when it is in any of the four maps, so Caption and Hint
        // are published even when empty.
        return d_->text.contains(n) || d_->ordinal.contains(n) || d_->objects.contains(n) || d_->lists.contains(n);
    }
    std::string GetStrProp(std::string_view n) const override
    {
        const auto it = d_->text.find(n);
        // An absent text property reads as empty.
        return it == d_->text.end() ? "" : it->second;
    }
    void SetStrProp(std::string_view n, const std::string& v) override { d_->text.find(n)->second = v; }
    std::int64_t GetOrdProp(std::string_view n) const override { return d_->ordinal.find(n)->second; }
    void SetOrdProp(std::string_view n, std::int64_t v) override { d_->ordinal.find(n)->second = v; }
    std::unique_ptr<PublishedObject> GetObjectProp(std::string_view n) override
    {
        const auto it = d_->objects.find(n);
        // Null for a missing property and for one holding a null pointer.
        return it == d_->objects.end() || !it->second ? nullptr : std::make_unique<FakeObject>(it->second);
    }
    std::unique_ptr<PublishedStrings> GetStringsProp(std::string_view n) override
    {
        const auto it = d_->lists.find(n);
        return it == d_->lists.end() ? nullptr : std::make_unique<FakeStrings>(it->second);
    }
    int ComponentCount() const override { return static_cast<int>(d_->components.size()); }
    std::unique_ptr<PublishedObject> Component(int i) override
    {
        // Each call wraps the shared data in a new FakeObject, so changes made through it reach
        // the fixture's objects.
        return std::make_unique<FakeObject>(d_->components.at(static_cast<std::size_t>(i)));
    }

private:
    std::shared_ptr<FakeData> d_;
};

// Always adds Caption and Hint, with Hint empty unless given.
std::shared_ptr<FakeData> Make(std::string className, std::string name, std::string caption, std::string hint = "")
{
    auto d = std::make_shared<FakeData>();
    d->className = std::move(className);
    d->name = std::move(name);
    d->text["Caption"] = std::move(caption);
    d->text["Hint"] = std::move(hint);
    return d;
}

// A window like the settings dialog: buttons, a list box, a combo box, a save dialog, an action.
class TranslateFormTest : public ::testing::Test {
protected:
    // Points the program file into the temp directory, so the translator finds Barvik.EN there.
    // save_ is built by hand and has only a Title. action_ is both a component and the Action of
    // withAction_.
    TranslateFormTest()
    {
        SetProgramFile(dir_ / "Barvik");
        form_ = Make("TfmInidaten", "fmInidaten", "Einstellungen", "Barvik einrichten");
        ok_ = Make("TButton", "btOK", "  Speichern ", "Speichert alles");
        label_ = Make("TLabel", "laSep", ":");
        empty_ = Make("TLabel", "laEmpty", "");
        listBox_ = Make("TCheckListBox", "liPorts", "");
        listBox_->bases = {"TCustomListBox"};
        listBox_->lists["Items"] = {"Erster", "", "0815"};
        combo_ = Make("TComboBox", "cbMode", "");
        combo_->bases = {"TCustomComboBox"};
        combo_->lists["Items"] = {"Aus", "Ein", "Auto"};
        combo_->ordinal["ItemIndex"] = 2;
        save_ = std::make_shared<FakeData>();
        save_->className = "TSaveDialog";
        save_->name = "sdLinear";
        save_->bases = {"TCommonDialog"};
        save_->text["Title"] = "Linear-Datei wählen";
        action_ = Make("TAction", "acSave", "Sichern");
        withAction_ = Make("TButton", "btAction", "Knopf");
        withAction_->objects["Action"] = action_;
        form_->components = {ok_, label_, empty_, listBox_, combo_, save_, action_, withAction_};
    }
    // Clears the program file so that it does not point into the removed temp directory.
    ~TranslateFormTest() override { SetProgramFile(""); }

    void Translate(const std::string& formFile)
    {
        // The file must exist before SetLanguage loads it; the false argument is the one that
        // TranslateTest shows is not read-only.
        WriteBytes(dir_ / "Barvik.EN", formFile);
        translator_.SetLanguage("EN", false);
        FakeObject form(form_);
        translator_.TranslateForm(form);
    }

    test::TempDir dir_;
    tTranslate translator_{false};
    std::shared_ptr<FakeData> form_, ok_, label_, empty_, listBox_, combo_, save_, action_, withAction_;
};

TEST_F(TranslateFormTest, StdLeavesTheWindowUntouched)
{
    // With STD no text changes and nothing is recorded.
    translator_.SetLanguage("STD", false);
    FakeObject form(form_);
    translator_.TranslateForm(form);
    EXPECT_EQ(form_->text["Caption"], "Einstellungen");
    EXPECT_TRUE(translator_.FormKeys.empty());
}

TEST_F(TranslateFormTest, UntranslatedTextsAreRecordedOnceInWalkOrder)
{
    // With an empty dictionary every translatable text is recorded once, in walk order: the form's
    // caption and hint, then each component. ":" is skipped, as are empty texts, "" and "0815" in
    // the list box, and "Knopf" from the button with an action. Keys are trimmed, as "Speichern"
    // shows, and the caption keeps its blanks.
    Translate("");
    EXPECT_EQ(translator_.FormKeys, (StringList{"Einstellungen", "Barvik einrichten", "Speichern", "Speichert alles",
                                                "Erster", "Aus", "Ein", "Auto", "Linear-Datei wählen", "Sichern"}));
    EXPECT_EQ(ok_->text["Caption"], "  Speichern ");
}

TEST_F(TranslateFormTest, EverythingWithATranslationIsTranslated)
{
    // The file spells the title in Windows-1252, and the key still matches the text held in
    // memory.
    Translate("Einstellungen;Settings\r\nBarvik einrichten;Set up Barvik\r\nSpeichern;Save\r\nSpeichert alles;Saves all\r\n"
              "Erster;First\r\nAus;Off\r\nEin;On\r\nAuto;Automatic\r\nLinear-Datei w\xE4hlen;Choose the Linear file\r\n"
              "Sichern;Store\r\nKnopf;Button\r\n");
    EXPECT_EQ(form_->text["Caption"], "Settings");
    EXPECT_EQ(form_->text["Hint"], "Set up Barvik");
    // The blanks around the original are put back around the translation.
    EXPECT_EQ(ok_->text["Caption"], "  Save "); // blanks survive
    EXPECT_EQ(ok_->text["Hint"], "Saves all");
    EXPECT_EQ(listBox_->lists["Items"], (std::vector<std::string>{"First", "", "0815"}));
    EXPECT_EQ(combo_->lists["Items"], (std::vector<std::string>{"Off", "On", "Automatic"}));
    // Replacing the combo box's items keeps its selection.
    EXPECT_EQ(combo_->ordinal["ItemIndex"], 2);
    EXPECT_EQ(save_->text["Title"], "Choose the Linear file");
    EXPECT_EQ(action_->text["Caption"], "Store");
    EXPECT_EQ(withAction_->text["Caption"], "Knopf"); // its action speaks for it
    // Every text was found in the file, so no key was added after loading.
    EXPECT_EQ(translator_.FormCountAtLoad, static_cast<std::int32_t>(translator_.FormKeys.size()));
}

} // namespace
} // namespace barvik
