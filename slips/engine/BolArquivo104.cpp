// Collection files of bank 104: CNAB 240 and CNAB 400.
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolCobranca.h"
#include "slips/engine/BolRegras.h"

using namespace bolregras;

namespace bolarquivos {

namespace {

// Writes remittance files and reads return files of bank 104 as fixed-width lines, in a 240-column
// and a 400-column layout. The two functions at the end are the entry points: one picks the writer
// by the layout asked for, the other picks the reader by the length of the first line. Each line
// is a chain of pieces whose widths must add up to the record length, so a piece of another width
// shifts all that follow it. Small tables translate between the bank's codes and the program's
// enumerations, with separate ones for each layout's returns.
constexpr std::string_view kCodigo = "104";

// Positions 16-17 of segments P and Q; empty for an occurrence the bank has no code for.
std::string CodigoOcorrencia240(TTipoOcorrencia ocorrencia) {
    switch (ocorrencia) {
    case toRemessaRegistrar: return "01";
    case toRemessaBaixar: return "02";
    case toRemessaConcederAbatimento: return "04";
    case toRemessaCancelarAbatimento: return "05";
    case toRemessaAlterarVencimento: return "06";
    case toRemessaConcederDesconto: return "07";
    case toRemessaCancelarDesconto: return "08";
    case toRemessaProtestar: return "09";
    case toRemessaCancelarInstrucaoProtesto: return "10";
    // Two different occurrences share code 31, so the code alone doesn't tell which one was meant.
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return "31";
    // The empty result doubles as the validity test: GerarRemessaCNAB240 refuses a title whose
    // occurrence has no code, so segments P and Q never get an empty piece here, which would
    // shorten the line by two.
    default: return "";
    }
}

// Positions 107-108 of segment P. A species not listed goes out as 99 and doesn't stop the
// remittance.
std::string CodigoEspecie240(TEspecieDocumento especie) {
    switch (especie) {
    case edCheque: return "01";
    case edDuplicataMercantil: return "02";
    case edDuplicataMercantialIndicacao: return "03";
    case edDuplicataServico: return "04";
    case edDuplicataServicoIndicacao: return "05";
    case edDuplicataRural: return "06";
    case edLetraCambio: return "07";
    case edNotaCreditoComercial: return "08";
    case edNotaCreditoExportacao: return "09";
    case edNotaCreditoIndustrial: return "10";
    case edNotaCreditoRural: return "11";
    case edNotaPromissoria: return "12";
    case edNotaPromissoriaRural: return "13";
    case edTriplicataMercantil: return "14";
    case edTriplicataServico: return "15";
    case edNotaSeguro: return "16";
    case edRecibo: return "17";
    case edFatura: return "18";
    case edNotaDebito: return "19";
    case edApoliceSeguro: return "20";
    case edMensalidadeEscolar: return "21";
    case edParcelaConsorcio: return "22";
    default: return "99";
    }
}

// Positions 61-62 of segment P. Both digits come from the one setting, and any value not listed
// gives 52.
std::string CodigoEmissao(TEmissaoBoleto emissao) {
    switch (emissao) {
    case ebBancoEmite: return "11";
    case ebClienteEmite: return "22";
    case ebBancoReemite: return "41";
    default: return "52";
    }
}

// The code for a party that is neither a person nor a company depends on the record, so the caller
// supplies it: "3" in the two headers, "9" for the payer in segment Q.
std::string Inscricao240(TTipoInscricao tipo, const char* outro) {
    return tipo == tiPessoaFisica ? "1" : tipo == tiPessoaJuridica ? "2" : outro;
}

// The reading side of Inscricao240. Any code other than 1 or 2 becomes tiOutro, so "3" and "9"
// both end there.
TTipoInscricao TipoInscricao240(const std::string& codigo) {
    return codigo == "1" ? tiPessoaFisica : codigo == "2" ? tiPessoaJuridica : tiOutro;
}

// Whole days from the due date to a later date; larger counts keep their last digits.
std::string Dias(rtl::TDateTime vencimento, rtl::TDateTime data, int largura) {
    // Dates are fractions of a day in floating point, and the conversion to an integer cuts off
    // the decimals. Half a millisecond is added so that a difference stored as 4.9999999999 counts
    // as 5 days, not 4.
    const double halfMillisecond = 0.5 / 86'400'000.0;
    return Numero(static_cast<int64_t>(data - vencimento + halfMillisecond), largura);
}

// Agency, its digit, account, its digit and the digit of agency and account
// together, as file header, batch header and segment P carry them.
std::string ContaCedente240(const TBolContaBancaria& conta) {
    // The pieces take 5 + 1 + 12 + 1 + 1 = 20 columns. The last digit is computed over agency and
    // account padded to their full widths, 17 digits without their own check digits.
    return Junta({F(conta.CodigoAgencia, 5), F(conta.DigitoAgencia, 1), F(conta.NumeroConta, 12),
                  F(conta.DigitoConta, 1), Modulo11(F(conta.CodigoAgencia, 5) + F(conta.NumeroConta, 12), 9)});
}

// The first line of the file, 240 columns. The assignor is taken from the first title, so the list
// must hold at least one title, and that assignor stands for the whole file.
std::string HeaderArquivo240(const TBolCobranca& cobranca) {
    const TBolCedente& cedente = cobranca.Titulos[0].Cedente;
    // The "1" that follows the ten blanks lands in position 143 and marks a remittance; the reader
    // expects "2" there.
    return Junta({"104", "0000", "0", std::string(9, ' '), Inscricao240(cedente.TipoInscricao, "3"),
                  F(cedente.NumeroCPFCGC, 14), F(cedente.CodigoCedente, 16), std::string(4, ' '),
                  ContaCedente240(cedente.ContaBancaria), Texto(cedente.Nome, 30), Texto("CAIXA ECONOMICA FEDERAL", 30),
                  std::string(10, ' '), "1", Ddmmyyyy(cobranca.DataArquivo),
                  rtl::FormatDateTime("hhnnss", cobranca.DataArquivo), Numero(cobranca.NumeroArquivo, 6), "030",
                  "00000", std::string(20, ' '),
                  Texto(cobranca.TipoMovimento == tmRemessaTeste ? "REMESSA-TESTE" : "", 20), std::string(29, ' ')});
}

// Opens the single batch, numbered 0001. The taxpayer number takes 15 columns here against 14 in
// the file header, so from there on the same fields sit one column further right.
std::string HeaderLote240(const TBolCobranca& cobranca) {
    const TBolCedente& cedente = cobranca.Titulos[0].Cedente;
    return Junta({"104", "0001", "1", "R", "01", "00", "020", " ", Inscricao240(cedente.TipoInscricao, "3"),
                  F(cedente.NumeroCPFCGC, 15), F(cedente.CodigoCedente, 16), std::string(4, ' '),
                  ContaCedente240(cedente.ContaBancaria), Texto(cedente.Nome, 30), std::string(80, ' '),
                  Numero(cobranca.NumeroArquivo, 8), Ddmmyyyy(cobranca.DataArquivo), std::string(41, ' ')});
}

std::string SegmentoP(const TBolTitulo& t, int indice) {
    // Interest and discount count as present only with an amount above zero. Otherwise their date
    // and amount are written as zeros, whatever date the title holds.
    const bool juros = t.ValorMoraJuros > rtl::Currency();
    const bool desconto = t.ValorDesconto > rtl::Currency();
    // Protest and write-off are sent as days after the due date, so a date on or before it counts
    // as not requested. With a due date of the 10th and a protest date of the 15th the line
    // carries "1" and "05".
    const bool protesto = t.DataProtesto > t.DataVencimento;
    const bool baixa = t.DataBaixa > t.DataVencimento;
    return Junta({"104", "0001", "3", Numero(2 * indice + 1, 5), "P", " ", CodigoOcorrencia240(t.TipoOcorrencia),
                  ContaCedente240(t.Cedente.ContaBancaria), std::string(9, ' '), F(t.NossoNumero, 11), "1", "1", "1",
                  CodigoEmissao(t.EmissaoBoleto), F(t.SeuNumero, 11), std::string(4, ' '),
                  Ddmmyyyy(t.DataVencimento), Centavos(t.ValorDocumento, 15), "00000", " ",
                  CodigoEspecie240(t.EspecieDocumento), t.AceiteDocumento == adSim ? "A" : "N",
                  Ddmmyyyy(t.DataDocumento), juros ? "1" : "4", juros ? Ddmmyyyy(t.DataMoraJuros) : "00000000",
                  juros ? Centavos(t.ValorMoraJuros, 15) : std::string(15, '0'), desconto ? "1" : "0",
                  desconto ? Ddmmyyyy(t.DataDesconto) : "00000000",
                  desconto ? Centavos(t.ValorDesconto, 15) : std::string(15, '0'), Centavos(t.ValorIOF, 15),
                  Centavos(t.ValorAbatimento, 15), Texto(t.SeuNumero, 25), protesto ? "1" : "3",
                  protesto ? Dias(t.DataVencimento, t.DataProtesto, 2) : "00", baixa ? "1" : "2",
                  baixa ? Dias(t.DataVencimento, t.DataBaixa, 3) : "000", "09", std::string(11, ' ')});
}

// Second line of a title, with the payer's data. It repeats the occurrence code of segment P, so
// both lines ask the bank for the same thing.
std::string SegmentoQ(const TBolTitulo& t, int indice) {
    const TBolPessoa& sacado = t.Sacado;
    const TBolEndereco& e = sacado.Endereco;
    // The postcode is padded with zeros and the state with blanks, so a payer without them still
    // gives pieces of 8 and 2 columns.
    return Junta({"104", "0001", "3", Numero(2 * indice + 2, 5), "Q", " ", CodigoOcorrencia240(t.TipoOcorrencia),
                  Inscricao240(sacado.TipoInscricao, "9"), F(sacado.NumeroCPFCGC, 15), Texto(sacado.Nome, 40),
                  Texto(Logradouro(e), 40), Texto(e.Bairro, 15), L(e.CEP(), 8, U'0'), Texto(e.Cidade, 15),
                  R(e.Estado(), 2, U' '), "0", std::string(15, '0'), std::string(71, ' ')});
}

// The count covers the batch header, two lines per title and this trailer: 3 titles give 2 * 3 + 2
// = 8.
std::string TrailerLote240(int titulos) {
    return Junta({"104", "0001", "5", std::string(9, ' '), Numero(2 * titulos + 2, 6), std::string(23, '0'),
                  std::string(23, ' '), std::string(23, '0'), std::string(148, ' ')});
}

// The count covers the whole file, so the file header and this line are added to the batch's: 3
// titles give 10. The "000001" is the number of batches, fixed because only one is written.
std::string TrailerArquivo240(int titulos) {
    return Junta({"104", "9999", "9", std::string(9, ' '), "000001", Numero(2 * titulos + 4, 6),
                  std::string(211, ' ')});
}

// Checks all titles, then writes file header, batch header, a P and Q pair per title and the two
// trailers. A further line type would also have to be added to the counts of both trailers and to
// the numbering of the segments.
bool GerarRemessaCNAB240(const TBolRegraBanco& banco, TBolCobranca& ACobranca, rtl::TStringList& Remessa) {
    Remessa.Clear();
    const TBolTituloList& titulos = ACobranca.Titulos;
    // Checked before the first line, so no part of a remittance is left behind.
    for (int i = 0; i < titulos.Count(); ++i) {
        const TBolTitulo& t = titulos[i];
        // The bank is checked on each title because the headers describe only the first one's
        // assignor.
        if (CodigoBancoTitulo(t) != kCodigo)
            throw rtl::Exception("O título (Nosso Número: " + t.NossoNumero + ") não pertence ao banco 104 (" +
                                 banco.GetNomeBanco() + ")");
        if (CodigoOcorrencia240(t.TipoOcorrencia).empty())
            throw rtl::Exception("Ocorrência inválida em remessa - Nosso número: " + t.NossoNumero +
                                 " / Seu número: " + t.SeuNumero);
    }
    Remessa.Add(HeaderArquivo240(ACobranca));
    Remessa.Add(HeaderLote240(ACobranca));
    for (int i = 0; i < titulos.Count(); ++i) {
        Remessa.Add(SegmentoP(titulos[i], i));
        Remessa.Add(SegmentoQ(titulos[i], i));
    }
    Remessa.Add(TrailerLote240(titulos.Count()));
    Remessa.Add(TrailerArquivo240(titulos.Count()));
    return true;
}

// The first line in the 400-column layout, again with the first title's assignor. The file number
// ends up in positions 390-394, where LerRetornoCNAB400 looks for it in a return.
std::string Header400(const TBolCobranca& cobranca) {
    const TBolCedente& cedente = cobranca.Titulos[0].Cedente;
    const TBolContaBancaria& conta = cedente.ContaBancaria;
    return Junta({"01REMESSA01", Texto("COBRANCA", 15), F(conta.CodigoAgencia, 4), F(conta.NumeroConta, 11),
                  Texto(conta.DigitoConta, 1), std::string(4, ' '), Texto(cedente.Nome, 30), "104",
                  Texto("C ECON FEDERAL", 15), Ddmmyy(cobranca.DataArquivo), std::string(289, ' '),
                  Numero(cobranca.NumeroArquivo, 5), "000001"});
}

// Occurrence, species and acceptance are fixed in this layout; interest,
// discount, IOF and rebate go as zeros.
std::string Detalhe400(const TBolTitulo& t, int registro) {
    const TBolContaBancaria& conta = t.Cedente.ContaBancaria;
    const TBolPessoa& sacado = t.Sacado;
    // The pieces other than the payer's address add up to 323 columns, so EnderecoSacado400 has to
    // give exactly 77 for the line to reach 400.
    return Junta({"1", Inscricao400(t.Cedente.TipoInscricao), F(t.Cedente.NumeroCPFCGC, 14),
                  F(conta.CodigoAgencia, 4), F(conta.NumeroConta, 11), Texto(conta.DigitoConta, 1), "  ", "00",
                  Texto(t.SeuNumero, 25), F(t.NossoNumero, 10), F(t.CalcularDigitoNossoNumero(), 1), "   ",
                  Texto(t.Instrucoes.Text(), 30), F(t.Carteira, 2), "01", Texto(t.SeuNumero, 10),
                  Ddmmyy(t.DataVencimento), Centavos(t.ValorDocumento, 13), "104", "00000", "09", "N",
                  Ddmmyy(t.DataDocumento), std::string(4, ' '), std::string(58, '0'), Inscricao400(sacado.TipoInscricao),
                  F(sacado.NumeroCPFCGC, 14), Texto(sacado.Nome, 40), EnderecoSacado400(sacado), std::string(16, '0'),
                  std::string(22, ' '), "00", "00", "1", Numero(registro, 6)});
}

// The titles are checked before the header is added, as in the other layout, so a refused title
// leaves the remittance empty.
bool GerarRemessaCNAB400(const TBolRegraBanco& banco, TBolCobranca& ACobranca, rtl::TStringList& Remessa) {
    Remessa.Clear();
    ConferirTitulos400(banco, kCodigo, ACobranca.Titulos);
    Remessa.Add(Header400(ACobranca));
    // The header is record 1, so the title at index 0 is record 2.
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) Remessa.Add(Detalhe400(ACobranca.Titulos[i], i + 2));
    Remessa.Add(Trailer400(ACobranca.Titulos.Count()));
    return true;
}

// Meaning of positions 16-17 of a T segment. A code not listed becomes toRetornoOutrasOcorrencias,
// so an unknown one doesn't stop the reading.
TTipoOcorrencia OcorrenciaRetorno240(int64_t codigo) {
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: case 30: return toRetornoRegistroRecusado;
    case 6: case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
    }
}

// The codes of the 400-column layout are a separate set: 2 is a confirmed registration in the
// 240-column table but a write-off here. The two tables can't stand in for each other.
TTipoOcorrencia OcorrenciaRetorno400(int64_t codigo) {
    switch (codigo) {
    case 1: return toRetornoRegistroConfirmado;
    case 2: case 23: case 24: return toRetornoBaixado;
    case 3: return toRetornoAbatimentoConcedido;
    case 4: return toRetornoAbatimentoCancelado;
    case 5: return toRetornoVencimentoAlterado;
    // These codes all end as the same occurrence; the code itself can still be read from the
    // title's MotivoRejeicaoComando.
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 30: return toRetornoDadosAlterados;
    case 20: return toRetornoTituloEmSer;
    case 21: case 22: return toRetornoLiquidado;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoEncaminhadoACartorio;
    case 27: return toRetornoProtestoSustado;
    case 28: case 29: return toRetornoProtestoOuSustacaoEstornado;
    case 31: case 32: return toRetornoDebitoTarifas;
    case 33: return toRetornoBaixaOuLiquidacaoEstornada;
    case 99: return toRetornoRegistroRecusado;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Letter of the segment, in position 14. A line too short to have one gives a blank, which matches
// neither T nor U and is therefore passed over.
char Segmento(const std::string& linha) {
    const std::string s = Campo(linha, 14, 1);
    return s.empty() ? ' ' : s[0];
}

// Checks the file header, then the batch header, and only then adds titles, so a file refused by
// these checks leaves the list empty.
void LerRetornoCNAB240(const TBolRegraBanco& banco, TBolCobranca& ACobranca, const rtl::TStringList& Retorno) {
    const std::string& header = Retorno[0];
    // Position 143 tells a return ("2") from a remittance, so one of our own remittance files read
    // by mistake stops here.
    if (Campo(header, 143, 1) != "2")
        throw rtl::Exception(ACobranca.NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
    if (Campo(header, 1, 3) != kCodigo)
        throw rtl::Exception("Este não é um retorno de cobrança do banco 104 - " + banco.GetNomeBanco());
    if (Campo(header, 8, 1) != "0")
        throw rtl::Exception(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240");

    // The assignor of the file header, given to every title.
    TBolCedente cedente;
    // These positions mirror HeaderArquivo240: after 52 columns come agency, its digit, account
    // and its digit. Column 72, the joint digit, isn't read.
    cedente.TipoInscricao = TipoInscricao240(Campo(header, 18, 1));
    cedente.NumeroCPFCGC = Campo(header, 19, 14);
    cedente.CodigoCedente = Campo(header, 33, 16);
    cedente.ContaBancaria.CodigoAgencia = Campo(header, 53, 5);
    cedente.ContaBancaria.DigitoAgencia = Campo(header, 58, 1);
    cedente.ContaBancaria.NumeroConta = Campo(header, 59, 12);
    cedente.ContaBancaria.DigitoConta = Campo(header, 71, 1);
    cedente.Nome = Trim(Campo(header, 73, 30));
    cedente.ContaBancaria.Banco.SetCodigo(kCodigo);

    // A file of the header alone has no batch to read.
    if (Retorno.Count() < 2 || Campo(Retorno[1], 9, 3) != "T01")
        throw rtl::Exception("Este não é um lote de retorno de cobrança");
    // Date and number come from the batch header, in the columns where HeaderLote240 writes them:
    // the number in 184-191 and the date from 192.
    ACobranca.DataArquivo = DataDdmmyyyy(Retorno[1], 192);
    ACobranca.NumeroArquivo = static_cast<int>(Inteiro(Retorno[1], 184, 8));

    // Each title is a T segment and, when it follows, its U segment; a title
    // starts empty, so a T without its U never takes another title's values.
    // Any other line in the range (a U without its T, the records of a second
    // batch) is passed over.
    const int fim = Retorno.Count() - 2;
    for (int i = 2; i < fim;) {
        // The index moves on at once, so both the skip below and the look at the next line start
        // from the line after this one.
        const std::string& linhaT = Retorno[i++];
        if (Segmento(linhaT) != 'T') continue;
        auto t = std::make_unique<TBolTitulo>();
        t->TipoOcorrencia = OcorrenciaRetorno240(Inteiro(linhaT, 16, 2));
        t->NossoNumero = Campo(linhaT, 47, 10);
        t->SeuNumero = Campo(linhaT, 59, 11);
        t->DataVencimento = DataDdmmyyyy(linhaT, 74);
        t->ValorDocumento = Valor(linhaT, 82, 15);
        t->Cedente.Assign(cedente);
        t->Sacado.TipoInscricao = TipoInscricao240(Campo(linhaT, 133, 1));
        t->Sacado.NumeroCPFCGC = Campo(linhaT, 134, 15);
        t->Sacado.Nome = Trim(Campo(linhaT, 149, 40));
        t->ValorDespesaCobranca = Valor(linhaT, 199, 15);
        t->MotivoRejeicaoComando = Campo(linhaT, 214, 10);
        // The bound is tested before the line is read, so a T just before the trailers doesn't
        // take a trailer for its U. A U that matches is consumed here and the main loop doesn't
        // see it again.
        if (i < fim && Segmento(Retorno[i]) == 'U') {
            const std::string& linhaU = Retorno[i++];
            t->ValorMoraJuros = Valor(linhaU, 18, 15);
            t->ValorDesconto = Valor(linhaU, 33, 15);
            t->ValorAbatimento = Valor(linhaU, 48, 15);
            t->ValorIOF = Valor(linhaU, 63, 15);
            t->ValorOutrasDespesas = Valor(linhaU, 108, 15);
            t->ValorOutrosCreditos = Valor(linhaU, 123, 15);
            t->DataCredito = DataDdmmyyyy(linhaU, 146);
        }
        // Inserting at the current count appends, which keeps the titles in file order. The list
        // takes over ownership, so t must not be used after this.
        ACobranca.Titulos.Insert(ACobranca.Titulos.Count(), std::move(t));
    }
}

// The shared helpers check the header and walk the lines; the function passed in reads only the
// fields this bank places in its own columns.
void LerRetornoCNAB400(const TBolRegraBanco& banco, TBolCobranca& ACobranca, const rtl::TStringList& Retorno) {
    const std::string& header = HeaderRetorno400(banco, kCodigo, ACobranca, Retorno,
                                                 " não é um arquivo de retorno de cobrança com layout CNAB400");
    ACobranca.NumeroArquivo = static_cast<int>(Inteiro(header, 390, 5));
    LerTitulos400(ACobranca, Retorno, kCodigo, [](const std::string& linha, TBolTitulo& t) {
        TBolContaBancaria& conta = t.Cedente.ContaBancaria;
        t.NossoNumero = Campo(linha, 63, 10);
        // Agency, account and digit are taken from each line, in the columns where Detalhe400
        // writes them, whereas the 240-column reader gives every title the header's account.
        conta.CodigoAgencia = Campo(linha, 18, 4);
        conta.NumeroConta = Campo(linha, 22, 11);
        conta.DigitoConta = Campo(linha, 33, 1);
        t.TipoOcorrencia = OcorrenciaRetorno400(Inteiro(linha, 80, 3));
        // The same three characters at position 80 are kept twice: as a number translated into the
        // occurrence above, and here as the original text.
        t.MotivoRejeicaoComando = Campo(linha, 80, 3);
        t.Carteira = Campo(linha, 107, 2);
        t.DataCredito = DataDdmmyy(linha, 294);
    });
}

}  // namespace

// Returns false for a layout other than these two and leaves Remessa untouched. A title that can't
// be sent is reported by an exception instead.
bool GerarRemessa104(const TBolRegraBanco& banco, TBolCobranca& ACobranca, rtl::TStringList& Remessa) {
    switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessaCNAB240(banco, ACobranca, Remessa);
    case laCNAB400: return GerarRemessaCNAB400(banco, ACobranca, Remessa);
    default: return false;
    }
}

// The list is emptied first, so titles from an earlier read are gone even when this file is then
// refused.
bool LerRetorno104(const TBolRegraBanco& banco, TBolCobranca& ACobranca, const rtl::TStringList& Retorno) {
    ACobranca.Titulos.Clear();
    if (Retorno.Count() == 0) throw rtl::Exception("O retorno está vazio. Não há dados para processar");
    // Only the first line is measured, and its length alone decides the layout. The empty file has
    // to be refused before this, as there would be no line to measure.
    const int tamanho = rtl::Length(Retorno[0]);
    if (tamanho == 240) {
        ACobranca.LayoutArquivo = laCNAB240;
        LerRetornoCNAB240(banco, ACobranca, Retorno);
    } else if (tamanho == 400) {
        ACobranca.LayoutArquivo = laCNAB400;
        LerRetornoCNAB400(banco, ACobranca, Retorno);
    } else {
        // Set before the exception, so the collection doesn't keep the layout of an earlier file.
        ACobranca.LayoutArquivo = laOutro;
        throw rtl::Exception("Tamanho de registro inválido: " + std::to_string(tamanho));
    }
    return true;
}

}  // namespace bolarquivos
