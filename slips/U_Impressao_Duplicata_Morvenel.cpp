/*
 * Prints the duplicates of the selected invoices as one run of fixed-column text. The host's query
 * is opened on the selection, with the load's query as a second try, and each row adds 36 lines to
 * the text and a mark on its title. The text is then converted, written to a file and sent to the
 * printer, and only after that is the savepoint around the marks released. An exception before
 * that point therefore leaves the titles unmarked.
 */
#include "slips/U_Impressao_Duplicata_Morvenel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "common/routines/U_Arquivos.h"
#include "platform/db/Database.h"
#include "platform/devices/PrinterPort.h"
#include "platform/print/Render.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "slips/CamposConsulta.h"

namespace {

const char* const kCrLf = "\r\n";

std::string Brancos(int n) { return std::string(static_cast<size_t>(n), ' '); }

using camposconsulta::Data;
using camposconsulta::Numero;
const auto Campo = camposconsulta::Texto;

// The added filter starts with "and", so the host's SQL text must already end inside a WHERE
// clause and carry no ORDER BY of its own. The text is read anew on each call, which lets the
// caller swap it and open again.
void AbreDuplicatas(hostscreens::TF_Nota_Faturada& F) {
    db::TQuery& q = *F.Q_Impressao_Duplicata;
    q.Close();
    q.SQL().SetText(F.SQL_Impressao_Duplicata +
                    "\nand nf.sequencial_nota_saida in ( SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0) \n"
                    "order by nf.nota_saida");
    q.Open();
}

// Written whole under a reserved name of the program's own folder, then
// linked under its final name (never over another file).
std::string GravaArquivoDuplicata(const std::string& bytes) {
    const std::string parcial = ArquivoTemporario("Dup", ".parcial");
    try {
        {
            std::ofstream out(parcial, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // The stream is closed before it is tested, so that an error in writing out the last
            // buffered bytes is also noticed.
            out.close();
            if (!out) throw rtl::Exception("Não foi possível gravar o arquivo de duplicatas " + parcial);
        }
        const std::string final = parcial.substr(0, parcial.size() - std::string(".parcial").size()) + ".txt";
        // link fails when the target name exists, where rename would replace it. Once it succeeds
        // both names lead to the same complete file and the partial name can go.
        if (::link(parcial.c_str(), final.c_str()) != 0)
            throw rtl::Exception("Não foi possível gravar o arquivo de duplicatas " + final + ": " + std::strerror(errno));
        ::unlink(parcial.c_str());
        return final;
    } catch (...) {
        ::unlink(parcial.c_str());
        // The partial file is removed on each failure, and the caller still gets the first
        // exception.
        throw;
    }
}

}  // namespace

std::string LinhasDuplicataMorvenel(const db::TDataSet& q, const std::string& ValorExtenso) {
    // Lines left unset still come out as a bare CR LF, so each duplicate advances the paper by the
    // same 36 lines.
    std::vector<std::string> l(36);
    l[0] = "\x1B\x0F";
    l[5] = Brancos(90) + Data(q, "data_emissao");
    // Columns are made by blanks between values, not by padding the values. After 38 blanks, note
    // 42 prints as 000042 in columns 39 to 44, and 17 more blanks start the amount in column 62;
    // what follows shifts with the length of the amount.
    l[9] = Brancos(38) + rtl::FormatFloat("000000", Numero(q, "nota_saida")) + Brancos(17) +
           rtl::FormatFloat("###,###,##0.00", Numero(q, "valor")) + Brancos(17) + Campo(q, "numero_titulo") +
           Brancos(9) + Data(q, "data_vencimento");
    l[16] = Brancos(47) + Campo(q, "razao_social");
    l[17] = Brancos(47) + Campo(q, "endereco");
    l[18] = Brancos(47) + rtl::Trim(Campo(q, "descricao")) + Brancos(54) + Campo(q, "uf");
    l[19] = Brancos(47) + Campo(q, "descricao") + " - " + Campo(q, "uf") + Brancos(43) + Campo(q, "cep");
    l[20] = Brancos(47) + Campo(q, "endereco");
    l[21] = Brancos(47) + Campo(q, "cgc") + Brancos(43) + Campo(q, "inscricao_estadual");
    // The amount in words runs on in pieces of 90 characters, cut where they fall.
    for (int i = 0; i < 3; ++i)
        l[static_cast<size_t>(24 + i)] = Brancos(47) + rtl::UpperCase(rtl::Copy(ValorExtenso, 1 + 90 * i, 90));
    std::string texto;
    for (const std::string& linha : l) texto += linha + kCrLf;
    return texto;
}

void ImprimeDuplicataMorvenel(hostscreens::TF_Nota_Faturada& F) {
    AbreDuplicatas(F);
    db::TQuery& q = *F.Q_Impressao_Duplicata;
    if (q.IsEmpty()) {
        // With no duplicate for the invoices themselves, the load of the current invoice is
        // counted. If it has any, the load's SQL replaces the text kept on the host form, and it
        // stays replaced after this run.
        db::TQuery& carga = *F.Q_Verifica_Romaneio;
        carga.Close();
        carga.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(F.Q_Nota_Faturada->FieldByName("SEQUENCIAL_ROMANEIO").Value());
        carga.Open();
        if (Numero(carga, "QUANTIDADE") > 0) {
            F.SQL_Impressao_Duplicata = F.Q_Duplicata_Romaneio->SQL().Text();
            AbreDuplicatas(F);
        }
    }

    TMarcaDuplicata marca;
    // The marks stand only once the file has gone to the printer.
    db::TSavepoint impressao(marca.Conexao());
    std::string texto;
    for (q.First(); !q.Eof(); q.Next()) {
        F.Extenso = F.Extenso1->Texto(Numero(q, "valor"));
        F.Extenso_Linha1 = rtl::UpperCase(rtl::Copy(F.Extenso, 1, 90));
        F.Extenso_Linha2 = rtl::UpperCase(rtl::Copy(F.Extenso, 91, 90));
        F.Extenso_Linha3 = rtl::UpperCase(rtl::Copy(F.Extenso, 181, 90));
        texto += LinhasDuplicataMorvenel(q, F.Extenso);
        marca.Marca(q.FieldByName("sequencial_titulo_receber").Value());
    }
    // The closing control bytes are added even when no row was found, so a file is written and
    // sent in that case too.
    texto += std::string("\x1B\x12") + kCrLf;

    // The same converted bytes go to the file and to the port, so both ways of printing give the
    // same output.
    const std::string bytes = rtl::ToCp1252(texto);
    F.ArquivoDuplicata = GravaArquivoDuplicata(bytes);
    const std::string porta = devices::PortaPRN();
    if (porta.empty())
        print::PrintFileRaw(F.ArquivoDuplicata);
    else
        devices::EnviaParaPorta(porta, bytes);
    impressao.Release();
}
