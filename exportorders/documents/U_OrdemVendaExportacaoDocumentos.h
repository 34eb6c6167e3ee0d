#pragma once
// TF_OrdemVendaExportacaoDocumentos ("Enviar Documentos"): every chosen
// document template of the order produced for every chosen invoice, for the
// printer (report preview, or the DOCX opened) or for e-mail (the document
// e-mail dialog per document), each document that goes out logged per
// invoice. Templates are outside input: their stored SQL runs only when it
// can only read, with :id_invoice and the template's declared parameters;
// their files are written only under the program's temporary folder.
//
// TAbaDocumentosOrdemVenda: the "Documentos" tab of the order editor, the
// templates chosen for the order (each row written at once).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "common/forms/C_Form5.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"
#include "platform/print/Report.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaExportacaoDocumentos : public TF_Single_Form5 {
public:
    // IdOrdemVenda: the order open in the editor (the list's current row);
    // CodigoEmpresa: the company chosen on the list (its mail servers send).
    TF_OrdemVendaExportacaoDocumentos(double IdOrdemVenda, double CodigoEmpresa);
    ~TF_OrdemVendaExportacaoDocumentos() override;

    std::unique_ptr<db::TQuery> Q_Invoices, Q_Documentos, Q_ModeloDocumento, Q_Reports, Q_ModeloDocumentoQuery, Q_Param,
        Q_Temp, Q_GravaLog;
    std::unique_ptr<db::TUpdateSQL> Upd_Memoria;
    std::unique_ptr<db::TDataSource> DS_Invoices, DS_Documentos;
    ui::TcxGridDBTableView* cxGrid1DBTableView1 = nullptr;  // invoices
    ui::TcxGridDBTableView* cxGrid2DBTableView1 = nullptr;  // documents, grouped by folder
    ui::TComboBox* ComboBox1 = nullptr;                     // "Destino"
    ui::TSpeedButton* B_Enviar = nullptr;
    ui::TSpeedButton* B_SelecionaTodos = nullptr;

    // Full path of the file produced last (DOCX or "relatorio.pdf").
    std::string NomeArquivo;
    std::unique_ptr<print::TReport> CurrentReport;
    double CurrentReportID = 0;
    bool executando = false;
    std::string Grid;

    void FormShow(ui::TObject* Sender) override;
    void B_EnviarClick(ui::TObject* Sender);
    void B_SelecionaTodosClick(ui::TObject* Sender);
    void ComboBox1Change(ui::TObject* Sender);

    void LoadReport();
    void NewReport();
    void CreateReportDataSource(double ReportID);
    void DestroyReportDataSource(double ReportID);
    void AssignParameters(double ReportID);
    void GeraRelatorio();
    void GeraDocumentoWord();
    void AbreDocumentoWord(const std::string& Arquivo);
    void GravaLogImpressao(const std::string& FormaEnvio, double IdInvoice);

    // The file name a DOCX template is written under: the last component of
    // NOME_ARQUIVO cleaned, ending in ".docx".
    static std::string NomeDocumento(const std::string& NomeArquivo);

private:
    double idOrdemVenda_;
    double codigoEmpresa_;
    std::string pasta_;
    // the data components of the template loaded last, by the stored query's NOME
    struct DadosConsulta {
        std::unique_ptr<db::TQuery> query;
        std::unique_ptr<db::TDataSource> source;
        std::unique_ptr<print::TDBPipeline> pipeline;
    };
    std::map<std::string, DadosConsulta> consultas_;

    void AbreInvoices();
    void AbreDocumentos();
    void HabilitaBotoes();
    void Produz();
    void AbreModelo();
    // Refuses stored SQL that could change data, naming the template.
    void ExigeSomenteLeitura(db::TQuery& Query, const std::string& Sql);
    void AtribuiParametrosDeclarados(db::TQuery& Query);
    std::string Destino() const;
};

class TAbaDocumentosOrdemVenda {
public:
    TAbaDocumentosOrdemVenda();
    ~TAbaDocumentosOrdemVenda();

    void Monta(ui::TCustomForm& Editor, ui::TWinControl& Aba);
    void Abre(double IdOrdemVenda);

    // The order is not stored yet, and its save (save, then edit again).
    std::function<bool()> OrdemInserindo = [] { return false; };
    std::function<void()> GravaOrdemVenda = [] {};
    // The company chosen on the order list.
    std::function<double()> EmpresaLista = [] { return 0.0; };

    std::unique_ptr<db::TQuery> Q_OrdemVendaDocumento;
    std::unique_ptr<db::TUpdateSQL> Upd_OrdemVendaDocumento;
    std::unique_ptr<db::TDataSource> DS_OrdemVendaDocumento;
    ui::TcxGridDBTableView* cxGridDocumentoDBTableView1 = nullptr;
    ui::TSpeedButton* B_AdicionaDocumento = nullptr;
    ui::TSpeedButton* B_ExcluiDocumento = nullptr;
    ui::TSpeedButton* B_ImprimeDocumento = nullptr;
    double IdOrdemVenda = 0;

    void B_AdicionaDocumentoClick(ui::TObject* Sender);
    void B_ExcluiDocumentoClick(ui::TObject* Sender);
    void B_ImprimeDocumentoClick(ui::TObject* Sender);
    void PesquisaModelo();

private:
    void Reabre();
    void HabilitaImprime();
    void GravaJa();
    ui::TCustomForm* editor_ = nullptr;
};
