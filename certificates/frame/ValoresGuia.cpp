#include "certificates/frame/ValoresGuia.h"

#include "certificates/frame/BlocoInferior.h"

namespace certificados {

std::string CampoRelatorio(hostscreens::TF_CertificadoInspecao& tela, const char* nome) {
    return tela.Q_Relatorio->FieldByName(nome).AsString();
}

std::string EditOuCampo(hostscreens::TF_CertificadoInspecao& tela, const ui::TCustomEdit& edit, const char* campo) {
    return Digitado(edit) ? edit.Text() : CampoRelatorio(tela, campo);
}

TValoresGuia ValoresPrimeiraLinha(hostscreens::TF_CertificadoInspecao& tela, rtl::TDateTime data) {
    TValoresGuia v;
    v.Data = data;
    db::TQuery& q = *tela.Q_Relatorio;
    q.First();
    if (q.IsEmpty()) return v;
    v.Remetente = EditOuCampo(tela, *tela.edit_remetente, "REMETENTE");
    v.Embarcador = EditOuCampo(tela, *tela.edit_embarcador, "EMBARCADOR");
    return v;
}

}  // namespace certificados
