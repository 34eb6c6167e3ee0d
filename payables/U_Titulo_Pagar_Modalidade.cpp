/*
 * Keeps the payment forms of one payable title: reads its rows, lets the user add, change and
 * delete them through a separate editor, and checks a row before it is posted. Showing the page
 * calls Abre, and the opened query then recalculates what remains to be paid, sets the Add button
 * and may store the title itself. The title's row is reached through a callback handed to Monta,
 * so Monta must run before anything that needs the title. Amounts are compared in whole cents.
 */
#include "payables/U_Titulo_Pagar_Modalidade.h"

#include <cctype>
#include <optional>
#include <set>

#include "common/routines/Rotinas.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

// Columns of TITULO_PAGAR_MODALIDADE shared by the select, insert and update texts, so a new table
// column is added here once. The size of 73 has to follow the number of entries, because a missing
// entry would be a null pointer turned into a string. The order is free, since column names and
// values are built in the same loop.
const char* const ColunasModalidade[73] = {
    "ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "VALOR", "MODALIDADE_PAGAMENTO",
    "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "CODIGO_BANCO_FORNECEDOR",
    "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
    "TIPO_DOCUMENTO", "CAMPO_LIVRE", "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "VALOR_DOCUMENTO",
    "FATOR_VENCIMENTO", "CODIGO_BANCO", "CODIGO_EMPRESA_LOCAL", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO",
    "HORA_CONSULTA_SALDO", "CODIGO_BANCO_MODALIDADE", "CODIGO_COMPENSACAO", "ID_PARAMETRO_PAGAMENTO_INSS",
    "DESCRICAO_MODALIDADE", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO",
    "NUMERO_REFERENCIA_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "INSCRICAO_ESTADUAL", "NUMERO_PARCELA_NOTIFICACAO",
    "EXERCICIO", "RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO", "PLACA", "VALOR_RECEITA_BRUTA_ACUMULADA",
    "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "CODIGO_FILIAL",
    "LINHA_DIGITAVEL_BOLETO", "VALOR_HONORARIO", "CODIGO_INDICE", "CODIGO_BARRA_BOLETO", "VALOR_OUTRAS_ENTIDADES",
    "ID_TIPO_CODBAR", "NOVO_RENAVAM", "CODIGO_RASTREAMENTO", "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO",
    "MOEDA", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO", "RAZAO_SOCIAL_PAGADOR", "TIPO_PESSOA_PAGADOR",
    "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR", "TIPO_CHAVE", "CHAVE_PIX",
    "PIX_QRCODE", "INDICATIVO_FORMA_PAGAMENTO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"};

namespace {

using rtl::Variant;

// The row's columns the read side fills in from the supplier or its account.
const std::set<std::string> ColunasDerivadas = {
    "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
    "DIGITO_CONTA_FORNECEDOR", "TIPO_PESSOA_FAVORECIDO", "TIPO_CHAVE", "CHAVE_PIX"};

// Sum of VALOR of the title's rows; with a return state, of the rows having
// an item in that state, each row counted once however many items it has.
std::string SomaModalidades(const std::string& retorno) {
    // The text holds a bind variable for the title, so a query that includes it takes
    // SEQUENCIAL_TITULO_PAGAR as a parameter. The state is pasted in as a literal; callers pass O,
    // R or an empty string, which adds no condition.
    std::string s = "(SELECT NVL(SUM(X.VALOR), 0) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X\n"
                    "     WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    if (!retorno.empty())
        s += "\n       AND EXISTS (SELECT 1 FROM KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I\n"
             "                    WHERE I.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE\n"
             "                      AND I.RETORNO = '" + retorno + "')";
    return s + ")";
}

// Account columns fall back in steps: the row's own value, then the supplier's, then that of the
// supplier's first active account. They are read under the table's column names and the update
// writes the whole list, so a value that came from the supplier is stored in the row at its next
// save.
std::string SqlModalidades() {
    // The three totals depend on the title alone, so they repeat in each row. The slip's typed
    // line is cut into four blocks of 12 characters starting at 1, 13, 25 and 37, which covers 48.
    std::string s =
        "SELECT /*PRG #4044*/\n"
        "       NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CC.CODIGO_BANCO)) CODIGO_BANCO_FORNECEDOR,\n"
        "       NVL(TO_CHAR(M.CODIGO_AGENCIA_FORNECEDOR), NVL(F.CODIGO_AGENCIA, CC.CODIGO_AGENCIA)) CODIGO_AGENCIA_FORNECEDOR,\n"
        "       NVL(M.DIGITO_AGENCIA_FORNECEDOR, NVL(F.DIGITO_AGENCIA, CC.DIGITO_AGENCIA)) DIGITO_AGENCIA_FORNECEDOR,\n"
        "       NVL(TO_CHAR(M.CONTA_CORRENTE_FORNECEDOR), NVL(F.CONTA_CORRENTE_FORNECEDOR, CC.CONTA_CORRENTE)) CONTA_CORRENTE_FORNECEDOR,\n"
        "       NVL(M.DIGITO_CONTA_FORNECEDOR, NVL(F.DIGITO_CONTA_CORRENTE, CC.DIGITO_CONTA)) DIGITO_CONTA_FORNECEDOR,\n"
        "       NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO,\n"
        "       NVL(M.TIPO_CHAVE, F.TIPO_CHAVE) TIPO_CHAVE, NVL(M.CHAVE_PIX, F.CHAVE_PIX) CHAVE_PIX,\n"
        "       BF.NOME BANCO_CREDITO, BM.NOME BANCO_MODALIDADE, BM.LEIAUTE_PAGFOR,\n"
        "       PI.CODIGO CODIGO_PARAMETRO_PAG_INSS, SUBSTR(PI.DESCRICAO, 1, 250) DESCRICAO_PARAMETRO_PAG_INSS,\n"
        "       " + SomaModalidades("") + " VALOR_TOTAL_LANCADO,\n"
        "       " + SomaModalidades("O") + " VALOR_TOTAL_LIQUIDADO,\n"
        "       " + SomaModalidades("R") + " VALOR_TOTAL_REJEITADO,\n"
        "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 1, 12) LINHA_DIGITAVEL_BLOCO1,\n"
        "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) LINHA_DIGITAVEL_BLOCO2,\n"
        "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 25, 12) LINHA_DIGITAVEL_BLOCO3,\n"
        "       SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 37, 12) LINHA_DIGITAVEL_BLOCO4";
    // The derived columns are already selected above with their fallback; adding them again would
    // give two fields of the same name in the result.
    for (const char* c : ColunasModalidade)
        if (!ColunasDerivadas.count(c)) s += ",\n       M." + std::string(c);
    // The title and the supplier are inner joins, so a row is read only when both exist. Accounts,
    // banks and INSS parameters are left joins, and a row without them still shows, with nulls.
    s += "\n  FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M\n"
         "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR\n"
         "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
         // the supplier entity's first active account
         "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE_ENTIDADE CC ON CC.ID_CONTA_CORRENTE_ENTIDADE =\n"
         "       (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE C2\n"
         "         WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1)\n"
         "  LEFT JOIN KORVA_FIN.BANCO BF ON BF.CODIGO_BANCO =\n"
         "       NVL(M.CODIGO_BANCO_FORNECEDOR, NVL(F.CODIGO_BANCO, CC.CODIGO_BANCO))\n"
         "  LEFT JOIN KORVA_FIN.BANCO BM ON BM.CODIGO_BANCO = M.CODIGO_BANCO_MODALIDADE\n"
         "  LEFT JOIN KORVA_RH.PARAMETRO_PAGAMENTO_INSS PI ON PI.ID_PARAMETRO_PAGAMENTO_INSS = M.ID_PARAMETRO_PAGAMENTO_INSS\n"
         " WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
         "   AND T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
         " ORDER BY M.ID_TITULO_PAGAR_MODALIDADE";
    return s;
}

// Builds the three statements from the column list, because the select is a join and cannot be
// written back by itself. OLD_ binds the key as it was read, so the row is found by its stored id.
void MontaUpdate(db::TUpdateSQL& u) {
    std::string colunas, valores, atribuicoes;
    for (const char* c : ColunasModalidade) {
        const std::string col = c;
        colunas += (colunas.empty() ? "" : ", ") + col;
        valores += (valores.empty() ? ":" : ", :") + col;
        // The key goes into the insert but not into the SET list: a stored row keeps its id.
        if (col == "ID_TITULO_PAGAR_MODALIDADE") continue;
        atribuicoes += (atribuicoes.empty() ? "" : ",\n       ") + col + " = :" + col;
    }
    u.InsertSQL().SetText("insert /*PRG #4044*/ into KORVA_FIN.TITULO_PAGAR_MODALIDADE\n  (" + colunas +
                          ")\nvalues\n  (" + valores + ")");
    u.ModifySQL().SetText("update /*PRG #4044*/ KORVA_FIN.TITULO_PAGAR_MODALIDADE\n   set " + atribuicoes +
                          "\n where ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
    u.DeleteSQL().SetText("delete /*PRG #4044*/ from KORVA_FIN.TITULO_PAGAR_MODALIDADE\n"
                          " where ID_TITULO_PAGAR_MODALIDADE = :OLD_ID_TITULO_PAGAR_MODALIDADE");
}

std::string Texto(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// A code compared as a number: only a code of digits has one ("CC" and
// "DOC" match no number).
std::optional<int> Numero(const std::string& codigo) {
    const std::string t = rtl::Trim(codigo);
    // Nine digits is the limit because 999999999 still fits an int, while ten could overflow stoi.
    // Blanks are trimmed and leading zeros drop out: 07 gives 7, and 4A gives no number.
    if (t.empty() || t.size() > 9) return std::nullopt;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    return std::stoi(t);
}

// A code with no number lies in no range and in no list. In the negated tests of BeforePost this
// means such a code is not exempt, and the payee's document is checked.
bool Entre(const std::optional<int>& n, int de, int ate) { return n && *n >= de && *n <= ate; }
bool Em(const std::optional<int>& n, std::initializer_list<int> lista) {
    if (!n) return false;
    for (int v : lista)
        if (*n == v) return true;
    return false;
}
// Compares the exact text, unlike the number version above: here 1 and 01 are different codes.
bool Em(const std::string& s, std::initializer_list<const char*> lista) {
    for (const char* v : lista)
        if (s == v) return true;
    return false;
}

// A null bank becomes 0, which matches none of the bank codes tested below, so it falls to the
// default of the switch.
int Banco(const db::TDataSet& d, const char* campo) {
    const db::TField& f = d.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsInteger();
}

// Abort throws, so control does not come back to the caller. Inside BeforePost that also stops the
// post, and the row stays in edit.
[[noreturn]] void Recusa(const std::string& mensagem, ui::TMsgDlgType tipo) {
    ui::MessageDlg(mensagem, tipo, ui::mbOK);
    rtl::Abort();
}

bool Vazio(const db::TDataSet& d, const char* campo) { return rtl::Trim(Texto(d, campo)).empty(); }

void FocaSePuder(ui::TWinControl* c) {
    try {
        if (c && c->Enabled() && c->CanFocus()) c->SetFocus();
    } catch (const rtl::Exception&) {
        // the focus is a convenience: the editor may not be showing
    }
}

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

}  // namespace

// Writes go through Upd_Titulo_Modalidade, and with cached updates Post keeps a change in memory
// until the updates are applied. The events capture this, so the object must stay at its address
// once built.
TPaginaModalidadeTitulo::TPaginaModalidadeTitulo() {
    Q_Titulo_Modalidade = std::make_unique<db::TQuery>("Q_Titulo_Modalidade");
    Q_Titulo_Modalidade->SetDatabaseName("Data_Base");
    Q_Titulo_Modalidade->SQL().SetText(SqlModalidades());
    Upd_Titulo_Modalidade = std::make_unique<db::TUpdateSQL>("Upd_Titulo_Modalidade");
    MontaUpdate(*Upd_Titulo_Modalidade);
    Q_Titulo_Modalidade->SetCachedUpdates(true);
    Q_Titulo_Modalidade->SetUpdateObject(Upd_Titulo_Modalidade.get());
    Q_Titulo_Modalidade->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterOpen(d); };
    Q_Titulo_Modalidade->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ModalidadeAfterInsert(d); };
    Q_Titulo_Modalidade->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ModalidadeBeforePost(d); };
    DS_Titulo_Modalidade = std::make_unique<db::TDataSource>(Q_Titulo_Modalidade.get());

    Q_Total_Modalidade = std::make_unique<db::TQuery>("Q_Total_Modalidade");
    Q_Total_Modalidade->SetDatabaseName("Data_Base");
    // VALOR_TOTAL leaves the rejected rows out, and VALOR_MODALIDADE_BAIXADA is the part already
    // paid. With rows of 100 rejected, 50 paid and 30 waiting they are 80 and 50, and the
    // difference of 30 is what callers treat as still to be paid. Selecting from DUAL gives one
    // row even for a title with no payment forms.
    Q_Total_Modalidade->SQL().SetText(
        "SELECT /*PRG #4044*/ " + SomaModalidades("") + " - " + SomaModalidades("R") + " VALOR_TOTAL,\n"
        "       (SELECT NVL(SUM(X.VALOR), 0) FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE X\n"
        "         WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
        "           AND EXISTS (SELECT 1 FROM KORVA_FIN.PAGAMENTO_TITULO P\n"
        "                        WHERE P.ID_TITULO_PAGAR_MODALIDADE = X.ID_TITULO_PAGAR_MODALIDADE)) VALOR_MODALIDADE_BAIXADA\n"
        "  FROM DUAL");

    // Gravar is a replaceable function; until another is assigned it does the same as GravaTitulo.
    Gravar = [this] { GravaTitulo(); };
}

// Asks the callback each time rather than keeping the pointer, so the page follows the title that
// is open now. Before Monta, or with no title open, it throws instead of handing out a null query.
db::TQuery& TPaginaModalidadeTitulo::T() const {
    db::TQuery* t = titulo_ ? titulo_() : nullptr;
    if (!t) throw rtl::Exception("Modalidade Pagamento: no title open");
    return *t;
}

TPaginaModalidadeTitulo::~TPaginaModalidadeTitulo() {
    // The grid is created on the editor form, while its data source is a member here. The link is
    // cut before the members are destroyed, so the grid is not left pointing at a source that is
    // gone.
    if (DBGrid3) DBGrid3->SetDataSource(nullptr);
}

// Builds the page on the title editor's form and ties the row editor to it. The callback is stored
// early, since Abre and the button handlers reach the title through it. The row editor gets its
// back pointer before Liga connects it to the data source.
void TPaginaModalidadeTitulo::Monta(ui::TCustomForm& EditorTitulo, ui::TTabSheet& Pagina,
                                    std::function<db::TQuery*()> TituloAtual) {
    form_ = &EditorTitulo;
    titulo_ = std::move(TituloAtual);
    DBGrid3 = &ui::CreateControl<ui::TDBGrid>(EditorTitulo, "DBGrid3", &Pagina);
    DBGrid3->SetDataSource(DS_Titulo_Modalidade.get());
    DBGrid3->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_BANCO_MODALIDADE", "Banco"}, {"BANCO_MODALIDADE", "Nome Banco"},
        {"MODALIDADE_PAGAMENTO", "Modalidade"}, {"DESCRICAO_MODALIDADE", "Descrição"}, {"VALOR", "Valor"},
        {"CODIGO_BANCO_FORNECEDOR", "Banco Crédito"}, {"CODIGO_AGENCIA_FORNECEDOR", "Agência"},
        {"CONTA_CORRENTE_FORNECEDOR", "Conta"}, {"DIGITO_CONTA_FORNECEDOR", "Dígito"}};
    for (const auto& [campo, titulo] : colunas) DBGrid3->AddColumn(campo, titulo, 80);
    auto botao = [&](const char* nome, const char* caption, std::function<void(ui::TObject*)> acao) {
        auto& b = ui::CreateControl<ui::TSpeedButton>(EditorTitulo, nome, &Pagina);
        b.SetCaption(caption);
        b.OnClick = std::move(acao);
        return &b;
    };
    SpeedButton1 = botao("SpeedButton1", "Ad&iciona", [this](ui::TObject* s) { SpeedButton1Click(s); });
    SpeedButton2 = botao("SpeedButton2", "&Modifica", [this](ui::TObject* s) { SpeedButton2Click(s); });
    SpeedButton3 = botao("SpeedButton3", "Excl&ui", [this](ui::TObject* s) { SpeedButton3Click(s); });
    // Double-click goes through the Modify button, so it does nothing while that button is
    // disabled.
    DBGrid3->OnDblClick = [this](ui::TObject*) {
        if (SpeedButton2->Enabled()) SpeedButton2->Click();
    };
    CheckCGC1 = &ui::Create<ui::TCheckCGC>(EditorTitulo, "CheckCGC1");
    CheckCPF1 = &ui::Create<ui::TCheckCPF>(EditorTitulo, "CheckCPF1");
    Editor = &ui::Create<TF_Titulo_Pagar_Detalhe_Modalidade>(EditorTitulo, "F_Titulo_Pagar_Detalhe_Modalidade");
    Editor->Pagina = this;
    Editor->Liga(DS_Titulo_Modalidade.get());
    ::F_Titulo_Pagar_Detalhe_Modalidade = Editor;
    // The rows are read anew whenever the page is shown, so changes made to the title on other
    // pages enter the calculation.
    Pagina.OnShow = [this](ui::TObject*) { Abre(); };
}

// Opening is more than a read: AfterOpen recalculates the title and, for one not yet settled, may
// store it. The query is closed first so that the new parameter takes effect.
void TPaginaModalidadeTitulo::Abre() {
    AbreTotal();
    Q_Titulo_Modalidade->Close();
    Q_Titulo_Modalidade->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Titulo_Modalidade->Open();
}

// Closed and reopened because the sums are computed on the server; an open query would keep the
// old figures.
void TPaginaModalidadeTitulo::AbreTotal() {
    Q_Total_Modalidade->Close();
    Q_Total_Modalidade->ParamByName("SEQUENCIAL_TITULO_PAGAR").SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_Total_Modalidade->Open();
}

void TPaginaModalidadeTitulo::TituloEmEdicao() {
    if (!Editando(T())) T().Edit();
}

// Chooses the store in one place: the replaceable Gravar when returns are in use, the page's own
// GravaTitulo otherwise.
void TPaginaModalidadeTitulo::SalvaTitulo() {
    if (UtilizaDevolucao()) Gravar();
    else GravaTitulo();
}

double TPaginaModalidadeTitulo::ArredondaValor(unsigned char Casas, double Valor) {
    // Always called with two places: the runtime's one rounding to cents.
    (void)Casas;
    // Goes through whole cents and back, so 10.126 gives 1013 cents and then 10.13. Casas has no
    // effect on the result.
    return static_cast<double>(rtl::AmountToCents(Valor)) / 100.0;
}

void TPaginaModalidadeTitulo::SpeedButton1Click(ui::TObject*) {
    // A payment form is added only while the button is enabled and the title is being edited. In
    // both branches the title is stored first, because the new row carries its
    // SEQUENCIAL_TITULO_PAGAR.
    if (SpeedButton1->Enabled() && Editando(T())) {
        if (UtilizaDevolucao()) {
            Gravar();
            Q_Titulo_Modalidade->Insert();
            Editor->ShowModal();
        } else {
            GravaTitulo();
            // Back to edit state before the net value is worked out again, as the store may have
            // ended the edit.
            TituloEmEdicao();
            // stored now: its updated value is the server's
            Calcula_Valor_Liquido();
            Editor->NovoRegistro(*Q_Titulo_Modalidade);
        }
    }
    // Runs whether or not a row was added: the title goes back to edit, and Abre works out the
    // remainder and the button state again.
    TituloEmEdicao();
    Abre();
}

void TPaginaModalidadeTitulo::SpeedButton2Click(ui::TObject*) {
    // A title still in insert state has no stored record yet, so it is stored before its payment
    // forms are opened. One already stored is not saved at this point.
    if (T().State() == db::dsInsert) {
        SalvaTitulo();
        TituloEmEdicao();
    }
    if (!Q_Titulo_Modalidade->IsEmpty()) {
        if (UtilizaDevolucao()) {
            Q_Titulo_Modalidade->Edit();
            Editor->ShowModal();
        } else {
            Editor->AlteraRegistro(*Q_Titulo_Modalidade);
        }
    }
    Abre();
}

void TPaginaModalidadeTitulo::SpeedButton3Click(ui::TObject*) {
    // With no rows there is nothing to delete and only the totals are read again. When the editor
    // does the delete, the reload also lets AfterOpen move the freed amount back to
    // VALOR_CARTEIRA, if the title is not settled.
    if (SpeedButton3->Enabled() && !Q_Titulo_Modalidade->IsEmpty()) {
        if (UtilizaDevolucao()) {
            // stays in the cache until the title is stored
            Q_Titulo_Modalidade->Delete();
        } else {
            Editor->ExcluiRegistro(*Q_Titulo_Modalidade);
            Abre();
        }
    }
    AbreTotal();
}

// Works out, after each read, how much of the title has no payment form yet. From that, and from
// whether there are rows at all, it sets the Add button, VALOR_CARTEIRA, the net value and the
// payee lock.
void TPaginaModalidadeTitulo::Q_Titulo_ModalidadeAfterOpen(db::TDataSet& d) {
    for (const char* c : {"VALOR", "VALOR_DOCUMENTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "VALOR_HONORARIO",
                          "VALOR_OUTRAS_ENTIDADES"})
        d.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    const double atualizado = CalculaEncargos();
    const double baixado = TotalBaixadoSemModalidade();
    RecarregaBaixa();
    double lancado = 0;
    // The totals are columns of the rows, so an empty result has none to read and counts as 0.
    if (!d.IsEmpty())
        lancado = d.FieldByName("VALOR_TOTAL_LANCADO").AsFloat() - d.FieldByName("VALOR_TOTAL_REJEITADO").AsFloat();
    // Subtracted in cents, so binary fractions leave no stray remainder. With 1000.00 updated,
    // 200.00 paid without a payment form and 300.00 launched, 100000 - 20000 - 30000 leaves 50000,
    // that is 500.00, and Add is enabled if PermiteInclusao agrees.
    const int64_t resto = rtl::AmountToCents(atualizado) - rtl::AmountToCents(baixado) - rtl::AmountToCents(lancado);
    SpeedButton1->SetEnabled(resto > 0 && PermiteInclusao());
    // A settled title, with DATA_BAIXA filled, is left alone: VALOR_CARTEIRA is not recalculated
    // and nothing is stored.
    if (T().FieldByName("DATA_BAIXA").IsNull()) {
        const bool inserindo = T().State() == db::dsInsert;
        // A negative amount, when more is covered than is due, is written as 0. The title must be
        // in edit state before the field is set.
        auto carteira = [&](int64_t centavos) {
            TituloEmEdicao();
            T().FieldByName("VALOR_CARTEIRA").SetAsFloat(centavos > 0 ? static_cast<double>(centavos) / 100.0 : 0.0);
            Calcula_Valor_Liquido();
        };
        if (d.IsEmpty()) {
            // With no payment forms the open amount is wholly in VALOR_CARTEIRA. A title still
            // being inserted gets the figure but is not stored here.
            carteira(rtl::AmountToCents(atualizado) - rtl::AmountToCents(baixado));
            if (!inserindo) {
                AtualizaModalidade(true);
                // Its destructor undoes AtualizaModalidade(true) even when SalvaTitulo throws or
                // aborts, so the setting does not outlast this one store.
                struct Limpa {
                    TPaginaModalidadeTitulo& p;
                    ~Limpa() { p.AtualizaModalidade(false); }
                } limpa{*this};
                SalvaTitulo();
            }
            if (!inserindo) TituloEmEdicao();
        } else if (rtl::AmountToCents(atualizado) > rtl::AmountToCents(baixado)) {
            // With payment forms, just the part they do not cover goes to VALOR_CARTEIRA. When the
            // paid value already reaches the updated one, this branch is skipped and the field
            // keeps its value.
            carteira(resto);
            if (!inserindo) {
                SalvaTitulo();
                TituloEmEdicao();
            }
        }
    }
    // The payee can be changed only while the title has no payment forms, since those rows hold
    // payee columns of their own.
    HabilitaFavorecido(d.IsEmpty());
}

void TPaginaModalidadeTitulo::Q_Titulo_ModalidadeAfterInsert(db::TDataSet& d) {
    // The key is taken from the sequence at insert, so the row has its id before it is posted.
    d.FieldByName("ID_TITULO_PAGAR_MODALIDADE").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR_MODALIDADE"));
    d.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(T().FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    d.FieldByName("MODALIDADE_PAGAMENTO").SetAsString("01");
    d.FieldByName("DESCRICAO_MODALIDADE").SetAsString("Crédito Conta Corrente");
    for (const char* c : {"VALOR_RECEITA_BRUTA_ACUMULADA", "PAGAMENTO_FGTS", "VALOR_OUTRAS_ENTIDADES"})
        d.FieldByName(c).SetAsFloat(0);
    d.FieldByName("CODIGO_INDICE").SetAsFloat(1);
    // Read again so that rows stored since the last read count in the value proposed below.
    AbreTotal();
    const db::TDataSet& t = *Q_Total_Modalidade;
    // Covered means launched, not rejected and not yet paid. With an updated value of 500.00 and
    // 300.00 covered, the new row proposes 200.00; BeforePost later checks the posted value
    // against the title's net value.
    const double coberto = t.FieldByName("VALOR_TOTAL").AsFloat() - t.FieldByName("VALOR_MODALIDADE_BAIXADA").AsFloat();
    const double atualizado = T().FieldByName("VALOR_ATUALIZADO").IsNull()
                                  ? 0.0 : T().FieldByName("VALOR_ATUALIZADO").AsFloat();
    d.FieldByName("VALOR").SetAsFloat(
        static_cast<double>(rtl::AmountToCents(atualizado) - rtl::AmountToCents(coberto)) / 100.0);
    const Variant tipoConta = BuscaValorCampo("KORVA_MAT.FORNECEDOR", "TIPO_CONTA", "CODIGO_FORNECEDOR", "",
                                              T().FieldByName("CODIGO_FORNECEDOR").Value());
    // Just the value 2 is taken over from the supplier; a missing or different one becomes 1.
    d.FieldByName("TIPO_CONTA").SetAsString(!tipoConta.IsNullOrEmpty() && tipoConta.AsString() == "2" ? "2" : "1");
}

void TPaginaModalidadeTitulo::TipoPessoaDoDocumento(db::TDataSet& d) {
    // Punctuation is stripped before counting, so a masked CPF still counts 11. When the length
    // decides nothing, the type comes from the payee's account if the title has a separate payee,
    // else from the supplier. A result other than J or F leaves the row's type as it was.
    const size_t digitos = SomenteNumeros(Texto(d, "CNPJ_CPF_FAVORECIDO")).size();
    std::string tipo;
    if (digitos == 14) tipo = "J";
    else if (digitos == 11) tipo = "F";
    else {
        const db::TField& favorecido = T().FieldByName("CODIGO_FAVORECIDO");
        const bool separado = !favorecido.IsNull() && favorecido.AsFloat() != 0;
        tipo = Texto(T(), separado ? "TIPO_PESSOA_FAVORECIDO_CCE" : "TIPO_PESSOA_FORNECEDOR");
    }
    if (tipo == "J" || tipo == "F") d.FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString(tipo);
}

void TPaginaModalidadeTitulo::ValidaCnpjCpfFavorecido(db::TDataSet& d) {
    // The check is switched on by configuration; a missing value, or one other than 1, accepts
    // what was typed.
    const Variant validar = ValorConfiguracao("validar_cnpj_cpf");
    if (validar.IsNullOrEmpty() || validar.AsInteger() != 1) return;
    const std::string nome = rtl::Trim(Texto(d, "RAZAO_SOCIAL_FAVORECIDO"));
    const std::string documento = rtl::Trim(Texto(d, "CNPJ_CPF_FAVORECIDO"));
    // With name and document both blank there is no payee of the row's own to check.
    if (nome.empty() && documento.empty()) return;
    // A name without a document is a payee the bank cannot identify.
    if (Texto(d, "TIPO_PESSOA_FAVORECIDO") == "J") {
        CheckCGC1->Text = documento;
        if (documento.empty() || !CheckCGC1->Valid()) Recusa("CNPJ do Favorecido inválido !", ui::TMsgDlgType::mtError);
    } else {
        // A person type other than J, empty included, is checked as a CPF.
        CheckCPF1->Text = documento;
        if (documento.empty() || !CheckCPF1->Valid()) Recusa("CPF do Favorecido inválido !", ui::TMsgDlgType::mtError);
    }
}

// Last gate before a row is accepted. A refusal aborts the post, but field changes made by earlier
// steps stay in the row, so a step must give the same result when the row is corrected and posted
// again.
void TPaginaModalidadeTitulo::Q_Titulo_ModalidadeBeforePost(db::TDataSet& d) {
    const int banco = Banco(d, "CODIGO_BANCO_MODALIDADE");
    const std::string modalidade = Texto(d, "MODALIDADE_PAGAMENTO");
    // The code is kept both as text and as a number: the numeric tests take 5 and 05 alike, the
    // text tests want the exact characters.
    const std::optional<int> codigo = Numero(modalidade);
    const std::string aviso = "\nFavor Verificar!";

    // Puts a zero before the one-digit account types: 1 becomes 01. A value already at 01 matches
    // neither test, so posting again adds no second zero.
    auto contaPix = [&] {
        const std::string tipo = Texto(d, "TIPO_CONTA");
        if (tipo == "1" || tipo == "2") d.FieldByName("TIPO_CONTA").SetAsString("0" + tipo);
    };
    // Stops at the first blank field, but the message names the whole group, so the field list and
    // the message must be kept alike.
    auto obrigatorios = [&](std::initializer_list<const char*> campos, const std::string& mensagem) {
        for (const char* c : campos)
            if (Vazio(d, c)) Recusa(mensagem + aviso, ui::TMsgDlgType::mtWarning);
    };
    // Pix rules for form 45. The key's shape is tested before the required fields, so a blank key
    // type passes the shape tests and is caught by obrigatorios at the end.
    auto regrasPix = [&](int b) {
        if (!Texto(d, "TIPO_CHAVE").empty() && Vazio(d, "CHAVE_PIX"))
            Recusa("O tipo de chave está marcado, necessário informar a chave pix.", ui::TMsgDlgType::mtWarning);
        if (b == 341) contaPix();
        const std::string tipoChave = Texto(d, "TIPO_CHAVE");
        const std::string chave = Texto(d, "CHAVE_PIX");
        if (tipoChave == "02" && chave.find('@') == std::string::npos)
            Recusa("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.", ui::TMsgDlgType::mtError);
        if (tipoChave == "03") {
            // Type 03 takes a CPF or a CNPJ, so the key must have 11 or 14 characters once outer
            // blanks are removed; 12 is refused.
            const size_t n = rtl::Length(rtl::Trim(chave));
            if (n != 11 && n != 14)
                Recusa("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.", ui::TMsgDlgType::mtError);
        }
        // Bank 237 also demands the account type, which contaPix brings to two digits first; the
        // other branch does not ask for it.
        if (b == 237) {
            contaPix();
            obrigatorios({"TIPO_CHAVE", "CHAVE_PIX", "TIPO_CONTA", "FINALIDADE_DOC"},
                         "Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.");
        } else {
            obrigatorios({"TIPO_CHAVE", "CHAVE_PIX", "FINALIDADE_DOC"},
                         "Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.");
        }
    };
    // For form 47 the QR code takes the place of the key and its type. The account type gets its
    // leading zero for both banks but is required only by 237.
    auto regrasQrCode = [&](int b) {
        contaPix();
        if (b == 237)
            obrigatorios({"PIX_QRCODE", "TIPO_CONTA", "FINALIDADE_DOC"},
                         "Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.");
        else
            obrigatorios({"PIX_QRCODE", "FINALIDADE_DOC"},
                         "Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.");
    };
    auto regrasBoleto = [&] {
        if (Vazio(d, "CODIGO_BARRA_BOLETO"))
            Recusa("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique.", ui::TMsgDlgType::mtError);
        // A date field holding 0 counts as not filled, like a null.
        auto semData = [&](const char* c) { return d.FieldByName(c).IsNull() || d.FieldByName(c).AsFloat() == 0; };
        if (semData("DATA_VENCIMENTO_BOLETO"))
            Recusa("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique.", ui::TMsgDlgType::mtError);
        if (semData("DATA_PAGAMENTO_BOLETO"))
            Recusa("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique.", ui::TMsgDlgType::mtError);
    };

    // 1. Pix and payee-document rules of the paying bank.
    switch (banco) {
        case 237:
            if (Em(codigo, {45})) regrasPix(237);
            if (Em(codigo, {47})) regrasQrCode(237);
            ValidaCnpjCpfFavorecido(d);
            break;
        case 399:
            // Here the exemption hangs on FINALIDADE_DOC 22, not on the payment form.
            if (!Em(Numero(Texto(d, "FINALIDADE_DOC")), {22})) ValidaCnpjCpfFavorecido(d);
            break;
        case 1:
            // Form 11 and the ranges 16 to 18 and 21 to 24 skip the payee check; form 20, or a
            // code with no number, goes through it. Bank 275 works alike with ranges of its own.
            if (!(Em(codigo, {11}) || Entre(codigo, 16, 18) || Entre(codigo, 21, 24))) ValidaCnpjCpfFavorecido(d);
            break;
        case 275:
            if (!(Entre(codigo, 16, 18) || Entre(codigo, 22, 27))) ValidaCnpjCpfFavorecido(d);
            break;
        case 409:
            // Its page has no person-type control: the document tells the kind (a CNPJ has 14
            // digits, a CPF 11), else the payee's register does.
            if (!Entre(codigo, 5, 7)) {
                // Must come first: the check that follows picks CNPJ or CPF by the person type set
                // here.
                TipoPessoaDoDocumento(d);
                ValidaCnpjCpfFavorecido(d);
            }
            break;
        case 341:
            if (!(Entre(codigo, 16, 19) || Em(codigo, {22, 25, 27, 28}))) ValidaCnpjCpfFavorecido(d);
            if (Em(codigo, {45})) regrasPix(341);
            if (Em(codigo, {47})) regrasQrCode(341);
            break;
        default: break;
    }

    // 2. The bar-code field grid's values into the row.
    if (Editor) Editor->SetaValorCampoBoleto(true);

    // 3. The rows not rejected nor paid may not pass the title's net value.
    AbreTotal();
    // VALOR_TOTAL already leaves out the rejected rows; taking off the paid ones leaves what is
    // still to go out.
    int64_t total = rtl::AmountToCents(Q_Total_Modalidade->FieldByName("VALOR_TOTAL").AsFloat()) -
                    rtl::AmountToCents(Q_Total_Modalidade->FieldByName("VALOR_MODALIDADE_BAIXADA").AsFloat());
    const db::TField& valor = d.FieldByName("VALOR");
    const double novo = valor.IsNull() ? 0.0 : valor.AsFloat();
    // The server's sum still holds this row's old value, which comes off before the new one goes
    // in. With a net value of 1000.00 and 700.00 launched, 300.00 of it in this row, raising the
    // row to 500.00 gives 900.00 and passes; 700.00 would give 1100.00 and be refused.
    if (d.State() == db::dsEdit) {
        const Variant antigo = valor.OldValue();
        if (!antigo.IsNullOrEmpty()) total -= rtl::AmountToCents(antigo.AsFloat());
    }
    total += rtl::AmountToCents(novo);
    const db::TField& liquido = T().FieldByName("VALOR_LIQUIDO");
    // A total equal to the net value passes. A null net value counts as 0, so a positive total is
    // then refused.
    if (total > rtl::AmountToCents(liquido.IsNull() ? 0.0 : liquido.AsFloat())) {
        ui::MessageDlg("O valor a pagar não pode ser maior que o valor do título!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        if (Editor) FocaSePuder(Editor->ValorModalidade());
        rtl::Abort();
    }

    // 4. A slip's value is one of the title's.
    if (Banco(d, "CODIGO_BANCO_FORNECEDOR") != 33) {
        const int64_t documento = rtl::AmountToCents(d.FieldByName("VALOR_DOCUMENTO").IsNull()
                                                         ? 0.0 : d.FieldByName("VALOR_DOCUMENTO").AsFloat());
        if (documento > 0) {
            bool confere = false;
            for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO"}) {
                const db::TField& f = T().FieldByName(c);
                if (!f.IsNull() && rtl::AmountToCents(f.AsFloat()) == documento) confere = true;
            }
            if (!confere) {
                ui::MessageDlg("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                if (Editor) FocaSePuder(Editor->DescricaoModalidade());
                rtl::Abort();
            }
        }
    }

    // 5. Bradesco's third-party slips: digits computed from the account.
    if (Banco(d, "CODIGO_BANCO_FORNECEDOR") == 237 && modalidade == "31") {
        // The check digit is computed from the account text, so a dot or hyphen in it is refused
        // before the calculation. Both digit columns are then overwritten, whatever was in them.
        const std::string conta = Texto(d, "CONTA_CORRENTE_FORNECEDOR");
        if (conta.find_first_of(".-") != std::string::npos)
            Recusa("Atenção! A Conta Corrente informada(" + conta +
                       ") possui caracteres especiais. Verifique o cadastro de Entidades!",
                   ui::TMsgDlgType::mtWarning);
        d.FieldByName("DIGITO_AGENCIA_FORNECEDOR").SetAsString(DigitoAgenciaConta(Texto(d, "CODIGO_AGENCIA_FORNECEDOR")));
        d.FieldByName("DIGITO_CONTA_FORNECEDOR").SetAsString(DigitoAgenciaConta(conta));
    }

    // 6. The paying bank.
    if (d.FieldByName("CODIGO_BANCO_MODALIDADE").IsNull())
        Recusa("É necessário informar o Banco! ", ui::TMsgDlgType::mtError);

    // 7. Forms of launch between accounts of one bank, or of two.
    const int fornecedor = Banco(d, "CODIGO_BANCO_FORNECEDOR");
    // A null supplier bank reads as 0 and so counts as another bank: a form such as 01 is refused
    // and 03 passes. Forms in neither list are not restricted here.
    if (banco == 399) {
        if (Em(modalidade, {"01", "02", "05", "07", "34", "30"}) && fornecedor != banco)
            Recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco",
                   ui::TMsgDlgType::mtWarning);
        if (Em(modalidade, {"03", "31"}) && fornecedor == banco)
            Recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes",
                   ui::TMsgDlgType::mtWarning);
    }
    // These forms need a supplier account in 409 itself, so a null supplier bank is refused too.
    if (banco == 409 && Em(modalidade, {"02", "03", "04"}) && fornecedor != 409)
        Recusa("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!.",
               ui::TMsgDlgType::mtWarning);

    // 8. Santander keeps a bar code only for slips.
    if (banco == 33 && !Em(modalidade, {"11", "30", "31"})) d.FieldByName("CODIGO_BARRA_BOLETO").Clear();

    // 9. Bradesco CNAB 240.
    if (banco == 237 && Editor && Editor->leiaute_pagfor == "CNAB 240") {
        // The paying bank fills the column only when it is null; a bank already there stays.
        if (d.FieldByName("CODIGO_BANCO").IsNull()) d.FieldByName("CODIGO_BANCO").SetAsFloat(banco);
        if (modalidade == "11") regrasBoleto();
    }

    // 10. Sicoob.
    if (banco == 756) {
        // Bank 756 has no case in the switch of step 1, so its document check is made here.
        ValidaCnpjCpfFavorecido(d);
        if (d.FieldByName("CODIGO_BANCO").IsNull()) d.FieldByName("CODIGO_BANCO").SetAsFloat(banco);
        if (modalidade == "11") regrasBoleto();
        // The tax reference and INSS parameter are kept for form 16 alone. For other forms they
        // are cleared, so values left from an earlier choice are not stored; the parameter's code
        // and description come from the joined table and are blanked to match its id.
        if (modalidade != "16")
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS",
                                  "ID_PARAMETRO_PAGAMENTO_INSS"})
                d.FieldByName(c).Clear();
    }
}
