#pragma once
// Components: named objects owned by another component, which frees them.
// Every component lists its properties so that a renderer or a script can
// read and write them without knowing the concrete class.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ui {

class TObject {
public:
    virtual ~TObject() = default;
    // The exact class name without namespace ("TEdit", "TF_Titulo_Pagar"),
    // taken from the object's dynamic type so that no class can forget it.
    std::string ClassName() const;
};

// Whether the object is of exactly this class (a derived class is not).
template <class T>
bool IsExactly(const TObject& object) {
    return typeid(object) == typeid(T);
}

struct TProperty {
    std::string Name;
    std::string Value;
};
using TPropertyList = std::vector<TProperty>;

enum class TOperation { opInsert, opRemove };

class TComponent;

// Deleter that runs the component's last-moment events before freeing it.
struct TComponentDeleter {
    void operator()(TComponent* c) const;
};
template <class T>
using TOwned = std::unique_ptr<T, TComponentDeleter>;

class TComponent : public TObject {
public:
    TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    const std::string& Name() const { return name_; }
    // Raises when another component of the same owner already has the name.
    void SetName(const std::string& name);
    TComponent* Owner() const { return owner_; }
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // Owned components in creation order.
    std::vector<TComponent*> ComponentList() const;
    // Direct children only, name compared without regard to case; null when absent.
    TComponent* FindComponent(std::string_view name) const;

    // Takes ownership; the component's name must be unique among siblings.
    TComponent& InsertComponent(TOwned<TComponent> component);
    // Gives ownership back to the caller.
    TOwned<TComponent> RemoveComponent(TComponent& component);
    // Frees the owned components, last created first.
    void DestroyComponents();
    // Frees an owned component now.
    void FreeComponent(TComponent& component);

    // Asks to be told (Notification opRemove) when other is freed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    bool Destroying() const { return destroying_; }

    // Introspection: every class adds its own properties after its base's.
    virtual void GetProperties(TPropertyList& list) const;
    // Sets a property from text; false when the class has no such property.
    virtual bool SetProperty(std::string_view name, const std::string& value);
    // Empty text when the property does not exist.
    std::string GetProperty(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    // Runs once the most derived constructor is done (forms fire OnCreate here).
    virtual void AfterConstruction() {}
    // Runs just before the component is freed (forms fire OnDestroy here).
    virtual void BeforeDestruction();

    // Runs once the owner's definition is complete (a form's first show):
    // data-aware controls read their field again with all settings in place.
    virtual void Loaded() {}

protected:
    virtual void Notification(TComponent* component, TOperation operation);

private:
    friend struct TComponentDeleter;
    std::string name_;
    TComponent* owner_ = nullptr;
    intptr_t tag_ = 0;
    std::vector<TOwned<TComponent>> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;
    bool beforeDestructionDone_ = false;
};

// A component without owner, held by the caller.
template <class T, class... Args>
TOwned<T> MakeOwned(const std::string& name, Args&&... args) {
    TOwned<T> c(new T(std::forward<Args>(args)...));
    c->SetName(name);
    c->AfterConstruction();
    return c;
}

// A component owned (and later freed) by owner.
template <class T, class... Args>
T& Create(TComponent& owner, const std::string& name, Args&&... args) {
    TOwned<T> c(new T(std::forward<Args>(args)...));
    T& ref = *c;
    ref.SetName(name);  // checked again against the owner's names on insertion
    owner.InsertComponent(TOwned<TComponent>(c.release()));
    ref.AfterConstruction();
    return ref;
}

// Helpers for property text.
std::string BoolText(bool value);
bool TextBool(const std::string& text);  // raises on anything but True/False/1/0
int TextInt(const std::string& text);    // raises EConvertError naming the text

}  // namespace ui
