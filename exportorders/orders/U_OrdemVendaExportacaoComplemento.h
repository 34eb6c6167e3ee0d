#pragma once
// TF_OrdemVendaExportacaoComplemento: the addresses of the importer, notify
// party and consignee of the order, each a memo on the list's DS_MainTable.
#include "common/forms/C_Form5.h"
#include "platform/ui/DBCtrls.h"

class TF_OrdemVendaExportacaoComplemento : public TF_Single_Form5 {
public:
    TF_OrdemVendaExportacaoComplemento();

    ui::TGroupBox* GroupBox1 = nullptr;  // "Endereço Notificado"
    ui::TGroupBox* GroupBox2 = nullptr;  // "Endereço Importador"
    ui::TGroupBox* GroupBox3 = nullptr;  // "Endereço Consignatário"
    ui::TDBMemo* DBMemoNotificado = nullptr;
    ui::TDBMemo* DBMemoImportador = nullptr;
    ui::TDBMemo* DBMemoConsignatario = nullptr;

    void Liga(db::TDataSource* Fonte);
};
