/*
 * Edits how one payable title is paid electronically, where the bank chosen decides which page,
 * launch forms and row fields apply. Leaving the bank field looks up the bank's layout, and
 * MostraTabBanco shows the matching page; a choice in that page's list goes through
 * FormaLancamentoChange to the bank's own rules, which write defaults into the row. Both the list
 * items and the Codigos pairs are addressed by position, so they must stay in step. FormShow must
 * set MainTable before the row is used. Saving repeats the field checks, which may abort, before
 * the row is stored.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "platform/ui/Layout.h"

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/db/Database.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

// The destructor resets this pointer when it still refers to the form being destroyed, so a newer
// instance registered here is left alone.
TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

using modalidade::Banco;
using modalidade::ComoTexto;
using modalidade::Editando;
using modalidade::Em;
using modalidade::Texto;
using rtl::Variant;

// The order matters: CriaPaginas must fill Bancos before PaginaDoBanco and Subpaginas are used,
// and the layout calls at the end need the controls they place. Queries are only prepared here;
// they are opened when a bank or a station is known.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade() {
    SetCaption("Modalidade de Pagamento");
    B_AtualizaCadForn = &forms::AddToolButton(*this, *ToolBar1, "B_AtualizaCadForn", "&Atualizar Fornecedor",
                                              "Atualizar dados de conta corrente no cadastro do fornecedor");
    B_Leitor = &forms::AddToolButton(*this, *ToolBar1, "B_Leitor", "&Leitor",
                                     "Possibilita configurar o Dispositivo Óptico (Leitor CodBar)");
    B_AtualizaCadForn->OnClick = [this](ui::TObject* s) { B_AtualizaCadFornClick(s); };

    auto& cabecalho = ui::CreateControl<ui::TPanel>(*this, "Panel_Cabecalho", this);
    DBEdit2 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit2", &cabecalho);
    DBEdit2->SetDataField("CODIGO_BANCO_MODALIDADE");
    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    DBText2 = &ui::CreateControl<ui::TDBText>(*this, "DBText2", &cabecalho);
    DBText2->SetDataField("BANCO_MODALIDADE");
    SpeedButton6 = &ui::CreateControl<ui::TSpeedButton>(*this, "SpeedButton6", &cabecalho);
    SpeedButton6->SetHint("Pesquisa Banco");
    SpeedButton7 = &ui::CreateControl<ui::TSpeedButton>(*this, "SpeedButton7", &cabecalho);
    SpeedButton7->SetCaption("Cadastrar Bancos");

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    PageControl1->OnChange = [this](ui::TObject*) { ConfiguraTelaModalidade(); };
    CriaPaginas();
    LigaEventos();
    // no bank chosen yet: no bank page
    for (PaginaBanco& p : Bancos) p.Tab->SetTabVisible(false);
    // Bank 41 gets its chamber and Pix key groups here. They are plain radio groups, not
    // data-bound, so their click handlers write the row and FormShow sets them back from it.
    PaginaBanco& banrisul = PaginaDoBanco(41);
    rgpBanrisulCamaraCompensacao = &ui::CreateControl<ui::TRadioGroup>(*this, "rgpBanrisulCamaraCompensacao", banrisul.Tab);
    for (const char* item : {"700 - DOC", "018 - TED", "009 - PIX"}) rgpBanrisulCamaraCompensacao->Items().Add(item);
    pnlBanrisulPix = &ui::CreateControl<ui::TPanel>(*this, "pnlBanrisulPix", banrisul.Subpaginas[0]);
    ckb_Banrisul_tipo_chave_pix = &ui::CreateControl<ui::TRadioGroup>(*this, "ckb_Banrisul_tipo_chave_pix", pnlBanrisulPix);
    for (const char* item : {"01 - Telefone", "02 - E-mail", "03 - CPF/CNPJ", "04 - Chave Aleatória", "05 - Dados Bancários"})
        ckb_Banrisul_tipo_chave_pix->Items().Add(item);
    edt_Banrisul_chave_pix = &ui::CreateControl<ui::TDBEdit>(*this, "edt_Banrisul_chave_pix", pnlBanrisulPix);
    edt_Banrisul_chave_pix->SetDataField("CHAVE_PIX");
    // The position in the group selects the code: the second entry, position 1, stores "018". With
    // position 2 and form "03" the choice is refused, so CODIGO_COMPENSACAO stays as it was, yet
    // the click routine below still runs. Position -1, nothing chosen, writes nothing.
    rgpBanrisulCamaraCompensacao->OnClick = [this](ui::TObject*) {
        static const char* const camaras[] = {"700", "018", "009"};
        const int i = rgpBanrisulCamaraCompensacao->ItemIndex();
        // "PIX" is refused for a form other than "45": the row keeps its chamber
        const bool recusado = i == 2 && MainTable && Texto(Linha(), "MODALIDADE_PAGAMENTO") != "45";
        if (!recusado && MainTable && Editando(Linha()) && i >= 0 && i < 3)
            Linha().FieldByName("CODIGO_COMPENSACAO").SetAsString(camaras[i]);
        rgpBanrisulCamaraCompensacaoClick(true);
    };
    CriaControlesListas();
    ckb_Banrisul_tipo_chave_pix->OnClick = [this](ui::TObject*) {
        const int i = ckb_Banrisul_tipo_chave_pix->ItemIndex();
        // The stored key type is the position plus one with a leading zero: the third entry,
        // position 2, becomes "03". FormShow reverses this.
        if (MainTable && Editando(Linha()) && i >= 0) Linha().FieldByName("TIPO_CHAVE").SetAsString("0" + std::to_string(i + 1));
    };
    LigaChavesPix();

    // Builds a closed query on the shared database; the bind values are supplied by the methods
    // that open it.
    auto consulta = [](const char* nome, const std::string& sql) {
        auto q = std::make_unique<db::TQuery>(nome);
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(sql);
        return q;
    };
    // Opened by ConfiguraLeitor, which binds the company and the station.
    Q_ParametroPerifericos = consulta("Q_ParametroPerifericos",
                                      "SELECT /*PRG #6018 */ * FROM korva_pcp.parametro_balanca\n"
                                      " WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao");
    Q_EmpresaLocal = consulta("Q_EmpresaLocal",
                              "SELECT /*PRG #6018 */ cgc, razao_social, tipo_pessoa FROM (\n"
                              "  SELECT CNPJ cgc, RAZAO_SOCIAL razao_social, 'J' tipo_pessoa, CODIGO_EMPRESA\n"
                              "    FROM KORVA_FIS.EMPRESA) WHERE CODIGO_EMPRESA = :codigo_empresa");
    // This query and the three after it share the codigo_banco parameter, so AbreListasBanco can
    // reopen them in one loop.
    Q_ModalidadePagFor = consulta("Q_ModalidadePagFor",
                                  "SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao\n"
                                  "  FROM KORVA_FIN.V_DESCRICAO_MODALIDADE_PAGTO WHERE codigo_banco = :codigo_banco\n"
                                  " ORDER BY descricao_modalidade");
    Q_FinalidadeDocPagto = consulta("Q_FinalidadeDocPagto",
                                    "SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco\n"
                                    "  FROM KORVA_FIN.V_FINALIDADE_DOC_PAGTO WHERE codigo_banco = :codigo_banco");
    Q_CompTipoServicoPagto = consulta("Q_CompTipoServicoPagto",
                                      "SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco\n"
                                      "  FROM KORVA_FIN.V_COMP_TIPO_SERVICO_PAGTO WHERE codigo_banco = :codigo_banco");
    Q_FinalidadeTedPagto = consulta("Q_FinalidadeTedPagto",
                                    "SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco\n"
                                    "  FROM KORVA_FIN.V_FINALIDADE_TED_PAGTO WHERE codigo_banco = :codigo_banco");

    // Design values of the reader's port: COM2 9600 8N1.
    ComPortLeitor = std::make_unique<devices::TComPort>();
    ComPortLeitor->Port = "COM2";
    // The packet object is constructed on the port, so the port has to exist first and outlive it.
    ComDataPacketLeitor = std::make_unique<devices::TComDataPacket>(*ComPortLeitor);
    CriaLeitor();
    // Layout comes last because it takes references to controls created above.
    ui::TFormLines(*this, *DBEdit2->Parent()).Field("Banco", *DBEdit2, {SpeedButton6, DBText2, SpeedButton7});
    DispoeLinhasBancos();
    FirstTabField = DBEdit2;
}

// The data-bound controls are detached from their source before the members they might refer to
// are destroyed.
TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade() {
    Liga(nullptr);
    if (::F_Titulo_Pagar_Detalhe_Modalidade == this) ::F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

// Binds every data-aware component of the form to one source, or unbinds them with null. The slip
// fields are handled in a second pass so that their grid source has the last word over the binding
// made in the first.
void TF_Titulo_Pagar_Detalhe_Modalidade::Liga(db::TDataSource* fonte) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(fonte);
    // the slip pages' grid value edits show the field grid, not the row
    for (PaginaBanco& p : Bancos)
        if (p.CampoBoleto) p.CampoBoleto->SetDataSource(fonte ? DS_Grid.get() : nullptr);
}

// Builds two SQL texts after the base class has done its own creation. The branch list is a table
// made of literals, so it needs no database table.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    SQL_FilialCitiBank = " SELECT /*PRG #6018 */ ";
    static const std::pair<const char*, const char*> filiais[] = {
        {"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"},
        {"007", "SALVADOR"}, {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
        {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    bool primeira = true;
    // Each branch becomes one SELECT from dual. The opening text already holds the first SELECT,
    // so UNION ALL is added from the second row on: '001' "Código", 'SÃO PAULO' "Filial" FROM
    // dual, then UNION ALL SELECT '003' and so on. The quoted aliases are the names
    // edtFilialCtbExit asks for, so they must be changed together.
    for (const auto& [codigo, filial] : filiais) {
        if (!primeira) SQL_FilialCitiBank += "\n UNION ALL SELECT ";
        SQL_FilialCitiBank += "'" + std::string(codigo) + "' \"Código\", '" + filial + "' \"Filial\" FROM dual";
        primeira = false;
    }
    // A single row of three text literals, each holding a marker in comment form named after its
    // column.
    SQL_Boleto = "SELECT /*PRG #6018 */ '/*DESCRICAO_CAMPO*/' DESCRICAO_CAMPO, '/*VALOR_CAMPO*/' VALOR_CAMPO, "
                 "'/*NOME_CAMPO*/' NOME_CAMPO FROM DUAL";
}

// Takes the first page whose tab is visible and returns null when no bank page is shown, so
// callers must test the result. The pointer leads into Bancos and holds as long as that container
// is not rebuilt.
TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaVisivel() {
    for (PaginaBanco& p : Bancos)
        if (p.Tab->TabVisible()) return &p;
    return nullptr;
}

// Same search as PaginaVisivel, usable on a const form; null means no bank page is visible.
ui::TWinControl* TF_Titulo_Pagar_Detalhe_Modalidade::ValorModalidade() const {
    for (const PaginaBanco& p : Bancos)
        if (p.Tab->TabVisible()) return p.Valor;
    return nullptr;
}

ui::TWinControl* TF_Titulo_Pagar_Detalhe_Modalidade::DescricaoModalidade() const {
    for (const PaginaBanco& p : Bancos)
        if (p.Tab->TabVisible()) return p.Lista;
    return nullptr;
}

// Decides the visible page from the row's bank and from leiaute_pagfor, so the layout has to be
// loaded before this is called. A closed table or a null bank counts as bank 0. Tabs are switched
// before the lists are opened, because AbreListasBanco fills the lists of visible pages and skips
// the others.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {
    const bool aberto = MainTable && MainTable->Active();
    const int banco = aberto && !Linha().FieldByName("CODIGO_BANCO_MODALIDADE").IsNull()
                          ? Linha().FieldByName("CODIGO_BANCO_MODALIDADE").AsInteger() : 0;
    const bool cnab240 = leiaute_pagfor == "CNAB 240";
    PaginaBanco* visivel = nullptr;
    for (PaginaBanco& p : Bancos) {
        // Bank 237 is the one bank here where the layout also counts: with "CNAB 240" its page
        // marked Cnab240 is shown, with any other layout the unmarked one. For other banks the
        // layout is ignored.
        const bool mostra = aberto && p.Banco == banco && (banco != 237 || p.Cnab240 == cnab240);
        p.Tab->SetTabVisible(mostra);
        if (mostra) visivel = &p;
    }
    if (visivel) PageControl1->SetActivePage(visivel->Tab);
    V_ModalidadePagamento.clear();
    // These four banks take their choices from database views. A nonzero bank implies an open
    // table, so the row can be read inside the call.
    if (banco == 41 || banco == 422 || banco == 637 || banco == 756) AbreListasBanco();
    ConfiguraTelaModalidade();
}

// The queries are closed before the new bank is bound, then reopened, so their rows follow the
// bank in the current row. Callers need an open row with a bank in it.
void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco() {
    for (db::TQuery* q : {Q_ModalidadePagFor.get(), Q_FinalidadeDocPagto.get(), Q_CompTipoServicoPagto.get(),
                          Q_FinalidadeTedPagto.get()}) {
        q->Close();
        q->ParamByName("CODIGO_BANCO").SetValue(Linha().FieldByName("CODIGO_BANCO_MODALIDADE").Value());
        q->Open();
    }
    // The list-driven banks' form-of-launch list: the view's rows.
    for (PaginaBanco& p : Bancos) {
        // A page that already has codes keeps them, so the list is filled once per page and later
        // calls merely reopen the queries. If the view returned no rows, Codigos stays empty and
        // the next call tries again.
        if (!p.Tab->TabVisible() || !p.Codigos.empty()) continue;
        p.Lista->Items().Clear();
        p.Codigos.clear();
        db::TQuery& q = *Q_ModalidadePagFor;
        for (q.First(); !q.Eof(); q.Next()) {
            // The code pair and the visible item are added together, which keeps position i in
            // Lista equal to position i in Codigos. FormaLancamentoChange relies on that to turn a
            // selection into a code.
            p.Codigos.emplace_back(q.FieldByName("MODALIDADE_PAGAMENTO").AsString(), q.FieldByName("DESCRICAO_MODALIDADE").AsString());
            p.Lista->Items().Add(p.Codigos.back().second);
        }
    }
}

// With false the payee bank and its name stay, and just the branch, the account and their check
// digits are emptied. With true the bank goes too. The row must already be in insert or edit.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaConta(bool banco) {
    db::TDataSet& d = Linha();
    if (banco) {
        d.FieldByName("CODIGO_BANCO_FORNECEDOR").Clear();
        d.FieldByName("BANCO_CREDITO").Clear();
    }
    for (const char* c : {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                          "DIGITO_CONTA_FORNECEDOR"})
        d.FieldByName(c).Clear();
}

// Form "45" keeps the key and drops the QR code; form "47" keeps the QR code and drops the key and
// its type. Any other code loses the account alone. Callers make sure the row can be edited.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaParaPix(const std::string& codigo) {
    // A Pix pays a key or a QR code, never an account: the other way goes too.
    db::TDataSet& d = Linha();
    LimpaConta(true);
    if (codigo == "45") d.FieldByName("PIX_QRCODE").Clear();
    if (codigo == "47") {
        d.FieldByName("TIPO_CHAVE").Clear();
        d.FieldByName("CHAVE_PIX").Clear();
    }
}

// Each of the two fields is looked up in the supplier register only when it is empty, so a key
// already in the row is not replaced. The supplier comes from the title, not from the payment row.
void TF_Titulo_Pagar_Detalhe_Modalidade::ChavePixDoFornecedor() {
    db::TDataSet& d = Linha();
    const Variant fornecedor = Pagina->T().FieldByName("CODIGO_FORNECEDOR").Value();
    for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
        if (Texto(d, c).empty())
            d.FieldByName(c).SetValue(BuscaValorCampo("KORVA_MAT.Fornecedor", c, "Codigo_Fornecedor", "", fornecedor));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaInss() {
    Linha().FieldByName("CODIGO_PARAMETRO_PAG_INSS").Clear();
    Linha().FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaContribuinte() {
    Linha().FieldByName("TIPO_CONTRIBUINTE").Clear();
    Linha().FieldByName("ID_CONTRIBUINTE").Clear();
}

// Turns the list position into a code and hands it to the rules of the page's bank. Nothing
// happens without an editable row or with a position outside Codigos, such as -1 for no selection.
// Banks 1, 237 without CNAB 240, and 399 leave early because their own methods also set up the
// screen; the others share the writing of code and description and the ConfiguraTelaModalidade
// call at the end.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaLancamentoChange(PaginaBanco& p) {
    if (!MainTable || !Editando(Linha())) return;
    db::TDataSet& d = Linha();
    const int i = p.Lista->ItemIndex();
    if (i < 0 || i >= static_cast<int>(p.Codigos.size())) return;
    const std::string codigo = p.Codigos[i].first;
    // HSBC's blank entry chooses nothing.
    if (codigo.empty()) return;
    // Bank 1 reads the list and writes code and description itself, because FormShow calls the
    // same method without a list event.
    if (p.Banco == 1) {
        DefineModalidadeBrasil();
        ConfiguraTelaModalidade();
        return;
    }
    // The code is stored first because FormaBradescoPagFor does not use its argument: what it sets
    // up has to find the choice on the form or in the row.
    if (p.Banco == 237 && !p.Cnab240) {
        d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
        d.FieldByName("DESCRICAO_MODALIDADE").SetAsString(p.Codigos[i].second);
        FormaBradescoPagFor(codigo);
        return;
    }
    if (p.Banco == 399) {
        d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
        d.FieldByName("DESCRICAO_MODALIDADE").SetAsString(p.Codigos[i].second);
        FormaHsbc(i, codigo);
        return;
    }
    // These four run before the new code is stored, so inside them MODALIDADE_PAGAMENTO still
    // holds the previous form; they must go by the code passed in. The Itaú and Bradesco CNAB 240
    // rules further down run after it is stored.
    switch (p.Banco) {
        case 356: FormaReal(i, codigo); break;
        case 409: FormaUnibanco(i, codigo); break;
        case 745: FormaCitibank(codigo); break;
        case 33: FormaSantander(i, codigo); break;
        default: break;
    }
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    d.FieldByName("DESCRICAO_MODALIDADE").SetAsString(p.Codigos[i].second);
    if (p.Banco == 341) FormaItau(codigo);
    if (p.Banco == 237 && p.Cnab240) FormaBradescoCnab240(codigo);
    if (p.Banco == 33) {
        if (codigo != "16") LimpaInss();
        // A note for the bank that this form cannot carry: the user is told, the choice stays.
        if (!Em(codigo, {"01", "03", "05", "10", "20"}) &&
            !rtl::Trim(Texto(Pagina->T(), "OBSERVACAO_PAGFOR")).empty())
            ui::MessageDlg("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não "
                           "permite o envio.\r\nPor Favor verificar.",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
    }
    ConfiguraTelaModalidade();
}

// Called on a list choice and also from FormShow, so it checks for itself that the row is editable
// and belongs to bank 1. INSS references are emptied even when nothing is selected in the list.
// Most defaults are limited to new rows, so that reopening a stored row does not overwrite its
// values.
void TF_Titulo_Pagar_Detalhe_Modalidade::DefineModalidadeBrasil() {
    if (!MainTable || !Editando(Linha()) || Banco(Linha()) != 1) return;
    db::TDataSet& d = Linha();
    PaginaBanco& p = PaginaDoBanco(1);
    LimpaInss();
    const bool insere = d.State() == db::dsInsert;
    // Starting values for a new row; the branches below may replace the purpose. For code "18" it
    // goes from "20" to "98", with revenue code "6106" and accumulated revenue 0.
    if (insere) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    }
    const int i = p.Lista->ItemIndex();
    // With no selection the new row keeps the starting values but receives no form code.
    if (i < 0 || i >= static_cast<int>(p.Codigos.size())) return;
    const std::string codigo = p.Codigos[i].first;
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    d.FieldByName("DESCRICAO_MODALIDADE").SetAsString(p.Codigos[i].second);
    if (codigo == "01") {
        d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(1);
        LimpaContribuinte();
    } else if (codigo == "02") {
        d.FieldByName("CONTA_CORRENTE_FORNECEDOR").Clear();
        d.FieldByName("DIGITO_CONTA_FORNECEDOR").Clear();
        LimpaContribuinte();
    } else if (codigo == "03") {
        LimpaContribuinte();
    } else if (codigo == "04") {
        // Unlike the other purposes in this method, "30" is also written when an existing row is
        // edited.
        d.FieldByName("FINALIDADE_DOC").SetAsString("30");
        LimpaContribuinte();
    } else if (codigo == "05") {
        if (insere) d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    } else if (codigo == "10") {
        LimpaConta(true);
    } else if (insere) {
        // Reached by codes other than "01" to "05" and "10", and for new rows alone.
        d.FieldByName("FINALIDADE_DOC").SetAsString("98");
        if (codigo == "18") {
            d.FieldByName("CODIGO_RECEITA_TRIBUTO").SetAsString("6106");
            d.FieldByName("VALOR_RECEITA_BRUTA_ACUMULADA").SetAsFloat(0);
        }
    }
}

// The tests are independent, not a chain, so one code can meet several and a later one can replace
// an earlier value. Code "10" gets payee bank 356, loses account number and digit, and loses the
// contributor. A new row with code "18" starts with purpose "20" and ends with "22", revenue code
// "6106" and revenue 0. The purposes for "26", "27", "30" and "31" are set on existing rows as
// well.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaReal(int posicao, const std::string& codigo) {
    db::TDataSet& d = Linha();
    LimpaInss();
    const bool insere = d.State() == db::dsInsert;
    if (insere) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("TIPO_CONTRIBUINTE").SetAsFloat(2);
        d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    }
    if (Em(codigo, {"01", "10"})) d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(356);
    if (Em(codigo, {"02", "10"})) {
        d.FieldByName("CONTA_CORRENTE_FORNECEDOR").Clear();
        d.FieldByName("DIGITO_CONTA_FORNECEDOR").Clear();
    }
    if (Em(codigo, {"01", "02", "03", "10", "31", "41", "43"})) LimpaContribuinte();
    if (codigo == "11" && insere) {
        const db::TField& fgts = d.FieldByName("PAGAMENTO_FGTS");
        // A null FGTS mark counts as 0: null or 0 gives purpose "98", any other number gives "22".
        d.FieldByName("FINALIDADE_DOC").SetAsString(fgts.IsNull() || fgts.AsInteger() == 0 ? "98" : "22");
    }
    if (Em(codigo, {"16", "17", "18", "22", "23", "24", "25"}) && insere) d.FieldByName("FINALIDADE_DOC").SetAsString("22");
    if (codigo == "18" && insere) {
        d.FieldByName("CODIGO_RECEITA_TRIBUTO").SetAsString("6106");
        d.FieldByName("VALOR_RECEITA_BRUTA_ACUMULADA").SetAsFloat(0);
    }
    if (Em(codigo, {"26", "27"})) d.FieldByName("FINALIDADE_DOC").SetAsString("22");
    if (codigo == "27") d.FieldByName("NUMERO_PARCELA_NOTIFICACAO").SetAsString("5");
    if (Em(codigo, {"30", "31"})) d.FieldByName("FINALIDADE_DOC").SetAsString("98");
    // The tax and authenticated payments name no payee.
    if (posicao >= 5 && posicao <= 14) {
        d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").Clear();
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").Clear();
    }
}

// The list position is not used; everything follows from the code. A new row with "02" ends with
// payee bank 409, purpose "2" and compensation "5", while an existing row with "02" gets the bank
// alone. Code "03" empties the purpose on any row.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaUnibanco(int, const std::string& codigo) {
    db::TDataSet& d = Linha();
    LimpaInss();
    const bool insere = d.State() == db::dsInsert;
    if (insere) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("CODIGO_COMPENSACAO").SetAsString("5");
    }
    if (Em(codigo, {"01", "02", "03", "04", "30", "31"})) LimpaContribuinte();
    if (Em(codigo, {"02", "03", "04"})) d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(409);
    if (codigo == "01" && insere) d.FieldByName("FINALIDADE_DOC").SetAsString("2");
    if (codigo == "02" && insere) {
        d.FieldByName("FINALIDADE_DOC").SetAsString("2");
        d.FieldByName("CODIGO_COMPENSACAO").SetAsString("5");
    }
    if (codigo == "03") d.FieldByName("FINALIDADE_DOC").Clear();
    if (codigo == "04" && insere) d.FieldByName("FINALIDADE_DOC").SetAsString("7");
    if (codigo == "31") d.FieldByName("FINALIDADE_DOC").SetAsString("9");
    // Contributor kind "1" and purpose "6" are written for existing rows too; only the revenue
    // code below is kept for new ones.
    if (Em(codigo, {"05", "06", "07"})) {
        d.FieldByName("TIPO_CONTRIBUINTE").SetAsString("1");
        d.FieldByName("FINALIDADE_DOC").SetAsString("6");
    }
    if (codigo == "05" && insere) d.FieldByName("CODIGO_RECEITA_TRIBUTO").SetAsString("6106");
}

// Purpose and compensation are emptied on every choice, in existing rows too, so values left by
// another bank do not stay. The branch survives with code "073", whose name is looked up by
// edtFilialCtbExit.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaCitibank(const std::string& codigo) {
    db::TDataSet& d = Linha();
    LimpaInss();
    d.FieldByName("FINALIDADE_DOC").Clear();
    d.FieldByName("CODIGO_COMPENSACAO").Clear();
    if (d.State() == db::dsInsert) d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
    // Only the administrative cheque keeps a branch.
    if (codigo != "073") d.FieldByName("CODIGO_FILIAL").Clear();
}

// Runs after the form code is stored. Codes "02" and "10" drop the account but keep the payee
// bank, whereas the Pix codes drop the bank as well.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaItau(const std::string& codigo) {
    db::TDataSet& d = Linha();
    if (d.State() == db::dsInsert) {
        // "F" only for a payee the row names: without name or document the
        // files fall back to the supplier, and its kind must come with it.
        if (!rtl::Trim(Texto(d, "RAZAO_SOCIAL_FAVORECIDO")).empty() || !rtl::Trim(Texto(d, "CNPJ_CPF_FAVORECIDO")).empty())
            d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("TIPO_CONTRIBUINTE").SetAsString("2");
        d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    }
    PaginaBanco& p = PaginaDoBanco(341);
    if (codigo == "02" || codigo == "10") LimpaConta(false);
    if (codigo == "45" || codigo == "47") {
        // The supplier's key is fetched before LimpaParaPix; for "45" that call empties the QR
        // code and the account but not the key, so the fetched value remains.
        if (codigo == "45") ChavePixDoFornecedor();
        p.Formas->SetActivePage(p.Subpaginas[4]);
        LimpaParaPix(codigo);
        d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    }
    // The INSS references belong to code "16" and are emptied when any other form is chosen.
    if (codigo != "16") LimpaInss();
    p.Subpaginas[0]->SetTabVisible(false);
}

// The payee bank is settled first and tested afterwards, so the check for code "01" sees the
// default just written. The first list entry skips the default and is judged by the bank already
// in the row.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaSantander(int posicao, const std::string& codigo) {
    db::TDataSet& d = Linha();
    LimpaInss();
    if (Banco(d) == 33 && posicao != 0) {
        const Variant padrao = BancoFornecedorPadrao();
        // An empty result means the title was not found, and the row is left alone. A null result
        // is different: the title exists without a known bank, and the field is set to null.
        if (!padrao.IsEmpty()) {
            d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(padrao);
            d.FieldByName("BANCO_CREDITO").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", padrao));
        }
    }
    if (d.State() == db::dsInsert) d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    if (codigo == "01") {
        d.FieldByName("CODIGO_COMPENSACAO").SetAsString("000");
        const db::TField& fornecedor = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
        // A null bank or, say, 341 leads to the message, after which the bank becomes 33. The
        // choice is not cancelled.
        if (fornecedor.IsNull() || fornecedor.AsInteger() != 33) {
            ui::MessageBox("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para "
                           "efetuar o pagamento!!",
                           ".:: Somente Transferência Bancária ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
            d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(33);
        }
    }
    if (codigo == "03") d.FieldByName("CODIGO_COMPENSACAO").SetAsString("700");
    if (codigo == "10") LimpaConta(false);
}

// New rows get fixed starting values, existing ones keep theirs. Code "02" keeps the payee bank
// and loses the account; the Pix codes open the sixth subpage and lose both.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaBradescoCnab240(const std::string& codigo) {
    db::TDataSet& d = Linha();
    if (d.State() == db::dsInsert) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("TIPO_CONTRIBUINTE").SetAsFloat(2);
        d.FieldByName("FINALIDADE_DOC").SetAsString("01");
    }
    PaginaBanco& p = PaginaDoBanco(237, true);
    if (codigo == "02") LimpaConta(false);
    if (codigo == "45" || codigo == "47") {
        if (codigo == "45") ChavePixDoFornecedor();
        p.Formas->SetActivePage(p.Subpaginas[5]);
        LimpaParaPix(codigo);
    }
    if (codigo != "16") LimpaInss();
}

// The argument is unused; the caller has already put the code into the row.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaBradescoPagFor(const std::string&) {
    // Page and captions, the fields of the form and the defaults of a new row.
    ConfiguraTelaModalidade();
    ConfiguraBradescoPagFor();
}

// Some values follow the code on every row, such as account kind 2 for "05" and purpose 95 for
// "34", while account kind 1 for "01" is a default for new rows. The screen is set up by
// ConfiguraHsbc once the fields are final.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaHsbc(int posicao, const std::string& codigo) {
    db::TDataSet& d = Linha();
    PaginaBanco& p = PaginaDoBanco(399);
    const bool insere = d.State() == db::dsInsert;
    // The payee bank of the page, 399 when empty, with its name.
    auto bancoPadrao = [&](ui::TDBEdit& edit, bool boleto) {
        if (d.FieldByName("CODIGO_BANCO_FORNECEDOR").IsNull()) d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(399);
        if (boleto) BancoBoletoExit(p);
        else if (edit.OnExit) edit.OnExit(&edit);
    };
    // Judged by list position, so the first five entries must remain the forms without INSS data.
    if (posicao <= 4) LimpaInss();
    if (codigo == "01" && insere) d.FieldByName("TIPO_CONTA").SetAsFloat(1);
    if (codigo == "05") d.FieldByName("TIPO_CONTA").SetAsFloat(2);
    if (codigo == "34") d.FieldByName("FINALIDADE_DOC").SetAsFloat(95);
    if (Em(codigo, {"01", "02", "05", "07", "34"})) bancoPadrao(*p.BancoFornecedor, false);
    if (codigo == "30" || codigo == "31") {
        if (codigo == "31") {
            // Code "31" settles slips of other banks, so a payee bank of 399 is emptied and a
            // different one stays. Code "30" does the reverse and fills 399 when the bank is
            // empty.
            const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
            if (!banco.IsNull() && banco.AsInteger() == 399) d.FieldByName("CODIGO_BANCO_FORNECEDOR").Clear();
        }
        d.FieldByName("TIPO_CONTA").SetAsFloat(1);
        d.FieldByName("FINALIDADE_DOC").SetAsFloat(1);
        if (codigo == "30") bancoPadrao(*p.BancoBoleto, true);
    }
    ConfiguraHsbc();
    // Set after ConfiguraHsbc so that this caption is the one left on the page.
    if (codigo == "31") p.Subpaginas[1]->SetCaption("Liquidação de Títulos em Carteira de Cobrança em outros Bancos");
}

// Finds the payee bank by priority: the one stored in this payment row, then the supplier's, then
// that of the supplier entity's active account with the lowest id. If the first two are null and
// the account has 33, the result is 33. Callers depend on three outcomes: an empty Variant when
// the title is not found, Null when no bank is known, otherwise the bank. It reads the database,
// so unsaved edits are not seen.
Variant TF_Titulo_Pagar_Detalhe_Modalidade::BancoFornecedorPadrao() {
    db::TDataSet& d = Linha();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #6018 */ NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CC.CODIGO_BANCO)) CODIGO_BANCO_FORNECEDOR\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE_ENTIDADE CC ON CC.ID_CONTA_CORRENTE_ENTIDADE =\n"
        "       (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE C2\n"
        "         WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1)\n"
        "  LEFT JOIN KORVA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade\n"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo");
    // The subquery with MIN picks one account, so a supplier with several active accounts does not
    // multiply the title's row. A new payment row has no stored match, and the outer join then
    // leaves the supplier's bank to decide.
    q.ParamByName("titulo").SetAsString(Texto(d, "SEQUENCIAL_TITULO_PAGAR"));
    q.ParamByName("titulo_modalidade").SetAsString(Texto(d, "ID_TITULO_PAGAR_MODALIDADE"));
    q.Open();
    if (q.IsEmpty()) return Variant();
    const Variant v = q.FieldByName("CODIGO_BANCO_FORNECEDOR").Value();
    // An empty field value is turned into Null because an empty Variant is reserved for a title
    // that was not found.
    return v.IsEmpty() ? Variant::Null() : v;
}

// Runs when the bank code is left: it proposes the payee bank, loads the bank's name and layout,
// then shows the page. An empty or zero code skips the lookups and goes straight to
// MostraTabBanco, with leiaute_pagfor unchanged.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(ui::TObject*) {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const db::TField& banco = d.FieldByName("CODIGO_BANCO_MODALIDADE");
    if (!banco.IsNull() && banco.AsFloat() != 0) {
        if (Editando(d)) {
            const Variant padrao = BancoFornecedorPadrao();
            if (!padrao.IsEmpty()) {
                db::TField& fornecedor = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
                // In a new row the default fills just a null field. In an existing row it replaces
                // the field, and since the stored bank has first priority, a stored 237 comes back
                // as 237. The name below is looked up from the field, not from the default, so the
                // two agree.
                if (d.State() == db::dsEdit || fornecedor.IsNull()) fornecedor.SetValue(padrao);
                d.FieldByName("BANCO_CREDITO").SetValue(
                    BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", fornecedor.Value()));
            }
        }
        // The condition applies to both lookups, so a bank without an electronic remittance
        // setting gives no layout and is refused like an unknown code.
        const std::string condicao = " REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL ";
        if (Editando(d))
            d.FieldByName("BANCO_MODALIDADE").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", condicao, banco.Value()));
        const Variant leiaute = BuscaValorCampo("KORVA_FIN.BANCO", "LEIAUTE_PAGFOR", "CODIGO_BANCO", condicao, banco.Value());
        leiaute_pagfor = leiaute.IsNullOrEmpty() ? std::string() : leiaute.AsString();
        if (rtl::Trim(leiaute_pagfor).empty()) {
            for (PaginaBanco& p : Bancos) p.Tab->SetTabVisible(false);
            ui::MessageDlg("Banco não Localizado! Por favor, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
            // Abort leaves by exception, so MostraTabBanco is not reached and the hidden pages
            // stay hidden.
            rtl::Abort();
        }
    }
    MostraTabBanco();
}

// The caption is emptied first, so an unknown branch shows nothing instead of the previous name.
// Codes are compared as text: "008" gives "BRASILIA", while "8" finds no row. FormCreate must have
// built the branch SQL before this runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::edtFilialCtbExit(ui::TObject*) {
    const std::string filial = MainTable ? Texto(Linha(), "CODIGO_FILIAL") : std::string();
    lblFilialCtb->SetCaption("");
    if (filial.empty()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("select /*PRG #6018 */ * from (" + SQL_FilialCitiBank + ") where \"Código\" = :codigo_filial");
    q.ParamByName("codigo_filial").SetAsString(filial);
    q.Open();
    if (!q.IsEmpty()) lblFilialCtb->SetCaption(q.FieldByName("Filial").AsString());
}

// Prepares the form for the current row each time it is shown, and must undo what the previous
// showing changed. MainTable comes first because the rest works on the row. The page is chosen
// before the lists and readers are reset, and account defaults are filled before the Pix rule
// removes them again.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(ui::TObject* Sender) {
    FirstTabField = DBEdit2;
    MainTable = Pagina->Q_Titulo_Modalidade.get();
    db::TDataSet& d = Linha();
    B_Novo->SetEnabled(!Pagina->UtilizaDevolucao());
    // An existing row carries its own layout, needed by MostraTabBanco below to choose between the
    // two pages of bank 237.
    if (d.State() == db::dsEdit) leiaute_pagfor = Texto(d, "LEIAUTE_PAGFOR");
    C<ui::TPanel>("pnlPagadorItau").SetVisible(false);
    // Releases the edits locked by an earlier showing. Just the recorded ones are touched, so a
    // field that is read-only by design stays so.
    for (ui::TDBEdit* e : bloqueadosFavorecido_) {
        e->SetReadOnly(false);
        e->SetColor(ui::clWindow);
    }
    bloqueadosFavorecido_.clear();
    MostraTabBanco();
    TF_DetailGrid2::FormShow(Sender);
    Q_Grid->Close();
    // Read before DefineModalidadeBrasil can change it; the Pix test further down uses this same
    // value.
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    if (codigo != "45" && codigo != "47" && !d.FieldByName("CODIGO_BANCO_FORNECEDOR").IsNull())
        BancoFornecedorExit(PaginaDoBanco(237, false));
    // the entries of the older pages start empty and on the bar code
    for (const char* e : {"ed_Codigo_Barra", "edtCodBarHSBC", "edtCodBarBB", "edtCodBarReal", "edtCodBarUnb", "edtCodBarCtb",
                          "edtCodBarItau", "edtCodBarSantander", "edtCodBarBradesco"})
        C<ui::TEdit>(e).Clear();
    for (const char* g : {"rg_Linha_Barra", "rgTipoLayoutHSBC", "rgTipoLayoutBB", "rgTipoLayoutReal", "rgTipoLayoutUnb",
                          "rgTipoLayoutCtb", "rgTipoLayoutItau", "rgTipoLayoutSantander", "rgTipoLayoutBradesco",
                          "RdGTipoLayoutSicoob", "RdGTipoLayoutTributosSicoob", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
                          "rgTipoLayoutBradescoCtaTriComCodigoBarra"})
        C<ui::TRadioGroup>(g).SetItemIndex(0);
    if (PaginaDoBanco(237, false).Tab->TabVisible()) ConfiguraBradescoPagFor();
    else if (PaginaDoBanco(399).Tab->TabVisible()) ConfiguraHsbc();
    PaginaDoBanco(237, true).Subpaginas[5]->SetTabVisible(false);
    DefineModalidadeBrasil();
    ConfiguraTelaModalidade();
    // A new row takes the supplier's account data for fields that are still null. Each pair names
    // the register column and then the row field, and each has its own try block, so one failing
    // lookup does not stop the remaining ones.
    if (d.State() == db::dsInsert) {
        const Variant fornecedor = Pagina->T().FieldByName("CODIGO_FORNECEDOR").Value();
        const std::pair<const char*, const char*> contas[] = {
            {"codigo_banco", "CODIGO_BANCO_FORNECEDOR"}, {"conta_corrente_fornecedor", "CONTA_CORRENTE_FORNECEDOR"},
            {"digito_conta_corrente", "DIGITO_CONTA_FORNECEDOR"}, {"codigo_agencia", "CODIGO_AGENCIA_FORNECEDOR"},
            {"digito_agencia", "DIGITO_AGENCIA_FORNECEDOR"}};
        for (const auto& [origem, destino] : contas) {
            if (!d.FieldByName(destino).IsNull()) continue;
            try {
                d.FieldByName(destino).SetValue(BuscaValorCampo("KORVA_MAT.Fornecedor", origem, "Codigo_Fornecedor", "", fornecedor));
            } catch (const rtl::Exception&) {
                // a default that cannot be read is skipped
            }
        }
    }
    // Has to follow the supplier defaults: a Pix row would otherwise keep the bank and account
    // just copied into it. For "45" this holds for new and existing rows, for "47" for existing
    // ones.
    if (Editando(d) && (codigo == "45" || (codigo == "47" && d.State() == db::dsEdit))) LimpaParaPix(codigo);
    // Restores the two unbound radio groups from the row. Chamber "009" selects position 2, and an
    // unknown or empty code gives -1, nothing selected.
    if (Banco(d) == 41) {
        static const char* const camaras[] = {"700", "018", "009"};
        int camara = -1;
        for (int i = 0; i < 3; ++i)
            if (Texto(d, "CODIGO_COMPENSACAO") == camaras[i]) camara = i;
        rgpBanrisulCamaraCompensacao->SetItemIndex(camara);
        const std::string tipo = Texto(d, "TIPO_CHAVE");
        // "03" gives '3' - '1', position 2. An empty text, a different length or a digit outside 1
        // to 5 gives -1.
        ckb_Banrisul_tipo_chave_pix->SetItemIndex(tipo.size() == 2 && tipo[0] == '0' && tipo[1] >= '1' && tipo[1] <= '5'
                                                      ? tipo[1] - '1' : -1);
    }
    const db::TField& favorecido = Pagina->T().FieldByName("CODIGO_FAVORECIDO");
    // A null or zero payee code means that the supplier itself is paid.
    const bool separado = !favorecido.IsNull() && favorecido.AsFloat() > 0;
    B_AtualizaCadForn->SetEnabled(!separado && PodeAtualizarFornecedor());
    ConfiguraLeitor();
    // A separate payee of the title brings its own data: the row's copy is not edited here.
    static const char* const buscas[] = {"SpeedButton29", "SpeedButton2", "SpeedButton8", "psqBancoBB1", "psqBancoReal1",
                                         "psqBancoUnb1", "psqBancoCtb1", "psqBancoItau1", "psqBancoSantander1",
                                         "psqBancoBradesco"};
    for (const char* b : buscas) C<ui::TSpeedButton>(b).SetEnabled(!separado);
    static const char* const campos[] = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                                         "DIGITO_CONTA_FORNECEDOR", "RAZAO_SOCIAL_FAVORECIDO", "CONTA_CORRENTE_FORNECEDOR",
                                         "CNPJ_CPF_FAVORECIDO"};
    // Walks all components and matches them by data field, so the same field is locked on every
    // bank page. Edits that are already read-only are not recorded, and so the next showing does
    // not unlock them. The radio groups need no record because they are set both ways here.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* e = dynamic_cast<ui::TDBEdit*>(Components(i))) {
            for (const char* c : campos)
                if (rtl::SameText(e->DataField(), c) && separado && !e->ReadOnly()) {
                    e->SetReadOnly(true);
                    e->SetColor(ui::clBtnFace);
                    bloqueadosFavorecido_.push_back(e);
                }
        } else if (auto* g = dynamic_cast<ui::TDBRadioGroup*>(Components(i))) {
            if (rtl::SameText(g->DataField(), "TIPO_PESSOA_FAVORECIDO")) g->SetReadOnly(separado);
        }
    }
    // Keeps the payee bank as it stands after all defaults, with 0 for null.
    NovoCodBanco = d.FieldByName("CODIGO_BANCO_FORNECEDOR").IsNull() ? 0 : d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsFloat();
}

// Can be called again at any time because it closes an open port before applying new settings. The
// station name is matched in upper case, and a missing company is bound as 0. Without a parameter
// row the port stays closed and no message appears. A failure is reported and swallowed, so the
// form remains usable by keyboard.
void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraLeitor() {
    try {
        if (ComPortLeitor->Connected()) ComPortLeitor->Close();
        Q_ParametroPerifericos->Close();
        Q_ParametroPerifericos->ParamByName("CODIGO_EMPRESA").SetAsFloat(EmpresaAtual().IsNullOrEmpty() ? 0 : EmpresaAtual().AsInteger());
        Q_ParametroPerifericos->ParamByName("ESTACAO").SetAsString(rtl::UpperCase(NomeEstacao()));
        Q_ParametroPerifericos->Open();
        if (Q_ParametroPerifericos->IsEmpty()) return;
        const db::TDataSet& p = *Q_ParametroPerifericos;
        devices::AplicaParametros(*ComPortLeitor, Texto(p, "PORTA_LEITOR"), Texto(p, "BITS_SEGUNDOS_LEITOR"),
                                  Texto(p, "BITS_DADOS_LEITOR"), Texto(p, "BITS_PARADA_LEITOR"), Texto(p, "PARIDADE_LEITOR"),
                                  Texto(p, "CONTROLE_FLUXO_LEITOR"));
        // No start mark and a CR LF end mark: each read runs up to the line end that the reader
        // must send. Both are set before the port opens.
        ComDataPacketLeitor->StartString.clear();
        ComDataPacketLeitor->StopString = "\r\n";
        ComPortLeitor->Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro "
                       "de parâmetros ou no botão \"Leitor\" desta Tela!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
    }
}

// Tests the radio groups rather than the row for chamber and key type, and does nothing for other
// banks. Form "45" with the third key type, position 2, and a blank key is refused. The fifth
// type, position 4, needs no key.
void TF_Titulo_Pagar_Detalhe_Modalidade::VerificaBanrisul() {
    db::TDataSet& d = Linha();
    if (Banco(d) != 41) return;
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    // Does not return: Abort raises an exception, so the lines after a refusal can count on the
    // tested condition and the save stops.
    auto recusa = [](const std::string& m) {
        ui::MessageBox(m, ".:: Opção Não Disponível ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
        rtl::Abort();
    };
    if (rgpBanrisulCamaraCompensacao->ItemIndex() == 2 && codigo != "45")
        recusa("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");
    if (codigo != "45") return;
    const int tipo = ckb_Banrisul_tipo_chave_pix->ItemIndex();
    if (tipo < 0)
        recusa("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"Tipo PIX\" "
               "prenchido! Por favor verifique");
    if (tipo <= 3 && rtl::Trim(Texto(d, "CHAVE_PIX")).empty())
        recusa("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"CHAVE PIX\" "
               "prenchido! Por favor verifique");
    // "Dados Bancários" pays into the account: no key goes with it.
    if (tipo == 4) d.FieldByName("CHAVE_PIX").Clear();
}

// The bank rules put "F" into new rows before the payee is known. If name and document are both
// still blank on saving, that default is taken out again; one of the two is enough to keep it.
// Existing rows are not touched.
void TF_Titulo_Pagar_Detalhe_Modalidade::SemFavorecido() {
    // A row that names no payee is stored without payee kind: the files
    // then take the supplier's kind with the supplier's document.
    db::TDataSet& d = Linha();
    if (d.State() == db::dsInsert && rtl::Trim(Texto(d, "RAZAO_SOCIAL_FAVORECIDO")).empty() &&
        rtl::Trim(Texto(d, "CNPJ_CPF_FAVORECIDO")).empty())
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").Clear();
}

// The field exit handlers run first because they can still change or refuse values. The Banrisul
// check and the payee cleanup follow, and the base class stores the row last, once nothing more
// will alter it.
void TF_Titulo_Pagar_Detalhe_Modalidade::Grava() {
    ExecutaOnExit();
    if (Texto(Linha(), "MODALIDADE_PAGAMENTO") == "45") DBM_chave_pixExit(nullptr);
    VerificaBanrisul();
    SemFavorecido();
    TF_DetailGrid2::Grava();
}

// The ordinary path leaves storing to the base class. With UtilizaDevolucao the row is posted here
// directly, so the checks are called here as well.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(ui::TObject* Sender) {
    if (!Pagina->UtilizaDevolucao()) {
        TF_DetailGrid2::B_GravaClick(Sender);
        return;
    }
    db::TQuery& q = *Pagina->Q_Titulo_Modalidade;
    ExecutaOnExit();
    // The goods-return path stores without transaction, but under the same rules.
    VerificaBanrisul();
    SemFavorecido();
    try {
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
    } catch (...) {
        // Post may have ended the edit state before a later step failed. Editing is resumed so the
        // user can correct the row and try again, and the error goes on to the caller; Close is
        // reached on success alone.
        if (!Editando(q)) q.Edit();
        throw;
    }
    Close();
}

// The user's entry for F_FORNECEDOR decides first, then the user's general entry '*', and without
// either the answer is 0, meaning allowed. A form entry of 0 therefore wins over a general entry
// of 1. Selecting from DUAL yields one row in every case, so no test for an empty result is
// needed.
bool TF_Titulo_Pagar_Detalhe_Modalidade::PodeAtualizarFornecedor() {
    // The supplier's payment data belong to the supplier register: its update right decides.
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #6018 */ NVL((SELECT P.NO_UPDATE FROM KORVA.PERMISSAO_FORMULARIO P\n"
        "                           WHERE P.USUARIO = USER AND P.FORMULARIO = 'F_FORNECEDOR'),\n"
        "           NVL((SELECT P.NO_UPDATE FROM KORVA.PERMISSAO_FORMULARIO P\n"
        "                 WHERE P.USUARIO = USER AND P.FORMULARIO = '*'), 0)) NO_UPDATE FROM DUAL");
    q.Open();
    return q.FieldByName("NO_UPDATE").AsInteger() == 0;
}

// Copies either the Pix key or the account data from the row to the supplier register, after a
// confirmation. The old values are read before the update so the audit row can show both states.
// Failures end in one warning and an abort.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(ui::TObject*) {
    DBM_chave_pixExit(nullptr);  // no wrong key goes to the supplier register
    if (ui::MessageDlg("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do "
                       "fornecedor?",
                       ui::TMsgDlgType::mtInformation, ui::mbYesNo) != ui::mrYes)
        return;
    db::TDataSet& d = Linha();
    const int banco = Banco(d);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    // The bank matters as well as the code: "45" or "47" at any bank outside these four sends the
    // account data.
    const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637) && (codigo == "45" || codigo == "47");
    const Variant fornecedor = Pagina->T().FieldByName("CODIGO_FORNECEDOR").Value();
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    try {
        // The right is asked again at the click, since the button's state dates from when the form
        // was shown.
        if (!PodeAtualizarFornecedor()) throw rtl::Exception("sem direito de alterar o cadastro do fornecedor");
        // Blank text becomes Null, "1234" is passed on as text, and "12a" raises an error before
        // anything is written.
        auto numero = [&](const char* c) {
            const std::string t = rtl::Trim(Texto(d, c));
            if (t.empty()) return Variant::Null();
            for (char ch : t)
                if (ch < '0' || ch > '9') throw rtl::EConvertError("'" + t + "' não é um número válido");
            return Variant(t);
        };
        std::vector<Variant> novos;
        std::string sql;
        if (pix) {
            // The values are bound by position, so the order in novos must match the numbers in
            // the statement.
            sql = "UPDATE /*PRG #6018 */ korva_mat.fornecedor SET tipo_chave = :1, chave_pix = :2 WHERE codigo_fornecedor = :3";
            novos = {Variant(Texto(d, "TIPO_CHAVE")), Variant(Texto(d, "CHAVE_PIX"))};
        } else {
            sql = "UPDATE /*PRG #6018 */ korva_mat.fornecedor SET codigo_banco = :1, codigo_agencia = :2, "
                  "digito_agencia = :3, conta_corrente_fornecedor = :4, digito_conta_corrente = :5 "
                  "WHERE codigo_fornecedor = :6";
            novos = {d.FieldByName("CODIGO_BANCO_FORNECEDOR").Value(), numero("CODIGO_AGENCIA_FORNECEDOR"),
                     Variant(Texto(d, "DIGITO_AGENCIA_FORNECEDOR")), numero("CONTA_CORRENTE_FORNECEDOR"),
                     Variant(Texto(d, "DIGITO_CONTA_FORNECEDOR"))};
        }
        // One text line per state for the audit row, for example BANCO=341 AGENCIA=1234-5
        // CONTA=9876-0. The new state below uses the same form, so the two can be compared.
        const std::string antes =
            pix ? "TIPO_CHAVE=" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "TIPO_CHAVE", "CODIGO_FORNECEDOR", "", fornecedor)) +
                      " CHAVE_PIX=" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "CHAVE_PIX", "CODIGO_FORNECEDOR", "", fornecedor))
                : "BANCO=" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "CODIGO_BANCO", "CODIGO_FORNECEDOR", "", fornecedor)) +
                      " AGENCIA=" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "CODIGO_AGENCIA", "CODIGO_FORNECEDOR", "", fornecedor)) +
                      "-" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "DIGITO_AGENCIA", "CODIGO_FORNECEDOR", "", fornecedor)) +
                      " CONTA=" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "CODIGO_FORNECEDOR", "", fornecedor)) +
                      "-" + ComoTexto(BuscaValorCampo("KORVA_MAT.FORNECEDOR", "DIGITO_CONTA_CORRENTE", "CODIGO_FORNECEDOR", "", fornecedor));
        std::string depois;
        if (pix) depois = "TIPO_CHAVE=" + ComoTexto(novos[0]) + " CHAVE_PIX=" + ComoTexto(novos[1]);
        else depois = "BANCO=" + ComoTexto(novos[0]) + " AGENCIA=" + ComoTexto(novos[1]) + "-" + ComoTexto(novos[2]) +
                      " CONTA=" + ComoTexto(novos[3]) + "-" + ComoTexto(novos[4]);
        // The supplier is the last parameter of both statements, :3 for Pix and :6 for the
        // account, so it is added after the data values.
        novos.push_back(fornecedor);
        // The change and its audit row go together or not at all.
        base->StartTransaction();
        try {
            // Anything but one updated row counts as a failure, and the inner handler rolls back
            // before passing the error on.
            if (base->ExecSQL(sql, novos) != 1) throw rtl::Exception("fornecedor não encontrado");
            base->ExecSQL("INSERT /*PRG #6018 */ INTO KORVA_FIN.LOG_DADOS_PAGAMENTO_FORNECEDOR (ID_LOG, CODIGO_FORNECEDOR, "
                          "USUARIO, DATA, DADOS_ANTERIORES, DADOS_NOVOS) VALUES (KORVA_FIN.SQ_LOG_DADOS_PAGAMENTO_FORNEC.NEXTVAL, "
                          ":1, USER, SYSDATE, :2, :3)",
                          {fornecedor, Variant(antes), Variant(depois)});
            base->Commit();
        } catch (...) {
            base->Rollback();
            throw;
        }
    } catch (const rtl::EAbort&) {
        // An abort passes through without the warning below; this handler must stand before the
        // general one to take effect.
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg("Não foi possível atualizar os dados no cad. do forncedor!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    if (!pix) ui::MessageDlg("Dados atualizados!", ui::TMsgDlgType::mtWarning, ui::mbOK);
}
