/*
 * Drives the screen that turns one receivable title into a complementary title with its own
 * number, bank account, due date and value basis, and then prints the new title's slip. FormShow
 * loads the source title into Q_Titulo, and the field handlers and the save read their company and
 * customer data from that open row. The save and undo go through database blocks, after which
 * Q_TituloReceberGerado is read again to learn what exists. The detail and print buttons work from
 * that query. v_sequencial_conta_corrente carries the chosen account's key between the handlers
 * and the save, with 0 meaning no account.
 */
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"

#include <cmath>
#include <cstdlib>

#include "common/forms/C_PesquisaGlobal.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Database.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_PlugBoleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

namespace {

const char* const kAdvertencia = ".:: Advertência ::.";

// A title number split at the company's separator ("/" and "-" read as it).
const char* const kNumeroTitulo =
    "SELECT /*PRG #6085*/ X.*,\n"
    "       SUBSTR(X.NUMERO_TITULO, 1, X.INICIO_PARCELA - LENGTH(TO_CHAR(X.FIM_PARCELA))) PREFIXO,\n"
    "       CASE WHEN X.FIM_PARCELA > 0 THEN SUBSTR(X.NUMERO_TITULO, X.FIM_PARCELA + 2, 100) END SUFIXO,\n"
    "       NVL(TO_NUMBER(KORVA.SO_NUMERO(TRIM(CASE WHEN X.FIM_PARCELA < X.INICIO_PARCELA\n"
    "                                              THEN SUBSTR(X.NUMERO_TITULO_FORMATADO, X.INICIO_PARCELA, 100)\n"
    "                                              ELSE SUBSTR(X.NUMERO_TITULO_FORMATADO, X.INICIO_PARCELA, X.FIM_PARCELA) END))), 1) PARCELA\n"
    "  FROM (SELECT Y.NUMERO_TITULO, Y.NUMERO_TITULO_FORMATADO,\n"
    "               INSTR(Y.NUMERO_TITULO_FORMATADO, Y.SEPARADOR, 1, 1) + 1 INICIO_PARCELA,\n"
    "               INSTR(Y.NUMERO_TITULO_FORMATADO, Y.SEPARADOR, 1, 3) - 1 FIM_PARCELA\n"
    "          FROM (SELECT T.NUMERO_TITULO, NVL(P.SEPARADOR_SUFIXO_PARCELA, '/') SEPARADOR,\n"
    "                       REPLACE(REPLACE(T.NUMERO_TITULO, '/', '-'), '-', NVL(P.SEPARADOR_SUFIXO_PARCELA, '/')) NUMERO_TITULO_FORMATADO\n"
    "                  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "                  LEFT JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "                 WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial) Y) X";

// The title the screen starts from, with the names it shows.
const char* const kTitulo =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_CLIENTE,\n"
    "       T.SEQUENCIAL_ESPECIE_TITULO, T.CODIGO_EMPENHO, T.ID_ESPECIE_COBRANCA, T.CODIGO_BANCO, T.BANCO_CORRESPONDENTE,\n"
    "       T.SEQUENCIAL_CONTA_CORRENTE, T.SEQ_CONTA_CORRESPONDENTE, T.DATA_VENCIMENTO, C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,\n"
    "       E.DESCRICAO DESCRICAO_EMPENHO, EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
    "       B.NOME NOME_BANCO, BC.NOME NOME_BANCO_CORRESPONDENTE, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,\n"
    "       CR.NUMERO_CONTA NUMERO_CONTA_CORRES, CR.NOME NOME_CONTA_CORRES,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) VALOR_ABERTO,\n"
    "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, SYSDATE) VALOR_ATUALIZADO\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = T.BANCO_CORRESPONDENTE\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CR ON CR.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial";

// Goes from the source title to its conversions and from those to the titles they produced. If
// title 100 is the origin in conversion 7, and conversion 7 has an item with destination 205, the
// query returns title 205. An empty result therefore means that no complementary title exists,
// which is how the save and the undo judge their outcome.
const char* const kTituloReceberGerado =
    "SELECT T.*, CC.NUMERO_CONTA, KORVA_FIN.PKG_TITULO_RECEBER.valor_atualizado(T.SEQUENCIAL_TITULO_RECEBER) valor_atualizado,\n"
    "       SUBSTR(T.OBSERVACAO, 1, 250) desc_observacao\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_DESTINO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER I\n"
    "        WHERE I.SEQUENCIAL_CONVERSAO IN (SELECT O.SEQUENCIAL_CONVERSAO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER O\n"
    "                                          WHERE O.SEQUENCIAL_TITULO_ORIGEM = :sequencial)\n"
    "          AND I.SEQUENCIAL_TITULO_DESTINO IS NOT NULL)";

// Accounts of a bank with a number, limited to the company's own and its
// head offices' when accounts are restricted to the local company.
const char* const kContasDoBanco =
    "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.AGENCIA A\n"
    " WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND A.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :conta\n"
    "   AND (:restringe = 0 OR C.CODIGO_EMPRESA = :empresa\n"
    "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa2))";

// The SQL may be empty here, as in edtContaContabilExit, where the text is chosen before the query
// is opened.
std::unique_ptr<db::TQuery> NovaQuery(const std::string& nome, const std::string& sql) {
    return ConsultaBoleto(nome, sql);
}

// Reads a NULL column as an empty string, so captions and edits can take the result directly. The
// field must belong to an open query.
std::string Texto(const db::TQuery& q, const std::string& campo) {
    const db::TField& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

}  // namespace

// Builds the controls and wires the handlers first and creates the queries last, so no handler
// that reads a query may run before the constructor ends.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar() {
    SetCaption("Título a Receber Detalhe - Boleto Complementar");
    // The caption is also the button's state: B_GravarClick compares it with "&Gravar" to choose
    // between saving and undoing. Changing this text means changing the comparison and the
    // SetCaption calls there too.
    B_Gravar = &forms::AddToolButton(*this, *ToolBar1, "B_Gravar", "&Gravar", "Gravar boleto complementar");
    B_Gravar->OnClick = [this](ui::TObject*) { B_GravarClick(); };
    B_Localiza->SetVisible(false);
    b_detalhe->OnClick = [this](ui::TObject*) { b_detalheClick(); };
    b_imprime->OnClick = [this](ui::TObject*) { b_imprimeClick(); };
    auto edit = [this](const char* nome) {
        auto* e = &ui::CreateControl<ui::TEdit>(*this, nome, this);
        e->SetTabStop(true);
        return e;
    };
    auto label = [this](const char* nome) { return &ui::CreateControl<ui::TLabel>(*this, nome, this); };
    auto botao = [this](const char* nome) { return &ui::CreateControl<ui::TButton>(*this, nome, this); };
    txtCliente = label("txtCliente");
    edtTitulo = edit("edtTitulo");
    edtContaContabil = edit("edtContaContabil");
    btnContaContabil = botao("btnContaContabil");
    txtDescricaoContaContabil = label("txtDescricaoContaContabil");
    edtEspecieCobranca = edit("edtEspecieCobranca");
    btnEspecieCobranca = botao("btnEspecieCobranca");
    txtDescricaoEspecieCobranca = label("txtDescricaoEspecieCobranca");
    edtBanco = edit("edtBanco");
    btnBanco = botao("btnBanco");
    txtDescricaoBanco = label("txtDescricaoBanco");
    edtContaCorrente = edit("edtContaCorrente");
    btnContaCorrente = botao("btnContaCorrente");
    txtDescricaoContaCorrente = label("txtDescricaoContaCorrente");
    edtDataVencimento = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataVencimento", this);
    edtDataVencimento->SetTabStop(true);
    cxRadioGroupValor = &ui::CreateControl<ui::TRadioGroup>(*this, "cxRadioGroupValor", this);
    cxRadioGroupValor->Items().Add("Aberto");
    cxRadioGroupValor->Items().Add("Atualizado");
    // Index 1, "Atualizado", is the starting choice. It is set before OnClick is attached because
    // MostraValor reads Q_Titulo, which is created further down. MostraValor and the save depend
    // on the order of these two items.
    cxRadioGroupValor->SetItemIndex(1);
    cxRadioGroupValor->OnClick = [this](ui::TObject*) { MostraValor(); };
    txtValor = label("txtValor");

    edtContaContabil->OnExit = [this](ui::TObject*) { edtContaContabilExit(); };
    edtEspecieCobranca->OnExit = [this](ui::TObject*) { edtEspecieCobrancaExit(); };
    edtBanco->OnEnter = [this](ui::TObject*) { edtBancoEnter(); };
    // Entering the account field also records the current bank as the old one.
    // edtEspecieCobrancaExit can run edtBancoExit without the bank field being entered, and the
    // comparison there then uses the bank last seen.
    edtContaCorrente->OnEnter = [this](ui::TObject*) { edtBancoEnter(); };
    edtBanco->OnExit = [this](ui::TObject*) { edtBancoExit(); };
    edtContaCorrente->OnExit = [this](ui::TObject*) { edtContaCorrenteExit(); };
    btnContaCorrente->OnClick = [this](ui::TObject*) { btnContaCorrenteClick(); };

    Q_NumeroTitulo = NovaQuery("Q_NumeroTitulo", kNumeroTitulo);
    Q_LocalizaTitulo = NovaQuery(
        "Q_LocalizaTitulo",
        "SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO LIKE :NUMERO_TITULO\n"
        "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
        "   AND SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO");
    Q_VerificaBoleto = NovaQuery("Q_VerificaBoleto",
                                 "SELECT * FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE sequencial_titulo_receber = :sequencial");
    Q_TituloReceberGerado = NovaQuery("Q_TituloReceberGerado", kTituloReceberGerado);
    Q_Titulo = NovaQuery("Q_Titulo", kTitulo);
    // Its update object holds no statements: rows change in memory only.
    Q_ParametrosPlugBoleto = NovaQuery("Q_ParametrosPlugBoleto", SqlParametrosBoleto(true));
    // The data source holds a plain pointer to the parameters query, which must stay alive as long
    // as the data source is in use.
    DS_ParametrosPlugBoleto = std::make_unique<db::TDataSource>(Q_ParametrosPlugBoleto.get());
    Q_Obs_Banco = NovaQuery("Q_Obs_Banco", SqlObservacaoPlugBoleto());
    // Q_Obs_Banco follows the current row of Q_ParametrosPlugBoleto through this link, so the
    // parameters query has to be opened first, as b_imprimeClick does.
    Q_Obs_Banco->SetDataSource(DS_ParametrosPlugBoleto.get());
    Q_SolicitaPlugBoleto = NovaQuery("Q_SolicitaPlugBoleto", SqlSolicitaPlugBoleto());
}

TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::~TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar() = default;

// Only unsigned whole numbers count. " 001 " gives 1, while an empty text, "12a" and "-5" all give
// 0. Callers therefore use 0 as "nothing usable was typed" and cannot tell a blank field from an
// invalid one.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::Numero(ui::TEdit* e) const {
    const std::string t = rtl::Trim(e->Text());
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atof(t.c_str());
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::Aviso(const std::string& texto) {
    ui::MessageBox(texto, kAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
}

// Q_Titulo is opened before anything else because MostraValor, NumeroProposto and the exit
// handlers take their values from its row. SequencialTitulo must be set before the form is shown;
// a key that finds no title raises an exception before any field is filled.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormShow(ui::TObject* Sender) {
    TF_Consult_Form5::FormShow(Sender);
    db::TQuery& t = *Q_Titulo;
    t.Close();
    t.ParamByName("sequencial").SetValue(rtl::Variant(SequencialTitulo));
    t.Open();
    if (t.IsEmpty()) throw rtl::Exception("Título " + rtl::FloatToStr(SequencialTitulo) + " não encontrado");
    txtCliente->SetCaption(Texto(t, "CODIGO_CLIENTE") + " - " + Texto(t, "RAZAO_SOCIAL_CLIENTE"));
    edtContaContabil->SetText(Texto(t, "CODIGO_EMPENHO"));
    txtDescricaoContaContabil->SetCaption(Texto(t, "DESCRICAO_EMPENHO"));
    edtEspecieCobranca->SetText(Texto(t, "ID_ESPECIE_COBRANCA"));
    txtDescricaoEspecieCobranca->SetCaption(Texto(t, "DESCRICAO_ESPECIE_COBRANCA"));
    // A title with a correspondent bank starts from that bank and its account, and any other title
    // from its own. The account key must come from the same pair as the displayed number, since
    // the save sends the key and not the number.
    if (t.FieldByName("BANCO_CORRESPONDENTE").IsNull()) {
        edtBanco->SetText(Texto(t, "CODIGO_BANCO"));
        edtContaCorrente->SetText(Texto(t, "NUMERO_CONTA"));
        v_sequencial_conta_corrente = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").IsNull()
                                          ? 0 : t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
        txtDescricaoBanco->SetCaption(Texto(t, "NOME_BANCO"));
        txtDescricaoContaCorrente->SetCaption(Texto(t, "NOME_CONTA_CORRENTE"));
    } else {
        edtBanco->SetText(Texto(t, "BANCO_CORRESPONDENTE"));
        edtContaCorrente->SetText(Texto(t, "NUMERO_CONTA_CORRES"));
        v_sequencial_conta_corrente = t.FieldByName("SEQ_CONTA_CORRESPONDENTE").IsNull()
                                          ? 0 : t.FieldByName("SEQ_CONTA_CORRESPONDENTE").AsFloat();
        txtDescricaoBanco->SetCaption(Texto(t, "NOME_BANCO_CORRESPONDENTE"));
        txtDescricaoContaCorrente->SetCaption(Texto(t, "NOME_CONTA_CORRES"));
    }
    // Keeps the bank as a number, which edtBancoExit later updates and compares with OldCodBanco.
    NewCodBanco = Numero(edtBanco);
    MostraValor();
    // Both dates are cut to whole days, so a title due today is not taken as overdue because of
    // the time of day.
    const rtl::TDateTime hoje = rtl::DateOf(DataHoraServidor());
    const rtl::TDateTime vencimento =
        t.FieldByName("DATA_VENCIMENTO").IsNull() ? hoje : rtl::DateOf(t.FieldByName("DATA_VENCIMENTO").AsDateTime());
    // Proposes the later of today and the original due date. With today on the 15th, a title due
    // on the 10th gets the 15th, and one due on the 20th keeps the 20th. A missing due date counts
    // as today.
    edtDataVencimento->SetDate(hoje > vencimento ? hoje : vencimento);
    // Works from the source title's number, so it needs the row opened above for the company,
    // customer and title species.
    v_numero_titulo = NumeroProposto(SequencialTitulo);
    edtTitulo->SetText(v_numero_titulo);
    // Detail and print need a generated title, so they stay off until a save has read one back.
    b_detalhe->SetEnabled(false);
    b_imprime->SetEnabled(false);
    B_Gravar->SetEnabled(true);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::FormClose() {
    // The observation query is closed before the parameters query it is linked to.
    Q_Obs_Banco->Close();
    Q_SolicitaPlugBoleto->Close();
    Q_ParametrosPlugBoleto->Close();
    Q_TituloReceberGerado->Close();
    Q_Titulo->Close();
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::MostraValor() {
    // The radio group can call this while no title is loaded, and there would be no row to read.
    if (!Q_Titulo->Active() || Q_Titulo->IsEmpty()) return;
    // Any index other than 1, including no selection, shows the open value. Both amounts came with
    // the Q_Titulo row, so switching the option runs no query and shows the values as they were
    // when the form opened. NULL appears as 0,00 in the display format.
    const char* campo = cxRadioGroupValor->ItemIndex() == 1 ? "VALOR_ATUALIZADO" : "VALOR_ABERTO";
    const db::TField& f = Q_Titulo->FieldByName(campo);
    txtValor->SetCaption(rtl::FormatFloat("###,###,##0.00", f.IsNull() ? 0.0 : f.AsFloat()));
}

// Raises the installment part of a title's number by one and looks for a title that already has
// the result. If one is found, the next round starts from that title, so with "123/2" taken the
// search goes on from its installment 2 to 3. Q_Titulo must be open with a row.
std::string TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::NumeroProposto(double Sequencial) {
    const db::TQuery& t = *Q_Titulo;
    const double empresa = t.FieldByName("CODIGO_EMPRESA").AsFloat();
    // A title found under the proposed number gives the next proposal; the
    // walk ends with a message when a number comes round again.
    std::vector<std::string> vistos;
    for (;;) {
        db::TQuery& q = *Q_NumeroTitulo;
        q.Close();
        q.ParamByName("sequencial").SetValue(rtl::Variant(Sequencial));
        q.Open();
        if (q.IsEmpty()) throw rtl::Exception("Título " + rtl::FloatToStr(Sequencial) + " não encontrado");
        // For "123/1" the query finds the separator at position 4, so INICIO_PARCELA is 5, and
        // with no third separator FIM_PARCELA is -1. The text "-1" has length 2, so the prefix
        // takes 5 - 2 = 3 characters, "123". A number without a separator gives INICIO_PARCELA 1
        // and a length of -1, which Oracle returns as NULL, so the prefix is empty.
        const std::string prefixo = Texto(q, "PREFIXO");
        // A suffix exists only when the number has a third separator. With that separator at
        // position 7, FIM_PARCELA is 6 and the suffix starts at position 8.
        const std::string sufixo = Texto(q, "SUFIXO");
        // A missing installment counts as 1, so the first proposal is then 2.
        const double parcela = (q.FieldByName("PARCELA").IsNull() ? 1.0 : q.FieldByName("PARCELA").AsFloat()) + 1;
        // Without a prefix there is nothing to put before the installment, so the raised
        // installment itself is passed in the prefix's place.
        std::string numero = !rtl::Trim(prefixo).empty()
                                 ? FormataNumeroTitulo(prefixo, "", "", empresa, parcela)
                                 : FormataNumeroTitulo(rtl::FloatToStr(parcela), "", "", empresa, parcela);
        if (!sufixo.empty()) numero += "/" + sufixo;
        for (const std::string& v : vistos)
            if (v == numero) {
                // Abort raises EAbort and leaves the method without a return value, so no number
                // already tried is ever proposed.
                Aviso("Não foi possível propor um número livre para o título (" + numero + ").");
                rtl::Abort();
            }
        // Recorded before the lookup, so a later round that forms the same number is stopped by
        // the check above instead of looping forever.
        vistos.push_back(numero);
        db::TQuery& l = *Q_LocalizaTitulo;
        l.Close();
        l.ParamByName("NUMERO_TITULO").SetAsString(numero);
        // Numbers only collide within the same company, customer and title species. The same
        // number under another customer does not block the proposal.
        l.ParamByName("CODIGO_EMPRESA").SetValue(t.FieldByName("CODIGO_EMPRESA").Value());
        l.ParamByName("CODIGO_CLIENTE").SetValue(t.FieldByName("CODIGO_CLIENTE").Value());
        l.ParamByName("SEQUENCIAL_ESPECIE_TITULO").SetValue(t.FieldByName("SEQUENCIAL_ESPECIE_TITULO").Value());
        l.Open();
        const double achado = l.IsEmpty() ? 0 : l.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
        if (achado <= 0) return numero;
        // The next round reads prefix, suffix and installment from the title just found, not from
        // the source title.
        Sequencial = achado;
    }
}

// Checks the typed account as soon as the field is left. A blank or non-numeric entry skips the
// check, and the save later sends NULL for it.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaContabilExit() {
    const double conta = Numero(edtContaContabil);
    if (conta == 0) return;
    const rtl::Variant descricao = BuscaValorCampo("KORVA_GER.EMPENHO", "descricao", "codigo_empenho", "", rtl::Variant(conta));
    txtDescricaoContaContabil->SetCaption(descricao.IsNull() ? std::string() : descricao.AsString());
    auto q = NovaQuery("Q_Empenho", "");
    // With the unified chart of accounts, the code must also be an accounting account of the
    // title's company or of a company that has it as a branch, and that account must have no
    // children. An account that fails any of these conditions returns no row and is reported below
    // as deactivated.
    if (plano_contas_unificado != 0) {
        q->SQL().SetText(
            "SELECT e.ativo, e.tipo_empenho_financeiro FROM KORVA_GER.EMPENHO e, KORVA_FIS.CONTA_CONTABIL cc\n"
            " WHERE e.codigo_empenho = :conta AND e.codigo_empenho = cc.conta\n"
            "   AND (cc.codigo_empresa = :empresa OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM KORVA_FIS.FILIAL f\n"
            "        WHERE f.codigo_empresa_filial = :empresa2))\n"
            "   AND KORVA_FIS.PKG_CONTA_CONTABIL.possui_filhos(cc.codigo_conta_contabil) = 0");
        q->ParamByName("empresa").SetValue(Q_Titulo->FieldByName("CODIGO_EMPRESA").Value());
        q->ParamByName("empresa2").SetValue(Q_Titulo->FieldByName("CODIGO_EMPRESA").Value());
    } else {
        q->SQL().SetText("SELECT ativo, tipo_empenho_financeiro FROM KORVA_GER.EMPENHO WHERE codigo_empenho = :conta");
    }
    // Bound after the branches because both statements use :conta, while only the unified one has
    // the company parameters.
    q->ParamByName("conta").SetValue(rtl::Variant(conta));
    q->Open();
    const bool unificado = plano_contas_unificado != 0;
    std::string erro;
    // IsEmpty is tested first so that the fields are read only when there is a row. An unknown
    // code gets the same message as an inactive one.
    if (q->IsEmpty() || q->FieldByName("ativo").AsInteger() == 0)
        erro = unificado ? "Conta Contábil Desativada!!" : "Empenho Desativado!!";
    else if (q->FieldByName("tipo_empenho_financeiro").AsInteger() == 0)
        erro = unificado ? "Conta Contábil não ativada para Financeiro!!" : "Empenho não ativado para Financeiro!!";
    if (!erro.empty()) {
        Aviso(erro);
        // Focus goes back to the field before the abort, since no line after Abort runs.
        if (edtContaContabil->CanFocus()) edtContaContabil->SetFocus();
        rtl::Abort();
    }
}

// Reloads what depends on the collection species: its description, the account and, for some
// species, the bank together with whether it can be edited.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtEspecieCobrancaExit() {
    if (rtl::Trim(edtEspecieCobranca->Text()).empty()) {
        txtDescricaoEspecieCobranca->SetCaption("< Todos >");
        return;
    }
    const double especie = Numero(edtEspecieCobranca);
    auto q = NovaQuery("Q_Especie", "SELECT Descricao, tipo, codigo_banco FROM KORVA_FIN.ESPECIE_COBRANCA "
                                    "WHERE ID_ESPECIE_COBRANCA = :especie");
    q->ParamByName("especie").SetValue(rtl::Variant(especie));
    q->Open();
    txtDescricaoEspecieCobranca->SetCaption(q->IsEmpty() ? std::string() : Texto(*q, "Descricao"));
    // The account is cleared before the bank is set because edtBancoExit may fill in the bank's
    // default account. Clearing afterwards would erase it.
    edtContaCorrente->SetText("");
    txtDescricaoContaCorrente->SetCaption("");
    v_sequencial_conta_corrente = 0;
    // A species of type "CO" dictates its own bank, but only when the source title has no
    // correspondent bank. Otherwise the user may still change the bank.
    const bool travaBanco = !q->IsEmpty() && rtl::Trim(Texto(*q, "tipo")) == "CO" &&
                            Q_Titulo->FieldByName("BANCO_CORRESPONDENTE").IsNull();
    if (travaBanco) {
        edtBanco->SetText(Texto(*q, "codigo_banco"));
        edtBancoExit();
        // Makes the bank just set the old one, so leaving the bank field later without a change is
        // not taken as a new choice.
        edtBancoEnter();
    }
    // Runs for every species found or not, so moving from a "CO" species to another one unlocks
    // the bank again.
    edtBanco->SetEnabled(!travaBanco);
    btnBanco->SetEnabled(!travaBanco);
    edtBanco->SetColor(travaBanco ? ui::clBtnFace : ui::clWindow);
}

// Remembers the bank on entry so that edtBancoExit can tell a change from a mere pass through the
// field.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoEnter() { OldCodBanco = Numero(edtBanco); }

// Validates the bank, shows its name and may propose an account. A blank or unknown bank ends in
// Abort, so in those cases no code after the call runs in a caller such as edtEspecieCobrancaExit.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtBancoExit() {
    const double banco = Numero(edtBanco);
    if (banco == 0) {
        NewCodBanco = 0;
        txtDescricaoBanco->SetCaption("");
        rtl::Abort();
    }
    const rtl::Variant nome = BuscaValorCampo("KORVA_FIN.BANCO", "Nome", "codigo_banco", "", rtl::Variant(banco));
    if (nome.IsNull()) {
        Aviso("Banco inválido! Verifique!");
        rtl::Abort();
    }
    txtDescricaoBanco->SetCaption(nome.AsString());
    NewCodBanco = banco;
    const rtl::Variant conta = ValorConfiguracao("conta_corrente_titulo_receber");
    // The default account is proposed only when the configuration is 1 and the bank really
    // changed. Entering with bank 10 and leaving with 20 looks for one; leaving with 10 again
    // returns here and keeps the account already chosen.
    if (conta.IsNull() || conta.AsInteger() != 1 || NewCodBanco == OldCodBanco) return;
    auto q = NovaQuery("Q_ContaPadrao",
                       "SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NUMERO_CONTA, C.NOME FROM KORVA_FIN.BANCO B, KORVA_FIN.CONTA_CORRENTE C\n"
                       " WHERE B.CODIGO_BANCO = :banco AND C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
                       "   AND (:restringe = 0 OR C.CODIGO_EMPRESA = :empresa OR C.CODIGO_EMPRESA IN\n"
                       "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :empresa2))");
    q->ParamByName("banco").SetValue(rtl::Variant(banco));
    q->ParamByName("restringe").SetAsInteger(nUtilizaEmpresaLocal == 1 ? 1 : 0);
    q->ParamByName("empresa").SetValue(Q_Titulo->FieldByName("CODIGO_EMPRESA").Value());
    q->ParamByName("empresa2").SetValue(Q_Titulo->FieldByName("CODIGO_EMPRESA").Value());
    q->Open();
    // A bank without a default account, or one whose account has no number, leaves the account
    // fields as they were.
    if (!q->IsEmpty() && !q->FieldByName("NUMERO_CONTA").IsNull()) {
        v_sequencial_conta_corrente = q->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
        edtContaCorrente->SetText(Texto(*q, "NUMERO_CONTA"));
        txtDescricaoContaCorrente->SetCaption(Texto(*q, "NOME"));
    }
}

// Counts the bank's accounts that have this number and hands back the key and name of the first
// one read. With no match the outputs are not touched, so callers must initialise them. Either
// pointer may be null when the caller does not need that value.
double TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::ContasDoBanco(double banco, const std::string& conta,
                                                                         double* chave, std::string* nome) {
    auto q = NovaQuery("Q_ContasBanco", kContasDoBanco);
    // The company only matters when accounts are restricted to the local one. With :restringe at 0
    // the SQL condition is already true and the company comparison has no effect.
    const rtl::Variant empresa = Q_Titulo->FieldByName(nUtilizaEmpresaLocal == 1 ? "CODIGO_EMPRESA_LOCAL" : "CODIGO_EMPRESA").Value();
    q->ParamByName("banco").SetValue(rtl::Variant(banco));
    q->ParamByName("conta").SetAsString(conta);
    q->ParamByName("restringe").SetAsInteger(nUtilizaEmpresaLocal == 1 ? 1 : 0);
    q->ParamByName("empresa").SetValue(empresa);
    q->ParamByName("empresa2").SetValue(empresa);
    q->Open();
    double n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        if (n == 0) {
            if (chave) *chave = q->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
            if (nome) *nome = Texto(*q, "NOME");
        }
        ++n;
    }
    return n;
}

// Turns the typed number into an account key. One match gives its key and name, no match leaves 0
// and an empty name, and two or more send the user to the search, because the number alone does
// not say which account is meant.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::edtContaCorrenteExit() {
    const std::string conta = rtl::Trim(edtContaCorrente->Text());
    if (conta.empty() || Numero(edtContaCorrente) == 0) {
        v_sequencial_conta_corrente = 0;
        txtDescricaoContaCorrente->SetCaption("");
        return;
    }
    try {
        double chave = 0;
        std::string nome;
        const double n = ContasDoBanco(Numero(edtBanco), conta, &chave, &nome);
        if (n < 2) {
            v_sequencial_conta_corrente = chave;
            txtDescricaoContaCorrente->SetCaption(nome);
            return;
        }
        Aviso("Existem várias contas correntes com o número informado..\n Informe a conta corrente desejada na pesquisa "
              "a seguir!");
        btnContaCorrenteClick();
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // Any other failure ends as "no account": the text, name and key are cleared together so
        // that they never disagree.
        edtContaCorrente->SetText("");
        txtDescricaoContaCorrente->SetCaption("");
        v_sequencial_conta_corrente = 0;
    }
}

// Lets the user pick among the accounts of the typed bank and takes the key from the search. It
// also serves edtContaCorrenteExit when a number matches several accounts.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::btnContaCorrenteClick() {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(
        "SELECT C.NUMERO_CONTA \"Conta\", C.NOME \"Nome\", B.NOME \"Banco\", A.NOME \"Agência\", "
        "C.SEQUENCIAL_CONTA_CORRENTE \"ID\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.AGENCIA A, KORVA_FIN.BANCO B\n"
        " WHERE A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA AND B.CODIGO_BANCO = A.CODIGO_BANCO\n"
        "   AND A.CODIGO_BANCO = " + rtl::FloatToStr(Numero(edtBanco)) + " AND UPPER(C.NOME) LIKE :WordSearch\n"
        " ORDER BY C.NUMERO_CONTA");
    // The result is the fifth selected column, the "ID" with the account key. Adding or moving
    // columns in the SELECT above requires changing this index.
    p.ResultField = 5;
    p.WordSearch = true;
    const rtl::Variant chave = p.Open();
    // No choice in the search clears the account, including one that was set before.
    if (chave.IsNull()) {
        edtContaCorrente->SetText("");
        txtDescricaoContaCorrente->SetCaption("");
        v_sequencial_conta_corrente = 0;
        return;
    }
    // The key is stored first, and number and name are then read back by that key, so the screen
    // shows exactly the account that was picked even when another one has the same number.
    v_sequencial_conta_corrente = chave.AsFloat();
    const rtl::Variant numero = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA", "SEQUENCIAL_CONTA_CORRENTE", "", chave);
    const rtl::Variant nome = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NOME", "SEQUENCIAL_CONTA_CORRENTE", "", chave);
    edtContaCorrente->SetText(numero.IsNull() ? std::string() : numero.AsString());
    txtDescricaoContaCorrente->SetCaption(nome.IsNull() ? std::string() : nome.AsString());
}

// Does both the save and the undo, chosen by the button's caption. The save validates bank and
// account, settles the account key, runs the database block and switches to undo once the new
// title is read back. The undo goes the opposite way.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::B_GravarClick() {
    if (B_Gravar->Caption() == "&Gravar") {
        const double banco = Numero(edtBanco);
        // Checked again here because the save does not rely on the bank field's exit handler
        // having run for the current text.
        if (banco == 0 || BuscaValorCampo("KORVA_FIN.BANCO", "codigo_banco", "codigo_banco", "", rtl::Variant(banco)).IsNull()) {
            Aviso("Banco inválido! Verifique!");
            if (edtBanco->CanFocus()) edtBanco->SetFocus();
            rtl::Abort();
        }
        double chave = 0;
        // The typed number must exist at this bank. A blank account matches no row in the SQL
        // comparison and is refused with the same message.
        if (ContasDoBanco(banco, rtl::Trim(edtContaCorrente->Text()), &chave, nullptr) < 1) {
            Aviso("Número da conta inválido ou não pertence ao Banco! Verifique!");
            if (edtContaCorrente->CanFocus()) edtContaCorrente->SetFocus();
            rtl::Abort();
        }
        // A key kept from an account of another bank gives way to this bank's account of that number.
        auto doBanco = NovaQuery("Q_ContaDoBanco",
                                 "SELECT 1 FROM KORVA_FIN.CONTA_CORRENTE C, KORVA_FIN.AGENCIA A WHERE A.SEQUENCIAL_AGENCIA = "
                                 "C.SEQUENCIAL_AGENCIA AND C.SEQUENCIAL_CONTA_CORRENTE = :conta AND A.CODIGO_BANCO = :banco");
        doBanco->ParamByName("conta").SetValue(rtl::Variant(v_sequencial_conta_corrente));
        doBanco->ParamByName("banco").SetValue(rtl::Variant(banco));
        doBanco->Open();
        if (doBanco->IsEmpty()) v_sequencial_conta_corrente = 0;
        // If key 51 was picked at bank 10 and the bank was then changed to 20, the query finds
        // nothing, the key drops to 0 and the account found above for bank 20 is used. A key that
        // does belong to the bank is kept, which preserves the user's pick among accounts with the
        // same number.
        if (v_sequencial_conta_corrente == 0) v_sequencial_conta_corrente = chave;
        auto bloco = NovaQuery("Q_GeraComplementar",
                               "begin\n"
                               "  KORVA_FIN.PKG_TITULO_RECEBER.gera_titulo_complementar(:p_sequencial_titulo_receber, "
                               ":p_numero_titulo, :p_conta_contabil, :p_especie_cobranca, :p_banco, :p_conta_corrente, "
                               ":p_data_vencimento, :p_origem_processo, :p_tipo_valor);\n"
                               "  commit;\n"
                               "end;");
        bloco->ParamByName("p_sequencial_titulo_receber").SetValue(rtl::Variant(SequencialTitulo));
        bloco->ParamByName("p_numero_titulo").SetAsString(rtl::Trim(edtTitulo->Text()));
        // An account field with no usable number goes as NULL, since 0 would be read as a code.
        bloco->ParamByName("p_conta_contabil").SetValue(Numero(edtContaContabil) == 0 ? rtl::Variant::Null()
                                                                                      : rtl::Variant(Numero(edtContaContabil)));
        bloco->ParamByName("p_especie_cobranca").SetValue(rtl::Variant(Numero(edtEspecieCobranca)));
        bloco->ParamByName("p_banco").SetValue(rtl::Variant(banco));
        bloco->ParamByName("p_conta_corrente").SetValue(rtl::Variant(v_sequencial_conta_corrente));
        bloco->ParamByName("p_data_vencimento").SetValue(rtl::Variant::FromDate(edtDataVencimento->Date()));
        bloco->ParamByName("p_origem_processo").SetAsString(v_origem_processo);
        // "VT" goes with "Atualizado" and "VA" with "Aberto". The amount itself is not sent, only
        // the option, so the caption in txtValor is for display.
        bloco->ParamByName("p_tipo_valor").SetAsString(cxRadioGroupValor->ItemIndex() == 1 ? "VT" : "VA");
        ExecutaEmTransacao(*bloco);
        // The outcome is judged by what the database now holds, not by the call having returned.
        // The button becomes undo, and detail and print open, only when a generated title is
        // found.
        Q_TituloReceberGerado->Close();
        Q_TituloReceberGerado->ParamByName("sequencial").SetValue(rtl::Variant(SequencialTitulo));
        Q_TituloReceberGerado->Open();
        if (!Q_TituloReceberGerado->IsEmpty()) {
            ui::MessageBox("Conversão realizada com sucesso! Gerado a Chave " +
                               Texto(*Q_TituloReceberGerado, "SEQUENCIAL_TITULO_RECEBER"),
                           "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
            B_Gravar->SetCaption("&Desfazer");
            b_detalhe->SetEnabled(true);
            b_imprime->SetEnabled(true);
        }
        return;
    }
    if (ui::MessageBox("Deseja realmente desfazer a Conversão do Título?", "Confirmação",
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // Reads the generated title from the query that the save left open, which is why it must not
    // be closed while the button says "&Desfazer".
    Q_VerificaBoleto->Close();
    Q_VerificaBoleto->ParamByName("sequencial").SetValue(
        Q_TituloReceberGerado->FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    Q_VerificaBoleto->Open();
    // A stored slip row blocks the undo, so the check has to come before the delete block, which
    // commits on its own.
    if (!Q_VerificaBoleto->IsEmpty()) {
        ui::MessageBox("Operação não permitida o boleto já foi impresso!", "Erro", ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    auto bloco = NovaQuery("Q_ExcluiComplementar",
                           "begin\n  KORVA_FIN.PKG_TITULO_RECEBER.exclui_titulo_complementar(:p_sequencial_titulo_receber);\n"
                           "  commit;\nend;");
    // The undo is addressed by the source title's key, as the save was, and not by the key of the
    // generated title.
    bloco->ParamByName("p_sequencial_titulo_receber").SetValue(rtl::Variant(SequencialTitulo));
    ExecutaEmTransacao(*bloco);
    // The parameter still holds the source title from the earlier open, so it is not set again. An
    // empty result confirms that the generated title is gone, and only then does the screen return
    // to its saving state.
    Q_TituloReceberGerado->Close();
    Q_TituloReceberGerado->Open();
    if (Q_TituloReceberGerado->IsEmpty()) {
        ui::MessageBox("Conversão desfeita com sucesso!", "Informação", ui::MB_OK | ui::MB_ICONINFORMATION);
        B_Gravar->SetCaption("&Gravar");
        b_detalhe->SetEnabled(false);
        b_imprime->SetEnabled(false);
    }
}

// Queries the generated title again so the window shows its present values, for example a bank
// number assigned after the save. The text is a snapshot placed in the label before the window
// opens.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_detalheClick() {
    Q_TituloReceberGerado->Close();
    Q_TituloReceberGerado->ParamByName("sequencial").SetValue(rtl::Variant(SequencialTitulo));
    Q_TituloReceberGerado->Open();
    auto& form = ui::Application().CreateForm<TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza>(
        "F_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza");
    const db::TQuery& g = *Q_TituloReceberGerado;
    if (!g.IsEmpty())
        form.lblDetalhes->SetCaption("Chave: " + Texto(g, "SEQUENCIAL_TITULO_RECEBER") + "\nNúmero: " +
                                     Texto(g, "NUMERO_TITULO") + "\nValor: " +
                                     rtl::FormatFloat(",0.00", g.FieldByName("VALOR").AsFloat()) +
                                     "\nValor Atualizado: " +
                                     rtl::FormatFloat(",0.00", g.FieldByName("VALOR_ATUALIZADO").AsFloat()) +
                                     "\nNosso Número: " + Texto(g, "NUMERO_TITULO_BANCO"));
    try {
        form.ShowModal();
    } catch (...) {
        // The application owns the created form, so it is freed here as well as on the normal
        // path. The exception then goes on to the caller.
        ui::Application().FreeComponent(form);
        throw;
    }
    ui::Application().FreeComponent(form);
}

// The dialog lives only for this call and is released on return or on an exception. Title and
// options must be set before ShowModal, which holds control until the user closes it. Telas may be
// null, in which case the dialog falls back to an object whose members do nothing.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::AbreDialogoBoleto(double SequencialNovo) {
    auto dialogo = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto>("F_Titulo_Receber_Novo_Detalhe_Boleto");
    dialogo->LigaTelas(Telas);
    dialogo->setSequencialTitulo(SequencialNovo);
    dialogo->habilitaOpcaoValorDocumento(DescontoAbatimentoBoleto == 1);
    dialogo->ShowModal();
}

// Used for a title that already has a slip and whose account does not go through the web service.
// The company must be set on the slip run before the call.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::AbreBoletoGerado(double SequencialNovo) {
    TF_eDocImpressaoBoleto impressao;
    impressao.Empresa = CodigoEmpresaLista;
    return impressao.ImprimeBoletoGerado(SequencialNovo, true);
}

// Chooses among three routes. A title with a stored slip on a "PM" or "PA" account is registered
// and sent to print through the web service, one with a stored slip on another account goes to
// AbreBoletoGerado, and one without a slip goes to the dialog after the approval check.
void TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar::b_imprimeClick() {
    Q_TituloReceberGerado->Close();
    Q_TituloReceberGerado->ParamByName("sequencial").SetValue(rtl::Variant(SequencialTitulo));
    Q_TituloReceberGerado->Open();
    if (Q_TituloReceberGerado->IsEmpty()) return;
    const db::TQuery& g = *Q_TituloReceberGerado;
    const rtl::Variant novo = g.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
    Q_VerificaBoleto->Close();
    Q_VerificaBoleto->ParamByName("sequencial").SetValue(novo);
    Q_VerificaBoleto->Open();
    if (!Q_VerificaBoleto->IsEmpty()) {
        const rtl::Variant tipo = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "TIPO_REMESSA", "SEQUENCIAL_CONTA_CORRENTE",
                                                  "", g.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
        // An account without a remittance type reads as "" and so takes the route outside the web
        // service. Trim keeps padding in the column from hiding a match.
        const std::string remessa = tipo.IsNull() ? std::string() : rtl::Trim(tipo.AsString());
        if (remessa == "PM" || remessa == "PA") {
            db::TQuery& p = *Q_ParametrosPlugBoleto;
            p.Close();
            p.ParamByName("TITULO_RECEBER").SetValue(novo);
            p.ParamByName("OPCAO_VALOR").SetAsInteger(0);
            // The base date is today's server date without its time, since no dialog asks the user
            // for one on this route.
            p.ParamByName("DATA_BASE").SetValue(rtl::Variant::FromDate(rtl::DateOf(DataHoraServidor())));
            p.Open();
            // Closed and opened again after the parameters query so that it is read for the title
            // just loaded and not for an earlier one.
            Q_Obs_Banco->Close();
            Q_Obs_Banco->Open();
            // Registration comes before the print request below, which is opened for the same
            // title only once this call has returned.
            RegistraBoletosPlugBoleto(p, Q_Obs_Banco.get(), nullptr);
            db::TQuery& s = *Q_SolicitaPlugBoleto;
            s.Close();
            s.ParamByName("TITULO_RECEBER").SetValue(p.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
            s.Open();
            SolicitaImpressaoLotePlugBoleto(s, "Print", "", nullptr);
            return;
        }
        AbreBoletoGerado(novo.AsFloat());
        return;
    }
    // The correspondent account takes precedence when the title has one, the same choice FormShow
    // makes for the fields.
    const rtl::Variant conta = g.FieldByName("SEQ_CONTA_CORRESPONDENTE").IsNull()
                                   ? g.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value()
                                   : g.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value();
    // A false result stops here and the dialog is not opened. Missing account or species keys are
    // passed as 0.
    if (!VerificaHomologacaoBoleto(Texto(g, "NUMERO_CONTA"), true, conta.IsNull() ? 0 : conta.AsFloat(),
                                   g.FieldByName("ID_ESPECIE_COBRANCA").IsNull() ? 0 : g.FieldByName("ID_ESPECIE_COBRANCA").AsFloat()))
        return;
    AbreDialogoBoleto(novo.AsFloat());
}

// The window has only this label and runs no query of its own. b_detalheClick fills the text
// before showing it, and with no generated title the label stays as created.
TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza::TF_Titulo_Receber_Novo_Detalhe_Boleto_Visualiza() {
    SetCaption("Detalhes Título Receber");
    lblDetalhes = &ui::CreateControl<ui::TLabel>(*this, "lblDetalhes", this);
}
