/*
 * Edits the header of one order inside a goods return: each code typed or searched is checked
 * against the database, and its description is written beside it. The constructor builds the
 * controls and ties each lookup edit to a search button and an exit handler; FormShow then
 * connects the order and reads the company's parameters, so it has to run before a search or
 * check. Searches pass through Pesquisa, which writes the chosen code and calls the same exit
 * handler that typing would. MainTable carries the order between the methods, while
 * vFiltro_digitacao_pedido, vFiltroCategoriaVenda and especie_pagamento_cliente choose which links
 * a code is tested against. Saving sets efetivado and closes; FormClose then deletes an empty or
 * unpriced order, or creates its loading list.
 */
#include "receivables/U_DevolucaoDigitacaoPedido.h"

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/host/TF_DevolucaoMercadoria.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/ConsultasDevolucao.h"
#include "receivables/U_AprovacaoTituloPagarDetalhe.h"
#include "receivables/U_DevolucaoMercadoriaAssistente.h"

// Set by the constructor and cleared by the destructor, so it is null while no such form exists.
TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido = nullptr;

namespace {

using rtl::Variant;
using devolucao::NovaQuery;
using devolucao::Consulta;
using devolucao::Existe;

// Null, an unset value and an empty text count as empty; a zero does not, so Vazio of "0" is
// false. Checks that must refuse zero as well use NuloOuZero.
bool Vazio(const Variant& v) { return v.IsNullOrEmpty() || v.AsString().empty(); }
// The tests run from left to right: an empty value is settled before AsFloat is asked for, and the
// text "0" before the conversion. Both "0" and 0.0 give true, 12 gives false.
bool NuloOuZero(const Variant& v) { return Vazio(v) || v.AsString() == "0" || v.AsFloat() == 0; }

// A number read from the database, written into a search's text as a number.
std::string Numero(const Variant& v) { return Vazio(v) ? "0" : rtl::FormatFloat("0", v.AsFloat()); }

// Enabling and colour change together here: true gives a white, usable control, false a grey,
// disabled one. Read-only edits are not handled by it; FormShow sets their colour itself.
void Cinza(ui::TControl* c, bool habilitado) {
    c->SetEnabled(habilitado);
    c->SetColor(habilitado ? ui::clWindow : ui::clBtnFace);
}

// Reprova calls this just before its Abort. An exception escaping from here would take the place
// of that Abort and show the user a second error, so it is swallowed.
void Foca(ui::TWinControl* c) {
    try {
        if (c->CanFocus()) c->SetFocus();
    } catch (const rtl::Exception&) {
        // a failure to focus is no failure of the check
    }
}

}  // namespace

// Builds and wires the form in a fixed order: data source, controls, then handlers that hold
// pointers to those controls. The order record is not connected yet; FormShow does that.
TF_DevolucaoDigitacaoPedido::TF_DevolucaoDigitacaoPedido() {
    SetCaption("Digitação Pedido");
    F_DevolucaoDigitacaoPedido = this;
    // Created without a dataset, and before the first edit, because the edit helper below hands
    // this pointer to each control it makes.
    DS_Pedido = std::make_unique<db::TDataSource>();
    Panel1 = &ui::CreateControl<ui::TPanel>(*this, "Panel1", this);
    // Makes an edit bound to one field of the order. The returned pointer is kept in a member
    // where later code needs the control, and dropped for most description edits.
    auto edit = [this](const char* nome, const char* campo, ui::TWinControl* pai) {
        ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
        e.SetTabStop(true);
        e.SetDataField(campo);
        e.SetDataSource(DS_Pedido.get());
        return &e;
    };
    // Makes a search button with "..." as its default caption. Its click handler is assigned
    // further down, once the edits it refers to exist.
    auto botao = [this](const char* nome, ui::TWinControl* pai, const char* legenda = "...") {
        ui::TSpeedButton& b = ui::CreateControl<ui::TSpeedButton>(*this, nome, pai);
        b.SetCaption(legenda);
        return &b;
    };
    auto rotulo = [this](const char* nome, const char* legenda, ui::TWinControl* pai) {
        ui::CreateControl<ui::TLabel>(*this, nome, pai).SetCaption(legenda);
    };
    rotulo("Label1", "Empresa", Panel1);
    dbEmpresa = edit("dbEmpresa", "CODIGO_EMPRESA", Panel1);
    B_Empresa = botao("B_Empresa", Panel1);
    dbRazaoSocial = edit("dbRazaoSocial", "RAZAO_SOCIAL", Panel1);
    dbNumeroPedido = edit("dbNumeroPedido", "NUMERO_PEDIDO", Panel1);
    dbNumeroPedido->SetReadOnly(true);
    dbNumeroPedido->Font().Color = ui::clRed;
    // This panel and pnEquipe are alternatives: FormShow shows one of them, depending on whether
    // orders are typed by sales region or by sales team.
    pnRegiao = &ui::CreateControl<ui::TPanel>(*this, "pnRegiao", Panel1);
    rotulo("Label2", "Região", pnRegiao);
    dbRegiao = edit("dbRegiao", "SEQUENCIAL_REGIAO_VENDA", pnRegiao);
    B_Regiao = botao("B_Regiao", pnRegiao);
    dbNomeRegiao = edit("dbNomeRegiao", "REGIAO_VENDA", pnRegiao);
    dbNomeRegiao->SetReadOnly(true);
    rotulo("Label3", "Emissão", Panel1);
    dbEmissao = edit("dbEmissao", "DATA_EMISSAO", Panel1);
    dbEmissao->SetReadOnly(true);
    CheckBox1 = &ui::CreateControl<ui::TCheckBox>(*this, "CheckBox1", Panel1);
    CheckBox1->SetCaption("Data Entrega");
    CheckBox1->OnClick = [this](ui::TObject*) { CheckBox1Click(); };
    dbDataEntrega = edit("dbDataEntrega", "DATA_ENTREGA", Panel1);
    pnEquipe = &ui::CreateControl<ui::TPanel>(*this, "pnEquipe", Panel1);
    rotulo("Label4", "Equipe de Venda", pnEquipe);
    dbEquipeVenda = edit("dbEquipeVenda", "CODIGO_EQUIPE_VENDA", pnEquipe);
    B_EquipeVenda = botao("B_EquipeVenda", pnEquipe);
    // The description edits are read-only because their text comes from the exit handlers, which
    // write it into the order's fields after looking up the code.
    edit("dbDescricaoEquipe", "DESCRICAO_EQUIPE_VENDA", pnEquipe)->SetReadOnly(true);
    rotulo("Label5", "Agente", Panel1);
    dbRepresentante = edit("dbRepresentante", "CODIGO_ENTIDADE_REPRESENTANTE", Panel1);
    B_Representante = botao("B_Representante", Panel1);
    edit("dbFantasiaRepresentante", "NOME_FANTASIA_REPRESENTANTE", Panel1)->SetReadOnly(true);
    rotulo("Label6", "Cliente", Panel1);
    dbCliente = edit("dbCliente", "CODIGO_ENTIDADE_CLIENTE", Panel1);
    B_Cliente = botao("B_Cliente", Panel1);
    edit("dbFantasiaCliente", "NOME_FANTASIA_CLIENTE", Panel1)->SetReadOnly(true);
    pnSecao = &ui::CreateControl<ui::TPanel>(*this, "pnSecao", Panel1);
    rotulo("Label7", "Seção Comercial", pnSecao);
    dbSecao = edit("dbSecao", "ID_SECAO_COMERCIAL", pnSecao);
    B_Secao = botao("B_Secao", pnSecao);
    edit("dbDescricaoSecao", "DESCRICAO_SECAO_COMERCIAL", pnSecao)->SetReadOnly(true);
    rotulo("Label8", "Categoria", Panel1);
    dbCategoria = edit("dbCategoria", "SEQUENCIAL_CATEGORIA_PEDIDO", Panel1);
    B_Categoria = botao("B_Categoria", Panel1);
    edit("dbDescricaoCategoria", "DESCRICAO_CATEGORIA", Panel1)->SetReadOnly(true);
    rotulo("Label9", "Tabela de Preço", Panel1);
    dbTabelaPreco = edit("dbTabelaPreco", "NUMERO_TABELA", Panel1);
    B_TabelaPreco = botao("B_TabelaPreco", Panel1);
    edit("dbDescricaoTabela", "DESCRICAO_TABELA_PRECO", Panel1)->SetReadOnly(true);
    rotulo("Label10", "Condição Pagamento", Panel1);
    dbCondicao = edit("dbCondicao", "CODIGO_CONDICAO_PAGAMENTO", Panel1);
    B_Condicao = botao("B_Condicao", Panel1);
    edit("dbDescricaoCondicao", "DESCRICAO_CONDICAO_PAGAMENTO", Panel1)->SetReadOnly(true);
    rotulo("Label11", "Espécie Cobrança", Panel1);
    dbEspecie = edit("dbEspecie", "ID_ESPECIE_COBRANCA", Panel1);
    B_Especie = botao("B_Especie", Panel1);
    edit("dbDescricaoEspecie", "DESCRICAO_ESPECIE_COBRANCA", Panel1)->SetReadOnly(true);
    b_adiciona = botao("b_adiciona", Panel1, "&Adiciona Itens");
    b_Composicao = botao("b_Composicao", Panel1, "&Composição");
    b_Composicao->SetHint("Inclui Produto Composição");
    b_Composicao->SetEnabled(false);
    // Built here for both uses of the form, but FormShow shows and enables it just when
    // Historico_Pedido is set, since its click needs the client-history form.
    b_devolucao = &AddToolButton(*this, *ToolBar1, "b_devolucao", "&Devolução", "Detalhes da devolução");

    // One row for each searchable edit: the edit, its button and the member function that checks
    // it. The pointers are copied into the table, so the controls must have been created above. A
    // new lookup field needs a row here to get its exit check and its keys.
    struct Saida {
        ui::TDBEdit* edit;
        ui::TSpeedButton* botao;
        void (TF_DevolucaoDigitacaoPedido::*saida)();
    } const saidas[] = {
        {dbEmpresa, B_Empresa, &TF_DevolucaoDigitacaoPedido::dbEmpresaExit},
        {dbRegiao, B_Regiao, &TF_DevolucaoDigitacaoPedido::dbRegiaoExit},
        {dbEquipeVenda, B_EquipeVenda, &TF_DevolucaoDigitacaoPedido::dbEquipeVendaExit},
        {dbRepresentante, B_Representante, &TF_DevolucaoDigitacaoPedido::dbRepresentanteExit},
        {dbCliente, B_Cliente, &TF_DevolucaoDigitacaoPedido::dbClienteExit},
        {dbSecao, B_Secao, &TF_DevolucaoDigitacaoPedido::dbSecaoExit},
        {dbCategoria, B_Categoria, &TF_DevolucaoDigitacaoPedido::dbCategoriaExit},
        {dbTabelaPreco, B_TabelaPreco, &TF_DevolucaoDigitacaoPedido::dbTabelaPrecoExit},
        {dbCondicao, B_Condicao, &TF_DevolucaoDigitacaoPedido::dbCondicaoExit},
        {dbEspecie, B_Especie, &TF_DevolucaoDigitacaoPedido::dbEspecieExit},
    };
    // The handlers outlive this constructor while the table does not, so each lambda copies the
    // pointers it needs. Capturing s by reference would leave it pointing at a destroyed local
    // array.
    for (const Saida& s : saidas) {
        s.edit->OnExit = [this, f = s.saida](ui::TObject*) { (this->*f)(); };
        ui::TSpeedButton* b = s.botao;
        ui::TDBEdit* e = s.edit;
        // The button's OnClick is looked up when the key is pressed, not now, which is why the
        // search handlers may be assigned after this loop. Besides F3, Escape in the client edit
        // goes back to the agent, and Enter in the collection-type edit, the last of the header,
        // clicks the button that adds items.
        e->OnKeyDown = [this, b, e](ui::TObject*, ui::Word& key, ui::TShiftState) {
            // F3 searches; in the agent edit even when its button is off
            if (key == ui::VK_F3 && (b->Enabled() || e == dbRepresentante)) b->OnClick(b);
            else if (key == ui::VK_ESCAPE && e == dbCliente) Foca(dbRepresentante);
            else if (key == ui::VK_RETURN && e == dbEspecie) b_adiciona->Click();
        };
    }
    // Lists the companies for which KORVA.PERMISSAO_EMPRESA returns 1. The number after the SQL is
    // the position, counted from 1, of the column whose value goes into the order: here the code
    // comes first, so 1; searches that select the description first pass 2.
    B_Empresa->OnClick = [this](ui::TObject*) {
        Pesquisa(dbEmpresa, "CODIGO_EMPRESA",
                 "SELECT /*PRG #5122*/ CODIGO_EMPRESA \"Código Empresa\", '(' || LPAD(CODIGO_EMPRESA, 2, '0') || ') ' || "
                 "RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1",
                 1, &TF_DevolucaoDigitacaoPedido::dbEmpresaExit);
    };
    B_Regiao->OnClick = [this](ui::TObject*) {
        // The permission query is opened late in FormShow, so it is tested for being open before
        // it is read. A user with no row there counts as not allowed to see all orders.
        const bool todos = Q_VerificaPermissao->Active() && !Q_VerificaPermissao->IsEmpty() &&
                           Q_VerificaPermissao->FieldByName("VISUALIZAR_PEDIDOS").AsFloat() != 0;
        // With the permission every sales region is offered; without it, just those linked to the
        // database user in REGIAO_USUARIO. dbRegiaoExit applies the same split to a typed code.
        Pesquisa(dbRegiao, "SEQUENCIAL_REGIAO_VENDA",
                 todos ? "SELECT DISTINCT /*PRG #5122*/ SEQUENCIAL_REGIAO_VENDA \"Código\", NOME \"Nome\" FROM "
                         "KORVA_FIN.REGIAO_VENDA"
                       : "SELECT DISTINCT /*PRG #5122*/ R.SEQUENCIAL_REGIAO_VENDA \"Código\", R.NOME \"Nome\" FROM "
                         "KORVA_FIN.REGIAO_VENDA R, KORVA_FIN.REGIAO_USUARIO U WHERE U.SEQUENCIAL_REGIAO_VENDA = "
                         "R.SEQUENCIAL_REGIAO_VENDA AND U.USERNAME = USER",
                 1, &TF_DevolucaoDigitacaoPedido::dbRegiaoExit);
    };
    // Offers the teams the connected database user belongs to, sorted by the second column, the
    // description.
    B_EquipeVenda->OnClick = [this](ui::TObject*) {
        Pesquisa(dbEquipeVenda, "CODIGO_EQUIPE_VENDA",
                 "SELECT DISTINCT /*PRG#270*/ E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Descrição\" FROM "
                 "KORVA_VEN.EQUIPE_VENDA E, KORVA_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA "
                 "AND U.USERNAME = USER ORDER BY 2",
                 1, &TF_DevolucaoDigitacaoPedido::dbEquipeVendaExit);
    };
    // The agents offered depend on how orders are typed: by region when the filter is "R", by the
    // user's teams otherwise. DISTINCT is needed because the joins repeat an agent who is in
    // several teams, or whose region has several users.
    B_Representante->OnClick = [this](ui::TObject*) {
        db::TQuery& p = Pedido();
        std::string sql;
        if (vFiltro_digitacao_pedido == "R") {
            const bool todos = Q_VerificaPermissao->Active() && !Q_VerificaPermissao->IsEmpty() &&
                               Q_VerificaPermissao->FieldByName("VISUALIZAR_PEDIDOS").AsFloat() != 0;
            // The order's region is written into the text through Numero, so an order without a
            // region searches for region 0 instead of producing broken SQL. The user restriction
            // is added just for users who may not see all orders.
            sql = "SELECT DISTINCT /*PRG #5122*/ E.CODIGO_ENTIDADE \"Código\", E.NOME_FANTASIA \"Nome Fantasia\" FROM "
                  "KORVA_FIN.REPRESENTANTE R JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE JOIN "
                  "KORVA_FIN.REGIAO_REPRESENTANTE RR ON RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE JOIN "
                  "KORVA_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA JOIN "
                  "KORVA_FIN.REGIAO_USUARIO RU ON RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA WHERE "
                  "RV.SEQUENCIAL_REGIAO_VENDA = " +
                  Numero(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value()) + (todos ? "" : " AND RU.USERNAME = USER");
        } else {
            // An empty or zero team leaves the last condition out, and the agents of all the
            // user's teams are listed. With team 7 typed, the text ends in "AND
            // EV.CODIGO_EQUIPE_VENDA = 7".
            const Variant equipe = p.FieldByName("CODIGO_EQUIPE_VENDA").Value();
            sql = "SELECT DISTINCT /*PRG#270*/ E.CODIGO_ENTIDADE \"Código\", E.NOME_FANTASIA \"Nome Fantasia\" FROM "
                  "KORVA_FIN.REPRESENTANTE R JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE JOIN "
                  "KORVA_VEN.EQUIPE_VENDA_MEMBRO M ON M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE JOIN "
                  "KORVA_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA JOIN KORVA_VEN.EQUIPE_VENDA_USUARIO "
                  "U ON U.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA WHERE U.USERNAME = USER" +
                  (NuloOuZero(equipe) ? "" : " AND EV.CODIGO_EQUIPE_VENDA = " + Numero(equipe));
        }
        Pesquisa(dbRepresentante, "CODIGO_ENTIDADE_REPRESENTANTE", sql, 1,
                 &TF_DevolucaoDigitacaoPedido::dbRepresentanteExit);
    };
    // Lists clients through their links to agents. WHERE 1 = 1 is there so that each later
    // condition can simply be appended with AND.
    B_Cliente->OnClick = [this](ui::TObject*) {
        db::TQuery& p = Pedido();
        std::string sql =
            "SELECT DISTINCT /*PRG#270*/ E.CODIGO_ENTIDADE \"Código\", E.NOME_FANTASIA \"Fantasia\", C.RAZAO_SOCIAL "
            "\"Razão Social\", E.CNPJ_CPF \"CNPJ\" FROM KORVA_FIN.CLIENTE C JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = "
            "C.ID_ENTIDADE JOIN KORVA_FIN.CLIENTE_REPRESENTANTE CR ON CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE WHERE 1 = 1";
        // In "R" mode the agent and region conditions are both added in any case, a missing value
        // becoming 0. In the other modes a missing agent adds no condition, so clients of all
        // agents are offered.
        const Variant r = p.FieldByName("CODIGO_REPRESENTANTE").Value();
        if (vFiltro_digitacao_pedido == "R")
            sql += " AND CR.CODIGO_REPRESENTANTE = " + Numero(r) +
                   " AND C.SEQUENCIAL_REGIAO_VENDA = " + Numero(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
        else if (!NuloOuZero(r))
            sql += " AND CR.CODIGO_REPRESENTANTE = " + Numero(r);
        Pesquisa(dbCliente, "CODIGO_ENTIDADE_CLIENTE", sql + " ORDER BY 2", 1, &TF_DevolucaoDigitacaoPedido::dbClienteExit);
    };
    // Builds the list from two possible sources, the agent's categories and the client's, and
    // picks one or both by vFiltroCategoriaVenda.
    B_Categoria->OnClick = [this](ui::TObject*) {
        db::TQuery& p = Pedido();
        // Shared by both sources, which must therefore both call the category table C. A category
        // whose PERMISSAO_EMPRESA is null or 0 is open to all companies; otherwise it needs a row
        // for the order's company.
        const std::string empresa =
            " AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_EMPRESA CE WHERE "
            "CE.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = " +
            Numero(p.FieldByName("CODIGO_EMPRESA").Value()) + "))";
        // ORIGEM marks which source a row came from. It is not among the columns shown and serves
        // the sorting below.
        const std::string rep = "SELECT 'R' ORIGEM, C.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO, X.PADRAO FROM "
                                "KORVA_VEN.CATEGORIA_PEDIDO C JOIN KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE X ON "
                                "X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO WHERE X.CODIGO_REPRESENTANTE = " +
                                Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()) + empresa;
        const std::string cli = "SELECT 'C' ORIGEM, C.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO, X.PADRAO FROM "
                                "KORVA_VEN.CATEGORIA_PEDIDO C JOIN KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE X ON "
                                "X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO WHERE X.CODIGO_CLIENTE = " +
                                Numero(p.FieldByName("CODIGO_CLIENTE").Value()) + empresa;
        // 0 takes the agent's categories, 1 the client's, and other values both. UNION ALL keeps
        // duplicates, so a category linked to both the agent and the client appears twice.
        const std::string lista = vFiltroCategoriaVenda == 0   ? rep
                                  : vFiltroCategoriaVenda == 1 ? cli
                                                               : rep + " UNION ALL " + cli;
        // In descending order 'R' comes before 'C', so filter 2 puts the agent's categories first
        // and filter 3 the client's. The 1 refers to the first column of the outer select, the
        // category code.
        const std::string ordem = vFiltroCategoriaVenda == 2   ? " ORDER BY ORIGEM DESC, PADRAO DESC, 1 DESC"
                                  : vFiltroCategoriaVenda == 3 ? " ORDER BY ORIGEM, PADRAO, 1 DESC"
                                                               : " ORDER BY PADRAO DESC";
        Pesquisa(dbCategoria, "SEQUENCIAL_CATEGORIA_PEDIDO",
                 "SELECT /*PRG#270*/ SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", DESCRICAO \"Descrição\", PADRAO \"Default\" "
                 "FROM (" + lista + ")" + ordem,
                 1, &TF_DevolucaoDigitacaoPedido::dbCategoriaExit);
    };
    // Offers the agent's price tables that are not cancelled; a null CANCELADO counts as not
    // cancelled. When tables are kept per company, the list is narrowed to the order's company as
    // well. The number is the second column, hence the 2.
    B_TabelaPreco->OnClick = [this](ui::TObject*) {
        db::TQuery& p = Pedido();
        Pesquisa(dbTabelaPreco, "NUMERO_TABELA",
                 "SELECT /*PRG #5122*/ T.DESCRICAO \"Descrição\", T.NUMERO_TABELA \"Número\" FROM KORVA_VEN.TABELA_PRECO T "
                 "JOIN KORVA_VEN.TABELA_PRECO_REPRESENTANTE X ON X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO "
                 "WHERE NVL(T.CANCELADO, 0) <> 1 AND X.CODIGO_REPRESENTANTE = " +
                     Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()) +
                     (tabela_preco_descentralizada == 1
                          ? " AND T.CODIGO_EMPRESA = " + Numero(p.FieldByName("CODIGO_EMPRESA").Value())
                          : std::string()),
                 2, &TF_DevolucaoDigitacaoPedido::dbTabelaPrecoExit);
    };
    // Payment terms are not linked to the client directly: they are allowed for a client
    // situation, and the client's own situation selects them. Without a client the search runs
    // with code 0.
    B_Condicao->OnClick = [this](ui::TObject*) {
        Pesquisa(dbCondicao, "CODIGO_CONDICAO_PAGAMENTO",
                 "SELECT /*PRG #5122*/ CP.DESCRICAO \"Descrição\", CP.CODIGO_CONDICAO_PAGAMENTO \"Código\" FROM "
                 "KORVA_VEN.CONDICAO_PAGAMENTO CP JOIN KORVA_FIN.CONDICAO_SITUACAO S ON S.SEQUENCIAL_CONDICAO_PAGAMENTO = "
                 "CP.SEQUENCIAL_CONDICAO_PAGAMENTO JOIN KORVA_FIN.CLIENTE C ON C.SEQUENCIAL_SITUACAO_CLIENTE = "
                 "S.SEQUENCIAL_SITUACAO_CLIENTE WHERE C.CODIGO_CLIENTE = " +
                     Numero(Pedido().FieldByName("CODIGO_CLIENTE").Value()),
                 2, &TF_DevolucaoDigitacaoPedido::dbCondicaoExit);
    };
    // especie_pagamento_cliente, set by dbClienteExit, decides whether the collection types come
    // from the client's links or the agent's. dbEspecieExit reads the same flag, so a type picked
    // here is checked against the same list.
    B_Especie->OnClick = [this](ui::TObject*) {
        db::TQuery& p = Pedido();
        // Turns the four known type codes into readable words; the last argument of DECODE lets an
        // unknown code through as it is.
        const std::string tipo =
            "DECODE(E.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista', E.TIPO) \"Tipo\"";
        Pesquisa(dbEspecie, "ID_ESPECIE_COBRANCA",
                 especie_pagamento_cliente
                     ? "SELECT /*PRG #5122*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", " + tipo +
                           " FROM KORVA_FIN.ESPECIE_COBRANCA E JOIN KORVA_FIN.ESPECIE_COBRANCA_CLIENTE X ON "
                           "X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA WHERE X.CODIGO_CLIENTE = " +
                           Numero(p.FieldByName("CODIGO_CLIENTE").Value())
                     : "SELECT /*PRG #5122*/ E.DESCRICAO \"Descrição\", E.ID_ESPECIE_COBRANCA \"Código\", " + tipo +
                           " FROM KORVA_FIN.ESPECIE_COBRANCA E JOIN KORVA_FIN.ESPECIE_COBRANCA_REPRES X ON "
                           "X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA WHERE X.CODIGO_REPRESENTANTE = " +
                           Numero(p.FieldByName("CODIGO_REPRESENTANTE").Value()),
                 2, &TF_DevolucaoDigitacaoPedido::dbEspecieExit);
    };
    // Offers the sections linked to the order's client. Choosing one runs dbSecaoExit, which also
    // brings the section's price table.
    B_Secao->OnClick = [this](ui::TObject*) {
        Pesquisa(dbSecao, "ID_SECAO_COMERCIAL",
                 "SELECT /*PRG #5122*/ S.DESCRICAO \"Descrição\", S.ID_SECAO_COMERCIAL \"Código\" FROM "
                 "KORVA_VEN.SECAO_COMERCIAL S JOIN KORVA_VEN.SECAO_COMERCIAL_CLIENTE X ON X.ID_SECAO_COMERCIAL = "
                 "S.ID_SECAO_COMERCIAL WHERE X.CODIGO_CLIENTE = " +
                     Numero(Pedido().FieldByName("CODIGO_CLIENTE").Value()),
                 2, &TF_DevolucaoDigitacaoPedido::dbSecaoExit);
    };

    // pages
    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    tsProdutos = &ui::CreateTabSheet(*this, "tsProdutos", *PageControl1, "&Produtos");
    tsObservacoes = &ui::CreateTabSheet(*this, "tsObservacoes", *PageControl1, "&Observações");
    tsDescontos = &ui::CreateTabSheet(*this, "tsDescontos", *PageControl1, "Descontos");
    DS_Item_Pedido = std::make_unique<db::TDataSource>();
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", tsProdutos);
    DBGrid1->SetTabStop(true);
    SpeedButton4 = botao("SpeedButton4", tsProdutos, "X");
    dbObsNota = &ui::CreateControl<ui::TDBMemo>(*this, "dbObsNota", tsObservacoes);
    dbObsNota->SetDataField("OBSERVACAO_NOTA");
    dbObsNota->SetDataSource(DS_Pedido.get());
    dbObsExpedicao = &ui::CreateControl<ui::TDBMemo>(*this, "dbObsExpedicao", tsObservacoes);
    dbObsExpedicao->SetDataField("OBSERVACAO");
    dbObsExpedicao->SetDataSource(DS_Pedido.get());
    // Not bound to the order, unlike the two memos above: FormClose reads its text and stores it
    // in the new loading list's OBSERVACOES.
    mmObsRomaneio = &ui::CreateControl<ui::TMemo>(*this, "mmObsRomaneio", tsObservacoes);
    dbDescontoPromocional = edit("dbDescontoPromocional", "DESCONTO_PROMOCIONAL", tsDescontos);
    dbDescontoEspecial = edit("dbDescontoEspecial", "DESCONTO_ESPECIAL", tsDescontos);
    // The control's name and its field differ: this edit shows DESCONTO_DUPLICATA, and
    // Visualiza_Descontos shows it when the agent has DESCONTO_CONCEDIDO.
    dbDescontoFinanceiro = edit("dbDescontoFinanceiro", "DESCONTO_DUPLICATA", tsDescontos);

    // datasets
    Q_Peso = NovaQuery("Q_Peso",
                       "SELECT /*PRG #5122*/ NVL(SUM(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE\n"
                       "                    ELSE NVL(P.PESO_LIQUIDO, 0) * I.QUANTIDADE END), 0) PESO_BRUTO\n"
                       "  FROM KORVA_VEN.ITEM_PEDIDO I JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                       " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    // The balance is the credit limit less open debts and pending orders. With a limit of 1000,
    // open titles of 300, open cheques of 100 and pending orders of 250, LIMITE_DEBITO is 400 and
    // SALDO is 350; it can go below zero. Each sum has its own NVL because SUM over no rows is
    // null, which would make the whole result null. The left join keeps a client that has no
    // situation.
    Q_Credito_Cliente = NovaQuery(
        "Q_Credito_Cliente",
        "SELECT /*PRG #5122*/ NVL(C.LIMITE_CREDITO, 0) LIMITE_CREDITO, D.LIMITE_DEBITO, NVL(C.LIMITE_PEDIDO, 0) LIMITE_PEDIDO,\n"
        "       S.DESCRICAO, D.PEDIDOS_PENDENTES,\n"
        "       NVL(C.LIMITE_CREDITO, 0) - D.LIMITE_DEBITO - D.PEDIDOS_PENDENTES SALDO\n"
        "  FROM KORVA_FIN.CLIENTE C\n"
        "  LEFT JOIN KORVA_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
        "  JOIN (SELECT X.CODIGO_CLIENTE,\n"
        "               NVL((SELECT SUM(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE)))\n"
        "                      FROM KORVA_FIN.TITULO_RECEBER T WHERE T.CODIGO_CLIENTE = X.CODIGO_CLIENTE), 0)\n"
        "             + NVL((SELECT SUM(KORVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(H.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE)))\n"
        "                      FROM KORVA_FIN.CHEQUE_PRE H WHERE H.CODIGO_CLIENTE = X.CODIGO_CLIENTE), 0) LIMITE_DEBITO,\n"
        "               NVL(KORVA_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES(X.CODIGO_CLIENTE, :CODIGO_EMPRESA, :SEQUENCIAL_PEDIDO), 0)\n"
        "                 PEDIDOS_PENDENTES\n"
        "          FROM KORVA_FIN.CLIENTE X WHERE X.CODIGO_CLIENTE = :CODIGO_CLIENTE) D ON D.CODIGO_CLIENTE = C.CODIGO_CLIENTE");
    // The format affects just the displayed text; the field values keep their full precision.
    Q_Credito_Cliente->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"LIMITE_CREDITO", "LIMITE_DEBITO", "LIMITE_PEDIDO", "SALDO"})
            d.FieldByName(c).SetDisplayFormat("#,###,###,##0.00");
    };
    DS_Credito_Cliente = std::make_unique<db::TDataSource>(Q_Credito_Cliente.get());
    gbSituacaoCliente = &ui::CreateControl<ui::TGroupBox>(*this, "gbSituacaoCliente", this);
    gbSituacaoCliente->SetCaption("Situação do Cliente ");
    // texto is a reference to the form's pointer member, so the loop below can store the new
    // control in it. A plain pointer here would receive the control and leave the member null.
    struct Situacao {
        ui::TDBText*& texto;
        const char *nome, *campo, *titulo;
    } const situacao[] = {
        {dbLimiteCredito, "dbLimiteCredito", "LIMITE_CREDITO", "Limite Crédito"},
        {dbLimiteDebito, "dbLimiteDebito", "LIMITE_DEBITO", "Débitos"},
        {dbLimitePedido, "dbLimitePedido", "LIMITE_PEDIDO", "Limite Pedido"},
        {dbPedidosPendentes, "dbPedidosPendentes", "PEDIDOS_PENDENTES", "Pedidos Pendentes"},
        {dbSaldo, "dbSaldo", "SALDO", "Saldo"},
        {dbSituacaoCliente, "dbSituacaoCliente", "DESCRICAO", "Situação"},
    };
    // The label takes its name from the control it describes, for instance lb_dbSaldo for dbSaldo.
    for (const Situacao& s : situacao) {
        ui::CreateControl<ui::TLabel>(*this, std::string("lb_") + s.nome, gbSituacaoCliente).SetCaption(s.titulo);
        s.texto = &ui::CreateControl<ui::TDBText>(*this, s.nome, gbSituacaoCliente);
        s.texto->SetDataField(s.campo);
        s.texto->SetDataSource(DS_Credito_Cliente.get());
    }
    // The parameter is the entity code the user types, not CODIGO_CLIENTE. TEM_SECAO is a count,
    // so 0 means the client has no commercial sections.
    Q_Cliente = NovaQuery("Q_Cliente",
                          "SELECT /*PRG #5122*/ E.ID_ENTIDADE, C.CGC_MATRIZ, C.CODIGO_CLIENTE,\n"
                          "       (SELECT COUNT(*) FROM KORVA_VEN.SECAO_COMERCIAL_CLIENTE S\n"
                          "         WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) TEM_SECAO\n"
                          "  FROM KORVA_VEN.ENTIDADE E JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE\n"
                          " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE");
    // Runs whenever FormShow or dbClienteExit reopens the query, and adapts the form to the
    // client. An order that is not being edited or inserted leaves the controls as they are.
    Q_Cliente->AfterOpen = [this](db::TDataSet& d) {
        if (!MainTable || (MainTable->State() != db::dsEdit && MainTable->State() != db::dsInsert)) return;
        const bool secao = !d.IsEmpty() && d.FieldByName("TEM_SECAO").AsFloat() > 0;
        pnSecao->SetVisible(secao);
        // On a new order, a client with sections gets its price table from the section chosen in
        // dbSecaoExit, so typing and searching the table are switched off; without sections they
        // are switched on.
        if (MainTable->State() == db::dsInsert) {
            Cinza(dbTabelaPreco, !secao);
            B_TabelaPreco->SetEnabled(!secao);
        }
    };
    // No row, or a null column, leaves the user without the permission. The region and agent
    // searches, the region check and the payment terms rule read this.
    Q_VerificaPermissao = NovaQuery("Q_VerificaPermissao",
                                    "SELECT /*PRG #5122*/ NVL(VISUALIZAR_PEDIDOS, 0) VISUALIZAR_PEDIDOS FROM KORVA_RH.FUNCIONARIO\n"
                                    " WHERE USERNAME LIKE :USUARIO");
    Q_Entidade = NovaQuery("Q_Entidade",
                           "SELECT /*PRG #5122*/ ID_ENTIDADE FROM KORVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE");
    b_devolucao->OnClick = [this](ui::TObject*) { b_devolucaoClick(); };
    CriaItens();
    FirstTabField = dbEmpresa;
}

// The data sources are members of this class and are destroyed before the base part of the form.
// The items grid, edits and memos are detached first so that they do not keep pointers to
// destroyed data sources.
TF_DevolucaoDigitacaoPedido::~TF_DevolucaoDigitacaoPedido() {
    DBGrid1->SetDataSource(nullptr);
    for (ui::TComponent* c : ComponentList()) {
        if (auto* e = dynamic_cast<ui::TDBEdit*>(c)) e->SetDataSource(nullptr);
        if (auto* m = dynamic_cast<ui::TDBMemo*>(c)) m->SetDataSource(nullptr);
    }
    // Cleared just when it still points at this form; if another instance has been created since,
    // its pointer is left alone.
    if (F_DevolucaoDigitacaoPedido == this) F_DevolucaoDigitacaoPedido = nullptr;
}

// The common way to the order. Handlers use it instead of MainTable so that a missing order ends
// in a readable message rather than a null dereference; code that may run without an order tests
// MainTable first.
db::TQuery& TF_DevolucaoDigitacaoPedido::Pedido() const {
    if (!MainTable) throw rtl::Exception("O pedido não está aberto.");
    return *MainTable;
}

// An order without a key gives 0, the same value FormClose uses for having no order of its own.
double TF_DevolucaoDigitacaoPedido::PedidoAtual() const {
    const Variant v = Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value();
    return Vazio(v) ? 0 : v.AsFloat();
}

// The company chosen on the return screen wins over the order's. FormShow calls this before it
// connects the order, so MainTable may still be null here, and the result is then Null.
Variant TF_DevolucaoDigitacaoPedido::EmpresaDevolucao() const {
    if (hostscreens::F_DevolucaoMercadoria) return hostscreens::F_DevolucaoMercadoria->DBLookupComboBox1.KeyValue;
    return MainTable ? MainTable->FieldByName("CODIGO_EMPRESA").Value() : Variant::Null();
}

// Runs a search for one edit and treats the chosen code as if it had been typed. Saida must be the
// exit handler of the same edit, because it fills the description and refuses codes that are not
// allowed.
void TF_DevolucaoDigitacaoPedido::Pesquisa(ui::TDBEdit* Edit, const std::string& Campo, const std::string& Sql,
                                           int Coluna, void (TF_DevolucaoDigitacaoPedido::*Saida)()) {
    Foca(Edit);
    const Variant v = F_PesquisaGlobal2->Open(Sql, Coluna, 1, 1, pgWordSearch);
    // Null means nothing was chosen; the order is left unchanged and the handler is not called.
    if (v.IsNull()) return;
    db::TQuery& p = Pedido();
    // A field can be written just while the record is in edit or insert state. The code is stored
    // before the check runs, because the handler reads it from the record and not from an
    // argument.
    if (p.State() != db::dsEdit && p.State() != db::dsInsert) p.Edit();
    p.FieldByName(Campo).SetValue(v);
    (this->*Saida)();
}

// Ends a failed check: message, focus if an edit was given, then Abort. Abort raises, so this does
// not return, and callers rely on that when they read the looked-up row right after the call
// without testing it again.
void TF_DevolucaoDigitacaoPedido::Reprova(ui::TDBEdit* Edit, const std::string& Texto, ui::TMsgDlgType Tipo) {
    ui::MessageDlg(Texto, Tipo, ui::mbOK);
    if (Edit) Foca(Edit);
    rtl::Abort();
}

// Reads CODIGO_CLIENTE from the order, so dbClienteExit has to write the new client first. The
// query is closed before its parameters change, so that Open runs it again for the current client,
// order and company.
void TF_DevolucaoDigitacaoPedido::AbreCredito() {
    db::TQuery& p = Pedido();
    Q_Credito_Cliente->Close();
    Q_Credito_Cliente->ParamByName("CODIGO_CLIENTE").SetValue(p.FieldByName("CODIGO_CLIENTE").Value());
    Q_Credito_Cliente->ParamByName("SEQUENCIAL_PEDIDO").SetValue(p.FieldByName("SEQUENCIAL_PEDIDO").Value());
    Q_Credito_Cliente->ParamByName("CODIGO_EMPRESA").SetValue(p.FieldByName("CODIGO_EMPRESA").Value());
    Q_Credito_Cliente->Open();
}

// Prepares the form for the current order. It runs when the form is shown and again from
// B_NovoClick for each new order, so it has to reset whatever the previous order left behind.
// Several steps read what earlier ones loaded; the comments below note where the sequence counts.
void TF_DevolucaoDigitacaoPedido::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    const Variant empresa = EmpresaDevolucao();
    // These two parameters belong to the company of the return. A missing category filter becomes
    // 0, which means the agent's categories.
    const Variant fc = BuscaValorCampo("KORVA_VEN.PARAMETROS", "FILTRO_CATEGORIA_PEDIDO", "CODIGO_EMPRESA", "", empresa);
    vFiltroCategoriaVenda = Vazio(fc) ? 0 : static_cast<int>(fc.AsInt64());
    vFiltro_digitacao_pedido =
        BuscaValorCampo("KORVA_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", "", empresa).AsString();
    // "E" shows the sales team panel; "R" or another value shows the region panel, so exactly one
    // of the two is visible.
    pnEquipe->SetVisible(vFiltro_digitacao_pedido == "E");
    pnRegiao->SetVisible(!pnEquipe->Visible());
    Panel1->SetHeight(262);
    // 3 (the order record first: the rest reads it)
    if (F_DevolucaoMercadoriaAssistente) MainTable = F_DevolucaoMercadoriaAssistente->Q_Pedido.get();
    // Without the assistant, MainTable keeps the dataset it was given earlier; if there is none,
    // Pedido on the next line throws and the form is not prepared.
    DS_Pedido->SetDataSet(MainTable);
    db::TQuery& p = Pedido();
    // Unlike the two filters above, this one is read for the order's own company. The value 1
    // makes the price table search and check include the company.
    const Variant td = BuscaValorCampo("KORVA_VEN.PARAMETROS", "TABELA_PRECO_DESCENTRALIZADA", "CODIGO_EMPRESA", "",
                                       p.FieldByName("CODIGO_EMPRESA").Value());
    tabela_preco_descentralizada = Vazio(td) ? 0 : static_cast<int>(td.AsInt64());
    const Variant limite = ValorConfiguracao("LIMITE_ITENS_PEDIDO");
    LimiteItensPedido = Vazio(limite) ? 0 : static_cast<int>(limite.AsInt64());
    // Remembered here because the later steps treat a new order differently: payment terms stay
    // open and the agent may be filled in.
    const bool novo = p.State() == db::dsInsert;
    // An existing order already has an agent and a client, so its discounts can be worked out at
    // once. For a new one the page stays hidden until dbRepresentanteExit or dbClienteExit calls
    // Visualiza_Descontos.
    if (p.State() == db::dsEdit) {
        CheckBox1->SetChecked(!p.FieldByName("DATA_ENTREGA").IsNull());
        Visualiza_Descontos();
    } else {
        tsDescontos->SetTabVisible(false);
    }
    // 4
    Cinza(dbDataEntrega, CheckBox1->Checked());
    if (CheckBox1->Checked()) Foca(dbDataEntrega);
    Foca(dbEmpresa);
    // Must come before Q_Cliente is opened: its AfterOpen may show the panel again for a client
    // with sections, and hiding it later would undo that.
    pnSecao->SetVisible(false);
    // 5
    Q_Cliente->Close();
    Q_Cliente->ParamByName("CODIGO_ENTIDADE").SetValue(p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value());
    Q_Cliente->Open();
    // Uses the client already stored in the order.
    AbreCredito();
    // The items must be loaded before the price table's colour is chosen below, which depends on
    // whether there are any.
    ReabreItens(0);
    Q_VerificaPermissao->Close();
    Q_VerificaPermissao->ParamByName("USUARIO").SetValue(Variant(UsuarioBanco()));
    // Opened before the payment terms step, which reads it.
    Q_VerificaPermissao->Open();
    // 6
    const bool tabelaCliente = !p.FieldByName("TABELA_CLIENTE").IsNull();
    // A price table fixed by TABELA_CLIENTE cannot be changed here. These lines come after
    // Q_Cliente's AfterOpen, which sets the same two controls, so what they set is what remains.
    dbTabelaPreco->SetEnabled(!tabelaCliente);
    B_TabelaPreco->SetEnabled(!tabelaCliente);
    // The grey colour also marks an order that already has items, whereas enabling depends on
    // TABELA_CLIENTE alone.
    dbTabelaPreco->SetColor(!Q_Item_Pedido->IsEmpty() || tabelaCliente ? ui::clBtnFace : ui::clWindow);
    // 7
    const bool condicao = novo || (!Q_VerificaPermissao->IsEmpty() &&
                                   Q_VerificaPermissao->FieldByName("VISUALIZAR_PEDIDOS").AsFloat() == 1);
    // On a new order anyone may choose the payment terms; on an existing one just a user whose
    // VISUALIZAR_PEDIDOS is 1.
    Cinza(dbCondicao, condicao);
    B_Condicao->SetEnabled(condicao);
    // 8, 9
    PageControl1->SetActivePage(tsProdutos);
    // The details form opened by this button takes its title from the client history, so the
    // button belongs to history mode.
    b_devolucao->SetVisible(Historico_Pedido);
    b_devolucao->SetEnabled(Historico_Pedido);
    const Variant criterio = BuscaValorCampo("KORVA_VEN.PARAMETROS", "HABILITA_CRITERIO_FATURAMENTO", "CODIGO_EMPRESA", "",
                                             p.FieldByName("CODIGO_EMPRESA").Value());
    const bool faturamento = !Vazio(criterio) && criterio.AsInt64() == 1;
    // Columns count from 0, so the first seven stay as they are and the eighth onwards are shown
    // just when the company's HABILITA_CRITERIO_FATURAMENTO is 1. With seven columns or fewer the
    // loop does nothing.
    for (int i = 7; i < DBGrid1->ColumnCount(); ++i) DBGrid1->Columns(i).Visible = faturamento;
    // 10: the representative typing the order
    auto r = Consulta("SELECT /*PRG #5122*/ E.CODIGO_ENTIDADE, R.CODIGO_REPRESENTANTE, R.TIPO_AGENTE, E.NOME_FANTASIA FANTASIA\n"
                      "  FROM KORVA_FIN.REPRESENTANTE R JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                      "  JOIN KORVA_RH.FUNCIONARIO F ON F.ID_ENTIDADE = E.ID_ENTIDADE\n"
                      " WHERE F.USERNAME = :usuario",
                      {{"usuario", Variant(UsuarioBanco())}});
    // The user counts as an agent when the employee record with this user name shares its entity
    // with an agent. The next two fields are reset first so that an earlier showing leaves nothing
    // in them.
    vRepresentanteDigitando = !r->IsEmpty();
    vCodigoRepresentanteConectado = 0;
    vTipoRepresentante.clear();
    if (vRepresentanteDigitando) {
        // This holds the entity code, the one typed in the agent edit, and not
        // CODIGO_REPRESENTANTE.
        vCodigoRepresentanteConectado = r->FieldByName("CODIGO_ENTIDADE").AsFloat();
        vTipoRepresentante = r->FieldByName("TIPO_AGENTE").AsString();
        if (vFiltro_digitacao_pedido == "E") {
            // A new order starts with the connected agent. The entity code, the internal agent
            // code and the name are written together, since the searches and checks use both
            // codes.
            if (novo) {
                p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").SetValue(r->FieldByName("CODIGO_ENTIDADE").Value());
                p.FieldByName("CODIGO_REPRESENTANTE").SetValue(r->FieldByName("CODIGO_REPRESENTANTE").Value());
                p.FieldByName("NOME_FANTASIA_REPRESENTANTE").SetValue(r->FieldByName("FANTASIA").Value());
            }
            // Agents of type "S" or "G" may type for another agent; for other types the edit is
            // locked to the agent already in the order.
            const bool livre = vTipoRepresentante == "S" || vTipoRepresentante == "G";
            dbRepresentante->SetReadOnly(!livre);
            dbRepresentante->SetColor(livre ? ui::clWindow : ui::clBtnFace);
            B_Representante->SetEnabled(livre);
        }
    } else {
        // A user who is no agent has to name one, so a new order starts without it. The three
        // fields are cleared together to keep code and name in step.
        if (novo)
            for (const char* c : {"CODIGO_ENTIDADE_REPRESENTANTE", "NOME_FANTASIA_REPRESENTANTE", "CODIGO_REPRESENTANTE"})
                p.FieldByName(c).Clear();
        // Undoes a lock that an earlier pass through this method may have set.
        dbRepresentante->SetReadOnly(false);
        dbRepresentante->SetColor(ui::clWindow);
        B_Representante->SetEnabled(true);
    }
}

// Ticking the box opens the delivery date for typing; clearing it removes the date from the order,
// so a date exists there just while the box is ticked.
void TF_DevolucaoDigitacaoPedido::CheckBox1Click() {
    const bool marcado = CheckBox1->Checked();
    Cinza(dbDataEntrega, marcado);
    if (marcado) {
        Foca(dbDataEntrega);
        return;
    }
    db::TQuery& p = Pedido();
    // An order that has no date is not touched, which avoids putting it into edit state for
    // nothing.
    if (!p.FieldByName("DATA_ENTREGA").IsNull()) {
        if (p.State() != db::dsEdit && p.State() != db::dsInsert) p.Edit();
        p.FieldByName("DATA_ENTREGA").Clear();
    }
    // Moves on to the next edit to fill: the agent on a new order, the category on an existing
    // one.
    Foca(p.State() == db::dsInsert ? static_cast<ui::TWinControl*>(dbRepresentante) : dbCategoria);
}

// Decides which discounts may be typed, from the agent's flags and, for the special one, the
// client's too. It has to run again whenever the agent or client changes, which is why both exit
// handlers call it.
void TF_DevolucaoDigitacaoPedido::Visualiza_Descontos() {
    db::TQuery& p = Pedido();
    auto r = Consulta("SELECT /*PRG #5122*/ DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_ESPECIAL\n"
                      "  FROM KORVA_FIN.REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :r",
                      {{"r", p.FieldByName("CODIGO_REPRESENTANTE").Value()}});
    // A flag counts just when it is exactly 1; an agent that is not found allows no discount.
    auto sim = [&](const char* c) { return !r->IsEmpty() && r->FieldByName(c).AsFloat() == 1; };
    const Variant especialCliente = BuscaValorCampo("KORVA_FIN.CLIENTE", "PERMITIR_DESCONTO_ESPECIAL", "CODIGO_CLIENTE", "",
                                                    p.FieldByName("CODIGO_CLIENTE").Value());
    const bool promocional = sim("DESCONTO_PROMOCIONAL"), concedido = sim("DESCONTO_CONCEDIDO");
    // The special discount needs both sides: an agent flag of 1 with a client flag of 0 or null
    // gives false.
    const bool especial = sim("DESCONTO_ESPECIAL") && !Vazio(especialCliente) && especialCliente.AsFloat() == 1;
    // With no discount allowed there is nothing to type, so the whole page is hidden.
    if (!promocional && !concedido && !especial) {
        tsDescontos->SetTabVisible(false);
        return;
    }
    tsDescontos->SetTabVisible(true);
    // Hides a discount that is not allowed and sets its value to 0, so that it cannot go on
    // applying unseen. A stored special discount of 5 becomes 0 when especial is false; a null or
    // 0 is left alone, and the order is then not put into edit state.
    auto ajusta = [&](ui::TDBEdit* e, const char* campo, bool visivel) {
        e->SetVisible(visivel);
        if (!visivel && !p.FieldByName(campo).IsNull() && p.FieldByName(campo).AsFloat() != 0) {
            if (p.State() != db::dsEdit && p.State() != db::dsInsert) p.Edit();
            p.FieldByName(campo).SetValue(Variant(0));
        }
    };
    ajusta(dbDescontoPromocional, "DESCONTO_PROMOCIONAL", promocional);
    ajusta(dbDescontoFinanceiro, "DESCONTO_DUPLICATA", concedido);
    ajusta(dbDescontoEspecial, "DESCONTO_ESPECIAL", especial);
}

// ---- header fields

void TF_DevolucaoDigitacaoPedido::dbEmpresaExit() {
    db::TQuery& p = Pedido();
    // Leaving the edit of an order that is merely being viewed must not write to it, and setting a
    // field outside edit or insert state would fail.
    if (p.State() != db::dsEdit && p.State() != db::dsInsert) return;
    p.FieldByName("RAZAO_SOCIAL")
        .SetValue(BuscaValorCampo("KORVA_FIS.Empresa", "Razao_Social", "CODIGO_EMPRESA", "", p.FieldByName("CODIGO_EMPRESA").Value()));
}

void TF_DevolucaoDigitacaoPedido::dbRegiaoExit() {
    db::TQuery& p = Pedido();
    if (p.State() != db::dsEdit && p.State() != db::dsInsert) return;
    const Variant codigo = p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value();
    // The same permission test as in the region search, so a typed region and a chosen one follow
    // one rule.
    const bool todos = Q_VerificaPermissao->Active() && !Q_VerificaPermissao->IsEmpty() &&
                       Q_VerificaPermissao->FieldByName("VISUALIZAR_PEDIDOS").AsFloat() != 0;
    // A user who sees all orders needs no link to the region, so just its name is looked up.
    if (todos) {
        p.FieldByName("REGIAO_VENDA").SetValue(BuscaValorCampo("KORVA_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", "", codigo));
        return;
    }
    // Without a region there is nothing to check; clearing the name stops the previous region's
    // name from staying beside an empty code.
    if (NuloOuZero(codigo)) {
        p.FieldByName("REGIAO_VENDA").Clear();
        return;
    }
    // The join to REGIAO_USUARIO is the check itself: a region that exists but is not linked to
    // this user returns no row.
    auto r = Consulta("SELECT /*PRG #5122*/ R.NOME FROM KORVA_FIN.REGIAO_VENDA R JOIN KORVA_FIN.REGIAO_USUARIO U\n"
                      "    ON U.SEQUENCIAL_REGIAO_VENDA = R.SEQUENCIAL_REGIAO_VENDA\n"
                      " WHERE R.SEQUENCIAL_REGIAO_VENDA = :r AND U.USERNAME = :u",
                      {{"r", codigo}, {"u", Variant(UsuarioBanco())}});
    // The region is not one of the user's: its name is blanked and the focus goes back to the
    // code.
    if (r->IsEmpty()) {
        Foca(dbRegiao);
        p.FieldByName("REGIAO_VENDA").Clear();
        return;
    }
    p.FieldByName("REGIAO_VENDA").SetValue(r->FieldByName("NOME").Value());
}

void TF_DevolucaoDigitacaoPedido::dbEquipeVendaExit() {
    db::TQuery& p = Pedido();
    const Variant codigo = p.FieldByName("CODIGO_EQUIPE_VENDA").Value();
    // The lookup is skipped when there is no code or RegistroAlterado returns false, so passing
    // through the edit of an unchanged order costs no query.
    if (Vazio(codigo) || !RegistroAlterado(&p)) return;
    auto e = Consulta("SELECT /*PRG#270*/ E.ID_EQUIPE_VENDA, E.DESCRICAO FROM KORVA_VEN.EQUIPE_VENDA E\n"
                      "  JOIN KORVA_VEN.EQUIPE_VENDA_USUARIO U ON U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA\n"
                      " WHERE E.CODIGO_EQUIPE_VENDA = :c AND U.USERNAME = :u",
                      {{"c", codigo}, {"u", Variant(UsuarioBanco())}});
    // A team that does not exist and one the user does not belong to are treated alike:
    // description and internal id both become null, so neither keeps the value of an earlier team.
    p.FieldByName("DESCRICAO_EQUIPE_VENDA").SetValue(e->IsEmpty() ? Variant::Null() : e->FieldByName("DESCRICAO").Value());
    p.FieldByName("ID_EQUIPE_VENDA").SetValue(e->IsEmpty() ? Variant::Null() : e->FieldByName("ID_EQUIPE_VENDA").Value());
}

void TF_DevolucaoDigitacaoPedido::dbRepresentanteExit() {
    db::TQuery& p = Pedido();
    const Variant entidade = p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").Value();
    // Zero is refused along with null, since it stands for no agent.
    if (NuloOuZero(entidade) || !RegistroAlterado(&p)) return;
    // Three keys are involved: the typed entity code gives ID_ENTIDADE, which gives
    // CODIGO_REPRESENTANTE, the one the other queries use. An unknown code leaves both the
    // internal code lookup and the name without an entity.
    if (vFiltro_digitacao_pedido == "R") {
        auto e = Consulta("SELECT ID_ENTIDADE, NOME_FANTASIA FROM KORVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :c", {{"c", entidade}});
        const Variant id = e->IsEmpty() ? Variant::Null() : e->FieldByName("ID_ENTIDADE").Value();
        p.FieldByName("CODIGO_REPRESENTANTE")
            .SetValue(BuscaValorCampo("KORVA_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "ID_ENTIDADE", "", id));
        p.FieldByName("NOME_FANTASIA_REPRESENTANTE")
            .SetValue(e->IsEmpty() ? Variant::Null() : e->FieldByName("NOME_FANTASIA").Value());
    } else if (vFiltro_digitacao_pedido == "E") {
        // Here the agent must share a team with the user. If the order names a team, it has to be
        // that one; with an empty or zero team, membership in one of the user's teams is enough.
        const Variant equipe = p.FieldByName("CODIGO_EQUIPE_VENDA").Value();
        auto r = Consulta(std::string("SELECT DISTINCT /*PRG#270*/ R.CODIGO_REPRESENTANTE, E.NOME_FANTASIA\n"
                                      "  FROM KORVA_FIN.REPRESENTANTE R JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                                      "  JOIN KORVA_VEN.EQUIPE_VENDA_MEMBRO M ON M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                                      "  JOIN KORVA_VEN.EQUIPE_VENDA EV ON EV.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
                                      "  JOIN KORVA_VEN.EQUIPE_VENDA_USUARIO U ON U.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
                                      " WHERE E.CODIGO_ENTIDADE = :c AND U.USERNAME = :u") +
                              (NuloOuZero(equipe) ? "" : " AND EV.CODIGO_EQUIPE_VENDA = :equipe"),
                          {{"c", entidade}, {"u", Variant(UsuarioBanco())}, {"equipe", equipe}});
        // No shared team refuses the agent: the fields below are not written and Abort stops
        // whatever was in progress. The focus returns to the edit just when the user is not an
        // agent.
        if (r->IsEmpty()) {
            ui::MessageDlg("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            if (!vRepresentanteDigitando) Foca(dbRepresentante);
            rtl::Abort();
        }
        p.FieldByName("CODIGO_REPRESENTANTE").SetValue(r->FieldByName("CODIGO_REPRESENTANTE").Value());
        p.FieldByName("NOME_FANTASIA_REPRESENTANTE").SetValue(r->FieldByName("NOME_FANTASIA").Value());
    }
    // Reads the internal agent code that the branch above has just stored, so it has to follow it.
    // The agent's VENDA_PADRAO becomes the order's form of sale.
    p.FieldByName("FORMA_PEDIDO")
        .SetAsString(BuscaValorCampo("KORVA_FIN.REPRESENTANTE", "VENDA_PADRAO", "CODIGO_REPRESENTANTE", "",
                                     p.FieldByName("CODIGO_REPRESENTANTE").Value())
                         .AsString());
    // The allowed discounts depend on the agent that was just changed.
    Visualiza_Descontos();
}

// Checks a client and fills in what follows from it. The refusals come first: the question about
// another order of today, the block, then the link with the agent. An abort in one of them happens
// before the client's internal code, name or defaults are written. The defaults that follow fill
// just the fields that are still empty, so choices already made are kept.
void TF_DevolucaoDigitacaoPedido::dbClienteExit() {
    db::TQuery& p = Pedido();
    const Variant entidade = p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value();
    if (Vazio(entidade) || !RegistroAlterado(&p)) return;
    // 1
    Q_Cliente->Close();
    // Reopening fires AfterOpen, which decides whether the section panel is visible; the default
    // table and the final focus below depend on that and on TEM_SECAO.
    Q_Cliente->ParamByName("CODIGO_ENTIDADE").SetValue(entidade);
    Q_Cliente->Open();
    // 2
    if (!Consulta("SELECT 1 /*PRG #5122*/ FROM KORVA_VEN.PEDIDO P JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
                  "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                  " WHERE E.CODIGO_ENTIDADE = :c AND TRUNC(P.DATA_EMISSAO) = TRUNC(SYSDATE) AND P.SEQUENCIAL_PEDIDO <> :p",
                  {{"c", entidade}, {"p", p.FieldByName("SEQUENCIAL_PEDIDO").Value()}})
             ->IsEmpty() &&
        ui::MessageDlg("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        rtl::Abort();
    // 3
    auto h = Consulta("SELECT /*PRG #5122*/ H.TIPO FROM KORVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
                      "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = H.CODIGO_CLIENTE\n"
                      "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                      " WHERE E.CODIGO_ENTIDADE = :c ORDER BY H.DATA DESC",
                      {{"c", entidade}});
    // The rows are sorted newest first, so just the latest one counts: a client blocked in March
    // whose newest row, from April, has another type passes. A client with no history passes too.
    if (!h->IsEmpty() && h->FieldByName("TIPO").AsString() == "B")
        Reprova(nullptr, "Não é possível realizar esta operação com um Cliente Bloqueado!", ui::TMsgDlgType::mtError);
    // 4
    if (Consulta("SELECT 1 /*PRG #5122*/ FROM KORVA_FIN.CLIENTE_REPRESENTANTE CR\n"
                 "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE\n"
                 "  JOIN KORVA_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = C.ID_ENTIDADE\n"
                 "  JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = CR.CODIGO_REPRESENTANTE\n"
                 "  JOIN KORVA_VEN.ENTIDADE ER ON ER.ID_ENTIDADE = R.ID_ENTIDADE\n"
                 " WHERE EC.CODIGO_ENTIDADE = :c AND ER.CODIGO_ENTIDADE = :r",
                 {{"c", entidade}, {"r", p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").Value()}})
            ->IsEmpty())
        Reprova(nullptr, "Esse Cliente não é desse Representante!", ui::TMsgDlgType::mtError);
    // 5
    auto c = Consulta("SELECT C.CODIGO_CLIENTE, E.NOME_FANTASIA, C.SEQUENCIAL_TABELA_PRECO FROM KORVA_VEN.ENTIDADE E\n"
                      "  JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE WHERE E.CODIGO_ENTIDADE = :c",
                      {{"c", entidade}});
    // The row is read without an emptiness test because the link check above joins the same entity
    // and client, and would have aborted if they did not exist.
    p.FieldByName("CODIGO_CLIENTE").SetValue(c->FieldByName("CODIGO_CLIENTE").Value());
    p.FieldByName("NOME_FANTASIA_CLIENTE").SetValue(c->FieldByName("NOME_FANTASIA").Value());
    // From here on the client code is in the order. Both calls read it from there, so they cannot
    // move above the assignment.
    Visualiza_Descontos();
    AbreCredito();
    const Variant cliente = p.FieldByName("CODIGO_CLIENTE").Value();
    // 6: a client with sections buys at the section's table
    if (!Q_Cliente->IsEmpty() && Q_Cliente->FieldByName("TEM_SECAO").AsFloat() == 0 &&
        Vazio(p.FieldByName("NUMERO_TABELA").Value())) {
        // The client's own default table is used when the client has no sections and the order has
        // no table yet. A cancelled table is not used.
        auto t = Consulta("SELECT T.NUMERO_TABELA, T.DESCRICAO FROM KORVA_FIN.CLIENTE C\n"
                          "  JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO\n"
                          " WHERE C.CODIGO_CLIENTE = :c AND NVL(T.CANCELADO, 0) <> 1",
                          {{"c", cliente}});
        if (!t->IsEmpty()) {
            p.FieldByName("NUMERO_TABELA").SetValue(t->FieldByName("NUMERO_TABELA").Value());
            // The same table number can carry a different description in another company, so the
            // one of the order's company is preferred; the description of the client's own table
            // is the fallback.
            auto d = Consulta("SELECT DESCRICAO FROM KORVA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :n AND CODIGO_EMPRESA = :e",
                              {{"n", t->FieldByName("NUMERO_TABELA").Value()}, {"e", p.FieldByName("CODIGO_EMPRESA").Value()}});
            p.FieldByName("DESCRICAO_TABELA_PRECO")
                .SetValue(d->IsEmpty() ? t->FieldByName("DESCRICAO").Value() : d->FieldByName("DESCRICAO").Value());
            // A table taken from the client is fixed, so typing and searching are switched off;
            // without a default, the branch below opens both for the user to choose.
            Cinza(dbTabelaPreco, false);
            B_TabelaPreco->SetEnabled(false);
        } else {
            Cinza(dbTabelaPreco, true);
            B_TabelaPreco->SetEnabled(true);
        }
    }
    // 7
    if (Vazio(p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value())) {
        auto cp = Consulta("SELECT CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO FROM KORVA_VEN.CONDICAO_PAGAMENTO CP\n"
                           "  JOIN KORVA_FIN.CONDICAO_SITUACAO S ON S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                           "  JOIN KORVA_FIN.CLIENTE C ON C.SEQUENCIAL_SITUACAO_CLIENTE = S.SEQUENCIAL_SITUACAO_CLIENTE\n"
                           " WHERE C.CODIGO_CLIENTE = :c",
                           {{"c", cliente}});
        // Filled in just when there is no choice to make. With no allowed term, or with two or
        // more, the field stays empty for the user.
        if (cp->RecordCount() == 1) {
            p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").SetValue(cp->FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value());
            p.FieldByName("DESCRICAO_CONDICAO_PAGAMENTO").SetValue(cp->FieldByName("DESCRICAO").Value());
        }
    }
    // 8
    if (Vazio(p.FieldByName("ID_ESPECIE_COBRANCA").Value())) {
        auto e = Consulta("SELECT X.ID_ESPECIE_COBRANCA, X.PADRAO, E.DESCRICAO FROM KORVA_FIN.ESPECIE_COBRANCA_CLIENTE X\n"
                          "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = X.ID_ESPECIE_COBRANCA\n"
                          " WHERE X.CODIGO_CLIENTE = :c AND NVL(X.PADRAO, 0) >= 0 ORDER BY X.PADRAO DESC",
                          {{"c", cliente}});
        // One linked type is enough to make the client's own list the valid one; with none, the
        // agent's list applies. B_Especie and dbEspecieExit both follow this value.
        especie_pagamento_cliente = e->IsEmpty() ? 0 : 1;
        int padroes = 0;
        // Counts the types marked as default. With markings 1 and 0 the count is 1 and a type is
        // filled in below; with 1 and 1 it is 2 and the user has to choose.
        for (e->First(); !e->Eof(); e->Next())
            if (e->FieldByName("PADRAO").AsFloat() == 1) ++padroes;
        if (especie_pagamento_cliente == 1 && padroes == 1) {
            // The count ran the cursor to the end, so it has to be moved back before a row can be
            // read.
            e->First();
            p.FieldByName("ID_ESPECIE_COBRANCA").SetValue(e->FieldByName("ID_ESPECIE_COBRANCA").Value());
            p.FieldByName("DESCRICAO_ESPECIE_COBRANCA").SetValue(e->FieldByName("DESCRICAO").Value());
        }
    }
    // 9
    if (pnSecao->Visible() && dbSecao->Enabled()) Foca(dbSecao);
    else if (dbCategoria->Enabled()) Foca(dbCategoria);
}

// Accepts a category just when it is linked to the order's agent or client, according to
// vFiltroCategoriaVenda, and then writes its description.
void TF_DevolucaoDigitacaoPedido::dbCategoriaExit() {
    db::TQuery& p = Pedido();
    const Variant categoria = p.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO").Value();
    if (NuloOuZero(categoria) || !RegistroAlterado(&p)) return;
    const char* rep = "EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE X WHERE "
                      "X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND X.CODIGO_REPRESENTANTE = :r)";
    const char* cli = "EXISTS (SELECT 1 FROM KORVA_VEN.CATEGORIA_PEDIDO_CLIENTE X WHERE "
                      "X.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND X.CODIGO_CLIENTE = :c)";
    // Uses the same meaning of the filter as the search: 0 the agent, 1 the client, otherwise
    // either. The parentheses matter: the text follows an AND, which binds tighter than OR, so
    // without them a link to the client would satisfy the query for whatever category was typed.
    const std::string onde = vFiltroCategoriaVenda == 0   ? rep
                             : vFiltroCategoriaVenda == 1 ? cli
                                                          : "(" + std::string(rep) + " OR " + cli + ")";
    auto q = Consulta("SELECT /*PRG# 0263*/ C.DESCRICAO FROM KORVA_VEN.CATEGORIA_PEDIDO C\n"
                      " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :cat AND " + onde,
                      {{"cat", categoria},
                       {"r", p.FieldByName("CODIGO_REPRESENTANTE").Value()},
                       {"c", p.FieldByName("CODIGO_CLIENTE").Value()}});
    // An empty result ends the method here, so the next line always has a row to read.
    if (q->IsEmpty())
        Reprova(dbCategoria, "Essa Categoria não pertence a este Cliente ou Representante!", ui::TMsgDlgType::mtWarning);
    p.FieldByName("DESCRICAO_CATEGORIA").SetValue(q->FieldByName("DESCRICAO").Value());
}

void TF_DevolucaoDigitacaoPedido::dbTabelaPrecoExit() {
    db::TQuery& p = Pedido();
    const Variant numero = p.FieldByName("NUMERO_TABELA").Value();
    if (NuloOuZero(numero) || !RegistroAlterado(&p)) return;
    // The table must be linked to the order's agent and, when tables are kept per company, belong
    // to the order's company too. This mirrors the search, so a typed number gets the same company
    // rule.
    if (Consulta(std::string("SELECT 1 /*PRG #5122*/ FROM KORVA_VEN.TABELA_PRECO T JOIN KORVA_VEN.TABELA_PRECO_REPRESENTANTE X\n"
                             "    ON X.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
                             " WHERE T.NUMERO_TABELA = :n AND X.CODIGO_REPRESENTANTE = :r") +
                     (tabela_preco_descentralizada == 1 ? " AND T.CODIGO_EMPRESA = :e" : ""),
                 {{"n", numero}, {"r", p.FieldByName("CODIGO_REPRESENTANTE").Value()}, {"e", p.FieldByName("CODIGO_EMPRESA").Value()}})
            ->IsEmpty())
        Reprova(nullptr, "Essa Tabela de Preço não pertence a este Representante!", ui::TMsgDlgType::mtError);
    // The check above returns no description, so it is read separately by number and company. If
    // that company has no such table, the description becomes null instead of keeping the previous
    // one.
    auto d = Consulta("SELECT DESCRICAO FROM KORVA_VEN.TABELA_PRECO WHERE NUMERO_TABELA = :n AND CODIGO_EMPRESA = :e",
                      {{"n", numero}, {"e", p.FieldByName("CODIGO_EMPRESA").Value()}});
    p.FieldByName("DESCRICAO_TABELA_PRECO").SetValue(d->IsEmpty() ? Variant::Null() : d->FieldByName("DESCRICAO").Value());
}

void TF_DevolucaoDigitacaoPedido::dbCondicaoExit() {
    db::TQuery& p = Pedido();
    const Variant codigo = p.FieldByName("CODIGO_CONDICAO_PAGAMENTO").Value();
    // Unlike the neighbouring handlers this one does not ask RegistroAlterado, so the terms are
    // checked each time the edit is left with a code in it.
    if (NuloOuZero(codigo)) return;
    // The way from terms to client goes through the client's situation, and the client is found by
    // the typed entity code.
    auto q = Consulta("SELECT /*PRG #5122*/ CP.DESCRICAO FROM KORVA_VEN.CONDICAO_PAGAMENTO CP\n"
                      "  JOIN KORVA_FIN.CONDICAO_SITUACAO S ON S.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                      "  JOIN KORVA_FIN.CLIENTE C ON C.SEQUENCIAL_SITUACAO_CLIENTE = S.SEQUENCIAL_SITUACAO_CLIENTE\n"
                      "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                      " WHERE CP.CODIGO_CONDICAO_PAGAMENTO = :cp AND E.CODIGO_ENTIDADE = :c",
                      {{"cp", codigo}, {"c", p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value()}});
    if (q->IsEmpty())
        Reprova(nullptr, "Esta Condição de Pagamento não é autorizada para este Cliente!", ui::TMsgDlgType::mtError);
    p.FieldByName("DESCRICAO_CONDICAO_PAGAMENTO").SetValue(q->FieldByName("DESCRICAO").Value());
}

// Checks the collection type against the client's links or the agent's, whichever list
// especie_pagamento_cliente selects, and then writes its description.
void TF_DevolucaoDigitacaoPedido::dbEspecieExit() {
    db::TQuery& p = Pedido();
    const Variant especie = p.FieldByName("ID_ESPECIE_COBRANCA").Value();
    if (NuloOuZero(especie) || !RegistroAlterado(&p)) return;
    // Both forms of the query return the same single column, so what follows does not depend on
    // the list used, apart from the wording of the refusal.
    auto q = especie_pagamento_cliente
                 ? Consulta("SELECT /*PRG #5122*/ E.DESCRICAO FROM KORVA_FIN.ESPECIE_COBRANCA E\n"
                            "  JOIN KORVA_FIN.ESPECIE_COBRANCA_CLIENTE X ON X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
                            "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = X.CODIGO_CLIENTE\n"
                            "  JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE\n"
                            " WHERE E.ID_ESPECIE_COBRANCA = :e AND EN.CODIGO_ENTIDADE = :c",
                            {{"e", especie}, {"c", p.FieldByName("CODIGO_ENTIDADE_CLIENTE").Value()}})
                 : Consulta("SELECT /*PRG #5122*/ E.DESCRICAO FROM KORVA_FIN.ESPECIE_COBRANCA E\n"
                            "  JOIN KORVA_FIN.ESPECIE_COBRANCA_REPRES X ON X.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
                            "  JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = X.CODIGO_REPRESENTANTE\n"
                            "  JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = R.ID_ENTIDADE\n"
                            " WHERE E.ID_ESPECIE_COBRANCA = :e AND EN.CODIGO_ENTIDADE = :r",
                            {{"e", especie}, {"r", p.FieldByName("CODIGO_ENTIDADE_REPRESENTANTE").Value()}});
    if (q->IsEmpty())
        Reprova(nullptr,
                especie_pagamento_cliente ? "Essa Espécie de Pagamento não é autorizada para este Cliente!"
                                          : "Essa Espécie de Pagamento não é desse Representante!",
                ui::TMsgDlgType::mtError);
    p.FieldByName("DESCRICAO_ESPECIE_COBRANCA").SetValue(q->FieldByName("DESCRICAO").Value());
}

// Brings the section's description and its price table into the order, which is how a client with
// sections gets a table.
void TF_DevolucaoDigitacaoPedido::dbSecaoExit() {
    db::TQuery& p = Pedido();
    const Variant secao = p.FieldByName("ID_SECAO_COMERCIAL").Value();
    if (Vazio(secao) || !RegistroAlterado(&p)) return;
    // The left join keeps a section that has no price table of its own; its table columns then
    // come back null.
    auto q = Consulta("SELECT /*PRG #5122*/ S.DESCRICAO, T.NUMERO_TABELA, T.DESCRICAO DESCRICAO_TABELA\n"
                      "  FROM KORVA_VEN.SECAO_COMERCIAL S\n"
                      "  JOIN KORVA_VEN.SECAO_COMERCIAL_CLIENTE X ON X.ID_SECAO_COMERCIAL = S.ID_SECAO_COMERCIAL\n"
                      "  LEFT JOIN KORVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = X.SEQUENCIAL_TABELA_PRECO\n"
                      " WHERE S.ID_SECAO_COMERCIAL = :s AND X.CODIGO_CLIENTE = :c",
                      {{"s", secao}, {"c", p.FieldByName("CODIGO_CLIENTE").Value()}});
    // A section not linked to this client changes nothing in the order.
    if (q->IsEmpty()) return;
    p.FieldByName("DESCRICAO_SECAO_COMERCIAL").SetValue(q->FieldByName("DESCRICAO").Value());
    // Replaces the table the order had. A section without a table therefore empties both the
    // number and the description.
    p.FieldByName("NUMERO_TABELA").SetValue(q->FieldByName("NUMERO_TABELA").Value());
    p.FieldByName("DESCRICAO_TABELA_PRECO").SetValue(q->FieldByName("DESCRICAO_TABELA").Value());
}

// ---- new, save, close

void TF_DevolucaoDigitacaoPedido::B_NovoClick(ui::TObject*) {
    db::TQuery& p = Pedido();
    // Post needs a record in edit or insert state, so one that is just being viewed is put into
    // edit first.
    if (p.State() != db::dsEdit && p.State() != db::dsInsert) p.Edit();
    p.Post();
    // The order is kept in a cache: ApplyUpdates sends the changes to the database and
    // CommitUpdates then clears them from the cache. Both come before Insert, so the finished
    // order is stored before a new one begins.
    p.ApplyUpdates();
    p.CommitUpdates();
    p.Insert();
    // The record is now in insert state, so FormShow takes its path for a new order: parameters,
    // permissions, items and the agent are all set up again.
    FormShow(B_Novo);
    b_adiciona->SetEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::B_GravaClick(ui::TObject*) {
    // Tells FormClose that the order was saved; without it, closing the form creates no loading
    // list.
    efetivado = true;
    db::TQuery& p = Pedido();
    // Runs before Post, so if it raises an exception the order is neither posted nor is the form
    // closed.
    ExecutaOnExit();
    if (p.State() != db::dsEdit && p.State() != db::dsInsert) p.Edit();
    p.Post();
    p.ApplyUpdates();
    p.CommitUpdates();
    // Leads into FormClose, which still looks at the items and may delete the order or keep the
    // form open.
    Close();
}

// Settles what becomes of the order when the form closes. An order without items is deleted; one
// with unpriced items is deleted if the user agrees, or else the form stays open; a saved order
// that survives gets a loading list.
void TF_DevolucaoDigitacaoPedido::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Sender, Action);
    if (!MainTable) return;
    // only the order this entry made is deleted or loaded: an order shown read-only stays as it is
    const double pedido = F_DevolucaoMercadoriaAssistente ? F_DevolucaoMercadoriaAssistente->pedido : 0;
    if (pedido == 0 || pedido != PedidoAtual()) return;
    const Variant devolucao =
        hostscreens::F_DevolucaoMercadoria ? Variant(hostscreens::F_DevolucaoMercadoria->id_devolucao) : Variant::Null();
    bool excluido = false;
    // Loads the items again so that the tests below work on what the database holds now.
    ReabreItens(0);
    // 2
    if (Q_Item_Pedido->IsEmpty()) {
        // The link to the return goes before the order it names, as a row pointing at a deleted
        // order would be left otherwise. Both deletes are in one block and use the same order
        // number.
        auto q = NovaQuery("Q_ExcluiPedido",
                           "BEGIN /*PRG #5122*/\n"
                           "  DELETE FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO\n"
                           "   WHERE SEQUENCIAL_PEDIDO = :pedido AND ID_DEVOLUCAO_PEDIDO = :devolucao;\n"
                           "  DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                           "END;");
        q->ParamByName("pedido").SetValue(Variant(pedido));
        q->ParamByName("devolucao").SetValue(devolucao);
        q->ExecSQL();
        excluido = true;
    }
    // 3: each unpriced item asks again, though the first Yes already deleted the order
    for (Q_Item_Pedido->First(); !Q_Item_Pedido->Eof(); Q_Item_Pedido->Next()) {
        const db::TField& v = Q_Item_Pedido->FieldByName("VALOR_UNITARIO");
        // A price above zero is fine; null, zero and negative prices all lead to the question.
        if (!v.IsNull() && v.AsFloat() > 0) continue;
        if (ui::MessageDlg("Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído. "
                           "Deseja continuar?",
                           ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
            // The answer was not Yes: caNone cancels the closing. A modal form also needs its
            // result put back to none, or its modal loop would end all the same. Nothing further
            // is done, so no loading list is created.
            Action = ui::TCloseAction::caNone;
            if (Modal()) SetModalResult(ui::mrNone);
            return;
        }
        // The items are deleted before the order they belong to, and the order comes last, after
        // its link to the return.
        auto q = NovaQuery("Q_ExcluiItens",
                           "BEGIN /*PRG #5122*/\n"
                           "  DELETE FROM KORVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                           "  DELETE FROM KORVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                           "  DELETE FROM KORVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :pedido;\n"
                           "END;");
        q->ParamByName("pedido").SetValue(Variant(pedido));
        q->ExecSQL();
        excluido = true;
    }
    // 4: a deleted order gets no loading list
    if (!efetivado || excluido) return;
    // May be null when the return screen is not open; the vehicle plate, seal and carrier are then
    // stored as null.
    hostscreens::TF_DevolucaoMercadoria* d = hostscreens::F_DevolucaoMercadoria;
    db::TQuery& p = Pedido();
    // Drawn before the block runs because one value serves three places: the loading list's key,
    // its visible number and the reference written to the orders.
    const double romaneio = ProximoSequencial("Korva_Ven.SQ_Romaneio");
    auto q = NovaQuery("Q_Romaneio",
                       "BEGIN /*PRG #5122*/\n"
                       "  INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, NUMERO_ROMANEIO, CODIGO_EMPRESA, DATA,\n"
                       "    DATA_ROMANEIO, DATA_SAIDA, SEQUENCIAL_REGIAO_VENDA, USUARIO_VISTO, OBSERVACOES, PLACA_VEICULO,\n"
                       "    NUMERO_LACRE, SEQUENCIAL_TRANSPORTADORA, LIBERADO)\n"
                       "  VALUES (:romaneio, :romaneio, :empresa, SYSDATE, SYSDATE, :saida, :regiao, :usuario, :observacoes,\n"
                       "    :placa, :lacre, :transportadora, 1);\n"
                       "  UPDATE KORVA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 0, SEQUENCIAL_ROMANEIO = :romaneio\n"
                       "   WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0);\n"
                       "END;");
    q->ParamByName("romaneio").SetValue(Variant(romaneio));
    q->ParamByName("empresa").SetValue(p.FieldByName("CODIGO_EMPRESA").Value());
    // The departure date is the order's issue date, whereas the list's own two dates are the
    // database's current time.
    q->ParamByName("saida").SetValue(p.FieldByName("DATA_EMISSAO").Value());
    q->ParamByName("regiao").SetValue(p.FieldByName("SEQUENCIAL_REGIAO_VENDA").Value());
    q->ParamByName("usuario").SetValue(Variant(UsuarioBanco()));
    q->ParamByName("observacoes").SetValue(Variant(mmObsRomaneio->Text()));
    q->ParamByName("placa").SetValue(d ? Variant(d->placa_veiculo) : Variant::Null());
    q->ParamByName("lacre").SetValue(d ? Variant(d->numero_lacre) : Variant::Null());
    // A carrier of 0 means none was chosen and is stored as null, so that the column does not
    // refer to a carrier numbered 0.
    q->ParamByName("transportadora").SetValue(d ? NuloOuZero(Variant(d->sequencial_transportadora))
                                                      ? Variant::Null()
                                                      : Variant(d->sequencial_transportadora)
                                                : Variant::Null());
    q->ExecSQL();
}

// Opens the read-only details of the return for the order on screen. It needs the client-history
// form, which supplies the title.
void TF_DevolucaoDigitacaoPedido::b_devolucaoClick() {
    if (!hostscreens::F_Historico_Cliente_Detalhe) throw rtl::Exception("O histórico do cliente não está aberto.");
    auto* f = &ui::Application().CreateForm<TF_AprovacaoTituloPagarDetalhe>("F_AprovacaoTituloPagarDetalhe");
    // Frees the form when the method is left, also when one of the queries or ShowModal raises an
    // exception.
    struct Libera {
        TF_AprovacaoTituloPagarDetalhe* f;
        ~Libera() { ui::Application().FreeComponent(*f); }
    } libera{f};
    // Set before the form is filled and shown, because outside history mode it would show the
    // title of the payable-approval screen instead.
    f->titulo_historico = true;
    // The two halves come from different places: the title from the row selected in the client
    // history, the order from this form.
    const Variant titulo = hostscreens::F_Historico_Cliente_Detalhe->Q_Titulo.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
    f->AbreTitulo(titulo);
    f->AbrePedido(Pedido().FieldByName("SEQUENCIAL_PEDIDO").Value());
    f->ShowModal();
}
