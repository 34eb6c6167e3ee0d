#pragma once
// Screen translation: one dispatcher holds the active language (1
// Portuguese, 2 Spanish, 3 English) and tells every form's language
// component to switch its texts. Portuguese texts are the screens' own;
// a form registers the Spanish and English texts of its components and its
// message strings. Also the grid suite's localiser, fed from a file.
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

constexpr int LangPortuguese = 1, LangSpanish = 2, LangEnglish = 3;

class TsiLang;

class TsiLangDispatcher : public TComponent {
public:
    TsiLangDispatcher();
    ~TsiLangDispatcher() override;

    int ActiveLanguage() const { return active_; }
    // Switches every registered form; raises for a language other than 1, 2 or 3.
    void SetActiveLanguage(int language);
    static std::string LanguageName(int language);  // "Portuguese", "Spanish", "English"

    // The dispatcher that new language components join (the first one made).
    static TsiLangDispatcher* Default();

    void GetProperties(TPropertyList& list) const override;

private:
    friend class TsiLang;
    std::vector<TsiLang*> langs_;
    int active_ = LangPortuguese;
};

// A form's language component: translations of its components' texts and
// its message strings ("IDS_0").
class TsiLang : public TComponent {
public:
    TsiLang();
    ~TsiLang() override;

    // Spanish and English texts for a property ("Caption", "Hint", "Text")
    // of a component of the owner (or of the owner itself, by its name).
    void AddTranslation(const std::string& component, const std::string& property, const std::string& spanish,
                        const std::string& english);
    // A message string in the three languages.
    void AddString(const std::string& id, const std::string& portuguese, const std::string& spanish,
                   const std::string& english);
    // The string in the active language (Portuguese when the translation is
    // empty); raises naming the id when it does not exist.
    std::string GetText(const std::string& id) const;

    int Language() const { return language_; }
    // Applies a language to the owner's components.
    void SetLanguage(int language);

    void AfterConstruction() override;

private:
    friend class TsiLangDispatcher;
    struct Translation {
        std::string component, property;
        std::string texts[3];  // [0] Portuguese, taken from the component on the first switch
        bool captured = false;
    };
    void Apply(Translation& t);
    std::vector<Translation> translations_;
    std::map<std::string, std::vector<std::string>> strings_;
    int language_ = LangPortuguese;
    TsiLangDispatcher* dispatcher_ = nullptr;
};

// The grid suite's localiser: languages read from an INI file, one section
// per language, one "name=text" line per built-in text of the suite.
class TcxLocalizer : public TComponent {
public:
    TcxLocalizer();
    ~TcxLocalizer() override;

    // Reads the file; raises naming the file when it cannot be read.
    void LoadFromFile(const std::string& fileName);
    // The file "traducaodevexpress.ini" in folder: when present, load it,
    // select the language at index 1 (clamped to the languages present) and
    // activate; when absent, stay inactive without error.
    bool LoadFromFolder(const std::string& folder);
    const std::vector<std::string>& Languages() const { return names_; }
    int LanguageIndex() const { return index_; }
    // Clamped to the languages present.
    void SetLanguageIndex(int index);
    bool Active() const { return active_; }
    void SetActive(bool v) { active_ = v; }
    // The text of id in the selected language, or fallback when inactive or missing.
    std::string Translate(const std::string& id, const std::string& fallback) const;

    // The localiser that grids consult (the last one created), or null.
    static TcxLocalizer* Current();

private:
    std::vector<std::string> names_;
    std::vector<std::map<std::string, std::string>> texts_;
    int index_ = -1;
    bool active_ = false;
};

}  // namespace ui
