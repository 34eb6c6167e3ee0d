/*
 * Builds three captioned address memos over fields of the order row and lets the caller point them
 * together at a data source, so they edit the same record as the rest of the order.
 */
#include "exportorders/orders/U_OrdemVendaExportacaoComplemento.h"

TF_OrdemVendaExportacaoComplemento::TF_OrdemVendaExportacaoComplemento() {
    SetCaption("Complemento Ordem Venda Exportação");
    auto grupo = [this](const char* nome, const char* caption, const char* memo, const char* campo, ui::TDBMemo*& m) {
        auto& g = ui::CreateControl<ui::TGroupBox>(*this, nome, this);
        g.SetCaption(caption);
        g.SetHeight(120);
        m = &ui::CreateControl<ui::TDBMemo>(*this, memo, &g);
        m->SetDataField(campo);
        m->SetTabStop(true);
        return &g;
    };
    GroupBox1 = grupo("GroupBox1", "Endereço Notificado", "DBMemo1", "ENDERECO_NOTIFICADO", DBMemoNotificado);
    GroupBox2 = grupo("GroupBox2", "Endereço Importador", "DBMemo2", "ENDERECO_CLIENTE", DBMemoImportador);
    GroupBox3 = grupo("GroupBox3", "Endereço Consignatário", "DBMemo3", "ENDERECO_CONSIGNATARIO", DBMemoConsignatario);
}

void TF_OrdemVendaExportacaoComplemento::Liga(db::TDataSource* Fonte) {
    // A null source is valid and detaches the memos; the order editor does so in Desliga, since
    // the source belongs to the list.
    for (ui::TDBMemo* m : {DBMemoNotificado, DBMemoImportador, DBMemoConsignatario}) m->SetDataSource(Fonte);
}
