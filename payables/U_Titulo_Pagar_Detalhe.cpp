#include "payables/U_Titulo_Pagar_Detalhe.h"

#include <type_traits>

#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

using rtl::Variant;

// Origin items in the order of the radio group, with the code each stores.
const char* const ItensOrigem[] = {"Notas de Entrada", "Contratos", "Adiantamento", "Outras Despesas",
                                   "Previsões",        "Acadêmico", "Conversão",    "Folha Pagamento"};
const char* const CodigosOrigem = "M,T,A,D,P,C,O,L";

template <class T>
T& CriaDB(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
    T& c = ui::CreateControl<T>(form, nome, pai);
    c.SetDataField(campo);
    c.SetTabStop(true);
    return c;
}

ui::TButton& CriaBotao(ui::TCustomForm& form, ui::TWinControl* pai, const std::string& nome) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(form, nome, pai);
    b.SetCaption("...");
    return b;
}

std::string Texto(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

bool Editando(const db::TDataSet* d) { return d && (d->State() == db::dsEdit || d->State() == db::dsInsert); }

void Habilita(ui::TControl* c, bool sim) {
    if (c) c->SetEnabled(sim);
}

}  // namespace

std::string NormalizaNumeroTitulo(const std::string& Numero) {
    std::u32string s = rtl::ToUtf32(Numero);
    for (char32_t& c : s) {
        switch (c) {
            case U'$': case U'@': case U'^': case U'`': case U'~': case U'ª': case U'´': case U'º': c = U'.'; break;
            case U'À': case U'Á': case U'Â': case U'Ã': case U'Ä': c = U'A'; break;
            case U'È': case U'É': case U'Ê': case U'Ë': c = U'E'; break;
            case U'Ì': case U'Í': case U'Î': case U'Ï': c = U'I'; break;
            case U'Ò': case U'Ó': case U'Ô': case U'Õ': case U'Ö': c = U'O'; break;
            case U'Ù': case U'Ú': case U'Û': case U'Ü': c = U'U'; break;
            case U'à': case U'á': case U'â': case U'ã': case U'ä': c = U'a'; break;
            case U'è': case U'é': case U'ê': case U'ë': c = U'e'; break;
            case U'ì': case U'í': case U'î': case U'ï': c = U'i'; break;
            case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': c = U'o'; break;
            case U'ù': case U'ú': case U'û': case U'ü': c = U'u'; break;
            default: break;
        }
    }
    return rtl::FromUtf32(s);
}

TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe() {
    SetCaption("Título Pagar Detalhe");
    b_parcela = &forms::AddToolButton(*this, *ToolBar1, "b_parcela", "G&erar Parcelas", "Gera as parcelas do Título");
    // the instalment generator comes with its own screen
    b_parcela->OnClick = [](ui::TObject*) { ui::MessageDlg("Gerar Parcelas: not available yet", ui::TMsgDlgType::mtInformation, ui::mbOK); };

    auto& cabecalho = ui::CreateControl<ui::TPanel>(*this, "Panel_Cabecalho", this);
    RG_Origem = &CriaDB<ui::TDBRadioGroup>(*this, &cabecalho, "RG_Origem", "ORIGEM");
    RG_Origem->SetCaption("Origem");
    for (const char* item : ItensOrigem) RG_Origem->Items().Add(item);
    RG_Origem->Values.SetCommaText(CodigosOrigem);
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(caption);
        return &l;
    };
    rotulo(&cabecalho, "L_Empresa", "Empresa");
    DBEdit20 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit20", "CODIGO_EMPRESA");
    b_Empresa = &CriaBotao(*this, &cabecalho, "b_Empresa");
    CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit21", "RAZAO_SOCIAL_EMPRESA").SetReadOnly(true);
    rotulo(&cabecalho, "L_Local", "Local Cobrança");
    DBEdit13 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit13", "CODIGO_EMPRESA_LOCAL");
    B_Local = &CriaBotao(*this, &cabecalho, "B_Local");
    rotulo(&cabecalho, "L_Especie", "Espécie");
    DBEdit15 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit15", "CODIGO_ESPECIE");
    B_Especie = &CriaBotao(*this, &cabecalho, "B_Especie");
    rotulo(&cabecalho, "L_Numero", "Número");
    DBEdit1 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit1", "NUMERO_TITULO");
    rotulo(&cabecalho, "L_Fornecedor", "Fornecedor");
    DBEdit2 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit2", "CODIGO_FORNECEDOR");
    b_Fornecedor = &CriaBotao(*this, &cabecalho, "b_Fornecedor");
    DBEdit3 = &CriaDB<ui::TDBEdit>(*this, &cabecalho, "DBEdit3", "RAZAO_SOCIAL_FORNECEDOR");
    DBEdit3->SetReadOnly(true);
    DBEdit3->SetTabStop(false);

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [&](const std::string& nome, const std::string& caption) {
        return &ui::CreateTabSheet(*this, nome, *PageControl1, caption);
    };
    TS_Documento = aba("TS_Documento", "Documento");
    TS_NotaEntrada = aba("TS_NotaEntrada", "Nota Entrada");
    TS_Modalidade = aba("TS_Modalidade", "Modalidade Pagamento");
    PaginaModalidade = std::make_unique<TPaginaModalidadeTitulo>();
    PaginaModalidade->Monta(*this, *TS_Modalidade, [this] { return MainTable; });
    PaginaModalidade->GravaTitulo = [this] { Grava(); };
    PaginaModalidade->UtilizaDevolucao = [this] { return Lista && Lista->utiliza_devolucao == 1; };
    PaginaModalidade->AtualizaModalidade = [this](bool sim) { if (Lista) Lista->v_atualiza_modalidade = sim; };
    ui::TWinControl* doc = TS_Documento;
    L_Emissao = rotulo(doc, "L_Emissao", "Emissão");
    DBDateEdit1 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit1", "DATA_EMISSAO");
    rotulo(doc, "L_VencimentoOriginal", "Vencimento Original");
    DBDateEdit2 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL");
    rotulo(doc, "L_Vencimento", "Vencimento");
    DBDateEdit3 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit3", "DATA_VENCIMENTO");
    rotulo(doc, "L_Moeda", "Moeda");
    DBEdit4 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit4", "CODIGO_INDICE");
    b_indice = &CriaBotao(*this, doc, "b_indice");
    rotulo(doc, "L_Valor", "Valor");
    DBEdit7 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit7", "VALOR");
    rotulo(doc, "L_Multa", "Multa");
    dbMultaPerc = &CriaDB<ui::TDBEdit>(*this, doc, "dbMultaPerc", "JUROS_MULTA");
    DBEdit8 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit8", "MULTA");
    rotulo(doc, "L_Mora", "Mora Diária");
    dbMoraPerc = &CriaDB<ui::TDBEdit>(*this, doc, "dbMoraPerc", "JUROS_MORA");
    DBEdit9 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit9", "MORA_DIARIA");
    rotulo(doc, "L_Juros", "Juros");
    DBEdit12 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit12", "VALOR_JUROS");
    rotulo(doc, "L_Desconto", "Desconto");
    RaruzoDBCalcEdit4 = &CriaDB<ui::TDBEdit>(*this, doc, "RaruzoDBCalcEdit4", "DESCONTO");
    DBComboBox1 = &CriaDB<ui::TDBComboBox>(*this, doc, "DBComboBox1", "DESC_TIPO_DESCONTO");
    DBComboBox1->Items().SetCommaText("%,$");
    DBDateEdit4 = &CriaDB<ui::TDBDateEdit>(*this, doc, "DBDateEdit4", "DATA_DESCONTO");
    rotulo(doc, "L_DescontoDiario", "Desconto Diário");
    DBEdit16 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit16", "DESCONTO_DIARIO");
    rotulo(doc, "L_Despesas", "Despesas");
    DBEdit14 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit14", "DESPESAS");
    rotulo(doc, "L_NumeroBanco", "Nº Título Banco");
    DBEdit11 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit11", "NUMERO_TITULO_BANCO");
    rotulo(doc, "L_Banco", "Banco");
    DBEdit10 = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit10", "CODIGO_BANCO");
    b_Banco = &CriaBotao(*this, doc, "b_Banco");
    rotulo(doc, "L_TaxaBoleto", "Taxa Boleto");
    dbEdtTaxaBoleto = &CriaDB<ui::TDBEdit>(*this, doc, "dbEdtTaxaBoleto", "TAXA_BOLETO");
    rotulo(doc, "L_ValorLiquido", "Valor Líquido");
    DBEdit_ValorLiquido = &CriaDB<ui::TDBEdit>(*this, doc, "DBEdit_ValorLiquido", "VALOR_LIQUIDO");
    DBEdit_ValorLiquido->SetReadOnly(true);
    DBEdit_ValorLiquido->SetTabStop(false);
    edmObservacao = &CriaDB<ui::TDBMemo>(*this, doc, "edmObservacao", "OBSERVACAO");
    edmObservacaoPagEletronico = &CriaDB<ui::TDBMemo>(*this, doc, "edmObservacaoPagEletronico", "OBSERVACAO_PAGFOR");
    L_OrdemVenda = rotulo(doc, "L_OrdemVenda", "");

    DBEdit20->OnExit = [this](ui::TObject* s) { DBEdit20Exit(s); };
    DBEdit13->OnExit = [this](ui::TObject* s) { DBEdit13Exit(s); };
    DBEdit15->OnExit = [this](ui::TObject* s) { DBEdit15Exit(s); };
    DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    DBDateEdit2->OnExit = [this](ui::TObject* s) { DBDateEdit2Exit(s); };
    DBDateEdit3->OnExit = [this](ui::TObject* s) { DBDateEdit3Exit(s); };
    DBDateEdit1->SetEnabled(false);
    FirstTabField = RG_Origem;
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() {
    Liga(nullptr);
    if (PaginaModalidade && PaginaModalidade->Editor) PaginaModalidade->Editor->Liga(nullptr);
    if (::F_Titulo_Pagar_Detalhe == this) ::F_Titulo_Pagar_Detalhe = nullptr;
}

void TF_Titulo_Pagar_Detalhe::Liga(db::TDataSource* fonte) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(fonte);
}

void TF_Titulo_Pagar_Detalhe::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    nao_gravou = false;
    OnCommit = [this](int tipo) {
        if (tipo == 0) gravou_ = true;
    };
}

void TF_Titulo_Pagar_Detalhe::OpcoesOrigem() {
    const db::TDataSet* d = MainTable;
    if (!d || !d->Active()) return;
    const std::string origem = d->FieldByName("ORIGEM").AsString();
    // a conversion title keeps its origin; single items are not switched here
    RG_Origem->SetEnabled(origem != "O");
}

void TF_Titulo_Pagar_Detalhe::Cor(ui::TWinControl& c) { c.SetColor(c.Enabled() ? ui::clWindow : ui::clBtnFace); }

void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle() {
    const Variant replicacao = ValorConfiguracao("utiliza_replicacao_dados");
    const bool replica = !replicacao.IsNullOrEmpty() && replicacao.AsInteger() == 1;
    auto regraReplicacao = [&] {
        DBEdit20->SetEnabled(!replica);
        DBEdit20->SetReadOnly(replica);
        b_Empresa->SetEnabled(!replica);
    };
    ui::TControl* tarifas[] = {DBEdit4, b_indice, dbMultaPerc, dbMoraPerc, DBEdit12, DBEdit8, DBEdit9, DBEdit16,
                               DBEdit10, b_Banco, DBEdit11, DBEdit14, dbEdtTaxaBoleto};
    if (AtivaOuDesativa) {
        regraReplicacao();
        Habilita(DBEdit13, true);
        Habilita(B_Local, true);
        RG_Origem->SetReadOnly(false);
        B_Novo->SetVisible(true);
        Novo1->SetEnabled(true);
        b_parcela->SetEnabled(true);
        for (ui::TControl* c : tarifas) Habilita(c, true);
        Habilita(DBEdit1, true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
        return;
    }
    Habilita(DBEdit13, false);
    Habilita(B_Local, false);
    RG_Origem->SetReadOnly(true);
    b_parcela->SetEnabled(true);
    Novo1->SetEnabled(false);
    B_Novo->SetEnabled(false);
    for (ui::TControl* c : tarifas) Habilita(c, false);
    const bool altera = AlteraTituloEmpresa != 0;
    regraReplicacao();
    for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit15), static_cast<ui::TControl*>(B_Especie),
                            static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_Fornecedor),
                            static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                            static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(RaruzoDBCalcEdit4),
                            static_cast<ui::TControl*>(DBComboBox1), static_cast<ui::TControl*>(DBDateEdit4),
                            static_cast<ui::TControl*>(DBEdit1)})
        Habilita(c, altera);
    if (!altera) Habilita(DBDateEdit1, false);
    DBComboBox1->SetColor(altera ? ui::clWindow : ui::clBtnFace);
    edmObservacao->SetReadOnly(!altera);
    edmObservacaoPagEletronico->SetReadOnly(true);
}

void TF_Titulo_Pagar_Detalhe::FormShow(ui::TObject* Sender) {
    db::TQuery& d = *MainTable;
    gravou_ = false;
    const std::string origem = d.FieldByName("ORIGEM").AsString();
    TS_NotaEntrada->SetCaption(origem == "A" ? "Compensação" : "Nota Entrada");
    L_Emissao->SetCaption(Texto(ValorConfiguracao("CALCULO_FATURAMENTO")) == "METODO_C" ? "Movimento" : "Emissão");
    TF_DetailGrid2::FormShow(Sender);
    plano_contas_unificado = ValorConfiguracao("plano_contas_unificado").AsInteger();
    PageControl1->SetActivePage(TS_Documento);
    const std::string formato = d.FieldByName("VALOR").DisplayFormat();
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO",
                          "DESCONTO_DIARIO"})
        d.FieldByName(c).SetDisplayFormat(formato);
    if (Editando(&d) && origem.empty()) d.FieldByName("ORIGEM").SetValue(Variant(std::string("M")));
    const Variant cheque = BuscaValorCampo("KORVA_FIN.TITULO_PAGAR", "PEDIDO_CHEQUE", "SEQUENCIAL_TITULO_PAGAR", "",
                                           d.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    if (!cheque.IsNullOrEmpty() && cheque.AsInteger() == 1)
        ui::MessageDlg("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);

    // Mode and approval state.
    const bool insere = d.State() == db::dsInsert;
    const std::string situacao = d.FieldByName("SITUACAO_APROVACAO").AsString();
    const bool aprovacao = ValorConfiguracao("APROVACAO_PAGAMENTO").AsFloat() == 1;
    ui::TControl* cabecalho[] = {RG_Origem, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3,
                                 DBEdit4,   b_indice, DBEdit7,   DBEdit2, b_Fornecedor};
    if (insere) {
        for (ui::TControl* c : cabecalho) Habilita(c, true);
        Habilita(DBEdit20, true);
        TS_NotaEntrada->SetTabVisible(origem == "M" || origem == "T" || origem == "A");
    } else if (aprovacao && situacao != "A" && situacao != "V") {
        for (ui::TControl* c : cabecalho) Habilita(c, true);
        for (ui::TControl* c : {static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, true);
        TS_NotaEntrada->SetTabVisible(origem == "M" || origem == "T" || origem == "A");
    } else if (aprovacao && origem != "P") {
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit13), static_cast<ui::TControl*>(DBDateEdit1),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, false);
        Habilita(DBEdit1, true);
        TS_NotaEntrada->SetTabVisible(true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
    } else if (aprovacao) {
        for (ui::TControl* c : cabecalho) Habilita(c, c != DBEdit2 && c != b_Fornecedor);
        TS_NotaEntrada->SetTabVisible(false);
    }
    gerou_parcela = 0;
    AtivaDesativaControle();

    // Goods-return mode: the caller's company, client and value.
    if (Lista && Lista->utiliza_devolucao == 1) {
        d.FieldByName("CODIGO_EMPRESA").SetValue(Variant(Lista->v_EmpresaDevolucao));
        d.FieldByName("CODIGO_FORNECEDOR").SetValue(Variant(Lista->v_ClienteDevolucao));
        d.FieldByName("RAZAO_SOCIAL_FORNECEDOR")
            .SetValue(BuscaValorCampo("KORVA_MAT.Fornecedor", "Razao_Social", "CODIGO_FORNECEDOR", "",
                                      Variant(Lista->v_ClienteDevolucao)));
        d.FieldByName("VALOR").SetValue(Variant(Lista->v_ValorDevolucao));
        d.FieldByName("DATA_EMISSAO").SetAsDateTime(DataHoraServidor());
        B_Novo->SetEnabled(false);
        Novo1->SetEnabled(false);
        if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
    }
    if (insere) Habilita(DBEdit20, true);
    // Payroll titles: only the electronic-payment memo.
    if (origem == "L") {
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit20), static_cast<ui::TControl*>(b_Empresa),
                                static_cast<ui::TControl*>(DBEdit13), static_cast<ui::TControl*>(B_Local),
                                static_cast<ui::TControl*>(DBDateEdit1), static_cast<ui::TControl*>(dbMultaPerc),
                                static_cast<ui::TControl*>(DBEdit8), static_cast<ui::TControl*>(dbMoraPerc),
                                static_cast<ui::TControl*>(DBEdit9), static_cast<ui::TControl*>(DBEdit12),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBComboBox1),
                                static_cast<ui::TControl*>(DBDateEdit4), static_cast<ui::TControl*>(DBEdit16),
                                static_cast<ui::TControl*>(DBEdit14), static_cast<ui::TControl*>(DBEdit11),
                                static_cast<ui::TControl*>(DBEdit10), static_cast<ui::TControl*>(b_Banco),
                                static_cast<ui::TControl*>(dbEdtTaxaBoleto), static_cast<ui::TControl*>(edmObservacao)})
            Habilita(c, false);
        Habilita(edmObservacaoPagEletronico, true);
        edmObservacaoPagEletronico->SetReadOnly(false);
    }
    if (origem == "A") {
        Habilita(RG_Origem, false);
        Habilita(DBEdit2, false);
        Habilita(b_parcela, false);
    }
    // A change from the shown list keeps the header as stored.
    if (d.State() == db::dsEdit && Lista && Lista->Visible()) {
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit20), static_cast<ui::TControl*>(DBEdit15),
                                static_cast<ui::TControl*>(DBEdit1), static_cast<ui::TControl*>(DBEdit2),
                                static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                                static_cast<ui::TControl*>(DBEdit4), static_cast<ui::TControl*>(DBEdit7),
                                static_cast<ui::TControl*>(DBEdit11), static_cast<ui::TControl*>(RG_Origem),
                                static_cast<ui::TControl*>(RaruzoDBCalcEdit4), static_cast<ui::TControl*>(DBDateEdit4)})
            Habilita(c, false);
    }
    // Tax titles: the header is the taxation's.
    if (!d.FieldByName("SEQUENCIAL_TRIBUTACAO_ENTRADA").IsNull()) {
        HabilitaControles(*TS_Documento, false);
        for (ui::TControl* c : cabecalho) Habilita(c, false);
        Habilita(b_parcela, false);
        Habilita(edmObservacao, true);
        Habilita(edmObservacaoPagEletronico, true);
    }
    // Pending forecast: the header opens again, the origin only to "Outras Despesas".
    if (origem == "P" && situacao == "N" && Editando(&d)) {
        for (ui::TControl* c : {static_cast<ui::TControl*>(DBEdit15), static_cast<ui::TControl*>(DBEdit1),
                                static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                                static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(RG_Origem),
                                static_cast<ui::TControl*>(edmObservacao),
                                static_cast<ui::TControl*>(edmObservacaoPagEletronico)})
            Habilita(c, true);
    }
    if (origem == "M") {
        Habilita(DBEdit20, false);
        Habilita(DBEdit2, false);
    }
    for (ui::TWinControl* c : {static_cast<ui::TWinControl*>(DBEdit20), static_cast<ui::TWinControl*>(DBEdit15),
                               static_cast<ui::TWinControl*>(DBEdit1), static_cast<ui::TWinControl*>(DBDateEdit2),
                               static_cast<ui::TWinControl*>(DBDateEdit3), static_cast<ui::TWinControl*>(DBEdit7),
                               static_cast<ui::TWinControl*>(DBEdit2), static_cast<ui::TWinControl*>(DBEdit4)})
        Cor(*c);
    // ConfiguraDataEmissao: only a new title of the screen's own origin may take its emission date.
    const bool emissao = Lista && Lista->habilitarDataEmissao(d);
    DBDateEdit1->SetEnabled(emissao);
    Cor(*DBDateEdit1);
    if (origem == "T") {
        B_Novo->SetVisible(false);
        B_Novo->SetEnabled(false);
        Novo1->SetVisible(false);
        Novo1->SetEnabled(false);
    }
}

void TF_Titulo_Pagar_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    TF_DetailGrid2::FormClose(Sender, Action);
    if (Action == ui::TCloseAction::caNone) return;
    if (MainTable && MainTable->State() == db::dsBrowse && !MainTable->UpdatesPending() && !gravou_) nao_gravou = true;
    // every header control starts enabled at the next opening (the emission date excepted)
    for (ui::TControl* c : {static_cast<ui::TControl*>(RG_Origem), static_cast<ui::TControl*>(DBEdit20),
                            static_cast<ui::TControl*>(b_Empresa), static_cast<ui::TControl*>(DBEdit13),
                            static_cast<ui::TControl*>(B_Local), static_cast<ui::TControl*>(DBEdit15),
                            static_cast<ui::TControl*>(B_Especie), static_cast<ui::TControl*>(DBEdit1),
                            static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_Fornecedor),
                            static_cast<ui::TControl*>(DBDateEdit2), static_cast<ui::TControl*>(DBDateEdit3),
                            static_cast<ui::TControl*>(DBEdit4), static_cast<ui::TControl*>(b_indice),
                            static_cast<ui::TControl*>(DBEdit7), static_cast<ui::TControl*>(RaruzoDBCalcEdit4),
                            static_cast<ui::TControl*>(DBComboBox1), static_cast<ui::TControl*>(DBDateEdit4),
                            static_cast<ui::TControl*>(edmObservacao),
                            static_cast<ui::TControl*>(edmObservacaoPagEletronico)})
        Habilita(c, true);
    if (MainTable && Editando(MainTable)) MainTable->Cancel();
}

// ---------------------------------------------------------------- exits

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (Editando(&d) && !rtl::Trim(DBEdit20->Text()).empty()) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText("select * from korva.empresas_permitidas where codigo_empresa = :codigo_empresa");
        q->ParamByName("codigo_empresa").SetValue(d.FieldByName("CODIGO_EMPRESA").Value());
        q->Open();
        if (q->IsEmpty()) {
            if (DBEdit20->CanFocus()) DBEdit20->SetFocus();
            throw rtl::Exception("Empresa não permitida!");
        }
    }
    if (Editando(&d))
        d.FieldByName("RAZAO_SOCIAL_EMPRESA")
            .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "",
                                      d.FieldByName("CODIGO_EMPRESA").Value()));
}

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    d.FieldByName("RAZAO_SOCIAL_LOCAL")
        .SetValue(BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "",
                                  d.FieldByName("CODIGO_EMPRESA_LOCAL").Value()));
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    Variant descricao;
    if (Editando(&d) && !rtl::Trim(DBEdit15->Text()).empty()) {
        auto q = std::make_unique<db::TQuery>();
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(
            "SELECT E.DESCRICAO FROM KORVA_FIN.ESPECIE_TITULO E WHERE E.CODIGO_ESPECIE = :CODIGO_ESPECIE\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_FIN.ESPECIE_TITULO_USUARIO EU\n"
            "                WHERE EU.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND EU.USUARIO = :USUARIO)");
        q->ParamByName("CODIGO_ESPECIE").SetValue(Variant(rtl::Trim(DBEdit15->Text())));
        q->ParamByName("USUARIO").SetValue(Variant(rtl::UpperCase(rtl::Trim(UsuarioBanco()))));
        q->Open();
        if (!q->IsEmpty()) descricao = q->Fields()[0].Value();
    }
    if (descricao.IsNullOrEmpty()) {
        ui::MessageDlg("Espécie de título não permitida para o usuário! Por favor, verifique!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        DBEdit15->SetText("");
        if (Editando(&d)) {
            d.FieldByName("CODIGO_ESPECIE").Clear();
            d.FieldByName("DESCRICAO_ESPECIE_TITULO").Clear();
        }
        rtl::Abort();
    }
    d.FieldByName("DESCRICAO_ESPECIE_TITULO").SetValue(descricao);
}

void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    const std::string normalizado = NormalizaNumeroTitulo(DBEdit1->Text());
    if (normalizado == d.FieldByName("NUMERO_TITULO").AsString()) return;
    if (!Editando(&d)) d.Edit();
    d.FieldByName("NUMERO_TITULO").SetValue(Variant(normalizado));
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d) || rtl::Trim(DBEdit2->Text()).empty()) return;
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(
        "SELECT razao_social, cgc, tipo_pessoa, id_entidade, KORVA_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) "
        "bloqueio\n  FROM korva_mat.fornecedor WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A'");
    q->ParamByName("codigo_fornecedor").SetValue(d.FieldByName("CODIGO_FORNECEDOR").Value());
    q->Open();
    if (q->IsEmpty()) {
        d.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Clear();
        return;
    }
    d.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(q->FieldByName("RAZAO_SOCIAL").Value());
    d.FieldByName("CGC_FORNECEDOR").SetValue(q->FieldByName("CGC").Value());
    d.FieldByName("TIPO_PESSOA_FORNECEDOR").SetValue(q->FieldByName("TIPO_PESSOA").Value());
    if (!q->FieldByName("ID_ENTIDADE").IsNull() && EntidadeAtiva(q->FieldByName("ID_ENTIDADE").AsFloat()) == 0) {
        ui::MessageDlg("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    if (q->FieldByName("BLOQUEIO").AsString() == "B") {
        ui::MessageBox("Fornecedor bloqueado", "Fornecedor bloqueado", ui::MB_OK | ui::MB_ICONWARNING);
        if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
        rtl::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d) || !DBDateEdit3->CanFocus() || !d.FieldByName("DATA_VENCIMENTO").IsNull()) return;
    if (rtl::Trim(DBDateEdit2->Text()).empty() || DBDateEdit2->Text() == "  /  /    ") return;
    d.FieldByName("DATA_VENCIMENTO").SetValue(d.FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    if (!Editando(&d)) return;
    if (d.FieldByName("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg("Atenção! Informe a data de vencimento! ", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    if (!d.FieldByName("DATA_DESCONTO").IsNull() &&
        d.FieldByName("DATA_DESCONTO").AsDateTime() > d.FieldByName("DATA_VENCIMENTO").AsDateTime()) {
        ui::MessageDlg("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        d.FieldByName("DATA_DESCONTO").Clear();
        if (DBDateEdit4->CanFocus()) DBDateEdit4->SetFocus();
    }
}
