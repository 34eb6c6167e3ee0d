#pragma once
// The host's certificate screens as the certificate and guide routines see
// them: the components they read (queries, edits, the two dot-matrix print
// components) and the fields the routines and the screen's own methods
// exchange. The screen's own lists and buttons stay the host's; the host
// prepares the job (selection, queries, page set-up) before it calls an
// export and closes the job afterwards.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NumEdit.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/print/RDprint.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GridSuite.h"
#include "platform/ui/StdCtrls.h"

namespace hostscreens {

// A time edit of hours and minutes ("HH:MM"); Time is the fraction of a day,
// 0 when blank.
class TRaruzoTimeEdit : public ui::TCustomEdit {
public:
    rtl::TDateTime Time() const;
    void SetTime(rtl::TDateTime time);
};

// The three item-query designs of the screen. Each gives one row per item
// line with the columns the routines read.
enum class TDesenhoRelatorio {
    Produto,       // per product and load, ordered by description
    Composicao,    // per product, through the certificate composition
    PedidoProduto  // per order and product, with the batches' plant and dates
};
const char* TextoDesenhoRelatorio(TDesenhoRelatorio desenho);

class TF_CertificadoInspecao : public ui::TForm {
public:
    TF_CertificadoInspecao();
    ~TF_CertificadoInspecao() override;

    // ---- data
    std::unique_ptr<db::TQuery> Q_Empresa;                 // companies the user may see
    std::unique_ptr<db::TQuery> Q_Relatorio;               // the item query (one design, below)
    std::unique_ptr<db::TQuery> Q_Pedidos;                 // the load's orders (:SEQUENCIAL_ROMANEIO)
    std::unique_ptr<db::TDataSource> DS_Pedidos;
    std::unique_ptr<db::TQuery> Q_Verifica_Imprime_Dados;  // print switches of :CODIGO_EMPRESA
    std::unique_ptr<db::TQuery> Q_SIF;                     // inspection numbers of the selected orders
    ui::TDBGrid* DBGrid2 = nullptr;                        // the load's orders, multi-select

    // ---- print components
    std::unique_ptr<print::TRDprint> RDprint1;  // Epson, 136 columns, 44 lines, 17 cpi
    std::unique_ptr<print::TRDprint> RDprint2;  // HP, 92 columns, 50 lines, 10 cpi

    // ---- print parameters
    ui::TcxRadioGroup* RaruzoRadioGroup1 = nullptr;  // 0 guide, 1 certificate, 2 additional certificate
    ui::TEdit* edSerie = nullptr;
    ui::TEdit* edGrau1 = nullptr;
    ui::TEdit* edGrau2 = nullptr;
    ui::TNumEdit* edVias = nullptr;
    ui::TNumEdit* edCertificado = nullptr;
    ui::TEdit* edit_notas = nullptr;
    ui::TEdit* edit_consignatario = nullptr;
    ui::TEdit* edit_destino = nullptr;
    ui::TEdit* edit_remetente = nullptr;
    ui::TEdit* edit_embarcador = nullptr;
    ui::TDateEdit* edit_data_emissao = nullptr;
    TRaruzoTimeEdit* RaruzoDateTimeEdit3 = nullptr;  // seal time
    ui::TEdit* EdtSIF = nullptr;
    ui::TCheckBox* CheckBox1 = nullptr;  // "Imprime Data de Validade"
    ui::TCheckBox* CheckBox2 = nullptr;  // "Com Desdobramento de Transferência"
    ui::TEdit* edtPontoEmbarque = nullptr;
    ui::TEdit* edtMarca = nullptr;
    ui::TEdit* edtEstabelecimentoOrigem = nullptr;
    ui::TEdit* edtRemetente = nullptr;
    ui::TEdit* edtEmbarcador = nullptr;
    ui::TMemo* Memo1 = nullptr;  // "Observações Corpo": Courier New, shows 72 characters a line
    ui::TEdit* edObsGeral = nullptr;
    ui::TDBMemo* DBMemo1 = nullptr;  // the current order's OBSERVACAO_CERTIFICADO

    // ---- fields the routines and the screen's methods exchange
    int ColunaInicial = 0;  // column shift of the screen's lower blocks
    bool ImprimeDiversos = false;
    bool DiversosVerificado = false;
    std::string ConsignatarioReferencia, DestinoReferencia;
    std::string ConsignatarioAtual, DestinoAtual;
    double TotalQuantidade = 0, TotalPeso = 0;  // what the lower blocks print
    std::string PrimeiroConsignatario, PrimeiroDestino;
    double QuantidadeCalculada = 0, PesoCalculado = 0;  // the routine's running totals
    int NumeroDocumento = 0;
    int QuantidadePedidos = 0;
    int ModeloGuia = 0;

    // Puts the design's text into Q_Relatorio (closed).
    void DesenhaRelatorio(TDesenhoRelatorio desenho);
};

// What the host does before it calls a certificate export: the orders are
// selected in DBGrid2 over their load, key 0 of KORVA.CLAUSULA_IN holds them,
// the queries are open (the item query on the design given), the fields hold
// the first row's reference values and the document number. The page set-up
// and opening the job are the caller's. Raises for an order that does not
// exist or is not on the first order's load.
void PreparaCertificado(TF_CertificadoInspecao& tela, const std::vector<int64_t>& pedidos, TDesenhoRelatorio desenho);

// The stand-alone certificate screen: typed data and typed items.
class TF_CertificadoInspecaoAvulsa : public ui::TForm {
public:
    TF_CertificadoInspecaoAvulsa();
    ~TF_CertificadoInspecaoAvulsa() override;

    ui::TEdit* Edit8 = nullptr;   // "Nota Fiscal Nº "
    ui::TEdit* Edit9 = nullptr;   // "Série"
    ui::TEdit* Edit12 = nullptr;  // "Ponto de Embarque:"
    ui::TEdit* Edit13 = nullptr;  // "Remetente:"
    ui::TEdit* Edit1 = nullptr;   // "Marca ou Letreiro:"
    ui::TEdit* Edit2 = nullptr;   // "Consignatário:"
    ui::TEdit* Edit14 = nullptr;  // "Estabelecimento de Origem:"
    ui::TEdit* Edit15 = nullptr;  // "Embarcador:"
    ui::TEdit* Edit3 = nullptr;   // "Meio de Transporte:"
    ui::TEdit* Edit4 = nullptr;   // "Destino:"
    ui::TEdit* Edit5 = nullptr;   // "Hora de Lacração do veículo:"
    ui::TEdit* Edit6 = nullptr;   // "Nº dop Lacre:"
    ui::TEdit* Edit7 = nullptr;   // "Quantidade de via(s):"
    ui::TEdit* Edit10 = nullptr;  // "Graus"
    ui::TEdit* Edit11 = nullptr;  // "Graus"
    ui::TMemo* Memo1 = nullptr;   // "Observação"
    std::unique_ptr<db::TQuery> Q_Certificado_Avulsa;  // the typed items
    std::unique_ptr<db::TDataSource> DS_Certificado_Avulsa;
    ui::TDBGrid* DBGrid1 = nullptr;
    std::unique_ptr<print::TRDprint> RDprint1;  // as the main screen's RDprint1
    // The user's company: DESCRICAO_CIDADE is the place of issue.
    std::unique_ptr<db::TQuery> Q_Empresa;
};

// What the host does before it calls a stand-alone export: the typed items
// (product, weight, volume, kind of package) in the connection's own
// KORVA_VEN.TEMP_CERTIFICADO_AVULSA, Q_Certificado_Avulsa open over them,
// Q_Empresa open on the company.
struct TItemAvulso {
    int64_t Produto = 0;
    double Peso = 0;
    double Volume = 0;
    std::string Natureza;
};
void PreparaCertificadoAvulso(TF_CertificadoInspecaoAvulsa& tela, const std::vector<TItemAvulso>& itens, int empresa);

}  // namespace hostscreens
