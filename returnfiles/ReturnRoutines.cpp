#include "returnfiles/ReturnRoutines.h"

#include <ostream>

#include "platform/host/TF_Processar_Retorno.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "returnfiles/MemoryReturnScreen.h"
#include "returnfiles/U_ProcessarRetornoBradesco.h"
#include "returnfiles/U_ProcessarRetornoBradescoCNAB240.h"
#include "returnfiles/U_ProcessarRetornoBrasil.h"
#include "returnfiles/U_ProcessarRetornoCNAB240.h"
#include "returnfiles/U_ProcessarRetornoHSBC.h"
#include "returnfiles/U_ProcessarRetornoItau.h"
#include "returnfiles/U_ProcessarRetornoREAL.h"
#include "returnfiles/U_ProcessarRetornoSafra.h"
#include "returnfiles/U_ProcessarRetornoSantander.h"
#include "returnfiles/U_ProcessarRetornoUnibanco.h"

const std::vector<ReturnRoutineEntry>& ReturnRoutines() {
    static const std::vector<ReturnRoutineEntry> routines = {
        {"brasil", ProcessarRetornoBrasil},
        {"hsbc", ProcessarRetornoHSBC},
        {"itau", ProcessarRetornoItau},
        {"real", ProcessarRetornoReal},
        {"santander", ProcessarRetornoSantander},
        {"cnab240", ProcessarRetornoCNAB240},
        {"bradescocnab240", ProcessarRetornoBradescoCNAB240},
        {"bradesco", ProcessarRetornoBradesco},
        {"unibanco", ProcessarRetornoUnibanco},
        {"safra", ProcessarRetornoSafra},
    };
    return routines;
}

ReturnRoutine FindReturnRoutine(std::string_view bank) {
    for (const auto& r : ReturnRoutines())
        if (rtl::SameText(r.bank, bank)) return r.routine;
    return nullptr;
}

ReturnRoutine FindReturnRoutine(std::string_view bank, std::ostream& err) {
    const ReturnRoutine routine = FindReturnRoutine(bank);
    if (!routine) err << "Banco de retorno desconhecido: " << bank << '\n';
    return routine;
}

void ReportIgnoredLines(int count, std::ostream& err) {
    if (count > 0) err << "Linhas não lidas como detalhe: " << count << '\n';
}

void WriteReturnResult(const MemoryReturnScreen& screen, std::ostream& out) {
    for (std::size_t c = 0; c < kRetColumnCount; ++c) out << (c ? "\t" : "") << kRetColumns[c].name;
    out << '\n';
    for (const ReturnRow& row : screen.Rows()) {
        for (std::size_t c = 0; c < kRetColumnCount; ++c) out << (c ? "\t" : "") << row.AsText(static_cast<RetCol>(c));
        out << '\n';
    }
    hostscreens::EscreveEstadoRetorno(screen.Caption(), screen.Mode(), screen.ProcessEnabled(), out);
}

int RunReturnFile(std::string_view bank, const std::string& path, SentItems& items, std::ostream& out,
                  std::ostream& err) {
    const ReturnRoutine routine = FindReturnRoutine(bank, err);
    if (!routine) return 2;
    MemoryReturnScreen screen(items, path);
    int status = 0;
    try {
        routine(screen);
    } catch (const rtl::Exception& e) {
        err << e.Message() << '\n';
        status = 1;
    }
    for (const std::string& w : screen.Warnings()) {
        err << w << '\n';
        status = 1;
    }
    WriteReturnResult(screen, out);
    ReportIgnoredLines(screen.IgnoredLines(), err);
    return status;
}
