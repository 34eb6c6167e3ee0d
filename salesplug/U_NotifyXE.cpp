/*
 * Points the shared notification writer of TF_Notify at the second connection: the constructor
 * prepares the two insert statements, and notificar passes them on with this library's own
 * ProximoSequencial.
 */
#include "salesplug/U_NotifyXE.h"

#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

TF_NotifyXE::TF_NotifyXE() {
    qryInserirNotificacoes = std::make_unique<db::TFDQuery>("qryInserirNotificacoes");
    // Dated at the server's day, without the time.
    qryInserirNotificacoes->SQL().SetText(TF_Notify::ComandoInserirNotificacao("trunc(sysdate)"));
    qryInserirAnexoNotificacao = std::make_unique<db::TFDQuery>("qryInserirAnexoNotificacao");
    qryInserirAnexoNotificacao->SQL().SetText(TF_Notify::ComandoInserirAnexoNotificacao());
}

TF_NotifyXE::~TF_NotifyXE() = default;

bool TF_NotifyXE::notificar(std::vector<TNotificacoes>& pListaNotificacoes) {
    db::TFDConnection& conexao = ConexaoGlobalLibrary();
    // Attached on each call, not in the constructor: the form can exist before Global_Library
    // does, and that instance may be replaced between calls.
    qryInserirNotificacoes->SetConnection(&conexao);
    qryInserirAnexoNotificacao->SetConnection(&conexao);
    return TF_Notify::GravaNotificacoes(pListaNotificacoes, conexao, *qryInserirNotificacoes,
                                        *qryInserirAnexoNotificacao, U_RotinasGlobaisXE::ProximoSequencial);
}
