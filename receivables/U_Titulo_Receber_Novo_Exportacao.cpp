// The receivable list's export to a comma-separated file.
#include <cstdint>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"

// Quotes are added only when the text holds a comma, a quote or a line break, and inner quotes are
// doubled: a"b,c becomes "a""b,c". Passing valor as true skips the apostrophe prefix, so a
// negative number keeps its leading minus.
std::string TF_Titulo_Receber_Novo::CampoCsv(const std::string& texto, bool valor) {
    std::string s = texto;
    // a spreadsheet would run a text that looks like a formula
    if (!valor && !s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) s = "'" + s;
    // Tests the text after any prefixing, so =A1,B2 comes out as "'=A1,B2" with the apostrophe
    // inside the quotes.
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// Reads the record the dataset is currently on and leaves the cursor alone. The field order here
// must match the heading text in b_exportarClick, or values land under the wrong titles.
std::string TF_Titulo_Receber_Novo::LinhaCsv(db::TDataSet& q) {
    auto texto = [&](const char* campo) {
        const db::TField& f = q.FieldByName(campo);
        return CampoCsv(f.IsNull() ? std::string() : f.AsString(), false);
    };
    // A null date yields an empty field, and the caller still adds the comma, so later columns
    // keep their place.
    auto data = [&](const char* campo) {
        const db::TField& f = q.FieldByName(campo);
        return f.IsNull() ? std::string() : rtl::FormatDateTime("dd/mm/yyyy", f.AsDateTime());
    };
    auto valor = [&](const char* campo) {
        std::string v = rtl::FormatFloat("0.00", q.FieldByName(campo).AsFloat());
        // A decimal comma would split the amount into two columns: 1234,50 becomes 1234.50. One
        // replacement is enough because the mask has no thousands separator.
        if (auto p = v.find(','); p != std::string::npos) v[p] = '.';
        return v;
    };
    std::string l;
    for (const char* campo : {"CODIGO_EMPRESA", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO", "DESCRICAO_TITULO",
                              "CODIGO_CLIENTE", "CODIGO_EMPENHO"})
        l += texto(campo) + ",";
    for (const char* campo : {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_VENCIMENTO_ORIGINAL"}) l += data(campo) + ",";
    l += valor("VALOR") + ",";
    l += data("DATA_BAIXA") + ",";
    l += valor("VALOR_RECEBIDO") + ",";
    l += texto("CODIGO_TIPO_BAIXA") + ", ";
    l += texto("DESCRICAO_ESPECIE_COBRANCA");
    return l;
}

void TF_Titulo_Receber_Novo::b_exportarClick() {
    ui::TOpenDialog dialogo;
    if (!dialogo.Execute()) return;
    if (dialogo.FileName.empty()) {
        ui::MessageDlg("ATENÇÃO: Escolha um arquivo de saída válido !", ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    db::TQuery& q = *Q_Titulo_Receber;
    // Active is tested first, so IsEmpty is not asked of a closed query.
    if (!q.Active() || q.IsEmpty()) {
        ui::MessageDlg("Não há dados para serem gerados !", ui::TMsgDlgType::mtInformation, ui::mbOK);
        rtl::Abort();
    }
    std::string conteudo =
        "Empresa ,Chave ,Espécie ,Titulo ,Descrição ,Cliente ,Empenho ,Emissão ,Vencimento ,Vencimento Original ,Valor ,"
        "Data Baixa ,Valor Baixa ,Tipo Baixa, Espécie Cobrança \r\n";
    // Iterates the form's own query, not a copy, so its cursor ends past the last record.
    for (q.First(); !q.Eof(); q.Next()) conteudo += LinhaCsv(q) + "\r\n";
    const std::string ansi = rtl::ToCp1252(conteudo);
    // written under a temporary name and renamed: never a half-written file
    GravaArquivoCompleto(dialogo.FileName + ".csv", std::vector<uint8_t>(ansi.begin(), ansi.end()));
    ui::MessageDlg("Arquivo gerado !", ui::TMsgDlgType::mtInformation, ui::mbOK);
}
