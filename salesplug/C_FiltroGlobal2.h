#pragma once
// TF_FiltroGlobal2: the criteria filter of the sales list base. The user
// fills rows of connector, column, operator and values; on OK the list
// query's condition between its markers is rewritten with every typed value
// bound as a parameter, tested, and the list reopened with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TF_FiltroGlobal2 : public ui::TForm {
public:
    TF_FiltroGlobal2();
    ~TF_FiltroGlobal2() override;

    // Criteria rows, kept in the cache only.
    std::unique_ptr<db::TQuery> Q_Criterio;
    std::unique_ptr<db::TUpdateSQL> Upd_Criterio;
    std::unique_ptr<db::TDataSource> DS_Criterio;
    std::unique_ptr<db::TQuery> QryTeste;

    ui::TDBComboBox* DBComboBox3 = nullptr;  // CONECTOR
    ui::TDBComboBox* DBComboBox1 = nullptr;  // CAMPO
    ui::TDBComboBox* DBComboBox2 = nullptr;  // OPERADOR
    ui::TDBEdit* DBEdit1 = nullptr;          // VALOR1
    ui::TDBEdit* DBEdit2 = nullptr;          // VALOR2
    ui::TDBNavigator* DBNavigator1 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;

    // The filter was applied.
    bool OK = false;

    // Shows the dialog over MTable; on OK rewrites, tests and reopens it.
    void Filtro(db::TQuery& MTable);

    // The condition of the criteria rows over the text of a query: the new
    // text (condition in place of the old one, sort kept at the end) and
    // the criteria's parameters in order. Raises EDataInvalida for a date
    // that is not day/month/year.
    struct Condicao {
        std::vector<std::string> linhas;  // text without the sort lines
        std::vector<std::string> ordem;   // the sort lines
        std::vector<std::pair<std::string, rtl::Variant>> parametros;
        int criterios = 0;
    };
    Condicao MontaCondicao(const db::TQuery& MTable);

    void Q_CriterioAfterInsert(db::TDataSet& DataSet);
    void DBEdit1Click(ui::TObject* Sender);
    void DBEdit2Click(ui::TObject* Sender);
    void DBComboBox2Change(ui::TObject* Sender);
    void B_OK1Click(ui::TObject* Sender);
    void B_Cancela1Click(ui::TObject* Sender);
    void AfterConstruction() override;

private:
    std::vector<std::pair<std::string, rtl::Variant>> ParametersValues;
    std::string CampoDefault;
};

// A criteria value that does not read as a date for a date column.
class EDataInvalida : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// The criteria rows: a cached query on "Data_Base" of the five text columns
// (CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2) that reads no rows; the
// update object only lets rows live in the cache.
void PreparaCriterios(db::TQuery& Query, db::TUpdateSQL& Update);

// The text of the criteria rows' parameters: ":FILTRO_1", ":FILTRO_2", ...
// (a list query's own parameters never take that prefix).
std::string NomeParametroFiltro(int n);
