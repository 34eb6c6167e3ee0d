#pragma once
// TF_PesquisaGlobal5: the fifth-generation search dialog: operators start
// with "Iniciado", an optional order column, ROWID kept out of sight, and a
// search that finds exactly one row returns it at once. One global
// instance, created at the library's start-up.
#include <string>
#include <utility>
#include <vector>

#include "common/forms/SearchDialog.h"
#include "platform/rtl/Variant.h"

class TF_PesquisaGlobal5 : public forms::TSearchDialogFields {
public:
    TF_PesquisaGlobal5();
    ~TF_PesquisaGlobal5() override;

    rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                      const std::string& OrderField);
    // The same search over a statement with named parameters (":NAME"),
    // bound at every opening, so values never enter the statement's text.
    using TParametros = std::vector<std::pair<std::string, rtl::Variant>>;
    rtl::Variant Open(const std::string& SQL, const TParametros& Parametros, int ResultField, int DefaultField,
                      int DefaultOperator, pgStyle Style, const std::string& OrderField);

    virtual void FormShow(ui::TObject* Sender);
    void B_PesquisaClick(ui::TObject* Sender) override;
    virtual void DBGrid1TitleClick(ui::TColumn& Column);

private:
    // The grid shows every field but ROWID.
    void EscondeRowid();
    TParametros parametros_;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
