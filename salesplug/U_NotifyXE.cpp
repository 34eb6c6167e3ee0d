#include "salesplug/U_NotifyXE.h"

#include <fstream>
#include <iterator>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_RotinasGlobaisXE.h"

namespace {

std::string TextoChave(const rtl::Variant& chave) {
    if (chave.IsNullOrEmpty()) return "";
    if (chave.IsNumeric()) return rtl::FormatFloat("0", chave.AsFloat());
    return chave.AsString();
}

rtl::Blob LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw rtl::Exception("Arquivo não encontrado: " + caminho);
    return rtl::Blob(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TF_NotifyXE::TF_NotifyXE() {
    qryInserirNotificacoes = std::make_unique<db::TFDQuery>("qryInserirNotificacoes");
    qryInserirNotificacoes->SQL().SetText(
        "insert into KORVA.notificacao (id_notificacao, id_processo_notificacao, data_criacao,\n"
        "  usuario_criacao, tipo, remetente, destinatario, assunto, mensagem, enviado, tabela,\n"
        "  chave, codigo_empresa)\n"
        "values (:id_notificacao, :id_processo_notificacao, trunc(sysdate), trim(user), :tipo,\n"
        "  :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, :chave, :codigo_empresa)");
    qryInserirAnexoNotificacao = std::make_unique<db::TFDQuery>("qryInserirAnexoNotificacao");
    qryInserirAnexoNotificacao->SQL().SetText(
        "INSERT INTO KORVA.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) "
        "VALUES(KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)");
}

TF_NotifyXE::~TF_NotifyXE() = default;

bool TF_NotifyXE::notificar(std::vector<TNotificacoes>& pListaNotificacoes) {
    db::TFDConnection& conexao = ConexaoGlobalLibrary();
    qryInserirNotificacoes->SetConnection(&conexao);
    qryInserirAnexoNotificacao->SetConnection(&conexao);
    bool tudoGravado = true;
    for (TNotificacoes& n : pListaNotificacoes) {
        std::vector<const TAnexo*> anexos;
        std::string nomes;
        const double idEntidade = n.Entidade.idEntidade.IsNullOrEmpty() ? 0 : n.Entidade.idEntidade.AsFloat();
        for (const TAnexo& anexo : n.ListaAnexos)
            if (anexo.idEntidade == 0 || anexo.idEntidade == idEntidade) {
                anexos.push_back(&anexo);
                nomes += (nomes.empty() ? "" : "; ") + anexo.nomeArquivo;
            }
        if (TTag* lista = n.Entidade.BuscaTag("<LISTA_ANEXO>")) lista->valor = rtl::Variant(nomes);
        n.mensagem = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.mensagem);
        n.assunto = SubstituiVariavelMensagem(n.Entidade.ListaTags, n.assunto);

        // The notification and its attachments go together or not at all:
        // the mail service must never send one without its files.
        const bool propria = !conexao.InTransaction();
        std::string etapa = "Erro ao gerar Notificação. Erro: ";
        try {
            if (propria) conexao.StartTransaction();
            const double id = U_RotinasGlobaisXE::ProximoSequencial("KORVA.SQ_NOTIFICACAO");
            db::TFDQuery& insere = *qryInserirNotificacoes;
            insere.ParamByName("id_notificacao").SetAsFloat(id);
            insere.ParamByName("id_processo_notificacao").SetAsFloat(n.idProcesso);
            insere.ParamByName("tipo").SetAsString("E");
            insere.ParamByName("remetente").SetAsString(n.remetente);
            insere.ParamByName("destinatario").SetAsString(n.destinatario);
            insere.ParamByName("assunto").SetAsString(n.assunto);
            insere.ParamByName("mensagem").SetAsMemo(n.mensagem);
            insere.ParamByName("tabela").SetAsString(n.tabela);
            insere.ParamByName("chave").SetAsString(TextoChave(n.chave));
            insere.ParamByName("codigo_empresa").SetAsFloat(n.codigoEmpresa);
            insere.ExecSQL();

            etapa = "Erro ao gerar Anexo Notificação. Erro: ";
            db::TFDQuery& anexa = *qryInserirAnexoNotificacao;
            for (const TAnexo* anexo : anexos) {
                anexa.ParamByName("ID_NOTIFICACAO").SetAsFloat(id);
                anexa.ParamByName("ANEXO").SetAsBlob(LeArquivo(anexo->caminhoArquivo));
                anexa.ParamByName("NOME_ARQUIVO").SetAsString(anexo->nomeArquivo);
                anexa.ExecSQL();
            }
            if (propria) conexao.Commit();
        } catch (const rtl::Exception& e) {
            tudoGravado = false;
            if (propria && conexao.InTransaction()) conexao.Rollback();
            ui::MessageDlg(etapa + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
        }
    }
    return tudoGravado;
}
