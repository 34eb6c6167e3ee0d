/*
 * Turns title rows into the JSON texts of a slip service. Mapping lists, built once at load, pair
 * a dataset column with a property name and a JSON type, and Valor applies one such entry to the
 * current row. MontaJsonBoletos walks all the titles and adds up to eight message lines to each
 * object, while MontaJsonImpressao reads only the current row and adds the slip ids. The two share
 * Valor, whose flag selects between their differing rules for text, numbers, times and money.
 */
#include "slips/U_MapeamentoDadosPlugBoleto.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "slips/FMXUtils.h"
#include "slips/U_EdocImpressaoBoleto.h"

using Json = nlohmann::ordered_json;

namespace {

// An entry without a column is listed under its property name, so it still has a key: an empty
// column with TituloParcela is found as "TituloParcela".
void Entrada(TListaMapeamento& l, const std::string& coluna, const std::string& api, TJSONTipoCampo tipo = tpString) {
    l.Add(coluna.empty() ? api : coluna, std::make_unique<TDeDadosParaJSON>(coluna, api, tipo));
}

// Lists 3 to 5 hold only keys: no column and no property name.
void Chave(TListaMapeamento& l, const std::string& chave, TJSONTipoCampo tipo = tpString) {
    l.Add(chave, std::make_unique<TDeDadosParaJSON>("", "", tipo));
}

TListaMapeamento CriaListaBoleto() {
    TListaMapeamento l;
    // The order of this table is the order of the properties in the output, because the JSON type
    // used keeps insertion order. An empty column name means the property is sent with its type's
    // default, here an empty string.
    const std::pair<const char*, const char*> titulo[] = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento"},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero"},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV"},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero"},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco"},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ"},
        {"EMAIL_FINANCEIRO", "SacadoEmail"},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero"},
        {"BAIRRO", "SacadoEnderecoBairro"},
        {"CEP", "SacadoEnderecoCep"},
        {"CIDADE", "SacadoEnderecoCidade"},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento"},
        {"ENDERECO", "SacadoEnderecoLogradouro"},
        {"SacadoEnderecoPais", "SacadoEnderecoPais"},
        {"UF", "SacadoEnderecoUf"},
        {"NOME_CLIENTE", "SacadoNome"},
        {"SacadoTelefone", "SacadoTelefone"},
        {"SacadoCelular", "SacadoCelular"},
        {"DATA_EMISSAO", "TituloDataEmissao"},
        {"DATA_VENCIMENTO", "TituloDataVencimento"},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero"},
        {"NUMERO_TITULO", "TituloNumeroDocumento"},
        {"VALOR", "TituloValor"},
        {"ACEITE_COBRANCA", "TituloAceite"},
        {"TituloDocEspecie", "TituloDocEspecie"},
        {"", "TituloCodDesconto"},
        {"DATA_DESCONTO", "TituloDataDesconto"},
        {"DESCONTO", "TituloValorDescontoTaxa"},
        {"", "TituloCodDesconto2"},
        {"", "TituloDataDesconto2"},
        {"", "TituloValorDescontoTaxa2"},
        {"", "TituloCodigoJuros"},
        {"", "TituloDataJuros"},
        {"", "TituloValorJuros"},
        {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"},
        {"MULTA", "TituloValorMultaTaxa"},
        {"TituloCodProtesto", "TituloCodProtesto"},
        {"DIAS_PROTESTO", "TituloPrazoProtesto"},
        {"", "TituloCodBaixaDevolucao"},
        {"", "TituloPrazoBaixa"},
        {"", "TituloSacadorAvalista"},
        {"", "TituloSacadorAvalistaEndereco"},
        {"", "TituloSacadorAvalistaCidade"},
        {"", "TituloSacadorAvalistaCEP"},
        {"", "TituloSacadorAvalistaUF"},
        {"", "TituloInscricaoSacadorAvalista"},
        {"", "TituloEmissaoBoleto"},
        {"", "TituloCategoria"},
        {"", "TituloPostagemBoleto"},
        {"", "TituloCodEmissaoBloqueto"},
        {"", "TituloOutrosAcrescimos"},
        {"", "TituloInformacoesAdicionais"},
        {"", "TituloInstrucoes"},
        {"", "TituloParcela"},
        {"", "TituloVariacaoCarteira"},
        {"", "TituloCodigoReferencia"},
        {"", "TituloTipoCobranca"},
    };
    // The amount is the only money entry; the others go out as text, dates included, in whatever
    // form the field's AsString gives. The name is compared as a std::string because comparing two
    // char pointers would compare addresses.
    for (const auto& [coluna, api] : titulo)
        Entrada(l, coluna, api, std::string(api) == "TituloValor" ? tpMoney : tpString);
    return l;
}

TListaMapeamento CriaListaImpressao() {
    TListaMapeamento l;
    Entrada(l, "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger);
    return l;
}

TListaMapeamento CriaListaCedente() {
    TListaMapeamento l;
    for (const char* c : {"CedenteRazaoSocial", "CedenteNomeFantasia", "CedenteCPFCNPJ", "CedenteEnderecoLogradouro",
                          "CedenteEnderecoNumero", "CedenteEnderecoComplemento", "CedenteEnderecoBairro",
                          "CedenteEnderecoCEP", "CedenteEnderecoCidadeIBGE", "CedenteTelefone", "CedenteEmail"})
        Chave(l, c);
    return l;
}

TListaMapeamento CriaListaConta() {
    TListaMapeamento l;
    for (const char* c : {"ContaCodigoBanco", "ContaAgencia", "ContaAgenciaDV", "ContaNumero", "ContaNumeroDV",
                          "ContaTipo", "ContaCodigoBeneficiario", "ContaCodigoEmpresa"})
        Chave(l, c);
    Chave(l, "ContaValidacaoAtiva", tpBoolean);
    Chave(l, "ContaImpressaoAtualizada", tpBoolean);
    return l;
}

TListaMapeamento CriaListaConvenio() {
    TListaMapeamento l;
    for (const char* c : {"ConvenioNumero", "ConvenioDescricao", "ConvenioCarteira", "ConvenioEspecie", "ConvenioPadraoCNAB"})
        Chave(l, c);
    Chave(l, "ConvenioReiniciarDiariamente", tpBoolean);
    Chave(l, "ConvenioNumeroRemessa");
    Chave(l, "ConvenioUtilizaVan", tpBoolean);
    Chave(l, "Conta", tpInteger);
    Chave(l, "ConvenioDensidaDeRemessa", tpInteger);
    for (const char* c : {"ConvenioApiId", "ConvenioApiKey", "ConvenioApiSecret", "ConvenioEstacao"}) Chave(l, c);
    Chave(l, "ConvenioNossoNumeroBanco", tpBoolean);
    return l;
}

// Made when the library loads and freed when it unloads, as unit state.
const TListaMapeamento gListaBoleto = CriaListaBoleto();
const TListaMapeamento gListaImpressao = CriaListaImpressao();
const TListaMapeamento gListaCedente = CriaListaCedente();
const TListaMapeamento gListaConta = CriaListaConta();
const TListaMapeamento gListaConvenio = CriaListaConvenio();

// These two tests decide how a number is written; a field type in neither group makes a tpNumeric
// entry write nothing.
bool Flutuante(const db::TField& f) { return f.DataType() == db::ftFloat || f.DataType() == db::ftCurrency; }
bool Inteiro(const db::TField& f) {
    return f.DataType() == db::ftSmallint || f.DataType() == db::ftInteger || f.DataType() == db::ftLargeint;
}

// Only the capital letter is replaced; other accents stay. The literal's own size is used because
// the letter may take more than one byte, and the loop ends since the replacement never contains
// the searched text.
std::string TrocaAAgudo(std::string texto) {
    for (size_t p; (p = texto.find("Á")) != std::string::npos;) texto.replace(p, std::string("Á").size(), "A");
    return texto;
}

// The value of one entry on the current row; ParaTitulo: the title object's
// rules, else the print request's. Nothing is written for a value left out.
void Valor(Json& objeto, db::TDataSet& dados, const TDeDadosParaJSON& e, bool ParaTitulo) {
    const std::string& nome = e.NomeColunaAPI();
    // No column name and a column the dataset lacks are treated alike: the property gets the
    // default of its type. A field that exists but is null goes on to the second switch instead.
    const db::TField* f = e.NomeColunaDataSet().empty() ? nullptr : dados.FindField(e.NomeColunaDataSet());
    if (!f) {
        switch (e.TipoDoCampoJSON()) {
            case tpString: objeto[nome] = ""; break;
            case tpBoolean: objeto[nome] = false; break;
            case tpDate:
            case tpDateTime: objeto[nome] = nullptr; break;
            case tpNumeric:
            case tpInteger: objeto[nome] = 0; break;
            // A missing amount is sent as 0 in a title and left out of a print request.
            case tpMoney:
                if (ParaTitulo) objeto[nome] = 0;
                break;
        }
        return;
    }
    switch (e.TipoDoCampoJSON()) {
        case tpString: objeto[nome] = ParaTitulo ? TrocaAAgudo(f->AsString()) : f->AsString(); break;
        // A floating field becomes text in a title and a JSON number in a print request; an
        // integer field is a number in both.
        case tpNumeric:
            if (Flutuante(*f))
                ParaTitulo ? (objeto[nome] = f->AsString()) : (objeto[nome] = f->AsFloat());
            else if (Inteiro(*f))
                objeto[nome] = f->AsLargeInt();
            break;
        case tpInteger: objeto[nome] = f->AsLargeInt(); break;
        case tpBoolean: objeto[nome] = f->AsBoolean(); break;
        // The field's text is tested before the date is read, so an empty date becomes a JSON null
        // instead of a formatted day zero.
        case tpDate:
            if (rtl::Trim(f->AsString()).empty())
                objeto[nome] = nullptr;
            else
                objeto[nome] = rtl::FormatDateTime("dd-mm-yyyy", f->AsDateTime());
            break;
        // The two requests differ in one character: milliseconds follow a dot in a title and a
        // colon in a print request.
        case tpDateTime:
            if (rtl::Trim(f->AsString()).empty())
                objeto[nome] = nullptr;
            else
                objeto[nome] = rtl::FormatDateTime(ParaTitulo ? "dd-mm-yyyy\"T\"hh:nn:ss.zzz" : "dd-mm-yyyy\"T\"hh:nn:ss:zzz",
                                                   f->AsDateTime());
            break;
        // Written only for a title and only from a floating field, as text with two decimals and
        // thousands grouping. A text that does not convert, such as that of a null field, counts
        // as 0.
        case tpMoney:
            if (ParaTitulo && Flutuante(*f))
                objeto[nome] = rtl::FormatFloat("#,##0.00", rtl::StrToFloatDef(f->AsString(), 0));
            break;
    }
}

// A missing column and a null both read as 0, so the message rules can be called without testing
// each field.
double Numero(db::TDataSet& d, const char* nome) {
    const db::TField* f = d.FindField(nome);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

std::string Texto(db::TDataSet& d, const char* nome) {
    const db::TField* f = d.FindField(nome);
    return f ? f->AsString() : std::string();
}

}  // namespace

// The list takes ownership of the entry. Entries stay in the order they are added, and a repeated
// key is not looked for.
void TListaMapeamento::Add(std::string Chave, std::unique_ptr<TDeDadosParaJSON> Entrada) {
    itens_.emplace_back(std::move(Chave), std::move(Entrada));
}

const TListaMapeamento& ListaMapeamentoBoleto() { return gListaBoleto; }
const TListaMapeamento& ListaMapeamentoImpressao() { return gListaImpressao; }
const TListaMapeamento& ListaMapeamentoCedente() { return gListaCedente; }
const TListaMapeamento& ListaMapeamentoConta() { return gListaConta; }
const TListaMapeamento& ListaMapeamentoConvenio() { return gListaConvenio; }

// Builds the eight message lines of the current title. The observation dataset is closed and
// opened again on each call so that its query runs afresh; no dataset, no row or a blank text
// gives eight empty strings.
std::array<std::string, 8> MensagensBoleto(db::TDataSet& Titulos, db::TDataSet* Observacao) {
    std::string texto;
    if (Observacao) {
        Observacao->Close();
        Observacao->Open();
        texto = Observacao->IsEmpty() ? std::string() : Texto(*Observacao, "OBSERVACAO_BOLETO");
    }
    std::array<std::string, 8> mensagens;
    if (rtl::Trim(texto).empty()) return mensagens;
    // The slip run's own placeholder rules, in the standard-sentence form.
    TF_eDocImpressaoBoleto regras;
    const double titulo = Numero(Titulos, "SEQUENCIAL_TITULO_RECEBER");
    // Each step works on the result of the one before, so the text must be passed on through all
    // of them before it is cut into lines; cutting earlier could split a placeholder or misjudge a
    // line's length.
    texto = regras.SubstituiNumeroNota(texto, titulo);
    texto = regras.SubstituiNumeroPedido(texto, titulo);
    texto = regras.SubstituiCodigoClienteAgente(texto, titulo);
    texto = regras.SubstituiValorAbatimento(texto, 1, 0, Numero(Titulos, "DESCONTO_ABATIMENTO"));
    texto = regras.SubstituiValorMultaBoleto(texto, Numero(Titulos, "VALOR_MULTA"));
    texto = regras.SubstituiDiasProtesto(texto, 1, Numero(Titulos, "DIAS_PROTESTO"));
    mensagens = TF_eDocImpressaoBoleto::LinhasDaObservacao(texto);
    // Accents are removed last so that the values put in for the placeholders lose theirs too.
    for (std::string& m : mensagens) m = TFMXUtils::RemoveAcento(m);
    return mensagens;
}

// Without a dataset the result is an empty string, while a dataset without rows gives "[]". The
// walk starts at the first row and leaves the dataset at its end, so a caller that needs its
// position must restore it.
std::string MontaJsonBoletos(db::TDataSet* Titulos, const TListaMapeamento& Lista, db::TDataSet* Observacao) {
    if (!Titulos) return {};
    Json titulos = Json::array();
    for (Titulos->First(); !Titulos->Eof(); Titulos->Next()) {
        Json objeto = Json::object();
        for (size_t i = 0; i < Lista.Count(); ++i) Valor(objeto, *Titulos, Lista.Objects(i), true);
        const std::array<std::string, 8> mensagens = MensagensBoleto(*Titulos, Observacao);
        for (size_t i = 0; i < mensagens.size(); ++i)
            if (!mensagens[i].empty()) objeto["TituloMensagem0" + std::to_string(i + 1)] = mensagens[i];
        titulos.push_back(std::move(objeto));
    }
    // The output is compact and keeps accented letters unescaped. With the replace handler, bytes
    // that are not valid UTF-8 become a replacement character instead of making dump throw.
    return titulos.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Does not move the dataset: the mapped values come from the row the caller left current. Without
// a dataset the request holds only the ids, and an empty id list is sent as an empty array.
std::string MontaJsonImpressao(db::TDataSet* Titulos, const TListaMapeamento& Lista,
                               const std::vector<std::string>& Ids) {
    Json pedido = Json::object();
    if (Titulos)
        for (size_t i = 0; i < Lista.Count(); ++i) Valor(pedido, *Titulos, Lista.Objects(i), false);
    // Each id is a string of its own: a comma or a quote inside one survives.
    pedido["Boletos"] = Ids;
    return pedido.dump(-1, ' ', false, Json::error_handler_t::replace);
}
