// TF_Titulo_Pagar_Vencimentos_Notas_Entrada: the due dates of an entry note.
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"

using namespace detalhe_pagar;

namespace {

// Kept as a macro so that literal concatenation pastes the same select list into both halves of
// the union, whose columns must match in number and type. ORDER BY 6, 7 counts positions here,
// DATA_EMISSAO then DATA_VENCIMENTO, so inserting a column before them changes the sort. An origin
// code outside the DECODE list comes through as it is, and the LEFT JOIN keeps titles that have no
// matching species.
#define VENCIMENTO_COLUNAS                                                                                        \
    "SELECT DECODE(T.ORIGEM, 'M', 'Notas de Entradas', 'T', 'Contatos', 'A', 'Adiantamentos', 'D',\n"            \
    "              'Outras Despesas', 'P', 'Previsões', 'C', 'Acadêmico', 'O', 'Conversão', 'L',\n"               \
    "              'Folha de Pagamento', T.ORIGEM) ORIGEM,\n"                                                     \
    "       T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO, T.NUMERO_TITULO, T.DATA_EMISSAO,\n"          \
    "       T.DATA_VENCIMENTO, T.VALOR,\n"                                                                         \
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_ABERTO,\n"           \
    "       KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO\n"                    \
    "  FROM KORVA_FIN.TITULO_PAGAR T\n"                                                                         \
    "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"

// The note's plain titles, then those its due dates split it into: each title once.
const char* const SqlVencimentos =
    VENCIMENTO_COLUNAS
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "UNION ALL\n" VENCIMENTO_COLUNAS
    " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
    "                WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "                  AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
    " ORDER BY 6, 7";

}  // namespace

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada() {
    SetCaption("Vencimentos da Nota de Entrada");
    Q_VencimentosNotaEntrada = NovaQuery(SqlVencimentos);
    Q_VencimentosNotaEntrada->SetName("Q_VencimentosNotaEntrada");
    // The note's key is read at each opening, not at construction, so pb_Sequencial_Nota_Entrada
    // has to be set before the form is shown.
    Q_VencimentosNotaEntrada->BeforeOpen = [this](db::TDataSet&) {
        Poe(*Q_VencimentosNotaEntrada, "SEQUENCIAL_NOTA_ENTRADA", rtl::Variant(pb_Sequencial_Nota_Entrada));
    };
    // Runs after every opening, with the fields looked up by name: renaming one of these three
    // aliases in the SQL breaks the lookup.
    Q_VencimentosNotaEntrada->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}) d.FieldByName(c).SetDisplayFormat(",0.00");
    };
    // Holds a bare pointer to the query, which must therefore outlive it.
    DS_VencimentosNotaEntrada = std::make_unique<db::TDataSource>(Q_VencimentosNotaEntrada.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetDataSource(DS_VencimentosNotaEntrada.get());
    DBGrid1->SetReadOnly(true);
    // Each first name must match a column of the select list, and the array order is the order on
    // screen. DESCRICAO is selected but gets no column.
    const std::pair<const char*, const char*> colunas[] = {
        {"ORIGEM", "Origem"},         {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Espécie"},
        {"NUMERO_TITULO", "Número Título"}, {"DATA_EMISSAO", "Emissão"},   {"DATA_VENCIMENTO", "Vencimento"},
        {"VALOR", "Valor"},           {"VALOR_ABERTO", "Aberto"},          {"VALOR_LIQUIDADO", "Liquidado"}};
    for (const auto& [campo, titulo] : colunas) DBGrid1->AddColumn(campo, titulo, 90);
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() {
    // This body runs before the members are destroyed, so the grid lets go of the data source
    // while it still exists instead of keeping a dangling pointer.
    DBGrid1->SetDataSource(nullptr);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    // Closing first makes a repeated show run the query again; Open then triggers BeforeOpen,
    // which binds the current note.
    Q_VencimentosNotaEntrada->Close();
    Q_VencimentosNotaEntrada->Open();
}
