/*
 * Produces an order's documents from models stored in the database and sends them to the printer
 * route or by e-mail, and keeps the list of models chosen for an order. The sending screen walks
 * the marked invoices and documents; Produz loads the model, then either merges a DOCX or builds a
 * report, and a log row is written per invoice. Those log rows decide which marks are preset the
 * next time. The flag executando keeps cursor moves during a run from reloading the document list.
 * The tab class writes its changes at once, because the sending screen reads the tables and not
 * the tab's dataset.
 */
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentos.h"

#include <cmath>

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/documents/U_OrdemVendaExportacaoDocumentosEmail.h"
#include "platform/db/engine/SomenteLeitura.h"
#include "platform/print/Docx.h"
#include "platform/print/Render.h"
#include "platform/print/ReportTemplate.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

// These texts are both what the combo box shows and what Destino() is compared with, so list and
// comparisons have to use the same constants.
const char* const kImpressora = "Impressora";
const char* const kEmail = "E-mail";

// Builds a closed query on the shared database alias. The SQL may be empty, as for Q_Temp, which
// gets its text when a model is merged.
std::unique_ptr<db::TQuery> Consulta(const char* nome, const std::string& sql) {
    auto q = std::make_unique<db::TQuery>(nome);
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// Turns a key held as a double into plain digits for SQL text: 1234.0 gives "1234", where
// std::to_string on the double would give "1234.000000". llround keeps 1233.9999999 from being cut
// down to 1233.
std::string TextoInteiro(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

}  // namespace

TF_OrdemVendaExportacaoDocumentos::TF_OrdemVendaExportacaoDocumentos(double IdOrdemVenda, double CodigoEmpresa)
    : idOrdemVenda_(IdOrdemVenda), codigoEmpresa_(CodigoEmpresa) {
    SetCaption("Enviar Documentos");
    B_Enviar = &forms::AddToolButton(*this, *ToolBar1, "B_Enviar", "&Enviar", "Enviar os documentos marcados");
    B_Enviar->OnClick = [this](ui::TObject* s) { B_EnviarClick(s); };
    B_SelecionaTodos =
        &forms::AddToolButton(*this, *ToolBar1, "B_SelecionaTodos", "&Selecionar Todos", "Marcar todos para envio");
    B_SelecionaTodos->OnClick = [this](ui::TObject* s) { B_SelecionaTodosClick(s); };
    ui::CreateControl<ui::TLabel>(*this, "Label1", this).SetCaption("Destino");
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", this);
    // only the two destinations the screen knows
    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox1->Items().Add(kImpressora);
    ComboBox1->Items().Add(kEmail);
    ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };

    Upd_Memoria = std::make_unique<db::TUpdateSQL>("Upd_Memoria");
    // An invoice is preset for sending when it has no log row. COUNT runs on the log's key because
    // the outer join still yields one row for an invoice without a log: COUNT(*) would give 1
    // there, while the count of the null key gives 0 and so '1'.
    Q_Invoices = Consulta("Q_Invoices",
                          "/*PROG# 7521*/\n"
                          "SELECT I.ID_INVOICE, I.NUMERO_INVOICE,\n"
                          "       CASE WHEN COUNT(L.ID_LOG_IMPRESSAO_DOC_INVOICE) = 0 THEN '1' ELSE '0' END ENVIAR\n"
                          "  FROM KORVA_VEN.INVOICE I\n"
                          "  LEFT JOIN KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE L ON L.ID_INVOICE = I.ID_INVOICE\n"
                          " WHERE I.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
                          " GROUP BY I.ID_INVOICE, I.NUMERO_INVOICE\n"
                          " ORDER BY I.ID_INVOICE");
    // The log is kept by invoice and not by document, so one log row clears the preset mark on the
    // invoice's whole document list. The last EXISTS limits the list to folders whose group
    // includes the connected database user.
    Q_Documentos = Consulta(
        "Q_Documentos",
        "/*PROG# 7521*/\n"
        "SELECT P.ID_GRUPO_DOCUMENTO_PASTA, P.DESCRICAO PASTA, I.ID_INVOICE, M.DESCRICAO,\n"
        "       MAX(L.DATA_IMPRESSAO) ENVIO, L.USUARIO,\n"
        "       DECODE(L.FORMA_ENVIO, 'E', 'E-mail', 'I', 'Impresso', NULL) DESCRICAO_FORMA_ENVIO, L.FORMA_ENVIO,\n"
        "       CASE WHEN (SELECT COUNT(*) FROM KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE X\n"
        "                   WHERE X.ID_INVOICE = I.ID_INVOICE) > 0 THEN '0' ELSE '1' END ENVIAR,\n"
        "       M.ID_MODELO_DOCUMENTO, M.TIPO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO D\n"
        "  JOIN KORVA_VEN.INVOICE I ON I.ID_ORDEM_VENDA = D.ID_ORDEM_VENDA\n"
        "  JOIN KORVA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO\n"
        "  JOIN KORVA.GRUPO_DOCUMENTO_PASTA P ON P.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA\n"
        "  LEFT JOIN KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE L ON L.ID_INVOICE = I.ID_INVOICE\n"
        " WHERE D.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        "   AND I.ID_INVOICE = :ID_INVOICE\n"
        "   AND EXISTS (SELECT 1 FROM KORVA.GRUPO_DOCUMENTO_USUARIO U\n"
        "                WHERE U.ID_GRUPO_DOCUMENTO = P.ID_GRUPO_DOCUMENTO AND U.USUARIO = TRIM(USER))\n"
        " GROUP BY P.ID_GRUPO_DOCUMENTO_PASTA, P.DESCRICAO, I.ID_INVOICE, M.DESCRICAO, L.USUARIO, L.FORMA_ENVIO,\n"
        "          M.ID_MODELO_DOCUMENTO, M.TIPO\n"
        " ORDER BY P.DESCRICAO, M.DESCRICAO");
    // marks live in memory only: the update object is never applied
    for (db::TQuery* q : {Q_Invoices.get(), Q_Documentos.get()}) {
        q->SetCachedUpdates(true);
        q->SetUpdateObject(Upd_Memoria.get());
    }
    // Returns one row per query of the model, lowest query key first. The Word route uses the
    // first row's COMANDO_SQL; a model without a query returns no row.
    Q_ModeloDocumento = Consulta("Q_ModeloDocumento",
                                 "/*PROG# 7521*/\n"
                                 "SELECT Q.COMANDO_SQL, M.NOME_ARQUIVO, M.MODELO, M.DESCRICAO, M.ID_MODELO_DOCUMENTO\n"
                                 "  FROM KORVA.MODELO_DOCUMENTO M, KORVA.MODELO_DOCUMENTO_QUERY Q\n"
                                 " WHERE M.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                                 "   AND Q.ID_MODELO_DOCUMENTO = M.ID_MODELO_DOCUMENTO\n"
                                 " ORDER BY Q.ID_MODELO_DOCUMENTO_QUERY");
    Q_Reports = Consulta("Q_Reports", "/*PROG# 7521*/\nSELECT * FROM KORVA.MODELO_DOCUMENTO WHERE DESCRICAO = :NOME");
    // Queries without a master sort first because their master key becomes 0. If query 5 depends
    // on query 7, the order is 7, then 5, which CreateReportDataSource and AssignParameters both
    // rely on. Rows with PESQUISA set are left out.
    Q_ModeloDocumentoQuery =
        Consulta("Q_ModeloDocumentoQuery",
                 "/*PROG# 7521*/\n"
                 "SELECT Q.ID_MODELO_DOCUMENTO_QUERY, Q.NOME, Q.COMANDO_SQL, M.NOME MASTER_NAME,\n"
                 "       NVL(Q.ID_QUERY_MASTER, 0) ID_QUERY_MASTER\n"
                 "  FROM KORVA.MODELO_DOCUMENTO_QUERY Q\n"
                 "  LEFT JOIN KORVA.MODELO_DOCUMENTO_QUERY M ON M.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER\n"
                 " WHERE Q.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
                 "   AND NVL(Q.PESQUISA, 0) = 0\n"
                 " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY");
    Q_Param = Consulta("Q_Param",
                       "/*PRG# 7491*/\n"
                       "SELECT NOME, TIPO, PARAMETRO_INTERNO, VALOR_DEFAULT FROM KORVA.MODELO_DOCUMENTO_PARAMETRO\n"
                       " WHERE ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO");
    Q_Temp = Consulta("Q_Temp", "");
    // User and time come from the database session and not from this machine. USER is also what
    // the permission filter of Q_Documentos tests.
    Q_GravaLog = Consulta("Q_GravaLog",
                          "INSERT INTO KORVA_VEN.LOG_IMPRESSAO_DOC_INVOICE (ID_LOG_IMPRESSAO_DOC_INVOICE, ID_INVOICE, USUARIO,\n"
                          "       DATA_IMPRESSAO, FORMA_ENVIO)\n"
                          "VALUES (KORVA_VEN.SQ_LOG_IMPRESSAO_DOC_INVOICE.NEXTVAL, :ID_INVOICE, TRIM(USER), SYSDATE,\n"
                          "        :FORMA_ENVIO)");

    DS_Invoices = std::make_unique<db::TDataSource>(Q_Invoices.get());
    DS_Documentos = std::make_unique<db::TDataSource>(Q_Documentos.get());
    cxGrid1DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "cxGrid1DBTableView1", this);
    cxGrid1DBTableView1->AddColumn("NUMERO_INVOICE", "Número", 120).ReadOnly = true;
    auto& enviarInvoice = cxGrid1DBTableView1->AddColumn("ENVIAR", "Enviar", 50);
    enviarInvoice.Kind = ui::TColumnKind::ckCheck;
    // The check values must equal the '1' and '0' that the CASE expressions return and that the
    // sending loops compare as text.
    enviarInvoice.ValueChecked = "1";
    enviarInvoice.ValueUnchecked = "0";
    cxGrid1DBTableView1->SetDataSource(DS_Invoices.get());
    // Remembers which grid was used last, since B_SelecionaTodos marks the rows of that grid.
    // Entering by keyboard sets it as well as a click.
    cxGrid1DBTableView1->OnClick = [this](ui::TObject*) { Grid = "cxGrid1DBTableView1"; };
    cxGrid1DBTableView1->OnEnter = [this](ui::TObject*) { Grid = "cxGrid1DBTableView1"; };

    cxGrid2DBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(*this, "cxGrid2DBTableView1", this);
    auto& pasta = cxGrid2DBTableView1->AddColumn("PASTA", "Pasta", 150);
    // The folder is shown as the grouping level, so its own column is hidden.
    pasta.GroupIndex = 0;
    pasta.Visible = false;
    for (auto [campo, titulo, largura] : {std::tuple{"DESCRICAO", "Descrição", 250}, std::tuple{"ENVIO", "Envio", 120},
                                          std::tuple{"USUARIO", "Usuário", 90},
                                          std::tuple{"DESCRICAO_FORMA_ENVIO", "Forma", 80}})
        cxGrid2DBTableView1->AddColumn(campo, titulo, largura).ReadOnly = true;
    auto& enviarDocumento = cxGrid2DBTableView1->AddColumn("ENVIAR", "Enviar", 50);
    enviarDocumento.Kind = ui::TColumnKind::ckCheck;
    enviarDocumento.ValueChecked = "1";
    enviarDocumento.ValueUnchecked = "0";
    cxGrid2DBTableView1->SetDataSource(DS_Documentos.get());
    cxGrid2DBTableView1->OnClick = [this](ui::TObject*) { Grid = "cxGrid2DBTableView1"; };
    cxGrid2DBTableView1->OnEnter = [this](ui::TObject*) { Grid = "cxGrid2DBTableView1"; };

    // Moving to another invoice reloads its documents. During a run this has to stay off, because
    // a reload would replace the list being walked and lose the marks, which exist only in memory.
    Q_Invoices->AfterScroll = [this](db::TDataSet&) {
        if (!executando) AbreDocumentos();
    };
    pasta_ = PastaTemporaria();
}

// The order matters: the grids let go of the sources first, then the report goes, since it was
// loaded with plain pointers to the pipelines that consultas_ owns.
TF_OrdemVendaExportacaoDocumentos::~TF_OrdemVendaExportacaoDocumentos() {
    cxGrid1DBTableView1->SetDataSource(nullptr);
    cxGrid2DBTableView1->SetDataSource(nullptr);
    CurrentReport.reset();
    consultas_.clear();
}

void TF_OrdemVendaExportacaoDocumentos::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    executando = true;  // the invoices open before their documents
    AbreInvoices();
    executando = false;
    // The scroll handler was held back while the invoices opened, so the documents of the first
    // invoice have to be loaded here.
    AbreDocumentos();
    ComboBox1->SetItemIndex(0);
    HabilitaBotoes();
}

// Reopening also discards the marks and sets them again from the log.
void TF_OrdemVendaExportacaoDocumentos::AbreInvoices() {
    Q_Invoices->Close();
    Q_Invoices->ParamByName("ID_ORDEM_VENDA").SetAsFloat(idOrdemVenda_);
    Q_Invoices->Open();
}

void TF_OrdemVendaExportacaoDocumentos::AbreDocumentos() {
    Q_Documentos->Close();
    Q_Documentos->ParamByName("ID_ORDEM_VENDA").SetAsFloat(idOrdemVenda_);
    // Without an invoice the parameter is NULL. An equality test with NULL matches no row, so the
    // list opens empty and does not keep documents of an earlier invoice.
    Q_Documentos->ParamByName("ID_INVOICE").SetValue(Q_Invoices->IsEmpty() ? rtl::Variant::Null()
                                                                            : Q_Invoices->FieldByName("ID_INVOICE").Value());
    Q_Documentos->Open();
    HabilitaBotoes();
}

// Both lists need at least one row. The marks are not looked at, so Enviar stays enabled with
// nothing marked, and the run then produces nothing.
void TF_OrdemVendaExportacaoDocumentos::HabilitaBotoes() {
    const bool linhas = Q_Invoices->Active() && !Q_Invoices->IsEmpty() && Q_Documentos->Active() && !Q_Documentos->IsEmpty();
    B_Enviar->SetEnabled(linhas);
    B_SelecionaTodos->SetEnabled(linhas);
}

void TF_OrdemVendaExportacaoDocumentos::ComboBox1Change(ui::TObject*) { HabilitaBotoes(); }

std::string TF_OrdemVendaExportacaoDocumentos::Destino() const { return ComboBox1->Text(); }

void TF_OrdemVendaExportacaoDocumentos::B_SelecionaTodosClick(ui::TObject*) {
    if (!B_SelecionaTodos->Enabled()) return;
    executando = true;
    // Clears the flag on every way out, including an exception in Edit or Post; left set, it would
    // stop the document list from following the invoices.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{executando};
    // Documents are the default: before any grid has been used, Grid does not name the invoice
    // grid and the documents get marked.
    db::TQuery& q = Grid != "cxGrid1DBTableView1" ? *Q_Documentos : *Q_Invoices;
    for (q.First(); !q.Eof(); q.Next()) {
        // Edit and Post only change the cached row. Nothing reaches the database, because no code
        // here applies the updates of these two queries.
        q.Edit();
        q.FieldByName("ENVIAR").SetAsString("1");
        q.Post();
    }
    q.First();
}

// Sends each marked document for each marked invoice. The document list stays the one on screen at
// the click, marks included, and is walked again per invoice: with the printer as destination, 2
// marked invoices and 3 marked documents give 6 results. The invoice itself comes from the cursor
// of Q_Invoices.
void TF_OrdemVendaExportacaoDocumentos::B_EnviarClick(ui::TObject*) {
    if (!B_Enviar->Enabled()) return;
    // the marks being typed reach their rows
    for (db::TQuery* q : {Q_Invoices.get(), Q_Documentos.get()})
        if (q->State() == db::dsEdit) q->Post();
    executando = true;
    // Runs on every way out. It clears the flag before reloading, so cursor moves load documents
    // again, and the reload shows the marks that follow from the new log rows. The catch has to
    // stay: an exception leaving a destructor would end the program.
    struct Fim {
        TF_OrdemVendaExportacaoDocumentos& f;
        ~Fim() {
            f.executando = false;
            try {
                f.AbreInvoices();
                f.Q_Invoices->First();
                f.AbreDocumentos();
            } catch (...) {
                // the run's own error is the one the user sees
            }
        }
    } fim{*this};
    const std::string destino = Destino();
    if (destino == kEmail) {
        // from the invoice the cursor stands on, to the end
        for (; !Q_Invoices->Eof(); Q_Invoices->Next()) {
            if (Q_Invoices->FieldByName("ENVIAR").AsString() != "1") continue;
            for (Q_Documentos->First(); !Q_Documentos->Eof(); Q_Documentos->Next()) {
                if (Q_Documentos->FieldByName("ENVIAR").AsString() != "1") continue;
                Produz();
                // Copied into the callback by value, so the log names the invoice this document
                // was made for, wherever the cursor stands when the callback runs.
                const double invoice = Q_Invoices->FieldByName("ID_INVOICE").AsFloat();
                auto& email = ui::Create<TF_OrdemVendaExportacaoDocumentosEmail>(*this, "F_OrdemVendaExportacaoDocumentosEmail");
                // Frees the form after each document, also when ShowModal throws. Otherwise this
                // screen would collect one e-mail form per document until it closes.
                struct Libera {
                    TF_OrdemVendaExportacaoDocumentos& dono;
                    ui::TComponent& f;
                    ~Libera() { dono.FreeComponent(f); }
                } libera{*this, email};
                email.arquivo = NomeArquivo;
                email.CodigoEmpresa = codigoEmpresa_;
                // The log row is written by this callback and not by the loop, so closing the
                // e-mail form without the callback having run leaves the invoice unlogged.
                email.AoEnviar = [this, invoice] { GravaLogImpressao("E", invoice); };
                email.ShowModal();
            }
        }
        return;
    }
    // The codes are those that Q_Documentos decodes for display: 'I' as Impresso and 'E' as
    // E-mail.
    const std::string forma = destino == kImpressora ? "I" : "E";
    for (Q_Invoices->First(); !Q_Invoices->Eof(); Q_Invoices->Next()) {
        if (Q_Invoices->FieldByName("ENVIAR").AsString() != "1") continue;
        for (Q_Documentos->First(); !Q_Documentos->Eof(); Q_Documentos->Next()) {
            if (Q_Documentos->FieldByName("ENVIAR").AsString() != "1") continue;
            Produz();
            // Comes after Produz on purpose: if production throws, the run ends and no log row
            // claims that this document went out.
            GravaLogImpressao(forma, Q_Invoices->FieldByName("ID_INVOICE").AsFloat());
        }
    }
}

// The model row must be open before either branch, since both read their texts and template from
// it. Type 'D' goes to the DOCX merge, and any other value is treated as a report.
void TF_OrdemVendaExportacaoDocumentos::Produz() {
    AbreModelo();
    if (Q_Documentos->FieldByName("TIPO").AsString() == "D") GeraDocumentoWord();
    else GeraRelatorio();
}

void TF_OrdemVendaExportacaoDocumentos::AbreModelo() {
    Q_ModeloDocumento->Close();
    Q_ModeloDocumento->ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(Q_Documentos->FieldByName("ID_MODELO_DOCUMENTO").AsFloat());
    Q_ModeloDocumento->Open();
}

// Query texts are stored with the models and can be edited there, so a statement that would change
// data is refused. Call it before the query is opened, and with Q_ModeloDocumento on the model in
// use, because the message takes its name from there.
void TF_OrdemVendaExportacaoDocumentos::ExigeSomenteLeitura(db::TQuery& Query, const std::string& Sql) {
    if (db::SomenteLeitura(Query.Connection().Engine(), Sql)) return;
    throw rtl::Exception("O modelo \"" + Q_ModeloDocumento->FieldByName("DESCRICAO").AsString() +
                         "\" tem uma consulta que altera dados; o documento não foi gerado.");
}

// Gives the query's parameters their declared type and default. Q_Param must already be open for
// the same model, and the query must have its SQL, since its parameters come from that text. A
// declared name the query does not use is skipped.
void TF_OrdemVendaExportacaoDocumentos::AtribuiParametrosDeclarados(db::TQuery& Query) {
    for (Q_Param->First(); !Q_Param->Eof(); Q_Param->Next()) {
        db::TParam* p = Query.Params().FindParam(Q_Param->FieldByName("NOME").AsString());
        if (!p) continue;
        // a declared type or default that does not convert leaves the parameter as it was
        try {
            const std::string tipo = Q_Param->FieldByName("TIPO").AsString();
            if (tipo == "Caracter") p->SetDataType(db::ftString);
            else if (tipo == "Numérico") p->SetDataType(db::ftFloat);
            else if (tipo == "Data") p->SetDataType(db::ftDateTime);
            // An internal parameter gets only its type here. For an ordinary one the default is
            // converted by type: "12" declared as Numérico is bound as the number 12, and an
            // undeclared type is bound as text.
            if (Q_Param->FieldByName("PARAMETRO_INTERNO").AsInteger() == 0) {
                const std::string valor = Q_Param->FieldByName("VALOR_DEFAULT").AsString();
                if (tipo == "Numérico") p->SetValue(rtl::Variant(rtl::StrToFloat(valor)));
                else if (tipo == "Data") p->SetValue(rtl::Variant::FromDate(rtl::StrToDateTime(valor)));
                else p->SetAsString(valor);
            }
        } catch (const std::exception&) {
        }
    }
}

void TF_OrdemVendaExportacaoDocumentos::NewReport() {
    CurrentReport = std::make_unique<print::TReport>();
    CurrentReport->AllowPrintToFile = true;
}

void TF_OrdemVendaExportacaoDocumentos::DestroyReportDataSource(double) {
    // the pipelines go before the sources and queries they read
    CurrentReport.reset();
    consultas_.clear();
}

// Fills consultas_ with a query, a data source and a pipeline per query of the model, all still
// closed. It opens Q_Param and Q_ModeloDocumentoQuery for the model, and AssignParameters later
// walks the second one again.
void TF_OrdemVendaExportacaoDocumentos::CreateReportDataSource(double ReportID) {
    Q_Param->Close();
    Q_Param->ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(ReportID);
    Q_Param->Open();
    Q_ModeloDocumentoQuery->Close();
    Q_ModeloDocumentoQuery->ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(ReportID);
    Q_ModeloDocumentoQuery->Open();
    for (Q_ModeloDocumentoQuery->First(); !Q_ModeloDocumentoQuery->Eof(); Q_ModeloDocumentoQuery->Next()) {
        const std::string nome = Q_ModeloDocumentoQuery->FieldByName("NOME").AsString();
        const std::string sql = Q_ModeloDocumentoQuery->FieldByName("COMANDO_SQL").AsString();
        DadosConsulta& d = consultas_[nome];
        d.query = Consulta(("rbq_" + nome).c_str(), sql);
        // Checked before the query is linked or opened, so a refused statement never runs.
        ExigeSomenteLeitura(*d.query, sql);
        const std::string master = Q_ModeloDocumentoQuery->FieldByName("MASTER_NAME").AsString();
        if (!master.empty()) {
            auto it = consultas_.find(master);
            // The master must have been built in an earlier pass of this loop, which the query's
            // ORDER BY arranges. A master that is not there yet, or was left out because PESQUISA
            // is set, stops the report with a message.
            if (it == consultas_.end() || !it->second.source)
                throw rtl::Exception("O modelo \"" + Q_ModeloDocumento->FieldByName("DESCRICAO").AsString() +
                                     "\": a consulta mestre " + master + " não foi encontrada.");
            // Links detail to master: parameters of the detail that carry the name of a master
            // field take their value from the master's current row.
            d.query->SetDataSource(it->second.source.get());
        }
        AtribuiParametrosDeclarados(*d.query);
        d.source = std::make_unique<db::TDataSource>(d.query.get());
        d.pipeline = std::make_unique<print::TDBPipeline>(*d.query);
    }
}

// Opens the queries for the current invoice. All of them are closed first, so no detail stays open
// on rows of the previous invoice while its master is reopened.
void TF_OrdemVendaExportacaoDocumentos::AssignParameters(double) {
    for (auto& [nome, d] : consultas_) d.query->Close();
    // masters first: the details take the master's current row
    for (Q_ModeloDocumentoQuery->First(); !Q_ModeloDocumentoQuery->Eof(); Q_ModeloDocumentoQuery->Next()) {
        auto it = consultas_.find(Q_ModeloDocumentoQuery->FieldByName("NOME").AsString());
        if (it == consultas_.end()) continue;
        db::TQuery& q = *it->second.query;
        q.Close();
        // Set after the declared defaults, so the invoice being sent wins over a default stored
        // for ID_INVOICE. A query without that parameter is left alone, such as a detail that
        // follows its master.
        if (db::TParam* p = q.Params().FindParam("ID_INVOICE")) p->SetValue(Q_Invoices->FieldByName("ID_INVOICE").Value());
        q.Open();
    }
}

// Replaces the loaded report by the one of the current model. The old report and its queries are
// released first, then the queries are built and only then the template is read, because the
// template binds to the pipelines by name.
void TF_OrdemVendaExportacaoDocumentos::LoadReport() {
    if (CurrentReportID > 0) DestroyReportDataSource(CurrentReportID);
    NewReport();
    Q_Reports->Close();
    Q_Reports->ParamByName("NOME").SetAsString(Q_ModeloDocumento->FieldByName("DESCRICAO").AsString());
    Q_Reports->Open();
    if (Q_Reports->IsEmpty()) throw rtl::Exception("O modelo \"" + Q_ModeloDocumento->FieldByName("DESCRICAO").AsString() + "\" não foi encontrado.");
    CurrentReportID = Q_Reports->FieldByName("ID_MODELO_DOCUMENTO").AsFloat();
    CreateReportDataSource(CurrentReportID);
    print::TPipelinesByName pipelines;
    // The key is the query's NOME, so renaming a query in a model breaks the link to any template
    // part that refers to the old name.
    for (auto& [nome, d] : consultas_) pipelines[nome] = d.pipeline.get();
    const rtl::Blob modelo = BytesDe(Q_Reports->FieldByName("MODELO").Value());
    try {
        // This replaces the report object made by NewReport, which is why AllowPrintToFile has to
        // be set again afterwards.
        CurrentReport = print::LoadReportTemplate(std::string(modelo.begin(), modelo.end()), pipelines);
    } catch (const std::exception& e) {
        throw rtl::Exception("O modelo \"" + Q_ModeloDocumento->FieldByName("DESCRICAO").AsString() + "\" não pôde ser lido: " + e.what());
    }
    CurrentReport->AllowPrintToFile = true;
}

// For the printer the report opens in the preview and no file is written, so NomeArquivo keeps its
// old value. For e-mail it becomes a PDF whose path the caller hands to the e-mail form.
void TF_OrdemVendaExportacaoDocumentos::GeraRelatorio() {
    LoadReport();
    AssignParameters(CurrentReportID);
    CurrentReport->DeviceType = "Screen";
    if (Destino() == kImpressora) {
        auto& preview = ui::Create<TF_Preview>(*this, "F_Preview");
        struct Libera {
            TF_OrdemVendaExportacaoDocumentos& dono;
            ui::TComponent& f;
            ~Libera() { dono.FreeComponent(f); }
        } libera{*this, preview};
        preview.Execute(*CurrentReport);
        return;
    }
    // The name is the same for every report, so each one overwrites the last. B_EnviarClick shows
    // the e-mail form for one file before it produces the next.
    NomeArquivo = pasta_ + "/relatorio.pdf";
    CurrentReport->DeviceType = "PDFFile";
    print::SavePdf(CurrentReport->Generate(), NomeArquivo);
}

// Turns the model's stored name into a file name for the temporary folder. A folder part is
// removed, so the result can't point elsewhere. "carta" becomes "carta.docx", "Carta.DOCX" stays
// as it is, "carta.doc" becomes "carta.doc.docx", and ".." or an empty name ends as
// "documento.docx".
std::string TF_OrdemVendaExportacaoDocumentos::NomeDocumento(const std::string& Nome) {
    std::string nome = rtl::Trim(NomeArquivoValido(NomeSemPasta(Nome)));
    // a name of dots only would name a folder
    if (nome.find_first_not_of('.') == std::string::npos) nome.clear();
    if (nome.empty()) nome = "documento";
    // The length test must come first: for a name shorter than 5 characters, size() - 5 would wrap
    // around to a huge position and substr would throw.
    if (nome.size() < 5 || rtl::LowerCase(nome.substr(nome.size() - 5)) != ".docx") nome += ".docx";
    return nome;
}

// Fills a DOCX template with the first row of the model's query: a column CLIENTE supplies the
// value for the mark CLIENTE. The steps depend on their order: the SQL text creates the
// parameters, the defaults are bound, the invoice is set over them, and only then is the query
// opened.
void TF_OrdemVendaExportacaoDocumentos::GeraDocumentoWord() {
    const std::string descricao = Q_ModeloDocumento->FieldByName("DESCRICAO").AsString();
    const std::string sql = Q_ModeloDocumento->FieldByName("COMANDO_SQL").AsString();
    const rtl::Blob modelo = BytesDe(Q_ModeloDocumento->FieldByName("MODELO").Value());
    const std::string bytes(modelo.begin(), modelo.end());
    // The merge works on DOCX packages, so the older binary format is refused by its content and
    // not by its file name.
    if (print::IsBinaryWordDocument(bytes))
        throw rtl::Exception("O modelo \"" + descricao +
                             "\" é um documento do Word 97-2003 (.doc); grave-o como DOCX para gerar o documento.");
    Q_Temp->Close();
    Q_Temp->SQL().SetText(sql);
    ExigeSomenteLeitura(*Q_Temp, sql);
    Q_Param->Close();
    Q_Param->ParamByName("ID_MODELO_DOCUMENTO").SetAsFloat(Q_ModeloDocumento->FieldByName("ID_MODELO_DOCUMENTO").AsFloat());
    Q_Param->Open();
    AtribuiParametrosDeclarados(*Q_Temp);
    if (db::TParam* p = Q_Temp->Params().FindParam("ID_INVOICE")) p->SetValue(Q_Invoices->FieldByName("ID_INVOICE").Value());
    Q_Temp->Open();
    print::TDocxValues valores;
    // The loop goes over the columns and not the rows, so further rows of the query are ignored.
    for (int i = 0; i < Q_Temp->FieldCount(); ++i) {
        db::TField& f = Q_Temp->Fields()[i];
        // no row: every mark of the query's columns becomes empty
        valores[f.FieldName()] = Q_Temp->IsEmpty() ? std::string() : f.AsString();
    }
    Q_Temp->Close();
    NomeArquivo = pasta_ + "/" + NomeDocumento(Q_ModeloDocumento->FieldByName("NOME_ARQUIVO").AsString());
    try {
        print::MergeDocxToFile(bytes, valores, NomeArquivo);
    } catch (const print::EPrintError& e) {
        throw rtl::Exception("O modelo \"" + descricao + "\" não pôde ser preenchido: " + e.what());
    }
    // For the printer the finished document is opened for the user to print. For e-mail it only
    // stays in the folder, and NomeArquivo tells the caller where.
    if (Destino() == kImpressora) AbreDocumentoWord(NomeArquivo);
}

// A failure to open only shows a warning. Nothing is thrown, so the run continues with the next
// document.
void TF_OrdemVendaExportacaoDocumentos::AbreDocumentoWord(const std::string& Arquivo) {
    // the desktop's opener, as for every stored file the user opens
    if (!AbridorArquivoArmazenado(Arquivo))
        ui::MessageDlg("Não foi possível abrir o documento " + NomeSemPasta(Arquivo) + ".", ui::TMsgDlgType::mtWarning,
                       ui::mbOK);
}

// One row is added per document sent, but it names only the invoice. At the next reload a single
// row is enough to set ENVIAR to '0' for that invoice.
void TF_OrdemVendaExportacaoDocumentos::GravaLogImpressao(const std::string& FormaEnvio, double IdInvoice) {
    Q_GravaLog->ParamByName("ID_INVOICE").SetAsFloat(IdInvoice);
    Q_GravaLog->ParamByName("FORMA_ENVIO").SetAsString(FormaEnvio);
    Q_GravaLog->ExecSQL();
}

TAbaDocumentosOrdemVenda::TAbaDocumentosOrdemVenda() {
    Upd_OrdemVendaDocumento = std::make_unique<db::TUpdateSQL>("Upd_OrdemVendaDocumento");
    Upd_OrdemVendaDocumento->InsertSQL().SetText(
        "INSERT INTO KORVA_VEN.ORDEM_VENDA_DOCUMENTO (ID_ORDEM_VENDA_DOCUMENTO, ID_ORDEM_VENDA, ID_MODELO_DOCUMENTO)\n"
        "VALUES (:ID_ORDEM_VENDA_DOCUMENTO, :ID_ORDEM_VENDA, :ID_MODELO_DOCUMENTO)");
    Upd_OrdemVendaDocumento->ModifySQL().SetText(
        "UPDATE KORVA_VEN.ORDEM_VENDA_DOCUMENTO SET ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO\n"
        " WHERE ID_ORDEM_VENDA_DOCUMENTO = :OLD_ID_ORDEM_VENDA_DOCUMENTO");
    Upd_OrdemVendaDocumento->DeleteSQL().SetText(
        "DELETE FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO WHERE ID_ORDEM_VENDA_DOCUMENTO = :OLD_ID_ORDEM_VENDA_DOCUMENTO");
    // MODELO and TIPO come from the joined model and serve for display; the update statements
    // write only the keys. The outer join keeps a row visible even when its model no longer
    // exists.
    Q_OrdemVendaDocumento = Consulta("Q_OrdemVendaDocumento",
                                     "/*PROG# 7313*/\n"
                                     "SELECT D.ID_ORDEM_VENDA_DOCUMENTO, D.ID_ORDEM_VENDA, D.ID_MODELO_DOCUMENTO,\n"
                                     "       M.DESCRICAO MODELO, DECODE(M.TIPO, 'R', 'Relatório', 'Documento') TIPO\n"
                                     "  FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO D\n"
                                     "  LEFT JOIN KORVA.MODELO_DOCUMENTO M ON M.ID_MODELO_DOCUMENTO = D.ID_MODELO_DOCUMENTO\n"
                                     " WHERE D.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
                                     " ORDER BY D.ID_ORDEM_VENDA_DOCUMENTO");
    // The cache is needed because a query over a join is written through the update object. It
    // holds a change only briefly, as the handlers below call GravaJa after each post and delete.
    Q_OrdemVendaDocumento->SetCachedUpdates(true);
    Q_OrdemVendaDocumento->SetUpdateObject(Upd_OrdemVendaDocumento.get());
    Q_OrdemVendaDocumento->AfterInsert = [this](db::TDataSet& d) {
        d.FieldByName("ID_ORDEM_VENDA_DOCUMENTO").SetAsFloat(ProximoSequencial("KORVA_VEN.SQ_ORDEM_VENDA_DOCUMENTO"));
        d.FieldByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    };
    Q_OrdemVendaDocumento->BeforePost = [](db::TDataSet& d) {
        // A typed code is valid if a description can be found for it, so a null code, an unknown
        // one and a model with a blank description are all refused. Abort keeps the row in edit,
        // so the user can correct it.
        if (d.FieldByName("ID_MODELO_DOCUMENTO").IsNull() ||
            BuscaValorCampo("KORVA.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO", "",
                            d.FieldByName("ID_MODELO_DOCUMENTO").Value())
                .IsNullOrEmpty()) {
            ui::MessageDlg("Informe um modelo de documento válido!", ui::TMsgDlgType::mtWarning, ui::mbOK);
            rtl::Abort();
        }
    };
    Q_OrdemVendaDocumento->AfterPost = [this](db::TDataSet&) { GravaJa(); };
    Q_OrdemVendaDocumento->AfterDelete = [this](db::TDataSet&) { GravaJa(); };
    DS_OrdemVendaDocumento = std::make_unique<db::TDataSource>(Q_OrdemVendaDocumento.get());
}

// The grid belongs to the host form and can outlive this object, so it must let go of the source
// before the members are destroyed. The host form has to be alive when this runs.
TAbaDocumentosOrdemVenda::~TAbaDocumentosOrdemVenda() {
    if (cxGridDocumentoDBTableView1) cxGridDocumentoDBTableView1->SetDataSource(nullptr);
}

void TAbaDocumentosOrdemVenda::Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba) {
    editor_ = &Editor;
    cxGridDocumentoDBTableView1 = &ui::CreateControl<ui::TcxGridDBTableView>(Editor, "cxGridDocumentoDBTableView1", &Aba);
    ui::TcxGridDBTableView& g = *cxGridDocumentoDBTableView1;
    auto& codigo = g.AddColumn("ID_MODELO_DOCUMENTO", "Código", 70);
    codigo.Kind = ui::TColumnKind::ckButton;
    codigo.Properties.OnButtonClick = [this](ui::TObject*) { PesquisaModelo(); };
    // Handles a code typed by hand: it stores the code and looks up the name straight away, so the
    // user sees which model was hit. An unknown code gives no name here and is refused later by
    // BeforePost. Outside edit or insert the fields can't be written, so the call is ignored.
    codigo.Properties.OnValidate = [this](ui::TObject*, rtl::Variant& valor, std::string&, bool&) {
        db::TQuery& q = *Q_OrdemVendaDocumento;
        if (q.State() != db::dsEdit && q.State() != db::dsInsert) return;
        q.FieldByName("ID_MODELO_DOCUMENTO").SetValue(valor);
        q.FieldByName("MODELO").SetValue(
            BuscaValorCampo("KORVA.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO", "", valor));
    };
    g.AddColumn("MODELO", "Modelo", 300).ReadOnly = true;
    g.AddColumn("TIPO", "Tipo", 90).ReadOnly = true;
    g.SetDataSource(DS_OrdemVendaDocumento.get());
    B_AdicionaDocumento = &ui::CreateSpeedButton(Editor, "B_AdicionaDocumento", &Aba, "Inclui Anexo",
                                                 [this](ui::TObject* s) { B_AdicionaDocumentoClick(s); });
    B_ExcluiDocumento = &ui::CreateSpeedButton(Editor, "B_ExcluiDocumento", &Aba, "Exclui Anexo",
                                               [this](ui::TObject* s) { B_ExcluiDocumentoClick(s); });
    B_ImprimeDocumento = &ui::CreateSpeedButton(Editor, "B_ImprimeDocumento", &Aba, "Visualizar o Anexo",
                                                [this](ui::TObject* s) { B_ImprimeDocumentoClick(s); });
}

void TAbaDocumentosOrdemVenda::Abre(double IdOrdemVendaAberta) {
    IdOrdemVenda = IdOrdemVendaAberta;
    Reabre();
}

// The order number takes effect only on the next Open, hence the Close first. Rows changed
// elsewhere since the last load appear too.
void TAbaDocumentosOrdemVenda::Reabre() {
    Q_OrdemVendaDocumento->Close();
    Q_OrdemVendaDocumento->ParamByName("ID_ORDEM_VENDA").SetAsFloat(IdOrdemVenda);
    Q_OrdemVendaDocumento->Open();
    HabilitaImprime();
}

void TAbaDocumentosOrdemVenda::HabilitaImprime() {
    // The button does not exist until Monta has run, so the test lets Abre be called before that.
    if (B_ImprimeDocumento)
        B_ImprimeDocumento->SetEnabled(Q_OrdemVendaDocumento->Active() && !Q_OrdemVendaDocumento->IsEmpty());
}

// ApplyUpdates sends the cached change to the database and CommitUpdates then empties the cache.
// If the first throws, the second is not reached and the change stays cached.
void TAbaDocumentosOrdemVenda::GravaJa() {
    Q_OrdemVendaDocumento->ApplyUpdates();
    Q_OrdemVendaDocumento->CommitUpdates();
    HabilitaImprime();
}

void TAbaDocumentosOrdemVenda::B_AdicionaDocumentoClick(ui::TObject*) {
    if (!B_AdicionaDocumento->Enabled()) return;
    // a document hangs on a stored order
    if (OrdemInserindo()) GravaOrdemVenda();
    // Covers an order that still has no number after the save; a row added then would belong to no
    // order.
    if (IdOrdemVenda <= 0) return;
    cxGridDocumentoDBTableView1->SetFocus();
    // Append only starts the row: AfterInsert gives it its key and order, and it is stored once a
    // model has been chosen and the row posted.
    Q_OrdemVendaDocumento->Append();
}

// Lets the user pick a model from those in folders of the user's groups, leaving out the ones
// already on this order, so the search can't add the same model twice. The pick only fills the
// row; the post that follows stores it.
void TAbaDocumentosOrdemVenda::PesquisaModelo() {
    const std::string sql =
        "SELECT M.ID_MODELO_DOCUMENTO \"Código\", M.DESCRICAO \"Modelo\",\n"
        "       DECODE(M.TIPO, 'R', 'Relatório', 'Documento') \"Tipo\"\n"
        "  FROM KORVA.MODELO_DOCUMENTO M, KORVA.GRUPO_DOCUMENTO_PASTA P\n"
        " WHERE P.ID_GRUPO_DOCUMENTO_PASTA = M.ID_GRUPO_DOCUMENTO_PASTA\n"
        "   AND EXISTS (SELECT 1 FROM KORVA.GRUPO_DOCUMENTO_USUARIO U\n"
        "                WHERE U.ID_GRUPO_DOCUMENTO = P.ID_GRUPO_DOCUMENTO AND U.USUARIO = TRIM(USER))\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ORDEM_VENDA_DOCUMENTO D\n"
        "                    WHERE D.ID_MODELO_DOCUMENTO = M.ID_MODELO_DOCUMENTO AND D.ID_ORDEM_VENDA = " +
        TextoInteiro(IdOrdemVenda) + ")";
    const rtl::Variant escolhido = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, "");
    // Closing the search without a choice leaves the row and its state untouched.
    if (escolhido.IsNullOrEmpty()) return;
    db::TQuery& q = *Q_OrdemVendaDocumento;
    if (q.State() != db::dsEdit && q.State() != db::dsInsert) q.Edit();
    q.FieldByName("ID_MODELO_DOCUMENTO").SetValue(escolhido);
    q.FieldByName("MODELO").SetValue(BuscaValorCampo("KORVA.MODELO_DOCUMENTO", "DESCRICAO", "ID_MODELO_DOCUMENTO", "", escolhido));
    // Uses the same rule and texts as the DECODE in the tab's query, so the row reads the same
    // before and after a reload: 'R' is Relatório, anything else Documento.
    q.FieldByName("TIPO").SetAsString(
        BuscaValorCampo("KORVA.MODELO_DOCUMENTO", "TIPO", "ID_MODELO_DOCUMENTO", "", escolhido).AsString() == "R"
            ? "Relatório"
            : "Documento");
}

void TAbaDocumentosOrdemVenda::B_ExcluiDocumentoClick(ui::TObject*) {
    if (!B_ExcluiDocumento->Enabled() || !Q_OrdemVendaDocumento->Active() || Q_OrdemVendaDocumento->IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
    // AfterDelete calls GravaJa, so the row is gone from the database at once and does not wait
    // for the order to be saved.
    Q_OrdemVendaDocumento->Delete();
}

void TAbaDocumentosOrdemVenda::B_ImprimeDocumentoClick(ui::TObject*) {
    if (!B_ImprimeDocumento->Enabled()) return;
    // The sending screen reads the documents from the database, so a row still being edited has to
    // be posted first. Post also validates it, and an invalid model stops here before the screen
    // opens.
    if (Q_OrdemVendaDocumento->State() == db::dsEdit || Q_OrdemVendaDocumento->State() == db::dsInsert)
        Q_OrdemVendaDocumento->Post();
    auto& tela = ui::Create<TF_OrdemVendaExportacaoDocumentos>(*editor_, "F_OrdemVendaExportacaoDocumentos", IdOrdemVenda,
                                                               EmpresaLista());
    // The screen is owned by the order editor and would otherwise stay until that closes. Freeing
    // it here, also after an exception, leaves the name free for the next click.
    struct Libera {
        ui::TCustomForm& dono;
        ui::TComponent& f;
        ~Libera() { dono.FreeComponent(f); }
    } libera{*editor_, tela};
    tela.ShowModal();
}
