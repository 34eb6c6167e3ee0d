#pragma once
// TF_OrdemVendaLeituraEtiquetas ("Leitura de Etiquetas paraTransferência
// entre Ordens de Venda"): moves boxes, or whole pallets, of the origin
// order to the destination as their labels are read by the serial bar-code
// reader (one code per packet ended by CR LF) or typed in manual mode. The
// box number is cut out of a code by the layout kept for the code's length.
// A box moves alone and only from the origin; a pallet and its boxes move
// in one transaction.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/devices/ComPort.h"
#include "platform/ui/StdCtrls.h"

class TF_OrdemVendaLeituraEtiquetas : public TF_DetailGrid5 {
public:
    TF_OrdemVendaLeituraEtiquetas();
    ~TF_OrdemVendaLeituraEtiquetas() override;

    ui::TLabel* lblOrigem = nullptr;
    ui::TLabel* lblDestino = nullptr;
    ui::TLabel* lblProduto = nullptr;
    ui::TEdit* EdtCodBar = nullptr;
    ui::TCheckBox* checkManual = nullptr;
    ui::TLabel* Label4 = nullptr;
    ui::TButton* B_Configurar = nullptr;
    // closes an error box 3000 ms after it opened (and once, 3000 ms after creation)
    ui::TTimer* Timer2 = nullptr;
    // polls the reader on the application's clock
    ui::TTimer* TimerLeitor = nullptr;
    std::unique_ptr<devices::TComPort> ComPortLeitor;
    std::unique_ptr<devices::TComDataPacket> ComDataPacketLeitor;

    std::unique_ptr<db::TQuery> Q_ParametroLeitor;
    std::unique_ptr<db::TQuery> Q_Parametros;
    std::unique_ptr<db::TQuery> Q_ParametroCodigoBarras;
    std::unique_ptr<db::TQuery> Q_LoteEntrada;
    std::unique_ptr<db::TQuery> Q_BuscaPallet;

    double OrdemVendaOrigem = 0;
    double OrdemVendaDestino = 0;
    // the product's text given by the transfer: code, "-", description
    std::string Produto;
    std::string DadosEntrada;
    std::string numero_caixa;
    std::string numero_pallet;
    double tot_caixas = 0;

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void ConfiguraLeitor();
    void B_ConfigurarClick(ui::TObject* Sender);
    // Opens the layouts of a code length and column ("" = any); whether there is one.
    bool BuscaParametroCodigoBarras(int Tamanho, const std::string& Coluna);
    // A code read or typed.
    void RecebeCodigo(const std::string& Codigo);
    void ProcessaCaixa();
    void ProcessaPallet();
    void TransfereCaixa();
    void TransferePallet();
    void LiberaLeitor();
    void AcumulaCaixas(double Caixas);
    // Reads what the reader sent within TimeoutMs and processes its codes.
    void LeLeitor(int TimeoutMs = 0);
    void checkManualClick(ui::TObject* Sender);
    void EdtCodBarEntra(ui::TObject* Sender);

private:
    void Erro(const std::string& Texto);
    // The product code the transfer gave (before the "-").
    std::string CodigoProduto() const;
    // A code's product and the given one, compared as numbers when both are.
    bool MesmoProduto(const std::string& Codigo) const;
    double idLote_ = 0;
};

extern TF_OrdemVendaLeituraEtiquetas* F_OrdemVendaLeituraEtiquetas;
