// erphost certificate through salesplug's export on a demo database: the
// pages, the stamped batches, the refused texts and the command line's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "host/tests/DemoHost.h"

using namespace erphost::testing_support;

namespace {

using Certificate = DemoHost;

// The export is named in mixed case here, while the program's own list of known exports spells it
// in lower case, so exit 0 also shows that the lookup ignores case.
TEST_F(Certificate, ResquinoOfTheDemoLoadPrintsTwoPagesAndStampsTheBatchesOfItsPlant) {
    // Both files go into the fixture's own folder, which is emptied before the test and removed
    // after it, so a file found later comes from this test's run.
    const std::string text = (dir / "certificado.txt").string(), escp = (dir / "certificado.prn").string();
    // Erphost runs a child process and replaces out and err with what that process wrote, so the
    // checks below read only this run. A fatal ASSERT stops the test here, as those checks mean
    // nothing after a failed print.
    ASSERT_EQ(Erphost({"certificate", "Ex_Impressao_Certificado_Sanitario_RESQUINO", "--orders", "5901,5902,5903",
                       "--set", "edCertificado=4471", "--set", "RaruzoRadioGroup1=0", "--text", text, "--escp", escp}),
              0)
        << err;
    EXPECT_NE(out.find("---- página 2\n"), std::string::npos);
    EXPECT_NE(out.find("FINALIZADO"), std::string::npos);
    // The heading and its first line are matched as one text, so order 5901's batch must directly
    // follow the heading. The other stamped batches are covered by the count below.
    EXPECT_NE(out.find("---- lotes carimbados (documento 4471)\n  Lote 5901 (S.I.F. 2590): G 4471\n"), std::string::npos);
    // Value opens a connection of its own after the child has ended, so it sees only stamps that
    // were committed. It returns text, so the counts in these tests are compared with strings.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'G' AND NUMERO_DOCUMENTO = 4471"),
              "11");
    // the load's two boxes of the other plant
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE CODIGO_SIF = '3581' AND ID_LOTE_ENTRADA < 59101 "
                    "AND TIPO_DOCUMENTO IS NULL"),
              "2");
    // The --text file must hold the pages as printed on stdout and nothing of the stamped list, so
    // stdout is cut at that heading.
    EXPECT_EQ(ReadFile(text), out.substr(0, out.find("---- lotes carimbados")));
    // A search from the end limited to position 0 succeeds only when the file begins with ESC @,
    // the ESC/P command that initialises the printer.
    EXPECT_EQ(ReadFile(escp).rfind("\x1B@", 0), 0u);
}

// The large forms need more than the screen's 136 columns: each declares its
// page, erphost sets it, and nothing is refused.
TEST_F(Certificate, LargeFormsPrintOnThePageTheyDeclare) {
    struct Case {
        const char* exportName;
        const char* orders;
        const char* pageTwo;
        const char* stamps;
    } cases[] = {
        {"ex_impressao_certificado_sanitario_corvedo", "59102", "---- página 2\n", "20"},
        {"ex_impressao_guia_transito_vastrupe", "59101,59103", "---- página 2\n", "30"},
        {"ex_impressao_guia_transito_fenwaro", "59101", "---- página 2\n", "20"},
        // the joined-observation forms: Tramonel's year at 152 on row 51
        {"ex_impressao_certificado_sanitario_tramonel", "59101,59103", "---- página 2\n", "30"},
        {"ex_impressao_certificado_sanitario_keldrin", "59101", "---- página 2\n", "20"},
    };
    // The cases share one database and run in this order. A failed ASSERT inside the loop ends the
    // whole test, so the cases after it are not run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exportName);
        // Each case stamps with the same number 881, so the stamps of the case before must go
        // first. Without this, the 20 batches of order 59102 would still be counted when the
        // second case expects its own 30.
        Execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
        ASSERT_EQ(Erphost({"certificate", c.exportName, "--orders", c.orders, "--set", "edCertificado=881", "--set",
                           "Memo1=Carga lacrada na expedição."}),
                  0)
            << err;
        EXPECT_NE(out.find(c.pageTwo), std::string::npos);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 881"), c.stamps);
    }
}

// The certificates that print their observation in pieces and the Antrevo
// guides: each on the page it declares, with the texts it gives to the other
// component (the split shipper, the Para sender) inside that one's columns.
TEST_F(Certificate, ObservationPiecesAndAntrevoGuidesPrintWithNothingRefused) {
    // Each entry of texts may stand anywhere in the output, while widest is an upper limit on the
    // row length and not an exact width.
    struct Case {
        const char* exportName;
        const char* orders;
        std::vector<std::string> texts;
        size_t widest;  // the page's columns
    } cases[] = {
        {"ex_impressao_certificado_sanitario_antrevo", "59101",
         {"CONTINUA...", "Carga lacrada na expedicao. Manter congelado.", "Temp.: -18 C", "EMBARCADOR DA TRANSFERENCIA"},
         136},
        {"ex_impressao_certificado_sanitario_antrevo_para", "59101",
         {"CONTINUA...", "Temp.: -18 C", "REMETENTE DA TRANSFERENCIA"}, 136},
        {"ex_impressao_certificado_sanitario_pirendo", "59102", {"CONTINUA...", "PIRENDO - SIF ", "Dezembro"}, 94},
        {"ex_impressao_guia_transito_antrevo", "59101", {"OBS:", "EMBARCADOR DA TRANSFERENCIA"}, 136},
        {"ex_impressao_guia_transito_antrevo_para", "59101", {"OBS:", "REMETENTE DA TRANSFERENCIA"}, 136},
    };
    // Gives each order an observation of its own, to be joined to the typed memo. The first case
    // expects both in one line, the memo first: "Carga lacrada na expedicao. Manter congelado."
    Execute("UPDATE KORVA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'Manter congelado.'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exportName);
        // The memo is typed with its accents, but the first case expects "expedicao" without them,
        // so the text must lose its accents on the way to the page. The two typed names are meant
        // for different forms: the plain exports show edtEmbarcador, the Para ones edtRemetente.
        ASSERT_EQ(Erphost({"certificate", c.exportName, "--orders", c.orders, "--set", "Memo1=Carga lacrada na expedição.",
                           "--set", "edCertificado=4473", "--set", "edGrau1=-18", "--set", "edGrau2=C", "--set",
                           "CheckBox2=1", "--set",
                           "edtEmbarcador=EMBARCADOR DA TRANSFERENCIA", "--set", "edtRemetente=REMETENTE DA TRANSFERENCIA"}),
                  0)
            << err;
        EXPECT_NE(out.find("---- página 2\n"), std::string::npos);
        for (const auto& t : c.texts) EXPECT_NE(out.find(t), std::string::npos) << t;
        std::istringstream lines(out);
        size_t widest = 0;
        // Trailing blanks do not count: "ab  " has its last other character at index 1, which
        // gives 2. A blank or empty line gives npos, and adding 1 wraps it to 0. Lengths are in
        // bytes, so a letter that takes two bytes counts twice and a row can only seem wider than
        // it is.
        for (std::string l; std::getline(lines, l);) widest = std::max(widest, l.find_last_not_of(' ') + 1);
        EXPECT_LE(widest, c.widest);
    }
}

// The transit guides that print the memo's lines: each through its export,
// the memo under its label, the billing date of company 2 (the 15th) or,
// for company 6 that has none, the day; Dremalto the first row's emission.
TEST_F(Certificate, MemoLineGuidesPrintTheirObservationAndDate) {
    // The observation column shows two treatments of the same memo: Dremalto keeps "expedição"
    // with its accents, the guides below it print "expedicao". For Yostrela only the label is
    // matched. The blanks inside the dates are part of the check, as they place day, month and
    // year.
    struct Case {
        const char* exportName;
        const char* orders;
        const char* observation;
        const char* date;
    } cases[] = {
        {"ex_impressao_guia_transito_yostrela", "59102", "OBS:", "Goiânia                        15        Dezembro            2026"},
        {"ex_impressao_guia_transito_yostrela", "59101", "OBS:", "Gurupi                         18        Dezembro            2026"},
        {"ex_impressao_guia_transito_dremalto", "59102", "OBS:   Carga lacrada na expedição.", " 16         Dezembro "},
        {"ex_ImpressaoGuiaTransitoVinquesa", "59101", "OBS : Carga lacrada na expedicao.", "Dezembro"},
        {"ex_impressao_guia_transito_resquino", "59101", "OBS : Carga lacrada na expedicao.", "Dezembro"},
        {"ex_impressao_guia_transito_welbrun", "59101", "OBS : Carga lacrada na expedicao.", "Dezembro"},
        {"ex_impressao_guia_transito_vinquesa_pemburo", "59101", "OBS : Carga lacrada na expedicao.", "Dezembro"},
    };
    for (const auto& c : cases) {
        // The orders belong in the trace because Yostrela appears twice and its two cases differ
        // only in their order.
        SCOPED_TRACE(std::string(c.exportName) + " " + c.orders);
        ASSERT_EQ(Erphost({"certificate", c.exportName, "--orders", c.orders, "--set", "Memo1=Carga lacrada na expedição.",
                           "--set", "edCertificado=4474"}),
                  0)
            << err;
        EXPECT_NE(out.find("---- página 2\n"), std::string::npos);
        EXPECT_NE(out.find(c.observation), std::string::npos) << out;
        EXPECT_NE(out.find(c.date), std::string::npos) << out;
    }
}

// Lengthens one description to 140 characters, "CARNE" followed by 135 X, so that it cannot fit
// its column. The run must report the cut instead of passing it over.
TEST_F(Certificate, ACutTextIsListedAndTheExitIsTwo) {
    // the last of order 5901's five lines (by description): row 16
    Execute("UPDATE KORVA_VEN.PRODUTO SET DESCRICAO = RPAD('CARNE', 140, 'X') WHERE SEQUENCIAL_PRODUTO = 5904");
    // Refused arguments also end with 2, so the status alone does not prove a cut. The message
    // below tells the two apart, and EXPECT lets it be checked even when the status is wrong.
    EXPECT_EQ(Erphost({"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set",
                       "edCertificado=4475"}),
              2);
    // The report must name the page, row, column, print component and kind of trouble, then show
    // the start of the text, so that the user can find the place on paper.
    EXPECT_NE(err.find("Textos que a impressão recusou ou cortou:\n  página 1 linha 16 coluna 20 (RDprint1, cortado): "
                       "CARNEXXX"),
              std::string::npos)
        << err;
}

// Stamping comes before the last reads of the routine, so a late failure must undo work already
// done. The test forces one and then checks the exit code, the message, the output file and the
// database.
TEST_F(Certificate, ARoutineThatFailsAfterStampingLeavesNoStampAndNoFile) {
    // The lower block's plant list reads this table: it fails once the batches are stamped.
    Execute("DROP TABLE KORVA_PCP.PARAMETRO_NUMERO_ETIQUETA");
    const std::string text = (dir / "certificado.txt").string();
    EXPECT_EQ(Erphost({"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set",
                       "edCertificado=4471", "--text", text}),
              1);
    // the error form, saying what is missing and what to do
    EXPECT_NE(err.find("O banco de dados não tem KORVA_PCP.PARAMETRO_NUMERO_ETIQUETA"), std::string::npos) << err;
    EXPECT_NE(err.find("os carimbos dos lotes foram desfeitos"), std::string::npos) << err;
    // The file may be written only once the whole routine has succeeded, or a failed run would
    // leave behind a certificate whose batches carry no stamp.
    EXPECT_FALSE(std::filesystem::exists(text));
    // Counts stamps of any type and number, not just 4471. This works because the demo database
    // starts without a stamped batch.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"), "0");
}

// Two exit codes are kept apart: 2 when the arguments themselves are refused, and 1 when they are
// well formed but the database does not bear them out, as with product 1 or with order 1, which is
// not in the load of order 5901.
TEST_F(Certificate, CommandLineErrors) {
    // errorPart is only a piece of the message, so the wording around it may change without
    // breaking the case.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* errorPart;
    };
    const Case cases[] = {
        {"unknown export", {"certificate", "ex_impressao_certificado_sanitario_nenhum", "--orders", "5901"}, 2,
         "(known: ex_impressao_certificado_sanitario_resquino"},
        {"no orders", {"certificate", "ex_impressao_certificado_sanitario_resquino"}, 2, "--orders is needed"},
        {"orders that are no numbers", {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "59x"}, 2,
         "--orders takes order numbers"},
        {"no such component",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set", "edCertificado=4476",
          "--set", "edNada=1"},
         2, "no edit, check box or radio group 'edNada'"},
        {"items for an order export",
         {"certificate", "ex_impressao_certificado_sanitario_ostravel", "--orders", "5951", "--item", "5901:1:1:CX"}, 2,
         "--item is for the stand-alone exports"},
        {"orders for a stand-alone export", {"certificate", "ex_impressao_guia_transito_avulso_morvenel", "--orders", "5951"},
         2, "prints typed items (--item), not orders"},
        {"item without its kind of package",
         {"certificate", "ex_impressao_guia_transito_avulso_morvenel", "--item", "5901:10,5:2"}, 2,
         "--item takes PRODUTO:PESO:VOLUME:NATUREZA"},
        {"item of no product", {"certificate", "ex_impressao_guia_transito_avulso_morvenel", "--item", "1:10:2:CX"}, 1,
         "Produto 1 não encontrado"},
        {"order of another load",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901,1", "--set",
          "edCertificado=4476"},
         1, "Pedido 1 não está na carga do pedido 5901"},
        // the orders' batches are stamped with the certificate's number: one is needed, and more than 0
        {"no certificate number", {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901"}, 2,
         "O número do certificado precisa ser maior que zero"},
        {"certificate number 0",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set", "edCertificado=0"},
         2, "O número do certificado precisa ser maior que zero"},
        {"certificate number 000",
         {"certificate", "ex_impressao_guia_transito_resquino", "--orders", "5901", "--set", "edCertificado=000"}, 2,
         "O número do certificado precisa ser maior que zero"},
        {"certificate number that is no number",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set", "edCertificado=4x"},
         2, "O número do certificado precisa ser maior que zero"},
        {"certificate number too long",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set",
          "edCertificado=9999999999"},
         2, "O número do certificado precisa ser maior que zero"},
        {"the last number given counts",
         {"certificate", "ex_impressao_certificado_sanitario_resquino", "--orders", "5901", "--set", "edCertificado=4476",
          "--set", "edCertificado=0"},
         2, "nada foi impresso nem carimbado"},
    };
    // Only EXPECT is used in this loop, so one failing case does not hide the ones after it. The
    // trace shows which case failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Erphost(c.args), c.status) << err;
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
    }
    // Checked once after all the cases, so none of them may leave a stamp. That includes "5901,1",
    // where the first order is valid and must not be stamped before the second is refused.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL"), "0");
}

// Three orders with edVias=2 must give exactly two pages: page 2 has to be there and page 3 must
// not.
TEST_F(Certificate, OstravelNorteOfTheDemoLoadPrintsAPagePerInvoice) {
    ASSERT_EQ(Erphost({"certificate", "ex_impressao_certificado_sanitario_ostravelnorte", "--orders", "5951,5952,5953",
                       "--set", "edVias=2", "--set", "edCertificado=4477"}),
              0)
        << err;
    EXPECT_NE(out.find("---- página 2\n"), std::string::npos);
    EXPECT_EQ(out.find("---- página 3\n"), std::string::npos);
    EXPECT_NE(out.find("102"), std::string::npos);
    // No memo is typed in this run, so the mark that sends the reader on to the rest of an
    // observation must not appear.
    EXPECT_EQ(out.find("CONTINUA"), std::string::npos);
}

TEST_F(Certificate, StandAloneGuideOfTypedItems) {
    // An item is product, weight, volumes and kind of package: "5901:100.5:4:CAIXA" is 100.5 of
    // product 5901 in 4 boxes. The weight is typed with a decimal point and printed with a comma.
    ASSERT_EQ(Erphost({"certificate", "ex_impressao_guia_transito_avulso_morvenel", "--item", "5901:100.5:4:CAIXA",
                       "--item", "5902:80:3:CAIXA", "--item", "5903:60.25:2:CAIXA", "--set", "Edit8=4521", "--set",
                       "Memo1=Carga lacrada."}),
              0)
        << err;
    EXPECT_NE(out.find("CARNE BOVINA RESFRIADA - PICANHA"), std::string::npos);
    EXPECT_NE(out.find("4521"), std::string::npos);
    // The X fill must begin directly after the memo's last character, which leaves no blank where
    // text could be added by hand.
    EXPECT_NE(out.find("OBS:Carga lacrada.XXX"), std::string::npos);
    // 100.5 + 80 + 60.25 = 240.75, printed with three decimals.
    EXPECT_NE(out.find("240,750"), std::string::npos);  // the page's weight
    // typed items stamp no batch: no list of stamped batches, no document 0
    EXPECT_EQ(out.find("---- lotes carimbados"), std::string::npos) << out;
}

// Every certificate and guide export on the demo load 5951 (the stand-alone
// ones on a typed item) with an observation of 250 characters: each prints,
// nothing is refused or cut, and the Hadrolin guide's long page is reached
// through --guide-model.
TEST_F(Certificate, EveryExportPrintsALongObservationWithNothingCut) {
    std::string memo;
    while (memo.size() < 250) memo += "Carga lacrada na expedicao, manter congelada a -18 graus. ";
    // The sentence has 58 characters, so the loop stops at five copies, 290, and this trims them
    // to exactly 250. It is plain ASCII, so bytes and characters agree.
    memo.resize(250);
    // An unknown name is given on purpose: the refusal lists every known export, and the runs are
    // built from that list. A newly added export is therefore covered without touching this test.
    ASSERT_EQ(Erphost({"certificate", "ex_nenhum", "--orders", "5951"}), 2);
    std::vector<std::vector<std::string>> runs;
    {
        // The 8 is the length of "(known: ", so from points at the first name. The list ends at
        // the next closing parenthesis.
        const size_t from = err.find("(known: ") + 8;
        std::istringstream known(err.substr(from, err.find(')', from) - from));
        for (std::string name; std::getline(known, name, ',');) {
            // Splitting at the commas leaves the blank after each comma at the front of the next
            // name. It has to go, or the export would not be found.
            name = name.substr(name.find_first_not_of(' '));
            // The stand-alone exports refuse --orders and the others refuse --item, so the
            // arguments depend on the name. Typed items stamp no batch, so those runs need no
            // certificate number.
            if (name.find("avulso") != std::string::npos) runs.push_back({name, "--item", "5901:10.5:2:CAIXA"});
            else runs.push_back({name, "--orders", "5951,5952,5953", "--set", "edCertificado=4478"});
        }
    }
    // The list already gives this guide one run without --guide-model, so this adds a second run
    // of the same export for the other page.
    runs.push_back({"ex_impressao_guia_transito_hadrolin", "--orders", "5951,5952,5953", "--set", "edCertificado=4478",
                    "--guide-model", "1"});
    // Each run is taken by value, because the loop inserts arguments into it and runs must keep
    // its own.
    for (auto run : runs) {
        // Only the added Hadrolin run has more than five entries, so only its trace gains "
        // --guide-model", which tells it from the listed run of the same export. The trace is
        // built before "certificate" is put in front, while run[0] is still the export's name.
        SCOPED_TRACE(run[0] + (run.size() > 5 ? " " + run[5] : ""));
        // Every order export prints the same load, so each one must find the batches unstamped, as
        // the first did.
        Execute("UPDATE KORVA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL");
        run.insert(run.begin(), "certificate");
        run.insert(run.end(), {"--set", "Memo1=" + memo});
        EXPECT_EQ(Erphost(run), 0) << err;
        EXPECT_EQ(err.find("cortado"), std::string::npos) << err;
    }
    // Keeps the test from passing on an empty or shortened list, as the loop above would then
    // check little or nothing. The run added by hand is included in the 30.
    EXPECT_GE(runs.size(), 30u);
}

// The Hadrolin guide's page model by --guide-model: the short page's lower
// block from row 25, the long page's date line on row 49.
TEST_F(Certificate, HadrolinGuideTakesItsPageModelFromTheCommand) {
    // lastRow is the last row of page 1 that shows a month name, which is where the date line ends
    // up, and not the number of rows on the page.
    struct Case {
        const char* model;
        size_t lastRow;  // rows of page 1
    } cases[] = {{"0", 35}, {"1", 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_EQ(Erphost({"certificate", "ex_impressao_guia_transito_hadrolin", "--orders", "5951,5952,5953",
                           "--set", "edCertificado=4479", "--guide-model", c.model}),
                  0)
            << err;
        // The stamped list is cut off so that only page rows are counted.
        const std::string page = out.substr(0, out.find("---- lotes carimbados"));
        std::istringstream lines(page);
        size_t row = 0, last = 0;
        std::string l;
        // Reading the page heading before the loop makes the next line row 1.
        std::getline(lines, l);  // "---- página 1"
        // Stops at the next page's heading or at the end of the text. The comma in the condition
        // below counts the row before testing it, so last gets a row number that starts from 1:
        // with model 1, the date found on the 49th line gives 49.
        while (std::getline(lines, l) && l.rfind("---- página", 0) != 0)
            if (++row, l.find("Dezembro") != std::string::npos || l.find("Janeiro") != std::string::npos) last = row;
        EXPECT_EQ(last, c.lastRow);
    }
    // This command also lacks a certificate number, which by itself ends with 2, so the message on
    // the next line is what shows that the page model was refused.
    EXPECT_EQ(Erphost({"certificate", "ex_impressao_guia_transito_hadrolin", "--orders", "5951", "--guide-model", "x"}), 2);
    EXPECT_NE(err.find("--guide-model takes a whole number"), std::string::npos) << err;
}

// The Ostravel guide keeps each order's row of a product: the two orders'
// sirloin apart, each with its own client, no "DIVERSOS".
TEST_F(Certificate, OstravelGuidePrintsARowPerProductAndOrder) {
    ASSERT_EQ(Erphost({"certificate", "ex_impressao_guia_transito_ostravel", "--orders", "5951,5952,5953", "--set",
                       "edCertificado=4481"}),
              0)
        << err;
    EXPECT_NE(out.find("CARNE BOVINA RESFRIADA - CONTRAFILE                                            512,400         20,00"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("CARNE BOVINA RESFRIADA - CONTRAFILE                                            256,200         10,00"),
              std::string::npos)
        << out;
    // 512,400 + 256,200 = 768,600, the weight a single joined row would show. Its absence proves
    // that the two orders were not added together.
    EXPECT_EQ(out.find("768,600"), std::string::npos);
    EXPECT_EQ(out.find("DIVERSOS"), std::string::npos);
}

// The Welbrun guide breaks its page after twelve items: each lower block
// shows the totals of the items its page lists.
TEST_F(Certificate, WelbrunGuidePagesShowTheirOwnTotals) {
    ASSERT_EQ(Erphost({"certificate", "ex_impressao_guia_transito_welbrun", "--orders", "59101", "--set",
                       "edCertificado=4482"}),
              0)
        << err;
    const size_t two = out.find("---- página 2\n");
    // Must be fatal: with npos the substr below would take the whole output, and totals printed on
    // a later page could satisfy the check.
    ASSERT_NE(two, std::string::npos);
    // The totals must stand before the heading of page 2, so they belong to the lower block of
    // page 1.
    EXPECT_NE(out.substr(0, two).find("7.891,600         306,00"), std::string::npos) << out;
}

// The Welbrun certificate prints the consignee whole from column 106.
TEST_F(Certificate, WelbrunCertificatePrintsALongConsigneeWhole) {
    // The new name has 73 characters and, starting at column 106, reaches column 178, well beyond
    // a page of 136 columns.
    Execute("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'Supermercados Planalto Comercio de Alimentos Congelados e Resfriados Ltda'"
            " WHERE RAZAO_SOCIAL = 'Supermercados Planalto Ltda'");
    ASSERT_EQ(Erphost({"certificate", "ex_ImpressaoCertificadoSanitarioVastrupeWelbrun", "--orders", "59101", "--set",
                       "edCertificado=4483"}),
              0)
        << err;
    // The line break at the end is part of the search, so the name must be complete and nothing
    // may follow it on its row.
    const std::string nome = "Supermercados Planalto Comercio de Alimentos Congelados e Resfriados Ltda\n";
    const size_t em = out.find(nome);
    ASSERT_NE(em, std::string::npos) << out;
    // The distance from the line break before the name is its column counted from 1, as the first
    // character of a row lies one past the break. A page heading always comes earlier, so there is
    // a break to find.
    EXPECT_EQ(em - out.rfind('\n', em), 106u);  // its column
    EXPECT_EQ(err.find("cortado"), std::string::npos) << err;
}

}  // namespace
