#pragma once
// Rules of bank 246, which bank 212 follows under its own code and name.
#include "slips/engine/BolRegras.h"

class TBolBanco246 : public bolregras::TBolRegraAgenciaCarteira {
public:
    TBolBanco246() : TBolBanco246({TArquivos::Indisponivel, "246"}) {}
    std::string GetNomeBanco() const override { return "ABC do Brasil"; }
    void FormatarBoleto(const TBolTitulo& t, std::string& AgCed, std::string& NNd, std::string& Cart,
                        std::string& Esp, std::string& Uso) const override;

protected:
    explicit TBolBanco246(TConfigArquivos arquivos) : TBolRegraAgenciaCarteira(std::move(arquivos)) {}
};
