#pragma once
// The tests' database with a small client table for the base forms, with
// "Data_Base" adopting the host's handle as after DBSync.
#include <string>

#include "database/testing/BancoTeste.h"

namespace testes {

class BancoDemo : public BancoTeste {
public:
    explicit BancoDemo(const std::string& usuario = "MARIA") : BancoTeste(usuario) {
        Host().Execute(
            "CREATE TABLE KORVA.DEMO_CLIENTE (CODIGO NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60) NOT NULL, "
            "CIDADE VARCHAR2(40), LIMITE NUMBER(12,2), ATIVO NUMBER(1) DEFAULT 1, DATA_CADASTRO DATE)");
        const char* linhas[] = {
            "1, 'ACOUGUE BOM PRECO', 'CHAPECO', 1500, 1",
            "2, 'FRIGORIFICO SUL', 'CONCORDIA', 25000, 1",
            "3, 'MERCADO D''AVILA', 'XANXERE', 800, 1",
            "4, 'EMPORIO CENTRAL', 'CHAPECO', 3200, 0",
            "5, 'CASA DE CARNES SUL', 'JOACABA', 1200, 1",
        };
        for (const char* l : linhas)
            Host().Execute(std::string("INSERT INTO KORVA.DEMO_CLIENTE (CODIGO, NOME, CIDADE, LIMITE, ATIVO) VALUES (") +
                           l + ")");
        // registered on 10/01, 05/02, 29/02, 01/03 and 15/03/2024 at nine in the morning
        const char* datas[] = {"10/01/2024", "05/02/2024", "29/02/2024", "01/03/2024", "15/03/2024"};
        for (int i = 0; i < 5; ++i)
            Host().Execute("UPDATE KORVA.DEMO_CLIENTE SET DATA_CADASTRO = TO_DATE(:1, 'DD/MM/YYYY HH24:MI') WHERE CODIGO = :2",
                           {rtl::Variant(std::string(datas[i]) + " 09:00"), rtl::Variant(i + 1)});
    }

    // The user's rights on every screen (1 = denied).
    void Direitos(int noInsert, int noUpdate, int noDelete) {
        Host().Execute("DELETE KORVA.PERMISSAO_FORMULARIO WHERE USUARIO = :1", {rtl::Variant(Usuario())});
        Host().Execute(
            "INSERT INTO KORVA.PERMISSAO_FORMULARIO (USUARIO, FORMULARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
            "VALUES (:1, '*', :2, :3, :4)",
            {rtl::Variant(Usuario()), rtl::Variant(noInsert), rtl::Variant(noUpdate), rtl::Variant(noDelete)});
    }
};

}  // namespace testes
