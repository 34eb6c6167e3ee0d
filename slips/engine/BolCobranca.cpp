/*
 * Turns a set of titles into a bank's remittance file, a return file back into titles, and a set
 * into a plain-text report. For either file the bank code comes first: it selects the bank's rule,
 * which is asked whether it supports the operation and then builds or parses the records. This
 * code keeps the checks around that call, the choice of layout, and the conversion between the
 * text in memory and Windows-1252 on disk. Problems it detects leave as exceptions with a message
 * for the user, while a false result is kept for two milder outcomes. The report helpers read the
 * titles and append lines to one shared list.
 */
#include "slips/engine/BolCobranca.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/engine/BolArquivos.h"
#include "slips/engine/BolFormatar.h"
#include "slips/engine/BolRegraBanco.h"

namespace {

// Turns the null of an unknown bank into an exception, so GerarRemessa and LerRetorno can use the
// reference without a check of their own.
const TBolRegraBanco& RegraDoArquivo(const std::string& codigo) {
    const TBolRegraBanco* regra = RegraBanco(codigo);
    if (!regra)
        throw rtl::Exception("Processamento de arquivos remessa / retorno para o banco " + codigo +
                             " não está disponível");
    return *regra;
}

// Binary mode keeps the bytes and line ends as they are on disk, ready for the code page
// conversion. The stream is tested after the read: a file that did not open throws instead of
// passing for an empty one, while a file that opens but has no content gives an empty string.
std::string LerArquivo(const std::string& nome) {
    std::ifstream in(nome, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open()) throw rtl::Exception("Não foi possível ler o arquivo " + nome);
    return bytes;
}

const std::string kLinhaDupla(80, '=');
const std::string kLinhaSimples(80, '-');

// An ocorrencia without a case of its own falls to the last text, so the report still gets a line
// for it and does not fail.
std::string TextoOcorrencia(TTipoOcorrencia ocorrencia) {
    switch (ocorrencia) {
    case toRemessaRegistrar: return "Registrar o título no banco";
    case toRemessaBaixar: return "Baixar o título no banco";
    case toRemessaDebitarEmConta: return "Debitar em conta";
    case toRemessaConcederAbatimento: return "Conceder abatimento";
    case toRemessaCancelarAbatimento: return "Cancelar abatimento";
    case toRemessaConcederDesconto: return "Conceder desconto";
    case toRemessaCancelarDesconto: return "Cancelar desconto";
    case toRemessaAlterarVencimento: return "Alterar vencimento";
    case toRemessaProtestar: return "Protestar o título";
    case toRemessaCancelarInstrucaoProtesto: return "Cancelar instrução de protesto";
    case toRemessaDispensarJuros: return "Dispensar juros";
    case toRemessaAlterarNomeEnderecoSacado: return "Alterar nome e endereço do sacado";
    case toRemessaOutrasOcorrencias: return "Outras ocorrências de remessa";
    case toRetornoRegistroConfirmado: return "Registro do título foi confirmado";
    case toRetornoRegistroRecusado: return "Registro do título foi recusado";
    case toRetornoComandoRecusado: return "Comando recusado";
    case toRetornoLiquidado: return "O título foi liquidado";
    case toRetornoBaixado: return "O título foi baixado";
    case toRetornoRecebimentoInstrucaoBaixar: return "Recebimento de instrução para baixar título";
    case toRetornoBaixaOuLiquidacaoEstornada: return "Baixa / liquidação estornada";
    case toRetornoTituloEmSer: return "Título em ser";
    case toRetornoRecebimentoInstrucaoConcederAbatimento: return "Recebimento de instrução para conceder abatimento";
    case toRetornoAbatimentoConcedido: return "Abatimento concedido";
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: return "Recebimento de instrução para cancelar abatimento";
    case toRetornoAbatimentoCancelado: return "Abatimento cancelado";
    case toRetornoRecebimentoInstrucaoConcederDesconto: return "Recebimento de instrução para conceder desconto";
    case toRetornoDescontoConcedido: return "Desconto concedido";
    case toRetornoRecebimentoInstrucaoCancelarDesconto: return "Recebimento de instrução para cancelar desconto";
    case toRetornoDescontoCancelado: return "Desconto cancelado";
    case toRetornoRecebimentoInstrucaoAlterarDados: return "Recebimento de instrução para alterar dados";
    case toRetornoDadosAlterados: return "Dados alterados";
    case toRetornoRecebimentoInstrucaoAlterarVencimento: return "Recebimento de instrução para alterar vencimento";
    case toRetornoVencimentoAlterado: return "Vencimento alterado";
    case toRetornoRecebimentoInstrucaoProtestar: return "Recebimento de instrução para protestar título";
    case toRetornoProtestado: return "Título protestado";
    case toRetornoRecebimentoInstrucaoSustarProtesto: return "Recebimento de instrução para sustar protesto";
    case toRetornoProtestoSustado: return "Protesto sustado";
    case toRetornoDebitoEmConta: return "Debitado em conta";
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado: return "Recebimento de instrução para alterar nome do sacado";
    case toRetornoNomeSacadoAlterado: return "Nome do sacado alterado";
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
        return "Recebimento instrução para alterar endereço do sacado";
    case toRetornoEnderecoSacadoAlterado: return "Endereço do sacado alterado";
    case toRetornoEncaminhadoACartorio: return "Título encaminhado para cartório";
    case toRetornoRetiradoDeCartorio: return "Título retirado do cartório";
    case toRetornoRecebimentoInstrucaoDispensarJuros: return "Recebimento de instrucão para dispensar juros";
    case toRetornoJurosDispensados: return "Juros dispensados";
    case toRetornoManutencaoTituloVencido: return "Manutenção de título vencido";
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
        return "Recebimento de instrução para alterar tipo de cobrança";
    case toRetornoTipoCobrancaAlterado: return "Tipo de cobrança alterado";
    case toRetornoDespesasProtesto: return "Despesas com protesto";
    case toRetornoDespesasSustacaoProtesto: return "Despesas com sustação de protesto";
    case toRetornoProtestoOuSustacaoEstornado: return "Protesto ou sustação estornado";
    case toRetornoDebitoTarifas: return "Débito de tarifas";
    case toRetornoOutrasOcorrencias: return "Outra ocorrência de retorno";
    default: return "Outra ocorrência não identificada";
    }
}

// The zeros of the pattern force one integer digit and two decimals, so a zero amount still prints
// as a full figure.
std::string Dinheiro(rtl::Currency valor) { return rtl::FormatFloat("#,##0.00", valor.ToDouble()); }

// Blanks alone count as missing, so a field padded with spaces produces no report line.
bool Presente(const std::string& texto) { return !rtl::Trim(texto).empty(); }

// The name, inscription, address and account of one party of a title.
void AdicionarPessoa(rtl::TStringList& relatorio, const TBolPessoa& pessoa) {
    switch (pessoa.TipoInscricao) {
    case tiPessoaFisica:
        relatorio.Add(" Nome / CPF      : " + pessoa.Nome + " / " +
                      FormatarMascara("!###\\.###\\.###\\.###\\-##;0; ", pessoa.NumeroCPFCGC));
        break;
    // The mask has fourteen digit slots and its ";0" says that the number comes without
    // punctuation: 12345678000195 prints as 12.345.678/0001-95. The leading "!" aligns to the
    // right, so a shorter number leaves blanks at the left.
    case tiPessoaJuridica:
        relatorio.Add(" Nome / CNPJ     : " + pessoa.Nome + " / " +
                      FormatarMascara("!##\\.###\\.###\\/####\\-##;0; ", pessoa.NumeroCPFCGC));
        break;
    // Without a known type there is no mask to choose, so the number prints as it is stored.
    default: relatorio.Add(" Nome / Inscrição: " + pessoa.Nome + " / " + pessoa.NumeroCPFCGC); break;
    }
    const TBolEndereco& e = pessoa.Endereco;
    // The parts are joined only for the test: a single filled part is enough to print the whole
    // line, with the separators of the empty parts left in.
    if (Presente(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado() + e.CEP()))
        relatorio.Add(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
                      e.Cidade + " - " + e.Estado() + " - " + FormatarMascara("#####\\-##;0; ", e.CEP()));
    const TBolContaBancaria& conta = pessoa.ContaBancaria;
    // The bank code alone decides this line; an agency or account without it is not printed. The
    // trims keep padding from opening gaps around the slash and the hyphen.
    if (Presente(conta.Banco.Codigo()))
        relatorio.Add(" Banco/Ag./Conta : " + conta.Banco.Codigo() + "-" + conta.Banco.Digito() + " - " +
                      conta.Banco.Nome() + " / " + rtl::Trim(conta.CodigoAgencia) + " / " +
                      rtl::Trim(conta.NumeroConta) + "-" + rtl::Trim(conta.DigitoConta));
}

// Appends the block of one title, ending in a rule line that separates it from the next. Most
// lines go through the three lambdas, which drop the line when the value is unset. The credit
// value is calculated here and appears only with a credit date: a document of 100.00 with 2.50 of
// collection expense and 1.00 of interest gives 98.50. ValorOutrasDespesas is also subtracted in
// it.
void AdicionarTitulo(rtl::TStringList& r, const TBolTitulo& t) {
    // A date of 0 stands for "not set", so it must not reach DateToStr, which would print it as a
    // real day.
    auto data = [&r](const char* rotulo, rtl::TDateTime valor) {
        if (valor != 0) r.Add(rotulo + rtl::DateToStr(valor));
    };
    // A default Currency is zero, so zero and negative amounts get no line.
    auto dinheiro = [&r](const char* rotulo, rtl::Currency valor) {
        if (valor > rtl::Currency()) r.Add(rotulo + Dinheiro(valor));
    };
    auto texto = [&r](const char* rotulo, const std::string& valor) {
        if (Presente(valor)) r.Add(rotulo + valor);
    };

    r.Add("");
    r.Add("Tipo ocorrência  : " + TextoOcorrencia(t.TipoOcorrencia));
    texto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
    texto("Seu número       : ", t.SeuNumero);
    // The check digit is calculated only when the account's ImprimirDigitoBoleto is exactly 1;
    // with other values the calculation does not run and the number prints alone.
    if (Presente(t.NossoNumero))
        r.Add("Nosso número     : " + t.NossoNumero +
              (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? "-" + t.CalcularDigitoNossoNumero() : ""));
    texto("Carteira         : ", t.Carteira);
    texto("Número documento : ", t.NumeroDocumento);
    data("Data documento   : ", t.DataDocumento);
    data("Data vencimento  : ", t.DataVencimento);
    data("Data ocorrência  : ", t.DataOcorrencia);
    data("Data crédito     : ", t.DataCredito);
    // Written without the lambda, so the document value shows even when it is zero, unlike the
    // optional amounts below.
    r.Add("Valor documento  : " + Dinheiro(t.ValorDocumento));
    dinheiro("Despesa cobrança : ", t.ValorDespesaCobranca);
    data("Abatimento até   : ", t.DataAbatimento);
    dinheiro("Valor abatimento : ", t.ValorAbatimento);
    // The date decides what the amount means: with DataDesconto set, the report shows that date
    // and labels the value as a daily one; without it, the same value is labelled as a single
    // discount. A date without an amount prints nothing.
    if (t.ValorDesconto > rtl::Currency()) {
        if (t.DataDesconto != 0) {
            data("Desconto até     : ", t.DataDesconto);
            dinheiro("Vr. desconto/dia : ", t.ValorDesconto);
        } else {
            dinheiro("Valor desconto   : ", t.ValorDesconto);
        }
    }
    // Same choice as for the discount: a start date makes the value a daily rate, no date makes it
    // one fixed charge.
    if (t.ValorMoraJuros > rtl::Currency()) {
        if (t.DataMoraJuros != 0) {
            data("Juros a partir de: ", t.DataMoraJuros);
            dinheiro("Valor juros/dia  : ", t.ValorMoraJuros);
        } else {
            dinheiro("Valor mora/juros : ", t.ValorMoraJuros);
        }
    }
    dinheiro("Outros acréscimos: ", t.ValorOutrosCreditos);
    dinheiro("Valor IOF        : ", t.ValorIOF);
    // The IOF is not taken from the credit.
    if (t.DataCredito != 0)
        r.Add("Valor do crédito : " + Dinheiro(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento -
                                               t.ValorDesconto + t.ValorMoraJuros + t.ValorOutrosCreditos -
                                               t.ValorOutrasDespesas));
    data("Protestar em     : ", t.DataProtesto);
    data("Baixar em        : ", t.DataBaixa);

    r.Add("CEDENTE");
    AdicionarPessoa(r, t.Cedente);
    // Code and digit are tested together, so either of them alone is enough for the line.
    if (Presente(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
        r.Add(" Código cedente  : " + rtl::Trim(t.Cedente.CodigoCedente) + "-" +
              rtl::Trim(t.Cedente.DigitoCodigoCedente));
    r.Add("SACADO");
    AdicionarPessoa(r, t.Sacado);

    const std::string instrucoes = t.Instrucoes.Text();
    if (Presente(instrucoes)) {
        r.Add("<INSTRUÇÕES>     :");
        r.Add(instrucoes);  // one entry, its line breaks kept
    }
    r.Add("");
    r.Add(kLinhaSimples);
}

// laOutro lands in the default; LerRetorno leaves that value behind when the first line has
// neither known length.
const char* TextoLayout(TLayoutArquivo layout) {
    switch (layout) {
    case laCNAB240: return "CNAB240";
    case laCNAB400: return "CNAB400";
    default: return "Outro";
    }
}

// LerRetorno stores tmRetorno, so the test wording for a return shows only if the movement is set
// differently after that.
const char* TextoMovimento(TTipoMovimento movimento) {
    switch (movimento) {
    case tmRemessa: return "Remessa";
    case tmRetorno: return "Retorno";
    case tmRemessaTeste: return "Remessa - Teste";
    case tmRetornoTeste: return "Retorno - Teste";
    default: return "Outro";
    }
}

}  // namespace

// Everything that can be checked is checked before the rule runs: titles, file name, movement,
// bank and support for the operation. Each failed check throws; false comes only from the rule
// itself.
bool TBolCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw rtl::Exception("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia");
    if (rtl::Trim(NomeArquivo).empty()) throw rtl::Exception("Informe o nome do arquivo remessa");
    // A new set starts as tmRetorno, so a movement that is not a remittance is replaced here,
    // while tmRemessaTeste is kept. The change stays in the object and shows in a later report.
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;

    // The first title decides the bank for the whole file, so the titles of one set must belong to
    // one bank. The count check above guarantees that this title exists.
    const std::string codigo = bolarquivos::CodigoBancoTitulo(Titulos[0]);
    const TBolRegraBanco& regra = RegraDoArquivo(codigo);
    // A bank can have a rule that reads returns but writes no remittance, hence a check and a
    // message apart from those of RegraDoArquivo.
    if (!regra.TemOperacao("GerarRemessa"))
        throw rtl::Exception("A geração de arquivo remessa para o banco " + codigo + " não está disponível");

    // The records are collected in memory first, so a false from the rule leaves before the disk
    // is touched.
    rtl::TStringList remessa;
    if (!regra.GerarRemessa(*this, remessa)) return false;

    // Every record gets its own CR LF, the last one included. Windows-1252 uses one byte per
    // character, so a record of 400 characters takes 402 bytes in the file.
    std::string texto;
    for (const std::string& linha : remessa.Lines()) texto.append(linha).append("\r\n");
    // Under a temporary name beside the target until complete, so the bank
    // never gets half a file and a failed run leaves the old file as it was.
    print::WriteFileAtomic(NomeArquivo, rtl::ToCp1252(texto));
    return true;
}

// The first line of the file settles everything: its length gives the layout, fixed positions
// confirm that it is a return, and others hold the bank code that selects the rule. NomeArquivo
// must be set before the call.
bool TBolCobranca::LerRetorno() {
    // Cleared before the first check, so a failed read leaves an empty set and not the titles of
    // an earlier file.
    Titulos.Clear();
    if (!std::filesystem::exists(NomeArquivo))
        throw rtl::Exception("O arquivo " + NomeArquivo + " não foi localizado");

    rtl::TStringList retorno;
    // Mirrors the ToCp1252 of GerarRemessa: the text is converted before it is split, so the
    // checks below and the rule work on the in-memory encoding.
    retorno.SetText(rtl::FromCp1252(LerArquivo(NomeArquivo)));
    // A CNAB file needs at least a header, one record and a trailer. The test also guarantees that
    // the first line read below exists.
    if (retorno.Count() < 3) return false;

    const std::string& primeira = retorno[0];
    std::string codigo;
    // Only the first line is measured. LayoutArquivo is assigned before the header is checked, so
    // it changes even when the file is then rejected.
    switch (rtl::Length(primeira)) {
    case 240:
        LayoutArquivo = laCNAB240;
        // Positions count from 1. In a CNAB240 header, position 143 holds 1 for a remittance and 2
        // for a return, and the bank code fills positions 1 to 3.
        if (rtl::Copy(primeira, 143, 1) != "2")
            throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240");
        codigo = rtl::Copy(primeira, 1, 3);
        break;
    case 400:
        LayoutArquivo = laCNAB400;
        // The 19 characters are record type 0, 2 for a return, the word RETORNO, service 01 and
        // the word COBRANCA. The comparison is exact, so lower case or an accent is refused. In
        // this layout the bank code stands at positions 77 to 79.
        if (rtl::Copy(primeira, 1, 19) != "02RETORNO01COBRANCA")
            throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB400");
        codigo = rtl::Copy(primeira, 77, 3);
        break;
    default:
        LayoutArquivo = laOutro;
        throw rtl::Exception(NomeArquivo + " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400");
    }
    // Set once the header has passed and before the rule runs, so the rule already sees a set
    // marked as a return.
    TipoMovimento = tmRetorno;

    const TBolRegraBanco& regra = RegraDoArquivo(codigo);
    // Checked separately from the lookup, since a rule may exist for the bank without reading
    // returns.
    if (!regra.TemOperacao("LerRetorno"))
        throw rtl::Exception("O processamento de arquivo retorno do banco " + codigo + " não está disponível");
    regra.LerRetorno(*this, retorno);
    // True means that the rule finished without an exception; it does not tell how many titles
    // were added.
    return true;
}

// Only reads the set, so it serves before a remittance is written as well as after a return is
// read. An empty set gives the heading alone.
std::unique_ptr<rtl::TStringList> TBolCobranca::GerarRelatorio() const {
    auto relatorio = std::make_unique<rtl::TStringList>();
    rtl::TStringList& r = *relatorio;
    r.Add(kLinhaDupla);
    r.Add("");
    r.Add("Nome do arquivo  : " + NomeArquivo);
    r.Add("Número do arquivo: " + rtl::IntToStr(NumeroArquivo));
    r.Add("Data do arquivo  : " + rtl::DateTimeToStr(DataArquivo));
    r.Add(std::string("Layout do arquivo: ") + TextoLayout(LayoutArquivo));
    r.Add(std::string("Tipo de movimento: ") + TextoMovimento(TipoMovimento));
    r.Add("");
    r.Add(kLinhaDupla);
    for (int i = 0; i < Titulos.Count(); ++i) AdicionarTitulo(r, Titulos[i]);
    return relatorio;
}
