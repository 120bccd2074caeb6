#pragma once

#include "translation/PublishedObject.h"

#include <QObject>
#include <QPointer>

namespace barvik {

// A Qt object as form translation sees it. Components are the window's named descendants, also
// those inside panels and group boxes, parents first; the properties carry the program's names and
// map onto Qt's: Caption (text, or the title of a window), Hint (tool tip), Title (of a common
// dialog), Items and ItemIndex (list and combo boxes), Action (the default action of a tool button).
class QtPublishedObject : public PublishedObject {
public:
    explicit QtPublishedObject(QObject* object);

    std::string ClassName() const override;
    std::string Name() const override;
    bool InheritsFrom(std::string_view className) const override;
    bool IsPublishedProp(std::string_view name) const override;
    std::string GetStrProp(std::string_view name) const override;
    void SetStrProp(std::string_view name, const std::string& value) override;
    std::int64_t GetOrdProp(std::string_view name) const override;
    void SetOrdProp(std::string_view name, std::int64_t value) override;
    std::unique_ptr<PublishedObject> GetObjectProp(std::string_view name) override;
    std::unique_ptr<PublishedStrings> GetStringsProp(std::string_view name) override;
    int ComponentCount() const override;
    std::unique_ptr<PublishedObject> Component(int index) override;

private:
    // The Qt property behind a published name, or nullptr when the object does not publish it.
    const char* QtProperty(std::string_view name) const;
    QObjectList Components() const;

    QPointer<QObject> object_;
};

} // namespace barvik
