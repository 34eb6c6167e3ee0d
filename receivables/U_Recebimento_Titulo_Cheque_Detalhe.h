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
    // Hands what arrived on the port to the packet splitter.
    void Processa(int TimeoutMs = 0) { ComPort.ProcessInput(TimeoutMs); }
    // A packet, or a typed line: split it, or "Erro na leitura do cheque!".
    void ComDataPacket1Packet(const std::string& Pacote);
    // The code field's exit while a cheque is being inserted: a cleaned code
    // other than 30 characters is refused (false); else the line is split.
    bool LinhaDigitada(const std::string& Texto, bool Inserindo);
};
