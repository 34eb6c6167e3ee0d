#pragma once
// The certificate screen's own methods that the certificate and guide
// routines call: the "DIVERSOS" decision, the line-break removal of
// observation texts, and the screen's five lower blocks, each a table of
// rows in the lower-block vocabulary (BlocoInferior.h) printed on RDprint1
// with the screen's ColunaInicial added to every column.
#include <string>

#include "platform/host/TF_CertificadoSanitario.h"

namespace certificados {

// Decides, once per job, whether the job goes to several consignees and
// destinations (both must differ from the reference, two orders or more);
// every call stores the current row's consignee and destination.
void VerificaDiversos(hostscreens::TF_CertificadoInspecao& tela);

// Every carriage return and line feed of the text becomes a blank; the
// length stays.
std::string RemoveQuebraLinha(hostscreens::TF_CertificadoInspecao& tela, const std::string& Texto);
std::string RemoveQuebraLinha(hostscreens::TF_CertificadoInspecaoAvulsa& tela, const std::string& Texto);

void ImprimeRodapeGuiaVinquesa(hostscreens::TF_CertificadoInspecao& tela);
void ImprimeRodapeGuiaResquino(hostscreens::TF_CertificadoInspecao& tela);
void ImprimeRodapeCertificadoResquino(hostscreens::TF_CertificadoInspecao& tela);
void ImprimeRodapeGuiaSimplificado(hostscreens::TF_CertificadoInspecao& tela);
void ImprimeRodapeGuiaWelbrun(hostscreens::TF_CertificadoInspecao& tela);

// "calculo_faturamento" = "METODO_C".
bool MetodoC();

}  // namespace certificados
