#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace barvik {

// The entries of a string list property, read and replaced by index.
class PublishedStrings {
public:
    virtual ~PublishedStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Set(int index, const std::string& value) = 0;
};

// An object of the user interface as form translation sees it: named properties found at run
// time, so that one walk serves every window. The user interface provides the implementation.
class PublishedObject {
public:
    virtual ~PublishedObject() = default;

    virtual std::string ClassName() const = 0;
    virtual std::string Name() const = 0;
    // Class membership including descendants, for "TCustomListBox", "TCustomComboBox", "TCommonDialog".
    virtual bool InheritsFrom(std::string_view className) const = 0;

    virtual bool IsPublishedProp(std::string_view name) const = 0;
    // A property that is not a string reads as empty text.
    virtual std::string GetStrProp(std::string_view name) const = 0;
    virtual void SetStrProp(std::string_view name, const std::string& value) = 0;
    virtual std::int64_t GetOrdProp(std::string_view name) const = 0;
    virtual void SetOrdProp(std::string_view name, std::int64_t value) = 0;
    // nullptr when the property is not published or no object is assigned.
    virtual std::unique_ptr<PublishedObject> GetObjectProp(std::string_view name) = 0;
    // nullptr when the object publishes no string list of that name.
    virtual std::unique_ptr<PublishedStrings> GetStringsProp(std::string_view name) = 0;

    // The components a window owns, in the order the window holds them.
    virtual int ComponentCount() const = 0;
    virtual std::unique_ptr<PublishedObject> Component(int index) = 0;
};

} // namespace barvik
