// CNAB 400 collection files of bank 341; bank 653 uses the same records
// under its own code and name.
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolCobranca.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace bolarquivos {

namespace {

// Positions 109-110 of the detail; empty for an occurrence the bank has no code for.
std::string CodigoOcorrencia(TTipoOcorrencia ocorrencia) {
    // The value each case returns fills two positions of the record. The default has to be empty
    // rather than a filler code, because ConferirTitulos400 takes an empty result as the sign to
    // refuse the whole remittance.
    switch (ocorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaAlterarNumeroControle: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "18";
    case toRemessaDispensarJuros: return "47";
    default: return "";
    }
}

// Several kinds share one code, so the mapping loses detail: edDuplicataMercantialIndicacao goes
// out as "01", and EspecieRetorno reads 1 back as plain edDuplicataMercantil. A kind without a
// case still goes out, as "99", whereas an occurrence without one stops the file.
std::string CodigoEspecie(TEspecieDocumento especie) {
    switch (especie) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return "01";
    case edNotaPromissoria:
    case edNotaPromissoriaRural: return "02";
    case edNotaSeguro: return "03";
    case edMensalidadeEscolar: return "04";
    case edRecibo: return "05";
    case edContrato: return "06";
    case edCosseguros: return "07";
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return "08";
    case edLetraCambio: return "09";
    case edNotaDebito: return "13";
    default: return "99";
    }
}

// Works on the number rather than the text, so "06" and "6 " both arrive here as 6. Different
// codes may give the same occurrence, as 6 and 8 both give toRetornoLiquidado, so the bank's own
// code can't be recovered from the result. A number not listed becomes toRetornoOutrasOcorrencias
// instead of an error.
TTipoOcorrencia OcorrenciaRetorno(int64_t codigo) {
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: return toRetornoRegistroRecusado;
    case 6: case 8: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 11: return toRetornoTituloEmSer;
    case 12: return toRetornoAbatimentoConcedido;
    case 13: return toRetornoAbatimentoCancelado;
    case 14: return toRetornoVencimentoAlterado;
    case 16: case 17: return toRetornoComandoRecusado;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 32: return toRetornoProtestado;
    case 34: case 45: return toRetornoDespesasProtesto;
    case 35: case 46: return toRetornoDespesasSustacaoProtesto;
    case 26: case 27: case 28: case 29: case 30: case 33: case 36: case 37: case 38: case 39: case 40: case 41:
    case 42: case 43: case 44: case 48: case 51: case 52: case 53: case 54: case 55: case 56:
        return toRetornoDebitoTarifas;
    default: return toRetornoOutrasOcorrencias;
    }
}

TEspecieDocumento EspecieRetorno(const std::string& linha) {
    // Blanks are tested first because Inteiro raises on an empty field, and a line without a kind
    // should still be read.
    if (Trim(Campo(linha, 174, 2)).empty()) return edOutros;
    switch (Inteiro(linha, 174, 2)) {
    case 1: return edDuplicataMercantil;
    case 2: return edNotaPromissoria;
    case 3: return edNotaSeguro;
    case 4: return edMensalidadeEscolar;
    case 5: return edRecibo;
    case 6: return edContrato;
    case 7: return edCosseguros;
    case 8: return edDuplicataServico;
    case 9: return edLetraCambio;
    case 13: return edNotaDebito;
    default: return edOutros;
    }
}

// The pieces add up to 400 characters: the bank code lands on 77-79, the file date on 95-100 and
// the record number on 395-400. Changing one width shifts everything after it.
std::string Header(const TBolRegraBanco& banco, std::string_view codigo, const TBolCobranca& cobranca) {
    // The assignor of the first title stands for the whole file; each detail still writes the
    // account of its own title.
    const TBolCedente& cedente = cobranca.Titulos[0].Cedente;
    const TBolContaBancaria& conta = cedente.ContaBancaria;
    return Junta({"01REMESSA01", Texto("COBRANCA", 15), F(conta.CodigoAgencia, 4), "00", F(conta.NumeroConta, 5),
                  Texto(conta.DigitoConta, 1), std::string(8, ' '), Texto(cedente.Nome, 30), F(codigo, 3),
                  Texto(banco.GetNomeBanco(), 15), Ddmmyy(cobranca.DataArquivo), std::string(294, ' '), "000001"});
}

std::string Detalhe(std::string_view codigo, const TBolTitulo& t, int registro) {
    const TBolContaBancaria& conta = t.Cedente.ContaBancaria;
    const TBolPessoa& sacado = t.Sacado;
    // Fields are placed only by the sum of the widths before them: the occurrence falls on
    // 109-110, the amount on 127-139, the payer's address on 275-351 and the record number on
    // 395-400. An unset discount date is written as "000000", since Ddmmyy would turn it into the
    // date of day 0. An AceiteDocumento other than adSim gives "N".
    return Junta({"1", Inscricao400(t.Cedente.TipoInscricao), F(t.Cedente.NumeroCPFCGC, 14),
                  F(conta.CodigoAgencia, 4), "00", F(conta.NumeroConta, 5), Texto(conta.DigitoConta, 1),
                  std::string(8, ' '), Texto(t.SeuNumero, 25), F(t.NossoNumero, 8), std::string(13, '0'),
                  F(t.Carteira, 3), std::string(21, ' '), "I", CodigoOcorrencia(t.TipoOcorrencia),
                  Texto(t.NumeroDocumento, 10), Ddmmyy(t.DataVencimento), Centavos(t.ValorDocumento, 13),
                  F(codigo, 3), "00000", CodigoEspecie(t.EspecieDocumento), t.AceiteDocumento == adSim ? "A" : "N",
                  Ddmmyy(t.DataDocumento), std::string(4, ' '), Centavos(t.ValorMoraJuros, 13),
                  t.DataDesconto != 0 ? Ddmmyy(t.DataDesconto) : "000000", Centavos(t.ValorDesconto, 13),
                  Centavos(t.ValorIOF, 13), Centavos(t.ValorAbatimento, 13), Inscricao400(sacado.TipoInscricao),
                  F(sacado.NumeroCPFCGC, 14), Texto(sacado.Nome, 30), std::string(10, ' '),
                  EnderecoSacado400(sacado), std::string(43, ' '), Numero(registro, 6)});
}

}  // namespace

bool GerarRemessaCNAB400Itau(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& ACobranca,
                             rtl::TStringList& Remessa) {
    // Cleared before the check, so when a title is refused the caller is left with an empty list
    // and not with lines of an earlier run.
    Remessa.Clear();
    ConferirTitulos400(banco, codigo, ACobranca.Titulos, CodigoOcorrencia);
    Remessa.Add(Header(banco, codigo, ACobranca));
    // Record 1 is the header, so title 0 is record 2. With three titles the details are numbered 2
    // to 4 and the trailer 5.
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) Remessa.Add(Detalhe(codigo, ACobranca.Titulos[i], i + 2));
    Remessa.Add(Trailer400(ACobranca.Titulos.Count()));
    return true;
}

bool LerRetornoCNAB400Itau(const TBolRegraBanco& banco, std::string_view codigo, TBolCobranca& ACobranca,
                           const rtl::TStringList& Retorno) {
    // Has to run before LerTitulos400: it empties the title list, refuses an empty return and
    // checks the header that the title loop reads again for the assignor's name.
    const std::string& header =
        HeaderRetorno400(banco, codigo, ACobranca, Retorno, " não é um arquivo de retorno de cobrança");
    // Blanks or letters at 109-113 raise here, before a title is read.
    ACobranca.NumeroArquivo = static_cast<int>(Inteiro(header, 109, 5));
    // Runs once per title line, after the shared fields are filled and before the title joins the
    // list. An exception from it ends the reading.
    LerTitulos400(ACobranca, Retorno, codigo, [](const std::string& linha, TBolTitulo& t) {
        TBolContaBancaria& conta = t.Cedente.ContaBancaria;
        conta.CodigoAgencia = Campo(linha, 18, 4);
        conta.NumeroConta = Campo(linha, 24, 5);
        conta.DigitoConta = Campo(linha, 29, 1);
        // The assignor's code is taken from the account number and digit just read, not from a
        // field of its own.
        t.Cedente.CodigoCedente = conta.NumeroConta;
        t.Cedente.DigitoCodigoCedente = conta.DigitoConta;
        t.NossoNumero = Campo(linha, 63, 8);
        t.Carteira = Campo(linha, 83, 3);
        t.TipoOcorrencia = OcorrenciaRetorno(Inteiro(linha, 109, 2));
        t.EspecieDocumento = EspecieRetorno(linha);
        // Zeros or blanks here, as on a title not yet credited, give 0.
        t.DataCredito = DataDdmmyy(linha, 296);
        // Only the payer's name is read from the line, not an inscription, so the type is set to
        // tiOutro.
        t.Sacado.TipoInscricao = tiOutro;
    });
    return true;
}

}  // namespace bolarquivos
