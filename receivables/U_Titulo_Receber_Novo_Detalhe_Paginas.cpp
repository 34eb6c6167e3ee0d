// The receivable title editor's pages (instructions, observation rows,
// comments, receipt history, negotiation), its instruction-driven locks, the
// re-read of the title after an instruction, and the instalments.
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Acompanhamento_Titulo_Receber.h"
#include "receivables/U_GerarParcelasContasReceber.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Instrucao.h"

namespace {

// Returns a closed query on the Data_Base connection with its text already set. Setting the text
// first is what lets callers reach parameters by name later. The caller owns the result, attaches
// events and update statements, and decides when to open it.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// The button is created for form f and placed inside pai, so pai has to exist before the call. The
// pointer handed back does not own the button, and members that keep it must not delete it.
ui::TButton* Botao(ui::TForm& f, ui::TWinControl* pai, const char* nome, const char* caption) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(f, nome, pai);
    b.SetCaption(caption);
    return &b;
}

// Creates a grid already bound to fonte. The grid keeps a plain pointer to the data source, so a
// source that dies before its grid has to be detached first, which the destructor does for every
// grid made through this helper.
ui::TDBGrid* Grade(ui::TForm& f, ui::TWinControl* pai, const char* nome, db::TDataSource* fonte) {
    ui::TDBGrid& g = ui::CreateControl<ui::TDBGrid>(f, nome, pai);
    g.SetDataSource(fonte);
    return &g;
}

// Turns a null lookup result into an empty string, so captions and comparisons can use the text
// without a null check of their own.
std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

// An inserted row counts as being edited too. GravaObservacoes relies on this so as not to start a
// second insert or edit over a row the user is still typing in.
bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

}  // namespace

// Builds the controls, queries and companion forms without opening any query; the Abre... methods
// do that once a title is loaded. The order matters: tab sheets before the controls placed on
// them, a query before its data source, a source before its grid, and the companion forms last
// because they are linked to sources made here. Other methods use these members without null
// checks, so this has to run before them.
void TF_Titulo_Receber_Novo_Detalhe::CriaPaginas() {
    PageControl1 = &ui::CreateControl<ui::TPageControl>(*this, "PageControl1", this);
    auto aba = [this](const char* nome, const char* caption) { return &ui::CreateTabSheet(*this, nome, *PageControl1, caption); };
    TabSheet1 = aba("TabSheet1", "Documento");
    TabSheet5 = aba("TabSheet5", "Instruções");
    TabBoleto = aba("TabBoleto", "Boleto");
    TabSheet4 = aba("TabSheet4", "Negociação");
    TabSheet2 = aba("TabSheet2", "Histórico Recebimento");
    TabConversao = aba("TabConversao", "Conversão");
    TabSerasa = aba("TabSerasa", "Serasa/PEFIN");
    TabSheet7 = aba("TabSheet7", "Lucros e Perdas");
    TabSheet3 = aba("TabSheet3", "Observações");
    TabSheet6 = aba("TabSheet6", "Comentários");
    TabSheet8 = aba("TabSheet8", "Comissão");
    TabSheet9 = aba("TabSheet9", "Hist. Cancelamento Baixa");
    // PageControl1Change compares the active page with the tab pointers set above and loads pages
    // such as comments, conversions and bureau slips when they are shown, so opening the editor
    // does not pay for them.
    PageControl1->OnChange = [this](ui::TObject*) { PageControl1Change(); };

    // Instructions: written through the instruction dialog, each in its own
    // transaction; the database applies what a type changes on the title.
    Q_Instrucao = Consulta("Q_Instrucao",
        "SELECT /*PRG #4050*/ I.SEQUENCIAL_INSTRUCAO_RECEBER, I.SEQUENCIAL_TITULO_RECEBER, I.DATA, I.DATA_CRIACAO,\n"
        "       I.CODIGO_INSTRUCAO_COBRANCA, I.USUARIO, I.USUARIO_CRIACAO USERNAME, I.COMPLEMENTO, I.OBSERVACAO,\n"
        "       SUBSTR(I.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR, I.SITUACAO_APROVACAO, I.ID_BOLETIM_OCORRENCIA_DEV,\n"
        "       C.DESCRICAO, C.NECESSITA_APROVACAO, C.CAMPO_MODIFICACAO, C.ATUALIZA_TITULO,\n"
        "       R.NUMERO_REMESSA, R.DATA_REMESSA, RT.SEQUENCIAL_RETORNO, RT.DATA_RETORNO,\n"
        "       (SELECT MAX(A.USUARIO) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A\n"
        "         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = I.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') USUARIO_VISTO,\n"
        "       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A\n"
        "         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = I.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V') DATA_VISTO,\n"
        "       (SELECT MAX(A.USUARIO) FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A\n"
        "         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = I.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') USUARIO_APROVACAO,\n"
        "       (SELECT TO_CHAR(MAX(A.DATA), 'DD/MM/YYYY HH24:MI:SS') FROM KORVA_FIN.TITULO_PAGAR_APROVACAO A\n"
        "         WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = I.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A') DATA_APROVACAO\n"
        "  FROM KORVA_FIN.INSTRUCAO_TITULO I\n"
        "  JOIN KORVA_FIN.INSTRUCAO_COBRANCA C ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA\n"
        "  LEFT JOIN KORVA_FIN.REMESSA R ON R.SEQUENCIAL_REMESSA = I.SEQUENCIAL_REMESSA\n"
        "  LEFT JOIN KORVA_FIN.RETORNO RT ON RT.SEQUENCIAL_RETORNO = I.SEQUENCIAL_RETORNO\n"
        " WHERE I.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL\n"
        " ORDER BY I.DATA_CRIACAO, I.SEQUENCIAL_INSTRUCAO_RECEBER");
    // With cached updates, Post changes the local row only. The statements in Upd_Instrucao run
    // when the updates are applied, which lets the Before... handlers refuse a row before anything
    // reaches the database.
    Q_Instrucao->SetCachedUpdates(true);
    Upd_Instrucao = std::make_unique<db::TUpdateSQL>("Upd_Instrucao");
    // One PL/SQL block stores the row and then applies its effect to the title, so an error in
    // APLICA_INSTRUCAO also undoes the insert. The procedure receives just the key, so the row has
    // to be inserted first. That key is drawn in Q_InstrucaoAfterInsert, not by the database,
    // because both statements need the same value.
    Upd_Instrucao->InsertSQL().SetText(
        "BEGIN\n"
        "  INSERT /*PRG #4050*/ INTO KORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA,\n"
        "    SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)\n"
        "  VALUES (:SEQUENCIAL_INSTRUCAO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :DATA, :USUARIO,\n"
        "    :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO);\n"
        "  KORVA_FIN.PKG_INSTRUCAO_COBRANCA.APLICA_INSTRUCAO(:SEQUENCIAL_INSTRUCAO_RECEBER);\n"
        "END;");
    // OBSERVACAO is the one column an update writes. A change to DATA, COMPLEMENTO or the
    // instruction code of an existing row would not reach the table through here, and no effect on
    // the title is applied again. The OLD_ parameter carries the key as it was read.
    Upd_Instrucao->ModifySQL().SetText(
        "UPDATE /*PRG #4050*/ KORVA_FIN.INSTRUCAO_TITULO SET OBSERVACAO = :OBSERVACAO\n"
        " WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER");
    // The effect on the title is undone before the row goes, since DESFAZ_INSTRUCAO is given just
    // the key and the row is still there to be read. Both steps share one block, so a failed undo
    // keeps the instruction.
    Upd_Instrucao->DeleteSQL().SetText(
        "BEGIN\n"
        "  KORVA_FIN.PKG_INSTRUCAO_COBRANCA.DESFAZ_INSTRUCAO(:OLD_SEQUENCIAL_INSTRUCAO_RECEBER);\n"
        "  DELETE /*PRG #4050*/ FROM KORVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER;\n"
        "END;");
    Q_Instrucao->SetUpdateObject(Upd_Instrucao.get());
    Q_Instrucao->AfterInsert = [this](db::TDataSet& d) { Q_InstrucaoAfterInsert(d); };
    Q_Instrucao->BeforePost = [this](db::TDataSet& d) { Q_InstrucaoBeforePost(d); };
    Q_Instrucao->BeforeDelete = [this](db::TDataSet& d) { Q_InstrucaoBeforeDelete(d); };
    Q_Instrucao->AfterScroll = [this](db::TDataSet& d) { Q_InstrucaoAfterScroll(d); };
    // The scroll handler is called here explicitly so that the buttons match the result right
    // after opening. With no rows it disables modify and delete.
    Q_Instrucao->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName("DATA").SetDisplayFormat("dd/mm/yyyy hh:nn");
        Q_InstrucaoAfterScroll(d);
    };
    Q_Instrucao->AfterPost = [this](db::TDataSet& d) { Q_InstrucaoAfterPost(d); };
    DSQ_Instrucao_Titulo = std::make_unique<db::TDataSource>(Q_Instrucao.get());
    // With AutoEdit off, typing in a bound control does not put the row into edit state. Inserts
    // and edits start from the button handlers, which run their checks first.
    DSQ_Instrucao_Titulo->SetAutoEdit(false);
    DBGrid2 = Grade(*this, TabSheet5, "DBGrid2", DSQ_Instrucao_Titulo.get());
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetHint("Duplo clique para mostrar a observação");
    // Pairs a field name with its column heading. The type is local to this method and is reused
    // for the other read-only grids further down.
    struct Coluna {
        const char *campo, *titulo;
    };
    // The user column shows USERNAME, the login name, because USUARIO holds the numeric user code.
    // OBSERVACAO_MOSTRAR carries the first 250 characters of the observation; double-clicking the
    // row shows the full text.
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"SEQUENCIAL_INSTRUCAO_RECEBER", "Chave"}, {"DATA", "Data"}, {"USERNAME", "Usuário"},
             {"CODIGO_INSTRUCAO_COBRANCA", "Instrução"}, {"DESCRICAO", "Descrição"}, {"COMPLEMENTO", "Complemento"},
             {"OBSERVACAO_MOSTRAR", "Observação"}, {"NUMERO_REMESSA", "Remessa"}, {"SEQUENCIAL_RETORNO", "Retorno"},
             {"DATA_REMESSA", "Data Remessa"}, {"DATA_RETORNO", "Data Retorno"}, {"USUARIO_VISTO", "Usuário Visto"},
             {"DATA_VISTO", "Data Visto"}, {"USUARIO_APROVACAO", "Usuário Aprovação"},
             {"DATA_APROVACAO", "Data Aprovação"}, {"DATA_CRIACAO", "Data Criação"}})
        DBGrid2->AddColumn(c.campo, c.titulo, 80);
    DBGrid2->OnDblClick = [this](ui::TObject*) { DBGrid2DblClick(); };
    b_add_instrucao = Botao(*this, TabSheet5, "b_add_instrucao", "Adiciona");
    b_mod_Instrucao = Botao(*this, TabSheet5, "b_mod_Instrucao", "Modifica");
    b_del_instrucao = Botao(*this, TabSheet5, "b_del_instrucao", "Exclui");
    b_add_instrucao->OnClick = [this](ui::TObject*) { b_add_instrucaoClick(); };
    b_mod_Instrucao->OnClick = [this](ui::TObject*) { b_mod_InstrucaoClick(); };
    b_del_instrucao->OnClick = [this](ui::TObject*) { b_del_instrucaoClick(); };
    PopupInstrucao = &ui::Create<ui::TPopupMenu>(*this, "PopupInstrucao");
    AdicionaInstrucao1 = &PopupInstrucao->AddItem(*this, "AdicionaInstrucao1", "Adiciona", ui::ShortCut(ui::VK_INSERT, 0));
    ExcluiInstrucao1 = &PopupInstrucao->AddItem(*this, "ExcluiInstrucao1", "Exclui", ui::ShortCut(ui::VK_DELETE, ui::ssCtrl));
    // The menu shortcuts go through the button's Click and test its Enabled state. Insert or
    // Ctrl+Delete therefore cannot get round a rule that has disabled the button.
    AdicionaInstrucao1->OnClick = [this](ui::TObject*) {
        if (b_add_instrucao->Enabled()) b_add_instrucao->Click();
    };
    ExcluiInstrucao1->OnClick = [this](ui::TObject*) {
        if (b_del_instrucao->Enabled()) b_del_instrucao->Click();
    };
    DBGrid2->SetPopupMenu(PopupInstrucao);

    // Observation rows, edited in the grid.
    Q_Observacao = Consulta("Q_Observacao",
        "SELECT /*PRG #4050*/ ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1 DIA, OBSERVACAO2 N_NOTA,\n"
        "       OBSERVACAO3 SERIE, OBSERVACAO4 VALOR\n"
        "  FROM KORVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL\n"
        " ORDER BY ID_TITULO_RECEBER_OBSERVACAO");
    // The query renames OBSERVACAO1 to OBSERVACAO4 as DIA, N_NOTA, SERIE and VALOR. The insert and
    // update below take their parameters under those aliases, so a renamed alias has to change in
    // the statements, the grid columns and the AfterPost check together.
    Q_Observacao->SetCachedUpdates(true);
    Upd_Observacao = std::make_unique<db::TUpdateSQL>("Upd_Observacao");
    Upd_Observacao->InsertSQL().SetText(
        "INSERT /*PRG #4050*/ INTO KORVA_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER,\n"
        "  OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)\n"
        "VALUES (:ID_TITULO_RECEBER_OBSERVACAO, :SEQUENCIAL_TITULO_RECEBER, :DIA, :N_NOTA, :SERIE, :VALOR)");
    Upd_Observacao->ModifySQL().SetText(
        "UPDATE /*PRG #4050*/ KORVA_FIN.TITULO_RECEBER_OBSERVACAO SET ID_TITULO_RECEBER_OBSERVACAO = :ID_TITULO_RECEBER_OBSERVACAO,\n"
        "  SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1 = :DIA, OBSERVACAO2 = :N_NOTA,\n"
        "  OBSERVACAO3 = :SERIE, OBSERVACAO4 = :VALOR\n"
        " WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO");
    Upd_Observacao->DeleteSQL().SetText(
        "DELETE /*PRG #4050*/ FROM KORVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO");
    Q_Observacao->SetUpdateObject(Upd_Observacao.get());
    // The key is drawn from the sequence as soon as the row is inserted, so an abandoned row
    // leaves a gap in the numbering. The link to the title is copied from the current CHAVE, which
    // means the title needs its key before a row is added.
    Q_Observacao->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_TITULO_RECEBER_OBSERVACAO").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_TITULO_RECEBER_OBSERVACAO"));
        d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
    };
    // DIA and VALOR decide whether the row is complete; N_NOTA and SERIE may stay blank. A row
    // with DIA "05" and an empty VALOR is deleted right after being posted, and so is a wholly
    // blank one. GravaObservacoes counts on this to discard the empty row it inserts itself.
    Q_Observacao->AfterPost = [](db::TDataSet& d) {
        // only complete rows remain
        if (d.FieldByName("DIA").AsString().empty() || d.FieldByName("VALOR").AsString().empty()) d.Delete();
    };
    DS_Observacao = std::make_unique<db::TDataSource>(Q_Observacao.get());
    DBGrid3 = Grade(*this, TabSheet3, "DBGrid3", DS_Observacao.get());
    DBGrid3->AddColumn("DIA", "Dia", 60);
    DBGrid3->AddColumn("N_NOTA", "Nota Nº", 80);
    DBGrid3->AddColumn("SERIE", "Série", 50);
    DBGrid3->AddColumn("VALOR", "Valor", 90);
    b_add_pagar = Botao(*this, TabSheet3, "b_add_pagar", "Adiciona");
    b_modifica_pagar = Botao(*this, TabSheet3, "b_modifica_pagar", "Modifica");
    b_exclui_pagar = Botao(*this, TabSheet3, "b_exclui_pagar", "Exclui");
    b_add_pagar->OnClick = [this](ui::TObject*) { b_add_pagarClick(); };
    b_modifica_pagar->OnClick = [this](ui::TObject*) { b_modifica_pagarClick(); };
    b_exclui_pagar->OnClick = [this](ui::TObject*) { b_exclui_pagarClick(); };

    // Follow-up comments, edited in the follow-up dialog.
    Q_Comentario = Consulta("Q_Comentario",
        "SELECT /*PRG #4050*/ ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, COMENTARIO, USUARIO, DATA_OCORRENCIA,\n"
        "       DATA_PROX_OCORRENCIA, ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE, SUBSTR(COMENTARIO, 1, 200) COMENTARIO_MOSTRAR\n"
        "  FROM KORVA_FIN.COMENTARIO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        " ORDER BY DATA_OCORRENCIA DESC");
    Q_Comentario->SetCachedUpdates(true);
    Upd_Comentario = std::make_unique<db::TUpdateSQL>("Upd_Comentario");
    // The VALUES list of the insert follows this column order by hand, so a new column has to be
    // added at the same position in both.
    const std::string colunasComentario =
        "ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, COMENTARIO, USUARIO, DATA_OCORRENCIA, DATA_PROX_OCORRENCIA, "
        "ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE";
    Upd_Comentario->InsertSQL().SetText(
        "INSERT /*PRG #4050*/ INTO KORVA_FIN.COMENTARIO_TITULO_RECEBER (" + colunasComentario + ")\n"
        "VALUES (:ID_COMENTARIO_TITULO_RECEBER, :SEQUENCIAL_TITULO_RECEBER, :COMENTARIO, :USUARIO, :DATA_OCORRENCIA,\n"
        "  :DATA_PROX_OCORRENCIA, :ID_OCORRENCIA_TITULO_RECEBER, :SEQUENCIAL_CHEQUE_PRE)");
    // The key and the owning title are left out of the update, so editing a comment cannot move it
    // to another title.
    Upd_Comentario->ModifySQL().SetText(
        "UPDATE /*PRG #4050*/ KORVA_FIN.COMENTARIO_TITULO_RECEBER SET COMENTARIO = :COMENTARIO, USUARIO = :USUARIO,\n"
        "  DATA_OCORRENCIA = :DATA_OCORRENCIA, DATA_PROX_OCORRENCIA = :DATA_PROX_OCORRENCIA,\n"
        "  ID_OCORRENCIA_TITULO_RECEBER = :ID_OCORRENCIA_TITULO_RECEBER, SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE\n"
        " WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER");
    Upd_Comentario->DeleteSQL().SetText(
        "DELETE /*PRG #4050*/ FROM KORVA_FIN.COMENTARIO_TITULO_RECEBER WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER");
    Q_Comentario->SetUpdateObject(Upd_Comentario.get());
    // USUARIO is stamped with the database user at the moment of insertion. b_Mod_ComentarioClick
    // and b_Del_comentarioClick later compare this value with the current user to decide whose
    // comment it is, so it must hold the login name and not the numeric code.
    Q_Comentario->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_COMENTARIO_TITULO_RECEBER").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_COMENTARIO_TITULO_RECEBER"));
        d.FieldByName("DATA_OCORRENCIA").SetAsDateTime(rtl::Now());
        d.FieldByName("USUARIO").SetAsString(UsuarioBanco());
        d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
    };
    Ds_Comentario = std::make_unique<db::TDataSource>(Q_Comentario.get());
    DBGrid4 = Grade(*this, TabSheet6, "DBGrid4", Ds_Comentario.get());
    DBGrid4->SetReadOnly(true);
    DBGrid4->SetHint("Duplo clique para visualizar o comentário");
    DBGrid4->AddColumn("DATA_OCORRENCIA", "Data", 110);
    DBGrid4->AddColumn("COMENTARIO_MOSTRAR", "Comentário", 400);
    DBGrid4->AddColumn("DATA_PROX_OCORRENCIA", "Próx. Acompanhamento", 90);
    DBGrid4->AddColumn("USUARIO", "Usuário", 80);
    // Double-click uses the same handler as the modify button, so the rule that just the author
    // may change a comment holds for both ways in.
    DBGrid4->OnDblClick = [this](ui::TObject*) { b_Mod_ComentarioClick(); };
    b_add_adiciona = Botao(*this, TabSheet6, "b_add_adiciona", "Adiciona");
    b_Mod_Comentario = Botao(*this, TabSheet6, "b_Mod_Comentario", "Modifica");
    b_Mod_Comentario->SetHint("O comentário só poderá ser alterado pelo mesmo usuário que criou.");
    b_Del_comentario = Botao(*this, TabSheet6, "b_Del_comentario", "Exclui");
    b_Del_comentario->SetHint("A exclusão só será possível caso os paramêtros de venda estejam configurados.");
    b_add_adiciona->OnClick = [this](ui::TObject*) { b_add_adicionaClick(); };
    b_Mod_Comentario->OnClick = [this](ui::TObject*) { b_Mod_ComentarioClick(); };
    b_Del_comentario->OnClick = [this](ui::TObject*) { b_Del_comentarioClick(); };
    // The outer join keeps the company's parameter row even when the user is not in the collection
    // user list; U.USUARIO is then null. b_Del_comentarioClick reads that null as "not a listed
    // user". The names are compared in upper case on both sides.
    QParametroVenda = Consulta("QParametroVenda",
        "SELECT /*PRG #4050*/ P.BO_PERMITE_USUARIO_EXCLUIR, P.BO_PERMITE_OUTROS_EXCLUIR, U.USUARIO\n"
        "  FROM KORVA_VEN.PARAMETROS P\n"
        "  LEFT JOIN KORVA_VEN.PARAMETROS_USUARIO_COBRANCA U ON U.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND UPPER(U.USUARIO) = UPPER(:usuario)\n"
        " WHERE P.CODIGO_EMPRESA = :codigo_empresa");

    // Receipt history: receipt rows with their bank movement, cheque receipts
    // with their cheques, invoice receipts (also those awaiting the workflow's
    // approval), and the title's own settlement when no receipt row stands for it.
    Q_Baixa = Consulta("Q_Baixa",
        "SELECT /*PRG #4050*/ * FROM (\n"
        "SELECT R.DATA, NVL(M.DATA_MOVIMENTO, R.DATA) DATA_LIQUIDACAO, R.USUARIO, R.DATA_CRIACAO,\n"
        "       R.CODIGO_TIPO_BAIXA TIPO_BAIXA, TB.DESCRICAO DESCRICAO_BAIXA,\n"
        "       NVL(M.ESPECIE, 'REC') ESPECIE, NVL(M.DOCUMENTO, '0') DOCUMENTO, NVL(CC.CODIGO_BANCO, 0) BANCO,\n"
        "       CC.AGENCIA, NVL(CC.NUMERO_CONTA, '0') CONTA, 'Aprovação' SITUACAO,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(R.SEQUENCIAL_TITULO_RECEBER, TB.TIPO) ID_TRANSACAO_LIQUIDACAO,\n"
        "       IR.CIFRA, R.VALOR_BRUTO VALOR, NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0) ACRESCIMOS,\n"
        "       NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0) DESCONTOS, R.VALOR_LIQUIDO, NVL(R.VALOR_COTACAO, 0) VALOR_COTACAO,\n"
        "       NULL NUMERO_COMPROVANTE_RETENCAO, NULL DATA_PAGAMENTO, NULL NUMERO_FATURA, NULL OBSERVACAO, 'Receber' ORIGEM\n"
        "  FROM KORVA_FIN.RECEBIMENTO_TITULO R\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA\n"
        "  LEFT JOIN KORVA_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO = R.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.INDICE IR ON IR.CODIGO_INDICE = NVL(R.MOEDA_RECEBIMENTO, T.CODIGO_INDICE)\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
        "UNION ALL\n"
        // a receipt paid by several cheques: one line per cheque with its share
        // of the receipt (by the cheque's amount, in cents, the last cheque
        // taking what is left), so the lines add up to the receipt once
        "SELECT X.DATA, NULL, NULL, NULL, X.CODIGO_TIPO_BAIXA, X.DESCRICAO, 'PRE', X.NUMERO_CHEQUE, X.CODIGO_BANCO,\n"
        "       X.CODIGO_AGENCIA, X.NUMERO_CONTA, 'Aprovação', X.ID_TRANSACAO_LIQUIDACAO, X.CIFRA,\n"
        "       CASE WHEN X.N = 1 THEN X.BRUTO ELSE X.LIQ_P - X.ACR_P + X.DES_P END,\n"
        "       X.ACR_P, X.DES_P, X.LIQ_P, 0, NULL, NULL, NULL, NULL, 'Receber'\n"
        "  FROM (SELECT Y.*,\n"
        "               CASE WHEN Y.RN < Y.N THEN Y.LIQ_R ELSE Y.LIQ - (SUM(Y.LIQ_R) OVER (PARTITION BY Y.ID) - Y.LIQ_R) END LIQ_P,\n"
        "               CASE WHEN Y.RN < Y.N THEN Y.ACR_R ELSE Y.ACR - (SUM(Y.ACR_R) OVER (PARTITION BY Y.ID) - Y.ACR_R) END ACR_P,\n"
        "               CASE WHEN Y.RN < Y.N THEN Y.DES_R ELSE Y.DES - (SUM(Y.DES_R) OVER (PARTITION BY Y.ID) - Y.DES_R) END DES_P\n"
        "          FROM (SELECT Z.*, ROUND(Z.LIQ * Z.PARTE, 2) LIQ_R, ROUND(Z.ACR * Z.PARTE, 2) ACR_R,\n"
        "                       ROUND(Z.DES * Z.PARTE, 2) DES_R\n"
        "                  FROM (SELECT RC.ID_RECEBIMENTO_TITULO_CHEQUE ID, RC.DATA, RC.CODIGO_TIPO_BAIXA, TB.DESCRICAO,\n"
        "                               CH.NUMERO_CHEQUE, CH.CODIGO_BANCO, CH.CODIGO_AGENCIA, CH.NUMERO_CONTA,\n"
        "                               CH.ID_TRANSACAO_LIQUIDACAO, IC.CIFRA, RC.VALOR_BRUTO BRUTO, RC.VALOR_LIQUIDO LIQ,\n"
        "                               NVL(RC.ACRESCIMO1, 0) + NVL(RC.ACRESCIMO2, 0) ACR,\n"
        "                               NVL(RC.DESCONTO1, 0) + NVL(RC.DESCONTO2, 0) DES,\n"
        "                               CASE WHEN SUM(NVL(CH.VALOR, 0)) OVER (PARTITION BY RC.ID_RECEBIMENTO_TITULO_CHEQUE) = 0\n"
        "                                    THEN 1 / COUNT(*) OVER (PARTITION BY RC.ID_RECEBIMENTO_TITULO_CHEQUE)\n"
        "                                    ELSE NVL(CH.VALOR, 0) / SUM(NVL(CH.VALOR, 0)) OVER (PARTITION BY RC.ID_RECEBIMENTO_TITULO_CHEQUE)\n"
        "                               END PARTE,\n"
        "                               COUNT(*) OVER (PARTITION BY RC.ID_RECEBIMENTO_TITULO_CHEQUE) N,\n"
        "                               ROW_NUMBER() OVER (PARTITION BY RC.ID_RECEBIMENTO_TITULO_CHEQUE\n"
        "                                                  ORDER BY CH.SEQUENCIAL_CHEQUE_PRE) RN\n"
        "                          FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE RC\n"
        "                          JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER\n"
        "                          JOIN KORVA_FIN.LINK_RECEBIMENTO_CHEQUE L\n"
        "                            ON L.ID_RECEBIMENTO_TITULO_CHEQUE = RC.ID_RECEBIMENTO_TITULO_CHEQUE\n"
        "                          JOIN KORVA_FIN.CHEQUE_PRE CH ON CH.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE\n"
        "                          LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA\n"
        "                          LEFT JOIN KORVA_FIN.INDICE IC ON IC.CODIGO_INDICE = NVL(CH.CODIGO_INDICE, T.CODIGO_INDICE)\n"
        "                         WHERE RC.SEQUENCIAL_TITULO_RECEBER = :sequencial) Z) Y) X\n"
        "UNION ALL\n"
        // rows written by the receipt screen and the settlement carry DATA and the
        // gross and net; older ones only the receipt date and the amount
        "SELECT NVL(F.DATA, F.DATA_RECEBIMENTO), NULL, NULL, NULL, F.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'FAT', T.NUMERO_TITULO,\n"
        "       0, NULL, '0', 'Aprovação', KORVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(T.SEQUENCIAL_TITULO_RECEBER, 'F'),\n"
        "       (SELECT I.CIFRA FROM KORVA_FIN.INDICE I WHERE I.CODIGO_INDICE =\n"
        "          CASE WHEN T.CODIGO_INDICE = CFG.MOEDA_ESTRANGEIRA2 THEN CFG.MOEDA_ESTRANGEIRA2\n"
        "               WHEN T.CODIGO_INDICE = CFG.MOEDA_ESTRANGEIRA1 THEN CFG.MOEDA_ESTRANGEIRA1 ELSE CFG.MOEDA_NACIONAL END),\n"
        "       CASE WHEN F.DATA IS NULL THEN F.VALOR ELSE F.VALOR_BRUTO END,\n"
        "       NVL(F.ACRESCIMO1, 0) + NVL(F.ACRESCIMO2, 0), NVL(F.DESCONTO1, 0) + NVL(F.DESCONTO2, 0),\n"
        "       CASE WHEN F.DATA IS NULL THEN F.VALOR ELSE F.VALOR_LIQUIDO END, 0, NULL, NULL, NULL,\n"
        "       SUBSTR(F.OBSERVACAO, 1, 240), DECODE(NVL(F.ORIGEM, 'LTR'), 'LTR', 'Receber', 'Pagar')\n"
        "  FROM KORVA_FIN.RECEBIMENTO_FATURA F\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = F.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
        "  LEFT JOIN KORVA.CONFIG_KORVA CFG ON 1 = 1\n"
        " WHERE F.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
        "UNION ALL\n"
        "SELECT W.DATA_RECEBIMENTO, NULL, W.USUARIO, W.DATA_CRIACAO, W.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'FAT',\n"
        "       T.NUMERO_TITULO, 0, NULL, '0', 'Aguardando Aprovação', NULL, I.CIFRA, W.VALOR,\n"
        "       NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0), NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0), W.VALOR_LIQUIDO, 0,\n"
        "       W.NUMERO_COMPROVANTE_RETENCAO, NULL, W.NUMERO_FATURA, SUBSTR(W.OBSERVACAO, 1, 240), 'Receber'\n"
        "  FROM KORVA_GER.RECEBIMENTO_FATURA_WF W\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = W.CODIGO_TIPO_BAIXA\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        " WHERE W.SEQUENCIAL_TITULO_RECEBER = :sequencial AND W.SITUACAO = 'P'\n"
        "UNION ALL\n"
        "SELECT T.DATA_BAIXA, NULL, T.USUARIO_BAIXA, NULL, T.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'BAI', T.NUMERO_TITULO, 0,\n"
        "       NULL, '0', 'Aprovação', NULL, I.CIFRA, T.VALOR, 0, 0, T.VALOR_RECEBIDO, 0, NULL, NULL, NULL, NULL, 'Receber'\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T LEFT JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA\n"
        "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial AND T.DATA_BAIXA IS NOT NULL\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
        ") ORDER BY DATA, BANCO");
    // In the cheque branch of the query above, a receipt of 100.00 net paid by three equal cheques
    // gives rounded shares of 33.33. The first two lines keep 33.33 and the last takes 100.00 -
    // (99.99 - 33.33) = 33.34, so the lines add up to 100.00. If the cheque amounts total zero,
    // the receipt is split evenly. A single cheque shows the recorded gross, while several derive
    // it from net, additions and discounts.
    Q_Baixa->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat("##,###,##0.00");
    };
    DS_Baixa = std::make_unique<db::TDataSource>(Q_Baixa.get());
    DBGrid1 = Grade(*this, TabSheet2, "DBGrid1", DS_Baixa.get());
    DBGrid1->SetReadOnly(true);
    // The field names come from the first SELECT of the union, as the other branches match it by
    // position. A column added to the history has to go into the same place in every branch, with
    // NULL or 0 where a branch has nothing to show.
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"DATA", "Recebimento"}, {"DATA_LIQUIDACAO", "Crédito Conta"}, {"TIPO_BAIXA", "Tipo Baixa"},
             {"DESCRICAO_BAIXA", "Descrição"}, {"ESPECIE", "Espécie"}, {"DOCUMENTO", "Documento"}, {"BANCO", "Banco"},
             {"AGENCIA", "Agência"}, {"CONTA", "Conta"}, {"SITUACAO", "Situação"},
             {"ID_TRANSACAO_LIQUIDACAO", "Código Transação"}, {"CIFRA", "Moeda"}, {"VALOR", "Valor"},
             {"ACRESCIMOS", "Acréscimos"}, {"DESCONTOS", "Descontos"}, {"VALOR_LIQUIDO", "Valor Líquido"},
             {"VALOR_COTACAO", "Cotação"}, {"USUARIO", "Usuário"}, {"DATA_CRIACAO", "Data Criação"},
             {"NUMERO_COMPROVANTE_RETENCAO", "Comprov. Retenção"}, {"DATA_PAGAMENTO", "Data Pagto"},
             {"NUMERO_FATURA", "Fatura"}, {"OBSERVACAO", "Observação"}, {"ORIGEM", "Origem"}})
        DBGrid1->AddColumn(c.campo, c.titulo, 80);
    // The bordero the title was negotiated in, with the title's current portfolio.
    Q_Bordero = Consulta("Q_Bordero",
        "SELECT /*PRG #4050*/ B.SEQUENCIAL_BORDERO \"Borderô\", B.DATA \"Data \",\n"
        "       DECODE(CA.ID_CARTEIRA, NULL, NULL, CA.ID_CARTEIRA || ' ' || CA.DESCRICAO) \"Carteira \",\n"
        "       (SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_BORDERO = B.SEQUENCIAL_BORDERO)\n"
        "         \"Quantidade Títulos \",\n"
        "       DECODE(B.CODIGO_FACTORING, NULL, NULL, B.CODIGO_FACTORING || ' ' || F.RAZAO_SOCIAL) \"Factoring \",\n"
        "       NVL(B.TAXA, 0) TAXA, NVL(B.CUSTO_REGISTRO, 0) CUSTO_REGISTRO,\n"
        "       DECODE(B.CODIGO_BANCO, NULL, NULL, B.CODIGO_BANCO || ' ' || BA.NOME) \"Banco \",\n"
        "       DECODE(AG.CODIGO_AGENCIA, NULL, NULL, 'Agência: ' || AG.CODIGO_AGENCIA || ' ' || CC.NOME) \"Conta Corrente \",\n"
        "       DECODE(B.ID_PRODUTO_FINANCEIRO, NULL, NULL, B.ID_PRODUTO_FINANCEIRO || ' - ' || PF.DESCRICAO) \"Produto Financeiro \",\n"
        "       NVL(B.VALOR_BRUTO, 0) VALOR_BRUTO, 0 VALOR_TAXA_BANCO, NVL(B.VALOR_JUROS, 0) VALOR_JUROS,\n"
        "       NVL(B.VALOR_TARIFA, 0) VALOR_TARIFA, NVL(B.RECOMPRA, 0) RECOMPRA, NVL(B.OUTRAS_TAXAS, 0) OUTRAS_TAXAS,\n"
        "       NVL(B.VALOR_LIQUIDO, 0) VALOR_LIQUIDO, B.SEQUENCIAL_AGENCIA, B.CODIGO_EMPRESA_COLIGADA, B.CODIGO_EMPRESA,\n"
        "       B.CODIGO_REPRESENTANTE, B.CODIGO_BANCO, B.CODIGO_FACTORING\n"
        "  FROM KORVA_FIN.BORDERO B\n"
        "  LEFT JOIN KORVA_FIN.FACTORING F ON F.CODIGO_FACTORING = B.CODIGO_FACTORING\n"
        "  LEFT JOIN KORVA_FIN.BANCO BA ON BA.CODIGO_BANCO = B.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = B.SEQUENCIAL_AGENCIA\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.PRODUTO_FINANCEIRO PF ON PF.ID_PRODUTO_FINANCEIRO = B.ID_PRODUTO_FINANCEIRO\n"
        "  LEFT JOIN KORVA_FIN.CARTEIRA CA ON CA.ID_CARTEIRA = KORVA_FIN.CARTEIRA_ATUAL(:sequencial_titulo_receber)\n"
        " WHERE B.SEQUENCIAL_BORDERO = :sequencial");
    // Several aliases of this query are quoted and end in a blank, such as "Data " and "Banco ",
    // and FieldByName needs that blank. The handler works with the plain upper-case columns, which
    // exist beside the display ones for that reason.
    Q_Bordero->AfterOpen = [this](db::TDataSet&) { Q_BorderoAfterOpen(); };
    DS_Bordero = std::make_unique<db::TDataSource>(Q_Bordero.get());
    cxRB_Factoring = &ui::CreateControl<ui::TRadioButton>(*this, "cxRB_Factoring", TabSheet4);
    cxRB_Factoring->SetCaption("Factoring");
    cxRB_Banco = &ui::CreateControl<ui::TRadioButton>(*this, "cxRB_Banco", TabSheet4);
    cxRB_Banco->SetCaption("Banco");
    dbckbTitRetornaCartCobranca = &ui::CreateControl<ui::TCheckBox>(*this, "dbckbTitRetornaCartCobranca", TabSheet4);
    dbckbTitRetornaCartCobranca->SetCaption("Título retornado para a Carteira de Cobrança");
    // These three show state and do not take input. Q_BorderoAfterOpen sets the radio buttons and
    // PageControl1Change sets the check box from the title row.
    for (ui::TControl* c : {static_cast<ui::TControl*>(cxRB_Factoring), static_cast<ui::TControl*>(cxRB_Banco),
                            static_cast<ui::TControl*>(dbckbTitRetornaCartCobranca)})
        c->SetEnabled(false);

    Q_Parametros = Consulta("Q_Parametros",
        "SELECT /*PRG #4050*/ CODIGO_ESPECIE_COBRANCA, JUROS_MORA, OBRIG_APROV_RECEBER_MANUAIS FROM KORVA_FIN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_ParametrosVenda = Consulta("Q_ParametrosVenda",
        "SELECT /*PRG #4050*/ DESCONTO_ABATIMENTO_BOLETO, CODIGO_INSTRUCAO_CANCELAMENTO FROM KORVA_VEN.PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :codigo_empresa");
    // COTACAO_HOJE falls back to the day before the database's current date when the rate for
    // :HOJE is exactly zero. With 0 for :HOJE and 5.10 for the day before, COTACAO_HOJE is 5.10
    // while VALOR_CAMBIO stays 0. A null rate does not equal zero, so it stays null. VALOR_CAMBIO
    // uses the rate passed in :VALOR when :ORIGEM is 'F' and a value was given.
    Q_Cotacao = Consulta("Q_Cotacao",
        "SELECT /*PRG #4050*/\n"
        "       CASE WHEN :ORIGEM = 'F' AND :VALOR IS NOT NULL THEN :VALOR ELSE KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,\n"
        "       CASE WHEN KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) = 0\n"
        "            THEN KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, TRUNC(SYSDATE - 1))\n"
        "            ELSE KORVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END COTACAO_HOJE,\n"
        "       :SEQUENCIAL_TITULO_RECEBER SEQUENCIAL_TITULO_RECEBER\n"
        "  FROM DUAL");

    // The summary by currency: receipts are in the title's currency, so the
    // title's index decides the column a receipt counts in.
    Q_ConfigKorva = Consulta("Q_ConfigKorva",
        "SELECT /*PRG #4050*/ NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL, C.MOEDA_NACIONAL,\n"
        "       C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2,\n"
        "       (SELECT MAX(T.CODIGO_INDICE) FROM KORVA_FIN.TITULO_RECEBER T\n"
        "         WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber AND T.CODIGO_INDICE <> C.MOEDA_NACIONAL\n"
        "           AND EXISTS (SELECT 1 FROM KORVA_FIN.RECEBIMENTO_TITULO R\n"
        "                        WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)) MOEDA_INTERNACIONAL1,\n"
        "       NULL MOEDA_INTERNACIONAL2,\n"
        "       (SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = C.MOEDA_NACIONAL) CIFRA_NACIONAL,\n"
        "       (SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1) CIFRA_ESTRANGEIRA1,\n"
        "       (SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2) CIFRA_ESTRANGEIRA2\n"
        "  FROM KORVA.CONFIG_KORVA C");
    // Each receipt is added up under the currency of its title; a title without an index counts as
    // national. For 300.00 received on a title in MOEDA_ESTRANGEIRA1, N is 0, E1 is 300.00 and
    // DOLAR, which sums regardless of currency, is also 300.00. The configured E1 or E2 is used
    // when the account flag is 0 and the sum is not zero; otherwise the sum for the currency
    // passed as a parameter is used. A null currency parameter matches no title and gives 0.
    Q_Resumo = Consulta("Q_Resumo",
        "SELECT /*PRG #4050*/ N VALOR_LIQUIDO_N, DOLAR VALOR_LIQUIDO_DOLAR,\n"
        "       CASE WHEN :conta_moeda_internacional = 0 AND E1 <> 0 THEN E1 ELSE I1 END VALOR_LIQUIDO_E1,\n"
        "       CASE WHEN :conta_moeda_internacional = 0 AND E2 <> 0 THEN E2 ELSE I2 END VALOR_LIQUIDO_E2\n"
        "  FROM (SELECT NVL(SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_NACIONAL OR T.CODIGO_INDICE IS NULL THEN L.VALOR END), 0) N,\n"
        "               NVL(SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1 THEN L.VALOR END), 0) E1,\n"
        "               NVL(SUM(CASE WHEN T.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA2 THEN L.VALOR END), 0) E2,\n"
        "               NVL(SUM(CASE WHEN T.CODIGO_INDICE = :moeda_internacional1 THEN L.VALOR END), 0) I1,\n"
        "               NVL(SUM(CASE WHEN T.CODIGO_INDICE = :moeda_internacional2 THEN L.VALOR END), 0) I2,\n"
        "               NVL(SUM(L.VALOR), 0) DOLAR\n"
        "          FROM (SELECT R.SEQUENCIAL_TITULO_RECEBER, R.VALOR_LIQUIDO VALOR FROM KORVA_FIN.RECEBIMENTO_TITULO R\n"
        "                 WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
        "                UNION ALL\n"
        "                SELECT C.SEQUENCIAL_TITULO_RECEBER, C.VALOR_LIQUIDO FROM KORVA_FIN.RECEBIMENTO_TITULO_CHEQUE C\n"
        "                 WHERE C.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
        "                UNION ALL\n"
        "                SELECT F.SEQUENCIAL_TITULO_RECEBER, CASE WHEN F.DATA IS NULL THEN F.VALOR ELSE F.VALOR_LIQUIDO END\n"
        "                  FROM KORVA_FIN.RECEBIMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_RECEBER = :sequencial) L\n"
        "          JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = L.SEQUENCIAL_TITULO_RECEBER\n"
        "          CROSS JOIN KORVA.CONFIG_KORVA C)");
    // The open-amount and settled panels sit inside pMoedaNacional, which sits in Panel4 with the
    // quote and foreign currency panels. MostraResumo moves the inner panels and resizes Panel4;
    // ConfiguraPaineisMoeda places the outer ones.
    Panel4 = &ui::CreateControl<ui::TPanel>(*this, "Panel4", TabSheet2);
    pMoedaNacional = &ui::CreateControl<ui::TPanel>(*this, "pMoedaNacional", Panel4);
    pMoedaEstrangeira = &ui::CreateControl<ui::TPanel>(*this, "pMoedaEstrangeira", Panel4);
    pCotacao = &ui::CreateControl<ui::TPanel>(*this, "pCotacao", Panel4);
    lbMoedaNacional = &ui::CreateControl<ui::TLabel>(*this, "lbMoedaNacional", pMoedaNacional);
    lbMoedaNacional->SetCaption("Moeda Nacional");
    lbMoedaEstrangeira = &ui::CreateControl<ui::TLabel>(*this, "lbMoedaEstrangeira", pMoedaEstrangeira);
    pnlEmAberto = &ui::CreateControl<ui::TPanel>(*this, "pnlEmAberto", pMoedaNacional);
    LbNacional = &ui::CreateControl<ui::TLabel>(*this, "LbNacional", pMoedaNacional);
    pnlLiquidado1 = &ui::CreateControl<ui::TPanel>(*this, "pnlLiquidado1", pMoedaNacional);
    pnlLiquidado2 = &ui::CreateControl<ui::TPanel>(*this, "pnlLiquidado2", pMoedaNacional);
    LbEstrangeira1 = &ui::CreateControl<ui::TLabel>(*this, "LbEstrangeira1", pnlLiquidado1);
    LbEstrangeira2 = &ui::CreateControl<ui::TLabel>(*this, "LbEstrangeira2", pnlLiquidado2);
    // This plain caption is the starting state. MostraResumo adds a currency symbol to the foreign
    // labels and FormClose puts the plain text back.
    for (ui::TLabel* l : {LbNacional, LbEstrangeira1, LbEstrangeira2}) l->SetCaption("Liquidado");

    btnVisualizaBoleto = Botao(*this, TabBoleto, "btnVisualizaBoleto", "Visualiza");
    btnEnvia = Botao(*this, TabBoleto, "btnEnvia", "Envia");
    btnNovoBoleto = Botao(*this, TabBoleto, "btnNovoBoleto", "Atualizar");
    btnSubstituirBoleto = Botao(*this, TabBoleto, "btnSubstituirBoleto", "Substituir");
    btnComplementar = Botao(*this, TabBoleto, "btnComplementar", "Complementar");
    btnNovoBoleto->OnClick = [this](ui::TObject*) { btnNovoBoletoClick(); };
    btnVisualizaBoleto->OnClick = [this](ui::TObject*) { btnVisualizaBoletoClick(); };
    btnEnvia->OnClick = [this](ui::TObject*) { btnEnviaClick(); };
    btnComplementar->OnClick = [this](ui::TObject*) { btnComplementarClick(); };
    btnSubstituirBoleto->OnClick = [this](ui::TObject*) { btnSubstituirBoletoClick(); };
    Q_InstrucaoValor = Consulta("Q_InstrucaoValor",
        "SELECT /*PRG #4050*/ I.SEQUENCIAL_INSTRUCAO_RECEBER FROM KORVA_FIN.INSTRUCAO_TITULO I\n"
        "  JOIN KORVA_FIN.INSTRUCAO_COBRANCA C ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA\n"
        " WHERE I.SEQUENCIAL_TITULO_RECEBER = :sequencial AND C.CAMPO_MODIFICACAO = 'V' AND C.TIPO_COMPLEMENTO = 'N'\n"
        "   AND C.ATUALIZA_TITULO = 1\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_FIN.TITULO_RECEBER_BOLETO B WHERE B.SEQUENCIAL_TITULO_RECEBER = :sequencial)");
    // Titles made by the complementary or substitute slip are the destinations of its conversions.
    Q_VerficaConversao = Consulta("Q_VerficaConversao",
        "SELECT /*PRG #4050*/ I.SEQUENCIAL_CONVERSAO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER I\n"
        "  JOIN KORVA_FIN.CONVERSAO_RECEBER C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO\n"
        " WHERE I.SEQUENCIAL_TITULO_DESTINO = :sequencial AND C.ORIGEM_PROCESSO IN ('C', 'S')");
    Q_RetiradaBanco = Consulta("Q_RetiradaBanco",
        "SELECT /*PRG #4050*/ KORVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(:sequencial) POSSUI_RETIRADA_BANCO FROM DUAL");
    // The newest slip comes first, and two slips created in the same second are ordered by key, so
    // the first row is the latest slip.
    qryTituloReceberBoleto = Consulta("qryTituloReceberBoleto",
        "SELECT /*PRG #4050*/ ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, BOLETO_IMPRESSO, NOME_ARQUIVO,\n"
        "       USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA,\n"
        "       DECODE(ORIGEM, 'A', 'Faturamento', 'Manual') DESCRICAO_ORIGEM\n"
        "  FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        " ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC");
    qryTituloReceberBoleto->SetCachedUpdates(true);
    updTituloReceberBoleto = std::make_unique<db::TUpdateSQL>("updTituloReceberBoleto");
    // An update statement is the sole one defined, so inserts and deletes cannot go through this
    // cache. NOME_ARQUIVO and JUSTIFICATIVA are read but not written back.
    updTituloReceberBoleto->ModifySQL().SetText(
        "UPDATE /*PRG #4050*/ KORVA_FIN.TITULO_RECEBER_BOLETO SET ID_TITULO_RECEBER_BOLETO = :ID_TITULO_RECEBER_BOLETO,\n"
        "  SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, BOLETO_IMPRESSO = :BOLETO_IMPRESSO,\n"
        "  USUARIO_CRIACAO = :USUARIO_CRIACAO, DATA_CRIACAO = :DATA_CRIACAO, ORIGEM = :ORIGEM, VALOR_BOLETO = :VALOR_BOLETO\n"
        " WHERE ID_TITULO_RECEBER_BOLETO = :OLD_ID_TITULO_RECEBER_BOLETO");
    qryTituloReceberBoleto->SetUpdateObject(updTituloReceberBoleto.get());
    qryTituloReceberBoleto->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR_BOLETO").SetDisplayFormat(",0.00"); };
    dsTituloReceberBoleto = std::make_unique<db::TDataSource>(qryTituloReceberBoleto.get());
    grdBoleto = Grade(*this, TabBoleto, "grdBoleto", dsTituloReceberBoleto.get());
    grdBoleto->SetReadOnly(true);
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"DATA_CRIACAO", "Data Criação"}, {"USUARIO_CRIACAO", "Usuário"}, {"DESCRICAO_ORIGEM", "Origem"},
             {"VALOR_BOLETO", "Valor"}, {"NOME_ARQUIVO", "Arquivo"}, {"JUSTIFICATIVA", "Justificativa"}})
        grdBoleto->AddColumn(c.campo, c.titulo, 100);

    // Conversions the title fed or came from: origins of all, destinations of the last.
    const char* const colunasTitulo =
        "T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER, IX.DESCRICAO INDICE, ET.CODIGO_ESPECIE, T.NUMERO_TITULO,\n"
        "       T.DATA_VENCIMENTO, T.VALOR";
    // The column list refers to the aliases IX and ET that these joins supply, and both fragments
    // expect the title table to be called T. Q_Origem and Q_OrigemSerasa combine them, so the two
    // strings have to change together.
    const char* const juncoesTitulo =
        "  LEFT JOIN KORVA_FIN.INDICE IX ON IX.CODIGO_INDICE = T.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n";
    // UNION drops duplicates, so a conversion that has the title on both sides is listed once. The
    // ascending order matters as well: AbreConversao takes the last row it reads as the latest
    // conversion.
    Q_Conversao = Consulta("Q_Conversao",
        "SELECT /*PRG #4050*/ SEQUENCIAL_CONVERSAO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_ORIGEM = :titulo\n"
        "UNION\n"
        "SELECT SEQUENCIAL_CONVERSAO FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_DESTINO = :titulo\n"
        "ORDER BY 1");
    // The conversion numbers are not a parameter but rows of KORVA.CLAUSULA_IN under key 50.
    // AbreConversao fills them before opening this query; opened on its own, it would show
    // whatever list was left there.
    Q_Origem = Consulta("Q_Origem", std::string("SELECT /*PRG #4050*/ DISTINCT ") + colunasTitulo +
        "\n  FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER IC\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = IC.SEQUENCIAL_TITULO_ORIGEM\n" + juncoesTitulo +
        " WHERE IC.SEQUENCIAL_CONVERSAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 50)\n"
        " ORDER BY 1, 2");
    // Destinations are read for a single conversion. The view's DESCRICAO_INDICE is renamed INDICE
    // so that the column loop below can serve both conversion grids.
    Q_Destino = Consulta("Q_Destino",
        "SELECT /*PRG #4050*/ DISTINCT T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER,\n"
        "       T.DESCRICAO_INDICE INDICE, T.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
        "  FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER IC\n"
        "  JOIN KORVA_FIN.V_TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = IC.SEQUENCIAL_TITULO_DESTINO\n"
        " WHERE IC.SEQUENCIAL_CONVERSAO = :sequencial_conversao\n"
        " ORDER BY 2, 3");
    DS_Origem = std::make_unique<db::TDataSource>(Q_Origem.get());
    DS_Destino = std::make_unique<db::TDataSource>(Q_Destino.get());
    grdOrigem = Grade(*this, TabConversao, "grdOrigem", DS_Origem.get());
    grdDestino = Grade(*this, TabConversao, "grdDestino", DS_Destino.get());
    // Added before the shared loop so that the local company becomes the first column. The origin
    // query has no such field, which is why it stays out of the loop.
    grdDestino->AddColumn("CODIGO_EMPRESA_LOCAL", "Local", 50);
    for (ui::TDBGrid* g : {grdOrigem, grdDestino}) {
        g->SetReadOnly(true);
        for (const Coluna& c : std::initializer_list<Coluna>{
                 {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"INDICE", "Índice"},
                 {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Número Título"}, {"DATA_VENCIMENTO", "Vencimento"},
                 {"VALOR", "Valor"}})
            g->AddColumn(c.campo, c.titulo, 80);
    }

    // Credit bureau: the titles one slip item covers, and the slips of the title.
    Q_OrigemSerasa = Consulta("Q_OrigemSerasa", std::string("SELECT /*PRG #4050*/ DISTINCT ") + colunasTitulo +
        "\n  FROM KORVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D\n"
        "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n" + juncoesTitulo +
        " WHERE D.ID_SERASA_PEFIN_ITEM IN (SELECT I.ID_SERASA_PEFIN_ITEM FROM KORVA_FIN.SERASA_PEFIN_ITEM I\n"
        "        WHERE I.INDICADOR_TIPO_COMUNICADO = 'B' AND (I.SEQUENCIAL_TITULO_RECEBER = :sequencial OR EXISTS\n"
        "          (SELECT 1 FROM KORVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D2 WHERE D2.ID_SERASA_PEFIN_ITEM = I.ID_SERASA_PEFIN_ITEM\n"
        "            AND D2.SEQUENCIAL_TITULO_RECEBER = :sequencial)))\n"
        " ORDER BY 1, 2");
    // A slip item belongs to the title either directly or through its document rows.
    // Q_OrigemSerasa uses the same condition to pick the items whose titles it lists, so a change
    // to one has to be made in the other or the two grids stop matching.
    Q_BoletoSerasa = Consulta("Q_BoletoSerasa",
        "SELECT /*PRG #4050*/ I.*, P.DATA_FECHAMENTO, P.USUARIO_FECHAMENTO, P.NUMERO_REMESSA\n"
        "  FROM KORVA_FIN.SERASA_PEFIN_ITEM I LEFT JOIN KORVA_FIN.SERASA_PEFIN P ON P.ID_SERASA_PEFIN = I.ID_SERASA_PEFIN\n"
        " WHERE I.INDICADOR_TIPO_COMUNICADO = 'B' AND (I.SEQUENCIAL_TITULO_RECEBER = :sequencial OR EXISTS\n"
        "       (SELECT 1 FROM KORVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO D WHERE D.ID_SERASA_PEFIN_ITEM = I.ID_SERASA_PEFIN_ITEM\n"
        "         AND D.SEQUENCIAL_TITULO_RECEBER = :sequencial))\n"
        " ORDER BY I.ID_SERASA_PEFIN_ITEM");
    Q_BoletoSerasa->SetCachedUpdates(true);
    Q_OrigemSerasa->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    Q_BoletoSerasa->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR_BOLETO").SetDisplayFormat(",0.00"); };
    DS_OrigemSerasa = std::make_unique<db::TDataSource>(Q_OrigemSerasa.get());
    DS_BoletoSerasa = std::make_unique<db::TDataSource>(Q_BoletoSerasa.get());
    grdOrigemSerasa = Grade(*this, TabSerasa, "grdOrigemSerasa", DS_OrigemSerasa.get());
    grdOrigemSerasa->SetReadOnly(true);
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_RECEBER", "Chave"}, {"INDICE", "Índice"},
             {"CODIGO_ESPECIE", "Espécie"}, {"NUMERO_TITULO", "Número Título"}, {"DATA_VENCIMENTO", "Vencimento"},
             {"VALOR", "Valor"}})
        grdOrigemSerasa->AddColumn(c.campo, c.titulo, 80);
    grdBoletoSerasa = Grade(*this, TabSerasa, "grdBoletoSerasa", DS_BoletoSerasa.get());
    grdBoletoSerasa->SetReadOnly(true);
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"CODIGO_EMPRESA", "Empresa"}, {"NUMERO_TITULO", "Número Título"}, {"NUMERO_TITULO_BANCO", "Número Título Banco"},
             {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR_BOLETO", "Valor"}})
        grdBoletoSerasa->AddColumn(c.campo, c.titulo, 80);
    btnVisualizaBoletoSerasa = Botao(*this, TabSerasa, "btnVisualizaBoletoSerasa", "Visualiza");
    btnVisualizaBoletoSerasa->OnClick = [this](ui::TObject*) { btnVisualizaBoletoSerasaClick(); };

    // Commission moved by a conversion to the destination titles.
    Q_Comissao_Transferida = Consulta("Q_Comissao_Transferida",
        "SELECT /*PRG #4050*/ DISTINCT T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER\n"
        "  FROM KORVA_FIN.ITEM_CONVERSAO_RECEBER IO\n"
        "  JOIN KORVA_FIN.TIPO_BAIXA TB ON TB.CODIGO_TIPO_BAIXA = IO.TIPO_BAIXA AND TB.GERAR_ESTORNO_COMISSAO = 2\n"
        "  JOIN KORVA_FIN.ITEM_CONVERSAO_RECEBER ID ON ID.SEQUENCIAL_CONVERSAO = IO.SEQUENCIAL_CONVERSAO\n"
        "  JOIN KORVA_FIN.V_TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = ID.SEQUENCIAL_TITULO_DESTINO\n"
        " WHERE IO.SEQUENCIAL_TITULO_ORIGEM = :p_sequencial_titulo_origem\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER <> :p_sequencial_titulo_origem\n"
        " ORDER BY 2");
    // This panel covers the commission page when commission went to other titles. The query above
    // starts from the title as a conversion origin, keeps settlement types whose
    // GERAR_ESTORNO_COMISSAO is 2 and leaves out the title itself. PageControl1Change folds the
    // panel away and AbreComissaoTransferida opens it when there are rows.
    Pnl_ComissaoConversao = &ui::CreateControl<ui::TPanel>(*this, "Pnl_ComissaoConversao", TabSheet8);
    ui::CreateControl<ui::TLabel>(*this, "Label_ComissaoTransferida", Pnl_ComissaoConversao)
        .SetCaption("Comissão transferida para o(s) Título(s)");
    Lbl_TituloConversao = &ui::CreateControl<ui::TLabel>(*this, "Lbl_TituloConversao", Pnl_ComissaoConversao);

    // The agent's commission entries and the cancelled settlements of the
    // list's current title: master-detail on the list, which opens them.
    Q_Comissao = Consulta("Q_Comissao",
        "SELECT /*PRG #4050*/ V.ID_CONTA_CORRENTE_AGENTE, V.CODIGO_EMPRESA, V.DATA_CRIACAO, V.DATA_LIBERACAO, V.STATUS,\n"
        "       V.CODIGO_REPRESENTANTE, R.RAZAO_SOCIAL, V.ID_ESPECIE_COMISSAO, V.DESCRICAO_ESPECIE_COMISSAO, V.DOCUMENTO,\n"
        "       V.VALOR_BASE, V.ALIQUOTA_COMISSAO, V.VALOR_COMISSAO, V.ID_TIPO_COMISSAO, TC.DESCRICAO DESCRICAO_TIPO_COMISSAO,\n"
        "       V.OPERACAO, V.SEQUENCIAL_PEDIDO, V.CODIGO_INSTRUCAO_COBRANCA, V.DESCRICAO_INSTRUCAO, V.SEQUENCIAL_TITULO_PAGAR,\n"
        "       V.DATA_EMISSAO_TITULO_PAGAR, V.DATA_VENCIMENTO_TITULO_PAGAR\n"
        "  FROM KORVA_FIN.V_TITULO_CONTA_CORRENTE_AGENTE V\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = V.CODIGO_REPRESENTANTE\n"
        "  LEFT JOIN KORVA_FIN.TIPO_COMISSAO TC ON TC.ID_TIPO_COMISSAO = V.ID_TIPO_COMISSAO\n"
        " WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE\n"
        " ORDER BY V.ID_CONTA_CORRENTE_AGENTE");
    // The parameter of this query is named CHAVE because it is filled from the field of that name
    // in the master data set. AbreDetalhesLista opens it once that master is active, so no method
    // here sets the parameter by hand.
    Q_Comissao->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_BASE", "VALOR_COMISSAO"}) d.FieldByName(c).SetDisplayFormat(",0.00");
    };
    DS_Comissao = std::make_unique<db::TDataSource>(Q_Comissao.get());
    Grd_Comissao = Grade(*this, TabSheet8, "Grd_Comissao", DS_Comissao.get());
    Grd_Comissao->SetReadOnly(true);
    for (const Coluna& c : std::initializer_list<Coluna>{
             {"ID_CONTA_CORRENTE_AGENTE", "Conta Corrente Agente"}, {"CODIGO_EMPRESA", "Empresa"},
             {"DATA_CRIACAO", "Criação"}, {"DATA_LIBERACAO", "Liberação"}, {"STATUS", "Status"},
             {"CODIGO_REPRESENTANTE", "Agente"}, {"RAZAO_SOCIAL", "Razão Social"},
             {"ID_ESPECIE_COMISSAO", "Cód. Especie Comissão"}, {"DESCRICAO_ESPECIE_COMISSAO", "Descrição Espec. Comissão"},
             {"DOCUMENTO", "Documento"}, {"VALOR_BASE", "Valor Base"}, {"ALIQUOTA_COMISSAO", "Aliquota"},
             {"VALOR_COMISSAO", "Comissão"}, {"ID_TIPO_COMISSAO", "Tipo Comissão"},
             {"DESCRICAO_TIPO_COMISSAO", "Descrição Tipo Comissão"}, {"OPERACAO", "Operação"}, {"SEQUENCIAL_PEDIDO", "Pedido"},
             {"CODIGO_INSTRUCAO_COBRANCA", "Cód. Instrução"}, {"DESCRICAO_INSTRUCAO", "Descrição Instrução"},
             {"SEQUENCIAL_TITULO_PAGAR", "Titulo Pagar"}, {"DATA_EMISSAO_TITULO_PAGAR", "Emissão Titulo Pagar"},
             {"DATA_VENCIMENTO_TITULO_PAGAR", "Vencimento Titulo Pagar"}})
        Grd_Comissao->AddColumn(c.campo, c.titulo, 80);
    // Works as a detail of the same master as Q_Comissao, through the same CHAVE parameter. The
    // latest cancellation comes first, and the history key settles equal dates.
    Q_HistCancelamentoBaixa = Consulta("Q_HistCancelamentoBaixa",
        "SELECT /*PRG #4050*/ SEQUENCIAL_TITULO_RECEBER, DATA_CANCELAMENTO, USUARIO, DATA_BAIXA, VALOR\n"
        "  FROM KORVA_FIN.V_CANCELAMENTO_TIT_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE\n"
        " ORDER BY DATA_CANCELAMENTO DESC, ID_HISTORICO_CANCELAMENTO DESC");
    Q_HistCancelamentoBaixa->AfterOpen = [](db::TDataSet& d) { d.FieldByName("VALOR").SetDisplayFormat(",0.00"); };
    DS_HistCancelamentoBaixa = std::make_unique<db::TDataSource>(Q_HistCancelamentoBaixa.get());
    Grd_HistCancelamentoBaixa = Grade(*this, TabSheet9, "Grd_HistCancelamentoBaixa", DS_HistCancelamentoBaixa.get());
    Grd_HistCancelamentoBaixa->SetReadOnly(true);
    // The key stays available as a column but is hidden, since its value is the same on every row
    // of one title.
    Grd_HistCancelamentoBaixa->AddColumn("SEQUENCIAL_TITULO_RECEBER", "Título", 80).Visible = false;
    Grd_HistCancelamentoBaixa->AddColumn("DATA_CANCELAMENTO", "Cancelamento", 110);
    Grd_HistCancelamentoBaixa->AddColumn("USUARIO", "Usuário", 80);
    Grd_HistCancelamentoBaixa->AddColumn("DATA_BAIXA", "Baixa", 80);
    Grd_HistCancelamentoBaixa->AddColumn("VALOR", "Valor", 90);

    // "Documento Origem", shown for invoiced titles.
    Q_Documento = Consulta("Q_Documento",
        "SELECT /*PRG #4050*/ SEQUENCIAL_TITULO_RECEBER, NUMERO_DOCUMENTO FROM KORVA_FIN.V_RELACIONAMENTO_TITULO_RECEB\n"
        " WHERE SEQUENCIAL_TITULO_RECEBER = :Sequencial");
    DS_Documento = std::make_unique<db::TDataSource>(Q_Documento.get());
    lbDocumentoOrigem = &ui::CreateControl<ui::TLabel>(*this, "lbDocumentoOrigem", this);
    lbDocumentoOrigem->SetCaption("Documento Origem");
    DBText26 = &ui::CreateControl<ui::TDBText>(*this, "DBText26", this);
    DBText26->SetDataField("NUMERO_DOCUMENTO");
    DBText26->SetDataSource(DS_Documento.get());
    // Starts hidden. The call comes after both the label and the text exist, because
    // MostraDocumentoOrigem uses the two without checking them.
    MostraDocumentoOrigem(false);

    // Gain and loss on exchange, on the title itself.
    RaruzoDBDateTimeEdit4 = &ui::CreateControl<ui::TDBEdit>(*this, "RaruzoDBDateTimeEdit4", TabSheet7);
    RaruzoDBDateTimeEdit4->SetDataField("DATA_LUCRO_PERDA");
    Q_IndiceLucroPerda = Consulta("Q_IndiceLucroPerda",
        "SELECT /*PRG #4050*/ CODIGO_INDICE, DESCRICAO FROM KORVA_FIN.INDICE ORDER BY DESCRICAO");
    DS_IndiceLucroPerda = std::make_unique<db::TDataSource>(Q_IndiceLucroPerda.get());
    DBLookupComboBox3 = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "DBLookupComboBox3", TabSheet7);
    // The combo box stores the CODIGO_INDICE of the chosen row in this title field and shows its
    // description. The list query stays closed until the gain and loss page is first shown, and
    // leaving the box recalculates the amount.
    DBLookupComboBox3->SetDataField("CODIGO_INDICE_LUCRO_PERDA");
    DBLookupComboBox3->KeyField = "CODIGO_INDICE";
    DBLookupComboBox3->ListField = "DESCRICAO";
    DBLookupComboBox3->ListSource = DS_IndiceLucroPerda.get();
    DBLookupComboBox3->OnExit = [this](ui::TObject*) { DBLookupComboBox3Exit(); };
    DBEdit29 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit29", TabSheet7);
    DBEdit29->SetDataField("VALOR_LUCRO_PERDA");

    // The form is kept both as a member and in the global pointer, so code that goes through the
    // global reaches this editor's dialog. Liga comes afterwards and needs DSQ_Instrucao_Titulo,
    // made further up.
    F_Instrucao = &ui::Create<TF_Titulo_Receber_Novo_Detalhe_Instrucao>(*this, "F_Titulo_Receber_Novo_Detalhe_Instrucao");
    ::F_Titulo_Receber_Novo_Detalhe_Instrucao = F_Instrucao;
    F_Instrucao->Liga(DSQ_Instrucao_Titulo.get());
    F_Parcelas = &ui::Create<TF_GerarParcelasContasReceber>(*this, "F_GerarParcelasContasReceber");
    ::F_GerarParcelasContasReceber = F_Parcelas;
    // Gives the instalment dialog a way back to this editor. The editor in turn reads
    // v_new_sequencial from the dialog once it closes.
    F_Parcelas->Detalhe = this;
    CriaAcompanhamento();
}

// May be called again to replace the dialog with a fresh one. The old form is first unlinked from
// the comment source, then removed from the global pointer if that still points to it, and only
// then freed, so nothing is left pointing at a dead form. Ds_Comentario must already exist.
void TF_Titulo_Receber_Novo_Detalhe::CriaAcompanhamento() {
    if (F_Acompanhamento) {
        F_Acompanhamento->Liga(nullptr);
        if (::F_Acompanhamento_Titulo_Receber == F_Acompanhamento) ::F_Acompanhamento_Titulo_Receber = nullptr;
        FreeComponent(*F_Acompanhamento);
        F_Acompanhamento = nullptr;
    }
    F_Acompanhamento = &ui::Create<TF_Acompanhamento_Titulo_Receber>(*this, "F_Acompanhamento_Titulo_Receber");
    ::F_Acompanhamento_Titulo_Receber = F_Acompanhamento;
    F_Acompanhamento->Liga(Ds_Comentario.get());
}

// The query and data source members are destroyed right after this body ends, while the controls
// live on until the base class releases them. Every link from a control or companion form to those
// members therefore has to be cut here. The null checks cover objects that were not created.
TF_Titulo_Receber_Novo_Detalhe::~TF_Titulo_Receber_Novo_Detalhe() {
    // the grids and the companion forms outlive the data sources they show
    for (ui::TDBGrid* g : {DBGrid1, DBGrid2, DBGrid3, DBGrid4, grdOrigem, grdDestino, grdOrigemSerasa, grdBoletoSerasa,
                           Grd_Comissao, Grd_HistCancelamentoBaixa, grdBoleto})
        if (g) g->SetDataSource(nullptr);
    if (DBText26) DBText26->SetDataSource(nullptr);
    // These two detail queries may be linked to a master data source that this form does not own,
    // so the link is dropped before the queries are destroyed.
    for (db::TQuery* q : {Q_Comissao.get(), Q_HistCancelamentoBaixa.get()})
        if (q) q->SetDataSource(nullptr);
    if (DBLookupComboBox3) DBLookupComboBox3->ListSource = nullptr;
    if (F_Instrucao) F_Instrucao->Liga(nullptr);
    if (F_Acompanhamento) F_Acompanhamento->Liga(nullptr);
    if (F_Parcelas) F_Parcelas->DBText1->SetDataSource(nullptr);
    // Each global is cleared only while it still points to this editor's own object. If another
    // editor has registered itself in the meantime, its pointers stay intact.
    if (::F_Titulo_Receber_Novo_Detalhe_Instrucao == F_Instrucao) ::F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;
    if (::F_GerarParcelasContasReceber == F_Parcelas) ::F_GerarParcelasContasReceber = nullptr;
    if (::F_Acompanhamento_Titulo_Receber == F_Acompanhamento) ::F_Acompanhamento_Titulo_Receber = nullptr;
    if (::F_Titulo_Receber_Novo_Detalhe == this) ::F_Titulo_Receber_Novo_Detalhe = nullptr;
}

// ------------------------------------------------------------- locks

bool TF_Titulo_Receber_Novo_Detalhe::ExisteInstrucaoCampo(const std::string& CampoModificacao) {
    // With no open title the answer is false, which AplicaTravasInstrucao turns into an unlocked
    // field.
    if (!MainTable || !MainTable->Active()) return false;
    // The count comes from the database and not from the rows in Q_Instrucao, so an instruction
    // still waiting in the cache does not lock anything yet, and one already deleted there no
    // longer does.
    db::TQuery q("Q_ExisteInstrucaoCampo");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO I, KORVA_FIN.INSTRUCAO_COBRANCA C\n"
        " WHERE C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA AND I.SEQUENCIAL_TITULO_RECEBER = :chave\n"
        "   AND UPPER(C.CAMPO_MODIFICACAO) = :campo");
    q.ParamByName("chave").SetValue(T().FieldByName("CHAVE").Value());
    // Both sides are put in upper case, so a type stored as "t" is found when the caller asks for
    // "T".
    q.ParamByName("campo").SetAsString(rtl::UpperCase(CampoModificacao));
    q.Open();
    return q.Fields()[0].AsInteger() > 0;
}

// The discount and its date are switched together, and the colour follows the state so that a
// locked field looks locked. This sets Enabled, whereas AjustaDataDesconto uses ReadOnly for the
// date; the two settings are independent of each other.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaDesconto(bool Habilita) {
    for (ui::TDBEdit* e : {DBEdit7, DBDateEdit4}) {
        e->SetEnabled(Habilita);
        e->SetColor(Habilita ? ui::clWindow : ui::clMenu);
    }
}

// The search button follows the field. Otherwise a locked local company could still be changed
// through the lookup.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaEmpresaLocal(bool Habilita) {
    DBEdit11->SetEnabled(Habilita);
    DBEdit11->SetColor(Habilita ? ui::clWindow : ui::clMenu);
    b_Local->SetEnabled(Habilita);
}

// Keeps the discount date in step with the discount. A discount of 10.00 in an enabled field
// returns at once and leaves the date as it is. A null or zero discount clears the date, if the
// title is being edited, and makes the date field read-only. DBEdit7Enter opens it again when the
// user returns to the discount.
void TF_Titulo_Receber_Novo_Detalhe::AjustaDataDesconto() {
    if (!MainTable) return;
    const db::TField& desconto = T().FieldByName("DESCONTO");
    if (DBEdit7->Enabled() && !desconto.IsNull() && desconto.AsFloat() != 0) return;
    // When an instruction has disabled the discount, the stored date is kept and just made
    // read-only, since that value is not the user's to change on this screen.
    if (DBEdit7->Enabled() && EditandoOuInserindo()) T().FieldByName("DATA_DESCONTO").Clear();
    DBDateEdit4->SetReadOnly(true);
    DBDateEdit4->SetColor(ui::clMenu);
}

// Both locks are worked out from the instructions now in the database, so deleting the last
// instruction of a kind releases its field. It has to be called again after instructions are added
// or removed and after a save; each call costs two queries.
void TF_Titulo_Receber_Novo_Detalhe::AplicaTravasInstrucao() {
    HabilitaEmpresaLocal(!ExisteInstrucaoCampo("L"));
    HabilitaDesconto(!ExisteInstrucaoCampo("T"));
}

// Reads the index value for the server's current day, with the time cut off. No row or a null
// value becomes 1.0, so that multiplying by the result changes nothing. A stored zero is returned
// as zero.
double TF_Titulo_Receber_Novo_Detalhe::CotacaoIndice(double Indice) {
    db::TQuery q("Q_CotacaoIndice");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4050*/ KORVA_FIN.VALOR_INDICE(:indice, :dia) VALOR FROM DUAL");
    q.ParamByName("indice").SetAsFloat(Indice);
    q.ParamByName("dia").SetAsDate(rtl::DateOf(DataHoraServidor()));
    q.Open();
    return q.IsEmpty() || q.Fields()[0].IsNull() ? 1.0 : q.Fields()[0].AsFloat();
}

// The symbol comes back through the reference parameter, and whatever it held before is replaced.
// A null result becomes an empty string.
void TF_Titulo_Receber_Novo_Detalhe::CifraMoeda(std::string& Cifra, double CodigoMoeda) {
    Cifra = Texto(BuscaValorCampo("KORVA_FIN.INDICE", "CIFRA", "CODIGO_INDICE", "", rtl::Variant(CodigoMoeda)));
}

// ------------------------------------------------------------- re-read after an instruction

void TF_Titulo_Receber_Novo_Detalhe::RecarregaTituloReceber(int) {
    // Serves as the dialog's OnCommit handler. The key it receives is not used, because the row to
    // refresh is the title loaded in MainTable. An instruction can change title columns inside the
    // database, and without this re-read the editor would go on showing, and could save back, the
    // old values.
    db::TQuery q("Q_RecarregaTitulo");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ T.*, B.NOME NOME_BANCO, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,\n"
        "       BC.NOME NOME_BANCO_CORRESPONDENTE, CCC.NUMERO_CONTA NUMERO_CONTA_CORRES, CCC.NOME NOME_CONTA_CORRES,\n"
        "       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,\n"
        "       KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ATUALIZADO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.BANCO BC ON BC.CODIGO_BANCO = T.BANCO_CORRESPONDENTE\n"
        "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CCC ON CCC.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial");
    q.ParamByName("sequencial").SetValue(T().FieldByName("CHAVE").Value());
    q.Open();
    if (!q.IsEmpty()) {
        // The row has to be in edit state before its fields can be assigned. If the title is no
        // longer found, this whole step is skipped and the fields stay as they are.
        forms::PoeEmEdicao(T());
        for (int i = 0; i < q.FieldCount(); ++i) {
            const db::TField& f = q.Fields()[i];
            // Columns are matched by name, and those the editor's row does not have are skipped. A
            // column added to the table therefore needs no change here, while a joined name needs
            // the same alias in both queries.
            if (db::TField* destino = T().FindField(f.FieldName())) destino->SetValue(f.Value());
        }
        // The copied values come from the database already, so they are accepted as the row's
        // stored state instead of being left as a change to save.
        MantemComoGravado();
    }
    // MantemComoGravado ends in a posted row. The user is still working in the editor, so the
    // title goes back into edit state.
    forms::PoeEmEdicao(T());
}

void TF_Titulo_Receber_Novo_Detalhe::MantemComoGravado() {
    // what the database holds: posted without the save rules and kept as the row's original
    if (Lista) Lista->vSelecao = true;
    try {
        T().Post();
    } catch (...) {
        // The flag is taken back when the post fails, so that a later ordinary save does not run
        // with the save rules switched off.
        if (Lista) Lista->vSelecao = false;
        throw;
    }
    // CommitUpdates without ApplyUpdates empties the change cache and sends nothing. No UPDATE is
    // issued for values that were just read, and a later comparison with the original row starts
    // from them.
    T().CommitUpdates();
}

// ------------------------------------------------------------- instructions

void TF_Titulo_Receber_Novo_Detalhe::AbreInstrucoes(const rtl::Variant& instrucao) {
    // Reopens the instructions of the current title and tries to return to the row whose key was
    // passed. The query has to be closed before its parameter changes so that it runs again for
    // this title.
    Q_Instrucao->Close();
    Q_Instrucao->ParamByName("SEQUENCIAL").SetValue(T().FieldByName("CHAVE").Value());
    Q_Instrucao->Open();
    // Without a key the cursor stays where Open leaves it, on the first and oldest instruction.
    if (instrucao.IsNull()) return;
    for (Q_Instrucao->First(); !Q_Instrucao->Eof(); Q_Instrucao->Next())
        if (Q_Instrucao->FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").AsFloat() == instrucao.AsFloat()) return;
    // The key was not found, for example because that instruction no longer exists. The last row
    // is the newest one, as the query is ordered by creation date and key.
    Q_Instrucao->Last();
}

// Fills what the user does not type. USUARIO takes the numeric code that the insert stores, while
// USERNAME takes the login name so that the grid can show it before the rows are read again.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterInsert(db::TDataSet& d) {
    d.FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").SetAsFloat(ProximoSequencial("KORVA_FIN.SQ_INSTRUCAO_TITULO"));
    d.FieldByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
    d.FieldByName("USUARIO").SetAsFloat(CodigoUsuarioBanco());
    d.FieldByName("USERNAME").SetAsString(UsuarioBanco());
    // One reading of the server clock serves both fields, so DATA and DATA_CRIACAO start out
    // equal. The server's time is used because Q_InstrucaoBeforeDelete compares creation times
    // across instructions, and workstation clocks may differ.
    const rtl::TDateTime agora = DataHoraServidor();
    d.FieldByName("DATA").SetAsDateTime(agora);
    d.FieldByName("DATA_CRIACAO").SetAsDateTime(agora);
}

namespace {

// Shared by the post and delete checks, which refuse an instruction that has
// ID_BOLETIM_OCORRENCIA_DEV filled in.
const char* const kMensagemDevolucao =
    "Esta instrução foi gerada através da uma devolução financeira, utilize este programa (Devolução Financeira) para "
    "efetuar a manutenção da instrução.";

}  // namespace

// Each refused case shows its message and calls Abort, whose silent exception stops the post and
// leaves the row being edited with what was typed. The order is deliberate: the code must be
// present before its type can be looked up, and the type must exist before its permission and
// field are read.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforePost(db::TDataSet& d) {
    if (d.FieldByName("CODIGO_INSTRUCAO_COBRANCA").IsNull()) {
        ui::MessageDlg("É necessário informar uma instrução de cobrança! Por Favor verifique! .", ui::TMsgDlgType::mtError, ui::mbOK);
        if (F_Instrucao->DBEdit1->CanFocus()) F_Instrucao->DBEdit1->SetFocus();
        rtl::Abort();
    }
    // The type is read from its own table because the joined columns in Q_Instrucao are blank on a
    // new row and, after the code has been changed, would still describe the previous type.
    db::TQuery q("Q_TipoInstrucao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ UPPER(CAMPO_MODIFICACAO) CAMPO_MODIFICACAO, DESCRICAO,\n"
        "       KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(CODIGO_INSTRUCAO_COBRANCA) PERMISSAO\n"
        "  FROM KORVA_FIN.INSTRUCAO_COBRANCA WHERE CODIGO_INSTRUCAO_COBRANCA = :codigo");
    q.ParamByName("codigo").SetValue(d.FieldByName("CODIGO_INSTRUCAO_COBRANCA").Value());
    q.Open();
    if (q.IsEmpty()) {
        ui::MessageDlg("A instrução de cobrança informada não é válida.", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // The permission belongs to the instruction type and is judged by the database for the
    // connected user. The message names the type's description so the user knows which permission
    // is lacking.
    if (q.FieldByName("PERMISSAO").AsInteger() == 0) {
        ui::MessageDlg(TF_Titulo_Receber_Novo_Detalhe_Instrucao::MensagemSemPermissao(q.FieldByName("DESCRICAO").AsString()),
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    if (q.FieldByName("CAMPO_MODIFICACAO").AsString() == "I") {
        ui::MessageBox("ATENÇÃO: Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada a partir do "
                       "programa específico para inclusão de instruções -> \"Cadastro de Instruções\"",
                       ".:: Atenção ::.", ui::MB_ICONINFORMATION);
        rtl::Abort();
    }
    // The display column is computed by the query, so a new or changed row would show an old or
    // empty text until the next read. Copying the observation keeps the grid current.
    d.FieldByName("OBSERVACAO_MOSTRAR").SetValue(d.FieldByName("OBSERVACAO").Value());
    if (!d.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").IsNull()) {
        ui::MessageDlg(kMensagemDevolucao, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // Whether the complement is required follows from the dialog: if its field can take the focus,
    // it must be filled in, and if not, the check is skipped. Blanks do not count, so "   " is
    // refused like an empty field.
    if (F_Instrucao->DBEdit2->CanFocus() && rtl::Trim(d.FieldByName("COMPLEMENTO").AsString()).empty()) {
        ui::MessageDlg("É necessário preencher o complemento para esta instrução! Por Favor verifique! .", ui::TMsgDlgType::mtError,
                       ui::mbOK);
        rtl::Abort();
    }
}

// These checks sit on the data set event so that they hold for each way of deleting, not just for
// the button. The remittance and return check comes first because it needs no query.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforeDelete(db::TDataSet& d) {
    // sent to or answered by the bank: the row stays, whatever called the delete
    if (!d.FieldByName("NUMERO_REMESSA").IsNull() || !d.FieldByName("SEQUENCIAL_RETORNO").IsNull()) {
        ui::MessageDlg("Exclusão Não Permitida! A instrução já foi enviada ao banco ou respondida por um retorno.",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    {
        // those that update the title go newest first; two created in the same second go by their keys
        db::TQuery q("Q_UltimaInstrucao");
        q.SetDatabaseName("Data_Base");
        // Counts the later instructions of the same title that also update it. Take instructions
        // 10 and 11, both of updating types and created in the same second: deleting 10 finds 11
        // and is refused, while deleting 11 finds none and goes on. For an instruction whose own
        // type does not update the title, the EXISTS fails, the count is 0 and its place in the
        // order is irrelevant. Undoing out of order would restore values that a later instruction
        // had already replaced.
        q.SQL().SetText(
            "SELECT /*PRG #4050*/ COUNT(*) FROM KORVA_FIN.INSTRUCAO_TITULO I, KORVA_FIN.INSTRUCAO_COBRANCA C,\n"
            "       KORVA_FIN.INSTRUCAO_TITULO E\n"
            " WHERE C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA AND C.ATUALIZA_TITULO = 1\n"
            "   AND E.SEQUENCIAL_INSTRUCAO_RECEBER = :instrucao AND I.SEQUENCIAL_TITULO_RECEBER = E.SEQUENCIAL_TITULO_RECEBER\n"
            "   AND EXISTS (SELECT 1 FROM KORVA_FIN.INSTRUCAO_COBRANCA CE WHERE CE.CODIGO_INSTRUCAO_COBRANCA = E.CODIGO_INSTRUCAO_COBRANCA\n"
            "               AND CE.ATUALIZA_TITULO = 1)\n"
            "   AND (I.DATA_CRIACAO > E.DATA_CRIACAO OR (I.DATA_CRIACAO = E.DATA_CRIACAO\n"
            "        AND I.SEQUENCIAL_INSTRUCAO_RECEBER > E.SEQUENCIAL_INSTRUCAO_RECEBER))");
        q.ParamByName("instrucao").SetValue(d.FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").Value());
        q.Open();
        if (q.Fields()[0].AsInteger() > 0) {
            ui::MessageDlg("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo "
                           "devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a "
                           "primeira a ser excluída.",
                           ui::TMsgDlgType::mtError, ui::mbOK);
            rtl::Abort();
        }
    }
    if (!d.FieldByName("ID_BOLETIM_OCORRENCIA_DEV").IsNull()) {
        ui::MessageDlg(kMensagemDevolucao, ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
}

// Sets what may be done with the row under the cursor, and with a closed or empty data set it
// switches everything off. Delete needs a row without remittance and without return. The ordering
// rule is not tested here because it costs a query; Q_InstrucaoBeforeDelete does that when the
// delete is attempted.
void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterScroll(db::TDataSet& d) {
    const bool linha = d.Active() && !d.IsEmpty();
    const bool exclui = linha && d.FieldByName("SEQUENCIAL_RETORNO").IsNull() && d.FieldByName("NUMERO_REMESSA").IsNull();
    b_del_instrucao->SetEnabled(exclui);
    ExcluiInstrucao1->SetEnabled(exclui);
    bool modifica = linha;
    // Approval counts only when the setting is on and the type requires it. In that case a row
    // with status "A" cannot be modified and one with another status can. With the setting off,
    // status "A" does not block anything.
    if (linha && ValorConfiguracao("APROVACAO_PAGAMENTO").AsFloat() != 0 && d.FieldByName("NECESSITA_APROVACAO").AsInteger() == 1)
        modifica = d.FieldByName("SITUACAO_APROVACAO").AsString() != "A";
    b_mod_Instrucao->SetEnabled(modifica);
}

// Stores pending title data before an instruction refers to it. Outside edit state nothing
// happens. For a return title without sempre, only a new title is written. In the remaining cases
// the title is saved if it changed, or regardless of changes when sempre is true. The title is put
// back into edit state after each save.
void TF_Titulo_Receber_Novo_Detalhe::SalvaAntes(bool sempre) {
    if (!EditandoOuInserindo()) return;
    if (titulo_devolucao && !sempre) {
        // nothing is saved on the way, but a new title has to exist before
        // an instruction can refer to it
        if (T().State() != db::dsInsert) return;
        // Field exit processing comes before the write, as the title is about to be posted without
        // going through Grava. B_GravaClick follows the same order for return titles.
        ExecutaOnExit();
        GravaDevolucao();
        forms::PoeEmEdicao(T());
        return;
    }
    // Avoids a save that would write nothing. A caller that passes true wants the save anyway.
    if (!sempre && !RegistroAlterado(MainTable)) return;
    Grava();
    forms::PoeEmEdicao(T());
}

// Writes a return title straight to the database with Post and ApplyUpdates, instead of the normal
// Grava path. It starts no transaction of its own. Post is skipped when the row is not being
// edited, but updates already in the cache are still applied.
void TF_Titulo_Receber_Novo_Detalhe::GravaDevolucao() {
    db::TQuery& t = *MainTable;
    try {
        if (t.State() == db::dsEdit || t.State() == db::dsInsert) t.Post();
        t.ApplyUpdates();
    } catch (...) {
        // The row goes back to edit state before the error is passed on, so the user can correct
        // it and try again. The caller still sees the failure and does not go on as if the title
        // had been saved.
        forms::PoeEmEdicao(t);  // what was typed stays on the screen
        throw;
    }
    // Reached after a successful apply only. Clearing the cache earlier would lose the pending
    // change if the database refused it.
    t.CommitUpdates();
}

// The title is saved first so that the new instruction has a stored title to refer to. The dialog
// then writes the row, its OnCommit re-reads the title, and the rows are reopened at the new
// instruction. The locks come last because the instruction may have introduced one.
void TF_Titulo_Receber_Novo_Detalhe::b_add_instrucaoClick() {
    SalvaAntes(false);
    F_Instrucao->Titulo = MainTable;
    F_Instrucao->OnCommit = [this](int k) { RecarregaTituloReceber(k); };
    F_Instrucao->NovoRegistro(*Q_Instrucao);
    // the rows as the database holds them, with their types' columns
    AbreInstrucoes(Q_Instrucao->IsEmpty() ? rtl::Variant::Null() : Q_Instrucao->FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").Value());
    // An updated value of zero after the re-read means that nothing is left to collect on the
    // title. The flag makes FormClose run the list's search again, as the title shown there is out
    // of date.
    if (T().FieldByName("VALOR_ATUALIZADO").AsFloat() == 0) gerou_abatimento_integral = 1;
    AplicaTravasInstrucao();
    forms::PoeEmEdicao(T());
}

// Edits the current instruction. The update statement stores just the observation, so the set of
// instruction types on the title cannot change here and the field locks need no refresh.
void TF_Titulo_Receber_Novo_Detalhe::b_mod_InstrucaoClick() {
    if (Q_Instrucao->IsEmpty()) return;
    // an approved instruction of a type that needs approval stays as approved
    if (ValorConfiguracao("APROVACAO_PAGAMENTO").AsFloat() != 0 && Q_Instrucao->FieldByName("NECESSITA_APROVACAO").AsInteger() == 1 &&
        Q_Instrucao->FieldByName("SITUACAO_APROVACAO").AsString() == "A") {
        // Q_InstrucaoAfterScroll disables the button in the same case. The test is repeated
        // because the button state reflects the last scroll, while the click acts on the row as it
        // is now.
        ui::MessageDlg("Operação não permitida! A instrução já foi aprovada.", ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    // Unlike adding, this saves the title even when no change is detected, as long as it is being
    // edited.
    SalvaAntes(true);
    F_Instrucao->Titulo = MainTable;
    F_Instrucao->OnCommit = [this](int k) { RecarregaTituloReceber(k); };
    F_Instrucao->AlteraRegistro(*Q_Instrucao);
    forms::PoeEmEdicao(T());
}

// Two permissions are needed: the user's own flag for excluding instructions and the permission
// for this instruction's type. Both are checked before the dialog's delete starts; the rules about
// remittance, return and order follow in Q_InstrucaoBeforeDelete.
void TF_Titulo_Receber_Novo_Detalhe::b_del_instrucaoClick() {
    if (Q_Instrucao->IsEmpty()) return;
    const rtl::Variant permite = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "PERMITE_EXCLUIR_INSTRUCOES", "USERNAME", "",
                                                 rtl::Variant(rtl::Trim(UsuarioBanco())));
    // A null flag counts as no permission, so a user who is not found, or whose flag was not set,
    // cannot delete.
    if (permite.IsNull() || permite.AsFloat() == 0) {
        ui::MessageDlg("Usuário não possui permissão para excluir a Instrução !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    db::TQuery q("Q_PermissaoInstrucao");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4050*/ KORVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(:codigo) FROM DUAL");
    q.ParamByName("codigo").SetValue(Q_Instrucao->FieldByName("CODIGO_INSTRUCAO_COBRANCA").Value());
    q.Open();
    if (q.Fields()[0].AsInteger() == 0) {
        ui::MessageDlg(TF_Titulo_Receber_Novo_Detalhe_Instrucao::MensagemSemPermissao(""), ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    F_Instrucao->Titulo = MainTable;
    F_Instrucao->OnCommit = [this](int k) { RecarregaTituloReceber(k); };
    // The key is kept beforehand because the cursor may no longer be on this row once a delete has
    // been tried.
    const rtl::Variant linha = Q_Instrucao->FieldByName("SEQUENCIAL_INSTRUCAO_RECEBER").Value();
    try {
        F_Instrucao->ExcluiRegistro(*Q_Instrucao);
    } catch (...) {
        // A delete that fails on the database may already have removed the row from the local
        // cache. Reading the rows again brings it back, with the cursor on it, before the error
        // goes on to the caller.
        AbreInstrucoes(linha);  // a refused delete leaves the rows as they were
        throw;
    }
    AbreInstrucoes();
    // Deleting the last instruction of a kind lifts its lock, so the fields are evaluated again
    // after the rows.
    AplicaTravasInstrucao();
    forms::PoeEmEdicao(T());
}

// Shows the full observation in a temporary read-only form. Rows without an observation do
// nothing, so no empty window opens.
void TF_Titulo_Receber_Novo_Detalhe::DBGrid2DblClick() {
    if (Q_Instrucao->IsEmpty() || Q_Instrucao->FieldByName("OBSERVACAO").AsString().empty()) return;
    auto& f = ui::Create<TF_Titulo_Receber_Novo_Observacao_Instrucao>(*this, "F_Titulo_Receber_Novo_Observacao_Instrucao");
    ::F_Titulo_Receber_Novo_Observacao_Instrucao = &f;
    // Cleans up when the scope ends, also when ShowModal throws. The memo is detached first so the
    // form does not go away while bound to the live instruction source, then the global is
    // cleared, and the form is freed last.
    struct Libera {
        TF_Titulo_Receber_Novo_Detalhe& d;
        TF_Titulo_Receber_Novo_Observacao_Instrucao& f;
        ~Libera() {
            f.DBMemo1->SetDataSource(nullptr);
            ::F_Titulo_Receber_Novo_Observacao_Instrucao = nullptr;
            d.FreeComponent(f);
        }
    } libera{*this, f};
    f.DBMemo1->SetDataSource(DSQ_Instrucao_Titulo.get());
    f.DBMemo1->SetReadOnly(true);
    f.ShowModal();
}

// ------------------------------------------------------------- observation rows

void TF_Titulo_Receber_Novo_Detalhe::AbreObservacoes() {
    // Closes and reopens so the new title key takes effect. Without the close, the rows of the
    // previously shown title would remain.
    Q_Observacao->Close();
    Q_Observacao->ParamByName("SEQUENCIAL").SetValue(T().FieldByName("CHAVE").Value());
    Q_Observacao->Open();
}

// A new title is saved before its first observation row, since the row needs a stored title to
// belong to. Return titles are not saved here; B_GravaClick writes them together with their rows.
void TF_Titulo_Receber_Novo_Detalhe::b_add_pagarClick() {
    if (T().State() == db::dsInsert && !titulo_devolucao) {
        Grava();
        forms::PoeEmEdicao(T());
    }
    Q_Observacao->Insert();
    if (DBGrid3->CanFocus()) DBGrid3->SetFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_modifica_pagarClick() {
    if (Q_Observacao->IsEmpty()) return;
    Q_Observacao->Edit();
    if (DBGrid3->CanFocus()) DBGrid3->SetFocus();
}

// A deletion goes to the database at once and does not wait for the save button, unlike added and
// edited rows. Cancelling the editor afterwards does not bring the row back.
void TF_Titulo_Receber_Novo_Detalhe::b_exclui_pagarClick() {
    if (Q_Observacao->IsEmpty()) return;
    Q_Observacao->Delete();
    Q_Observacao->ApplyUpdates();
    Q_Observacao->CommitUpdates();
}

// Posts whatever is on the observation page and sends it to the database. With no rows, it inserts
// a blank one, Post fires the AfterPost handler, DIA is found empty and the row is deleted again,
// so nothing remains to be stored. With rows but none being edited, the current one is edited and
// posted, which puts it through the same completeness check.
void TF_Titulo_Receber_Novo_Detalhe::GravaObservacoes() {
    if (!Q_Observacao->Active()) return;
    if (!Editando(*Q_Observacao)) {
        if (Q_Observacao->IsEmpty()) Q_Observacao->Insert();
        else Q_Observacao->Edit();
    }
    Q_Observacao->Post();
    // CommitUpdates is left to the caller. Done after the transaction has ended, it keeps the rows
    // pending if the transaction is rolled back, so they can be written again.
    Q_Observacao->ApplyUpdates();
}

// ------------------------------------------------------------- comments

void TF_Titulo_Receber_Novo_Detalhe::AbreComentarios() {
    // Runs each time the comments page is shown, so comments entered elsewhere since the last
    // visit appear.
    Q_Comentario->Close();
    Q_Comentario->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
    Q_Comentario->Open();
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_adicionaClick() {
    // The page may not have been loaded yet when a comment is added from elsewhere, and the insert
    // needs an open data set.
    if (!Q_Comentario->Active()) AbreComentarios();
    F_Acompanhamento->NovoRegistro(*Q_Comentario);
}

// Just the author may change a comment. Names are trimmed and compared without regard to case, so
// "ana " and "ANA" are the same user. The grid's double-click also ends here, so for someone
// else's comment it shows the message instead of the dialog.
void TF_Titulo_Receber_Novo_Detalhe::b_Mod_ComentarioClick() {
    if (!Q_Comentario->Active() || Q_Comentario->IsEmpty()) return;
    if (!rtl::SameText(rtl::Trim(Q_Comentario->FieldByName("USUARIO").AsString()), rtl::Trim(UsuarioBanco()))) {
        ui::MessageBox("Não foi possível alterar o comentário. Apenas o usuário de criação poderá altera-lo!",
                       "Mensagem do Sistema", ui::MB_ICONINFORMATION);
        return;
    }
    F_Acompanhamento->AlteraRegistro(*Q_Comentario);
}

// Whether a comment may be deleted is read from the sales parameters of the title's company at
// each click, so a changed setting takes effect without reopening the editor. If the company has
// no parameter row, the delete is refused.
void TF_Titulo_Receber_Novo_Detalhe::b_Del_comentarioClick() {
    if (!Q_Comentario->Active() || Q_Comentario->IsEmpty()) return;
    QParametroVenda->Close();
    QParametroVenda->ParamByName("codigo_empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    QParametroVenda->ParamByName("usuario").SetAsString(rtl::Trim(UsuarioBanco()));
    QParametroVenda->Open();
    bool permitido = false;
    if (!QParametroVenda->IsEmpty()) {
        const bool proprio = rtl::SameText(rtl::Trim(Q_Comentario->FieldByName("USUARIO").AsString()), rtl::Trim(UsuarioBanco()));
        // Two separate ways lead to permission. With the own-comment option on, the author may
        // delete the comment. With the other option on, a user in the collection list may delete
        // it, whoever wrote it. An author not on that list, with just the second option on, is
        // refused.
        permitido = (QParametroVenda->FieldByName("BO_PERMITE_USUARIO_EXCLUIR").AsInteger() == 1 && proprio) ||
                    (QParametroVenda->FieldByName("BO_PERMITE_OUTROS_EXCLUIR").AsInteger() == 1 &&
                     !QParametroVenda->FieldByName("USUARIO").IsNull());
    }
    if (!permitido) {
        ui::MessageBox("Não foi possível excluir o comentário. Por favor, verifique os parametros de \"Crédito e Cobrança\" "
                       "nos Parâmetros de Vendas!",
                       "Mensagem do Sistema", ui::MB_ICONINFORMATION);
        return;
    }
    F_Acompanhamento->ExcluiRegistro(*Q_Comentario, true, 0);
}

// ------------------------------------------------------------- negotiation

void TF_Titulo_Receber_Novo_Detalhe::Q_BorderoAfterOpen() {
    // Runs after each opening of the bordero query to format the amounts and to show whether the
    // title was negotiated with a bank or a factoring company.
    db::TQuery& b = *Q_Bordero;
    for (const char* c : {"TAXA", "CUSTO_REGISTRO", "VALOR_TAXA_BANCO", "VALOR_BRUTO", "VALOR_JUROS", "VALOR_TARIFA", "RECOMPRA",
                          "OUTRAS_TAXAS", "VALOR_LIQUIDO"})
        b.FieldByName(c).SetDisplayFormat("##,###,##0.00");
    // Cleared first, because a title without a bordero leaves the method early and would otherwise
    // show the choice of the title before it.
    cxRB_Factoring->SetChecked(false);
    cxRB_Banco->SetChecked(false);
    // A bordero with a related company is neither a bank nor a factoring one here, so both buttons
    // stay unmarked.
    if (b.IsEmpty() || !b.FieldByName("CODIGO_EMPRESA_COLIGADA").IsNull()) return;
    // The bank takes precedence when a bordero carries both codes.
    if (!b.FieldByName("CODIGO_BANCO").IsNull()) cxRB_Banco->SetChecked(true);
    else if (!b.FieldByName("CODIGO_FACTORING").IsNull()) cxRB_Factoring->SetChecked(true);
}

// ------------------------------------------------------------- receipt summary

TF_Titulo_Receber_Novo_Detalhe::LayoutResumo TF_Titulo_Receber_Novo_Detalhe::CalculaLayoutResumo(bool estrangeira1,
                                                                                                 int contaMoedaInternacional,
                                                                                                 int moedasRecebimento) {
    // Works from its three arguments alone and touches no control, so the layout can be worked out
    // apart from the form. MostraResumo applies the result.
    LayoutResumo l;
    // Without a foreign currency configured, without the account flag and without foreign
    // receipts, the default layout is enough.
    if (!estrangeira1 && contaMoedaInternacional == 0 && moedasRecebimento == 0) return l;
    // No foreign receipt yet, but foreign currencies are in use: both settled lines are shown with
    // their configured symbols. For (true, 0, 0) this gives both lines, top 76 and height 93.
    if (contaMoedaInternacional != 1 && moedasRecebimento == 0) {
        l.linha1 = l.linha2 = true;
        l.topoEmAberto = 76;
        l.altura = 93;
        return l;
    }
    l.linha1 = moedasRecebimento >= 1;
    l.linha2 = moedasRecebimento >= 2;
    // From here on, the number of currencies received decides. With none, the open amount sits at
    // 60 in a panel 80 high; with one, at 73 and 87; with two, at 87 and 104. For (true, 1, 1) the
    // result is the first line alone, with 73 and 87.
    l.topoEmAberto = l.linha2 ? 87 : l.linha1 ? 73 : 60;
    l.altura = l.linha2 ? 104 : l.linha1 ? 87 : 80;
    return l;
}

// The configuration query goes first because its currencies and account flag are parameters of the
// summary query. Changing the order would sum the receipts under the currencies of the title shown
// before.
void TF_Titulo_Receber_Novo_Detalhe::AbreResumo() {
    const rtl::Variant chave = T().FieldByName("CHAVE").Value();
    Q_ConfigKorva->Close();
    Q_ConfigKorva->ParamByName("sequencial_titulo_receber").SetValue(chave);
    Q_ConfigKorva->Open();
    Q_Resumo->Close();
    Q_Resumo->ParamByName("sequencial").SetValue(chave);
    // If the configuration has no row, the currencies are passed as null and the flag as 0, so the
    // summary still opens and its foreign sums by passed currency come out as zero.
    const bool config = !Q_ConfigKorva->IsEmpty();
    Q_Resumo->ParamByName("moeda_internacional1").SetValue(config ? Q_ConfigKorva->FieldByName("MOEDA_INTERNACIONAL1").Value()
                                                                  : rtl::Variant::Null());
    Q_Resumo->ParamByName("moeda_internacional2").SetValue(config ? Q_ConfigKorva->FieldByName("MOEDA_INTERNACIONAL2").Value()
                                                                  : rtl::Variant::Null());
    Q_Resumo->ParamByName("conta_moeda_internacional")
        .SetAsFloat(config ? Q_ConfigKorva->FieldByName("CONTA_MOEDA_INTERNACIONAL").AsFloat() : 0);
    Q_Resumo->Open();
}

// Puts the figures loaded by AbreResumo into view: captions with currency symbols, which settled
// lines appear, and where the panels stand. AbreResumo has to run first, as this method reads
// Q_ConfigKorva as it finds it. Without a configuration row the captions are left alone and the
// default layout applies.
void TF_Titulo_Receber_Novo_Detalhe::MostraResumo() {
    LayoutResumo l;
    const bool estrangeira = T().FieldByName("CODIGO_INDICE").AsFloat() != ValorConfiguracao("MOEDA_NACIONAL").AsFloat();
    if (!Q_ConfigKorva->IsEmpty()) {
        db::TQuery& c = *Q_ConfigKorva;
        // captions from their plain texts, so that a second show does not repeat the symbol
        lbMoedaNacional->SetCaption("Moeda Nacional (" + c.FieldByName("CIFRA_NACIONAL").AsString() + ") ");
        lbMoedaEstrangeira->SetCaption(Texto(T().FieldByName("CIFRA").Value()));
        int recebidas = 0;
        for (const char* m : {"MOEDA_INTERNACIONAL1", "MOEDA_INTERNACIONAL2"}) recebidas += c.FieldByName(m).IsNull() ? 0 : 1;
        const int conta = c.FieldByName("CONTA_MOEDA_INTERNACIONAL").AsInteger();
        l = CalculaLayoutResumo(!c.FieldByName("MOEDA_ESTRANGEIRA1").IsNull(), conta, recebidas);
        // The same condition as the second case of CalculaLayoutResumo, where both lines are
        // visible. If one changes, the other must follow, or a visible line would keep a caption
        // without its symbol.
        if (conta != 1 && recebidas == 0) {
            LbEstrangeira1->SetCaption("Liquidado (" + c.FieldByName("CIFRA_ESTRANGEIRA1").AsString() + ") ");
            LbEstrangeira2->SetCaption("Liquidado (" + c.FieldByName("CIFRA_ESTRANGEIRA2").AsString() + ") ");
        } else if (recebidas >= 1) {
            std::string cifra;
            // Once something was received in a foreign currency, the first line carries the symbol
            // of that currency and not the one set in the configuration.
            CifraMoeda(cifra, c.FieldByName("MOEDA_INTERNACIONAL1").AsFloat());
            LbEstrangeira1->SetCaption("Liquidado (" + cifra + ") ");
        }
    }
    pnlLiquidado1->SetVisible(l.linha1);
    pnlLiquidado2->SetVisible(l.linha2);
    pnlEmAberto->SetTop(l.topoEmAberto);
    Panel4->SetHeight(l.altura);
    ConfiguraPaineisMoeda(estrangeira);
}

// Places the three currency panels side by side. For a foreign title, the national panel runs from
// 185 to 185 + 409 = 594, which leaves 8 pixels before the quote panel at 602; the foreign panel
// follows at 680. For a national title the other two are hidden and the national panel widens to
// 608. Changing one position means recalculating its neighbours.
void TF_Titulo_Receber_Novo_Detalhe::ConfiguraPaineisMoeda(bool Visivel) {
    pMoedaNacional->SetVisible(true);
    pCotacao->SetVisible(Visivel);
    pMoedaEstrangeira->SetVisible(Visivel);
    if (Visivel) {
        pCotacao->SetLeft(602);
        pMoedaEstrangeira->SetLeft(680);
        pMoedaNacional->SetLeft(185);
        pMoedaNacional->SetWidth(409);
    } else {
        pMoedaNacional->SetWidth(608);
    }
}

// ------------------------------------------------------------- pages

void TF_Titulo_Receber_Novo_Detalhe::PageControl1Change() {
    // The commission panel is folded at every page change, before anything else, so a list shown
    // for one title does not remain for the next. AbreComissaoTransferida unfolds it again when
    // there is something to show.
    Pnl_ComissaoConversao->SetAlign(ui::TAlign::alNone);
    Pnl_ComissaoConversao->SetHeight(0);
    ui::TTabSheet* p = PageControl1->ActivePage();
    if (!MainTable || !MainTable->Active()) return;
    if (p == TabSheet6) AbreComentarios();
    // The check box is not bound to the field, so its state is copied from the title each time the
    // page is shown.
    if (p == TabSheet4) dbckbTitRetornaCartCobranca->SetChecked(T().FieldByName("RETORNADO_CARTEIRA_COBRANCA").AsInteger() == 1);
    if (p == TabBoleto) {
        // slips for titles of a collection species outside an invoice under the "A" billing, "CO" species or invoiced titles
        const bool especie = !T().FieldByName("ID_ESPECIE_COBRANCA").IsNull();
        // The species type is looked up only when the title has a species; otherwise it stays
        // empty and cannot match "CO".
        const std::string tipo = especie ? Texto(BuscaValorCampo("KORVA_FIN.ESPECIE_COBRANCA", "TIPO", "ID_ESPECIE_COBRANCA", "",
                                                                 T().FieldByName("ID_ESPECIE_COBRANCA").Value()))
                                         : std::string();
        // One of three conditions is enough. A title with ORIGEM "F" gets its buttons even without
        // a collection species, while a title with a species but already on an outgoing invoice
        // needs type "CO" or origin "F".
        const bool boletos = (especie && T().FieldByName("SEQUENCIAL_NOTA_SAIDA").IsNull() &&
                              rtl::UpperCase(Texto(ValorConfiguracao("CALCULO_FATURAMENTO"))) == "METODO_A") ||
                             tipo == "CO" || T().FieldByName("ORIGEM").AsString() == "F";
        for (ui::TButton* b : {btnVisualizaBoleto, btnEnvia, btnNovoBoleto, btnSubstituirBoleto, btnComplementar})
            b->SetEnabled(boletos);
        // Comes after the general enabling because that loop switches every button on. Run
        // earlier, its restrictions would be overwritten.
        RestringeBotoesBoleto();
    }
    if (p == TabConversao) AbreConversao();
    if (p == TabSerasa) AbreSerasa();
    if (p == TabSheet8) AbreComissaoTransferida();
    // The list of indexes does not depend on the title, so it is opened once and kept.
    if (p == TabSheet7 && !Q_IndiceLucroPerda->Active()) Q_IndiceLucroPerda->Open();
    AplicaTravasInstrucao();
    // For a title with nothing open and something received, today's quote no longer matters and is
    // shown as 0. With VALOR_ABERTO 0 and 300.00 settled in the first foreign currency,
    // COTACAO_HOJE becomes 0. With nothing settled, as on a new title, it is left alone.
    if (Q_Resumo->Active() && !Q_Resumo->IsEmpty() && T().FieldByName("VALOR_ABERTO").AsFloat() == 0 &&
        (Q_Resumo->FieldByName("VALOR_LIQUIDO_N").AsFloat() > 0 || Q_Resumo->FieldByName("VALOR_LIQUIDO_E1").AsFloat() > 0 ||
         Q_Resumo->FieldByName("VALOR_LIQUIDO_E2").AsFloat() > 0))
        if (db::TField* f = T().FindField("COTACAO_HOJE")) {
            forms::PoeEmEdicao(T());
            f->SetAsFloat(0);
        }
}

// Shows the titles behind every conversion this title took part in, and the titles produced by the
// latest one. With conversions 12 and 15, the origins of both are listed, but the destinations of
// 15 alone.
void TF_Titulo_Receber_Novo_Detalhe::AbreConversao() {
    Q_Conversao->Close();
    Q_Conversao->ParamByName("titulo").SetValue(T().FieldByName("CHAVE").Value());
    Q_Conversao->Open();
    // The list under key 50 is emptied first. Numbers left from a previous title would otherwise
    // add their origins to this one.
    LimpaClausulaIn(50);
    rtl::Variant ultima = rtl::Variant::Null();
    for (Q_Conversao->First(); !Q_Conversao->Eof(); Q_Conversao->Next()) {
        // Overwritten on every pass, so it ends as the highest conversion number because the query
        // sorts in ascending order.
        ultima = rtl::Variant(Q_Conversao->Fields()[0].AsFloat());
        InsereClausulaIn(50, ultima);
    }
    Q_Origem->Close();
    Q_Origem->Open();
    Q_Destino->Close();
    // With no conversion the parameter is null. A comparison with null is not true for any row, so
    // the destination grid comes up empty without a separate case.
    Q_Destino->ParamByName("sequencial_conversao").SetValue(ultima);
    Q_Destino->Open();
}

void TF_Titulo_Receber_Novo_Detalhe::AbreSerasa() {
    // Both bureau queries use the same parameter name, which lets one loop load them. The slips
    // and the titles they cover are always read for the same key.
    for (db::TQuery* q : {Q_OrigemSerasa.get(), Q_BoletoSerasa.get()}) {
        q->Close();
        q->ParamByName("sequencial").SetValue(T().FieldByName("CHAVE").Value());
        q->Open();
    }
    // There is nothing to view without a slip row, so the button follows the result of the query
    // just opened.
    btnVisualizaBoletoSerasa->SetEnabled(!Q_BoletoSerasa->IsEmpty());
}

void TF_Titulo_Receber_Novo_Detalhe::AbreComissaoTransferida() {
    db::TQuery& q = *Q_Comissao_Transferida;
    q.Close();
    q.ParamByName("p_sequencial_titulo_origem").SetValue(T().FieldByName("CHAVE").Value());
    q.Open();
    // Leaves the panel folded as PageControl1Change set it, and the ordinary commission grid stays
    // visible.
    if (q.IsEmpty()) return;
    std::string linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas += q.FieldByName("NUMERO_TITULO").AsString() + ", chave " + q.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsString() + "\r";
    Lbl_TituloConversao->SetCaption(linhas);
    // The panel fills the page and covers the commission grid while the list of destination titles
    // is shown. Each title takes one line of the caption, such as "1001, chave 55".
    Pnl_ComissaoConversao->SetAlign(ui::TAlign::alClient);
    Pnl_ComissaoConversao->SetHeight(TabSheet8->Height());
}

// Recalculates the gain or loss amount when the index has been chosen: the open amount times the
// index value on the due date, rounded to cents. An open amount of 100.00 at 5.1234 gives 512.34.
// Open amount and due date are read from the database, so changes not yet saved on the screen do
// not count. A title not stored yet finds no row and keeps its value.
void TF_Titulo_Receber_Novo_Detalhe::DBLookupComboBox3Exit() {
    if (!EditandoOuInserindo()) return;
    db::TQuery q("Q_LucroPerda");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) *\n"
        "       KORVA_FIN.VALOR_INDICE(:codigo_indice, T.DATA_VENCIMENTO), 2) VALOR\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :titulo");
    q.ParamByName("codigo_indice").SetValue(T().FieldByName("CODIGO_INDICE_LUCRO_PERDA").Value());
    q.ParamByName("titulo").SetValue(T().FieldByName("CHAVE").Value());
    q.Open();
    if (!q.IsEmpty()) T().FieldByName("VALOR_LUCRO_PERDA").SetValue(q.Fields()[0].Value());
}

// ------------------------------------------------------------- instalments

void TF_Titulo_Receber_Novo_Detalhe::RaruzoDBDateTimeEdit2Exit() {
    // Applies to new titles and to titles that have just been through instalments. For others the
    // due date may differ from the original one, and copying over it would lose that.
    if (!MainTable || !(T().State() == db::dsInsert || gerou_parcela == 1)) return;
    if (EditandoOuInserindo()) T().FieldByName("DATA_VENCIMENTO").SetValue(T().FieldByName("DATA_VENCIMENTO_ORIGINAL").Value());
    RaruzoDBDateTimeEdit3->SetEnabled(false);
    // Focus moves on explicitly, since the field that would follow has just been disabled.
    if (DBEdit13->CanFocus()) DBEdit13->SetFocus();
}

// Splits the title into instalments. The title is saved first, its date and amount are shown in
// the dialog, and afterwards the editor reloads either the newly created title or the same one.
void TF_Titulo_Receber_Novo_Detalhe::b_parcelaClick() {
    if (DBEdit4->Text().empty()) {
        ui::MessageDlg("Valor deve ser digitado !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
        // Abort stops the handler after the message without showing a second error, so the dialog
        // cannot open for a title without an amount.
        rtl::Abort();
    }
    if (EditandoOuInserindo()) Grava();
    TF_GerarParcelasContasReceber& f = *F_Parcelas;
    f.Label3->SetCaption(rtl::DateToStr(rtl::DateOf(T().FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime())));
    f.Label7->SetCaption(rtl::FormatFloat("##,###,##0.00", T().FieldByName("VALOR").AsFloat()));
    f.Edit1->SetText("1");
    // The dialog object is reused between calls, so its result fields are hidden and its count and
    // option reset. They would otherwise still show the previous run.
    for (ui::TControl* c : {static_cast<ui::TControl*>(f.Label5), static_cast<ui::TControl*>(f.Label8),
                            static_cast<ui::TControl*>(f.Label6), static_cast<ui::TControl*>(f.DBText1)})
        c->SetVisible(false);
    f.RaruzoRadioGroup1->SetItemIndex(1);
    f.ShowModal();
    // A v_new_sequencial of 0 means that the dialog produced no new title to go to. The current
    // key has to be read here, before the query is closed below.
    const rtl::Variant chave = f.v_new_sequencial != 0 ? rtl::Variant(f.v_new_sequencial) : T().FieldByName("CHAVE").Value();
    db::TQuery& q = *MainTable;
    q.Close();
    q.ParamByName("EMPRESA").SetAsFloat(0);
    q.ParamByName("CHAVE").SetValue(chave);
    // The three status filters are all switched on so that the title is found by its key whatever
    // its status.
    for (const char* n : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(n).SetAsString("S");
    q.Open();
    q.Edit();
    PageControl1->SetActivePage(TabSheet1);
    if (RaruzoDBDateTimeEdit2->CanFocus()) RaruzoDBDateTimeEdit2->SetFocus();
    // From now on the exit of the original due date copies it to the due date, and FormClose
    // resets the list's filters so the new instalments appear there.
    gerou_parcela = 1;
}

// ------------------------------------------------------------- toolbar and closing

void TF_Titulo_Receber_Novo_Detalhe::DBEdit7Enter() {
    // Undoes the read-only state set by AjustaDataDesconto, so a date can be entered with the
    // discount the user is about to type.
    DBDateEdit4->SetReadOnly(false);
    DBDateEdit4->SetColor(ui::clWindow);
}

// Return titles take a separate way: exit processing, observation rows, title, locks, and then the
// form closes without the base class save. Other titles have their observation rows written first
// and then go through the base class.
void TF_Titulo_Receber_Novo_Detalhe::B_GravaClick(ui::TObject* Sender) {
    if (titulo_devolucao) {
        ExecutaOnExit();
        GravaObservacoes();
        if (Q_Observacao->Active()) Q_Observacao->CommitUpdates();
        GravaDevolucao();
        AplicaTravasInstrucao();
        Close();
        return;
    }
    if (Q_Observacao->Active()) {
        // the rows are written in the title's transaction
        db::InWriteTransaction(*Q_Observacao->Database(), [&] { GravaObservacoes(); });
        // The pending rows are cleared after the transaction has returned normally. If it throws,
        // this line is not reached and the rows can be written at the next attempt.
        Q_Observacao->CommitUpdates();
    }
    TF_DetailGrid2::B_GravaClick(Sender);
    // The save may have closed the title, and the locks need its key, so they are refreshed only
    // while it is still open.
    if (MainTable && MainTable->Active()) AplicaTravasInstrucao();
}

// The base class starts the new title; what follows clears the state left over from the previous
// one. Interest, penalty and the advance id are plain variables that a new row does not reset, so
// they would otherwise carry over.
void TF_Titulo_Receber_Novo_Detalhe::B_NovoClick(ui::TObject* Sender) {
    TF_DetailGrid2::B_NovoClick(Sender);
    Label32->SetCaption("");
    b_parcela->SetEnabled(true);
    mora = multa = 0;
    DBEdit30->SetEnabled(true);
    Trava(DBEdit30, false);
    b_empresa->SetEnabled(true);
    if (Lista) Lista->id_adiantamento_fornecedor = 0;
}

// Walks the fields in entry order and stops at the first that is focusable and not read-only.
// Since locks differ between titles, the starting field differs as well. If none qualifies, the
// focus stays where it is.
void TF_Titulo_Receber_Novo_Detalhe::FocaPrimeiroCampo() {
    for (ui::TDBEdit* e : {DBEdit11, DBEdit30, DBEdit12, DBEdit1, DBEdit2, DBEdit14, DBEdit16, DBEdit3, DBEdit15, DBEdit8,
                           DBEdit27, DBEdit17, DBEdit13, DBEdit4, DBEdit5, DBEdit6})
        if (e->CanFocus() && !e->ReadOnly()) {
            e->SetFocus();
            return;
        }
}

// The base class closing logic is skipped for return titles, which B_GravaClick has already
// written. A close that was refused leaves everything as it is; otherwise captions are reset and
// the list behind the editor is brought up to date.
void TF_Titulo_Receber_Novo_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
    if (!titulo_devolucao) TF_DetailGrid2::FormClose(Sender, Action);
    if (Action == ui::TCloseAction::caNone) return;
    // Removes the currency symbols that MostraResumo added, so the next title does not open with
    // those of this one.
    for (ui::TLabel* l : {LbNacional, LbEstrangeira1, LbEstrangeira2}) l->SetCaption("Liquidado");
    lbMoedaNacional->SetCaption("Moeda Nacional");
    if (!Lista) return;
    // The list still shows the title with the amount it had before the instruction, so its search
    // is run again with the filters the user had set.
    if (gerou_abatimento_integral == 1) Lista->B_Pesquisa->Click();
    if (gerou_parcela == 1) {
        // back to the open titles of every company
        Lista->Q_Titulo_Receber->Close();
        // The key filter is set back to 0 along with the other filters. A leftover key would keep
        // the list on one title and hide the instalments just created.
        Lista->Q_Titulo_Receber->ParamByName("CHAVE").SetAsFloat(0);
        Lista->DBLookupComboBox1->SetItemIndex(0);
        Lista->CheckBox1->SetChecked(true);
        Lista->CheckBox2->SetChecked(false);
        Lista->CheckBox3->SetChecked(false);
        Lista->ComboBox1->SetItemIndex(0);
        Lista->ComboBox2->SetItemIndex(0);
        Lista->Word_Search->SetText("");
        Lista->B_Pesquisa->Click();
    }
    Lista->id_adiantamento_fornecedor = 0;
}

// ------------------------------------------------------------- list details, origin document, bureau slip

void TF_Titulo_Receber_Novo_Detalhe::AbreDetalhesLista() {
    // Each detail query is closed and opened again only if its master data set is active. Without
    // an active list they stay closed, since there is no row to supply the CHAVE parameter.
    for (db::TQuery* q : {Q_Comissao.get(), Q_HistCancelamentoBaixa.get()}) {
        q->Close();
        if (q->DataSource() && q->DataSource()->DataSet() && q->DataSource()->DataSet()->Active()) q->Open();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::AbreBoletos() {
    // Reads the slips again for the current title. The sort order of the query puts the latest
    // slip on the first row, where the cursor stands after opening.
    qryTituloReceberBoleto->Close();
    qryTituloReceberBoleto->ParamByName("SEQUENCIAL_TITULO_RECEBER").SetValue(T().FieldByName("CHAVE").Value());
    qryTituloReceberBoleto->Open();
}

void TF_Titulo_Receber_Novo_Detalhe::AbreDocumento() {
    Q_Documento->Close();
    Q_Documento->ParamByName("Sequencial").SetValue(T().FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    Q_Documento->Open();
}

// The label and its value are switched together, so that neither is left alone on the form.
void TF_Titulo_Receber_Novo_Detalhe::MostraDocumentoOrigem(bool visivel) {
    lbDocumentoOrigem->SetVisible(visivel);
    DBText26->SetVisible(visivel);
}

