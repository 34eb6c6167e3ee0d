#pragma once
// TF_FiltroGlobal: the filter dialog behind a list's "&Filtro". The user
// writes a selection criterion (helped by operator buttons) and picks sort
// columns; the dialog probes the result with "1 = 0" and hands the list a
// query text that wraps its base query. The memo shows what the buttons added
// in readable form while the query runs with the typed values bound; a
// criterion edited by hand runs as written once it passes the screening.
#include <string>
#include <vector>

#include "common/forms/FormHelpers.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

// One parameter handed between the list's query and the dialog.
struct TParametroFiltro {
    rtl::Variant Valor;
    std::string Nome;
    db::TFieldType Tipo = db::ftUnknown;
};

class TF_FiltroGlobal : public ui::TForm {
public:
    TF_FiltroGlobal();

    ui::TPanel* Panel_ToolBar = nullptr;
    ui::TToolBar* ToolBar1 = nullptr;
    ui::TSpeedButton* B_OK = nullptr;
    ui::TSpeedButton* B_Cancela = nullptr;
    ui::TPageControl* PageControl1 = nullptr;
    ui::TTabSheet* TabCriterio = nullptr;
    ui::TTabSheet* TabClassificacao = nullptr;
    ui::TListBox* ListFieldWhere = nullptr;
    ui::TMemo* MemoWhere = nullptr;
    ui::TButton* B_Limpar = nullptr;
    ui::TButton* B_Restaurar = nullptr;
    ui::TGroupBox* GroupOperadores = nullptr;
    ui::TButton* B_Igual = nullptr;
    ui::TButton* B_Diferente = nullptr;
    ui::TButton* B_Menor = nullptr;
    ui::TButton* B_Maior = nullptr;
    ui::TButton* B_MenorIgual = nullptr;
    ui::TButton* B_MaiorIgual = nullptr;
    ui::TButton* B_Iniciado = nullptr;
    ui::TButton* B_Contendo = nullptr;
    ui::TButton* B_Finalizado = nullptr;
    ui::TButton* B_Periodo = nullptr;
    ui::TButton* B_E = nullptr;
    ui::TButton* B_OU = nullptr;
    ui::TButton* B_AbreParenteses = nullptr;
    ui::TButton* B_FechaParenteses = nullptr;
    ui::TListBox* ListFieldOrder = nullptr;
    ui::TListBox* ListFieldOrderSelect = nullptr;
    ui::TButton* B_adiciona = nullptr;
    ui::TButton* B_Remove = nullptr;
    ui::TCheckBox* ckDesc = nullptr;
    std::unique_ptr<db::TQuery> Query1;

    std::string SQL_MAINTABLE;
    std::string CONDICAO_EXTRA;
    std::string ResultCommand;
    int ParametersCount = 0;
    // Parameters of the list's query, then those the operator buttons added.
    std::vector<TParametroFiltro> ParametersValues;

    // The new query text on OK (or at once with Oculto), the query's own
    // text on Cancel.
    std::string Filtro(db::TCustomQuery& MainTable, bool Oculto);
    // The sort list as the caller keeps it (items joined by commas).
    std::string OrdemComoLista() const;
    // "CODIGO,\"NOME\" desc"
    std::string FormataOrdem() const;

    virtual void B_OKClick(ui::TObject* Sender);
    virtual void B_CancelaClick(ui::TObject* Sender);
    virtual void B_LimparClick(ui::TObject* Sender);
    virtual void B_RestaurarClick(ui::TObject* Sender);
    virtual void B_adicionaClick(ui::TObject* Sender);
    virtual void B_RemoveClick(ui::TObject* Sender);
    virtual void FormKeyPress(ui::TObject* Sender, char32_t& Key);

    // Why a criterion written by hand is refused, empty when it is accepted.
    // It may hold the list's columns (`colunas`), literals, operators,
    // parentheses and a few plain functions; names and literals are read as
    // the database reads them.
    static std::string CriterioRecusado(const std::string& criterio, const std::vector<std::string>& colunas);

private:
    void Comparacao(const std::string& operador, const std::string& titulo);
    void Padrao(const std::string& antes, const std::string& depois, const std::string& titulo);
    void Periodo();
    std::string CampoSelecionado() const;
    // Keeps the typed value as a new bound parameter; returns ":name", or
    // empty (and says why) when the value does not suit the field.
    std::string NovoParametro(const std::string& campo, const std::string& valor, bool comoTexto);
    // The text a value shows in the memo.
    std::string FormataValor(const std::string& campo, const std::string& valor) const;
    // Appends a piece: its readable text to the memo, its bound text to the condition.
    void Acrescenta(const std::string& legivel, const std::string& ligado);
    void Acrescenta(const std::string& texto) { Acrescenta(texto, texto); }
    // Forgets the pieces (and their parameters) once the memo was edited by hand.
    void SincronizaPecas();
    std::string TextoLegivel() const;
    void Confirma();

    db::TCustomQuery* MTable = nullptr;
    std::string StrWhere;

    struct TPeca {
        std::string legivel;  // as the memo shows it
        std::string ligado;   // as the query runs it, values as parameters
    };
    std::string livre_;            // the memo text the pieces follow
    std::vector<TPeca> pecas_;
};
