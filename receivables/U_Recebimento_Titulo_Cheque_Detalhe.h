#pragma once
// The cheque editor's CMC-7 reader: the workstation's reader settings
// (KORVA_PCP.PARAMETRO_BALANCA), the serial port they configure, packets
// between STX "<" and ":" ETX, and the line typed into the code field. A
// line fills the cheque's bank, agency, cheque number, account and code only
// when its check digits hold; otherwise nothing is filled.
#include <functional>
#include <string>

#include "common/routines/LinhaCMC7.h"
#include "platform/devices/ComPort.h"

class TLeitorChequeCMC7 {
public:
    TLeitorChequeCMC7();

    // TIPO_LEITOR of the settings just read: "S" serial, "L" typed, else none.
    std::string Tipo_Leitor;
    devices::TComPort ComPort;
    devices::TComDataPacket ComDataPacket1;
    devices::TComLed ComLed1;
    std::string ComLedHint = "Leitor Desativado";

    // A line read: the fields to put into the cheque.
    std::function<void(const TLinhaCMC7&)> OnCheque;
    // An error message for the user (the editor stays usable).
    std::function<void(const std::string&)> OnErro;

    // Reads the settings of the company and workstation and, for a serial
    // reader, configures and opens the port; reports failures, never raises.
    void ConfiguraLeitor(int Empresa, const std::string& Estacao);
    // "&Leitor": the port closed, its set-up dialog, the port opened again;
    // a port that fails stays closed (the dialogs work by hand).
    void ConfiguraPorta();
    // Hands what arrived on the port to the packet splitter.
    void Processa(int TimeoutMs = 0) { ComPort.ProcessInput(TimeoutMs); }
    // A packet, or a typed line: split it, or "Erro na leitura do cheque!".
    void ComDataPacket1Packet(const std::string& Pacote);
    // The code field's exit while a cheque is being inserted: a cleaned code
    // other than 30 characters is refused (false); else the line is split.
    bool LinhaDigitada(const std::string& Texto, bool Inserindo);
};

// The cheque editor of the cheque window: one row of the receipt screen's
// Q_Cheque_Pre, saved (applied and committed) at once; its bank data typed
// or read from the CMC-7 reader above.
#include <memory>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

class TF_Recebimento_Titulo_Cheque_Detalhe : public TF_DetailGrid2 {
public:
    TF_Recebimento_Titulo_Cheque_Detalhe();
    ~TF_Recebimento_Titulo_Cheque_Detalhe() override;

    ui::TDBEdit* DBEdit1 = nullptr;   // CODIGO_BANCO
    ui::TSpeedButton* b_banco = nullptr;
    ui::TDBText* DBText1 = nullptr;   // BANCO
    ui::TDBEdit* DBEdit7 = nullptr;   // CODIGO_AGENCIA
    ui::TDBEdit* DBEdit2 = nullptr;   // NUMERO_CONTA
    ui::TDBEdit* DBEdit12 = nullptr;  // CODIGO_ESPECIE
    ui::TSpeedButton* B_Especie = nullptr;
    ui::TDBText* DBText15 = nullptr;  // DESCRICAO_ESPECIE
    ui::TDBEdit* DBEdit3 = nullptr;   // NUMERO_CHEQUE
    ui::TDBEdit* DBEdit4 = nullptr;   // CODIGO_BARRA
    ui::TSpeedButton* B_CodigoBarra = nullptr;
    ui::TDBDateEdit* DBDateEdit1 = nullptr;  // VENCIMENTO_ORIGINAL
    ui::TDBDateEdit* DBDateEdit2 = nullptr;  // VENCIMENTO
    ui::TDBEdit* DBEdit5 = nullptr;   // PORTADOR
    ui::TDBEdit* DBEdit9 = nullptr;   // VALOR
    ui::TDBText* DBText2 = nullptr;   // CODIGO_CLIENTE
    ui::TLabel* Label11 = nullptr;    // client name
    ui::TDBText* DBText3 = nullptr;   // CODIGO_EMPENHO
    ui::TDBText* DBText4 = nullptr;   // EMPENHO
    ui::TLabel* Label6 = nullptr;
    ui::TSpeedButton* B_Porta = nullptr;

    int utiliza_leitor_cheque = 0;
    bool mostra_valor = false;
    std::unique_ptr<TLeitorChequeCMC7> Leitor;

    void Liga(db::TDataSource* Fonte);
    void FormShow(ui::TObject* Sender) override;
    void B_GravaClick(ui::TObject* Sender) override;
    void B_NovoClick(ui::TObject* Sender) override;
    void DBEdit1Exit();
    void DBEdit12Exit();
    void DBDateEdit1Exit();
    void DBDateEdit2Exit();
    void DBEdit4Exit();
    // A line read or typed: its fields into the cheque.
    void PoeLinha(const TLinhaCMC7& Linha);
};

extern TF_Recebimento_Titulo_Cheque_Detalhe* F_Recebimento_Titulo_Cheque_Detalhe;
