#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/db/Database.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

using rtl::Variant;
using Codigos = std::vector<std::pair<std::string, std::string>>;

// The fixed lists of forms of launch: code and text, in the order on screen.
const Codigos ListaBrasil = {
    {"01", "Crédito em Conta Corrente"}, {"02", "Crédito Administrativo"}, {"03", "DOC/TED - Documento de Crédito"},
    {"04", "Cartão Salário"}, {"05", "Crédito em Conta Poupança"}, {"10", "OP à disposição"},
    {"30", "Liquidação de Títulos do próprio Banco"}, {"31", "Pagamento de Títulos de outros Bancos"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"16", "Tributo - DARF Normal"},
    {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"}, {"21", "Tributo - DARJ"},
    {"22", "Tributo - GARE-SP ICMS"}, {"23", "Tributo - GARE-SP DR"}, {"24", "Tributo - GARE-SP ITCMD"}};
const Codigos ListaSantander = {
    {"01", "Crédito em Conta Corrente"}, {"03", "Transferências para outros bancos (DOC, TED CIP e TED STR)"},
    {"05", "Crédito em Conta Poupança"}, {"10", "Ordem de Pagamento/Recibo"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"16", "Tributo - DARF Normal"},
    {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"},
    {"20", "Caixa \"Autenticação\""}, {"22", "Tributo - GARE SP ICMS"}, {"23", "Tributo - GARE SP DR"},
    {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP, RS e MG"}, {"26", "Tributo - LICENCIAMENTO SP, RS e MG"},
    {"27", "Tributo - DPVAT SP, RS e MG"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Liquidação de Títulos outros Bancos"}, {"35", "Ordem de Crédito por Teleprocessamento - OCT"}};
const Codigos ListaBradesco = {
    {"01", "Crédito Conta Corrente"}, {"02", "Cheque OP - Ordem Pagamento"}, {"03", "DOC - Documento Ordem de Crédito"},
    {"05", "Crédito Conta Corrente Real Time"}, {"07", "TED CIP"}, {"08", "TED STR"},
    {"31", "Título de Terceiro (Boleto Bancário)"}, {"30", "Rastreamento de Titulo (DDA)"}};
const Codigos ListaBradescoCnab240 = {
    {"99", "Cadastro de favorecidos"}, {"04", "Cartão Salário"}, {"02", "Cheque Pagamento / Administrativo"},
    {"01", "Crédito em Conta Corrente"}, {"05", "Crédito em Conta Poupança"}, {"50", "Débito em Conta Corrente"},
    {"71", "Depósito Judicial em Conta Corrente"}, {"72", "Depósito Judicial em Poupança"}, {"03", "DOC/TED"},
    {"40", "Extrato de Conta Corrente"}, {"73", "Extrato de Conta Investimento"}, {"70", "Extrato para Gestão de Caixa"},
    {"30", "Liquidação de Títulos do Próprio Banco"}, {"10", "OP à Disposição"}, {"20", "Pagamento com Autenticação"},
    {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"31", "Pagamento de Títulos de Outros Bancos"},
    {"47", "Pix QR-CODE"}, {"45", "Pix Transferência"}, {"43", "TED - Mesma Titularidade"},
    {"41", "TED - Outra Titularidade"}, {"44", "TED para Transferência de Conta Investimento"},
    {"16", "Tributo - DARF Normal"}, {"18", "Tributo - DARF Simples"}, {"21", "Tributo - DARJ"},
    {"27", "Tributo - DPVAT"}, {"23", "Tributo - GARE-SP DR"}, {"22", "Tributo - GARE-SP ICMS"},
    {"24", "Tributo - GARE-SP ITCMD"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
    {"19", "Tributo - IPTU - Prefeituras"}, {"25", "Tributo - IPVA"}, {"26", "Tributo - Licenciamento"}};
const Codigos ListaItau = {
    {"01", "CRÉDITO EM CONTA CORRENTE NO ITAÚ"}, {"02", "CHEQUE PAGAMENTO/ADMINISTRATIVO"}, {"03", "DOC \"C\""},
    {"05", "CRÉDITO EM CONTA POUPANÇA NO ITAÚ"}, {"06", "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE"},
    {"07", "DOC \"D\""}, {"10", "ORDEM DE PAGAMENTO À DISPOSIÇÃO"}, {"13", "PAGAMENTO DE CONCESSIONÁRIAS"},
    {"16", "DARF NORMAL"}, {"17", "GPS - GUIA DA PREVIDÊNCIA SOCIAL"}, {"18", "DARF SIMPLES"}, {"19", "IPTU"},
    {"22", "GARE - SP ICMS"}, {"25", "IPVA"}, {"27", "DPVAT"}, {"28", "GR-PR - COM CÓDIGO DE BARRAS"},
    {"30", "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ"}, {"31", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"},
    {"41", "TED - OUTRO TITULAR"}, {"43", "TED - MESMO TITULAR"}, {"60", "CARTÃO SALÁRIO"},
    {"45", "PIX TRANSFERÊNCIA"}, {"47", "PIX QR-CODE"}};
const Codigos ListaReal = {
    {"01", "Crédito em Conta Corrente"}, {"02", "Cheque Pagamento / Administrativo"}, {"03", "DOC / TED"},
    {"10", "Recibo (OP à Disposição)"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"},
    {"16", "Tributo - DARF Normal"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
    {"18", "Tributo - DARF Simples"}, {"20", "Pagamento com Autenticação"}, {"22", "Tributo - GARE SP ICMS"},
    {"23", "Tributo - GARE SP DR"}, {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP"},
    {"26", "Tributo - Licenciamento SP"}, {"27", "Tributo - DPVAT SP"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Pagamento de Títulos de Outros Bancos"}, {"41", "TED - Outra Titularidade"}, {"43", "TED - Mesma Titularidade"}};
const Codigos ListaHsbc = {
    {"01", "Crédito Conta Corrente"}, {"02", "Crédito Administrativo"}, {"03", "DOC - Documento de Crédito"},
    {"05", "Crédito em Conta Poupança"}, {"07", "Emissão de Cheque Salário"}, {"34", "Arrecadação de Tributos Federais"},
    {"30", "Liquidação de Títulos em Carteira de Cobrança no HSBC"},
    {"31", "Liquidação de Títulos em Carteira em outros Bancos"}};
const Codigos ListaUnibanco = {
    {"01", "Crédito em Conta Corrente de Outros Bancos (DOC / TED)"}, {"02", "Crédito em Conta Corrente do Unibanco"},
    {"03", "OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial"},
    {"04", "Ordem Pagamento/Cheque Administrativo"}, {"30", "Liquidação de Títulos do Próprio Banco"},
    {"31", "Pagamento de Títulos de Outros Bancos"}, {"05", "Tributo - DARF Simples"}, {"06", "Tributo - DARF Normal"},
    {"07", "Tributo - GPS (Guia da Previdência Social)"}};
const Codigos ListaCitibank = {
    {"071", "DOC COMPE"}, {"072", "Transf. de fundos de uma conta Citibank para outra conta Citibank"},
    {"073", "Cheque administrativo"}, {"081", "Pagamento de título bancário (Ficha de Compensação)"},
    {"083", "TED (novo)"}};

struct DefinicaoBanco {
    int banco;
    bool cnab240;
    const char* tab;
    const char* caption;
    const char* formas;
    std::vector<const char*> subpaginas;
    const char* lista;
    const char* sufixo;
    const Codigos* codigos;
};

const std::vector<DefinicaoBanco>& Definicoes() {
    static const std::vector<DefinicaoBanco> d = {
        {237, false, "TabBradesco", "Bradesco", "PageControl2",
         {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp", "TabDDA"}, "DBComboBox1", "Bradesco1",
         &ListaBradesco},
        {399, false, "TabHSBC", "HSBC", "PageControl3", {"TabSheet1", "TabSheet2"}, "DBComboBox2", "HSBC", &ListaHsbc},
        {1, false, "TabBrasil", "Banco do Brasil", "pgFormaLancBB", {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"},
         "dbFormaLancamento", "BB", &ListaBrasil},
        {356, false, "TabReal", "Banco Real", "pgFormaLancReal",
         {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal", "TabIpvaReal"}, "dbFormaLancamentoReal", "Real",
         &ListaReal},
        {409, false, "TabUnibanco", "Unibanco", "pgFormaLancUnb", {"TabCreditoCCUnb", "TabDupBancariaUnb", "TabTributoUnb"},
         "dbFormaLancamentoUnb", "Unb", &ListaUnibanco},
        {745, false, "TabCitibank", "CitiBank", "pgFormaLancCtb", {"TabCreditoCCCtb", "TabDupBancariaCtb"},
         "dbFormaLancamentoCtb", "Ctb", &ListaCitibank},
        {341, false, "TabItau", "Itaú", "pgFormaLancItau",
         {"TabCreditoCCItau", "TabDupBancariaItau", "TabTributoItau", "TabIpvaItau", "tbPIX"}, "dbFormaLancamentoItau",
         "Itau", &ListaItau},
        {33, false, "TabSantander", "Santander", "pgFormaLancSantander",
         {"TabCreditoCCSantander", "TabDupBancariaSantander", "TabTributoSantander", "TabIpvaSantander",
          "TabContasTributosComCodigoBarrasSantander"},
         "dbFormaLancamentoSantander", "Santander", &ListaSantander},
        {237, true, "TabBradescoCNAB240", "Bradesco", "pgFormaLancBradesco",
         {"TabCreditoCCBradesco", "TabDupBancariaBradesco", "TabTributoBradesco", "TabIpvaBradeco",
          "TabContasTributosComCodigoBarras", "TabPix"},
         "DBCBFormaLancamentoBradesco", "Bradesco", &ListaBradescoCnab240},
        {756, false, "TbSSicoob", "SICOOB", "PgCSicoob",
         {"TbSCreditoCCSicoob", "TbSDupBancariaSicoob", "TbSContasTributosComCodigoBarrasSicoob", "TbSTributoSicoob"},
         "DBLkC_ModalidadeSicoob", "Sicoob", nullptr},
        {637, false, "tabSofisa", "Sofisa", "pgcSofisaTipoDocumentos",
         {"tabSofisaContaCorrente", "tabSofisaTT", "tabSofisaContasTributosComCodigoBarras", "tabSofisaTributo",
          "tabSofisaPIX"},
         "cmbSofisaModalidade", "Sofisa", nullptr},
        {41, false, "tabBanrisul", "Banrisul", "pgcBanrisulTipoDocumentos",
         {"tabBanrisulContaCorrente", "tabBanrisulTT", "tabBanrisulContasTributosComCodigoBarras", "tabBanrisulTributo"},
         "cmbBanrisulModalidade", "Banrisul", nullptr},
        {422, false, "tabSafra", "Safra", "pgcSafraTipoDocumentos", {"tabSafraContaCorrente", "tabSafraTitulo"},
         "cmbSafraModalidade", "Safra", nullptr},
    };
    return d;
}

// The form-of-launch families: which sub-page (by position) a code shows.
int Familia(int banco, bool cnab240, const std::string& codigo) {
    auto em = [&](std::initializer_list<const char*> l) {
        for (const char* c : l)
            if (codigo == c) return true;
        return false;
    };
    switch (banco) {
        case 341:
            if (em({"01", "02", "03", "05", "06", "07", "10", "41", "43", "60"})) return 0;
            if (em({"13", "19", "28", "30", "31"})) return 1;
            if (em({"16", "17", "18", "22"})) return 2;
            if (em({"25", "27"})) return 3;
            if (em({"45", "47"})) return 4;
            return -1;
        case 237:
            if (!cnab240) {
                if (em({"01", "05", "07", "08"})) return 0;
                if (em({"03"})) return 1;
                if (em({"31"})) return 2;
                if (em({"02"})) return 3;
                if (em({"30"})) return 4;
                return -1;
            }
            if (em({"01", "02", "03", "04", "05", "10", "41", "43", "71", "72"})) return 0;
            if (em({"30", "31"})) return 1;
            if (em({"16", "17", "18", "22", "23", "24", "27"})) return 2;
            if (em({"25"})) return 3;
            if (em({"11", "19"})) return 4;
            if (em({"45", "47"})) return 5;
            return -1;
        case 1: case 356: case 409: case 33: case 399: case 745:
            if (em({"30", "31", "081"})) return 1;
            if (em({"11", "16", "17", "18", "21", "22", "23", "24", "34", "05", "06", "07"}) && banco == 409 &&
                em({"05", "06", "07"}))
                return 2;
            if (em({"11", "16", "17", "18", "21", "22", "23", "24", "34"}) && banco != 409) return banco == 399 ? 1 : 2;
            if (em({"25", "26", "27"}) && (banco == 356 || banco == 33)) return 3;
            return 0;
        default:
            return 0;
    }
}

std::string Texto(const db::TDataSet& d, const char* c) {
    const db::TField& f = d.FieldByName(c);
    return f.IsNull() ? std::string() : f.AsString();
}

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

std::string ComoTexto(const Variant& v) { return v.IsNullOrEmpty() ? std::string() : v.AsString(); }

int Banco(const db::TDataSet& d) {
    const db::TField& f = d.FieldByName("CODIGO_BANCO_MODALIDADE");
    return f.IsNull() ? 0 : f.AsInteger();
}

}  // namespace

TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade() {
    SetCaption("Modalidade de Pagamento");
    B_AtualizaCadForn = &forms::AddToolButton(*this, *ToolBar1, "B_AtualizaCadForn", "&Atualizar Fornecedor",
                                              "Atualizar dados de conta corrente no cadastro do fornecedor");
    B_Leitor = &forms::AddToolButton(*this, *ToolBar1, "B_Leitor", "&Leitor",
                                     "Possibilita configurar o Dispositivo Óptico (Leitor CodBar)");
    B_AtualizaCadForn->OnClick = [this](ui::TObject* s) { B_AtualizaCadFornClick(s); };
    B_Leitor->OnClick = [this](ui::TObject*) {
        devices::SetupDialog(*ComPortLeitor);
    };

    auto& cabecalho = ui::CreateControl<ui::TPanel>(*this, "Panel_Cabecalho", this);
    DBEdit2 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit2", &cabecalho);
    DBEdit2->SetDataField("CODIGO_BANCO_MODALIDADE");
    DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
    DBText2 = &ui::CreateControl<ui::TDBText>(*this, "DBText2", &cabecalho);
    DBText2->SetDataField("BANCO_MODALIDADE");
    SpeedButton6 = &ui::CreateControl<ui::TButton>(*this, "SpeedButton6", &cabecalho);
    SpeedButton6->SetHint("Pesquisa Banco");
    SpeedButton7 = &ui::CreateControl<ui::TButton>(*this, "SpeedButton7", &cabecalho);
    SpeedButton7->SetCaption("Cadastrar Bancos");

    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    for (const DefinicaoBanco& def : Definicoes()) {
        PaginaBanco p;
        p.Banco = def.banco;
        p.Cnab240 = def.cnab240;
        p.Tab = &ui::CreateTabSheet(*this, def.tab, *PageControl1, def.caption);
        p.Formas = &ui::CreateControl<ui::TPageControl>(*this, def.formas, p.Tab);
        const std::string s = def.sufixo;
        p.Lista = &ui::CreateControl<ui::TDBComboBox>(*this, def.lista, p.Tab);
        p.Lista->SetDataField("DESCRICAO_MODALIDADE");
        p.Lista->Style = ui::TComboBoxStyle::csDropDownList;
        if (def.codigos) {
            p.Codigos = *def.codigos;
            for (const auto& [codigo, texto] : p.Codigos) p.Lista->Items().Add(texto);
        }
        for (const char* nome : def.subpaginas) p.Subpaginas.push_back(&ui::CreateTabSheet(*this, nome, *p.Formas, nome));
        auto edit = [&](const std::string& nome, const char* campo, ui::TWinControl* pai) {
            auto& e = ui::CreateControl<ui::TDBEdit>(*this, nome, pai);
            e.SetDataField(campo);
            return &e;
        };
        p.NomeFavorecido = &ui::CreateControl<ui::TPanel>(*this, "pnlFavorecido" + s, p.Tab);
        p.DadosFavorecido = &ui::CreateControl<ui::TPanel>(*this, "pnlDadosFavorecido" + s, p.NomeFavorecido);
        edit("dbRazaoFavorecido" + s, "RAZAO_SOCIAL_FAVORECIDO", p.NomeFavorecido);
        edit("dbCnpjCpfFavorecido" + s, "CNPJ_CPF_FAVORECIDO", p.DadosFavorecido);
        // the amount: Itaú's keeps the name its set-up refers to
        p.Valor = edit(def.banco == 341 ? std::string("DBEdit3") : "dbValor" + s, "VALOR", p.Tab);
        ui::TWinControl* conta = p.Subpaginas.front();
        p.BancoFornecedor = edit(def.banco == 237 && !def.cnab240 ? std::string("DBEdit19") : "dbBancoForn" + s,
                                 "CODIGO_BANCO_FORNECEDOR", conta);
        p.Agencia = edit("dbAgForn" + s, "CODIGO_AGENCIA_FORNECEDOR", conta);
        p.DigitoAgencia = edit("dbDigAgForn" + s, "DIGITO_AGENCIA_FORNECEDOR", conta);
        p.Conta = edit("dbCcForn" + s, "CONTA_CORRENTE_FORNECEDOR", conta);
        p.DigitoConta = edit("dbDigCcForn" + s, "DIGITO_CONTA_FORNECEDOR", conta);
        Bancos.push_back(std::move(p));
    }
    for (PaginaBanco& p : Bancos) {
        PaginaBanco* pp = &p;
        p.Lista->OnChange = [this, pp](ui::TObject*) { FormaLancamentoChange(*pp); };
    }
    PaginaBanco* banrisul = nullptr;
    PaginaBanco* citibank = nullptr;
    for (PaginaBanco& p : Bancos) {
        if (p.Banco == 41) banrisul = &p;
        if (p.Banco == 745) citibank = &p;
    }
    rgpBanrisulCamaraCompensacao = &ui::CreateControl<ui::TRadioGroup>(*this, "rgpBanrisulCamaraCompensacao", banrisul->Tab);
    for (const char* item : {"700 - DOC", "018 - TED", "009 - PIX"}) rgpBanrisulCamaraCompensacao->Items().Add(item);
    ckb_Banrisul_tipo_chave_pix = &ui::CreateControl<ui::TRadioGroup>(*this, "ckb_Banrisul_tipo_chave_pix", banrisul->Tab);
    for (const char* item : {"01 - Telefone", "02 - E-mail", "03 - CPF/CNPJ", "04 - Chave Aleatória", "05 - Dados Bancários"})
        ckb_Banrisul_tipo_chave_pix->Items().Add(item);
    edt_Banrisul_chave_pix = &ui::CreateControl<ui::TDBEdit>(*this, "edt_Banrisul_chave_pix", banrisul->Tab);
    edt_Banrisul_chave_pix->SetDataField("CHAVE_PIX");
    rgpBanrisulCamaraCompensacao->OnClick = [this](ui::TObject*) {
        static const char* const camaras[] = {"700", "018", "009"};
        const int i = rgpBanrisulCamaraCompensacao->ItemIndex();
        if (MainTable && Editando(Linha()) && i >= 0 && i < 3) Linha().FieldByName("CODIGO_COMPENSACAO").SetAsString(camaras[i]);
    };
    ckb_Banrisul_tipo_chave_pix->OnClick = [this](ui::TObject*) {
        const int i = ckb_Banrisul_tipo_chave_pix->ItemIndex();
        if (MainTable && Editando(Linha()) && i >= 0) Linha().FieldByName("TIPO_CHAVE").SetAsString("0" + std::to_string(i + 1));
    };
    edtFilialCtb = &ui::CreateControl<ui::TDBEdit>(*this, "dbeFilialCitiBank", citibank->Subpaginas.front());
    edtFilialCtb->SetDataField("CODIGO_FILIAL");
    edtFilialCtb->OnExit = [this](ui::TObject* s) { edtFilialCtbExit(s); };
    lblFilialCtb = &ui::CreateControl<ui::TLabel>(*this, "lblFilialCitiBank", citibank->Subpaginas.front());

    auto consulta = [](const char* nome, const std::string& sql) {
        auto q = std::make_unique<db::TQuery>(nome);
        q->SetDatabaseName("Data_Base");
        q->SQL().SetText(sql);
        return q;
    };
    Q_ParametroPerifericos = consulta("Q_ParametroPerifericos",
                                      "SELECT /*PRG #6018 */ * FROM korva_pcp.parametro_balanca\n"
                                      " WHERE codigo_empresa = :codigo_empresa AND estacao = :estacao");
    Q_EmpresaLocal = consulta("Q_EmpresaLocal",
                              "SELECT /*PRG #6018 */ cgc, razao_social, tipo_pessoa FROM (\n"
                              "  SELECT CNPJ cgc, RAZAO_SOCIAL razao_social, 'J' tipo_pessoa, CODIGO_EMPRESA\n"
                              "    FROM KORVA_FIS.EMPRESA) WHERE CODIGO_EMPRESA = :codigo_empresa");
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
    ComDataPacketLeitor = std::make_unique<devices::TComDataPacket>(*ComPortLeitor);
    FirstTabField = DBEdit2;
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade() {
    Liga(nullptr);
    if (::F_Titulo_Pagar_Detalhe_Modalidade == this) ::F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Liga(db::TDataSource* fonte) {
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<ui::TDataBinding*>(Components(i))) b->SetDataSource(fonte);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(ui::TObject* Sender) {
    TF_DetailGrid2::FormCreate(Sender);
    SQL_FilialCitiBank = " SELECT /*PRG #6018 */ ";
    static const std::pair<const char*, const char*> filiais[] = {
        {"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"},
        {"007", "SALVADOR"}, {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
        {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    bool primeira = true;
    for (const auto& [codigo, filial] : filiais) {
        if (!primeira) SQL_FilialCitiBank += "\n UNION ALL SELECT ";
        SQL_FilialCitiBank += "'" + std::string(codigo) + "' \"Código\", '" + filial + "' \"Filial\" FROM dual";
        primeira = false;
    }
}

TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaVisivel() {
    for (PaginaBanco& p : Bancos)
        if (p.Tab->TabVisible()) return &p;
    return nullptr;
}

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

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco() {
    const bool aberto = MainTable && MainTable->Active();
    const int banco = aberto && !Linha().FieldByName("CODIGO_BANCO_MODALIDADE").IsNull()
                          ? Linha().FieldByName("CODIGO_BANCO_MODALIDADE").AsInteger() : 0;
    const bool cnab240 = leiaute_pagfor == "CNAB 240";
    PaginaBanco* visivel = nullptr;
    for (PaginaBanco& p : Bancos) {
        const bool mostra = aberto && p.Banco == banco && (banco != 237 || p.Cnab240 == cnab240);
        p.Tab->SetTabVisible(mostra);
        if (mostra) visivel = &p;
    }
    if (visivel) PageControl1->SetActivePage(visivel->Tab);
    if (banco == 41 || banco == 422 || banco == 637 || banco == 756) AbreListasBanco();
    ConfiguraTelaModalidade();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco() {
    for (db::TQuery* q : {Q_ModalidadePagFor.get(), Q_FinalidadeDocPagto.get(), Q_CompTipoServicoPagto.get(),
                          Q_FinalidadeTedPagto.get()}) {
        q->Close();
        q->ParamByName("CODIGO_BANCO").SetValue(Linha().FieldByName("CODIGO_BANCO_MODALIDADE").Value());
        q->Open();
    }
    // The list-driven banks' form-of-launch list: the view's rows.
    for (PaginaBanco& p : Bancos) {
        if (!p.Tab->TabVisible() || !p.Codigos.empty()) continue;
        p.Lista->Items().Clear();
        p.Codigos.clear();
        db::TQuery& q = *Q_ModalidadePagFor;
        for (q.First(); !q.Eof(); q.Next()) {
            p.Codigos.emplace_back(q.FieldByName("MODALIDADE_PAGAMENTO").AsString(), q.FieldByName("DESCRICAO_MODALIDADE").AsString());
            p.Lista->Items().Add(p.Codigos.back().second);
        }
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraTelaModalidade() {
    if (!MainTable || !MainTable->Active()) return;
    PaginaBanco* p = PaginaVisivel();
    if (!p) return;
    db::TDataSet& d = Linha();
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    const int familia = Familia(p->Banco, p->Cnab240, codigo);
    if (familia >= 0 && familia < static_cast<int>(p->Subpaginas.size())) {
        for (size_t i = 0; i < p->Subpaginas.size(); ++i) p->Subpaginas[i]->SetTabVisible(static_cast<int>(i) == familia);
        p->Formas->SetActivePage(p->Subpaginas[familia]);
    }
    // Payee panels: shown on the account and slip pages, the name alone on tax pages.
    const bool conta = familia <= 1;
    p->NomeFavorecido->SetVisible(familia != 4 || p->Banco != 341);
    p->DadosFavorecido->SetVisible(conta);
    if (p->Banco == 341) {
        const bool semConta = codigo == "02" || codigo == "10";
        for (ui::TControl* c : {p->Agencia, p->DigitoAgencia, p->Conta, p->DigitoConta}) c->SetEnabled(!semConta);
    }
    if (!Editando(d) || !Pagina) return;
    db::TDataSet& titulo = Pagina->T();
    const bool insere = d.State() == db::dsInsert;
    // Payee defaults of a new row on the pages that show the payee (Itaú takes the payer instead).
    const bool recebeFavorecido = p->Banco == 1 || p->Banco == 33 || p->Banco == 356 || p->Banco == 409 ||
                                  p->Banco == 745 || p->Banco == 756 || p->Banco == 399 || p->Banco == 237;
    if (insere && recebeFavorecido && p->NomeFavorecido->Visible() && Texto(d, "RAZAO_SOCIAL_FAVORECIDO").empty())
        d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").SetValue(titulo.FieldByName("RAZAO_SOCIAL_FORNECEDOR").Value());
    if (p->Banco == 341 && p->NomeFavorecido->Visible()) {
        if (Texto(d, "RAZAO_SOCIAL_SACADOR").empty())
            d.FieldByName("RAZAO_SOCIAL_SACADOR").SetValue(d.FieldByName("RAZAO_SOCIAL_FAVORECIDO").Value());
        Q_EmpresaLocal->Close();
        Q_EmpresaLocal->ParamByName("CODIGO_EMPRESA").SetValue(titulo.FieldByName("CODIGO_EMPRESA_LOCAL").Value());
        Q_EmpresaLocal->Open();
        if (!Q_EmpresaLocal->IsEmpty() && Texto(d, "RAZAO_SOCIAL_PAGADOR").empty()) {
            d.FieldByName("RAZAO_SOCIAL_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("RAZAO_SOCIAL").Value());
            d.FieldByName("TIPO_PESSOA_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("TIPO_PESSOA").Value());
            d.FieldByName("CNPJ_CPF_PAGADOR").SetValue(Q_EmpresaLocal->FieldByName("CGC").Value());
        }
        if (Texto(d, "CNPJ_CPF_SACADOR").empty()) {
            d.FieldByName("TIPO_PESSOA_SACADOR").SetValue(d.FieldByName("TIPO_PESSOA_FAVORECIDO").Value());
            d.FieldByName("CNPJ_CPF_SACADOR").SetValue(d.FieldByName("CNPJ_CPF_FAVORECIDO").Value());
        }
    }
    const bool recebeDocumento = p->Banco == 399 || (p->Banco == 237 && !p->Cnab240) || p->Banco == 1 ||
                                 p->Banco == 356 || p->Banco == 409 || p->Banco == 745 || p->Banco == 33 ||
                                 (p->Banco == 237 && p->Cnab240) || p->Banco == 756;
    if (insere && recebeDocumento && p->DadosFavorecido->Visible() && Texto(d, "CNPJ_CPF_FAVORECIDO").empty()) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetValue(titulo.FieldByName("TIPO_PESSOA_FORNECEDOR").Value());
        d.FieldByName("CNPJ_CPF_FAVORECIDO").SetValue(titulo.FieldByName("CGC_FORNECEDOR").Value());
    }
    if (insere && !p->DadosFavorecido->Visible() && !Texto(d, "CNPJ_CPF_FAVORECIDO").empty()) {
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").Clear();
        d.FieldByName("CNPJ_CPF_FAVORECIDO").Clear();
    }
}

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

void TF_Titulo_Pagar_Detalhe_Modalidade::FormaLancamentoChange(PaginaBanco& p) {
    if (!MainTable || !Editando(Linha())) return;
    db::TDataSet& d = Linha();
    const int i = p.Lista->ItemIndex();
    if (i < 0 || i >= static_cast<int>(p.Codigos.size())) return;
    const std::string codigo = p.Codigos[i].first;
    const bool insere = d.State() == db::dsInsert;
    if (p.Banco == 341 && insere) {
        // "F" only for a payee the row names: without name or document the
        // files fall back to the supplier, and its kind must come with it.
        if (!rtl::Trim(Texto(d, "RAZAO_SOCIAL_FAVORECIDO")).empty() || !rtl::Trim(Texto(d, "CNPJ_CPF_FAVORECIDO")).empty())
            d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        d.FieldByName("TIPO_CONTRIBUINTE").SetAsString("2");
        d.FieldByName("FINALIDADE_DOC").SetAsString("20");
    }
    if (p.Banco == 33) {
        d.FieldByName("CODIGO_PARAMETRO_PAG_INSS").Clear();
        d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
        if (Banco(d) == 33 && i != 0) {
            const Variant padrao = BancoFornecedorPadrao();
            if (!padrao.IsEmpty()) {
                d.FieldByName("CODIGO_BANCO_FORNECEDOR").SetValue(padrao);
                d.FieldByName("BANCO_CREDITO").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", padrao));
            }
        }
        if (insere) d.FieldByName("FINALIDADE_DOC").SetAsString("20");
        if (codigo == "01") {
            d.FieldByName("CODIGO_COMPENSACAO").SetAsString("000");
            const db::TField& fornecedor = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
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
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString(codigo);
    d.FieldByName("DESCRICAO_MODALIDADE").SetAsString(p.Codigos[i].second);
    if (p.Banco == 341) {
        if (codigo == "02" || codigo == "10") LimpaConta(false);
        if (codigo == "45") {
            const Variant fornecedor = Pagina->T().FieldByName("CODIGO_FORNECEDOR").Value();
            for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
                if (Texto(d, c).empty())
                    d.FieldByName(c).SetValue(BuscaValorCampo("KORVA_MAT.Fornecedor", c, "Codigo_Fornecedor", "", fornecedor));
            LimpaConta(true);
            d.FieldByName("PIX_QRCODE").Clear();
            d.FieldByName("FINALIDADE_DOC").SetAsString("20");
        }
        if (codigo == "47") {
            LimpaConta(true);
            d.FieldByName("TIPO_CHAVE").Clear();
            d.FieldByName("CHAVE_PIX").Clear();
            d.FieldByName("FINALIDADE_DOC").SetAsString("20");
        }
    }
    if ((p.Banco == 341 || (p.Banco == 237 && p.Cnab240)) && codigo != "16") {
        d.FieldByName("CODIGO_PARAMETRO_PAG_INSS").Clear();
        d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").Clear();
    }
    ConfiguraTelaModalidade();
}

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
    q.ParamByName("titulo").SetAsString(Texto(d, "SEQUENCIAL_TITULO_PAGAR"));
    q.ParamByName("titulo_modalidade").SetAsString(Texto(d, "ID_TITULO_PAGAR_MODALIDADE"));
    q.Open();
    if (q.IsEmpty()) return Variant();
    const Variant v = q.FieldByName("CODIGO_BANCO_FORNECEDOR").Value();
    return v.IsEmpty() ? Variant::Null() : v;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(ui::TObject*) {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const db::TField& banco = d.FieldByName("CODIGO_BANCO_MODALIDADE");
    if (!banco.IsNull() && banco.AsFloat() != 0) {
        if (Editando(d)) {
            const Variant padrao = BancoFornecedorPadrao();
            if (!padrao.IsEmpty()) {
                db::TField& fornecedor = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
                if (d.State() == db::dsEdit || fornecedor.IsNull()) fornecedor.SetValue(padrao);
                d.FieldByName("BANCO_CREDITO").SetValue(
                    BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", fornecedor.Value()));
            }
        }
        const std::string condicao = " REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL ";
        if (Editando(d))
            d.FieldByName("BANCO_MODALIDADE").SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", condicao, banco.Value()));
        const Variant leiaute = BuscaValorCampo("KORVA_FIN.BANCO", "LEIAUTE_PAGFOR", "CODIGO_BANCO", condicao, banco.Value());
        leiaute_pagfor = leiaute.IsNullOrEmpty() ? std::string() : leiaute.AsString();
        if (rtl::Trim(leiaute_pagfor).empty()) {
            for (PaginaBanco& p : Bancos) p.Tab->SetTabVisible(false);
            ui::MessageDlg("Banco não Localizado! Por favor, verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    MostraTabBanco();
}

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

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(ui::TObject* Sender) {
    MainTable = Pagina->Q_Titulo_Modalidade.get();
    db::TDataSet& d = Linha();
    B_Novo->SetEnabled(!Pagina->UtilizaDevolucao());
    if (d.State() == db::dsEdit) leiaute_pagfor = Texto(d, "LEIAUTE_PAGFOR");
    MostraTabBanco();
    TF_DetailGrid2::FormShow(Sender);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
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
    if (Editando(d) && (codigo == "45" || (codigo == "47" && d.State() == db::dsEdit))) {
        LimpaConta(true);
        if (codigo == "45") d.FieldByName("PIX_QRCODE").Clear();
        if (codigo == "47") {
            d.FieldByName("TIPO_CHAVE").Clear();
            d.FieldByName("CHAVE_PIX").Clear();
        }
    }
    if (Banco(d) == 41) {
        static const char* const camaras[] = {"700", "018", "009"};
        int camara = -1;
        for (int i = 0; i < 3; ++i)
            if (Texto(d, "CODIGO_COMPENSACAO") == camaras[i]) camara = i;
        rgpBanrisulCamaraCompensacao->SetItemIndex(camara);
        const std::string tipo = Texto(d, "TIPO_CHAVE");
        ckb_Banrisul_tipo_chave_pix->SetItemIndex(tipo.size() == 2 && tipo[0] == '0' && tipo[1] >= '1' && tipo[1] <= '5'
                                                      ? tipo[1] - '1' : -1);
    }
    ConfiguraTelaModalidade();
    const db::TField& favorecido = Pagina->T().FieldByName("CODIGO_FAVORECIDO");
    B_AtualizaCadForn->SetEnabled((favorecido.IsNull() || favorecido.AsFloat() == 0) && PodeAtualizarFornecedor());
    ConfiguraLeitor();
    NovoCodBanco = d.FieldByName("CODIGO_BANCO_FORNECEDOR").IsNull() ? 0 : d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsFloat();
}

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
        ComDataPacketLeitor->StartString.clear();
        ComDataPacketLeitor->StopString = "\r\n";
        ComPortLeitor->Open();
    } catch (const std::exception&) {
        ui::MessageDlg("Problemas ao abrir conexão com o leitor de CodBar!\rVerifique as suas configurações no cadastro "
                       "de parâmetros ou no botão \"Leitor\" desta Tela!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::VerificaBanrisul() {
    db::TDataSet& d = Linha();
    if (Banco(d) != 41) return;
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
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

void TF_Titulo_Pagar_Detalhe_Modalidade::SemFavorecido() {
    // A row that names no payee is stored without payee kind: the files
    // then take the supplier's kind with the supplier's document.
    db::TDataSet& d = Linha();
    if (d.State() == db::dsInsert && rtl::Trim(Texto(d, "RAZAO_SOCIAL_FAVORECIDO")).empty() &&
        rtl::Trim(Texto(d, "CNPJ_CPF_FAVORECIDO")).empty())
        d.FieldByName("TIPO_PESSOA_FAVORECIDO").Clear();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava() {
    ExecutaOnExit();
    VerificaBanrisul();
    SemFavorecido();
    TF_DetailGrid2::Grava();
}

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
        if (!Editando(q)) q.Edit();
        throw;
    }
    Close();
}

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

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(ui::TObject*) {
    if (ui::MessageDlg("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do "
                       "fornecedor?",
                       ui::TMsgDlgType::mtInformation, ui::mbYesNo) != ui::mrYes)
        return;
    db::TDataSet& d = Linha();
    const int banco = Banco(d);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637) && (codigo == "45" || codigo == "47");
    const Variant fornecedor = Pagina->T().FieldByName("CODIGO_FORNECEDOR").Value();
    db::TDatabase* base = db::TDatabase::Find("Data_Base");
    try {
        if (!PodeAtualizarFornecedor()) throw rtl::Exception("sem direito de alterar o cadastro do fornecedor");
        auto numero = [&](const char* c) {
            const std::string t = rtl::Trim(Texto(d, c));
            if (t.empty()) return Variant::Null();
            for (char ch : t)
                if (ch < '0' || ch > '9') throw rtl::EConvertError("'" + t + "' is not a valid number");
            return Variant(t);
        };
        std::vector<Variant> novos;
        std::string sql;
        if (pix) {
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
        novos.push_back(fornecedor);
        // The change and its audit row go together or not at all.
        base->StartTransaction();
        try {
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
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg("Não foi possível atualizar os dados no cad. do forncedor!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    if (!pix) ui::MessageDlg("Dados atualizados!", ui::TMsgDlgType::mtWarning, ui::mbOK);
}
