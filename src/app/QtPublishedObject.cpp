/*
 * Adapts a QObject to the PublishedObject interface that form translation walks. The program's
 * property names are mapped to Qt property names by QtProperty, and every string and ordinal
 * getter and setter goes through it. Items becomes an adapter over the rows of a list widget or
 * combo box. Components are found by walking the Qt object tree afresh on each call, so a
 * component index holds only while that tree stays the same.
 */
#include "app/QtPublishedObject.h"

#include "app/CommonDialogs.h"
#include "controls/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QWidget>

namespace barvik {
namespace {

// The items of a list widget as published strings. The index goes straight to QListWidget::item,
// so it must lie between 0 and Count() - 1.
class ListWidgetItems : public PublishedStrings {
public:
    explicit ListWidgetItems(QListWidget* list) : list_(list) {}
    int Count() const override { return list_->count(); }
    std::string Get(int index) const override { return FromQt(list_->item(index)->text()); }
    void Set(int index, const std::string& value) override { list_->item(index)->setText(ToQt(value)); }

private:
    QListWidget* list_;
};

// The items of a combo box as published strings. Set changes only the shown text of a row.
class ComboBoxItems : public PublishedStrings {
public:
    explicit ComboBoxItems(QComboBox* combo) : combo_(combo) {}
    int Count() const override { return combo_->count(); }
    std::string Get(int index) const override { return FromQt(combo_->itemText(index)); }
    void Set(int index, const std::string& value) override { combo_->setItemText(index, ToQt(value)); }

private:
    QComboBox* combo_;
};

} // namespace

QtPublishedObject::QtPublishedObject(QObject* object) : object_(object) {}

std::string QtPublishedObject::ClassName() const
{
    // Qt's class name carries its C++ namespace, as in "barvik::TCommonDialog". Everything up to
    // the last colon is cut, and a name without a colon gives lastIndexOf -1, so mid(0) keeps it
    // whole.
    const QString name = QString::fromLatin1(object_->metaObject()->className());
    return FromQt(name.mid(name.lastIndexOf(':') + 1)); // without the namespace
}

std::string QtPublishedObject::Name() const { return FromQt(object_->objectName()); }

// Only three of the program's base class names are known, each answered by the Qt class that plays
// its part. Any other name answers false, even the object's own class name.
bool QtPublishedObject::InheritsFrom(std::string_view className) const
{
    if (className == "TCustomListBox")
        return object_->inherits("QListWidget");
    if (className == "TCustomComboBox")
        return object_->inherits("QComboBox");
    if (className == "TCommonDialog")
        return object_->inherits("barvik::TCommonDialog");
    return false;
}

const char* QtPublishedObject::QtProperty(std::string_view name) const
{
    // This is null for a non-widget such as a QAction, which still publishes Caption and Hint.
    const auto* widget = qobject_cast<const QWidget*>(object_.data());
    if (name == "Caption") {
        // Buttons, labels and actions are tested first, so windowTitle is chosen only for a window
        // that is none of them.
        if (object_->inherits("QAbstractButton") || object_->inherits("QLabel") || object_->inherits("QAction"))
            return "text";
        if (object_->inherits("QGroupBox"))
            return "title";
        if (widget != nullptr && widget->isWindow())
            return "windowTitle";
    }
    // Hint maps to toolTip for every widget, also for those without a Caption.
    if (name == "Hint" && (widget != nullptr || object_->inherits("QAction")))
        return "toolTip";
    // The dialog's title is a Qt property of the same name on the common dialog itself.
    if (name == "Title" && object_->inherits("barvik::TCommonDialog"))
        return "Title";
    if (name == "ItemIndex" && object_->inherits("QComboBox"))
        return "currentIndex";
    if (name == "Action" && object_->inherits("QToolButton"))
        return "defaultAction";
    return nullptr;
}

bool QtPublishedObject::IsPublishedProp(std::string_view name) const
{
    // Items has no Qt property behind it. It is published only where GetStringsProp returns an
    // adapter, for list widgets and combo boxes.
    return QtProperty(name) != nullptr || (name == "Items" && (InheritsFrom("TCustomListBox") || InheritsFrom("TCustomComboBox")));
}

std::string QtPublishedObject::GetStrProp(std::string_view name) const
{
    const char* property = QtProperty(name);
    if (property == nullptr)
        return "";
    const QVariant value = object_->property(property);
    // A property that holds no string, such as ItemIndex's number or Action's object, reads as
    // empty rather than as a text form.
    return value.typeId() == QMetaType::QString ? FromQt(value.toString()) : "";
}

void QtPublishedObject::SetStrProp(std::string_view name, const std::string& value)
{
    // Names with no Qt property behind them are ignored.
    if (const char* property = QtProperty(name))
        object_->setProperty(property, ToQt(value));
}

std::int64_t QtPublishedObject::GetOrdProp(std::string_view name) const
{
    const char* property = QtProperty(name);
    // Unknown names read as 0, and toLongLong also gives 0 for a value that is not numeric.
    return property == nullptr ? 0 : object_->property(property).toLongLong();
}

void QtPublishedObject::SetOrdProp(std::string_view name, std::int64_t value)
{
    if (const char* property = QtProperty(name))
        object_->setProperty(property, QVariant::fromValue(value));
}

std::unique_ptr<PublishedObject> QtPublishedObject::GetObjectProp(std::string_view name)
{
    // Only a tool button's Action is an object property. A button without a default action gives
    // nullptr, like any other name, and the wrapper returned points at the action without owning
    // it.
    if (name == "Action")
        if (auto* button = qobject_cast<QToolButton*>(object_.data()); button != nullptr && button->defaultAction())
            return std::make_unique<QtPublishedObject>(button->defaultAction());
    return nullptr;
}

std::unique_ptr<PublishedStrings> QtPublishedObject::GetStringsProp(std::string_view name)
{
    // Each call makes a new adapter over the live widget, so its Count and Get follow later
    // changes to the list.
    if (name != "Items")
        return nullptr;
    if (auto* list = qobject_cast<QListWidget*>(object_.data()))
        return std::make_unique<ListWidgetItems>(list);
    if (auto* combo = qobject_cast<QComboBox*>(object_.data()))
        return std::make_unique<ComboBoxItems>(combo);
    return nullptr;
}

namespace {

// Every named object below parent, parents before their children, in the order Qt holds them.
// A window below (a dialog) owns its own components, and Qt's internal parts ("qt_...") are none.
void CollectComponents(const QObject* parent, QObjectList& components)
{
    // Each level is read in Qt's child order, and a named child is appended before its own subtree
    // is searched, which gives the parents-first order.
    for (QObject* child : parent->children()) {
        // A "qt_" child is skipped together with everything below it.
        if (child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // Unnamed children are not listed, yet their children are still searched, so named
        // controls inside an unnamed container are found.
        if (!child->objectName().isEmpty())
            components.append(child);
        const auto* widget = qobject_cast<const QWidget*>(child);
        // A child window is listed when it is named, but its descendants are left out.
        if (widget == nullptr || !widget->isWindow())
            CollectComponents(child, components);
    }
}

} // namespace

QObjectList QtPublishedObject::Components() const
{
    // The list is rebuilt on every call, so it reflects the tree as it is now.
    QObjectList components;
    CollectComponents(object_.data(), components);
    return components;
}

// This walks the whole tree, and Component walks it again for each index, so a loop over all
// components walks it once per component.
int QtPublishedObject::ComponentCount() const { return static_cast<int>(Components().size()); }

std::unique_ptr<PublishedObject> QtPublishedObject::Component(int index)
{
    // The index counts in the order Components() produces, so it is valid only for the tree as it
    // was counted.
    return std::make_unique<QtPublishedObject>(Components().at(index));
}

} // namespace barvik
