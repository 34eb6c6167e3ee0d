/*
 * Switches screen texts between languages and supplies the grid suite's own texts from a file. A
 * TsiLang joins the default dispatcher in AfterConstruction, and SetActiveLanguage then passes the
 * language to each joined component, which writes the stored texts into its owner's components.
 * Dispatchers and localisers find each other through a Registry per type: the first dispatcher
 * made is the default, while the last localiser made is current. A dispatcher must therefore exist
 * before the forms that are to follow it.
 */
#include "platform/ui/Language.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace ui {
namespace {

// Every live dispatcher or localiser. The holder is a plain pointer, so
// components freed by the application object at exit or when a plug-in is
// unloaded still find their list whatever the order of destruction; the list
// goes away with its last member, so an unloaded plug-in leaves nothing behind.
template <class T>
class Registry {
public:
    static void Add(T* item) {
        if (!list_) list_ = new std::vector<T*>;
        list_->push_back(item);
    }
    static void Remove(T* item) {
        // The list may already be gone, since removing the last member deletes it.
        if (!list_) return;
        list_->erase(std::remove(list_->begin(), list_->end(), item), list_->end());
        if (list_->empty()) {
            delete list_;
            list_ = nullptr;
        }
    }
    static T* First() { return list_ && !list_->empty() ? list_->front() : nullptr; }
    static T* Last() { return list_ && !list_->empty() ? list_->back() : nullptr; }

private:
    // Each T has its own list, so dispatchers and localisers do not mix.
    static inline std::vector<T*>* list_ = nullptr;
};

// Tests the root itself, then asks its FindComponent, then descends into each child; the first
// match wins and null means none.
TComponent* FindInTree(TComponent& root, const std::string& name) {
    if (rtl::SameText(root.Name(), name)) return &root;
    if (TComponent* c = root.FindComponent(name)) return c;
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (TComponent* c = FindInTree(*root.Components(i), name)) return c;
    return nullptr;
}

}  // namespace

// ---- dispatcher ----

TsiLangDispatcher::TsiLangDispatcher() { Registry<TsiLangDispatcher>::Add(this); }

TsiLangDispatcher::~TsiLangDispatcher() {
    Registry<TsiLangDispatcher>::Remove(this);
    // Components that outlive the dispatcher drop their pointer, so their destructors do not touch
    // it, and they go on with their own language_.
    for (TsiLang* l : langs_) l->dispatcher_ = nullptr;
}

TsiLangDispatcher* TsiLangDispatcher::Default() { return Registry<TsiLangDispatcher>::First(); }

std::string TsiLangDispatcher::LanguageName(int language) {
    switch (language) {
        case LangPortuguese: return "Portuguese";
        case LangSpanish: return "Spanish";
        case LangEnglish: return "English";
        default: return "Language " + std::to_string(language);
    }
}

// The language is checked before anything changes, so a refused number leaves all forms as they
// were. active_ is set first because GetText reads it while the forms switch.
void TsiLangDispatcher::SetActiveLanguage(int language) {
    if (language < LangPortuguese || language > LangEnglish)
        throw rtl::Exception("Language " + std::to_string(language) + " does not exist");
    active_ = language;
    for (TsiLang* l : langs_) l->SetLanguage(language);
}

void TsiLangDispatcher::GetProperties(TPropertyList& list) const {
    TComponent::GetProperties(list);
    list.push_back({"ActiveLanguage", std::to_string(active_)});
}

// ---- language component ----

TsiLang::TsiLang() = default;

// Leaves the dispatcher's list, or the next switch would call a destroyed component.
TsiLang::~TsiLang() {
    if (dispatcher_) {
        auto& l = dispatcher_->langs_;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
}

// Without a dispatcher at this moment the component stays on its own and uses language_.
void TsiLang::AfterConstruction() {
    dispatcher_ = TsiLangDispatcher::Default();
    if (dispatcher_) dispatcher_->langs_.push_back(this);
}

void TsiLang::AddTranslation(const std::string& component, const std::string& property, const std::string& spanish,
                             const std::string& english) {
    // texts[0] stays empty until Apply reads the Portuguese text from the component itself.
    Translation t;
    t.component = component;
    t.property = property;
    t.texts[1] = spanish;
    t.texts[2] = english;
    translations_.push_back(std::move(t));
    // A form made after the switch shows the active language at once.
    int target = dispatcher_ ? dispatcher_->ActiveLanguage() : language_;
    // Set before Apply, which picks the text by language_. In Portuguese nothing is applied, so
    // the original is not captured yet.
    language_ = target;
    if (target != LangPortuguese) Apply(translations_.back());
}

void TsiLang::AddString(const std::string& id, const std::string& portuguese, const std::string& spanish,
                        const std::string& english) {
    strings_[id] = {portuguese, spanish, english};
}

// The dispatcher's language takes precedence over the component's own. Languages count from 1 and
// the texts from 0, so English (3) reads element 2.
std::string TsiLang::GetText(const std::string& id) const {
    auto it = strings_.find(id);
    if (it == strings_.end()) throw rtl::Exception("Text " + id + " not found in " + Name());
    int lang = dispatcher_ ? dispatcher_->ActiveLanguage() : language_;
    const std::string& text = it->second[static_cast<size_t>(lang - 1)];
    return text.empty() ? it->second[0] : text;
}

void TsiLang::Apply(Translation& t) {
    TComponent* owner = Owner();
    TComponent* target = owner ? FindInTree(*owner, t.component) : nullptr;
    if (!target) return;  // a component the form no longer has
    // The Portuguese text must be read before the first SetProperty overwrites it. It is taken
    // once, so a caption changed by code before the first switch is kept, but a later change is
    // replaced at the next switch.
    if (!t.captured) {
        t.texts[0] = target->GetProperty(t.property);
        t.captured = true;
    }
    const std::string& text = t.texts[static_cast<size_t>(language_ - 1)];
    // An empty translation leaves the Portuguese text.
    target->SetProperty(t.property, text.empty() ? t.texts[0] : text);
}

void TsiLang::SetLanguage(int language) {
    if (language < LangPortuguese || language > LangEnglish)
        throw rtl::Exception("Language " + std::to_string(language) + " does not exist");
    language_ = language;
    for (auto& t : translations_) Apply(t);
}

// ---- grid localiser ----

TcxLocalizer::TcxLocalizer() { Registry<TcxLocalizer>::Add(this); }

TcxLocalizer::~TcxLocalizer() { Registry<TcxLocalizer>::Remove(this); }

// When the newest localiser is destroyed, the one made before it becomes current again.
TcxLocalizer* TcxLocalizer::Current() { return Registry<TcxLocalizer>::Last(); }

// The old languages are cleared only after the file has been read and decoded, so a failed read
// leaves them in place.
void TcxLocalizer::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw rtl::Exception("Cannot open file \"" + fileName + "\"");
    std::stringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw rtl::Exception("Cannot read file \"" + fileName + "\"");
    std::string content = buf.str();
    // With the UTF-8 byte order mark left in, a section header on the first line would not start
    // with '[' and would be missed.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
    // Files written on the workstations are in the Windows code page.
    if (!rtl::ValidUtf8(content)) content = rtl::FromCp1252(content);
    names_.clear();
    texts_.clear();
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        std::string t = rtl::Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') continue;
        if (t.front() == '[' && t.back() == ']') {
            // names_ and texts_ grow together, so one index selects both a language and its texts.
            names_.push_back(t.substr(1, t.size() - 2));
            texts_.emplace_back();
            continue;
        }
        // Splits at the first '=', so "a=b=c" gives key "a" and text "b=c". Lines ahead of the
        // first section have no language and are skipped.
        size_t eq = t.find('=');
        if (eq == std::string::npos || texts_.empty()) continue;
        std::string key = rtl::Trim(t.substr(0, eq));
        std::string value = rtl::Trim(t.substr(eq + 1));
        // Quotes protect blanks at the ends of a text from the trimming above. The length test
        // keeps a lone quote as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A key repeated in a section keeps its last text.
        texts_.back()[key] = value;
    }
    index_ = names_.empty() ? -1 : 0;
}

bool TcxLocalizer::LoadFromFolder(const std::string& folder) {
    std::filesystem::path path = std::filesystem::path(folder) / "traducaodevexpress.ini";
    std::error_code ec;
    // With an error code passed, exists does not throw; a path that cannot be examined counts as
    // absent.
    if (!std::filesystem::exists(path, ec)) return false;
    LoadFromFile(path.string());
    // Index 1 is the file's second section; a file with a single section is clamped to 0. A load
    // that raises never reaches the activation below.
    SetLanguageIndex(1);
    active_ = true;
    return true;
}

void TcxLocalizer::SetLanguageIndex(int index) {
    // std::clamp needs its upper bound not below the lower one, and an empty list would give -1.
    // With two languages, index 5 becomes 1.
    if (names_.empty()) {
        index_ = -1;
        return;
    }
    index_ = std::clamp(index, 0, static_cast<int>(names_.size()) - 1);
}

std::string TcxLocalizer::Translate(const std::string& id, const std::string& fallback) const {
    // A negative index means no language is loaded, so texts_ must not be indexed.
    if (!active_ || index_ < 0) return fallback;
    const auto& texts = texts_[static_cast<size_t>(index_)];
    auto it = texts.find(id);
    return it == texts.end() ? fallback : it->second;
}

}  // namespace ui
