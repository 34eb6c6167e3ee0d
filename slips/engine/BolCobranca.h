#pragma once
// The collection set: the titles of one bank file with its name, number,
// date, layout and movement. The bank's rule class writes and reads the
// records; the set picks the class, checks the file and saves or loads it.
#include <memory>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "slips/engine/BolTipos.h"
#include "slips/engine/BolTitulo.h"

class TBolCobranca {
public:
    TBolCobranca() = default;
    TBolCobranca(const TBolCobranca&) = delete;
    TBolCobranca& operator=(const TBolCobranca&) = delete;

    std::string NomeArquivo;  // full path of the remittance to write or the return to read
    int NumeroArquivo = 0;
    rtl::TDateTime DataArquivo = 0;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TBolTituloList Titulos;

    // Writes the remittance of Titulos to NomeArquivo, in Windows-1252 with
    // CR LF, through a temporary file renamed when complete; the result is
    // the bank rule's. A failure or a False from the rule writes nothing and
    // leaves an existing file as it was.
    bool GerarRemessa();
    // Reads the return NomeArquivo into Titulos; False for a file of fewer
    // than 3 lines.
    bool LerRetorno();
    // The plain-text report of the set; the caller owns the list.
    std::unique_ptr<rtl::TStringList> GerarRelatorio() const;
};
