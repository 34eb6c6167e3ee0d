// TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada: the entry note's attachments.
#include "payables/U_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada.h"

#include "common/routines/U_Arquivos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"

using namespace detalhe_pagar;

namespace {

// Select list and joins shared by the three title branches of the union. It is a macro because
// adjacent string literals join at compile time, and each use is followed by its own WHERE on
// alias T. Its columns must keep the number and order of the note's branch.
#define ANEXO_TITULO                                                                                              \
    "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO,\n"                \
    "       A.ID_TITULO_PAGAR_ANEXOS ID_ANEXO\n"                                                                  \
    "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS A\n"                                                                    \
    "  JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR\n"

// Four branches: the note's own files, titles linked straight to the note, titles reached through
// VENCIMENTOS_NOTA and titles reached through a settlement. UNION ALL drops no duplicates, so the
// two NOT EXISTS keep the second branch apart from the last two. The first of them looks at the
// whole note: a single due-date row for it switches the second branch off for all its titles.
const char* const SqlNotaEntradaAnexos =
    "SELECT 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO\n"
    "  FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS A\n"
    " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "UNION ALL\n" ANEXO_TITULO
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF\n"
    "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "UNION ALL\n" ANEXO_TITULO
    " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                  AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
    "UNION ALL\n" ANEXO_TITULO
    " WHERE EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO AF\n"
    "                 JOIN KORVA_PEC.ACERTO_NOTA_FISCAL ANF ON ANF.ID_ACERTO = AF.ID_ACERTO\n"
    "                WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                  AND ANF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)";

}  // namespace

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() {
    SetCaption("Titulo Pagar Detalhe Anexos Nota Entrada");
    // The query is only prepared here; SEQUENCIAL_NOTA_ENTRADA must be bound and the query opened
    // before the grid has rows.
    Q_NotaEntradaAnexos = NovaQuery(SqlNotaEntradaAnexos);
    Q_NotaEntradaAnexos->SetName("Q_NotaEntradaAnexos");
    DS_NotaEntradaAnexos = std::make_unique<db::TDataSource>(Q_NotaEntradaAnexos.get());
    cxGridAnexos = &ui::CreateControl<ui::TDBGrid>(*this, "cxGridAnexos", this);
    cxGridAnexos->SetDataSource(DS_NotaEntradaAnexos.get());
    cxGridAnexos->SetReadOnly(true);
    cxGridAnexos->AddColumn("ORIGEM", "Origem", 120);
    cxGridAnexos->AddColumn("DESCRICAO", "Descrição", 250);
    cxGridAnexos->AddColumn("NOME_ARQUIVO", "Arquivo", 200);
    cxGridAnexos->OnCellClick = [this](ui::TColumn& c) {
        if (c.FieldName == "NOME_ARQUIVO") cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexos);
    };
}

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() {
    // The members that hold the source and the query are destroyed before the base form, so the
    // grid lets go of them first.
    cxGridAnexos->SetDataSource(nullptr);
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject*) {
    db::TQuery& a = *Q_NotaEntradaAnexos;
    if (!a.Active() || a.IsEmpty()) return;
    // ID_ANEXO comes from two tables, so the number alone does not name a file: 7 with TIPO 'N' is
    // a note attachment, 7 with 'T' a title attachment. The bytes are read only now, for one row,
    // which keeps them out of the list query.
    auto q = NovaQuery(a.FieldByName("TIPO").AsString() == "N"
                           ? "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS "
                             "WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO"
                           : "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS "
                             "WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO");
    Poe(*q, "ID_ANEXO", a.FieldByName("ID_ANEXO").Value());
    q->Open();
    // The attachment may have been deleted since the list was loaded.
    if (q->IsEmpty()) return;
    AbreArquivoArmazenado(BytesDe(q->FieldByName("ARQUIVO").Value()), q->FieldByName("NOME_ARQUIVO").AsString());
}
