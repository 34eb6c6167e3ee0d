/*
 * Builds and checks the Bradesco supplier-payment file in CNAB 240. Most record functions take the
 * generic cnab240 record and overwrite the positions this bank reads differently; SegmentoW and
 * the tails of SegmentoN are written field by field. ValidaItem logs what is wrong with an item
 * and adds its gross amount to totalPagar_, and Escreve later passes the record functions to
 * cnab240::EscreveLotes as callbacks and hands that total to the control. The items must therefore
 * go through ValidaItem before Escreve runs on the same generator.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/LotesCnab240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using cnab240::DataCampo;
using cnab240::ValoresItem;
using remessa::Centavos;
using remessa::DigitosCorta;
using remessa::Registro;

namespace bradesco240 {

namespace {

// These groups decide which segments an item gets. AB, Pix, J and N have no code in common, so the
// order of the branches in Escreve does not change the result; ModalidadeTed is a subset of AB
// that needs its own clearing code and purpose field. A code added to a group also changes
// ModalidadeTemRegistros and may change the version given by VersaoLote.
bool ModalidadeAB(const std::string& m) { return UmDe(m, {"01", "02", "03", "41", "43", "44"}); }
bool ModalidadePix(const std::string& m) { return UmDe(m, {"45", "47"}); }
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }
bool ModalidadeN(const std::string& m) { return UmDe(m, {"16", "17", "18", "21", "22", "23", "24"}); }
bool ModalidadeTed(const std::string& m) { return UmDe(m, {"41", "43", "44"}); }

// Puts valor in positions de-ate of a record built by the generic layout.
// Callers go from the right so a longer value moves only what follows it,
// as a field that is never cut does.
void Substitui(std::string& registro, int de, int ate, const std::string& valor) {
    // de and ate count from 1 and are both included, so 14-16 becomes replace(13, 3, valor). The
    // record must already reach position de - 1, or replace throws std::out_of_range. valor goes
    // in whole whatever its length, so the callers bring it to the field's width.
    registro.replace(static_cast<size_t>(de - 1), static_cast<size_t>(ate - de + 1), valor);
}

}  // namespace

// ValidaItem and the layout given to EscreveLotes both use this test, which keeps the check and
// the file in agreement. It must accept just the codes the Item callback can write, because the
// last branch there takes whatever is left.
bool ModalidadeTemRegistros(const std::string& m) {
    return ModalidadeAB(m) || ModalidadePix(m) || ModalidadeJ(m) || m == "11" || ModalidadeN(m);
}

// Pix shares the version of the credits and TEDs. The last return covers 11, the taxes and also a
// code outside the groups, so the result is three characters long in each case and cannot shift
// the lote header.
std::string VersaoLote(const std::string& m) {
    if (ModalidadeAB(m) || ModalidadePix(m)) return "045";
    if (ModalidadeJ(m)) return "040";
    return "012";
}

LinhaDados ParametroBradesco(const LinhaDados& parametro) {
    // The bank's values go into a copy, so the row held by the environment keeps its own.
    LinhaDados p = parametro;
    p.Define("CODIGO_BANCO", "237");
    p.Define("BANCO", "BANCO BRADESCO");
    p.Define("VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "089");
    p.Define("DENSIDADE_GRAVACAO_PAGFOR", "01600");
    return p;
}

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    // Nothing is overwritten here: the bank's differences reach the generic header through p,
    // which is why p must come from ParametroBradesco.
    return cnab240::HeaderArquivo(p, pagamento, agora);
}

std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    std::string r = cnab240::HeaderLote(p, lote);
    // The edits run from position 223 back to 14, so none of them can move a position that is
    // still to be written.
    Substitui(r, 223, 224, "01");
    // The code is cut to 9 characters and filled with blanks to 20, the exact width of 33-52; a
    // code of 6 characters gets 14 blanks.
    Substitui(r, 33, 52, PreencheBrancos(remessa::Corta(p.Texto("CODIGO_CONVENIO_PAGAMENTO"), 9), 20));
    Substitui(r, 14, 16, VersaoLote(m));
    return r;
}

std::string SegmentoA(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    std::string r = cnab240::SegmentoA(p, lote, sequencia, item, pagamento);
    // Pix returns early with its own clearing code "009" followed by 23 blanks over the payee's
    // bank and account: 3 + 23 = 26, the width of 18-43. The three fields in 218-226 are blanked
    // together.
    if (ModalidadePix(m)) {
        Substitui(r, 218, 226, Espacos(9));
        Substitui(r, 178, 217, PreencheBrancos(item.Texto("INFORMACAO_PIX"), 40));
        Substitui(r, 18, 43, "009" + Espacos(23));
        return r;
    }
    const std::string finalidade = item.Texto("FINALIDADE_DOC");
    std::string tipoConta = "  ";
    // The account type is written for 03 and the TEDs: "PP" for types 02 and 12, "CC" for other
    // values, an empty one included. Modalities 01 and 02 keep two blanks.
    if (m == "03" || ModalidadeTed(m)) tipoConta = UmDe(item.Texto("TIPO_CONTA_TITULO_PAGAR"), {"02", "12"}) ? "PP" : "CC";
    Substitui(r, 225, 226, tipoConta);
    // FINALIDADE_DOC has a different place for each kind of transfer: five positions at 220-224
    // for a TED, two at 218-219 for modality 03. The place not used is blanked, so the purpose
    // never appears twice.
    Substitui(r, 220, 224, ModalidadeTed(m) ? PreencheZeros(finalidade, 5) : Espacos(5));
    Substitui(r, 218, 219, m == "03" ? PreencheZeros(finalidade, 2) : Espacos(2));
    // The clearing code: DOC, TED, or none for a payee at the bank itself.
    std::string compensacao = "000";
    // Modality 41 to a payee at another bank gives "018", and the same modality to bank 237 stays
    // "000". Modalities 01 and 02 stay "000" whatever the payee's bank.
    if (!NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 237)) {
        if (m == "03") compensacao = "700";
        if (ModalidadeTed(m)) compensacao = "018";
    }
    Substitui(r, 18, 20, compensacao);
    return r;
}

std::string SegmentoB(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const ValoresItem& valores) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    std::string r = cnab240::SegmentoB(p, lote, sequencia, item, valores);
    // The last 14 positions are blanked for Pix and non-Pix alike, and first, since they lie
    // furthest to the right.
    Substitui(r, 227, 240, Espacos(14));
    if (ModalidadePix(m)) {
        // The key has 99 positions here and the information 65, but ValidaItem holds them to
        // tighter limits because other segments give the same columns less room.
        Substitui(r, 128, 226, PreencheBrancos(item.Texto("CHAVE_PIX"), 99));
        Substitui(r, 63, 127, PreencheBrancos(item.Texto("INFORMACAO_PIX"), 65));
        // For modality 45, positions 33-62 keep what the generic record wrote there.
        if (m == "47") Substitui(r, 33, 62, PreencheBrancos(item.Texto("PIX_QRCODE"), 30));
        Substitui(r, 15, 17, PreencheBrancos(item.Texto("TIPO_CHAVE"), 3));
    }
    return r;
}

std::string SegmentoJPix(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                         const LinhaDados& pagamento, const ValoresItem& valores) {
    // The generic J supplies the amounts and dates; just the 44 positions where a bill carries its
    // bar code are replaced.
    std::string r = cnab240::SegmentoJ(p, lote, sequencia, item, pagamento, valores);
    // A Pix transfer has no bar code.
    Substitui(r, 18, 61, std::string(44, '0'));
    return r;
}

std::string SegmentoJ52Pix(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    std::string r = cnab240::SegmentoJ52(p, lote, sequencia, item);
    // Positions 132-240 are 109 wide: 79 for the QR code plus 30 for the key in modality 47, or
    // 109 blanks in the others. That 30 is why ValidaItem limits the key of a 47 to 30 characters
    // although segment B has room for 99.
    if (lote.Texto("MODALIDADE_PAGAMENTO") == "47")
        Substitui(r, 132, 240, PreencheBrancos(item.Texto("PIX_QRCODE"), 79) + PreencheBrancos(item.Texto("CHAVE_PIX"), 30));
    else
        Substitui(r, 132, 240, Espacos(109));
    Substitui(r, 16, 17, "01");
    return r;
}

std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    // Modalities 16, 17 and 18 take the generic form unchanged. Of the rest, 21 gets the first
    // tail below and 22, 23 and 24 the second.
    if (UmDe(m, {"16", "17", "18"})) return cnab240::SegmentoN(p, lote, sequencia, item, pagamento);
    // Positions 1-132 are those of every tax; the GPS form computes nothing past them.
    LinhaDados loteGps = lote;
    // The modality in the row selects the generic form, so it is changed in a copy and the lote
    // itself keeps the real one, which m still holds for the tails.
    loteGps.Define("MODALIDADE_PAGAMENTO", "17");
    Registro r;
    r.L(cnab240::SegmentoN(p, loteGps, sequencia, item, pagamento).substr(0, 132));
    // This tail is 8 + 16 + 15 + 15 + 15 + 15 + 8 + 6 = 98 positions. With the 132 before it and
    // the 10 blanks after it the record reaches 240, so a field changed in width needs another to
    // make up for it.
    if (m == "21") {
        r.N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 8), 8)
            .N(DigitosCorta(item.Texto("NUMERO_TITULO"), 16), 16)
            .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
            .L("000000000000000")
            .L(Centavos(item.Numero("VALOR_MORA"), 15))
            .L(Centavos(item.Numero("MULTA"), 15))
            .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6);
    } else {
        // The modality itself opens this tail and tells 22, 23 and 24 apart. Late charges and
        // other entities go as one sum in 14 positions, one less than the gross amount, and the
        // closing blank brings this tail to the same 98 positions as the other.
        r.N(remessa::Corta(m, 2), 2)
            .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 12), 12)
            .N(DigitosCorta(item.Texto("CODIGO_DIVIDA_ATIVA"), 13), 13)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 13), 13)
            .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
            .L(Centavos(item.Numero("VALOR_MORA") + item.Numero("VALOR_OUTRAS_ENTIDADES"), 14))
            .L(Centavos(item.Numero("MULTA"), 14))
            .S(1);
    }
    r.S(10);
    return r.Texto();
}

std::string SegmentoW(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    Registro r;
    // The bank is a literal because this function receives no parameter row; the Banco do Brasil
    // generator calls it too and overwrites those three positions. The widths are 16 for the key
    // fields, 160 blanks, 2 for "01", 49 of data and 13 blanks, 240 in all.
    r.L("237")
        .N(lote.Texto("NUMERO_LOTE"), 4)
        .L("3")
        .L(remessa::Inteiro(sequencia, 5))
        .L("W")
        .L("1")
        .L("1")
        .S(80)
        .S(80)
        .L("01")
        .X(remessa::Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 6), 6)
        .X(remessa::Corta(item.Texto("TIPO_CONTRIBUINTE"), 2), 2)
        .X(remessa::Corta(SomenteAlfanumericos(item.Texto("ID_CONTRIBUINTE")), 14), 14)
        .X(remessa::Corta(item.Texto("ID_FGTS"), 16), 16)
        .N(remessa::Corta(item.Texto("NUMERO_LACRE_CONECT_SOCIAL"), 9), 9)
        .N(remessa::Corta(item.Texto("DIGITO_LACRE_CONECT_SOCIAL"), 2), 2)
        .S(13);
    return r.Texto();
}

bool GeradorBradescoCNAB240::CreditaEmConta(const std::string& modalidade) const {
    // This list is separate from ModalidadeAB: it has 05, which AB lacks, and leaves out 02. A
    // change in one does not carry over to the other.
    return UmDe(modalidade, {"01", "03", "05", "41", "43", "44"});
}

// The tests do not return after a message, so one item can log several. Each call also adds to
// totalPagar_, so an item must pass here once: a second pass would count its amount twice in the
// control.
void GeradorBradescoCNAB240::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const bool d = item.Texto("TIPO") == "D";
    const bool banco237 = NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 237);
    const auto algumVazio = [&](std::initializer_list<const char*> colunas) {
        for (const char* c : colunas)
            if (item.Vazio(c)) return true;
        return false;
    };
    // The sum is kept in whole cents, so adding many items brings in no binary rounding: 1234.56
    // and 0.44 add up as 123456 + 44 = 123500.
    totalPagar_ += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));

    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");
    // These modalities need the payee's bank code because later tests or the clearing code in
    // SegmentoA compare it with 237.
    if (UmDe(m, {"03", "41", "43", "44", "31"}) && item.Vazio("CODIGO_BANCO_FORNECEDOR"))
        log("Código banco fornecedor incorreto!");
    if (m == "31" && banco237 &&
        algumVazio({"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE"}))
        log("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (m == "02" && algumVazio({"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR"}))
        log("Verifique a Agencia e dígito da Agência!");
    // 05 is checked like 01 here, but it belongs to no group with records, so such an item is also
    // logged further down as not written.
    if (UmDe(m, {"01", "05"}) &&
        algumVazio({"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE"}))
        log("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    // Unlike the test for 01, this one does not ask for the agency's digit.
    if (UmDe(m, {"03", "41", "43", "44"}) &&
        algumVazio({"CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE", "DIGITO_CONTA_CORRENTE"}))
        log("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
    if (m == "31" && banco237 && item.Vazio("CARTEIRA"))
        log("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (m == "31" && banco237 && item.Vazio("NOSSO_NUMERO"))
        log("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (d && m == "01" && UmDe(item.Texto("TIPO_DOCUMENTO"), {"01", "03"}) && !NumeroTituloNumerico(item.Texto("NUMERO_TITULO")))
        log("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    if (m == "31") {
        // A bill of bank 237 is judged by its NOSSO_NUMERO and one of another bank by its
        // CAMPO_LIVRE. Fewer than 5 characters after trimming counts as a bar code that was not
        // read properly.
        const std::string referencia = rtl::Trim(item.Texto(
            rtl::Trim(item.Texto("CODIGO_BANCO_FORNECEDOR")) == "237" ? "NOSSO_NUMERO" : "CAMPO_LIVRE"));
        if (rtl::Length(referencia) < 5 || item.Vazio("DIGITO_CODIGO_BARRA") || item.Vazio("CODIGO_INDICE"))
            log("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (item.Vazio("FATOR_VENCIMENTO"))
            log("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }

    // An item the file would leave out must stop the batch, never be marked sent without it.
    if (!item.Vazio("MODALIDADE_PAGAMENTO") && !ModalidadeTemRegistros(m))
        log("Modalidade de pagamento " + m +
            " não é gerada no arquivo Bradesco CNAB 240: o item não seria enviado ao banco!");
    if (item.Vazio("FINALIDADE_DOC")) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");
    // Pairs a column's name with its amount, so each name in the list below is written once and
    // cannot end up beside another column's value.
    const auto valor = [&](const char* coluna) { return std::pair<const char*, double>(coluna, item.Numero(coluna)); };
    LogValoresNegativos(log, {valor("VALOR_BRUTO"), valor("VALOR_DOCUMENTO"), valor("ABATIMENTO"), valor("VALOR_MORA"),
                              valor("MULTA"), valor("VALOR_OUTRAS_ENTIDADES"), valor("VALOR_RECEITA_BRUTA_ACUMULADA")});
    // The Pix fields are written whole: a longer value would break its record mid-file.
    if (ModalidadePix(m)) {
        const auto maior = [&](const char* coluna, int largura) { return rtl::Length(item.Texto(coluna)) > largura; };
        // Each limit is the narrowest field the column is written to: INFORMACAO_PIX has 40
        // positions in segment A and 65 in B, so 40 applies. The QR code has 30 in B and 79 in
        // J-52, so 30 applies.
        if (maior("TIPO_CHAVE", 3) || maior("INFORMACAO_PIX", 40) || maior("CHAVE_PIX", m == "47" ? 30 : 99) ||
            (m == "47" && maior("PIX_QRCODE", 30)))
            log("Chave Pix, QR Code ou informação Pix maior que o campo do arquivo: o item não pode ser enviado ao "
                "banco!");
    }
    if (m == "18" && rtl::AmountToCents(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) <= 0)
        log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
    // Bills and Pix write a J record from these computed values, so the raw columns being positive
    // is not enough: a discount larger than the amount, for instance, shows up just after the
    // calculation.
    if (ModalidadeJ(m) || ModalidadePix(m)) {
        const ValoresItem v = cnab240::CalculaValoresItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"),
                                                          rtl::DateOf(ambiente.Agora()));
        if (rtl::AmountToCents(v.Nominal) < 0 || rtl::AmountToCents(v.Descontos) < 0 ||
            rtl::AmountToCents(v.Acrescimos) < 0)
            log("Valor nominal, descontos ou acréscimos negativos: o item não pode ser enviado ao banco!");
    }
}

// Expects a parameter row to be loaded, as the pointer is dereferenced at once, and totalPagar_ to
// hold the sum of the batch already.
void GeradorBradescoCNAB240::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados p = ParametroBradesco(*ambiente.Parametro());
    const rtl::TDateTime agora = ambiente.Agora();
    const rtl::TDateTime dataPagamento = pagamento.Data("DATA_PAGAMENTO");

    // The callbacks capture the locals of this function by reference, so leiaute must not be used
    // after it returns; EscreveLotes is called while they are alive.
    cnab240::LeiauteLotes leiaute;
    leiaute.HeaderArquivo = [&] { return HeaderArquivo(p, pagamento, agora); };
    leiaute.HeaderLote = [&](const LinhaDados& lote) { return HeaderLote(p, lote); };
    leiaute.ModalidadeTemRegistros = ModalidadeTemRegistros;
    // Writes the records of one item in the order the file needs them. Each record takes one
    // number from d.Proxima(), and a Pix item takes four: A, B, J and J-52.
    leiaute.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        const ValoresItem v = cnab240::CalculaValoresItem(item, dataPagamento, rtl::DateOf(agora));
        if (ModalidadeAB(m) || ModalidadePix(m)) {
            d.Grava("A", SegmentoA(p, lote, d.Proxima(), item, pagamento));
            // The name is qualified because v is a cnab240 type, and argument-dependent lookup
            // would also find cnab240::SegmentoB.
            d.Grava("B", bradesco240::SegmentoB(p, lote, d.Proxima(), item, v));
            if (ModalidadePix(m)) {
                d.Grava("J", SegmentoJPix(p, lote, d.Proxima(), item, pagamento, v));
                d.Grava("J-52", SegmentoJ52Pix(p, lote, d.Proxima(), item));
            }
        } else if (ModalidadeJ(m)) {
            d.Grava("J", cnab240::SegmentoJ(p, lote, d.Proxima(), item, pagamento, v));
            d.Grava("J-52", cnab240::SegmentoJ52(p, lote, d.Proxima(), item));
        } else if (m == "11") {
            d.Grava("O", cnab240::SegmentoO(p, lote, d.Proxima(), item));
            // W follows its O directly and is written just for an item marked as an FGTS payment.
            if (item.Numero("PAGAMENTO_FGTS") == 1) d.Grava("W", SegmentoW(lote, d.Proxima(), item));
        } else {
            d.Grava("N", SegmentoN(p, lote, d.Proxima(), item, pagamento));
        }
        // The amount returned is the column that ValidaItem summed, in cents as well, which makes
        // the written total comparable with totalPagar_.
        return rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    };
    leiaute.TrailerLote = [&](const LinhaDados& lote, int64_t registros, int64_t total) {
        return cnab240::TrailerLote(p, lote, registros, total);
    };
    leiaute.TrailerArquivo = [&](int64_t lotes, int64_t registros) { return cnab240::TrailerArquivo(p, lotes, registros); };
    cnab240::EscreveLotes(ambiente, arquivo, controle, leiaute);
    // The file check compares what was written with the batch's total.
    controle.ValorTotalPagar = static_cast<double>(totalPagar_) / 100;
}

const LeiauteRemessa& LeiauteBradescoCNAB240() {
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. Settings other than Programa keep the defaults of LeiauteRemessa.
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7863*/";
        return l;
    }();
    return leiaute;
}

}  // namespace bradesco240

void GeraPagamentoEletronicoBradescoCNAB240(
    hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
    hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // A new generator for each call starts totalPagar_ at zero; reusing one would carry the
    // previous batch's sum into the next control.
    bradesco240::GeradorBradescoCNAB240 gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, bradesco240::LeiauteBradescoCNAB240(),
                        gerador);
}
