/*
 * Writes a Santander payment file as 240-position CNAB records and checks the items that go into
 * it. Free functions each build one record as text, from the file header through the segments to
 * the file trailer. GeradorSantander ties them together: ValidaItem logs what cannot be sent and
 * adds up totalPagar_, then Escreve hands the record builders as callbacks to
 * cnab240::EscreveLotes and reports that total. ValidaItem therefore has to see the items before
 * Escreve runs on the same object. The modality code decides which segments an item gets, and its
 * groups are shared by the checks, the lote version and the writer.
 */
#include "paymentfiles/U_GeraPagamentoEletronicoSantander.h"

#include "common/routines/Rotinas.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/CamposRemessa.h"
#include "paymentfiles/EncargosItem.h"
#include "paymentfiles/LotesCnab240.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

using cnab240::DataCampo;
using remessa::Centavos;
using remessa::SemAcentoCortaMaiuscula;
using remessa::DigitosCorta;
using remessa::Registro;

namespace santander {

namespace {

// The groups are named after the segments they produce in Escreve: AB writes A and B, J writes J
// and J-52, N writes N and B. A code added to a group also changes ModalidadeTemRegistros and, for
// AB and J, the version that VersaoLote returns.
bool ModalidadeAB(const std::string& m) { return UmDe(m, {"01", "03", "05", "10", "20"}); }
bool ModalidadeJ(const std::string& m) { return UmDe(m, {"30", "31"}); }
bool ModalidadeN(const std::string& m) { return UmDe(m, {"16", "17", "18", "22", "23", "24", "25", "26", "27"}); }

// Positions 1-17 of every detail record but J-52; segment B has blanks in 15-17.
Registro Detalhe(const LinhaDados& lote, int64_t sequencia, const char* segmento) {
    // The widths add up to 17 (3 + 4 + 1 + 5 + 1 + 3), which leaves each segment builder 223
    // positions to fill.
    Registro r;
    r.L("033").N(lote.Texto("NUMERO_LOTE"), 4).L("3").L(remessa::Inteiro(sequencia, 5)).L(segmento);
    // The std::string makes this a comparison of text; == between two const char* would compare
    // addresses.
    if (std::string(segmento) == "B")
        r.S(3);
    else
        r.L("000");
    return r;
}

std::string Sequencial(const LinhaDados& item) {
    return SemAcentoCortaMaiuscula(item.Texto("SEQUENCIAL_ITEM_PAGAMENTO"), 20);
}

// The agreement code with the bank, the bank code, agency and company
// identification run together.
const char* const kConvenio = "CODIGO_CONVENIO_SANTANDER";

}  // namespace

bool ModalidadeTemRegistros(const std::string& m) {
    return ModalidadeAB(m) || m == "35" || ModalidadeJ(m) || ModalidadeN(m) || m == "11";
}

// The last return serves group N, "11" and any code not listed. Forma is filled for "35" alone; an
// empty one makes HeaderLote write the lote's own modality.
HeaderDoLote VersaoLote(const std::string& m) {
    if (ModalidadeAB(m)) return {"031", ""};
    if (m == "35") return {"030", "35"};
    if (ModalidadeJ(m)) return {"030", ""};
    return {"010", ""};
}

// HeaderLote cuts positions 18-102 out of this record, from the registration type to the company
// name. A field moved or resized before position 103 therefore shifts the lote header too. The
// widths add up to 240.
std::string HeaderArquivo(const LinhaDados& p, const LinhaDados& pagamento, rtl::TDateTime agora) {
    double tipo = 0;
    // The registration type is read as a number and cut to a whole one, so "02" fills its single
    // position as "2".
    rtl::TryStrToFloat(rtl::Trim(p.Texto("TIPO_INSCRICAO_EMPRESA")), tipo);
    Registro r;
    r.L("033")
        .L("0000")
        .L("0")
        .S(9)
        .N(rtl::IntToStr(static_cast<int64_t>(tipo)), 1)
        .N(DigitosCorta(p.Texto("CNPJ_EMPRESA"), 14), 14)
        .N(p.Texto(kConvenio), 20)
        .N(remessa::Corta(p.Texto("CODIGO_AGENCIA"), 5), 5)
        .N(remessa::MaiusculasAZ(remessa::Caractere(p.Texto("DIGITO_AGENCIA"), 1)), 1)
        .N(remessa::Corta(p.Texto("NUMERO_CONTA"), 12), 12)
        .N(remessa::MaiusculasAZ(remessa::Caractere(p.Texto("DIGITO_CONTA"), 1)), 1)
        .S(1)
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 30), 30)
        .X("Banco Santander", 30)
        .S(10)
        .L("1")
        .N(remessa::DataDDMMAAAA(agora), 8)
        .N(remessa::HoraHHNNSS(agora), 6)
        .N(pagamento.Texto("NUMERO_PAGAMENTO"), 6)
        .L("060")
        .L("00000")
        .S(69);
    return r.Texto();
}

// The empty payment row and zero date passed to HeaderArquivo have no effect: what it takes from
// them lands at 144-163, outside the 85 characters cut from index 17. With 142 positions before
// the company address and 18 blanks after it, the address has 80 in a record of 240.
std::string HeaderLote(const LinhaDados& p, const LinhaDados& lote, const HeaderDoLote& versao) {
    Registro r;
    r.L("033").N(lote.Texto("NUMERO_LOTE"), 4).L("1").L("C").N(lote.Texto("FINALIDADE_DOC"), 2);
    if (!rtl::Trim(versao.Forma).empty())
        r.L(versao.Forma);
    else
        r.N(lote.Texto("MODALIDADE_PAGAMENTO"), 2);
    r.L(versao.Versao).S(1);
    // Positions 18-102 are the file header's.
    r.L(HeaderArquivo(p, LinhaDados{}, 0).substr(17, 85));
    r.S(40);
    cnab240::EnderecoEmpresa(r, p, "00000");
    r.S(18);
    return r.Texto();
}

std::string SegmentoA(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item) {
    // Trimmed first so that padding does not count as a character: "12" puts "1" in position 42
    // and "2" in position 43.
    const std::string digito = rtl::Trim(item.Texto("DIGITO_CONTA_CORRENTE"));
    // Written twice, at 120-134 and 163-177, from one string so that both places agree.
    const std::string bruto = Centavos(item.Numero("VALOR_BRUTO"), 15);
    Registro r = Detalhe(lote, sequencia, "A");
    r.N(item.Texto("CODIGO_COMPENSACAO"), 3)
        .N(item.Texto("CODIGO_BANCO_FORNECEDOR"), 3)
        .N(remessa::Corta(item.Texto("CODIGO_AGENCIA_FORNECEDOR"), 5), 5)
        .S(1)
        .N(remessa::Corta(item.Texto("CONTA_CORRENTE"), 12), 12)
        .X(remessa::Caractere(digito, 1), 1)
        .X(remessa::Caractere(digito, 2), 1)
        .X(SemAcentoCortaMaiuscula(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .X(NumeroItemRetorno(item), 20)
        .N(DataCampo(item, "DATA_PAGAMENTO_SEM_FORMATO"), 8)
        .X("BRL", 3)
        .L("000000000000000")
        .L(bruto)
        .N(item.Texto("NOSSO_NUMERO"), 20)
        .L("00000000")
        .L(bruto)
        .X(remessa::Corta(item.Texto("OBSERVACAO_PAGFOR"), 40), 40)
        .S(12)
        .L("0")
        .S(10);
    return r.Texto();
}

// Follows segment A and also segment N. Person type "F" gives "1"; other text, an empty one
// included, gives "2". The fixed fields take 145 positions, so itau::EnderecoFornecedor has 95 to
// fill in a record of 240.
std::string SegmentoB(const LinhaDados& lote, int64_t sequencia, const LinhaDados& item, const ValoresItem& valores,
                      rtl::TDateTime agora) {
    Registro r = Detalhe(lote, sequencia, "B");
    r.L(item.Texto("TIPO_PESSOA_FAVORECIDO") == "F" ? "1" : "2").N(DigitosCorta(item.Texto("CNPJ_FAVORECIDO"), 14), 14);
    itau::EnderecoFornecedor(r, item);
    r.N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L(Centavos(valores.Nominal, 15))
        .L(Centavos(item.Numero("ABATIMENTO"), 15))
        .L(Centavos(item.Numero("DESCONTO"), 15))
        .L(Centavos(item.Numero("VALOR_MORA"), 15))
        .L(Centavos(item.Numero("MULTA"), 15))
        .N(rtl::FormatDateTime("hhnn", agora), 4)
        .S(11)
        .L("0183")
        .L("0")
        .S(10);
    return r.Texto();
}

// The agreement code has 9 positions here against 20 in the file header, hence the length check in
// ValidaItem. The date comes from the payment row, not from the item.
std::string SegmentoI(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores) {
    Registro r = Detalhe(lote, sequencia, "I");
    r.S(15)
        .X(SemAcentoCortaMaiuscula(p.Texto("RAZAO_SOCIAL_EMPRESA"), 40), 40)
        .X("OCT identificada", 40)
        .L(Centavos(valores.Nominal, 15))
        .N(DataCampo(pagamento, "DATA_PAGAMENTO"), 8)
        .X(Sequencial(item), 20)
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 20)
        .N(p.Texto(kConvenio), 9)
        .S(56);
    return r.Texto();
}

// The nominal value stands at 100-114 and again at 168-182, with the gross value at 153-167; the
// two zero amounts fill 115-144.
std::string SegmentoJ(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const ValoresItem& valores) {
    const std::string nominal = Centavos(valores.Nominal, 15);
    Registro r = Detalhe(lote, sequencia, "J");
    r.N(remessa::Corta(item.Texto("CODIGO_BARRA_BOLETO"), 44), 44)
        .X(remessa::Corta(item.Texto("RAZAO_SOCIAL_FAVORECIDO"), 30), 30)
        .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .L(nominal)
        .L("000000000000000")
        .L("000000000000000")
        .N(DataCampo(item, "DATA_PAGAMENTO_SEM_FORMATO"), 8)
        .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
        .L(nominal)
        .X(Sequencial(item), 20)
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 20)
        .S(18);
    return r.Texto();
}

// Carries a single amount, the gross value, and takes the payment date from the payment row where
// segment J takes the item's. Widths: 17 + 145 + 78 blanks = 240.
std::string SegmentoO(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento) {
    Registro r = Detalhe(lote, sequencia, "O");
    r.N(remessa::Corta(item.Texto("CODIGO_BARRA_BOLETO"), 44), 44)
        .X(remessa::Corta(item.Texto("NOME_CONTRIBUINTE"), 30), 30)
        .N(DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO"), 8)
        .N(DataCampo(pagamento, "DATA_PAGAMENTO"), 8)
        .L(Centavos(item.Numero("VALOR_BRUTO"), 15))
        .X(Sequencial(item), 20)
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 20)
        .S(78);
    return r.Texto();
}

// Positions 18-132 are the same for each tax. Every branch then fills 98 positions, 133-230,
// before the ten closing blanks; for "17" that is 2 + 6 + 15 + 15 + 15 + 45. A change in a branch
// has to keep this sum or the record is no longer 240 long.
std::string SegmentoN(const LinhaDados& p, const LinhaDados& lote, int64_t sequencia, const LinhaDados& item,
                      const LinhaDados& pagamento, const ValoresItem& valores) {
    const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
    const std::string bruto = Centavos(item.Numero("VALOR_BRUTO"), 15);
    const std::string dataPagamento = DataCampo(pagamento, "DATA_PAGAMENTO");
    const std::string vencimento = DataCampo(item, "DATA_VENCIMENTO_SEM_FORMATO");
    Registro r = Detalhe(lote, sequencia, "N");
    r.X(Sequencial(item), 20)
        .N(p.Texto("IDENTIFICACAO_EMPRESA"), 20)
        .X(remessa::Corta(item.Texto("NOME_CONTRIBUINTE"), 30), 30)
        .N(dataPagamento, 8)
        .L(bruto)
        .X(remessa::Corta(item.Texto("CODIGO_RECEITA_TRIBUTO"), 6), 6)
        .N(remessa::Corta(m == "17" ? SomenteNumeros(item.Texto("TIPO_CONTRIBUINTE")) : item.Texto("TIPO_CONTRIBUINTE"), 2),
           2)
        .N(DigitosCorta(item.Texto("ID_CONTRIBUINTE"), 14), 14);
    if (m == "17") {
        r.L("17")
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6)
            .L(bruto)
            .L(Centavos(valores.Acrescimos, 15))
            .L("000000000000000")
            .S(45);
    } else if (m == "16") {
        // The zero amount comes before the additions here, the reverse of "17".
        r.L("16")
            .N(dataPagamento, 8)
            .N(remessa::Corta(item.Texto("NUMERO_REFERENCIA_TRIBUTO"), 17), 17)
            .L(bruto)
            .L("000000000000000")
            .L(Centavos(valores.Acrescimos, 15))
            .N(vencimento, 8)
            .S(18);
    } else if (m == "18") {
        // Fine and interest go out separately here, not as the single Acrescimos amount. The
        // percentage is that of the nominal value over the accumulated revenue.
        r.L("18")
            .N(dataPagamento, 8)
            .L(Centavos(item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA"), 15))
            .L(remessa::Inteiro(
                cnab240::PercentualSimples(valores.Nominal, item.Numero("VALOR_RECEITA_BRUTA_ACUMULADA")), 7))
            .L(bruto)
            .L(Centavos(item.Numero("MULTA"), 15))
            .L(Centavos(item.Numero("VALOR_MORA"), 15))
            .S(21);
    } else if (UmDe(m, {"22", "23", "24"})) {
        // Interest and fine have 14 positions each in this form, not 15, and interest comes first.
        r.L(m)
            .N(vencimento, 8)
            .N(DigitosCorta(item.Texto("INSCRICAO_ESTADUAL_TRIBUTO"), 12), 12)
            .N(DigitosCorta(item.Texto("CODIGO_DIVIDA_ATIVA"), 13), 13)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 6), 6)
            .N(DigitosCorta(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 13), 13)
            .L(bruto)
            .L(Centavos(item.Numero("VALOR_MORA"), 14))
            .L(Centavos(item.Numero("MULTA"), 14))
            .S(1);
    } else {
        r.N(SomenteNumeros(m), 2)
            .N(remessa::Corta(item.Texto("EXERCICIO"), 4), 4)
            .N(DigitosCorta(item.Texto("RENAVAM"), 9), 9)
            .X(remessa::Corta(item.Texto("UNIDADE_FEDERATIVA"), 2), 2)
            .N(DigitosCorta(item.Texto("CODIGO_MUNICIPIO"), 5), 5)
            .N(DigitosCorta(item.Texto("PLACA"), 7), 7)
            .X(m == "25" ? remessa::Caractere(item.Texto("NUMERO_PARCELA_NOTIFICACAO"), 1) : "5", 1);
        // IPVA and DPVAT keep the licensing form's places, with a blank
        // where licensing has its "1", so that their record is 240 long too.
        r.X(m == "26" ? "1" : "", 1).N(DigitosCorta(item.Texto("NOVO_RENAVAM"), 12), 12).S(55);
    }
    r.S(10);
    return r.Texto();
}

std::string TrailerArquivo(int64_t qtdeLotes, int64_t qtdeRegistros) {
    Registro r;
    r.L("033").L("9999").L("9").S(9).L(remessa::Inteiro(qtdeLotes, 6)).L(remessa::Inteiro(qtdeRegistros, 6)).S(211);
    return r.Texto();
}

// Narrower than group AB: "10" and "20" write the same segments but return false here.
bool GeradorSantander::CreditaEmConta(const std::string& modalidade) const {
    return UmDe(modalidade, {"01", "03", "05"});
}

// The gross value is added in whole cents ahead of the checks, whatever they log. Nothing resets
// totalPagar_, so a second pass over the same items would count them twice.
void GeradorSantander::ValidaItem(AmbienteRemessa& ambiente, const LinhaDados& item, const Log& log) {
    totalPagar_ += rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    itau::ValidaItemSispag(ambiente, item, log, &ModalidadeTemRegistros, "Santander");
    // Segment B writes the title's discount as it stands.
    LogValoresNegativos(log, {{"DESCONTO", item.Numero("DESCONTO")}});
    // Segment I has 9 positions for the agreement code: a longer one cannot be written.
    const LinhaDados* p = ambiente.Parametro();
    if (item.Texto("MODALIDADE_PAGAMENTO") == "35" && p && rtl::Length(p->Texto(kConvenio)) > 9)
        log("O código de convênio Santander " + p->Texto(kConvenio) +
            " tem mais de 9 posições e não cabe no segmento I: o item não pode ser enviado ao banco!");
}

// Needs a parameter row, since Parametro() is dereferenced here, whereas ValidaItem also runs
// without one. The clock is read once so that the file header and each segment B show the same
// time.
void GeradorSantander::Escreve(AmbienteRemessa& ambiente, TArquivoRemessa& arquivo, ControleRemessa& controle) {
    const LinhaDados& pagamento = ambiente.Pagamento();
    const LinhaDados& p = *ambiente.Parametro();
    const rtl::TDateTime agora = ambiente.Agora();
    const rtl::TDateTime dataPagamento = pagamento.Data("DATA_PAGAMENTO");

    // The callbacks hold references to this function's locals, so leiaute must not outlive the
    // call.
    cnab240::LeiauteLotes leiaute;
    leiaute.HeaderArquivo = [&] { return HeaderArquivo(p, pagamento, agora); };
    leiaute.HeaderLote = [&](const LinhaDados& lote) {
        return HeaderLote(p, lote, VersaoLote(lote.Texto("MODALIDADE_PAGAMENTO")));
    };
    leiaute.HeaderComPrimeiroRegistro = true;
    leiaute.ModalidadeTemRegistros = ModalidadeTemRegistros;
    // Each Proxima() numbers one record, so the calls stay in writing order: A takes a number, B
    // the one after it. The result is the gross value in cents, the figure ValidaItem also adds
    // up.
    leiaute.Item = [&](const LinhaDados& lote, const LinhaDados& item, cnab240::DetalhesLote& d) -> int64_t {
        const std::string m = lote.Texto("MODALIDADE_PAGAMENTO");
        const ValoresItem v = itau::CalculaValoresItem(item, dataPagamento, rtl::DateOf(agora));
        if (ModalidadeAB(m)) {
            d.Grava("A", SegmentoA(lote, d.Proxima(), item));
            d.Grava("B", SegmentoB(lote, d.Proxima(), item, v, agora));
        } else if (m == "35") {
            d.Grava("I", SegmentoI(p, lote, d.Proxima(), item, pagamento, v));
        } else if (ModalidadeJ(m)) {
            d.Grava("J", SegmentoJ(p, lote, d.Proxima(), item, v));
            d.Grava("J-52", cnab240::SegmentoJ52(p, lote, d.Proxima(), item));
        } else if (m == "11") {
            d.Grava("O", SegmentoO(p, lote, d.Proxima(), item, pagamento));
        } else {
            // Reached by whatever modality the tests above do not name; a new one needs its own
            // test before this branch, or it gets tax segments.
            d.Grava("N", SegmentoN(p, lote, d.Proxima(), item, pagamento, v));
            d.Grava("B", SegmentoB(lote, d.Proxima(), item, v, agora));
        }
        return rtl::AmountToCents(item.Numero("VALOR_BRUTO"));
    };
    leiaute.TrailerLote = [&](const LinhaDados& lote, int64_t registros, int64_t total) {
        return cnab240::TrailerLote(p, lote, registros, total);
    };
    leiaute.TrailerArquivo = TrailerArquivo;
    cnab240::EscreveLotes(ambiente, arquivo, controle, leiaute);
    // Comes from the ValidaItem pass, not from the records just written; 12345 cents become
    // 123.45.
    controle.ValorTotalPagar = static_cast<double>(totalPagar_) / 100;
}

// Built on the first call and shared by reference from then on.
const LeiauteRemessa& LeiauteSantander() {
    static const LeiauteRemessa leiaute = [] {
        LeiauteRemessa l;
        l.Programa = "/*PRG #7990*/";
        l.Extensao = ".TXT";
        l.MensagemGerado = " gerado!";
        return l;
    }();
    return leiaute;
}

}  // namespace santander

void GeraPagamentoEletronicoSantander(hostscreens::TF_Enviar_Pagamento_Banco& F_Enviar_Pagamento_Banco,
                                      hostscreens::TF_Enviar_Pagamento_Banco_Senha* F_Enviar_Pagamento_Banco_Senha) {
    // A new generator for each call, so totalPagar_ starts at zero for each file.
    santander::GeradorSantander gerador;
    ExecutaRemessaTelas(F_Enviar_Pagamento_Banco, F_Enviar_Pagamento_Banco_Senha, santander::LeiauteSantander(),
                        gerador);
}
