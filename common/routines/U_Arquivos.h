#pragma once
// File, workstation and homologation services of the global routines: open
// or print a file with the desktop, join PDF files, the workstation's name,
// texts cleaned for file names and cheque-reader lines, whether printing
// bank slips is homologated for an account, the program's own text
// scrambler and splitting a text into pieces.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/Printers.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

// Opens the file with the desktop's opener ("xdg-open", the file name as its
// one argument, never through a shell). False when the file does not exist
// or the opener could not be started or refused it.
bool AbreArquivo(const std::string& Arquivo, void* Janela = nullptr);
// Sends the file to the printer through the print layer. False when the file
// does not exist or printing was refused.
bool ImprimeArquivo(const std::string& Arquivo, void* Janela = nullptr);

// Joins the PDF files in list order into NomeArquivo, in a folder of its own
// inside the program's private temporary folder; returns the merged file's
// path. Raises when NomeArquivo is not a file name or the merge fails.
std::string JuntaPDF(const std::vector<std::string>& Arquivos, const std::string& NomeArquivo);
// The PDF components of the desktop version are served by the print layer's
// merge: the two component names are available when the merge is; any other
// library name is looked up by the dynamic loader.
bool DLLDisponivel(const std::string& NomeDLL);
// Checks that the PDF merge is available; with Avisa = 1 tells the user so.
// A missing merge is shown as the registration failure message.
void InstalaDLLsPDF(int Avisa);

// The program's own folder for temporary files: created once per process
// under the system's temporary folder, readable by its owner only (0700).
const std::string& PastaTemporaria();
// A new, empty file with a unique name in PastaTemporaria, ending in Sufixo.
std::string ArquivoTemporario(const std::string& Prefixo, const std::string& Sufixo);

// A stored file (bytes kept in the database) opened for the user: written
// into a folder of its own inside PastaTemporaria under the last component of
// Nome cleaned by NomeArquivoValido ("arquivo" when nothing is left), without
// execute permission, under a temporary name renamed when complete, so that
// no copy replaces another. Opened with AbridorArquivoArmazenado unless it is
// of an executable kind: then it is only saved and the user told where.
// Returns the copy's path.
std::string AbreArquivoArmazenado(const rtl::Blob& Conteudo, const std::string& Nome);
// Whether a file name is of a kind the desktop would run rather than show.
bool ArquivoExecutavel(const std::string& Nome);
// What opens the copies of AbreArquivoArmazenado: AbreArquivo.
extern std::function<bool(const std::string& Arquivo)> AbridorArquivoArmazenado;
// Removes the copies AbreArquivoArmazenado made (at the library's exit).
void ApagaArquivosArmazenados();
// The file name without its folder (after the last slash or backslash).
std::string NomeSemPasta(const std::string& Arquivo);
// The bytes of a blob column's value (a text value as its bytes; Null: none).
rtl::Blob BytesDe(const rtl::Variant& Valor);
// The file's bytes; raises "O arquivo não foi encontrado!" when it cannot be read.
rtl::Blob ConteudoArquivo(const std::string& Arquivo);
// Writes the bytes beside the final name and renames them into place (over an
// older file of that name), so the name never shows a half-written file;
// raises when the file cannot be written.
// Modo: the file's permissions (less the umask).
void GravaArquivoCompleto(const std::string& Caminho, const std::vector<uint8_t>& Bytes, unsigned Modo = 0666);

// The workstation's name in upper case: the terminal client's name from the
// environment ("ClientName") when it looks like one, else the host's name.
std::string NomeEstacao();

// Double quote, asterisk, slash, colon, <, >, ?, backslash, | and control
// characters become "-".
std::string NomeArquivoValido(const std::string& Texto);
// The cheque-reader line without "!", ":", "<", ">", "?", "Ç" and "ç".
std::string LimpaCMC7(const std::string& Texto);

// Whether printing slips is homologated for the account and collection kind
// (a row of KORVA_FIN.HOMOLOGACAO_BOLETO); with Avisa, a missing homologation
// is told to the user. Raises the database error of its query.
bool VerificaHomologacaoBoleto(const std::string& Conta, bool Avisa, double SequencialContaCorrente,
                               double IdEspecieCobranca);

// The fixed key text appended to the caller's key: the setting
// KORVA_CHAVE_TEXTO (environment), else the first line of the file named by
// KORVA_CHAVE_TEXTO_FILE, else the program's built-in value, so that texts
// scrambled by earlier versions still read back.
std::string ChaveCriptografia();
// Modo "E" scrambles, "D" unscrambles, any other mode gives an empty text.
// Scrambled: two hexadecimal digits of a random start value, then two per
// character (codes 1 ... 255). "D" raises EConvertError for a pair that is
// not hexadecimal, also when there is no pair after the start value.
std::string CriptografaTexto(const std::string& Modo, const std::string& Texto, const std::string& Chave);

// Registers on the current printer the paper form Nome of Largura x Altura
// centimetres (in place of one of that name) and selects it; nothing when
// the computer has no printer. The print layer's page size of the form is
// FormularioImpressoraSelecionado.
void RegistraFormularioImpressora(const std::string& Nome, int Largura, int Altura);
// The form selected on the current printer; nothing without printer or form.
std::optional<print::TPaperForm> FormularioImpressoraSelecionado();

// The text without line breaks, split at every Separador.
rtl::TStringList SeparaTexto(const std::string& Texto, const std::string& Separador);
