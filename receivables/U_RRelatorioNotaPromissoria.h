#pragma once
// TF_RRelatorioNotaPromissoria: one promissory note per title whose key is
// under key 0 of KORVA.CLAUSULA_IN (or per title of a receipt transaction),
// on a custom page of 210.1 x 137.6 mm, with the due date and the amount in
// words on two lines each, and the titles the note settled below it.
#include <memory>
#include <string>
#include <utility>

#include "common/forms/U_Relatorio_Default.h"
#include "platform/db/Query.h"
#include "platform/print/DBPipeline.h"

class TF_RRelatorioNotaPromissoria : public TF_Relatorio_Default {
public:
    TF_RRelatorioNotaPromissoria();

    db::TQuery Q_Relatorio;
    db::TQuery Q_Relaorio_Parameter;
    db::TQuery Q_Titulos;
    print::TLabel* Linha1ExtensoData = nullptr;
    print::TLabel* Linha2ExtensoData = nullptr;
    print::TLabel* Linha1ValorExtenso = nullptr;
    print::TLabel* Linha2ValorExtenso = nullptr;
    print::TLabel* qrl_mensagem = nullptr;  // the settled titles' heading, on a list that has them

    void DetailBand1BeforePrint();

private:
    std::unique_ptr<print::TDBPipeline> pipeline_, pipelineTitulos_;
};

// "cinco dia(s) do mês de Março do ano de dois mil e vinte e cinco".
std::string ExtensoDataVencimento(int Dia, const std::string& Mes, int Ano);
// The text wrapped at the first line's width, its first two lines each
// continued by " *" fillers up to its label's width (what the labels show).
std::pair<std::string, std::string> DuasLinhasExtenso(const std::string& Texto, const print::TFont& Fonte,
                                                      double Largura1, double Largura2);
