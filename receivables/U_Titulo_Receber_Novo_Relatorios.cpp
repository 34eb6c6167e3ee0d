// The receivable list's reports: the listing of "&Imprime" and the report of
// one title that the approval stores as a PDF.
#include <filesystem>

#include "common/forms/RelatorioLista.h"
#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "slips/U_EdocImpressaoBoleto.h"

namespace {

using relatorio_lista::Marca;
using relatorio_lista::Rotulo;

// Finds a label by the name it got when its band was built. The cast result is dereferenced at
// once, so the name must be that of a label already added to this report; renaming one in a Monta
// method means renaming it where it is filled too.
print::TLabel& RotuloDe(print::TReport& r, const char* nome) {
    return *dynamic_cast<print::TLabel*>(r.FindComponent(nome));
}

const relatorio_lista::ColunaLista kColunasLista[] = {
    {"CODIGO_EMPRESA", "Emp.", 0, 8, false},
    {"CHAVE", "Chave", 8, 12, false},
    {"CODIGO_ESPECIE", "Esp.", 20, 9, false},
    {"NUMERO_TITULO", "Número", 29, 20, false},
    {"DESCRICAO_TITULO", "Favorecido", 49, 45, false},
    {"DATA_EMISSAO", "Emissão", 94, 16, false},
    {"DATA_VENCIMENTO", "Vencimento", 110, 16, false},
    {"VALOR", "Vr. Original", 126, 23, true},
    {"VALOR_RECEBIDO_GRID", "Vr. Recebido", 149, 23, true},
    {"VALOR_ATUALIZADO", "Vr. Atualizado", 172, 24, true},
};

// The title with its labels; the file name carries the key and the moment.
const char* const kRelatorioTitulo =
    "SELECT /*PRG #4049*/ T.SEQUENCIAL_TITULO_RECEBER CHAVE, T.NUMERO_TITULO, T.ORIGEM,\n"
    "       '(' || TO_CHAR(T.CODIGO_EMPRESA_LOCAL, 'fm00') || ') ' || EL.RAZAO_SOCIAL EMPRESA_LOCAL,\n"
    "       '(' || TO_CHAR(T.CODIGO_EMPRESA, 'fm00') || ') ' || E.RAZAO_SOCIAL EMPRESA,\n"
    "       ET.CODIGO_ESPECIE || ' - ' || ET.DESCRICAO ESPECIE,\n"
    "       T.CODIGO_CLIENTE || ' - ' || C.RAZAO_SOCIAL CLIENTE,\n"
    "       T.CODIGO_CLIENTE_EMITENTE || ' - ' || EMI.RAZAO_SOCIAL EMITENTE,\n"
    "       T.CODIGO_REPRESENTANTE || ' - ' || R.RAZAO_SOCIAL AGENTE,\n"
    "       T.CODIGO_EMPENHO || ' - ' || EM.DESCRICAO CONTA_CONTABIL,\n"
    "       T.CODIGO_BANCO || ' - ' || B.NOME BANCO,\n"
    "       CC.NUMERO_CONTA || ' - ' || CC.NOME CONTA_CORRENTE,\n"
    "       T.DATA_EMISSAO, T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, I.DESCRICAO MOEDA,\n"
    "       T.VALOR, T.MULTA, T.MORA_DIARIA, T.DESCONTO, T.DATA_DESCONTO, T.ABATIMENTO,\n"
    "       (SELECT CIFRA FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = (SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA)) CIFRA_MOEDA_NACIONAL,\n"
    "       CASE WHEN T.CODIGO_INDICE <> (SELECT MOEDA_NACIONAL FROM KORVA.CONFIG_KORVA)\n"
    "            THEN T.VALOR - ROUND(KORVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_RECEBER, :HOJE, T.CODIGO_INDICE), 2)\n"
    "            ELSE KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER) END VALOR_ATUALIZADO,\n"
    "       T.USUARIO_CRIACAO || ' ' || TO_CHAR(T.DATA_CRIACAO, 'dd/mm/yyyy hh24:mi:ss') CRIACAO, T.OBSERVACAO,\n"
    "       'TR' || T.SEQUENCIAL_TITULO_RECEBER || '_' || TO_CHAR(SYSDATE, 'ddmmyyyy_hh24miss') ARQUIVO\n"
    "  FROM KORVA_FIN.TITULO_RECEBER T\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVA_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL\n"
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVA_FIN.CLIENTE EMI ON EMI.CODIGO_CLIENTE = T.CODIGO_CLIENTE_EMITENTE\n"
    "  LEFT JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
    "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = T.CODIGO_EMPENHO\n"
    "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO\n"
    "  LEFT JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KORVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE";

// The annex row of the title: rewritten, or added when the title has none.
const char* const kGravaAnexo =
    "begin\n"
    "  update korva_fin.titulo_receber_anexo set nome_relatorio = :nome_relatorio, relatorio_aprovacao = :relatorio\n"
    "   where sequencial_titulo_receber = :chave;\n"
    "  if sql%notfound then\n"
    "    insert into korva_fin.titulo_receber_anexo (id_titulo_receber_anexo, sequencial_titulo_receber, nome_relatorio,\n"
    "                                                relatorio_aprovacao)\n"
    "    values (korva_fin.sq_titulo_receber_anexo.nextval, :chave, :nome_relatorio, :relatorio);\n"
    "  end if;\n"
    "end;";

}  // namespace

// Builds the listing once and keeps it in the form; B_PrintClick calls it while ppRelatorio is
// still null. The labels created with an empty text are places that B_PrintClick fills by name
// before printing.
void TF_Titulo_Receber_Novo::MontaRelatorioLista() {
    // The pipeline reads the grid's own query, so the listing prints the rows the user has
    // filtered. It is a member because the report below keeps a plain pointer to it.
    PL_TituloReceber = std::make_unique<print::TDBPipeline>(*Q_Titulo_Receber);
    ppRelatorio = std::make_unique<print::TReport>();
    print::TReport& r = *ppRelatorio;
    r.ReportTitle = "Listagem de Títulos a Receber";
    r.PageSetup.PaperSize = print::TPaperSize::A4;
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = PL_TituloReceber.get();
    r.AllowPrintToFile = true;
    // The logo is loaded by the print event, not while the report is built. The handler reaches
    // the report through the member, since the local r is gone by the time it runs.
    r.BeforePrint = [this](print::TReport&) {
        relatorio_lista::CarregaLogo(dynamic_cast<print::TImage*>(ppRelatorio->FindComponent("ppImage1")));
    };
    print::TBand& cab = r.PageHeader;
    cab.Height = 30;
    print::TImage& logo = cab.Add<print::TImage>("ppImage1");
    logo.Width = 30;
    logo.Height = 14;
    Rotulo(cab, "ppTitulo", "Listagem de Títulos a Receber", 60, 2, 100, true, 12);
    // Three labels of 25 side by side, at 60, 85 and 110, that tell on paper which of the
    // situation boxes were ticked.
    Rotulo(cab, "ppAbertos", "", 60, 10, 25);
    Rotulo(cab, "ppLiquidados", "", 85, 10, 25);
    Rotulo(cab, "ppVencidos", "", 110, 10, 25);
    Rotulo(cab, "ppEmpresa", "", 0, 17, 196);
    relatorio_lista::MontaColunas(r, 25, kColunasLista);
    print::TBand& rod = r.PageFooter;
    rod.Height = 8;
    Rotulo(rod, "ppSistema", "", 0, 2, 60);
    Rotulo(rod, "ppLEmissao", "Emissão:", 60, 2, 14);
    relatorio_lista::Variavel(rod, "ppEmissao", print::TSystemVariableType::DateTime, 74, 2, 35, "dd/mm/yyyy h:nn:ss");
    relatorio_lista::Variavel(rod, "ppPagina", print::TSystemVariableType::PageNofM, 110, 2, 30);
    // Ends at 145 + 52 = 197, just inside the 197.3 between the margins.
    Rotulo(rod, "ppUsuario", "", 145, 2, 52);
}

// Brings the listing's captions up to date and, when B_Print itself was clicked, shows it in the
// preview.
void TF_Titulo_Receber_Novo::B_PrintClick(ui::TObject* Sender) {
    // The base form's column listing has no grid of its kind to print here.
    if (!ppRelatorio) MontaRelatorioLista();
    print::TReport& r = *ppRelatorio;
    // Read again on each call because the report outlives the click; otherwise a second print
    // would carry the filters, company and user of the first.
    RotuloDe(r, "ppAbertos").Caption = Marca(CheckBox1->Checked(), "Abertos");
    RotuloDe(r, "ppLiquidados").Caption = Marca(CheckBox2->Checked(), "Liquidados");
    RotuloDe(r, "ppVencidos").Caption = Marca(CheckBox3->Checked(), "Vencidos");
    RotuloDe(r, "ppUsuario").Caption = rtl::Trim(UsuarioBanco());
    RotuloDe(r, "ppEmpresa").Caption = "Empresa: " + DBLookupComboBox1->Text();
    RotuloDe(r, "ppSistema").Caption = ui::Application().Title;
    // With another sender the work ends here: the report exists and its captions are current, but
    // the query is not touched and no preview opens.
    if (Sender != B_Print) return;
    db::TQuery& q = *Q_Titulo_Receber;
    // Printing walks through the same query the grid shows, so the grid is cut off meanwhile and
    // does not scroll along. Religa connects it again on leaving the method, also when reopening
    // or the preview throws.
    q.DisableControls();
    struct Religa {
        db::TQuery& q;
        ~Religa() { q.EnableControls(); }
    } religa{q};
    // the print follows the grid's ordering
    if (!OrdenacaoCxGrid.empty()) {
        // Without a chosen ordering the data already open are printed as they stand.
        q.Close();
        q.Open();
    }
    r.DeviceType = "Screen";
    // Declared after religa and so destroyed before it: the preview is gone when the grid is
    // connected again.
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->SetCaption(r.ReportTitle);
    preview->Execute(r);
}

// Builds the query, the pipeline and the report of one title, and leaves the query closed:
// GeraRelatorio sets its two parameters and opens it. The query filters by the title's key, so the
// detail is laid out as a vertical sheet of label and value, not as columns.
void TF_Titulo_Receber_Novo::MontaRelatorioTitulo() {
    Q_RelatorioTituloReceber = std::make_unique<db::TQuery>("Q_RelatorioTituloReceber");
    Q_RelatorioTituloReceber->SetDatabaseName("Data_Base");
    // The joins are outer, so a title without bank, agent or account is still printed. The joined
    // texts then shrink to what is left: with neither code nor name the line shows just " - ".
    Q_RelatorioTituloReceber->SQL().SetText(kRelatorioTitulo);
    PL_RelatorioTituloReceber = std::make_unique<print::TDBPipeline>(*Q_RelatorioTituloReceber);
    ppReport_Ocorrencia = std::make_unique<print::TReport>();
    print::TReport& r = *ppReport_Ocorrencia;
    r.ReportTitle = "Título a Receber Manual";
    r.PageSetup.PaperSize = print::TPaperSize::Letter;
    r.PageSetup.MarginLeft = r.PageSetup.MarginTop = r.PageSetup.MarginRight = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = PL_RelatorioTituloReceber.get();
    // The user is filled in here, at print time, so the preview and the PDF both get the label
    // without the caller setting it.
    r.BeforePrint = [this](print::TReport&) {
        relatorio_lista::CarregaLogo(dynamic_cast<print::TImage*>(ppReport_Ocorrencia->FindComponent("ppImageLogo")));
        RotuloDe(*ppReport_Ocorrencia, "ppLabelUsuario").Caption = "Usuário: " + UsuarioBanco();
    };
    print::TBand& cab = r.PageHeader;
    cab.Height = 20;
    print::TImage& logo = cab.Add<print::TImage>("ppImageLogo");
    logo.Width = 33;
    logo.Height = 14;
    Rotulo(cab, "ppLabelTitulo", "Título a Receber Manual", 60, 4, 100, true, 12);
    // One row per printed line: the label, the column alias in kRelatorioTitulo and the display
    // format. The alias also forms the names of the two components, so it must exist in the query
    // and appear once in this table.
    const struct {
        const char* rotulo;
        const char* campo;
        const char* formato;
    } linhas[] = {{"Chave:", "CHAVE", ""},
                  {"Número:", "NUMERO_TITULO", ""},
                  {"Empresa:", "EMPRESA", ""},
                  {"Local:", "EMPRESA_LOCAL", ""},
                  {"Espécie:", "ESPECIE", ""},
                  {"Cliente:", "CLIENTE", ""},
                  {"Emitente:", "EMITENTE", ""},
                  {"Agente:", "AGENTE", ""},
                  {"Conta Contábil:", "CONTA_CONTABIL", ""},
                  {"Banco:", "BANCO", ""},
                  {"Conta Corrente:", "CONTA_CORRENTE", ""},
                  {"Emissão:", "DATA_EMISSAO", "dd/mm/yyyy"},
                  {"Vencimento Original:", "DATA_VENCIMENTO_ORIGINAL", "dd/mm/yyyy"},
                  {"Vencimento:", "DATA_VENCIMENTO", "dd/mm/yyyy"},
                  {"Moeda:", "MOEDA", ""},
                  {"Valor:", "VALOR", "##,##0.00"},
                  {"Multa:", "MULTA", "##,##0.00"},
                  {"Mora Diária:", "MORA_DIARIA", "##,##0.0000"},
                  {"Desconto:", "DESCONTO", "##,##0.00"},
                  {"Data Desconto:", "DATA_DESCONTO", "dd/mm/yyyy"},
                  {"Abatimento:", "ABATIMENTO", "##,##0.00"},
                  {"Valor Atualizado:", "VALOR_ATUALIZADO", "##,##0.00"},
                  {"Criação:", "CRIACAO", ""}};
    print::TBand& d = r.Detail;
    // Rows are 6 apart: the first of the 23 lies at 2, the last at 2 + 22 x 6 = 134, and the loop
    // leaves topo at 140 for the note. The band then becomes 140 + 8 = 148 high, so a new row in
    // the table moves the rest by itself.
    double topo = 2;
    for (const auto& l : linhas) {
        Rotulo(d, std::string("ppRotulo_") + l.campo, l.rotulo, 0, topo, 38, true, 9);
        print::TDBText& v = d.Add<print::TDBText>(std::string("ppDB_") + l.campo);
        v.DataField = l.campo;
        v.DisplayFormat = l.formato;
        v.Left = 40;
        v.Top = topo;
        v.Width = 150;
        v.Height = 5;
        v.Font.Size = 9;
        topo += 6;
    }
    // The note is a TMemo rather than a TDBText, which is why it stands outside the table.
    Rotulo(d, "ppRotulo_OBSERVACAO", "Observação:", 0, topo, 38, true, 9);
    print::TMemo& obs = d.Add<print::TMemo>("ppDB_OBSERVACAO");
    obs.DataField = "OBSERVACAO";
    obs.Left = 40;
    obs.Top = topo;
    obs.Width = 150;
    obs.Height = 5;
    obs.Font.Size = 9;
    d.Height = topo + 8;
    print::TBand& rod = r.PageFooter;
    rod.Height = 8;
    Rotulo(rod, "ppLabelUsuario", "", 0, 2, 80);
    Rotulo(rod, "ppLEmissao", "Emissão:", 100, 2, 14);
    relatorio_lista::Variavel(rod, "ppEmissao", print::TSystemVariableType::DateTime, 114, 2, 35, "dd/mm/yyyy h:nn:ss");
    relatorio_lista::Variavel(rod, "ppPagina", print::TSystemVariableType::PageNofM, 165, 2, 30);
}

// GeraArquivo chooses the outcome: 1 stores the PDF in the title's annex, and other values open
// the preview. Just 0 also tells the user when the title is not found.
void TF_Titulo_Receber_Novo::GeraRelatorio(double Chave, rtl::TDateTime Data, int GeraArquivo) {
    if (!ppReport_Ocorrencia) MontaRelatorioTitulo();
    db::TQuery& q = *Q_RelatorioTituloReceber;
    // The query is kept between calls, so it is closed before it gets the parameters of another
    // title.
    q.Close();
    q.ParamByName("CHAVE").SetAsFloat(Chave);
    // HOJE counts just for a title whose index is not the national currency, where the settled
    // value up to that date is taken from VALOR. For the others, and for a title without index,
    // the query calls VALOR_ATUALIZADO, which gets no date.
    q.ParamByName("HOJE").SetAsDate(Data);
    q.Open();
    struct Fecha {
        db::TQuery& q;
        // Closes the query on every way out: the empty title, the preview, the stored PDF or an
        // exception.
        ~Fecha() { q.Close(); }
    } fecha{q};
    if (q.IsEmpty()) {
        if (GeraArquivo == 0)
            ui::MessageDlg("Não Existe dados para ser impresso.", ui::TMsgDlgType::mtInformation, ui::mbOK);
        return;
    }
    print::TReport& r = *ppReport_Ocorrencia;
    if (GeraArquivo != 1) {
        r.DeviceType = "Screen";
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        preview->SetCaption(r.ReportTitle);
        preview->Execute(r);
        return;
    }
    // The file lives in the program's own folder under a clean name and only
    // until its bytes are in the annex row.
    const std::string nome = NomeArquivoValido(q.FieldByName("ARQUIVO").AsString() + ".PDF");
    // ARQUIVO comes from the query: title 976001 gives TR976001_ followed by the date and the time
    // to the second.
    const std::string caminho = PastaTemporaria() + "/" + nome;
    struct Apaga {
        std::string caminho;
        // Declared before the PDF is written, so a file left half done by a failure is removed
        // too. The error_code form does not throw on a failed removal, which in a destructor would
        // end the program.
        ~Apaga() {
            std::error_code erro;
            std::filesystem::remove(caminho, erro);
        }
    } apaga{caminho};
    // Set on each run, because the same report object also serves the preview, which sets it to
    // Screen.
    r.DeviceType = "PDF";
    print::SavePdf(r.Generate(), caminho);
    // The file is read back while it still exists; apaga removes it when the method ends.
    GravaAnexoTitulo(Chave, nome, ConteudoArquivo(caminho));
}

// Stores name and bytes together, so the name in the row belongs to the PDF beside it. The block
// uses its parameters in both the update and the insert, yet they are set once, by name. A number
// is drawn from the annex sequence just when no row was there to update.
void GravaAnexoTitulo(double Chave, const std::string& NomeRelatorio, const rtl::Blob& Relatorio) {
    db::TQuery grava("Q_GravaAnexo");
    grava.SetDatabaseName("Data_Base");
    grava.SQL().SetText(kGravaAnexo);
    grava.ParamByName("nome_relatorio").SetAsString(NomeRelatorio);
    grava.ParamByName("relatorio").SetAsBlob(Relatorio);
    grava.ParamByName("chave").SetAsFloat(Chave);
    // one write transaction: two workstations sending the same title leave one row
    ExecutaEmTransacao(grava);
}
