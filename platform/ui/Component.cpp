/*
 * Keeps the ownership tree of components and gives text access to their properties. An owner holds
 * its components in components_, where non-empty names are unique, and destroys them with itself.
 * Notification tells an owner of insertions and removals; freeNotifies_ links components outside
 * that relation, so that each learns when the other is destroyed. Derived classes extend
 * GetProperties and SetProperty, and the lookups by name build on those.
 */
#include "platform/ui/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {

// typeid on the object gives its dynamic type, so derived classes need no override. "ui::TToolBar"
// becomes "TToolBar"; if demangling fails, the raw name is used. The demangled buffer is
// malloc'ed, hence the free.
std::string TObject::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void TComponentDeleter::operator()(TComponent* c) const {
    if (!c) return;
    if (!c->beforeDestructionDone_) {
        c->beforeDestructionDone_ = true;
        // Called before delete because virtual calls no longer reach the derived class once its
        // destructor has finished. The flag is set first so that the hook runs once.
        c->BeforeDestruction();
    }
    delete c;
}

TComponent::~TComponent() {
    destroying_ = true;
    // From this destructor Notification resolves to the empty base version. A derived class that
    // must hear of its components' removal has to call DestroyComponents in its own destructor.
    DestroyComponents();
    // Tell whoever holds a reference that this component is gone.
    auto notifies = std::move(freeNotifies_);
    // Walks a local copy, so a handler that calls RemoveFreeNotification does not disturb the
    // loop. Erasing this from the other's list keeps it from notifying a dead component later.
    for (TComponent* other : notifies) {
        other->Notification(this, TOperation::opRemove);
        auto& theirs = other->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
}

void TComponent::BeforeDestruction() {}

// Changing only the letter case is allowed, as the name found is then the component's own. Empty
// names are not checked, so several components may be unnamed.
void TComponent::SetName(const std::string& name) {
    if (rtl::SameText(name, name_) && name == name_) return;
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw rtl::Exception("A component named " + name + " already exists");
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw rtl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return components_[index].get();
}

std::vector<TComponent*> TComponent::ComponentList() const {
    std::vector<TComponent*> list;
    list.reserve(components_.size());
    for (auto& c : components_) list.push_back(c.get());
    return list;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (auto& c : components_)
        if (rtl::SameText(c->name_, name)) return c.get();
    return nullptr;
}

// All checks come before the first change, so a throw leaves the owner as it was.
TComponent& TComponent::InsertComponent(TOwned<TComponent> component) {
    if (!component) throw rtl::Exception("No component to insert");
    if (component->owner_) throw rtl::Exception("Component " + component->name_ + " already has an owner");
    if (!component->name_.empty() && FindComponent(component->name_))
        throw rtl::Exception("A component named " + component->name_ + " already exists");
    component->owner_ = this;
    components_.push_back(std::move(component));
    TComponent& ref = *components_.back();
    Notification(&ref, TOperation::opInsert);
    return ref;
}

// Hands ownership back to the caller; dropping the result destroys the component.
TOwned<TComponent> TComponent::RemoveComponent(TComponent& component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const TOwned<TComponent>& c) { return c.get() == &component; });
    if (it == components_.end())
        throw rtl::Exception("Component " + component.name_ + " is not owned by " + name_);
    TOwned<TComponent> owned = std::move(*it);
    components_.erase(it);
    owned->owner_ = nullptr;
    Notification(owned.get(), TOperation::opRemove);
    return owned;
}

void TComponent::DestroyComponents() {
    // Destroys in reverse order of insertion. Each component leaves the list first, and the list
    // is read anew every round, so a destructor may change it.
    while (!components_.empty()) {
        TOwned<TComponent> last = std::move(components_.back());
        components_.pop_back();
        last->owner_ = nullptr;
        // Siblings still alive hear of the removal (a form forgets its active control).
        Notification(last.get(), TOperation::opRemove);
        last.reset();
    }
}

void TComponent::FreeComponent(TComponent& component) { RemoveComponent(component).reset(); }

// The link is recorded on both sides, once each, so whichever component dies first can tell the
// other.
void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
        freeNotifies_.push_back(other);
    if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) ==
        other->freeNotifies_.end())
        other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other),
                        freeNotifies_.end());
    auto& theirs = other->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::GetProperties(TPropertyList& list) const {
    list.push_back({"Name", name_});
    list.push_back({"Tag", std::to_string(tag_)});
}

// False means the name is unknown here; overrides handle their own names and pass the rest down.
bool TComponent::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Name")) {
        SetName(value);
        return true;
    }
    if (rtl::SameText(name, "Tag")) {
        tag_ = static_cast<intptr_t>(TextInt(value));
        return true;
    }
    return false;
}

// Returns an empty string for a missing property as well as for an empty one; HasProperty tells
// them apart.
std::string TComponent::GetProperty(std::string_view name) const {
    TPropertyList list;
    GetProperties(list);
    for (auto& p : list)
        if (rtl::SameText(p.Name, name)) return p.Value;
    return {};
}

bool TComponent::HasProperty(std::string_view name) const {
    TPropertyList list;
    GetProperties(list);
    return std::any_of(list.begin(), list.end(),
                       [&](const TProperty& p) { return rtl::SameText(p.Name, name); });
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

int TextInt(const std::string& text) {
    int64_t v = 0;
    // Parsed in 64 bits and then range-checked, so 2147483648 is refused instead of being cut to
    // an int.
    if (!rtl::TryStrToInt(rtl::Trim(text), v) || v < INT32_MIN || v > INT32_MAX)
        throw rtl::EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<int>(v);
}

bool TextBool(const std::string& text) {
    if (rtl::SameText(text, "True") || text == "1") return true;
    if (rtl::SameText(text, "False") || text == "0") return false;
    throw rtl::EConvertError("'" + text + "' is not a valid boolean value");
}

}  // namespace ui
