// TF_Titulo_Pagar_Detalhe: the editor's own "&Grava", the payee of the title,
// its contract, student-registration and export sales-order links.
#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;
using namespace detalhe_pagar;

// A null column reads as an empty string, so callers can trim, compare and join the text without
// testing for null first.
std::string Texto(const db::TField& f) { return f.IsNull() ? std::string() : f.AsString(); }

// Gives an edit the F3 key as a second way to press its search button. The key tests Enabled
// first, so when HabilitaFavorecido turns the payee button off, F3 goes off with it. The button is
// captured as a plain pointer and must live as long as the edit.
void F3(ui::TDBEdit* edit, ui::TButton* botao) {
    edit->OnKeyDown = [botao](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        if (Key == ui::VK_F3 && botao->Enabled()) botao->Click();
    };
}

// The payee columns a look-up fills (and a failed one clears in part).
const char* const SqlFavorecido =
    "SELECT FAV.ID_ENTIDADE, FAV.RAZAO_SOCIAL, NVL(CCE.CNPJ_CPF, FAV.CGC) CGC, FAV.TIPO_PESSOA,\n"
    "       CCE.CODIGO_BANCO, CCE.CODIGO_AGENCIA, CCE.DIGITO_AGENCIA, CCE.CONTA_CORRENTE, CCE.DIGITO_CONTA,\n"
    "       B.NOME NOME_BANCO, CCE.TIPO_PESSOA TIPO_PESSOA_FAVORECIDO, CCE.ID_CONTA_CORRENTE_ENTIDADE\n"
    "  FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE\n"
    "  JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE\n"
    "  JOIN KORVA_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = CCE.CODIGO_BANCO\n"
    " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND FAV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO\n"
    "   AND NVL(CCE.ATIVA, 1) = 1 AND FAV.SITUACAO = 'A'\n"
    " ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE";

}  // namespace

// ---------------------------------------------------------------- save

void TF_Titulo_Pagar_Detalhe::B_GravaClick(ui::TObject* Sender) {
    db::TQuery& d = *MainTable;
    // Trimmed first, so a number made of blanks is refused like a null one. Both checks come
    // before the row is touched, and Abort ends the click with nothing stored.
    if (rtl::Trim(Texto(d.FieldByName("NUMERO_TITULO"))).empty()) {
        ui::MessageDlg("Numero do Titulo Precisa Ser Preenchido !", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    if (rtl::Trim(Texto(d.FieldByName("CODIGO_ESPECIE"))).empty()) {
        ui::MessageDlg("Espécie de Título não permitida para o usuário! Por favor, verifique!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    forms::PoeEmEdicao(d);
    // With utiliza_devolucao at 1 the editor stores through its own Gravar and closes itself.
    // Otherwise, also when there is no Lista, the base class's click does the work.
    if (Lista && Lista->utiliza_devolucao == 1) {
        // Runs ahead of Gravar, so a change it makes to the row, or an Abort it raises, still
        // comes before the store.
        ExecutaOnExit();
        Gravar();
        // stored and committed: the editor closes on the stored row, with nothing left to ask about
        if (d.State() == db::dsEdit) d.Cancel();
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

// Stores the title in one transaction, handing OnCommit on to the helper. An exception from the
// store skips the return to edit state below, so callers can count on that state only after a
// normal return.
void TF_Titulo_Pagar_Detalhe::Gravar() {
    forms::GravaEmTransacao(*MainTable, OnCommit);
    // stored and committed, the row goes back to edit state for the editor's next change
    forms::PoeEmEdicao(*MainTable);
}

// ---------------------------------------------------------------- payee

void TF_Titulo_Pagar_Detalhe::HabilitaFavorecido(bool Sim) {
    // The edit and its button are switched as a pair, since either one left on would still let the
    // payee be changed. The button also rules the F3 key.
    edtFavorecido->SetEnabled(Sim);
    btnFavorecido->SetEnabled(Sim);
    edtFavorecido->SetColor(Sim ? ui::clWindow : ui::clBtnFace);
}

// Lets the user pick the payee among the active accounts registered for the title's supplier,
// writes the code into the row and then has edtFavorecidoExit fill in the rest.
void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick(ui::TObject*) {
    db::TQuery& d = *MainTable;
    // The supplier number is pasted into the search text below, and payees are registered per
    // supplier, so without one there is nothing to search.
    if (d.FieldByName("CODIGO_FORNECEDOR").IsNull()) {
        ui::MessageDlg("Informe o Fornecedor!", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    Foca(edtFavorecido);
    // the search dialog takes no parameters: the supplier goes in as the number it is
    const std::string fornecedor = rtl::FormatFloat("0", d.FieldByName("CODIGO_FORNECEDOR").AsFloat());
    const Variant codigo = F_PesquisaGlobal5->Open(
        "SELECT FAV.CODIGO_FORNECEDOR \"Código\", FAV.RAZAO_SOCIAL \"Razão Social\",\n"
        "       CCE.CONTA_CORRENTE || '-' || CCE.DIGITO_CONTA \"Conta\",\n"
        "       CCE.CODIGO_AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\", NVL(CCE.CNPJ_CPF, FAV.CGC) \"CNPJ\"\n"
        "  FROM KORVA_FIN.CONTA_CORRENTE_ENTIDADE CCE\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE\n"
        "  JOIN KORVA_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO\n"
        " WHERE F.CODIGO_FORNECEDOR = " + fornecedor + " AND NVL(CCE.ATIVA, 1) = 1",
        1, 2, 3, pgWordSearch, "");
    // A null answer means nothing was picked; returning before PoeEmEdicao leaves the row as it
    // was.
    if (codigo.IsNull()) return;
    forms::PoeEmEdicao(d);
    d.FieldByName("CODIGO_FAVORECIDO").SetValue(codigo);
    // Setting the field from code does not fire the edit's OnExit, so the look-up is called
    // directly. Without it the new code would stand beside the previous payee's name and account.
    edtFavorecidoExit(edtFavorecido);
}

// Looks the payee up by supplier and payee code together and copies its name, document and account
// into the title. A null or zero code means the title has no separate payee, the same test
// TipoPessoaDoDocumento uses, and ends the look-up with the row untouched.
void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    const db::TField& codigo = d.FieldByName("CODIGO_FAVORECIDO");
    if (codigo.IsNull() || codigo.AsFloat() == 0) return;
    auto q = NovaQuery(SqlFavorecido);
    Poe(*q, "CODIGO_FORNECEDOR", d.FieldByName("CODIGO_FORNECEDOR").Value());
    Poe(*q, "CODIGO_FAVORECIDO", codigo.Value());
    // One payee can have several active accounts for the same supplier. Only the first row is
    // read, and the ORDER BY makes that the lowest account id: with accounts 12 and 40, number 12
    // is taken.
    q->Open();
    // Needed before either branch, because a failed look-up writes to the row as well as a good
    // one.
    forms::PoeEmEdicao(d);
    if (q->IsEmpty()) {
        // Blanks the five columns shown on the page, so the previous payee's data does not stay
        // beside a code that was not found. The code itself is left in the row.
        for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            d.FieldByName(c).Clear();
        ui::MessageDlg("Favorecido inválido, ou não ativo no Sistema!", ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    // Null parts join as empty text. Bank 237 gives 237- followed by its name, and just 237- when
    // the left join finds no BANCO row.
    auto campo = [&](const char* c) { return Texto(q->FieldByName(c)); };
    d.FieldByName("RAZAO_FAVORECIDO").SetValue(q->FieldByName("RAZAO_SOCIAL").Value());
    d.FieldByName("CGC_FAVORECIDO").SetValue(q->FieldByName("CGC").Value());
    d.FieldByName("BANCO_FAV").SetValue(Variant(campo("CODIGO_BANCO") + "-" + campo("NOME_BANCO")));
    d.FieldByName("CODIGO_AGENCIA_FAV").SetValue(Variant(campo("CODIGO_AGENCIA") + "-" + campo("DIGITO_AGENCIA")));
    d.FieldByName("CONTA_CORRENTE_FAV").SetValue(Variant(campo("CONTA_CORRENTE") + "-" + campo("DIGITO_CONTA")));
    // The joined texts above are for display. These columns keep the same account in separate
    // parts, and the payment-form page reads TIPO_PESSOA_FAVORECIDO_CCE when the document does not
    // tell the person type.
    d.FieldByName("CODIGO_BANCO_FAVORECIDO_CCE").SetValue(q->FieldByName("CODIGO_BANCO").Value());
    d.FieldByName("TIPO_PESSOA_FAVORECIDO_CCE").SetValue(q->FieldByName("TIPO_PESSOA_FAVORECIDO").Value());
    d.FieldByName("CONTA_FAVORECIDO_CCE").SetValue(q->FieldByName("CONTA_CORRENTE").Value());
    d.FieldByName("DIGITO_CONTA_FAVORECIDO_CCE").SetValue(q->FieldByName("DIGITO_CONTA").Value());
    d.FieldByName("AGENCIA_FAVORECIDO_CCE").SetValue(q->FieldByName("CODIGO_AGENCIA").Value());
    d.FieldByName("DIGITO_AGENCIA_CCE").SetValue(q->FieldByName("DIGITO_AGENCIA").Value());
    // the account chosen is stored with the code, so the stored title shows the same payee
    d.FieldByName("ID_CONTA_CORRENTE_ENTIDADE").SetValue(q->FieldByName("ID_CONTA_CORRENTE_ENTIDADE").Value());
    // The person type is that of the account, just as the account's own document comes first in
    // CGC. Anything but J, a null included, is labelled and masked as a CPF.
    const bool juridica = campo("TIPO_PESSOA_FAVORECIDO") == "J";
    L_CgcFavorecido->SetCaption(juridica ? "CNPJ" : "CPF");
    const Variant mascara = ValorConfiguracao(juridica ? "MASCARA_CNPJ" : "MASCARA_CPF");
    // A missing configuration value gives an empty mask, so the document is shown unformatted
    // rather than in the previous payee's mask.
    d.FieldByName("CGC_FAVORECIDO").SetEditMask(mascara.IsNull() ? std::string() : mascara.AsString());
}

// ---------------------------------------------------------------- contract, registration, sales order

void TF_Titulo_Pagar_Detalhe::MostraVinculosOrigem(const std::string& Origem) {
    // Shows the link controls that suit the title's origin: the contract for T, unless the title
    // has an exchange contract, and the document with its search for C. Another value, such as the
    // empty one from CriaVinculos, hides both groups. The dataset is tested for null and for being
    // open, so the call also works before a title is loaded.
    const db::TDataSet* d = MainTable;
    const bool cambio = d && d->Active() && !d->FieldByName("CONTRATO_CAMBIO").IsNull() &&
                        d->FieldByName("CONTRATO_CAMBIO").AsFloat() != 0;
    const bool contrato = Origem == "T" && !cambio;
    L_Contrato->SetVisible(contrato);
    DBEdit18->SetVisible(contrato);
    B_Contrato->SetVisible(contrato);
    const bool documento = Origem == "C";
    L_Documento->SetVisible(documento);
    dbdtDocumento->SetVisible(documento);
    b_Matricula->SetVisible(documento);
    if (!documento) return;
    // The document group is placed each time it is shown. The contract group is hidden for origin
    // C, so the two are not seen together.
    dbdtDocumento->SetLeft(622);
    dbdtDocumento->SetTop(100);
    L_Documento->SetLeft(565);
    L_Documento->SetTop(104);
    b_Matricula->SetLeft(698);
    b_Matricula->SetTop(99);
}

void TF_Titulo_Pagar_Detalhe::B_ContratoClick(ui::TObject*) {
    db::TQuery& d = *MainTable;
    Foca(DBEdit18);
    // A title without a supplier puts the word NULL into the search. In SQL a comparison with NULL
    // is not true, so just the contracts with no supplier of their own are listed; with supplier
    // 15 the list has those plus the contracts of 15.
    const std::string fornecedor =
        d.FieldByName("CODIGO_FORNECEDOR").IsNull() ? "NULL" : rtl::FormatFloat("0", d.FieldByName("CODIGO_FORNECEDOR").AsFloat());
    const Variant contrato = F_PesquisaGlobal5->Open(
        "SELECT C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\", NVL(C.CODIGO_FORNECEDOR, " + fornecedor +
            ") \"Fornecedor\",\n"
            "       C.DATA_EMISSAO \"Emissão\", C.DATA_VENCIMENTO \"Vencimento\", C.VALOR \"Valor\"\n"
            "  FROM KORVA_FIN.CONTRATO C\n"
            "  JOIN KORVA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
            " WHERE T.TIPO IN ('FO', 'DP', 'CG')\n"
            "   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = " + fornecedor + ")\n"
            " ORDER BY C.ID_CONTRATO",
        2, 1, 1, pgWordSearch, "");
    if (contrato.IsNull()) return;
    forms::PoeEmEdicao(d);
    // Only the contract id is written here. Whether it suits the supplier is checked by
    // DBEdit18Exit when the focus leaves the edit.
    d.FieldByName("ID_CONTRATO").SetValue(contrato);
}

// Refuses a contract that the search button would not have offered. The query repeats the type
// list and supplier rule of B_ContratoClick, so the two must be changed together.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit(ui::TObject*) {
    db::TQuery& d = *MainTable;
    // A blank contract is accepted, and for an origin other than T the link does not apply, so no
    // query is run.
    if (RG_Origem->Value() != "T" || rtl::Trim(DBEdit18->Text()).empty()) return;
    auto q = NovaQuery(
        "SELECT 1 FROM KORVA_FIN.CONTRATO C\n"
        "  JOIN KORVA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
        " WHERE C.ID_CONTRATO = :ID_CONTRATO AND T.TIPO IN ('FO', 'DP', 'CG')\n"
        "   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)");
    Poe(*q, "ID_CONTRATO", d.FieldByName("ID_CONTRATO").Value());
    Poe(*q, "CODIGO_FORNECEDOR", d.FieldByName("CODIGO_FORNECEDOR").Value());
    q->Open();
    if (!q->IsEmpty()) return;
    ui::MessageDlg("Este contrato não pertence a este fornecedor !", ui::TMsgDlgType::mtWarning, ui::mbOK);
    // The focus goes back to the edit before Abort, since nothing after Abort runs.
    Foca(DBEdit18);
    rtl::Abort();
}

void TF_Titulo_Pagar_Detalhe::b_MatriculaClick(ui::TObject*) {
    db::TQuery& d = *MainTable;
    Foca(dbdtDocumento);
    // With no company the condition becomes CODIGO_EMPRESA = NULL, which matches no row, so the
    // list comes up empty instead of showing the students of other companies.
    const std::string empresa =
        d.FieldByName("CODIGO_EMPRESA").IsNull() ? "NULL" : rtl::FormatFloat("0", d.FieldByName("CODIGO_EMPRESA").AsFloat());
    const Variant matricula = F_PesquisaGlobal5->Open(
        "SELECT M.NUMERO_MATRICULA \"Matricula\", M.ANO \"Ano\", P.CODIGO \"Código\", P.NOME \"Aluno\",\n"
        "       M.SITUACAO \"Situação\"\n"
        "  FROM KORVA_ACAD.MATRICULA M\n"
        "  JOIN KORVA_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA\n"
        "  JOIN KORVA_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE\n"
        "  JOIN KORVA_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO\n"
        " WHERE C.CODIGO_EMPRESA = " + empresa + "\n"
        " ORDER BY P.NOME, M.ANO",
        1, 1, 1, pgWordSearch, "");
    if (matricula.IsNull()) return;
    forms::PoeEmEdicao(d);
    // The field receives text, so the number is written as plain digits: 20241 is stored with no
    // thousands separator or decimals.
    d.FieldByName("DOCUMENTO").SetValue(Variant(rtl::FormatFloat("0", matricula.AsFloat())));
}

void TF_Titulo_Pagar_Detalhe::btnOrdemVendaClick(ui::TObject*) {
    Foca(edtOrdemExp);
    const Variant ordem = F_PesquisaGlobal5->Open(
        "SELECT /*PRG #7801*/ OV.DESCRICAO \"Descrição\", OV.ID_ORDEM_VENDA \"Nº Orden de Venda\",\n"
        "       OV.NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref. Frigorífico\", OV.NUMERO_REFERENCIA_CLIENTE \"N° Ref. Cliente\"\n"
        "  FROM KORVA_VEN.ORDEM_VENDA OV",
        2, 1, 1, pgWordSearch, "");
    if (ordem.IsNull()) return;
    forms::PoeEmEdicao(*MainTable);
    MainTable->FieldByName("ID_ORDEM_VENDA").SetValue(ordem);
    // The field was set from code, so the exit handler is called by hand to bring the description
    // label in line with the new order.
    edtOrdemExpExit(edtOrdemExp);
}

// Refreshes the description label and nothing else: an empty order, or one whose description comes
// back null, gives a blank label and no refusal.
void TF_Titulo_Pagar_Detalhe::edtOrdemExpExit(ui::TObject*) {
    const Variant ordem = MainTable->FieldByName("ID_ORDEM_VENDA").Value();
    const Variant descricao =
        ordem.IsNullOrEmpty() ? Variant()
                              : BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "Descricao", "ID_ORDEM_VENDA", "", ordem);
    L_OrdemVenda->SetCaption(descricao.IsNull() ? std::string() : descricao.AsString());
}

// Builds the link controls and the payee page and wires their events. TS_Documento, P_OrdemVenda,
// edtOrdemExp and PageControl1 are used but not created here, so they must exist before the call.
void TF_Titulo_Pagar_Detalhe::CriaVinculos() {
    auto rotulo = [this](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        return detalhe_pagar::Rotulo(*this, pai, nome, caption);
    };
    auto edit = [this](ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
        return detalhe_pagar::EditDB(*this, pai, nome, campo);
    };
    auto botao = [this](ui::TWinControl* pai, const std::string& nome) {
        return detalhe_pagar::BotaoPesquisa(*this, pai, nome);
    };
    // For columns that edtFavorecidoExit fills in: read-only, so typing cannot make them differ
    // from the payee code, and out of the tab order.
    auto leitura = [&](ui::TWinControl* pai, const std::string& nome, const std::string& campo) {
        ui::TDBEdit* e = edit(pai, nome, campo);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        return e;
    };
    ui::TWinControl* doc = TS_Documento;
    L_Contrato = rotulo(doc, "L_Contrato", "Contrato");
    DBEdit18 = edit(doc, "DBEdit18", "ID_CONTRATO");
    B_Contrato = botao(doc, "B_Contrato");
    L_Documento = rotulo(doc, "L_Documento", "Documento");
    dbdtDocumento = edit(doc, "dbdtDocumento", "DOCUMENTO");
    b_Matricula = botao(doc, "b_Matricula");
    btnOrdemVenda = botao(P_OrdemVenda, "btnOrdemVenda");
    // Touches the six contract and document controls made just above, so it cannot move up. Both
    // groups stay hidden until the title's origin is known.
    MostraVinculosOrigem("");
    B_Contrato->OnClick = [this](ui::TObject* s) { B_ContratoClick(s); };
    DBEdit18->OnExit = [this](ui::TObject* s) { DBEdit18Exit(s); };
    b_Matricula->OnClick = [this](ui::TObject* s) { b_MatriculaClick(s); };
    btnOrdemVenda->OnClick = [this](ui::TObject* s) { btnOrdemVendaClick(s); };
    edtOrdemExp->OnExit = [this](ui::TObject* s) { edtOrdemExpExit(s); };
    F3(DBEdit18, B_Contrato);
    F3(dbdtDocumento, b_Matricula);
    F3(edtOrdemExp, btnOrdemVenda);

    TS_Favorecido = &ui::CreateTabSheet(*this, "TS_Favorecido", *PageControl1, "Favorecido");
    ui::TWinControl* fav = TS_Favorecido;
    rotulo(fav, "L_Favorecido", "Favorecido");
    edtFavorecido = edit(fav, "edtFavorecido", "CODIGO_FAVORECIDO");
    btnFavorecido = botao(fav, "btnFavorecido");
    leitura(fav, "DBEdit_RazaoFavorecido", "RAZAO_FAVORECIDO");
    // Only the starting caption; edtFavorecidoExit switches it between CNPJ and CPF, so this label
    // is kept in a member.
    L_CgcFavorecido = rotulo(fav, "L_CgcFavorecido", "CNPJ");
    DBEdit_CgcFavorecido = leitura(fav, "DBEdit_CgcFavorecido", "CGC_FAVORECIDO");
    rotulo(fav, "L_BancoFav", "Banco");
    leitura(fav, "DBEdit_BancoFav", "BANCO_FAV");
    rotulo(fav, "L_AgenciaFav", "Agência");
    leitura(fav, "DBEdit_AgenciaFav", "CODIGO_AGENCIA_FAV");
    rotulo(fav, "L_ContaFav", "Conta");
    leitura(fav, "DBEdit_ContaFav", "CONTA_CORRENTE_FAV");
    edtFavorecido->OnExit = [this](ui::TObject* s) { edtFavorecidoExit(s); };
    btnFavorecido->OnClick = [this](ui::TObject* s) { btnFavorecidoClick(s); };
    F3(edtFavorecido, btnFavorecido);
}
