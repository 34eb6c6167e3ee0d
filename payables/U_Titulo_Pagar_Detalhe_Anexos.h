#pragma once
// TF_Titulo_Pagar_Detalhe_Anexos ("Título Pagar Detalhe Anexos"): the entry
// of one attachment of the title open in the title editor. It chooses the
// file and keeps its path in arquivoAnexado; the editor stores the row and
// the file's bytes in the save's transaction.
#include <functional>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Pagar_Detalhe_Anexos : public TF_DetailGrid5 {
public:
    TF_Titulo_Pagar_Detalhe_Anexos();
    ~TF_Titulo_Pagar_Detalhe_Anexos() override;

    // The full path of the file chosen since the last stored row.
    std::string arquivoAnexado;
    // Runs inside the save's (0) and delete's (1) transaction after the apply.
    std::function<void(int)> AoGravar;

    ui::TDBEdit* edtArquivo = nullptr;  // the file name, read-only
    ui::TButton* B_Anexo = nullptr;
    ui::TDBMemo* DBMemo_Descricao = nullptr;

    void Liga(db::TDataSource* Anexos);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void B_AnexoClick(ui::TObject* Sender);
};
