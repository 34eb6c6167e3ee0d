#pragma once
// Small builders of the rows the remittance tests feed to the generators.
#include <initializer_list>
#include <string>
#include <utility>

#include "paymentfiles/LinhaDados.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace dados {

inline rtl::Variant Dia(int a, int m, int d) { return rtl::Variant::FromDate(rtl::EncodeDate(a, m, d)); }

// A copy of the row with some columns set or replaced.
inline LinhaDados Com(LinhaDados linha, std::initializer_list<std::pair<std::string, rtl::Variant>> valores) {
    for (const auto& [c, v] : valores) linha.Define(c, v);
    return linha;
}

// The paying company of several bank tests, with the folder its files go to.
inline LinhaDados EmpresaAraguaina(const std::string& diretorio) {
    return LinhaDados{{"CNPJ_EMPRESA", "11.222.333/0001-81"},
                      {"RAZAO_SOCIAL_EMPRESA", "Frigorífico São João Ltda"},
                      {"ENDERECO", "Rodovia BR-153"},
                      {"CIDADE", "Araguaína"},
                      {"CEP", "77800"},
                      {"COMPLEMENTO_CEP", "123"},
                      {"UF", "TO"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

inline LinhaDados EmpresaSaoPaulo(const std::string& diretorio) {
    return LinhaDados{{"CNPJ_EMPRESA", "12.345.678/0001-90"},
                      {"RAZAO_SOCIAL_EMPRESA", "Frigorífico São João Ltda"},
                      {"ENDERECO", "Rua das Flores, 100"},
                      {"CIDADE", "São Paulo"},
                      {"CEP", "01234"},
                      {"COMPLEMENTO_CEP", "567"},
                      {"UF", "sp"},
                      {"DIRETORIO_ARQUIVO_REMESSA", diretorio}};
}

}  // namespace dados
