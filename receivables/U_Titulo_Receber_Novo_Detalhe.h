#pragma once
// The editor of one receivable title: edits the list's query in place; what
// may be changed follows the title's field profile.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Titulo_Receber_Novo;

enum class PerfilTitulo { Novo, Bloqueado, Previsao, Completo, Restrito };

class TF_Titulo_Receber_Novo_Detalhe : public TF_DetailGrid2 {
public:
    TF_Titulo_Receber_Novo_Detalhe();

    ui::TDBEdit* DBEdit1 = nullptr;   // Número
    ui::TDBEdit* DBEdit2 = nullptr;   // Cliente
    ui::TDBEdit* DBEdit3 = nullptr;   // Empenho
    ui::TDBEdit* DBEdit30 = nullptr;  // Empresa
    ui::TDBEdit* DBEdit11 = nullptr;  // Local
    ui::TDBEdit* DBEdit12 = nullptr;  // Espécie
    ui::TDBEdit* DBEdit8 = nullptr;   // Espécie Cobrança
    ui::TDBEdit* DBEdit16 = nullptr;  // Agente
    ui::TDBEdit* DBEdit14 = nullptr;  // Emitente
    ui::TDBEdit* DBEdit15 = nullptr;  // Objeto Custo
    ui::TDBEdit* DBEdit27 = nullptr;  // Banco
    ui::TDBEdit* DBEdit17 = nullptr;  // Conta Corrente
    ui::TDBEdit* DBEdit13 = nullptr;  // Moeda
    ui::TDBEdit* edtCedente = nullptr;  // Cedente
    ui::TDBEdit* RaruzoDBDateTimeEdit1 = nullptr;  // Emissão
    ui::TDBEdit* RaruzoDBDateTimeEdit2 = nullptr;  // Vencimento Original
    ui::TDBEdit* RaruzoDBDateTimeEdit3 = nullptr;  // Vencimento
    ui::TDBEdit* DBEdit4 = nullptr;   // Valor
    ui::TDBEdit* DBEdit5 = nullptr;   // Multa
    ui::TDBEdit* DBEdit6 = nullptr;   // Mora Diária
    ui::TDBEdit* DBEdit7 = nullptr;   // Desconto
    ui::TDBEdit* DBDateEdit4 = nullptr;  // data do desconto
    ui::TDBEdit* DBEdit9 = nullptr;   // Despesas
    ui::TDBRadioGroup* RaruzoDBRadioGroup1 = nullptr;  // Origem
    ui::TButton* b_cliente = nullptr;
    ui::TButton* b_empenho = nullptr;
    ui::TButton* b_objeto_custo = nullptr;
    ui::TButton* b_representante = nullptr;
    ui::TButton* B_Especie = nullptr;
    ui::TButton* b_Especie_Cobranca = nullptr;
    ui::TButton* b_indice = nullptr;
    ui::TButton* b_banco = nullptr;
    ui::TButton* b_empresa = nullptr;
    ui::TButton* b_parcela = nullptr;
    ui::TButton* btnCedente = nullptr;
    ui::TButton* b_emitente = nullptr;
    ui::TButton* b_Local = nullptr;
    ui::TButton* b_conta_corrente = nullptr;
    ui::TLabel* Label4 = nullptr;   // "Empenho" or "Conta Contábil"
    ui::TLabel* Label5 = nullptr;   // "Emissão" or "Movimento"
    ui::TLabel* Label32 = nullptr;  // the client's CNPJ
    ui::TPanel* Panel8 = nullptr;   // the correspondent bank and account
    std::unique_ptr<db::TQuery> Q_Parametro;

    TF_Titulo_Receber_Novo* Lista = nullptr;
    int plano_contas_unificado = 0;
    int nUtilizaEmpresaLocal = 0;
    double mora = 0, multa = 0;
    double old_banco = 0, old_conta = 0, new_banco = 0, new_conta = 0;
    double NewCodBanco = 0, OldCodBanco = 0;
    int gerou_parcela = 0;
    int gerou_abatimento_integral = 0;
    bool PesquisarConta = false;
    bool vErroHomologacao = false;
    bool vMostrouTelaImpressaoBoleto = false;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    PerfilTitulo perfil = PerfilTitulo::Novo;

    void Liga(db::TDataSource* fonte);
    void FormShow(ui::TObject* Sender) override;
    void AplicaPerfil(PerfilTitulo p);
    void DBEdit8Exit();   // collection species
    void DBEdit4Exit();   // value
    void DBEdit7Exit();   // discount
    void DBEdit13Exit();  // currency
    void DBEdit2Exit();   // client
    void edtCedenteExit();
    void DBEdit14Exit();  // issuer
    void DBEdit16Exit();  // agent
    void DBEdit3Exit();   // commitment or ledger account
    void DBEdit15Exit();  // cost object
    void DBEdit30Exit();  // company
    void DBEdit11Exit();  // local company
    void DBEdit12Exit();  // title species
    void DBEdit27Enter();
    void DBEdit27Exit();  // bank, with its default account
    void DBEdit17Exit();  // account number
    void RaruzoDBRadioGroup1Change();
    // The account search of the title's bank: column colunaRetorno (from 1) of the chosen row, null when none.
    rtl::Variant pesquisaContaCorrente(int colunaRetorno);
    bool BuscarDadosConta(double sequencial_conta_corrente);
    void ValidaContaCorrente();
    // The cost-object rule of the commitment's ledger account; leaves Q_ContaContabil open.
    void verifica_conta_contabil(double codigo_empenho);
    std::unique_ptr<db::TQuery> Q_ContaContabil;
    void LimpaContaCorrente();
    // The collection species' figures for a "Diversos" title, by the settings' methods.
    static void AplicaMoraMulta(double valor, double mora, double multa, const std::string& calculoMora,
                                const std::string& calculoMulta, double& moraDiaria, double& multaTitulo);

private:
    void InstalaPesquisas();
    // Fills the global search dialog, stores the chosen value in the edit's field and runs its exit.
    void Pesquisa(ui::TDBEdit* edit, const std::string& sql, int resultField, bool wordSearch);
    // The party's name into its column; an inactive party (or one without an entity) is refused.
    void NomeDaParte(const char* campoCodigo, const char* campoNome, const char* tabela, const char* chave,
                     const char* parte);
    db::TDataSet& T();
    bool EditandoOuInserindo();
    void Trava(ui::TDBEdit* e, bool travado);
    void Par(ui::TDBEdit* e, ui::TButton* b, bool editavel);
};

extern TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe;
