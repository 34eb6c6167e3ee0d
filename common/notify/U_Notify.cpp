/*
 * Lets a user write one e-mail text, choose recipients from a grid, attach files and queue the
 * result as database rows, one notification per ticked recipient. gerenciarNotificacoes must run
 * first: it stores the process, table and company, opens the sender list and fills the recipient
 * grid, keeping a copy of the entities for their tags. On sending, the ticked rows become
 * TNotificacoes objects, which are validated, have their new addresses remembered, and are then
 * written by notificar through GravaNotificacoes. Attachments live in listaAnexos_, which the list
 * view mirrors, and their files are read from disk only at that last step. Nothing is mailed here:
 * the rows are inserted with enviado = 0.
 */
#include "common/notify/U_Notify.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Gives a key one text form, so that the same id held as 15 or as 15.0 becomes "15" either way.
// Both the entity match in alimentarListaNotificacoes and the stored chave column depend on this
// form. A null or empty key gives an empty string.
std::string TextoChave(const rtl::Variant& chave) {
    if (chave.IsNullOrEmpty()) return "";
    if (chave.IsNumeric()) return rtl::FormatFloat("0", chave.AsFloat());
    return chave.AsString();
}

// Used where an id is joined into SQL text rather than bound: the "0" format leaves no decimal
// part, so 2.0 is written as 2.
std::string IdEmTexto(double id) { return rtl::FormatFloat("0", id); }

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }
void Erro(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK); }

// The search dialog of the library answers the recipient and subject
// look-ups: the first column is the result, the second the default field.
rtl::Variant Pesquisa(const std::string& sql) {
    // The dialog is a global that the TF_Notify constructor fills in when it is still null.
    // Callers take a null or empty result to mean that nothing was chosen.
    if (!F_PesquisaGlobal2) throw rtl::Exception("Pesquisa indisponível");
    return F_PesquisaGlobal2->Open(sql, 1, 2, 3, pgWordSearch);
}

// Loads the whole file into memory, so a large attachment costs its full size for as long as the
// blob lives. It throws instead of returning partial data, which makes the notification being
// written roll back.
rtl::Blob LeBytes(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw rtl::Exception("Não foi possível ler o arquivo " + caminho);
    // The extra parentheses around the first iterator are required: without them C++ reads this
    // line as a function declaration.
    rtl::Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal way out of the copy; only bad() tells of a real
    // read error that would leave the content cut short.
    if (in.bad()) throw rtl::Exception("Não foi possível ler o arquivo " + caminho);
    return bytes;
}

// Runs one notification's writes as a unit: a transaction of its own, or a
// savepoint when the caller already holds one.
class Unidade {
public:
    // InTransaction() has to be asked before anything is started, because the answer decides who
    // owns the transaction for the whole life of the object. In the savepoint case the caller's
    // earlier work stays intact if this unit is undone.
    explicit Unidade(db::TCustomConnection& database) : database_(database), propria_(!database.InTransaction()) {
        if (propria_) database_.StartTransaction();
        else database_.ExecSQL("SAVEPOINT korva_notificacao");
    }
    // Undoes the work unless Conclui was reached, which covers every exit by exception. A
    // savepoint rollback leaves the outer transaction open for its owner.
    ~Unidade() {
        if (concluida_) return;
        try {
            if (propria_) database_.Rollback();
            else database_.ExecSQL("ROLLBACK TO SAVEPOINT korva_notificacao");
        } catch (...) {
            // Undoing after a failure must not hide the failure being reported.
        }
    }
    // With a savepoint there is nothing to commit, and the caller's own commit decides the
    // outcome. The flag is set after Commit, so a commit that throws still leads to the rollback
    // in the destructor.
    void Conclui() {
        if (propria_) database_.Commit();
        concluida_ = true;
    }

private:
    db::TCustomConnection& database_;
    bool propria_;
    bool concluida_ = false;
};

}  // namespace

// ---- entities

bool TEntidade::adicionarTag(const TTag& tag) {
    // The first value given for a variable wins: a second tag of the same name, in whatever letter
    // case, is refused with false and changes nothing.
    if (BuscaTag(tag.variavel.AsString())) return false;
    ListaTags.push_back(tag);
    return true;
}

bool TEntidade::adicionarTag(const rtl::Variant& variavel, const rtl::Variant& valor) {
    return adicionarTag(TTag{variavel, valor});
}

// Returns a pointer into ListaTags so that the caller can change the value in place, as
// GravaNotificacoes does for the attachment list. The pointer must not be kept across an
// adicionarTag call, since growing the vector can move its elements. It is null when no name
// matches, ignoring case.
TTag* TEntidade::BuscaTag(const std::string& variavel) {
    for (TTag& tag : ListaTags)
        if (rtl::SameText(tag.variavel.AsString(), variavel)) return &tag;
    return nullptr;
}

// ---- the form

TF_Notify::TF_Notify() {
    SetCaption("Notificação");
    SetBounds(0, 0, 1016, 563);
    btnEnviar = &forms::AddToolButton(*this, *ToolBar1, "btnEnviar", "&Enviar", "Enviar Notificação");

    pnlRemetente = &ui::CreateControl<ui::TPanel>(*this, "pnlRemetente", this);
    cmbRemetente = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cmbRemetente", pnlRemetente);
    // The combo shows the rows of qryRemetente through this source, with the address itself as
    // both key and text, so KeyValue() is directly usable as the sender.
    dsRemetente_.SetDataSet(&qryRemetente);
    cmbRemetente->ListSource = &dsRemetente_;
    cmbRemetente->KeyField = "REMETENTE_DEFAULT";
    cmbRemetente->ListField = "REMETENTE_DEFAULT";

    pnlDados = &ui::CreateControl<ui::TPanel>(*this, "pnlDados", this);
    edtAssunto = &ui::CreateControl<ui::TEdit>(*this, "edtAssunto", pnlDados);
    btnLocalizarAssunto = &ui::CreateControl<ui::TButton>(*this, "btnLocalizarAssunto", pnlDados);
    btnLocalizarAssunto->SetHint("Selecionar o Assunto");
    meMensagens = &ui::CreateControl<ui::TMemo>(*this, "meMensagens", pnlDados);
    gbDestinatarios = &ui::CreateControl<ui::TGroupBox>(*this, "gbDestinatarios", pnlDados);
    gbDestinatarios->SetCaption("Destinatários");
    grdDestinatario = &ui::CreateControl<ui::TDBGrid>(*this, "grdDestinatario", gbDestinatarios);
    btnEmailDestinatario = &ui::CreateControl<ui::TButton>(*this, "btnEmailDestinatario", gbDestinatarios);
    b_SelecionarTodos = &ui::CreateControl<ui::TButton>(*this, "b_SelecionarTodos", gbDestinatarios);
    b_SelecionarTodos->SetCaption("Selecionar Todos");
    b_DesmarcarTodos = &ui::CreateControl<ui::TButton>(*this, "b_DesmarcarTodos", gbDestinatarios);
    b_DesmarcarTodos->SetCaption("Desmarcar Todos");
    b_InverterSelecao = &ui::CreateControl<ui::TButton>(*this, "b_InverterSelecao", gbDestinatarios);
    b_InverterSelecao->SetCaption("Inverter Seleção");

    pnlAnexo = &ui::CreateControl<ui::TPanel>(*this, "pnlAnexo", this);
    pnlAnexo->SetCaption("Anexo");
    btnAnexarArquivo = &ui::CreateControl<ui::TButton>(*this, "btnAnexarArquivo", pnlAnexo);
    btnAnexarArquivo->SetCaption("Anexar Arquivo");
    btnRemoverAnexo = &ui::CreateControl<ui::TButton>(*this, "btnRemoverAnexo", pnlAnexo);
    btnRemoverAnexo->SetCaption("Remover Anexo");
    lvAnexos = &ui::CreateControl<ui::TListView>(*this, "lvAnexos", pnlAnexo);
    lvAnexos->Columns = {{"Arquivo", 300}, {"Tamanho", 100}};
    opdCaminhoDocumento = &ui::Create<ui::TOpenDialog>(*this, "opdCaminhoDocumento");
    opdCaminhoDocumento->Filter = "*.*";

    // These fields define an in-memory table, not a query: gerenciarNotificacoes creates it with
    // CreateDataSet and alimentarGridDestinatario fills it. EMAIL is wide because one cell can
    // hold several addresses joined by ";".
    qryDestinatario.AddField("SELECIONADO", db::ftInteger);
    qryDestinatario.AddField("ID_ENTIDADE", db::ftFloat);
    qryDestinatario.AddField("CODIGO_CLIENTE", db::ftFloat);
    qryDestinatario.AddField("RAZAO_SOCIAL", db::ftString, 100);
    qryDestinatario.AddField("EMAIL", db::ftString, 4000);
    dsDestinatario_.SetDataSet(&qryDestinatario);
    grdDestinatario->SetDataSource(&dsDestinatario_);
    ui::TColumn& marca = grdDestinatario->AddColumn("SELECIONADO", "", 20);
    // The check box maps to the integers 1 and 0 in SELECIONADO. The sending code looks for
    // exactly 1.
    marca.Kind = ui::TColumnKind::ckCheck;
    marca.ValueChecked = "1";
    marca.ValueUnchecked = "0";
    // Code and name are read-only because they identify the entity; the address column stays
    // editable, so the user can type addresses that GravaEmailsEntidade later remembers.
    grdDestinatario->AddColumn("CODIGO_CLIENTE", "Código", 70).ReadOnly = true;
    grdDestinatario->AddColumn("RAZAO_SOCIAL", "Razão Social", 300).ReadOnly = true;
    grdDestinatario->AddColumn("EMAIL", "e-mail", 400).Kind = ui::TColumnKind::ckMemo;

    qryRemetente.SetDatabaseName("Data_Base");
    // ORDEM puts the default sender of the process (1) ahead of the addresses of the logged-in
    // employee (2), so the first row is the preferred sender. Since ORDEM differs between the
    // halves, UNION keeps an address that occurs in both.
    qryRemetente.SQL().Add("SELECT 1 ORDEM, REMETENTE_DEFAULT FROM KORVA.PROCESSO_NOTIFICACAO");
    qryRemetente.SQL().Add(" WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO");
    qryRemetente.SQL().Add("UNION");
    qryRemetente.SQL().Add("SELECT 2 ORDEM, EM.EMAIL REMETENTE_DEFAULT");
    qryRemetente.SQL().Add("  FROM KORVA_RH.FUNCIONARIO F, KORVA_VEN.ENTIDADE_EMAIL EM");
    qryRemetente.SQL().Add(" WHERE F.ID_ENTIDADE = EM.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO)");
    qryRemetente.SQL().Add("ORDER BY ORDEM");

    // The library's search dialog answers the look-ups; one is made for this
    // form when the library has none.
    if (!F_PesquisaGlobal2) F_PesquisaGlobal2 = &ui::Create<TF_PesquisaGlobal2>(*this, "F_PesquisaGlobal2");

    btnEnviar->OnClick = [this](ui::TObject*) { btnEnviarClick(); };
    btnEmailDestinatario->OnClick = [this](ui::TObject*) { btnEmailDestinatarioClick(); };
    btnLocalizarAssunto->OnClick = [this](ui::TObject*) { btnLocalizarAssuntoClick(); };
    btnAnexarArquivo->OnClick = [this](ui::TObject*) { btnAnexarArquivoClick(); };
    btnRemoverAnexo->OnClick = [this](ui::TObject*) { btnRemoverAnexoClick(); };
    lvAnexos->OnDblClick = [this](ui::TObject*) { lvAnexosDblClick(); };
    b_SelecionarTodos->OnClick = [this](ui::TObject*) { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this](ui::TObject*) { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this](ui::TObject*) { b_InverterSelecaoClick(); };
}

TF_Notify::~TF_Notify() {
    qryRemetente.Close();
    qryDestinatario.Close();
}

std::string TF_Notify::TipoEmailProcesso(double idProcesso) {
    if (idProcesso == 1) return "FI";
    if (idProcesso == 2) return "CP";
    return "";
}

// Prepares the form for one process and one set of entities, and can be called again for another
// set. It leaves listaAnexos_ alone, so attachments added earlier through adicionarAnexo remain.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const std::string& tabela,
                                      const std::vector<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos) {
    // Set before the rest because the sender query and alimentarGridDestinatario both read
    // idProcesso_.
    idProcesso_ = idTipoProcesso;
    vTabela_ = tabela;
    codigoEmpresa_ = vCodigoEmpresa;
    pnlAnexo->SetVisible(vExibiListaAnexos);
    // The message box takes over the room of the hidden attachment panel: 378 instead of 248, 130
    // more.
    meMensagens->SetHeight(vExibiListaAnexos ? 248 : 378);

    // Closing and creating the table again drops the recipients of an earlier call.
    qryDestinatario.Close();
    qryDestinatario.CreateDataSet();

    // The query has to be closed before its parameters change, so that Open runs it again with the
    // new process and user.
    qryRemetente.Close();
    qryRemetente.ParamByName("ID_PROCESSO").SetAsFloat(idProcesso_);
    qryRemetente.ParamByName("USUARIO").SetAsString(rtl::Trim(UsuarioBanco()));
    qryRemetente.Open();
    if (!qryRemetente.IsEmpty()) {
        qryRemetente.First();
        // The first row is preselected, which by ORDEM is the process default when it has one.
        cmbRemetente->SetKeyValue(qryRemetente.FieldByName("REMETENTE_DEFAULT").Value());
    }

    alimentarGridDestinatario(ListaEntidade);
    // Kept as a copy because the tags are needed only at sending time, when
    // alimentarListaNotificacoes pairs each grid row with its entity again.
    ListaEntidades_ = ListaEntidade;
}

// Adds one ticked row per entity and folds the addresses of the process's type into its EMAIL
// cell. With process 1 (type FI) and an entity holding A (FI), B (PE) and C (FI), the cell ends as
// "A;C". An id that the query does not find adds no row.
void TF_Notify::alimentarGridDestinatario(const std::vector<TEntidade>& ListaEntidade) {
    const std::string tipo = TipoEmailProcesso(idProcesso_);
    db::TQuery qryEntidade("qryEntidade");
    qryEntidade.SetDatabaseName("Data_Base");
    qryEntidade.SQL().Add("SELECT E.CODIGO_ENTIDADE, E.NOME, EM.EMAIL, NVL(EM.TIPO_MAIL, 'PE') TIPO_MAIL");
    qryEntidade.SQL().Add("  FROM KORVA_VEN.ENTIDADE E");
    // The outer join keeps an entity without any address in the result, so it still gets a row in
    // which the user can enter one.
    qryEntidade.SQL().Add("  LEFT JOIN KORVA_VEN.ENTIDADE_EMAIL EM ON EM.ID_ENTIDADE = E.ID_ENTIDADE");
    qryEntidade.SQL().Add(" WHERE E.ID_ENTIDADE = :ID_ENTIDADE");
    qryEntidade.SQL().Add(" ORDER BY EM.ID_ENTIDADE_EMAIL");
    for (const TEntidade& entidade : ListaEntidade) {
        qryEntidade.Close();
        qryEntidade.ParamByName("ID_ENTIDADE").SetValue(entidade.idEntidade);
        qryEntidade.Open();
        bool primeira = true;
        for (qryEntidade.First(); !qryEntidade.Eof(); qryEntidade.Next()) {
            const bool doTipo = !tipo.empty() && qryEntidade.FieldByName("TIPO_MAIL").AsString() == tipo;
            const std::string email = qryEntidade.FieldByName("EMAIL").AsString();
            // The row is created from the first result whatever its type; only the address depends
            // on the type. Otherwise an entity with no address of the wanted type would be missing
            // from the grid.
            if (primeira) {
                qryDestinatario.Append();
                qryDestinatario.FieldByName("SELECIONADO").SetAsInteger(1);
                qryDestinatario.FieldByName("CODIGO_CLIENTE").SetValue(qryEntidade.FieldByName("CODIGO_ENTIDADE").Value());
                qryDestinatario.FieldByName("RAZAO_SOCIAL").SetAsString(qryEntidade.FieldByName("NOME").AsString());
                qryDestinatario.FieldByName("ID_ENTIDADE").SetValue(entidade.idEntidade);
                qryDestinatario.FieldByName("EMAIL").SetAsString(doTipo ? email : "");
                primeira = false;
            } else if (doTipo) {
                // After Post the appended row is still the current one, so Edit reopens the row of
                // this same entity to extend its list.
                qryDestinatario.Edit();
                const std::string atual = qryDestinatario.FieldByName("EMAIL").AsString();
                qryDestinatario.FieldByName("EMAIL").SetAsString(atual.empty() ? email : atual + ";" + email);
            }
            // A later address of another type starts no edit, so there is nothing to post for it.
            if (qryDestinatario.State() != db::dsBrowse) qryDestinatario.Post();
        }
    }
    qryEntidade.Close();
    qryDestinatario.First();
}

void TF_Notify::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // Attachments added by calling code before the form is shown reach the list view here.
    ListaAnexosNaTela();
}

void TF_Notify::ListaAnexosNaTela() {
    lvAnexos->Items.clear();
    for (const TAnexo& anexo : listaAnexos_) lvAnexos->AddItem(anexo.nomeArquivo, {anexo.tamanhoArquivo});
}

// Refuses a second file of the same name, ignoring case and even from another folder, because
// removal and opening find attachments by name alone. The idEntidade argument replaces the one
// inside anexo; 0 means the file goes to every recipient, another value only to that entity.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade) {
    for (const TAnexo& existente : listaAnexos_)
        if (rtl::SameText(existente.nomeArquivo, anexo.nomeArquivo)) {
            Aviso("ATENÇÃO: O Arquivo \" " + anexo.nomeArquivo + "\" já foi anexado. Por favor verifique.");
            return false;
        }
    TAnexo copia = anexo;
    copia.idEntidade = idEntidade;
    listaAnexos_.push_back(copia);
    return true;
}

// Names are unique in the list, so the search can stop at the first match. Returning at once also
// matters because erase makes the iterator invalid.
void TF_Notify::removerAnexo(const std::string& arquivo) {
    for (auto it = listaAnexos_.begin(); it != listaAnexos_.end(); ++it)
        if (rtl::SameText(it->nomeArquivo, arquivo)) {
            listaAnexos_.erase(it);
            return;
        }
}

void TF_Notify::btnAnexarArquivoClick() {
    if (!opdCaminhoDocumento->Execute()) return;
    const std::string caminho = opdCaminhoDocumento->FileName;
    // A negative size means the file could not be examined, and the choice is dropped without a
    // message.
    if (TamanhoArquivoBytes(caminho) < 0) return;
    TAnexo anexo{NomeSemPasta(caminho), caminho, getTamanhoArquivoFormatado(caminho), 0};
    // The view gets its row only when the list accepted the file, which keeps the two in step. The
    // id 0 makes it an attachment for all recipients.
    if (adicionarAnexo(anexo, 0)) lvAnexos->AddItem(anexo.nomeArquivo, {anexo.tamanhoArquivo});
}

void TF_Notify::btnRemoverAnexoClick() {
    ui::TListItem* item = lvAnexos->Selected();
    if (!item) return;
    const std::string nome = item->Caption;
    removerAnexo(nome);
    // The attachment leaves listaAnexos_ by name and the view by index; both must happen, or the
    // screen would show something other than what is sent.
    lvAnexos->Items.erase(lvAnexos->Items.begin() + lvAnexos->ItemIndex());
    // Clears the selection, so that a second click does not act on the row that moved into this
    // position.
    lvAnexos->SetItemIndex(-1);
}

void TF_Notify::lvAnexosDblClick() {
    ui::TListItem* item = lvAnexos->Selected();
    if (!item) return;
    for (const TAnexo& anexo : listaAnexos_)
        if (anexo.nomeArquivo == item->Caption) {
            AbreArquivo(anexo.caminhoArquivo);
            return;
        }
}

// Passes the mark of each row through novo and stores the result. It takes a plain function
// pointer, so the lambdas handed to it cannot capture anything.
void TF_Notify::MarcaDestinatarios(int (*novo)(int)) {
    // A row still being edited is posted first, so the walk starts from stored values and the
    // user's typing is kept.
    if (qryDestinatario.State() != db::dsBrowse) qryDestinatario.Post();
    // The walk moves the grid's own cursor, so the position is remembered here and restored at the
    // end when there was a current row.
    const int atual = qryDestinatario.RecNo();
    for (qryDestinatario.First(); !qryDestinatario.Eof(); qryDestinatario.Next()) {
        qryDestinatario.Edit();
        db::TField& f = qryDestinatario.FieldByName("SELECIONADO");
        f.SetAsInteger(novo(f.AsInteger()));
        qryDestinatario.Post();
    }
    if (atual > 0) qryDestinatario.SetRecNo(atual);
}

void TF_Notify::b_SelecionarTodosClick() {
    MarcaDestinatarios([](int v) { return v == 0 ? 1 : v; });
}
void TF_Notify::b_DesmarcarTodosClick() {
    MarcaDestinatarios([](int v) { return v == 1 ? 0 : v; });
}
void TF_Notify::b_InverterSelecaoClick() {
    // Swaps 0 and 1 and leaves other values as they are, as the two handlers above do.
    MarcaDestinatarios([](int v) { return v == 0 ? 1 : v == 1 ? 0 : v; });
}

// Lets the user pick a further address of the current recipient and adds it to the row's list.
void TF_Notify::btnEmailDestinatarioClick() {
    if (qryDestinatario.IsEmpty()) return;
    if (qryDestinatario.State() != db::dsBrowse) qryDestinatario.Post();
    qryDestinatario.Edit();
    const std::string tipo = TipoEmailProcesso(idProcesso_).empty() ? "TODOS" : TipoEmailProcesso(idProcesso_);
    const std::string sql =
        " select em.email  \"Email\" ,          decode(em.tipo_mail, 'FI','Financeiro', 'FA' , 'Faturamento' , "
        "'CO', 'Comercial', 'EX' , 'Exportação' ,'PE', 'Pessoal', 'CP', 'Compras','Transferencia de Arquivos') "
        "\"Tipo de Email\"         from KORVA_VEN.entidade_email em ,              KORVA_VEN.entidade e          "
        "       where em.tipo_mail <>  '" +
        tipo + "'   and em.id_entidade    =  e.id_entidade     and e.codigo_entidade = " +
        rtl::FormatFloat("0", qryDestinatario.FieldByName("CODIGO_CLIENTE").AsFloat());
    const rtl::Variant escolhido = Pesquisa(sql);
    if (!escolhido.IsNullOrEmpty()) {
        db::TField& email = qryDestinatario.FieldByName("EMAIL");
        // The chosen address is appended with ";", the separator on which validation and
        // GravaEmailsEntidade split the cell.
        email.SetAsString(email.AsString().empty() ? escolhido.AsString()
                                                   : email.AsString() + ";" + escolhido.AsString());
    }
    // Runs even when nothing was chosen, because the row was put into edit mode above and has to
    // leave it.
    qryDestinatario.Post();
}

void TF_Notify::btnLocalizarAssuntoClick() {
    const std::string processo = IdEmTexto(idProcesso_);
    // The dialog returns just the id of the chosen text; subject and message are then fetched
    // separately by that id within the same process.
    const rtl::Variant id = Pesquisa("select a.id_auto_texto \"Código\", a.assunto \"Assunto\", a.mensagem "
                                     "\"Mensagem\" from KORVA.auto_texto a where a.id_processo_notificacao = " +
                                     processo);
    if (id.IsNullOrEmpty()) return;
    const std::string condicao = "id_processo_notificacao = " + processo;
    edtAssunto->SetText(BuscaValorCampo("KORVA.auto_texto", "assunto", "id_auto_texto", condicao, id).AsString());
    const std::string mensagem =
        BuscaValorCampo("KORVA.auto_texto", "mensagem", "id_auto_texto", condicao, id).AsString();
    // The subject is replaced, but the message is added on a new line below what is already
    // written, so several texts can be combined and typed text is not lost.
    meMensagens->SetText(meMensagens->Text().empty() ? mensagem : meMensagens->Text() + "\r\n" + mensagem);
}

// ValueAt reads rows by index without moving the cursor, so the grid stays where it is. Edits must
// be posted beforehand, as btnEnviarClick does.
bool TF_Notify::ExisteDestinatarioSelecionado() {
    for (int linha = 0; linha < qryDestinatario.RecordCount(); ++linha)
        if (qryDestinatario.ValueAt(linha, qryDestinatario.FieldByName("SELECIONADO")).AsInteger() == 1) return true;
    return false;
}

// Builds one notification for each ticked row, all sharing subject, message, sender and the full
// attachment list. Tags are not replaced yet, and attachments belonging to other entities are
// filtered out only in GravaNotificacoes.
std::vector<TNotificacoes> TF_Notify::alimentarListaNotificacoes() {
    std::vector<TNotificacoes> lista;
    rtl::Variant remetente = cmbRemetente->KeyValue();
    // When nothing is selected in the combo, the current row of the sender query serves instead.
    // If that gives nothing either, the sender stays empty and validarListaDeEmail reports it.
    if (remetente.IsNullOrEmpty() && qryRemetente.Active() && !qryRemetente.IsEmpty())
        remetente = qryRemetente.FieldByName("REMETENTE_DEFAULT").Value();
    for (int linha = 0; linha < qryDestinatario.RecordCount(); ++linha) {
        if (qryDestinatario.ValueAt(linha, qryDestinatario.FieldByName("SELECIONADO")).AsInteger() != 1) continue;
        TNotificacoes n;
        n.assunto = edtAssunto->Text();
        n.mensagem = meMensagens->Text();
        n.remetente = remetente.IsNullOrEmpty() ? "" : remetente.AsString();
        n.destinatario = qryDestinatario.ValueAt(linha, qryDestinatario.FieldByName("EMAIL")).AsString();
        n.tabela = vTabela_;
        n.chave = qryDestinatario.ValueAt(linha, qryDestinatario.FieldByName("ID_ENTIDADE"));
        n.nome = qryDestinatario.ValueAt(linha, qryDestinatario.FieldByName("RAZAO_SOCIAL")).AsString();
        n.idProcesso = idProcesso_;
        n.codigoEmpresa = codigoEmpresa_;
        n.ListaAnexos = listaAnexos_;
        for (const TEntidade& e : ListaEntidades_)
            if (TextoChave(e.idEntidade) == TextoChave(n.chave)) {
                n.Entidade = e;
                break;
            }
        lista.push_back(std::move(n));
    }
    return lista;
}

// Checks a single address by simple rules on characters; lists must be split first, as ";" is
// among the forbidden characters.
bool TF_Notify::EmailValido(const std::string& texto) {
    // Working in UTF-32 makes every code point one unit. On UTF-8 bytes, the search for accented
    // letters would match single bytes of unrelated characters.
    const std::u32string t = rtl::ToUtf32(texto);
    // Seven characters are rejected and eight are the shortest accepted length.
    if (t.size() <= 7) return false;
    const auto arrobas = std::count(t.begin(), t.end(), U'@');
    if (arrobas != 1 || t.find(U'.') == std::u32string::npos) return false;
    if (t.front() == U'.' || t.front() == U'@' || t.back() == U'.' || t.back() == U'@') return false;
    const size_t arroba = t.find(U'@');
    // Reading both neighbours of the @ stays in range only because the checks above have
    // established that there is exactly one and that it is neither first nor last.
    if (t[arroba + 1] == U'.' || t[arroba - 1] == U'.') return false;
    static const std::u32string proibidos =
        rtl::ToUtf32("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    return t.find_first_of(proibidos) == std::u32string::npos;
}

// Stops at the first problem with one warning naming the entity, so the user corrects one thing at
// a time. Since it runs before anything is written, a single bad entry holds back the whole batch.
bool TF_Notify::validarListaDeEmail(const std::vector<TNotificacoes>& pListaNotificacoes) {
    for (const TNotificacoes& n : pListaNotificacoes) {
        const std::string quem = TextoChave(n.chave) + " - " + n.nome + "!";
        std::string falha;
        if (rtl::Trim(n.mensagem).empty()) falha = "É Necessário Informar uma Mensagem para a Entidade: ";
        else if (rtl::Trim(n.remetente).empty()) falha = "É Necessário Informar o Remetente para a Entidade: ";
        else if (rtl::Trim(n.assunto).empty()) falha = "É Necessário Informar o Assunto para a Entidade: ";
        else if (rtl::Trim(n.destinatario).empty()) falha = "É Necessário informar o Email para a Entidade: ";
        else {
            const std::string destinatarios = rtl::Trim(n.destinatario);
            size_t inicio = 0;
            while (true) {
                const size_t fim = destinatarios.find(';', inicio);
                // Each piece between separators must be valid by itself. A list ending in ";"
                // therefore fails: after the last separator inicio equals the length, substr
                // returns an empty string, and that is too short.
                if (!EmailValido(destinatarios.substr(inicio, fim == std::string::npos ? fim : fim - inicio))) {
                    falha = "Email Inválido para a Entidade: ";
                    break;
                }
                if (fim == std::string::npos) break;
                inicio = fim + 1;
            }
        }
        if (!falha.empty()) {
            Aviso(falha + quem);
            return false;
        }
    }
    return true;
}

// Stores addresses the entity does not yet have under the type of this process, or PE when the
// process has none. It runs before notificar and outside its per-notification units, so an address
// can stay stored although its notification fails.
void TF_Notify::GravaEmailsEntidade(const std::vector<TNotificacoes>& pListaNotificacoes) {
    const std::string tipo = TipoEmailProcesso(idProcesso_).empty() ? "PE" : TipoEmailProcesso(idProcesso_);
    db::TQuery localiza("qryLocalizaEmailEntidade");
    localiza.SetDatabaseName("Data_Base");
    // Both sides are lowered, so an address differing only in letter case counts as known. An
    // address typed twice in one cell is found here the second time, after the first insert.
    localiza.SQL().Add("SELECT 1 FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND "
                       "TIPO_MAIL = :TIPO_EMAIL AND LOWER(EMAIL) = LOWER(:EMAIL)");
    db::TQuery insere("qryInserirEmailEntidade");
    insere.SetDatabaseName("Data_Base");
    insere.SQL().Add("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
                     "VALUES (KORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL)");
    for (const TNotificacoes& n : pListaNotificacoes) {
        std::string enderecos = rtl::Trim(n.destinatario) + ";";
        // The address cell is edited as a memo, so line breaks may have been typed into it; they
        // are removed before splitting.
        enderecos = rtl::StringReplace(rtl::StringReplace(enderecos, "\r", ""), "\n", "");
        const rtl::TStringList pecas = SeparaTexto(enderecos, ";");
        for (const std::string& peca : pecas.Lines()) {
            const std::string email = rtl::Trim(peca);
            if (email.empty()) continue;
            localiza.Close();
            localiza.ParamByName("ID_ENTIDADE").SetValue(n.chave);
            localiza.ParamByName("TIPO_EMAIL").SetAsString(tipo);
            localiza.ParamByName("EMAIL").SetAsString(email);
            localiza.Open();
            const bool existe = !localiza.IsEmpty();
            localiza.Close();
            if (existe) continue;
            // Only the insert is shielded. An error in the look-up above leaves the method and
            // stops the sending.
            try {
                insere.ParamByName("ID_ENTIDADE").SetValue(n.chave);
                insere.ParamByName("TIPO_MAIL").SetAsString(tipo);
                insere.ParamByName("EMAIL").SetAsString(rtl::LowerCase(email));
                insere.ExecSQL();
            } catch (const rtl::Exception&) {
                // Remembering an address is a convenience: the notification
                // goes on without it.
            }
        }
    }
}

// Replaces the tags one after another on the same text, so their order matters: a value put in by
// one tag is searched again by the tags after it. With <A> valued "<B>" followed by <B> valued
// "1", the text "<A>" ends as "1".
std::string TF_Notify::SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags,
                                                 const std::string& mensagemOriginal) {
    std::string mensagem = mensagemOriginal;
    for (const TTag& tag : ListaTags) {
        const std::string variavel = tag.variavel.AsString();
        // An empty name gives nothing to search for.
        if (variavel.empty()) continue;
        // A tag without a value removes its placeholder from the text instead of leaving it
        // visible to the recipient.
        const std::string valor = tag.valor.IsNullOrEmpty() ? "" : tag.valor.AsString();
        mensagem = rtl::StringReplace(mensagem, variavel, valor, true, true);
    }
    return mensagem;
}

// dataCriacao is pasted in as an SQL expression, not bound as a value, which is what lets
// notificar pass "sysdate" and have the database clock set the creation date. It must come from
// code, not from user input.
std::string TF_Notify::ComandoInserirNotificacao(const std::string& dataCriacao) {
    return "insert into KORVA.notificacao (id_notificacao, id_processo_notificacao, data_criacao,\n"
           "  usuario_criacao, tipo, remetente, destinatario, assunto, mensagem, enviado, tabela,\n"
           "  chave, codigo_empresa)\n"
           "values (:id_notificacao, :id_processo_notificacao, " +
           dataCriacao +
           ", trim(user), :tipo,\n"
           "  :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, :chave, :codigo_empresa)";
}

std::string TF_Notify::ComandoInserirAnexoNotificacao() {
    return "INSERT INTO KORVA.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) "
           "VALUES(KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)";
}

// Supplies GravaNotificacoes with the real connection, the two prepared statements and the
// sequence source. Each statement text is set once and executed again with new parameters for
// every row.
bool TF_Notify::notificar(std::vector<TNotificacoes>& pListaNotificacoes) {
    db::TDatabase* database = db::TDatabase::Find("Data_Base");
    if (!database) throw rtl::EDatabaseError("Data_Base não encontrado");
    db::TQuery insere("qryInserirNotificacoes");
    insere.SetDatabaseName("Data_Base");
    insere.SQL().SetText(ComandoInserirNotificacao("sysdate"));
    db::TQuery anexa("qryInserirAnexoNotificacao");
    anexa.SetDatabaseName("Data_Base");
    anexa.SQL().SetText(ComandoInserirAnexoNotificacao());
    return GravaNotificacoes(pListaNotificacoes, *database, insere, anexa,
                             [](const std::string& nome) { return ProximoSequencial(nome); });
}

// Writes each notification as its own unit, so one failure is reported and the following ones
// still go ahead; the result is true only if none failed. The list is changed on the way: message
// and subject hold the final text afterwards.
bool TF_Notify::GravaNotificacoes(std::vector<TNotificacoes>& pListaNotificacoes, db::TCustomConnection& conexao,
                                  db::TCustomQuery& insere, db::TCustomQuery& anexa,
                                  const std::function<double(const std::string&)>& proximoSequencial) {
    bool tudoGravado = true;
    for (TNotificacoes& n : pListaNotificacoes) {
        std::vector<const TAnexo*> anexos;
        std::string nomes;
        // An entity without an id counts as 0, and then only the attachments meant for everyone
        // match.
        const double idEntidade = n.Entidade.idEntidade.IsNullOrEmpty() ? 0 : n.Entidade.idEntidade.AsFloat();
        for (const TAnexo& anexo : n.ListaAnexos)
            if (anexo.idEntidade == 0 || anexo.idEntidade == idEntidade) {
                anexos.push_back(&anexo);
                nomes += (nomes.empty() ? "" : "; ") + anexo.nomeArquivo;
            }
        // Has to come before the replacements below, so that <LISTA_ANEXO> turns into the names
        // that really go with this recipient, such as "a.pdf; b.pdf". It works only for entities
        // that already carry this tag.
        if (TTag* lista = n.Entidade.BuscaTag("<LISTA_ANEXO>")) lista->valor = rtl::Variant(nomes);
        n.mensagem = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.mensagem);
        n.assunto = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.assunto);

        // The notification and its attachments go together or not at all:
        // the mail service must never send one without its files.
        std::string etapa = "Erro ao gerar Notificação. Erro: ";
        try {
            // Being local to the try block, it is destroyed before the handler runs. The rollback
            // is therefore done by the time the error dialog waits for the user, and no
            // transaction stays open behind it.
            Unidade unidade(conexao);
            // The id is drawn beforehand because the attachment rows need it too. A sequence
            // number is not given back by a rollback, so failed notifications leave gaps.
            const double id = proximoSequencial("KORVA.SQ_NOTIFICACAO");
            insere.ParamByName("id_notificacao").SetAsFloat(id);
            insere.ParamByName("id_processo_notificacao").SetAsFloat(n.idProcesso);
            insere.ParamByName("tipo").SetAsString("E");
            insere.ParamByName("remetente").SetAsString(n.remetente);
            insere.ParamByName("destinatario").SetAsString(n.destinatario);
            insere.ParamByName("assunto").SetAsString(n.assunto);
            insere.ParamByName("mensagem").SetAsMemo(n.mensagem);
            insere.ParamByName("tabela").SetAsString(n.tabela);
            insere.ParamByName("chave").SetAsString(TextoChave(n.chave));
            insere.ParamByName("codigo_empresa").SetAsFloat(n.codigoEmpresa);
            insere.ExecSQL();

            etapa = "Erro ao gerar Anexo Notificação. Erro: ";
            for (const TAnexo* anexo : anexos) {
                anexa.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
                // The file is read now, not when it was attached. If it has been moved or deleted
                // since, LeBytes throws and the notification row just inserted is undone as well.
                anexa.ParamByName("ANEXO").SetAsBlob(LeBytes(anexo->caminhoArquivo));
                anexa.ParamByName("NOME_ARQUIVO").SetAsString(anexo->nomeArquivo);
                anexa.ExecSQL();
            }
            // Must stay the last step: leaving the block before it discards the notification and
            // its attachments.
            unidade.Conclui();
        } catch (const rtl::Exception& e) {
            tudoGravado = false;
            Erro(etapa + e.what());
        }
    }
    return tudoGravado;
}

void TF_Notify::btnEnviarClick() {
    if (ui::MessageDlg("Deseja Enviar as Notificações?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // A tick or address still being edited is not yet in the stored row; posting it makes the
    // checks below see what the user sees.
    if (qryDestinatario.State() != db::dsBrowse) qryDestinatario.Post();
    if (!ExisteDestinatarioSelecionado()) {
        Aviso("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique.");
        return;
    }
    try {
        std::vector<TNotificacoes> lista = alimentarListaNotificacoes();
        // Validation comes first because both later steps write to the database.
        if (validarListaDeEmail(lista)) {
            GravaEmailsEntidade(lista);
            // Each failed notification was told as it failed; success is
            // told only when every one was written.
            if (notificar(lista)) Aviso("Notificações Geradas com Sucesso!");
        }
        B_Sair->Click();
    } catch (const rtl::Exception& e) {
        Aviso(std::string("Erro: ") + e.what());
    }
}

// Returns -1 when the file cannot be examined, a value no real size can have, so callers can tell
// it from an empty file with size 0.
int64_t TF_Notify::TamanhoArquivoBytes(const std::string& arquivo) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Divides by powers of 1024 and shows at most two decimals: 1536 bytes become 1.5 Kb. The limits
// are exclusive, so exactly 1024 is still shown in bytes and exactly 1048576 as 1024 Kb.
std::string TF_Notify::FormataTamanhoArquivo(int64_t tamanho) {
    const double t = static_cast<double>(tamanho);
    if (tamanho > 1073741824) return rtl::FormatFloat("#.## Gb", t / 1073741824.0);
    if (tamanho > 1048576) return rtl::FormatFloat("#.## Mb", t / 1048576.0);
    if (tamanho <= 1024) return rtl::FormatFloat("#.## bytes", t);
    return rtl::FormatFloat("#.## Kb", t / 1024.0);
}

// A failed size of -1 would be formatted like any other number, so the file has to be checked
// first, as btnAnexarArquivoClick does.
std::string TF_Notify::getTamanhoArquivoFormatado(const std::string& Caminho) {
    // Sizes are kept in 64 bits: files of 2 GiB or more show their true size.
    return FormataTamanhoArquivo(TamanhoArquivoBytes(Caminho));
}
