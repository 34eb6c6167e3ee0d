/*
 * Builds and checks the Banco do Brasil supplier-payment file in CNAB 240. The file header and
 * segment A are written field by field, while the other records take a generic cnab240 record, or
 * Bradesco's W, put "001" in the bank positions and overlay the fields this bank reads
 * differently. ValidaItem runs first over the items, logging problems and summing the gross
 * amounts in totalPagar_; Escreve then gives the record functions to cnab240::EscreveLotes as
 * callbacks and passes the sum to the control. Both must run on the same generator.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoBrasil.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

using remessa::Caractere;
using remessa::Centavos;
using remessa::Corta;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::MaiusculasAZ;
using remessa::Registro;

namespace brasil {

namespace {

// This bank's AB group has 04, 05 and 10 but no TED codes of the 40s and no Pix, so it cannot be
// swapped for Bradesco's group of the same name. The three groups and 11 have no code in common.
bool ModalidadeAB(const std::string& m) { return UmDe(m, {"01", "02", "03", "04", "05", "10"}); }
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }
bool ModalidadeN(const std::string& m) { return UmDe(m, {"16", "17", "18", "21", "22", "23", "24"}); }

// The parameter row is used as it stands in this file, so the bank code of a borrowed record is
// set here and not through the row.
std::string Banco001(std::string registro) { return Sobrepoe(std::move(registro), 1, "001"); }

// The item number where the generic records write the type letter before it.
std::string NumeroItem20(const LinhaDados& item) {
    // The result must be exactly 20 characters, because it is laid over a finished record: shorter
    // text would leave part of the old field behind, and longer text would run into the next one.
    return PreencheBrancos(SemAcentoCortaMaiuscula(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20), 20);
}

std::string DigitoConta(const LinhaDados& p, int i) {
    // i counts from 1: a digit "X1" gives "X" for 1 and "1" for 2. The filling to one character
    // keeps the header's width when there is nothing at that place.
    return PreencheBrancos(Caractere(MaiusculasAZ(p.Texto("DIGITO_CONTA")), i), 1);
}

}  // namespace

// ValidaItem and the lote layout share this test, so a modality accepted by the check is one the
// Item callback can write. A new code needs its group, its branch in Escreve and this test to
// agree.
bool ModalidadeTemRegistros(const std::string& m) { return ModalidadeAB(m) || ModalidadeJ(m) || m == "11" || ModalidadeN(m); }

std::string CodigoCompensacao(const LinhaDados& item) {
    // A payee at bank 1 needs no clearing, and neither do 02, 04 and 05 at whatever bank; this is
    // decided before the item's own clearing code is looked at.
    if (NumeroIgual(item, "CODIGO_BANCO_FORNECEDOR", 1) || UmDe(item.Texto("MODALIDADE_PAGAMENTO"), {"02", "04", "05"}))
        return "000";
    if (item.Texto("CODIGO_COMPENSACAO") == "018") {
        // Below 5000.00 a TED of clearing 018 goes as 700.
        const bool abaixo = rtl::AmountToCents(item.Numero("VALOR_DOCUMENTO")) < 500000 &&
                            rtl::AmountToCents(item.Numero("VALOR_BRUTO")) < 500000;
        // Both amounts have to be under the limit. With 4999.99 in both, 499999 is below 500000
        // and the code is "700"; with 4999.99 in one and 5000.00 in the other it stays "018".
        return abaixo ? "700" : "018";
    }
    // Other codes go as the item has them, brought to exactly three characters so that the fields
    // after it in segment A keep their places.
    return RemoveAcentos(PreencheZeros(MaiusculasAZ(Corta(item.Texto("CODIGO_COMPENSACAO"), 3)), 3));
}

std::string Convenio(const LinhaDados& p) {
    // The code is cut and zero-filled to 9, then come the four characters "0126" and 7 blanks: 9 +
    // 4 + 7 = 20. Both headers write it at 33-52, so its length must not change.
    return PreencheBrancos(PreencheZeros(Corta(p.Texto("CODIGO_CONVENIO_PAGAMENTO"), 9), 9) + "0126", 20);
}

std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    // Written without the generic header, so its width rests on this list alone. The convênio ends
    // at position 52, the account digits at 72, the two names at 132, the date and time at 157 and
    // the last blanks at 240; a field made wider or narrower moves what follows it.
    Registro r;
    r.L("001")
        .L("0000")
        .L("0")
        .S(9)
        .N(rtl::IntToStr(static_cast<int64_t>(p.Numero("TIPO_INSCRICAO_EMPRESA"))), 1)
        .N(DigitosCorta(p.Texto("CNPJ_EMPRESA"), 14), 14)
        .L(Convenio(p))
        .N(Corta(p.Texto("CODIGO_AGENCIA"), 5), 5)
        .X(Caractere(p.Texto("DIGITO_AGENCIA"), 1), 1)
        .N(Corta(p.Texto("NUMERO_CONTA"), 12), 12)
        .L(DigitoConta(p, 1))
        .L(DigitoConta(p, 2))
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30)
        .X("BANCO DO BRASIL", 30)
        .S(10)
        .L("1")
        .L(remessa::DataDDMMAAAA(agora))
        .L(remessa::HoraHHNNSS(agora))
        .N(pagamento.Texto("NUMERO_PAGAMENTO"), 6)
        .L("030")
        .L("00000")
        .S(54)
        .L("000")
        .S(12);
    return r.Texto();
}

std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote) {
    std::string r = cnab240::HeaderLote(p, lote);
    // The generic header has no version for a modality outside its list; this bank's is always "020".
    if (cnab240::VersaoLote(p, lote.Texto("MODALIDADE_PAGAMENTO")).empty()) r.insert(13, "020");
    r = Sobrepoe(Banco001(std::move(r)), 14, "020");
    r = Sobrepoe(std::move(r), 33, Convenio(p));
    // 18 blanks from 223 run to the end of the record at 240.
    return Sobrepoe(std::move(r), 223, Espacos(18));
}

std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const LinhaDados& pagamento) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    // Trimmed first, so that a leading blank is not taken for the first digit of the account.
    const std::string digitoConta = rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE"));
    Registro r;
    // The first fields fill positions 1-20. The clearing code goes by the item's own modality,
    // while the rest of this record goes by the lote's, so the two have to agree.
    r.L("001").N(lote.Texto("NUMERO_LOTE"), 4).L("3").L(remessa::Inteiro(sequencia, 5)).L("A").L("0").L("00").N(
        CodigoCompensacao(item), 3);
    // Modality 10 names no account, and its 23 blanks match the fields of the other branch: 3 + 5
    // + 1 + 12 + 1 + 1 = 23. Both branches end at position 43, which lets the rest be shared. In
    // the other branch, 03 leaves the agency's digit blank.
    if (m == "10") {
        r.S(23);
    } else {
        r.N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
            .N(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5)
            .X(m == "03" ? "" : Caractere(item.Texto("DIGITO_AGENCIA_FORNECEDOR"), 1), 1)
            .N(item.Texto("CONTA_CORRENTE"), 12)
            .X(Caractere(digitoConta, 1), 1)
            .X(Caractere(digitoConta, 2), 1);
    }
    // From here the record runs from 44 to 240. The gross amount is the sole amount filled in; the
    // 15 zeros before it and the later 8 and 15 zeros are fixed.
    r.X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .X(NumeroItemRetorno(item), 20)
        .N(DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"), 8)
        .X("BRL", 3)
        .L("000000000000000")
        .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
        .S(20)
        .L("00000000")
        .L("000000000000000")
        .S(52)
        .L("0")
        .S(10);
    return r.Texto();
}

std::string SegmentoB(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const cnab240::ValoresItem& valores) {
    // Overlays 226-240, the last 15 positions, with blanks; the rest of the generic segment B
    // stays, apart from the bank code.
    return Sobrepoe(Banco001(cnab240::SegmentoB(p, lote, sequencia, item, valores)), 226, Espacos(15));
}

std::string SegmentoJ(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const cnab240::ValoresItem& valores) {
    // A bill without its amount takes its due factor from the due date of the bill itself.
    LinhaDados boleto = item;
    // The changed due date goes into a copy that serves the bar code alone. The record itself is
    // still built from item, so its other fields do not see the change.
    boleto.Define("DATA_VENCIMENTO_ORIGINAL", item.Valor("DATA_VENCIMENTO_SEM_FORMATO"));
    std::string r = Banco001(cnab240::SegmentoJ(p, lote, sequencia, item, pagamento, valores));
    // The overlays replace whole fields in a finished record: the bar code from 18, the due date
    // at 92-99, the item number at 183-202 and NOSSO_NUMERO right after it at 203-222. The last
    // two touch, so each must be exactly 20 characters.
    r = Sobrepoe(std::move(r), 18, cnab240::CodigoBarrasJ(boleto));
    r = Sobrepoe(std::move(r), 92, DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"));
    r = Sobrepoe(std::move(r), 183, NumeroItem20(item));
    return Sobrepoe(std::move(r), 203, PreencheBrancos(Corta(item.Texto("NOSSO_NUMERO"), 20), 20));
}

std::string SegmentoO(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    std::string r = Banco001(cnab240::SegmentoO(p, lote, sequencia, item));
    // The two dates are neighbours of 8 positions each: the item's due date at 92-99, then the
    // batch's payment date at 100-107. The item number takes 123-142.
    r = Sobrepoe(std::move(r), 92, DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"));
    r = Sobrepoe(std::move(r), 100, DataDDMMAAAAOuZeros(pagamento, "DATA_PAGAMENTO"));
    return Sobrepoe(std::move(r), 123, NumeroItem20(item));
}

std::string SegmentoW(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    // The W record is Bradesco's apart from the bank code, so a change to its fields there changes
    // this file as well.
    return Banco001(bradesco240::SegmentoW(lote, sequencia, item));
}

std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    // Exactly six characters, as both paths below put it at 111-116: the first lays it over a
    // finished record and the second appends it after position 110.
    const std::string receita = PreencheZeros(Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 6), 6);
    // The common tax forms keep the generic record and change the item number and the revenue
    // code. Modality 16 also gets its reference number, 17 characters at 143-159.
    if (UmDe(m, {"16", "17", "18"})) {
        std::string r = Banco001(cnab240::SegmentoN(p, lote, sequencia, item, pagamento));
        r = Sobrepoe(std::move(r), 18, NumeroItem20(item));
        r = Sobrepoe(std::move(r), 111, receita);
        if (m == "16")
            r = Sobrepoe(std::move(r), 143, PreencheZeros(Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17));
        return r;
    }
    // DARJ and GARE share positions 1-110 with the other forms; the GPS form
    // gives them without touching the fields of the Simples.
    LinhaDados loteGps = lote;
    loteGps.Define("MODALIDADE_PAGAMENTO", "17");
    Registro r;
    // The item number is laid in before the cut, within the 110 positions kept. The revenue code,
    // taxpayer type and taxpayer id then add 6 + 2 + 14, so both tails start at position 133.
    r.L(Sobrepoe(Banco001(cnab240::SegmentoN(p, loteGps, sequencia, item, pagamento)), 18, NumeroItem20(item)).substr(0, 110))
        .L(receita)
        .N(Corta(item.Texto("TIPO_CONTRIBUINTE"), 2), 2)
        .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14);
    // Modality 21 takes 98 positions of data and 10 blanks, which brings the 132 before it to 240.
    if (m == "21") {
        r.N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 8), 8)
            .N(DigitosCorta(item.Texto("NUMERO_TITULO"), 16), 16)
            .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
            .L("000000000000000")
            .L(Centavos(item.Numero("VALOR_MORA"), 15))
            .L(Centavos(item.Numero("MULTA"), 15))
            .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .N(Corta(item.Texto("EXERCICIO"), 6), 6)
            .S(10);
    } else {
        // Modalities 22, 23 and 24 share this tail and differ in its first field. It has 97
        // positions of data, one less than the other tail, so it closes with 11 blanks. Late
        // charges and other entities are written as one sum, which ValidaItem tests as a sum too.
        r.N(Corta(m, 2), 2)
            .N(DataDDMMAAAAOuZeros(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
            .N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 12), 12)
            .N(DigitosCorta(item.Texto("CODIGO_DIVIDA_ATIVA"), 13), 13)
            .N(Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 13), 13)
            .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
            .L(Centavos(item.Numero("VALOR_MORA") + item.Numero("VALOR_OUTRAS_ENTIDADES"), 14))
            .L(Centavos(item.Numero("MULTA"), 14))
            .S(11);
    }
    return r.Texto();
}

std::string TrailerLote(const LinhaDados& p, const LinhaDados& lote, int64_t qtdeRegistros, int64_t totalCentavos) {
    std::string r = Banco001(cnab240::TrailerLote(p, lote, qtdeRegistros, totalCentavos));
    // Positions 60-65 keep their generic content for bills alone; a lote of another kind has them
    // blank.
    if (!ModalidadeJ(lote.Texto("MODALIDADE_PAGAMENTO"))) r = Sobrepoe(std::move(r), 60, Espacos(6));
    return r;
}

std::string TrailerArquivo(const LinhaDados& p, int64_t qtdeLotes, int64_t qtdeRegistros) {
    // Just the bank code differs from the generic trailer; the counts come from the lote writer.
    return Banco001(cnab240::TrailerArquivo(p, qtdeLotes, qtdeRegistros));
}

bool GeradorBrasil::CreditaEmConta(const std::string& modalidade) const {
    // A subset of ModalidadeAB: 02, 04 and 10 have records of the same kind but are not counted
    // here.
    return UmDe(modalidade, {"01", "03", "05"});
}

// Messages do not end the method, so an item can log several. It must be called once for each
// item, since each call adds to the total that Escreve reports.
void GeradorBrasil::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    const std::string m = item.Texto("MODALIDADE_PAGAMENTO");
    const std::string servico = item.Texto("FINALIDADE_DOC");
    const bool d = item.Texto("TIPO") == "D";
    // Added before the tests, so even an item that logs a problem counts in the total. The sum is
    // in whole cents, which keeps binary rounding out of it.
    totalPagar_ += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    // The pairings of modality and service are tested just for items of TIPO "D"; the tests
    // further down that do not look at d apply to other types as well.
    if (d && m == "04" && servico != "30")
        log("Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!");
    if (d && m == "05" && servico == "20")
        log("Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de fornecedor)!");
    // A bill with a service other than "98" logs that alone; the missing CAMPO_LIVRE is looked at
    // once the service is right.
    if (d && ModalidadeJ(m)) {
        if (servico != "98")
            log("Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento diversos)!");
        else if (item.Vazio("CAMPO_LIVRE"))
            log("Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo Livre)!");
    }
    if (item.Vazio("MODALIDADE_PAGAMENTO")) log("Modalidade de pagamento inválida ou não preenchida!");

    // An item the file would leave out must stop the batch, never be marked sent without it.
    if (!item.Vazio("MODALIDADE_PAGAMENTO") && !ModalidadeTemRegistros(m))
        log("Modalidade de pagamento " + m + " não é gerada no arquivo do Banco do Brasil: o item não seria enviado ao banco!");
    // Tested for each modality, even those whose records do not write this column.
    if (item.Vazio("FINALIDADE_DOC")) log("Finalidade DOC não preenchida: o item não seria enviado ao banco!");
    LogValoresNegativos(log, {{"VALOR_BRUTO", item.Numero("VALOR_BRUTO")}});
    // Compared in cents, so a missing amount read as zero is refused along with a negative one.
    if (m == "18" && rtl::AmountToCents(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")) <= 0)
        log("Para o DARF Simples a receita bruta acumulada deve ser maior que zero!");
    if (ModalidadeAB(m)) LogValoresNegativos(log, {{"ABATIMENTO", item.Numero("ABATIMENTO")}, {"VALOR_MORA", item.Numero("VALOR_MORA")}});
    if (ModalidadeJ(m) && d) {
        // Takes the payment date and the current day just as Escreve does, so the values tested
        // are worked out the same way as those written in segment J.
        const cnab240::ValoresItem v = cnab240::CalculaValoresItem(item, ambiente.Pagamento().Data("DATA_PAGAMENTO"),
                                                                   rtl::DateOf(ambiente.Agora()));
        LogValoresNegativos(log, {{"VALOR_DOCUMENTO", item.Numero("VALOR_DOCUMENTO")},
                                  {"valor nominal", v.Nominal},
                                  {"descontos", v.Descontos},
                                  {"acréscimos", v.Acrescimos}});
    }
    // The same codes as ModalidadeN. The sum is tested besides VALOR_MORA because SegmentoN writes
    // it as one field: 10.00 of late charges with -15.00 for other entities passes the single test
    // but gives -5.00.
    if (UmDe(m, {"16", "17", "18", "21", "22", "23", "24"}))
        LogValoresNegativos(log, {{"MULTA", item.Numero("MULTA")},
                                  {"VALOR_MORA", item.Numero("VALOR_MORA")},
                                  {"VALOR_MORA + VALOR_OUTRAS_ENTIDADES",
                                   item.Numero("VALOR_MORA") + item.Numero("VALOR_OUTRAS_ENTIDADES")}});
}

void GeradorBrasil::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    // The row is used directly, with no copy adapted to the bank, because the record functions set
    // "001" themselves. It must be loaded before this point, as the pointer is dereferenced here.
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    // The callbacks hold references to the locals above, so e is good just until this function
    // returns.
    cnab240::LeiauteLotes e;
    e.HeaderArquivo = [&] { return brasil::HeaderArquivo(p, pagamento, agora); };
    e.HeaderLote = [&](const LinhaDados& lote) { return brasil::HeaderLote(p, lote); };
    e.ModalidadeTemRegistros = ModalidadeTemRegistros;
    e.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        // Worked out once for each item, before the modality is known to need it; segments B and J
        // are the ones that use it.
        const cnab240::ValoresItem valores =
            cnab240::CalculaValoresItem(item, pagamento.Data("DATA_PAGAMENTO"), rtl::DateOf(agora));
        if (ModalidadeAB(m)) {
            // Each Grava goes with one call of d.Proxima(), so the sequence numbers follow the
            // order of these lines: A before B, J before J-52, O before W.
            d.Grava("A", brasil::SegmentoA(lote, d.Proxima(), item, pagamento));
            d.Grava("B", brasil::SegmentoB(p, lote, d.Proxima(), item, valores));
        } else if (ModalidadeJ(m)) {
            d.Grava("J", brasil::SegmentoJ(p, lote, d.Proxima(), item, pagamento, valores));
            d.Grava("J-52", cnab240::SegmentoJ52(p, lote, d.Proxima(), item));
        } else if (m == "11") {
            d.Grava("O", brasil::SegmentoO(p, lote, d.Proxima(), item, pagamento));
            if (item.Numero("PAGAMENTO_FGTS") == 1) d.Grava("W", brasil::SegmentoW(lote, d.Proxima(), item));
        } else {
            // Takes the modalities left after the branches above; among those
            // ModalidadeTemRegistros accepts, these are the taxes.
            d.Grava("N", brasil::SegmentoN(p, lote, d.Proxima(), item, pagamento));
        }
        // The same column and unit as in ValidaItem, so the lote totals and totalPagar_ can be
        // compared to the cent.
        return rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    };
    e.TrailerLote = [&](const LinhaDados& lote, int64_t qtde, int64_t total) { return brasil::TrailerLote(p, lote, qtde, total); };
    e.TrailerArquivo = [&](int64_t lotes, int64_t registros) { return brasil::TrailerArquivo(p, lotes, registros); };
    cnab240::EscreveLotes(ambiente, arquivo, controle, e);
    // Real sums, so that the check's total test can catch an item left out.
    controle.ValorTotalPagar = static_cast<double>(totalPagar_) / 100;
}

const LeiauteRemessa& LeiauteBrasil() {
    // Made once, on the first call, and never destroyed before the program ends, so callers may
    // keep the reference.
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7863*/";
        return l;
    }();
    return leiaute;
}

}  // namespace brasil

void GeraPagamentoEletronicoBrasil(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                   hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // The generator lives for one run, so its total starts at zero and holds this batch alone.
    brasil::GeradorBrasil gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, brasil::LeiauteBrasil(), gerador);
}
