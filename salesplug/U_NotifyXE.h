#pragma once
// TF_NotifyXE: writes the notifications the sales screens build themselves,
// as rows of KORVA.NOTIFICACAO and KORVA.NOTIFICACAO_ANEXO, on the sales
// library's second connection. A form that is never shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/notify/U_Notify.h"
#include "platform/db/FireDAC.h"
#include "salesplug/C_Single_FormXE.h"

class TF_NotifyXE : public TCF_Single_FormXE {
public:
    TF_NotifyXE();
    ~TF_NotifyXE() override;

    std::unique_ptr<db::TFDQuery> qryInserirNotificacoes;
    std::unique_ptr<db::TFDQuery> qryInserirAnexoNotificacao;

    // The finance writer on the second connection, dated at the server's
    // day without the time: each notification with its attachments in a
    // transaction of its own (a savepoint inside the caller's); a failure is
    // shown, undoes that notification and the next one goes on. True only
    // when every notification was written.
    bool notificar(std::vector<TNotificacoes>& pListaNotificacoes);

    static std::string SubstituiVariavelMensagem(const std::vector<TTag>& ListaTags,
                                                 const std::string& mensagemOriginal) {
        return TF_Notify::SubstituiVariavelMensagem(ListaTags, mensagemOriginal);
    }
    static int64_t TamanhoArquivoBytes(const std::string& arquivo) { return TF_Notify::TamanhoArquivoBytes(arquivo); }
    static std::string getTamanhoArquivoFormatado(const std::string& Caminho) {
        return TF_Notify::getTamanhoArquivoFormatado(Caminho);
    }
};
