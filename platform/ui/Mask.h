#pragma once
// Edit masks: "mask;save-literals;blank". Mask characters: 0 digit, 9 digit
// or blank, # digit, sign or blank, L letter, l letter or blank, A letter or
// digit, a the same or blank, C any character, c any or blank; > upper case
// and < lower case from there on (<> neither), \ makes the next character a
// literal, ! is accepted and ignored, _ stands for a blank literal; every
// other character is a literal. Save-literals "0" keeps only the typed
// characters in the value; the blank character defaults to "_".
#include <string>
#include <vector>

namespace ui {

struct TMaskPosition {
    bool literal = false;
    char32_t ch = 0;   // the literal, or the mask character of an input position
    int caseMode = 0;  // 0 as typed, 1 upper, 2 lower
};

struct TEditMaskSpec {
    std::vector<TMaskPosition> positions;
    bool saveLiterals = true;
    char32_t blank = U'_';
    bool Empty() const { return positions.empty(); }
    // Whether ch may stand at an input position (case applied by the caller).
    static bool Accepts(char32_t maskChar, char32_t ch);
    char32_t Convert(const TMaskPosition& p, char32_t ch) const;
};

TEditMaskSpec ParseEditMask(const std::string& mask);

// The value laid into the mask: literals in place, the value's characters in
// the input positions from the left (a character equal to the literal at its
// place is taken as that literal), blanks where the value runs out.
std::string FormatMaskText(const std::string& mask, const std::string& value);
std::string FormatMaskText(const TEditMaskSpec& spec, const std::string& value);

// The characters typed into the input positions of a masked text, blanks left out.
std::string MaskInputText(const TEditMaskSpec& spec, const std::string& maskedText);

// The value of a masked text as the edit's Text gives it: blanks read as
// spaces, literals kept only when the mask saves them.
std::string MaskedValue(const TEditMaskSpec& spec, const std::string& maskedText);

// Whether every required input position (0, L, A, C) of a masked text is filled.
bool MaskTextComplete(const TEditMaskSpec& spec, const std::string& maskedText);

// The message of a masked text refused on exit.
extern const char* const kInvalidMaskInput;

// One key typed into a masked text with a selection (code points): the
// selection is blanked first; backspace blanks the input position before
// the caret; a character fills the next input position (skipping literals)
// or, when it is the literal at the caret, moves past it. False when the key
// is refused (the caller beeps); the text, caret and selection are updated.
bool ApplyMaskedChar(const TEditMaskSpec& spec, std::string& text, int& selStart, int& selLength, char32_t ch);
// Blanks the input positions of the selection (Delete); the caret stays at its start.
void BlankMaskSelection(const TEditMaskSpec& spec, std::string& text, int selStart, int selLength);

}  // namespace ui
