/*
 * Builds the password form's child components and its bank look-up query, which stays closed until
 * a caller sets CODIGO_BANCO and opens it.
 */
#include "platform/host/TF_Enviar_Pagamento_Banco_Senha.h"

namespace hostscreens {

TF_Enviar_Pagamento_Banco_Senha::TF_Enviar_Pagamento_Banco_Senha()
    : banco_(std::make_unique<db::TQuery>("Q_Banco")),
      OpenDialog1(ui::Create<ui::TOpenDialog>(*this, "OpenDialog1")),
      CheckCGC1(ui::Create<TCheckCGC>(*this, "CheckCGC1")),
      CheckCPF1(ui::Create<TCheckCPF>(*this, "CheckCPF1")),
      Q_Banco(*banco_) {
    OpenDialog1.DefaultExt = "REM";
    Q_Banco.SetDatabaseName("Data_Base");
    // A bank code absent from KORVA_FIN.BANCO gives no row, not an empty value.
    Q_Banco.SQL().SetText(
        "SELECT /*PRG# 3613*/ REMESSA_PAGAMENTO_ELETRONICO FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :CODIGO_BANCO");
}

TF_Enviar_Pagamento_Banco_Senha::~TF_Enviar_Pagamento_Banco_Senha() = default;

}  // namespace hostscreens
