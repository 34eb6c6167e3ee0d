// A remittance written by the CNAB 240 generator, answered by the bank as
// a return with every payment made, finds every item of its batch again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "database/Database.h"
#include "paymentfiles/AmbienteTelasRemessa.h"
#include "paymentfiles/U_GeraPagamentoEletronicoCNAB240.h"
#include "platform/db/Database.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ScriptedInteraction.h"
#include "returnfiles/HostReturnScreen.h"
#include "returnfiles/U_ProcessarRetornoCNAB240.h"
#include "returnfiles/tests/BankAnswer.h"

namespace fs = std::filesystem;

namespace {

// The item key written by the generator has to be understood by the return routine. Here both run
// on one database, so a change to the key on one side alone makes rows go missing.
TEST(RemittanceLoop, EveryItemOfTheBatchIsFoundInItsReturn) {
    const fs::path dir = fs::path(KORVA_BINARY_DIR) / "tmp" / "returnfiles_loop";
    // The folder is emptied first because exactly one generated file is expected in it later; a
    // file left by an earlier run would break that count.
    fs::remove_all(dir);
    fs::create_directories(dir);
    database::RegisterRoutines();
    auto conn = db::Connection::Open(":memory:");
    database::CreateOrUpgrade(*conn);
    db::TDatabase base;
    base.SetDatabaseName("Data_Base");
    // The handle is adopted before any screen is created, so that the screens and the plain SQL
    // below work on the same in-memory data.
    base.AdoptHandle(conn->Handle());

    const auto day = rtl::Variant::FromDate(rtl::EncodeDate(2025, 3, 10));
    // Bank, company and supplier entity come before the rows that refer to them. The bank row sets
    // the CNAB 240 layout, and account 11 ties the company to bank 341.
    const std::vector<std::string> fixture = {
        "INSERT INTO KORVA_FIN.BANCO (CODIGO_BANCO, NOME, DIGITO, REMESSA_PAGAMENTO_ELETRONICO, LEIAUTE_PAGFOR, "
        "VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR, CODIGO_ISPB) VALUES (341, 'Itaú', '7', "
        "'ex_gera_pagamento_eletronico_cnab240', 'CNAB 240', '089', '01600', '60701190')",
        "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ, ENDERECO, CIDADE, UF, CEP) VALUES "
        "(1, 'Frigorífico Sertão Ltda', '11222333000181', 'Rodovia BR-153', 'Araguaína', 'TO', '77800123')",
        "INSERT INTO KORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, AGENCIA, "
        "DIGITO_AGENCIA, NUMERO_CONTA, DIGITO_CONTA) VALUES (11, 1, 341, '0912', '0', '998877', '6')",
        "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CNPJ_CPF, TIPO_PESSOA, FORNECEDOR, "
        "ENDERECO, BAIRRO, CIDADE, UF, CEP) VALUES (1, 40, 'João Batista', '529.982.247-25', 'F', 1, "
        "'Fazenda Santa Luzia', 'Zona Rural', 'Araguaína', 'TO', '77800000')",
        "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, RAZAO_SOCIAL, CGC, TIPO_PESSOA) "
        "VALUES (40, 1, 'João Batista', '529.982.247-25', 'F')",
    };
    for (const auto& sql : fixture) conn->Execute(sql);
    // The folder is stored with a closing slash, and the generated file is looked for directly
    // inside it afterwards.
    conn->Execute("INSERT INTO KORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                  "DIRETORIO_ARQUIVO_REMESSA, SEQUENCIAL_PAGA_ELETRONICO, CODIGO_CONVENIO_PAGFOR) VALUES (11, :1, 0, 'CONV123')",
                  {dir.string() + "/"});
    conn->Execute("INSERT INTO KORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA, "
                  "SEQUENCIAL_CONTA_CORRENTE, DATA_PAGAMENTO, SITUACAO, TIPO) VALUES (500, 33, 1, 11, :1, 'A', 'E')",
                  {day});
    // All numbers derive from the title but differ by role: title 1000 has modality 6000, item 100
    // and value 1100, title 1001 has 6001, 101 and 1101. A key that carried the wrong one of them
    // could not match by chance.
    for (int title : {1000, 1001, 1002}) {
        conn->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                      "NUMERO_TITULO, TIPO_DOCUMENTO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
                      "VALUES (:1, 1, 40, :2, '05', :3, :3, :4)",
                      {title, "NF" + std::to_string(title), day, 100.0 + title});
        conn->Execute("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                      "MODALIDADE_PAGAMENTO, FINALIDADE_DOC, VALOR, CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, "
                      "CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, TIPO_CONTA, CODIGO_COMPENSACAO, CODIGO_BANCO_MODALIDADE) "
                      "VALUES (:1, :1, '41', 1, :2, 341, '0321', '9', '55555', '1', '01', '018', 341)",
                      {title + 5000, 100.0 + title});
        conn->Execute("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                      "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, TIPO) VALUES (:1, 500, :2, :3, 'D')",
                      {title - 900, title, title + 5000});
    }

    hostscreens::TF_Enviar_Pagamento_Banco envio;
    hostscreens::TF_Enviar_Pagamento_Banco_Senha senha;
    // Asserted because the generator works on the payment the form is positioned on.
    ASSERT_TRUE(envio.PosicionaPagamento(500));
    ui::TScriptedInteraction script;
    script.Message("gerado");
    {
        // The scope ends with this block, so the script stands in for the user just while the
        // generator runs.
        ui::TInteractionScope scope(script);
        GeraPagamentoEletronicoCNAB240(envio, &senha);
    }
    {
        // Each row of the remittance log is reported with its text, so a refusal by the generator
        // explains itself before the file count below fails.
        auto st = conn->Prepare("SELECT OBSERVACAO FROM KORVA_FIN.LOG_REMESSA_PAGFOR");
        while (st->Step()) ADD_FAILURE() << "remittance log: " << st->Column(0).AsString();
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    // Asserted because files[0] is read next. The folder was listed before retorno.ret is written
    // into it, so the answer is not counted as a remittance.
    ASSERT_EQ(files.size(), 1u);

    const std::string retorno = (dir / "retorno.ret").string();
    {
        // The answer is made from the generator's own lines, so the keys in it are those that were
        // really sent and not ones typed into the test.
        bank_answer::Grava(retorno, bank_answer::Cnab240ComoPago(LeLinhasArquivo(files[0].string())));
    }
    auto tela = ui::MakeOwned<hostscreens::TF_Processar_Retorno>("F_Processar_Retorno");
    tela->Edit2->SetText(retorno);
    ProcessarRetornoCNAB240(*tela);

    db::TClientDataSet& q = *tela->Q_Retorno;
    ASSERT_EQ(q.RecordCount(), 3);
    struct Expect { const char* numero; const char* titulo; const char* modalidade; };
    // Item, title and modality are given per row: item 100 belongs to title 1000 and modality
    // 6000.
    const Expect expected[] = {{"100", "1000", "6000"}, {"101", "1001", "6001"}, {"102", "1002", "6002"}};
    std::set<std::string> seen;
    // Rows are joined into text and gathered in a set, so their order does not matter. With
    // exactly three rows and three different expected texts, finding each one also rules out
    // duplicates and extra rows. The situation is part of the text, so an item found but not
    // marked OK fails as well.
    for (q.First(); !q.Eof(); q.Next()) {
        seen.insert(q.FieldByName("NUMERO_PAGAMENTO").AsString() + "/" + q.FieldByName("NUMERO_TITULO").AsString() +
                    "/" + q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsString() + "/" +
                    q.FieldByName("SITUACAO").AsString());
    }
    for (const auto& e : expected)
        EXPECT_EQ(seen.count(std::string(e.numero) + "/" + e.titulo + "/" + e.modalidade + "/OK"), 1u) << e.numero;
    EXPECT_TRUE(tela->b_processa->Enabled());
    // The handle is given up while conn, which opened it, is still alive.
    base.DropHandle();
}

}  // namespace
