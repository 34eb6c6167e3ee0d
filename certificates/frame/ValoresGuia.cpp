/*
 * Gathers the sender, shipper and date a guide prints, with what is typed on the screen winning
 * over the item query, and writes a date as three pieces on one row. The functions that go to the
 * first row move the shared Q_Relatorio, so they belong before the item loop; called inside it
 * they would lose its place.
 */
#include "certificates/frame/ValoresGuia.h"

#include "certificates/frame/BlocoInferior.h"
#include "certificates/frame/DataFaturamento.h"
#include "certificates/frame/MotorPagina.h"
#include "common/routines/Rotinas.h"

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
    // Without rows even typed names are left out: only Data is set. Consignatario stays empty in
    // either case.
    if (q.IsEmpty()) return v;
    v.Remetente = EditOuCampo(tela, *tela.edit_remetente, "REMETENTE");
    v.Embarcador = EditOuCampo(tela, *tela.edit_embarcador, "EMBARCADOR");
    return v;
}

rtl::TDateTime DataDigitadaOuNota(hostscreens::TF_CertificadoInspecao& tela) {
    db::TQuery& q = *tela.Q_Relatorio;
    q.First();
    const rtl::TDateTime digitada = tela.edit_data_emissao->Date();
    // A date of zero or less counts as not typed. The query has already moved by now, whichever
    // date is returned.
    if (digitada > 0) return digitada;
    return q.IsEmpty() ? rtl::Date() : q.FieldByName("DATA_EMISSAO").AsDateTime();
}

void ImprimeData(print::TRDprint& rd, int linha, TColunasData c, rtl::TDateTime data, const char* formatoAno,
                 print::TFonte fonte) {
    Escreve(rd, linha, c.Dia, rtl::FormatDateTime("dd", data), fonte);
    // With "yy", 5 March 2024 prints as "05", the month's name and "24".
    Escreve(rd, linha, c.Mes, NomeMes(DecodificaDataHora(data).Mes), fonte);
    Escreve(rd, linha, c.Ano, rtl::FormatDateTime(formatoAno, data), fonte);
}

rtl::TDateTime DataDigitadaOuFaturamento(hostscreens::TF_CertificadoInspecao& tela) {
    db::TQuery& q = *tela.Q_Relatorio;
    q.First();
    const rtl::TDateTime digitada = tela.edit_data_emissao->Date();
    if (digitada > 0) return digitada;
    return q.IsEmpty() ? rtl::Date() : DataFaturamento(q.FieldByName("CODIGO_EMPRESA").AsInteger());
}

}  // namespace certificados
