#include "paymentfiles/LinhaDados.h"

#include "platform/rtl/Strings.h"

namespace {

std::string Chave(std::string_view coluna) { return rtl::UpperCase(coluna); }

const rtl::Variant& ValorNulo() {
    static const rtl::Variant nulo = rtl::Variant::Null();
    return nulo;
}

}  // namespace

LinhaDados::LinhaDados(std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [coluna, valor] : valores) Define(coluna, valor);
}

void LinhaDados::Define(std::string_view coluna, rtl::Variant valor) { valores_[Chave(coluna)] = std::move(valor); }

bool LinhaDados::Tem(std::string_view coluna) const { return valores_.count(Chave(coluna)) != 0; }

const rtl::Variant& LinhaDados::Valor(std::string_view coluna) const {
    auto it = valores_.find(Chave(coluna));
    return it == valores_.end() ? ValorNulo() : it->second;
}

bool LinhaDados::Nulo(std::string_view coluna) const { return Valor(coluna).IsNullOrEmpty(); }

std::string LinhaDados::Texto(std::string_view coluna) const { return Valor(coluna).AsString(); }

bool LinhaDados::Vazio(std::string_view coluna) const { return rtl::Trim(Texto(coluna)).empty(); }

double LinhaDados::Numero(std::string_view coluna) const {
    const rtl::Variant& v = Valor(coluna);
    if (v.IsNullOrEmpty()) return 0;
    if (v.IsString() && rtl::Trim(v.AsString()).empty()) return 0;
    return v.AsFloat();
}

rtl::TDateTime LinhaDados::Data(std::string_view coluna) const {
    const rtl::Variant& v = Valor(coluna);
    return v.IsNullOrEmpty() ? 0 : v.AsDateTime();
}
