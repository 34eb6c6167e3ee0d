#pragma once
// The order list on the demo database with the editor of one order of
// company 2 opened as a user does, for the tests of the order's money.
#include <functional>
#include <string>

#include "exportorders/invoices/U_OrdemVendaExportacaoDetalheInvoice.h"
#include "exportorders/orders/U_OrdemVendaExportacaoDetalhe.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/orders/tests/ListaOrdemVendaTeste.h"
#include "platform/ui/Driver.h"

class FinanceiroOrdemVendaTeste : public ListaOrdemVendaTeste {
protected:
    // Opens the editor on an order of company 2; drive runs inside it.
    void Altera(int ordem, std::function<void(ui::TFormDriver&, TF_OrdemVendaExportacaoDetalhe&)> drive) {
        if (!lista_->Visible()) lista_->Show();
        lista_->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
        lista_->rbComContrato->Click();
        lista_->RdBtnAmbas->Click();
        ASSERT_TRUE(lista_->MainTable->Locate("ID_ORDEM_VENDA", rtl::Variant(ordem)));
        script_.Modal("F_OrdemVendaExportacaoDetalhe", [&](ui::TFormDriver& d) {
            drive(d, static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form()));
        });
        ui::TFormDriver(*lista_).Click("B_Altera");
    }
    // Opens the invoice editor on the order's first invoice; drive runs inside it, then "Sair".
    void EditaInvoice(int ordem, std::function<void(ui::TFormDriver&, TF_OrdemVendaExportacaoDetalheInvoice&)> drive) {
        Altera(ordem, [&](ui::TFormDriver& d, TF_OrdemVendaExportacaoDetalhe& f) {
            d.Select("PageControl1", "Invoices");
            script_.Modal("F_OrdemVendaExportacaoDetalheInvoice", [&](ui::TFormDriver& i) {
                drive(i, *f.F_OrdemVendaExportacaoDetalheInvoice);
                i.Click("B_Sair");
            });
            d.Click("b_modifica");
            Sai(d);
        });
    }
    // "Sair" of the order editor; its save question, when the order holds changes, answered No.
    void Sai(ui::TFormDriver& d) {
        auto& editor = static_cast<TF_OrdemVendaExportacaoDetalhe&>(d.Form());
        editor.ExecutaOnExit();
        db::TQuery& ordem = *lista_->MainTable;
        if (ordem.UpdatesPending() || RegistroAlterado(&ordem))
            script_.Message("Dados alterados. Deseja gravar o registro?", ui::mrNo);
        d.Click("B_Sair");
    }
    double Numero(const std::string& sql) { return banco_.Valor(sql).AsFloat(); }
    std::string Texto(const std::string& sql) { return banco_.Valor(sql).AsString(); }
};

