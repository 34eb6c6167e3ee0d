#pragma once
// The payment-modality rows of a title on the demo database: a stored title
// open in the title editor, stored rows with their bank returns, and new
// rows posted on the modality page.
#include <string>
#include <utility>
#include <vector>

#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "payables/tests/TelaTituloPagar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

namespace testes {

using rtl::Variant;

class ModalidadeTeste : public testes::TelaTituloPagar {
protected:
    TF_Titulo_Pagar_Detalhe& Editor() { return *Lista().F_Titulo_Pagar_Detalhe; }
    TPaginaModalidadeTitulo& Pagina() { return *Editor().PaginaModalidade; }
    db::TQuery& Linhas() { return *Pagina().Q_Titulo_Modalidade; }

    // A stored title of supplier 1 due 21/12/2026, open in the editor (the list's row in edit).
    int Titulo(double valor) {
        db::TQuery& q = *Lista().Q_TituloPagar;
        q.Insert();
        q.FieldByName("NUMERO_TITULO").SetValue(Variant(std::string("MOD-1")));
        q.FieldByName("CODIGO_FORNECEDOR").SetValue(Variant(1));
        q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetValue(Variant(std::string("Agropecuária Boa Esperança Ltda")));
        q.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(rtl::EncodeDate(2026, 12, 21));
        q.FieldByName("DATA_VENCIMENTO").SetAsDateTime(rtl::EncodeDate(2026, 12, 21));
        q.FieldByName("VALOR").SetValue(Variant(valor));
        const int chave = q.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger();
        q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
        return chave;
    }
    void Abre(int chave) {
        db::TQuery& q = *Lista().Q_TituloPagar;
        Lista().B_Pesquisa->Click();
        ASSERT_TRUE(q.Locate("SEQUENCIAL_TITULO_PAGAR", Variant(chave)));
        q.Edit();
        Pagina().Abre();
    }
    // A stored row of the title; with returns, one item per state given.
    void LinhaGravada(int id, int titulo, double valor, std::vector<const char*> retornos = {}) {
        Sql("INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
            "MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE) VALUES (:1, :2, :3, '01', 341)",
            {Variant(id), Variant(titulo), Variant(valor)});
        int item = id * 10;
        for (const char* r : retornos)
            Sql("INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
                "ID_TITULO_PAGAR_MODALIDADE, TIPO, RETORNO) VALUES (:1, :2, :3, 'D', :4)",
                {Variant(item++), Variant(titulo), Variant(id), Variant(std::string(r))});
    }
    // A new row of the page with the given columns; true when it was posted.
    bool Posta(const std::vector<std::pair<const char*, Variant>>& colunas) {
        db::TQuery& d = Linhas();
        d.Insert();
        for (const auto& [c, v] : colunas) d.FieldByName(c).SetValue(v);
        try {
            d.Post();
            return true;
        } catch (const rtl::EAbort&) {
            EXPECT_EQ(d.State(), db::dsInsert);
            d.Cancel();
            return false;
        }
    }
};

inline Variant T(const char* s) { return Variant(std::string(s)); }

}  // namespace testes
