/*
 * A right-aligned edit for numbers with a fixed count of decimals. The text is the only store of
 * the number: Value parses it and SetValue writes it, while DisplayText formats it for showing
 * without the focus. DoEnter rewrites the text as a plain number and DoExit holds the focus while
 * the range is broken. KeyPress adjusts text and caret ahead of the typed character, and sets the
 * key to 0 when that character must not go in.
 */
#include "platform/ui/NumEdit.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Forms.h"

namespace ui {

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kCtrlC = 3, kCtrlV = 22, kCtrlX = 24;

char32_t Separador() { return static_cast<char32_t>(rtl::FormatSettings().DecimalSeparator); }

bool Digito(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

TNumEdit::TNumEdit() { SetAlignment(ui::TAlignment::taRightJustify); }

void TNumEdit::SetDecimals(int v) {
    // The number is read before the count changes and written back after, so the text takes the
    // new form at once: 1.5 becomes 1.500 with three decimals.
    const double atual = Value();
    decimals_ = std::clamp(v, 0, 255);
    SetValue(atual);
}

double TNumEdit::Value() const {
    if (!Name().empty() && Text() == Name()) return 0;
    const char32_t sep = Separador();
    std::u32string numero;
    bool temSeparador = false;
    // Characters other than digits and the first separator are skipped, so thousands separators do
    // no harm: with "," as the decimal separator, "1.234,50" reads as 1234.5.
    for (char32_t c : rtl::ToUtf32(Text())) {
        if (Digito(c)) numero += c;
        else if (c == sep && !temSeparador) numero += c, temSeparador = true;
    }
    // An empty text, or one with only a sign or separator, counts as 0 and never reaches
    // StrToFloat.
    bool temDigito = std::any_of(numero.begin(), numero.end(), Digito);
    double v = temDigito ? rtl::StrToFloat(rtl::FromUtf32(numero)) : 0.0;
    return Text().starts_with("-") ? -v : v;
}

std::string TNumEdit::FixedText(double v, bool separators) const {
    std::string mascara = separators ? "#,##0" : "0";
    // Two decimals give "#,##0.00" or "0.00"; with none the point is left out as well.
    if (decimals_ > 0) mascara += "." + std::string(static_cast<size_t>(decimals_), '0');
    return rtl::FormatFloat(mascara, v);
}

void TNumEdit::SetValue(double v) {
    SetText(FixedText(v, false));
    if (Focused()) SelectAll();
}

std::string TNumEdit::DisplayText() const {
    if (Focused()) return Text();
    return FixedText(Value(), showSeparator_);
}

bool TNumEdit::InRange() const {
    if (minValue_ == 0 && maxValue_ == 0) return true;
    const double v = Value();
    return v >= minValue_ && v <= maxValue_;
}

void TNumEdit::DoEnter() {
    SetText(FixedText(Value(), false));
    ui::TCustomEdit::DoEnter();
    SelectAll();
}

void TNumEdit::DoExit() {
    // The inherited exit runs only for a value in range.
    if (InRange()) {
        ui::TCustomEdit::DoExit();
        return;
    }
    if (OnOutOfRange) OnOutOfRange(this);
    else ui::Application().Beep();
    SelectAll();
    // Focusing itself from inside its own exit keeps the focus here.
    SetFocus();
}

bool TNumEdit::AllSelected() const { return SelStart() == 0 && SelLength() == TextLength(); }

void TNumEdit::Refuse(char32_t& key) {
    ui::Application().Beep();
    key = 0;
}

void TNumEdit::KeyPress(char32_t& key) {
    ui::TCustomEdit::KeyPress(key);
    if (key == 0) return;
    const char32_t sep = Separador();
    // Either key gives the decimal separator, whichever of the two is set.
    if (key == U',' || key == U'.') key = sep;

    const bool permitida = Digito(key) || key == U'-' || key == sep || key == kBackspace || key == kCtrlC ||
                           key == kCtrlV || key == kCtrlX;
    // Nothing may be typed before the minus sign.
    const bool antesDoSinal = Value() < 0 && SelStart() == 0 && SelLength() == 0 && key != U'-';
    if (!permitida || antesDoSinal || (key == sep && decimals_ == 0)) return Refuse(key);
    if (ReadOnly()) return;

    std::u32string texto = rtl::ToUtf32(Text());
    const int caret = SelStart();

    // With the whole text selected, the minus goes on as a typed character. Otherwise it toggles
    // the sign: "12" with the caret at 1 becomes "-12" with the caret at 2, and a value of 0 stays
    // as it is.
    if (key == U'-' && !AllSelected()) {
        key = 0;
        const double v = Value();
        if (v < 0) {
            // A value below 0 implies that the text begins with "-", so the first character is the
            // sign.
            texto.erase(0, 1);
            SetText(rtl::FromUtf32(texto));
            SetSelStart(std::max(caret - 1, 0));
        } else if (v > 0) {
            SetText("-" + rtl::FromUtf32(texto));
            SetSelStart(caret + 1);
        }
        return;
    }

    const size_t posSeparador = texto.find(sep);
    if (key == sep) {
        if (AllSelected()) return;
        // A second separator is never inserted; the caret jumps behind the one already there.
        if (posSeparador != std::u32string::npos) {
            SetSelStart(static_cast<int>(posSeparador) + 1);
            key = 0;
            return;
        }
        // The digits after the caret are about to become decimals, so the surplus is cut. With two
        // decimals and the caret at 2, "123456" shrinks to "1234", and the separator then makes it
        // 12.34.
        if (static_cast<int>(texto.size()) - caret > decimals_) {
            texto.resize(static_cast<size_t>(caret + decimals_));
            SetText(rtl::FromUtf32(texto));
            SetSelStart(caret);
        }
        return;
    }

    // Only a character that inserts needs room among complete decimals:
    // a backspace or a clipboard key must not take the last digit with it.
    if (!Digito(key)) return;
    // A digit typed among complete decimals pushes the last one out: in "1.23" with the caret
    // behind the separator, 9 leads to "1.92". At the very end there is nothing to push out, so
    // the key is refused.
    if (posSeparador != std::u32string::npos && caret > static_cast<int>(posSeparador) && SelLength() == 0 &&
        static_cast<int>(texto.size() - posSeparador - 1) >= decimals_) {
        if (caret == static_cast<int>(texto.size())) return Refuse(key);
        texto.pop_back();
        SetText(rtl::FromUtf32(texto));
        SetSelStart(caret);
    }
}

void TNumEdit::GetProperties(ui::TPropertyList& list) const {
    ui::TCustomEdit::GetProperties(list);
    list.push_back({"Decimals", std::to_string(decimals_)});
    list.push_back({"MinValue", rtl::FloatToStr(minValue_)});
    list.push_back({"MaxValue", rtl::FloatToStr(maxValue_)});
    list.push_back({"ShowSeparator", ui::BoolText(showSeparator_)});
    list.push_back({"DisplayText", DisplayText()});
}

bool TNumEdit::SetProperty(std::string_view name, const std::string& value) {
    if (rtl::SameText(name, "Decimals")) SetDecimals(static_cast<int>(rtl::StrToFloat(value)));
    else if (rtl::SameText(name, "MinValue")) minValue_ = rtl::StrToFloat(value);
    else if (rtl::SameText(name, "MaxValue")) maxValue_ = rtl::StrToFloat(value);
    else if (rtl::SameText(name, "ShowSeparator")) showSeparator_ = ui::TextBool(value);
    else if (rtl::SameText(name, "Value")) SetValue(rtl::StrToFloat(value));
    else return ui::TCustomEdit::SetProperty(name, value);
    return true;
}

}  // namespace ui
