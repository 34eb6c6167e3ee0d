/*
 * Turns values into fixed-width text for remittances and cuts return lines back into values. On
 * the way out, each helper pads its value to a given width, so a record is built by joining pieces
 * in order, and ConferirTitulos400 is meant to run before the first of them is written. On the way
 * in, HeaderRetorno400 checks the first line and empties the title list, then LerTitulos400 walks
 * the remaining lines, filling the shared fields and handing each line to a callback for the
 * bank's own. A malformed number raises an exception instead of becoming zero, which stops the
 * reading.
 */
#include "slips/engine/BolArquivos.h"

#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolCobranca.h"
#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolRegraBanco.h"

namespace bolarquivos {

// An amount of 12.34 at width 13 becomes "0000000001234"; the decimal point is implied by the
// layout.
std::string Centavos(rtl::Currency valor, int largura) { return Formatar(std::to_string(valor.Cents()), largura); }

std::string Ddmmyy(rtl::TDateTime data) { return rtl::FormatDateTime("ddmmyy", data); }

std::string Ddmmyyyy(rtl::TDateTime data) { return rtl::FormatDateTime("ddmmyyyy", data); }

std::string Numero(int64_t valor, int largura) { return Formatar(std::to_string(valor), largura); }

std::string Texto(std::string_view texto, int largura) { return Formatar(texto, largura, true, U' '); }

// Types other than the two persons share "03"; LerTitulos400 reverses the mapping and reads
// anything but "01" and "02" as tiOutro.
std::string Inscricao400(TTipoInscricao tipo) {
    switch (tipo) {
    case tiPessoaFisica: return "01";
    case tiPessoaJuridica: return "02";
    default: return "03";
    }
}

std::string Logradouro(const TBolEndereco& endereco) {
    return endereco.Rua + " " + endereco.Numero + " " + endereco.Complemento;
}

std::string CodigoBancoTitulo(const TBolTitulo& titulo) {
    return Formatar(titulo.Cedente.ContaBancaria.Banco.Codigo(), 3);
}

// The widths 40, 12, 8, 15 and 2 make the 77 characters of the address block. The postal code is
// filled with zeros on the right, so "01310" becomes "01310000" and keeps its leading digits in
// place.
std::string EnderecoSacado400(const TBolPessoa& sacado) {
    const TBolEndereco& e = sacado.Endereco;
    return Texto(Logradouro(e), 40) + Texto(e.Bairro, 12) + Formatar(e.CEP(), 8, true, U'0') + Texto(e.Cidade, 15) +
           Formatar(e.Estado(), 2, false, U' ');
}

// The count includes header and trailer: three titles give "000005". One character, 393 blanks and
// six digits make 400.
std::string Trailer400(int titulos) { return "9" + std::string(393, ' ') + Numero(titulos + 2, 6); }

// Checking them all first means a title of another bank or a command the
// bank has no code for never leaves part of a remittance behind.
void ConferirTitulos400(const TBolRegraBanco& banco, std::string_view codigo, const TBolTituloList& titulos,
                        std::string (*ocorrencia)(TTipoOcorrencia)) {
    for (int i = 0; i < titulos.Count(); ++i) {
        const TBolTitulo& t = titulos[i];
        // Compared as text against a three-digit code, so `codigo` must carry its leading zeros.
        if (CodigoBancoTitulo(t) != codigo)
            throw rtl::Exception("Titulo não pertence ao banco " + std::string(codigo) + " - " + banco.GetNomeBanco());
        // Without a callback the occurrence isn't checked.
        if (ocorrencia && ocorrencia(t.TipoOcorrencia).empty())
            throw rtl::Exception("Ocorrência inválida em remessa - Nosso número: " + t.NossoNumero +
                                 " / Seu número: " + t.SeuNumero);
    }
}

std::string Campo(const std::string& linha, int posicao, int tamanho) { return rtl::Copy(linha, posicao, tamanho); }

int64_t Inteiro(const std::string& linha, int posicao, int tamanho) {
    const std::string texto = Campo(linha, posicao, tamanho);
    const std::string digitos = rtl::Trim(texto);
    // Eighteen digits always fit in int64_t, so the loop below can't overflow. A blank field is
    // refused too; callers that accept blanks must test for them first.
    if (digitos.empty() || digitos.size() > 18)
        throw rtl::EConvertError("'" + texto + "' não é um valor inteiro válido");
    int64_t valor = 0;
    for (char c : digitos) {
        if (c < '0' || c > '9') throw rtl::EConvertError("'" + texto + "' não é um valor inteiro válido");
        valor = valor * 10 + (c - '0');
    }
    return valor;
}

rtl::Currency Valor(const std::string& linha, int posicao, int tamanho) {
    // Raw units are hundredths of a cent: "0000000012345" is 12345 cents, raw 1234500, that is
    // 123.45.
    return rtl::Currency::FromRaw(Inteiro(linha, posicao, tamanho) * 100);
}

namespace {

// A bank leaves the date of what has not happened (no credit yet) as zeros
// or blanks: that is a date not set, not an error.
bool SemData(const std::string& texto) { return texto.find_first_not_of("0 ") == std::string::npos; }

rtl::TDateTime Data(const std::string& linha, int posicao, int tamanhoAno) {
    const std::string texto = Campo(linha, posicao, 4 + tamanhoAno);
    // Must come before the parsing below, where zeros would reach EncodeDate as day 0 of month 0
    // and blanks would make Inteiro raise.
    if (SemData(texto)) return 0;
    const int dia = static_cast<int>(Inteiro(texto, 1, 2));
    const int mes = static_cast<int>(Inteiro(texto, 3, 2));
    int ano = static_cast<int>(Inteiro(texto, 5, tamanhoAno));
    // 70 becomes 1970 and 69 becomes 2069.
    if (tamanhoAno == 2) ano += ano > 69 ? 1900 : 2000;
    return rtl::EncodeDate(ano, mes, dia);
}

}  // namespace

rtl::TDateTime DataDdmmyy(const std::string& linha, int posicao) { return Data(linha, posicao, 2); }

rtl::TDateTime DataDdmmyyyy(const std::string& linha, int posicao) { return Data(linha, posicao, 4); }

const std::string& HeaderRetorno400(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& cobranca,
                                    const rtl::TStringList& retorno, std::string_view recusa) {
    // Emptied before the checks, so a refused return leaves no titles of an earlier one.
    cobranca.Titulos.Clear();
    if (retorno.Count() == 0) throw rtl::Exception("O retorno está vazio. Não há dados para processar");
    const std::string& header = retorno[0];
    if (Campo(header, 1, 19) != "02RETORNO01COBRANCA") throw rtl::Exception(cobranca.NomeArquivo + std::string(recusa));
    if (Campo(header, 77, 3) != codigo)
        throw rtl::Exception("Este não é um retorno de cobrança do banco " + std::string(codigo) + " - " +
                             banco.GetNomeBanco());
    cobranca.DataArquivo = DataDdmmyy(header, 95);
    return header;
}

void LerTitulos400(TBolCobranca& cobranca, const rtl::TStringList& retorno, std::string_view codigo,
                   const std::function<void(const std::string& linha, TBolTitulo& titulo)>& lerBanco) {
    const std::string nomeCedente = rtl::Trim(Campo(retorno[0], 47, 30));
    // Starts after the header and stops short of the last line, so a return of one or two lines
    // yields no titles.
    for (int i = 1; i < retorno.Count() - 1; ++i) {
        const std::string& linha = retorno[i];
        if (Campo(linha, 1, 1) != "1") continue;
        auto t = std::make_unique<TBolTitulo>();
        const std::string inscricao = Campo(linha, 2, 2);
        t->Cedente.TipoInscricao = inscricao == "01" ? tiPessoaFisica : inscricao == "02" ? tiPessoaJuridica : tiOutro;
        t->Cedente.NumeroCPFCGC = Campo(linha, 4, 14);
        t->Cedente.Nome = nomeCedente;
        t->Cedente.ContaBancaria.Banco.SetCodigo(codigo);
        t->SeuNumero = Campo(linha, 38, 25);
        t->ValorDocumento = Valor(linha, 153, 13);
        t->ValorDespesaCobranca = Valor(linha, 176, 13);
        t->ValorIOF = Valor(linha, 215, 13);
        t->ValorAbatimento = Valor(linha, 228, 13);
        t->ValorDesconto = Valor(linha, 241, 13);
        t->ValorMoraJuros = Valor(linha, 267, 13);
        t->ValorOutrosCreditos = Valor(linha, 280, 13);
        t->Sacado.Nome = Campo(linha, 325, 30);
        // Called after the shared fields are set, so the bank's reader can replace them.
        lerBanco(linha, *t);
        // Inserting at Count appends, which keeps the titles in file order. If a line raises, its
        // title is discarded while those already inserted stay.
        cobranca.Titulos.Insert(cobranca.Titulos.Count(), std::move(t));
    }
}

}  // namespace bolarquivos
