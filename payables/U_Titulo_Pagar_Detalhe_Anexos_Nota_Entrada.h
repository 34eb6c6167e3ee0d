#pragma once
// TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada: the attachments of an entry
// note: the note's own files and those of its titles (plain, split through
// due dates or paid through a livestock settlement).
#include <memory>

#include "common/forms/C_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public TF_Single_Form {
public:
    TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada();
    ~TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada() override;

    std::unique_ptr<db::TQuery> Q_NotaEntradaAnexos;  // parameter SEQUENCIAL_NOTA_ENTRADA
    std::unique_ptr<db::TDataSource> DS_NotaEntradaAnexos;
    ui::TDBGrid* cxGridAnexos = nullptr;

    // Opens the current row's stored file (a private copy).
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::TObject* Sender);
};
