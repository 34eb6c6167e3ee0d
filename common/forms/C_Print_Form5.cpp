/*
 * Turns a report or a query into a preview window, a PDF file or a spreadsheet. The PDF export and
 * the first spreadsheet export ask before replacing an existing file, then write it and report
 * success. The second spreadsheet export writes without asking, offers to open the result and
 * turns a runtime exception into a message. Opening goes through a replaceable static function
 * whose default starts the desktop's opener.
 */
#include "common/forms/C_Print_Form5.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "common/forms/U_Preview.h"
#include "common/forms/U_RelatorioExportar.h"
#include "platform/print/Preview.h"
#include "platform/print/Xlsx.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

// POSIX expects the program to declare this variable itself; it passes the current environment on
// to the opener.
extern char** environ;

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

// True only if the opener started and exited normally with code 0. The call blocks until the
// opener ends, and waitpid also reaps the child, so no zombie process is left behind.
bool AbreComOpenerDoDesktop(const std::string& arquivo) {
    // the file name is one argument of the opener: no shell ever reads it
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(arquivo.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Static, so a replacement affects every form of this class; an empty function is tolerated and
// counts as a failed opening.
std::function<bool(const std::string&)> TF_Print_Form5::AbreArquivoExterno = AbreComOpenerDoDesktop;

TF_Print_Form5::TF_Print_Form5()
    : TPrintFormBase({"Exibir o relatório em vídeo", "Imprimir o relatório", "Fechar a janela", true, true}) {
    siLang_F_Print_Form5 = &ui::Create<ui::TsiLang>(*this, "siLang_F_Print_Form5");
}

void TF_Print_Form5::Preview(ui::TObject*, print::TReport& Report) {
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(Report);
}

// A path that does not exist yet passes without a question; otherwise only an explicit Yes lets
// the export go on.
bool TF_Print_Form5::ConfirmaSobrescrever(const std::string& arquivo) {
    if (!std::filesystem::exists(arquivo)) return true;
    return ui::MessageDlg("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?",
                          ui::TMsgDlgType::mtWarning, ui::mbYesNo) == ui::mrYes;
}

void TF_Print_Form5::exportar_pdf(print::TReport& Relatorio, const std::string& arquivo) {
    if (!ConfirmaSobrescrever(arquivo)) return;
    const print::TPreviewModel modelo(Relatorio.Generate());
    // The lower bound of 1 keeps the range valid when the report has no pages: it is then 1 to 1
    // rather than 1 to 0.
    modelo.SaveRange(arquivo, 1, std::max(1, modelo.PageCount()));
    ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Print_Form5::exportar_excel(db::TDataSet& Q_Registro, const std::string& arquivo, int NumeroTotalColunas) {
    if (!ConfirmaSobrescrever(arquivo)) return;
    // Zero or a negative number means all fields, and a number above the field count is cut down
    // to it. With 12 fields, 0 gives 12 columns, 5 gives 5 and 20 gives 12.
    const int colunas = NumeroTotalColunas > 0 ? std::min(NumeroTotalColunas, Q_Registro.FieldCount())
                                               : Q_Registro.FieldCount();
    ui::TCursorScope cursor(ui::TCursor::crSQLWait);
    print::TXlsxWriter planilha(arquivo);
    planilha.AddSheet("Plan1");
    std::vector<double> larguras(colunas, 8.43);
    int linha = 1;
    for (Q_Registro.First(); !Q_Registro.Eof(); Q_Registro.Next(), ++linha) {
        for (int c = 0; c < colunas; ++c) {
            const db::TField& campo = Q_Registro.Fields()[c];
            if (linha == 1) {
                const std::string rotulo = campo.DisplayLabel();
                // A width grows only when a text is longer than the current one, and then takes
                // some slack. A 12-character label raises 8.43 to 15; a 15-character value leaves
                // that alone, and one of 16 raises it to 26.
                if (larguras[c] < rtl::Length(rotulo)) larguras[c] = rtl::Length(rotulo) + 3;
                planilha.WriteText(0, c, rotulo);
            }
            if (campo.IsNull()) continue;
            const std::string texto = campo.AsString();
            if (larguras[c] < rtl::Length(texto)) larguras[c] = rtl::Length(texto) + 10;
            double numero = 0;
            rtl::TDateTime data = 0;
            // The text decides the cell type, whatever the field's own type: number is tried
            // first, then date, and what reads as neither stays text.
            if (rtl::TryStrToFloat(texto, numero)) planilha.WriteNumber(linha, c, numero);
            else if (rtl::TryStrToDate(texto, data)) planilha.WriteDate(linha, c, data);
            else planilha.WriteText(linha, c, texto);
        }
    }
    for (int c = 0; c < colunas; ++c) planilha.SetColumnWidth(c, larguras[c]);
    planilha.Close();
    ui::MessageDlg("Relatório exportado com sucesso", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

void TF_Print_Form5::exportar_excel2(db::TDataSet& Q_Registro, const std::string& arquivo) {
    // The try also covers the question and the opening, so an rtl::Exception from any step ends in
    // the message below and does not reach the caller.
    try {
        print::TXlsxWriter planilha(arquivo);
        planilha.AddSheet("Relatório");
        for (int c = 0; c < Q_Registro.FieldCount(); ++c) planilha.WriteText(0, c, Q_Registro.Fields()[c].DisplayLabel());
        int linha = 1;
        for (Q_Registro.First(); !Q_Registro.Eof(); Q_Registro.Next(), ++linha) {
            for (int c = 0; c < Q_Registro.FieldCount(); ++c) {
                const db::TField& campo = Q_Registro.Fields()[c];
                if (campo.IsNull()) continue;
                // Here the field type decides, so digits held in a text field stay text. Integers
                // keep their own path instead of passing through a double, which cannot hold every
                // 64-bit value exactly.
                switch (campo.DataType()) {
                    case db::ftFloat:
                    case db::ftCurrency: planilha.WriteNumber(linha, c, campo.AsFloat()); break;
                    case db::ftSmallint:
                    case db::ftInteger:
                    case db::ftLargeint: planilha.WriteInteger(linha, c, campo.AsLargeInt()); break;
                    case db::ftDate:
                    case db::ftDateTime: planilha.WriteDate(linha, c, campo.AsDateTime()); break;
                    default: planilha.WriteText(linha, c, campo.DisplayText()); break;
                }
            }
        }
        // The file must be closed before the question, because a Yes hands it to another program
        // at once.
        planilha.Close();
        if (ui::MessageBox("Exportação concluída! \r\nDeseja visualizar a planilha?", ".:: Processo Concluído ::.",
                           ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::IDYES)
            AbrePlanilha(arquivo);
    } catch (const rtl::Exception&) {
        ui::MessageDlg("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.",
                       ui::TMsgDlgType::mtInformation, ui::mbOK);
    }
}

void TF_Print_Form5::AbrePlanilha(const std::string& Arquivo) {
    if (AbreArquivoExterno && AbreArquivoExterno(Arquivo)) return;
    ui::MessageBox("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares "
                   "estão instalado!",
                   ".:: Advertência ::.", ui::MB_ICONWARNING);
}

void TF_Print_Form5::exportar_relatorio(db::TDataSet& Q_Registro, print::TReport* Relatorio, int NumeroTotalColunas) {
    auto dialogo = ui::MakeOwned<TF_RelatorioExportar>("F_RelatorioExportar");
    // The dialog gets only the addresses of the query and the report. Both must outlive ShowModal,
    // which returns before the dialog is destroyed.
    dialogo->Q_Registro = &Q_Registro;
    dialogo->ppRelatorio = Relatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    dialogo->ShowModal();
}
