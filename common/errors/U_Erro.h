#pragma once
// The library's error form: Translate is the application's exception
// handler. A posting failure of the accounting ("CTB_ONLINE") shows the
// pending accounting inconsistencies instead; any other message is shown as
// the database's error package words it, and both texts can be copied.
#include <exception>
#include <string>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

class TF_Erro : public ui::TForm {
public:
    TF_Erro();

    ui::TImage* Image1 = nullptr;  // background
    ui::TImage* Image2 = nullptr;  // icon
    ui::TMemo* Memo1 = nullptr;
    ui::TSpeedButton* SpeedButton1 = nullptr;
    ui::TPopupMenu* PopupMenu1 = nullptr;
    ui::TMenuItem* Copiarinformaestcnicas1 = nullptr;
    ui::TMenuItem* Fechar1 = nullptr;

    // The raw message of the last translated exception.
    std::string sMensagemTecnica;

    void Translate(ui::TObject* Sender, const std::exception& E);
    void SpeedButton1Click(ui::TObject* Sender);
    void Copiarinformaestcnicas1Click(ui::TObject* Sender);

    void AfterConstruction() override;

private:
    void ProcessaInconsistenciaContabil();
};

// The global instance; null before the library's start-up and after LibExit.
extern TF_Erro* F_Erro;
