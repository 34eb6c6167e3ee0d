#pragma once
// The slip homologation check: the set-up of a title's account and species
// (58 values of the slip run's current row) is kept enciphered in
// KORVA_FIN.HOMOLOGACAO_BOLETO. While the account is in homologation every
// slip records the current set-up as the key; once homologated, every slip
// compares its set-up with the key and records each difference in the
// connection's own KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO.
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

class TF_eDocImpressaoBoleto;

struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;  // 0 when the species and account have no row
    rtl::Variant Homologado;
    std::string Chave_boleto;
    std::string Data_chave_boleto;
    std::string Usuario_chave_boleto;
    std::string Versao_chave_boleto;
    std::string Descricao_conta;
    double Sequencial_titulo_receber = 0;
    double Id_especie_cobranca = 0;
    double sequencial_conta_corrente = 0;
};

// The record of the check running now (cleared before and after each check).
THomologacaoBoleto& HomologacaoBoleto();

// Checks the current row of the form's Q_Impressao_Boleto_Laser; sets the
// form's VDivergenciaHomologacao when a homologated key differs.
void ValidaHomologacaoBoleto(TF_eDocImpressaoBoleto& Form);
// True when this connection's latest check recorded a divergence.
bool ExisteDivergenciaHomologacao();

// The labels of the 58 positions of the key, in order.
const std::vector<std::string>& RotulosHomologacao();
// The key text (layout version 1): 53 values joined by "|".
std::string MontaChaveHomologacao(TF_eDocImpressaoBoleto& Form);
bool CarregaHomologacaoBoleto(double IdEspecieCobranca, double SequencialContaCorrente);
void LimpaHomologacaoBoleto();
void ApagaDivergenciasHomologacao();
// Records the differences; true when there was any.
bool ComparaChaveHomologacao(const std::string& ChaveAtual);
bool ComparaCamposHomologacao(const rtl::TStringList& Antigos, const rtl::TStringList& Novos);
void GravaChaveHomologacao(const std::string& ChaveCriptografada);
void GravaDivergenciaHomologacao(const std::string& Campo, const std::string& ValorAntigo, const std::string& ValorNovo);
