#pragma once
// The mail library the export-order screens call: Enviar sends one message
// with one attachment through the servers given in the call (over the SMTP
// client of this layer, so always over verified TLS); Encrypt and Decrypt
// turn a mail password into its stored form and back, in AES-256-GCM under
// the key of the setting KORVA_CHAVE_EMAIL (or KORVA_CHAVE_EMAIL_FILE): 64
// hexadecimal digits. Nothing here logs or shows a password.
#include <string>

namespace net {

// The arguments of one Enviar call, in the library's order.
struct TEnvioEmail {
    std::string HostPop3;  // accepted for the call's shape; no POP3 session is made
    int PortaPop3 = 0;
    std::string UsuarioPop3, SenhaPop3;
    std::string HostSmtp;
    int PortaSmtp = 0;
    std::string Usuario, Senha;  // the login at the SMTP server
    std::string Remetente;
    std::string NomeRemetente;
    std::string Destinatario;  // one address, or several separated by ";" or ","
    std::string Assunto;
    std::string Anexo;  // path of the one file attached; empty: none
    std::string Corpo;
    int Autenticacao = 0;   // 1: log in with Usuario and Senha
    int ConexaoSegura = 0;  // 1: TLS from the first byte; 0: STARTTLS, which the server must offer
    std::string TipoConteudo = "text/plain";
    int Reservado1 = 0, Reservado2 = 1;
};

// 1 when the server accepted the message; 0 otherwise: an address without
// "@", CR or LF in an address or in the subject (nothing is sent then), a file
// that cannot be read, a refusal, a TLS or connection failure. Never raises.
// The CA file of KORVA_SMTP_CA_FILE, when set, replaces the system's store.
int Enviar(const TEnvioEmail& envio);

// True when the key setting holds a usable key.
bool ChaveEmailConfigurada();

// The stored form of a password; empty when there is no key setting (so no
// password is remembered) or the password is empty. Raises rtl::Exception
// naming the setting when it is malformed.
std::string Encrypt(const std::string& senha);

// The password of a stored form; empty when there is no key, or the form
// was not made under this key or was altered.
std::string Decrypt(const std::string& armazenada);

}  // namespace net
