/*
 * Builds two certificate screens, with their queries, printers and fields, and loads them with
 * data. For the first, PreparaCertificado writes the chosen orders into KORVA.CLAUSULA_IN under
 * key 0, and the report SQL reads its selection from there; the table must therefore be filled
 * before Q_Relatorio is opened. The report has three designs, assembled by one function from
 * shared columns. The second screen works from typed items, which PreparaCertificadoAvulso passes
 * through a temporary table. The constructors only set up texts and bindings; the two preparation
 * functions open the queries.
 */
#include "platform/host/TF_CertificadoSanitario.h"

#include <cstdio>

#include "platform/db/ClausulaIn.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace hostscreens {

namespace {

// The orders the host selected, as every query of the screen reads them.
constexpr const char* kSelecionados = "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";

// As a std::string the list can be joined to literals with +.
std::string Selecionados() { return kSelecionados; }

// One of the whole selection's figures: the invoice numbers, the total weight or quantity.
std::string SobreSelecao(const std::string& expressao) {
    // The subquery refers to no table of the outer query, so each report row carries the same
    // figure, whatever its own group. The aliases N2 and I2 keep it apart from the outer NS and
    // ISP, and the status filter has to stay equal to the main query's or totals and lines would
    // cover different invoices.
    return "(SELECT " + expressao +
           " FROM KORVA_MAT.NOTA_SAIDA N2 JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO I2"
           " ON I2.SEQUENCIAL_NOTA_SAIDA = N2.SEQUENCIAL_NOTA_SAIDA"
           " WHERE N2.SEQUENCIAL_PEDIDO IN " + Selecionados() + " AND N2.SITUACAO IN ('G', 'I'))";
}

// A note line's quantity: what its boxes hold.
constexpr const char* kCaixas =
    "(SELECT SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ITEM, SUM(QUANTIDADE) QUANTIDADE"
    " FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE GROUP BY SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_ITEM)";

// "DIVERSOS" when the lines' invoices disagree on the value.
std::string UmOuDiversos(const std::string& valor, const std::string& nome) {
    // Works on the rows of one group: customers A and A give A, A and B give 'DIVERSOS'. MIN and
    // MAX skip nulls, and a group holding only nulls takes the ELSE branch, because null = null is
    // not true in SQL.
    return "CASE WHEN MIN(" + valor + ") = MAX(" + valor + ") THEN MIN(" + valor + ") ELSE 'DIVERSOS' END " + nome;
}

// The three designs share their columns; they differ in the description,
// the quantities, the grouping and a few joins.
std::string Desenho(TDesenhoRelatorio desenho) {
    // With both flags false the plain product design remains.
    const bool composicao = desenho == TDesenhoRelatorio::Composicao;
    const bool porPedido = desenho == TDesenhoRelatorio::PedidoProduto;
    // The composition's own text comes first, then the product's certificate text, then its
    // ordinary description. The same expression is repeated in GROUP BY below, which is why it is
    // kept in a variable.
    const std::string descricao =
        composicao ? "NVL(COMP.DESCRICAO, NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO))"
                   : (porPedido ? "NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO)" : "PROD.DESCRICAO");
    // A product without a composition row counts once, by the default 1. With one, 10 boxes and a
    // component quantity of 3 give 30. A line without boxes counts 0.
    const std::string quantidade =
        composicao ? "NVL(CXS.QUANTIDADE, 0) * NVL(COMP.QUANTIDADE, 1)" : "NVL(CXS.QUANTIDADE, 0)";
    // Each component gets its share of the line's weight: 200 at 25 percent gives 50. Without a
    // composition row the default of 100 percent leaves the weight whole.
    const std::string peso = composicao ? "ISP.PESO * NVL(COMP.PERCENTUAL, 100) / 100" : "ISP.PESO";
    // Boxes are summed per invoice line before they are joined; joining them one by one would
    // repeat the line and count ISP.PESO once per box. A composition join does repeat the line,
    // once per component, and the shares above account for that. A column added without an
    // aggregate must also go into GROUP BY. The order number is grouped only in the per-order
    // design, so only there can the SIF and validity columns refer to it. RTRIM removes the
    // slashes left by absent trailers: "ABC1234//" becomes "ABC1234".
    std::string sql =
        "SELECT /*PRG# 247*/\n"
        "       " + descricao + " DESCRICAO,\n"
        "       PROD.ESPECIE_VOLUME NATUREZA_VOLUME,\n"
        "       SUM(" + peso + ") PESO,\n"
        "       SUM(" + quantidade + ") QUANTIDADE,\n"
        "       " + SobreSelecao("SUM(I2.PESO)") + " PESO_TOTAL,\n"
        "       " + SobreSelecao("SUM((SELECT SUM(L2.QUANTIDADE) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO_LOTE L2"
                                     " WHERE L2.SEQUENCIAL_NOTA_SAIDA = I2.SEQUENCIAL_NOTA_SAIDA"
                                     " AND L2.SEQUENCIAL_ITEM = I2.SEQUENCIAL_ITEM))") + " QUANTIDADE_TOTAL,\n"
        "       " + UmOuDiversos("CLI.RAZAO_SOCIAL", "CONSIGNATARIO") + ",\n"
        "       " + UmOuDiversos("ENT.CIDADE || ' - ' || ENT.UF", "DESTINO") + ",\n"
        "       " + UmOuDiversos("ENT.ENDERECO", "ENDERECO_DESTINO") + ",\n"
        "       EMP.RAZAO_SOCIAL REMETENTE,\n"
        "       EMP.RAZAO_SOCIAL EMBARCADOR,\n"
        "       EMP.CIDADE || ' - ' || EMP.UF PONTO_EMBARQUE,\n"
        "       EMP.CIDADE,\n"
        "       EMP.ENDERECO || ', ' || EMP.NUMERO ENDERECO_ORIGEM,\n"
        "       EMP.ESTABELECIMENTO_ORIGEM,\n" +
        (porPedido ? std::string("       (SELECT MAX(LE.CODIGO_SIF) FROM KORVA_VEN.ITEM_PEDIDO IP"
                                 " JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
                                 " JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
                                 " WHERE IP.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"
                                 " AND IP.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO) SIF,\n"
                                 "       KORVA_VEN.PKG_PEDIDO.DATA_PRODUCAO_VALIDADE_CERTF(PED.SEQUENCIAL_PEDIDO,"
                                 " PROD.SEQUENCIAL_PRODUTO) PRODUCAO_VALIDADE_PRODUTO,\n")
                   : std::string("       EMP.SIF,\n")) +
        "       EMP.SIF SIF_EMPRESA,\n"
        "       EMP.NOME_FANTASIA,\n"
        "       NVL(MAX(PED.MARCA), ' ') MARCA,\n"
        "       ROM.MEIO_TRANSPORTE || ' PLACA: ' || ROM.PLACA_VEICULO MEIO_TRANSPORTE,\n"
        "       ROM.PLACA_VEICULO,\n"
        "       RTRIM(ROM.PLACA_VEICULO || '/' || ROM.PLACA_CARRETA1 || '/' || ROM.PLACA_CARRETA2, '/') PLACAS,\n"
        "       TO_CHAR(ROM.DATA_SAIDA, 'HH24:MI') HORA_LACRE,\n"
        "       NVL(:P_NUMERO_LACRE, ROM.NUMERO_LACRE) NUMERO_LACRE,\n"
        "       " + SobreSelecao("CASE WHEN MIN(N2.NOTA_SAIDA) = MAX(N2.NOTA_SAIDA) THEN TO_CHAR(MIN(N2.NOTA_SAIDA))"
                                 " ELSE TO_CHAR(MIN(N2.NOTA_SAIDA)) || ' a ' || TO_CHAR(MAX(N2.NOTA_SAIDA)) END") +
        " NOTAS,\n"
        "       MAX(NS.DATA_EMISSAO) DATA_EMISSAO,\n"
        "       MAX(PED.OBSERVACAO_CERTIFICADO) OBSERVACAO_CERTIFICADO,\n" +
        (porPedido ? "       PED.SEQUENCIAL_PEDIDO,\n" : "       MIN(PED.SEQUENCIAL_PEDIDO) SEQUENCIAL_PEDIDO,\n") +
        "       PROD.SEQUENCIAL_PRODUTO,\n"
        "       SUM(" + quantidade + ") NUMERO_VOLUMES,\n"
        "       PROD.ESPECIE_VOLUME EMBALAGEM,\n"
        "       EMP.CODIGO_EMPRESA\n"
        "  FROM KORVA_MAT.NOTA_SAIDA NS\n"
        "  JOIN KORVA_VEN.PEDIDO PED ON PED.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
        "  JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = PED.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = CLI.ID_ENTIDADE\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NS.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_VEN.ROMANEIO ROM ON ROM.SEQUENCIAL_ROMANEIO = PED.SEQUENCIAL_ROMANEIO\n"
        "  JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO ISP ON ISP.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ISP.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN " + std::string(kCaixas) +
        " CXS ON CXS.SEQUENCIAL_NOTA_SAIDA = ISP.SEQUENCIAL_NOTA_SAIDA AND CXS.SEQUENCIAL_ITEM = ISP.SEQUENCIAL_ITEM\n" +
        (composicao ? "  LEFT JOIN KORVA_VEN.COMPOSICAO_CERTIFICADO COMP ON COMP.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO\n"
                    : "") +
        " WHERE NS.SEQUENCIAL_PEDIDO IN " + Selecionados() + "\n"
        "   AND NS.SITUACAO IN ('G', 'I')\n" +
        (composicao ? "   AND (PED.CODIGO_CLIENTE_ENTREGA IS NULL OR PED.CODIGO_CLIENTE = PED.CODIGO_CLIENTE_ENTREGA)\n" : "") +
        " GROUP BY " + (porPedido ? "PED.SEQUENCIAL_PEDIDO, " : "") +
        "PROD.SEQUENCIAL_PRODUTO, " + descricao +
        ", PROD.ESPECIE_VOLUME, EMP.CODIGO_EMPRESA, EMP.RAZAO_SOCIAL, EMP.CIDADE, EMP.UF, EMP.ENDERECO,"
        " EMP.NUMERO, EMP.ESTABELECIMENTO_ORIGEM, EMP.SIF, EMP.NOME_FANTASIA, ROM.SEQUENCIAL_ROMANEIO,"
        " ROM.MEIO_TRANSPORTE, ROM.PLACA_VEICULO, ROM.PLACA_CARRETA1, ROM.PLACA_CARRETA2, ROM.DATA_SAIDA,"
        " ROM.NUMERO_LACRE\n"
        " ORDER BY " + std::string(porPedido ? "PED.SEQUENCIAL_PEDIDO, " : "") + "1";
    // The final ORDER BY position 1 is the description, so it must stay the first column selected.
    return sql;
}

// Creates the caption first and then the field, so "edSerie" comes with a label named
// "Label_edSerie". The reference returned is to the control made on the form; the screens keep its
// address in their members.
template <class T>
T& Edit(ui::TForm& form, const char* name, const char* label, const char* text = "") {
    auto& caption = ui::CreateControl<ui::TLabel>(form, std::string("Label_") + name, &form);
    caption.SetCaption(label);
    T& edit = ui::CreateControl<T>(form, name, &form);
    edit.SetText(text);
    return edit;
}

// Both screens take their RDprint1 from here, so a change to the page size, port or accent
// handling affects both. The caller owns the result.
std::unique_ptr<print::TRDprint> Epson136(const char* name) {
    auto p = std::make_unique<print::TRDprint>();
    p->Name = name;
    p->Impressora = print::TModeloImpressora::Epson;
    p->TamanhoQteColunas = 136;
    p->TamanhoQteLinhas = 44;
    p->TamanhoQteLPP = print::Seis;
    p->FonteTamanhoPadrao = print::S17cpp;
    p->PortaComunicacao = "LPT1";
    p->Acentuacao = print::TAcentuacao::SemAcento;
    p->OpcoesPreview.Preview = true;
    p->NumeroDeCopias = 1;
    return p;
}

}  // namespace

// Gives the time as a fraction of a day: "07:45" is 7 * 3600 + 45 * 60 = 27900 seconds, divided by
// 86400 about 0.3229. Empty text gives 0, the same value as midnight, so a caller cannot tell the
// two apart.
rtl::TDateTime TRaruzoTimeEdit::Time() const {
    const std::string t = rtl::Trim(Text());
    if (t.empty()) return 0;
    int h = 0, m = 0, s = 0;
    // Two fields are enough, and the seconds then keep their initial 0. "7" alone and "24:00" are
    // refused.
    if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) < 2 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        throw rtl::EConvertError("'" + t + "' não é uma hora válida");
    return (h * 3600 + m * 60 + s) / 86400.0;
}

// "nn" stands for minutes in this format. Seconds are not written, so 10:15:42 set here reads back
// from Time as 10:15:00.
void TRaruzoTimeEdit::SetTime(rtl::TDateTime time) { SetText(rtl::FormatDateTime("hh:nn", time)); }

// The texts are built once, on the first call, and live until the program ends, so the pointer
// stays valid. The enumerator's value is the index: the array must keep the order of
// TDesenhoRelatorio, and a new design needs an entry here.
const char* TextoDesenhoRelatorio(TDesenhoRelatorio desenho) {
    static const std::string textos[] = {Desenho(TDesenhoRelatorio::Produto), Desenho(TDesenhoRelatorio::Composicao),
                                         Desenho(TDesenhoRelatorio::PedidoProduto)};
    return textos[static_cast<int>(desenho)].c_str();
}

// Queries and data sources come before the controls, because the grid and the memo are bound to
// DS_Pedidos while they are being built.
TF_CertificadoInspecao::TF_CertificadoInspecao() {
    SetName("F_CertificadoInspecao");
    SetCaption("Certificado de Inspeção");

    // Lists only the companies the permission function admits. RAZAO_SOCIAL is replaced by a
    // display text, company 3 showing as "(03) " and its name; the bare name is in NOME_EMPRESA.
    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, '(' || LPAD(TO_CHAR(CODIGO_EMPRESA), 2, '0') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL, UF,\n"
        "       CIDADE || ' - ' || UF CIDADE, RAZAO_SOCIAL NOME_EMPRESA, RAMO_ATIVIDADE\n"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY CODIGO_EMPRESA");
    Q_Relatorio = std::make_unique<db::TQuery>("Q_Relatorio");
    Q_Relatorio->SetDatabaseName("Data_Base");
    // Needs Q_Relatorio to exist already, since it sets that query's text. PreparaCertificado may
    // replace this design later.
    DesenhaRelatorio(TDesenhoRelatorio::Produto);
    // Brings the whole load, not just the chosen orders; the choice is expressed by the grid's
    // selected rows.
    Q_Pedidos = std::make_unique<db::TQuery>("Q_Pedidos");
    Q_Pedidos->SetDatabaseName("Data_Base");
    Q_Pedidos->SQL().SetText(
        "SELECT V.*, LPAD(TO_CHAR(V.CODIGO_CLIENTE), 6, '0') || ' - ' || V.NOME_CLIENTE CLIENTE,\n"
        "       LPAD(TO_CHAR(V.CODIGO_REPRESENTANTE), 6, '0') || ' - ' || V.NOME_REPRESENTANTE REPRESENTANTE\n"
        "  FROM KORVA_VEN.V_PEDIDO V WHERE V.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO ORDER BY V.ORDEM_CARREGAMENTO");
    // Edits made through the bound controls stay in memory until they are applied, so typing in
    // the memo does not write to the order at once.
    Q_Pedidos->SetCachedUpdates(true);
    DS_Pedidos = std::make_unique<db::TDataSource>(Q_Pedidos.get());
    Q_Verifica_Imprime_Dados = std::make_unique<db::TQuery>("Q_Verifica_Imprime_Dados");
    Q_Verifica_Imprime_Dados->SetDatabaseName("Data_Base");
    Q_Verifica_Imprime_Dados->SQL().SetText(
        "SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA, SOMA_FRETE_NOTA FROM KORVA_VEN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    // An order with at least one box can only contribute through the first half and an order
    // without boxes only through the second. UNION drops repeats across both, so a plant's number
    // appears once. SUBSTR with -3 counts from the end: a box number ending in "007" looks up
    // factory "007". Like the report, it reads the selection stored under key 0.
    Q_SIF = std::make_unique<db::TQuery>("Q_SIF");
    Q_SIF->SetDatabaseName("Data_Base");
    // The plants that produced the selected orders' boxes (the box number's
    // last three characters name the factory), and the order's own plant for
    // orders without boxes.
    Q_SIF->SQL().SetText(std::string(
        "SELECT DISTINCT E.SIF FROM KORVA_VEN.ITEM_PEDIDO IP\n"
        "  JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
        "  JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE\n"
        "  JOIN KORVA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = LE.ID_LINHA_PRODUCAO\n"
        "  JOIN KORVA_PCP.PARAMETRO_NUMERO_ETIQUETA PNE ON PNE.CODIGO_FABRICA = SUBSTR(IPL.NUMERO_CAIXA, -3)\n"
        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = PNE.CODIGO_EMPRESA\n"
        " WHERE IP.SEQUENCIAL_PEDIDO IN ") + kSelecionados + "\n"
        "UNION\n"
        "SELECT E.SIF FROM KORVA_VEN.PEDIDO P JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        " WHERE P.SEQUENCIAL_PEDIDO IN " + kSelecionados + "\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO IP JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL\n"
        "                     ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
        "                  WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
        " ORDER BY 1");

    DBGrid2 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid2", this);
    // PreparaCertificado marks several rows at once, which needs multiple selection.
    DBGrid2->Options |= ui::dgMultiSelect;
    DBGrid2->SetDataSource(DS_Pedidos.get());

    // Made before RDprint2, which is tied to this printer's job further down.
    RDprint1 = Epson136("RDprint1");
    RDprint2 = std::make_unique<print::TRDprint>();
    RDprint2->Name = "RDprint2";
    RDprint2->Impressora = print::TModeloImpressora::HP;
    RDprint2->TamanhoQteColunas = 92;
    RDprint2->TamanhoQteLinhas = 50;
    RDprint2->TamanhoQteLPP = print::Seis;
    RDprint2->FonteTamanhoPadrao = print::S10cpp;
    RDprint2->Acentuacao = print::TAcentuacao::Transliterate;
    // One job for the screen, whichever module opens it and prints.
    RDprint2->CompartilhaTrabalhoCom(*RDprint1);

    RaruzoRadioGroup1 = &ui::CreateControl<ui::TcxRadioGroup>(*this, "RaruzoRadioGroup1", this);
    RaruzoRadioGroup1->Items().Add("Guia de Trânsito");
    RaruzoRadioGroup1->Items().Add("Certificado Sanitário");
    RaruzoRadioGroup1->Items().Add("Certificado Adicional");
    // Indexes start at 0, so "Certificado Sanitário" is the initial choice.
    RaruzoRadioGroup1->SetItemIndex(1);
    edSerie = &Edit<ui::TEdit>(*this, "edSerie", "Série", "0");
    edGrau1 = &Edit<ui::TEdit>(*this, "edGrau1", "Graus", "0");
    edGrau2 = &Edit<ui::TEdit>(*this, "edGrau2", "Graus", "GRAUS");
    edVias = &Edit<ui::TNumEdit>(*this, "edVias", "Vias", "edVias");
    edVias->SetDecimals(0);
    edCertificado = &Edit<ui::TNumEdit>(*this, "edCertificado", "Certificado", "edCertificado");
    edCertificado->SetDecimals(0);
    edit_notas = &Edit<ui::TEdit>(*this, "edit_notas", "Notas");
    edit_consignatario = &Edit<ui::TEdit>(*this, "edit_consignatario", "Consignatário");
    edit_destino = &Edit<ui::TEdit>(*this, "edit_destino", "Destino");
    edit_remetente = &Edit<ui::TEdit>(*this, "edit_remetente", "Remetente");
    edit_embarcador = &Edit<ui::TEdit>(*this, "edit_embarcador", "Embarcador");
    edit_data_emissao = &Edit<ui::TDateEdit>(*this, "edit_data_emissao", "Data Emissão");
    // Holds a time of day only, despite its name; Time turns the text into a fraction of a day.
    RaruzoDateTimeEdit3 = &Edit<TRaruzoTimeEdit>(*this, "RaruzoDateTimeEdit3", "Hora Lacre");
    EdtSIF = &Edit<ui::TEdit>(*this, "EdtSIF", "SIF");
    CheckBox1 = &ui::CreateControl<ui::TCheckBox>(*this, "CheckBox1", this);
    CheckBox1->SetCaption("Imprime Data de Validade");
    CheckBox1->SetChecked(true);
    CheckBox2 = &ui::CreateControl<ui::TCheckBox>(*this, "CheckBox2", this);
    CheckBox2->SetCaption("Com Desdobramento de Transferência");
    edtPontoEmbarque = &Edit<ui::TEdit>(*this, "edtPontoEmbarque", "Ponto Embarque");
    edtMarca = &Edit<ui::TEdit>(*this, "edtMarca", "Marca ou Letreiro");
    edtEstabelecimentoOrigem = &Edit<ui::TEdit>(*this, "edtEstabelecimentoOrigem", "Estabelecimento de Origem");
    edtRemetente = &Edit<ui::TEdit>(*this, "edtRemetente", "Remetente");
    edtEmbarcador = &Edit<ui::TEdit>(*this, "edtEmbarcador", "Embarcador");
    Memo1 = &Edit<ui::TMemo>(*this, "Memo1", "Observações Corpo");
    Memo1->Font().Name = "Courier New";
    // The memo's width shows 72 characters of its fixed-pitch font.
    Memo1->SetWordWrap(true);
    Memo1->SetWrapColumns(72);
    edObsGeral = &Edit<ui::TEdit>(*this, "edObsGeral", "Observação Geral");
    edObsGeral->SetCharCase(ui::TEditCharCase::ecUpperCase);
    // Follows the current row of Q_Pedidos, so it shows the remark of the order the grid stands
    // on.
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataSource(DS_Pedidos.get());
    DBMemo1->SetDataField("OBSERVACAO_CERTIFICADO");
}

// Members are destroyed after this body and before the base form, so the controls have to be
// detached here.
TF_CertificadoInspecao::~TF_CertificadoInspecao() {
    // The controls bound to the data sources go before them.
    DBMemo1->SetDataSource(nullptr);
    DBGrid2->SetDataSource(nullptr);
}

// Leaves the query closed with its new text. The caller binds P_NUMERO_LACRE and opens it
// afterwards, in that order.
void TF_CertificadoInspecao::DesenhaRelatorio(TDesenhoRelatorio desenho) {
    Q_Relatorio->Close();
    Q_Relatorio->SQL().SetText(TextoDesenhoRelatorio(desenho));
}

// Turns a list of orders into a screen ready to print: finds the load, marks the orders in the
// grid, stores the marked ones as the selection, opens the report on it and resets the printing
// state. An exception halfway leaves the earlier steps done, so the screen should be prepared
// again before it is used.
void PreparaCertificado(TF_CertificadoInspecao& tela, const std::vector<int64_t>& pedidos, TDesenhoRelatorio desenho) {
    // The first order is read below with front(), which needs a list that is not empty.
    if (pedidos.empty()) throw rtl::Exception("Nenhum pedido selecionado");
    db::TQuery carga("Q_Carga");
    carga.SetDatabaseName("Data_Base");
    carga.SQL().SetText("SELECT SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO");
    // The first order decides the load and the company for the whole certificate.
    carga.ParamByName("PEDIDO").SetAsFloat(static_cast<double>(pedidos.front()));
    carga.Open();
    if (carga.IsEmpty()) throw rtl::Exception("Pedido " + std::to_string(pedidos.front()) + " não encontrado");
    const rtl::Variant romaneio = carga.FieldByName("SEQUENCIAL_ROMANEIO").Value();
    const rtl::Variant empresa = carga.FieldByName("CODIGO_EMPRESA").Value();

    db::TQuery& q = *tela.Q_Pedidos;
    q.Close();
    q.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(romaneio);
    q.Open();
    // Without this, rows marked by an earlier call would join the new selection.
    tela.DBGrid2->SelectedRows().Clear();
    // Each order must belong to the first one's load, otherwise the call stops. A number given
    // twice only marks the same row again.
    for (int64_t pedido : pedidos) {
        if (!q.Locate("SEQUENCIAL_PEDIDO", rtl::Variant(static_cast<double>(pedido))))
            throw rtl::Exception("Pedido " + std::to_string(pedido) + " não está na carga do pedido " +
                                 std::to_string(pedidos.front()));
        tela.DBGrid2->SelectedRows().SetCurrentRowSelected(true);
    }
    // Key 0 is the one the report and Q_SIF filter on. It is emptied first, or orders from an
    // earlier call would still be counted.
    db::LimpaClausulaIn(db::QueriesOn(), 0);
    tela.QuantidadePedidos = 0;
    // Goes through the rows in loading order, not in the order of the argument, and counts marked
    // rows: the list 10, 10, 12 gives QuantidadePedidos 2.
    for (q.First(); !q.Eof(); q.Next()) {
        if (!tela.DBGrid2->SelectedRows().CurrentRowSelected()) continue;
        db::InsereClausulaIn(db::QueriesOn(), 0, rtl::Variant(q.FieldByName("SEQUENCIAL_PEDIDO").AsFloat()), true);
        ++tela.QuantidadePedidos;
    }
    // The walk ends past the last row; going back gives the bound grid and memo a current order
    // again.
    q.First();

    tela.Q_Empresa->Close();
    tela.Q_Empresa->Open();
    // Puts the company list on the first order's company.
    tela.Q_Empresa->Locate("CODIGO_EMPRESA", empresa);
    tela.Q_Verifica_Imprime_Dados->Close();
    tela.Q_Verifica_Imprime_Dados->ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    tela.Q_Verifica_Imprime_Dados->Open();
    tela.DesenhaRelatorio(desenho);
    // A null seal number makes the report's NVL fall back to the one stored with the load. This
    // must follow DesenhaRelatorio, which replaces the query's text.
    tela.Q_Relatorio->ParamByName("P_NUMERO_LACRE").Clear();
    tela.Q_Relatorio->Open();

    // Resets what a previous print run may have left in the screen.
    tela.ColunaInicial = 0;
    tela.ImprimeDiversos = false;
    tela.DiversosVerificado = false;
    db::TDataSet& r = *tela.Q_Relatorio;
    r.First();
    // Taken from the first row only. The report works this value out per group, so later rows may
    // hold another. Without rows it is empty.
    tela.ConsignatarioReferencia = r.IsEmpty() ? std::string() : r.FieldByName("CONSIGNATARIO").AsString();
    tela.DestinoReferencia = r.IsEmpty() ? std::string() : r.FieldByName("DESTINO").AsString();
    // The lower blocks outside "METODO_C" print the job's totals.
    tela.TotalQuantidade = r.IsEmpty() ? 0 : r.FieldByName("QUANTIDADE_TOTAL").AsFloat();
    // The totals repeat on each row, so reading the first is enough.
    tela.TotalPeso = r.IsEmpty() ? 0 : r.FieldByName("PESO_TOTAL").AsFloat();
    // The running sums start at zero, apart from the totals just read.
    tela.QuantidadeCalculada = 0;
    tela.PesoCalculado = 0;
    // The field's value is copied at this moment, so it should be filled in before the call.
    tela.NumeroDocumento = static_cast<int>(tela.edCertificado->Value());
}

TF_CertificadoInspecaoAvulsa::TF_CertificadoInspecaoAvulsa() {
    SetName("F_CertificadoInspecaoAvulsa");
    SetCaption("Certificado Inspeção Avulsa");
    Edit8 = &Edit<ui::TEdit>(*this, "Edit8", "Nota Fiscal Nº ");
    Edit9 = &Edit<ui::TEdit>(*this, "Edit9", "Série", "1");
    Edit12 = &Edit<ui::TEdit>(*this, "Edit12", "Ponto de Embarque:");
    Edit13 = &Edit<ui::TEdit>(*this, "Edit13", "Remetente:");
    Edit1 = &Edit<ui::TEdit>(*this, "Edit1", "Marca ou Letreiro:");
    Edit2 = &Edit<ui::TEdit>(*this, "Edit2", "Consignatário:");
    Edit14 = &Edit<ui::TEdit>(*this, "Edit14", "Estabelecimento de Origem:");
    Edit15 = &Edit<ui::TEdit>(*this, "Edit15", "Embarcador:");
    // The text is only a starting value to be completed with the plate.
    Edit3 = &Edit<ui::TEdit>(*this, "Edit3", "Meio de Transporte:", "PLACA: ");
    Edit4 = &Edit<ui::TEdit>(*this, "Edit4", "Destino:");
    Edit5 = &Edit<ui::TEdit>(*this, "Edit5", "Hora de Lacração do veículo:", "00:00:00");
    Edit6 = &Edit<ui::TEdit>(*this, "Edit6", "Nº dop Lacre:");
    Edit7 = &Edit<ui::TEdit>(*this, "Edit7", "Quantidade de via(s):", "03");
    Edit10 = &Edit<ui::TEdit>(*this, "Edit10", "Graus", "0");
    Edit11 = &Edit<ui::TEdit>(*this, "Edit11", "Graus", "GRAUS");
    // Covers the single-line fields. Memo1 is created afterwards and is not in the list, so its
    // text keeps the case it is typed in.
    for (ui::TEdit* e : {Edit8, Edit9, Edit12, Edit13, Edit1, Edit2, Edit14, Edit15, Edit3, Edit4, Edit5, Edit6, Edit7,
                         Edit10, Edit11})
        e->SetCharCase(ui::TEditCharCase::ecUpperCase);
    Memo1 = &Edit<ui::TMemo>(*this, "Memo1", "Observação");
    Q_Certificado_Avulsa = std::make_unique<db::TQuery>("Q_Certificado_Avulsa");
    Q_Certificado_Avulsa->SetDatabaseName("Data_Base");
    // Applies compositions as the report's composition design does: a weight of 100 with
    // components at 60 and 40 percent becomes two lines of 60 and 40. A product without a
    // composition stays one line with its typed weight and volume.
    Q_Certificado_Avulsa->SQL().SetText(
        "SELECT T.SEQUENCIAL_PRODUTO, NVL(COMP.DESCRICAO, NVL(P.DESCRICAO_CERTIFICADO, P.DESCRICAO)) DESCRICAO,\n"
        "       T.PESO * NVL(COMP.PERCENTUAL, 100) / 100 PESO, T.VOLUME * NVL(COMP.QUANTIDADE, 1) VOLUME, T.NATUREZA\n"
        "  FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA T\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN KORVA_VEN.COMPOSICAO_CERTIFICADO COMP ON COMP.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO");
    DS_Certificado_Avulsa = std::make_unique<db::TDataSource>(Q_Certificado_Avulsa.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    // Binds the grid to the items query, which stays closed until PreparaCertificadoAvulso opens
    // it.
    DBGrid1->SetDataSource(DS_Certificado_Avulsa.get());
    RDprint1 = Epson136("RDprint1");
    RDprint1->CompartilhaTrabalhoCom(*RDprint1);
    // Fetches one company by its code, for the fields that name it.
    Q_Empresa = std::make_unique<db::TQuery>("Q_Empresa");
    Q_Empresa->SetDatabaseName("Data_Base");
    Q_Empresa->SQL().SetText(
        "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE || ' - ' || UF DESCRICAO_CIDADE FROM KORVA_FIS.EMPRESA\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

// Detaches the grid while its data source still exists, as the other screen's destructor does.
TF_CertificadoInspecaoAvulsa::~TF_CertificadoInspecaoAvulsa() { DBGrid1->SetDataSource(nullptr); }

// Replaces the items of the temporary table with the given ones and reopens the screen's queries
// on them. An empty list is accepted and leaves the certificate without lines.
void PreparaCertificadoAvulso(TF_CertificadoInspecaoAvulsa& tela, const std::vector<TItemAvulso>& itens, int empresa) {
    db::TQuery limpa("Q_Limpa");
    limpa.SetDatabaseName("Data_Base");
    // There is no condition: rows left from an earlier certificate would otherwise appear in this
    // one.
    limpa.SQL().SetText("DELETE FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA");
    limpa.ExecSQL();
    db::TQuery insere("Q_Insere");
    insere.SetDatabaseName("Data_Base");
    // Selecting from PRODUTO makes an unknown product insert no row instead of raising a database
    // error.
    insere.SQL().SetText(
        "INSERT INTO KORVA_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIAL_PRODUTO, PESO, VOLUME, NATUREZA)\n"
        "SELECT SEQUENCIAL_PRODUTO, :PESO, :VOLUME, :NATUREZA FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :PRODUTO");
    // The statement is prepared once as text and only its parameters change from item to item.
    for (const TItemAvulso& item : itens) {
        insere.ParamByName("PESO").SetAsFloat(item.Peso);
        insere.ParamByName("VOLUME").SetAsFloat(item.Volume);
        insere.ParamByName("NATUREZA").SetAsString(item.Natureza);
        insere.ParamByName("PRODUTO").SetAsFloat(static_cast<double>(item.Produto));
        insere.ExecSQL();
        // Zero rows means the product number does not exist. Items before it are already inserted;
        // the next call's DELETE clears them.
        if (insere.RowsAffected() != 1) throw rtl::Exception("Produto " + std::to_string(item.Produto) + " não encontrado");
    }
    // An open query would go on showing the rows it fetched before the inserts.
    tela.Q_Certificado_Avulsa->Close();
    tela.Q_Certificado_Avulsa->Open();
    tela.Q_Empresa->Close();
    tela.Q_Empresa->ParamByName("CODIGO_EMPRESA").SetAsInteger(empresa);
    tela.Q_Empresa->Open();
}

}  // namespace hostscreens
