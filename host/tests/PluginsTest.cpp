/*
 * Checks the built plug-in libraries from the host's side: which names they export, and how their
 * entry points behave when called with nothing useful. ExportedNames reads the library file, while
 * PluginLibrary loads it and hands out typed function pointers. Failures inside an entry point are
 * expected as text on standard error with a normal return to the caller, so those tests capture
 * that stream around the call. Files that are not plug-ins must instead raise rtl::Exception.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/Plugins.h"
#include "platform/rtl/SysUtils.h"

using namespace erphost;

namespace {

std::string PluginDir() { return KORVA_BINARY_DIR "/bin"; }

// Compared as a whole, order included, with what ExportedNames gives. The order is by byte value:
// capitals come before small letters, so LibExit stands before ex_gera. A new export has to be
// added at its sorted place.
const std::vector<std::string> kFinplugExports = {
    "DBSync",
    "Ex_F_Identificacao_Credito",
    "Ex_F_Liquidacao_Titulo",
    "LibExit",
    "ex_gera_pagamento_eletronico_bradesco",
    "ex_gera_pagamento_eletronico_bradescocnab240",
    "ex_gera_pagamento_eletronico_brasil",
    "ex_gera_pagamento_eletronico_citibank",
    "ex_gera_pagamento_eletronico_cnab240",
    "ex_gera_pagamento_eletronico_hsbc",
    "ex_gera_pagamento_eletronico_itau",
    "ex_gera_pagamento_eletronico_real",
    "ex_gera_pagamento_eletronico_safra",
    "ex_gera_pagamento_eletronico_santander",
    "ex_gera_pagamento_eletronico_unibanco",
    "ex_impressao_boleto_resquino",
    "ex_impressao_cheque_tirvane",
    "ex_impressao_duplicata_morvenel",
    "ex_impressao_duplicata_yostrela",
    "ex_imprime_boletos_nota_saida_banco_do_brasil",
    "ex_imprime_boletos_nota_saida_bradesco",
    "ex_imprime_boletos_nota_saida_credinosp",
    "ex_imprime_boletos_nota_saida_real",
    "ex_pagamento_titulo",
    "ex_processar_retorno_bradesco",
    "ex_processar_retorno_bradescocnab240",
    "ex_processar_retorno_brasil",
    "ex_processar_retorno_cnab240",
    "ex_processar_retorno_hsbc",
    "ex_processar_retorno_itau",
    "ex_processar_retorno_real",
    "ex_processar_retorno_safra",
    "ex_processar_retorno_santander",
    "ex_processar_retorno_unibanco",
    "ex_titulo_pagar",
    "ex_titulo_receber",
};

const std::vector<std::string> kSalesplugExports = {
    "DBSync",
    "Ex_F_OrdemVendaExportacao",
    "LibExit",
    "ex_ImpressaoCertificadoSanitarioVastrupeWelbrun",
    "ex_ImpressaoGuiaTransitoKeldrin",
    "ex_ImpressaoGuiaTransitoVastrupeWelbrun",
    "ex_ImpressaoGuiaTransitoVinquesa",
    "ex_impressao_certificado_sanitario_antrevo",
    "ex_impressao_certificado_sanitario_antrevo_para",
    "ex_impressao_certificado_sanitario_avulso_morvenel",
    "ex_impressao_certificado_sanitario_belfrido",
    "ex_impressao_certificado_sanitario_corvedo",
    "ex_impressao_certificado_sanitario_hadrolin",
    "ex_impressao_certificado_sanitario_keldrin",
    "ex_impressao_certificado_sanitario_morvenel",
    "ex_impressao_certificado_sanitario_ostravel",
    "ex_impressao_certificado_sanitario_ostravelnorte",
    "ex_impressao_certificado_sanitario_pirendo",
    "ex_impressao_certificado_sanitario_resquino",
    "ex_impressao_certificado_sanitario_tramonel",
    "ex_impressao_certificado_sanitario_vastrupe",
    "ex_impressao_certificado_sanitario_vastrupe_dobrenta",
    "ex_impressao_certificado_sanitario_vastrupe_selvorim",
    "ex_impressao_certificado_sanitario_zefrano_alimentos",
    "ex_impressao_guia_transito_antrevo",
    "ex_impressao_guia_transito_antrevo_para",
    "ex_impressao_guia_transito_avulso_morvenel",
    "ex_impressao_guia_transito_dremalto",
    "ex_impressao_guia_transito_fenwaro",
    "ex_impressao_guia_transito_hadrolin",
    "ex_impressao_guia_transito_morvenelbeef",
    "ex_impressao_guia_transito_ostravel",
    "ex_impressao_guia_transito_ostravelnorte",
    "ex_impressao_guia_transito_resquino",
    "ex_impressao_guia_transito_tramonel",
    "ex_impressao_guia_transito_vastrupe",
    "ex_impressao_guia_transito_vastrupe_dobrenta",
    "ex_impressao_guia_transito_vinquesa_pemburo",
    "ex_impressao_guia_transito_welbrun",
    "ex_impressao_guia_transito_yostrela",
    "ex_impressao_guia_transito_zefrano_alimentos",
};

}  // namespace

TEST(Plugins, EachPluginExportsExactlyItsEntryPoints) {
    struct Row {
        const char* plugin;
        std::vector<std::string> exports;
    } rows[] = {
        {"finplug", kFinplugExports},
        {"salesplug", kSalesplugExports},
        {"reportplug", {"DBSync", "Ex_F_RExtratoOrdemVenda", "LibExit"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.plugin);
        std::string path = PluginPath(PluginDir(), r.plugin);
        // An exact comparison, so a helper function that becomes visible by accident fails the
        // test just as a missing entry point does.
        EXPECT_EQ(ExportedNames(path), r.exports);
        PluginLibrary library(path);
        // The name being listed in the file is not enough; it must also resolve to an address once
        // the library is loaded.
        for (const auto& name : r.exports) EXPECT_NE(library.Find(name), nullptr) << name;
    }
    EXPECT_EQ(kSalesplugExports.size(), 41u);  // 18 certificates, 20 guides and three frame exports
}

TEST(Plugins, AFailingEntryPointReportsAndReturnsToTheHost) {
    struct Row {
        const char* plugin;
        const char* entry;
        // Selects the call below, and its sign matters: 1 and 2 pass that many null pointers, -1
        // and -2 pass first the address of a variable holding null, and 0 passes a null pointer
        // and true.
        int arguments;
        const char* message;  // "" for "<entry>: not available yet"
    } rows[] = {
        {"finplug", "ex_gera_pagamento_eletronico_itau", 2, "The host passed no payment-sending screen.\n"},
        {"finplug", "ex_processar_retorno_safra", 1, "The host passed no return screen.\n"},
        // by reference: the address of a host variable that holds no screen
        {"finplug", "ex_processar_retorno_itau", -1, "The host passed no return screen.\n"},
        {"finplug", "ex_gera_pagamento_eletronico_safra", -2, "The host passed no payment-sending screen.\n"},
        {"finplug", "ex_impressao_cheque_tirvane", 0, "No interaction to answer [Erro] Korva: Database 'Data_Base': no SERVER NAME parameter (OK)\n"},
        // a screen that is built: without DBSync its query finds no database
        {"finplug", "ex_titulo_pagar", 0, "No interaction to answer [Erro] Korva: Database 'Data_Base': no SERVER NAME parameter (OK)\n"},
        {"salesplug", "ex_impressao_guia_transito_welbrun", 1, "The host passed no certificate screen.\n"},
        // before DBSync the statement cannot read the server clock
        {"reportplug", "Ex_F_RExtratoOrdemVenda", 0, "Database 'Data_Base': no SERVER NAME parameter\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.entry);
        PluginLibrary library(PluginPath(PluginDir(), r.plugin));
        // Capture has to start before the call and end after it. It redirects the process's
        // standard error, so text written from inside the loaded library is caught too.
        testing::internal::CaptureStderr();
        // Its address is not null but its content is, which tells apart a plug-in that checks just
        // the pointer from one that checks what it points to.
        void* variavelVazia = nullptr;
        // The type given to Entry must match the exported function, since nothing checks it and a
        // call through a wrong type is undefined. That is why each form of call has its own
        // branch.
        if (r.arguments == -1) library.Entry<void (*)(void*)>(r.entry)(&variavelVazia);
        else if (r.arguments == -2) library.Entry<void (*)(void*, void*)>(r.entry)(&variavelVazia, nullptr);
        else if (r.arguments == 2) library.Entry<void (*)(void*, void*)>(r.entry)(nullptr, nullptr);
        else if (r.arguments == 1) library.Entry<void (*)(void*)>(r.entry)(nullptr);
        else library.Entry<void (*)(void*, bool)>(r.entry)(nullptr, true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  *r.message ? std::string(r.message) : std::string(r.entry) + ": not available yet\n");
    }
}

TEST(Plugins, DBSyncWithoutAHandleIsReportedNotThrown) {
    PluginLibrary library(PluginPath(PluginDir(), "finplug"));
    testing::internal::CaptureStderr();
    library.Entry<void (*)(void*, void*, void*)>("DBSync")(nullptr, nullptr, nullptr);
    // Called although DBSync failed, as a host would on its way out. The captured text is compared
    // whole, so LibExit must add nothing to it.
    library.Entry<void (*)()>("LibExit")();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DBSync: the host gave no database handle\n");
}

TEST(Plugins, WhatIsNotAPluginIsRefusedClearly) {
    auto dir = std::filesystem::temp_directory_path() / ("erphost-plugins-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(dir / "libtext.so") << "not an ELF file";
    // The literal is split because E and F are hexadecimal digits: written in one piece, the
    // escape would swallow the E. The file has the four opening bytes of an ELF file and nothing
    // after them, so the header cannot be read whole.
    std::ofstream(dir / "libshort.so") << "\x7f" "ELF";
    struct Row {
        std::string path;
        const char* message;
    } rows[] = {
        {(dir / "libmissing.so").string(), "cannot be read"},
        {(dir / "libtext.so").string(), "not a 64-bit ELF file"},
        {(dir / "libshort.so").string(), "not a 64-bit ELF file"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        // Caught by hand because the message is checked as well as the type. ADD_FAILURE covers
        // the case in which nothing is thrown, which would otherwise pass unnoticed.
        try {
            ExportedNames(r.path);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
    }
    // Loading has to refuse the file as well, for a caller that did not ask for the exported names
    // first.
    EXPECT_THROW(PluginLibrary((dir / "libtext.so").string()), rtl::Exception);
    std::filesystem::remove_all(dir);
}
